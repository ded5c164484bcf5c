// libFuzzer driver for the store: any bytes as a settings file.
// - The parser: whatever parses (all of it, or what came before a bad line) is written and
//   read back as the very same document, and writing that again gives the same bytes.
// - The real store: onto a file that parses, a save of new and replaced values reads back
//   exactly what was saved, and every other value as it was.
// A finding aborts with the broken rule on stderr.
#include "platform/registry/KeyNames.h"
#include "platform/registry/RegDocument.h"
#include "platform/registry/RegFormat.h"
#include "platform/registry/Registry.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace {

using namespace dravik::registry;

void require(bool condition, const char *rule) {
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", rule);
        std::abort();
    }
}

bool sameValue(const RegValue &a, const RegValue &b) {
    return a.name() == b.name() && a.isString() == b.isString() && a.data() == b.data() &&
           a.comments() == b.comments();
}

bool sameDocument(const RegDocument &a, const RegDocument &b) {
    if (a.keys().size() != b.keys().size() || a.trailingComments != b.trailingComments)
        return false;
    for (std::size_t k = 0; k < a.keys().size(); ++k) {
        const RegKey &x = a.keys()[k];
        const RegKey &y = b.keys()[k];
        if (x.path() != y.path() || x.comments() != y.comments() ||
            x.values().size() != y.values().size())
            return false;
        for (std::size_t v = 0; v < x.values().size(); ++v)
            if (!sameValue(x.values()[v], y.values()[v]))
                return false;
    }
    return true;
}

void checkFormat(const RegDocument &doc) {
    const std::string written = formatRegText(doc);
    const ParseResult again = parseRegText(written);
    require(!again.error, "what the store writes parses");
    require(sameDocument(doc, again.document), "what is written reads back as the same document");
    require(formatRegText(again.document) == written, "writing it again gives the same bytes");
}

// A store in a private directory, on tmpfs where there is one: commits sync every file.
const std::string &storePath() {
    static const std::string path = [] {
        const char *base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string dir = std::string(base) + "/dravik-fuzz-XXXXXX";
        require(::mkdtemp(dir.data()) != nullptr, "a temporary directory can be made");
        return dir + "/registry.reg";
    }();
    return path;
}

// The key path below its root, and the root, for keys the store can address.
bool addressable(const RegKey &key, RootKey &root, std::string &below) {
    const std::string path(key.path());
    const std::size_t cut = path.find('\\');
    const std::string rootName = path.substr(0, cut);
    if (rootName == "HKEY_LOCAL_MACHINE")
        root = RootKey::LocalMachine;
    else if (rootName == "HKEY_CURRENT_USER")
        root = RootKey::CurrentUser;
    else
        return false;
    below = cut == std::string::npos ? std::string() : path.substr(cut + 1);
    return !below.empty() &&
           below.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

void checkStore(std::string_view text, const RegDocument &doc) {
    const std::string &path = storePath();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    // The saved texts come from the input too; the key is the first the store can address.
    const std::string added(text.substr(text.size() / 2));
    const std::string replacing(text.substr(0, text.size() / 3));
    RootKey root = RootKey::LocalMachine;
    std::string key = "Software\\Olmesta Corporation\\Dravik";
    const RegKey *target = nullptr;
    for (const RegKey &k : doc.keys())
        if (RootKey r; addressable(k, r, key)) {
            root = r;
            target = &k;
            break;
        }
    if (!target)
        key = "Software\\Olmesta Corporation\\Dravik";
    const std::string replaced = target && !target->values().empty()
                                     ? std::string(target->values().front().name())
                                     : std::string("Replaced");
    try {
        Registry reg(path, root);
        require(reg.openKey(key, true), "the key opens");
        reg.writeString("Added by the save", added);
        reg.writeString(replaced, replacing);
        reg.closeKey();
        require(reg.takeProblems().empty(), "a store that parses has nothing to tell");
    } catch (const RegistryError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        require(false, "a save onto a store that parses goes through");
    }

    Registry reg(path, root);
    require(reg.openKey(key, false), "the saved key is there");
    require(reg.readString("Added by the save") == added, "an added value reads back as saved");
    require(reg.readString(replaced) == replacing, "a replaced value reads back as saved");
    for (const RegKey &k : doc.keys()) {
        RootKey r;
        std::string below;
        if (!addressable(k, r, below))
            continue;
        reg.setRootKey(r);
        require(reg.openKey(below, false), "every key survives a save");
        for (const RegValue &v : k.values()) {
            if (&k == target && (foldCase(v.name()) == foldCase(replaced) ||
                                 foldCase(v.name()) == foldCase("Added by the save")))
                continue;
            require(reg.valueKind(std::string(v.name())) ==
                        (v.isString() ? ValueKind::String : ValueKind::Other),
                    "every other value keeps its type");
            if (v.isString())
                require(reg.readString(std::string(v.name())) == v.data(),
                        "every other text is kept");
        }
    }
    std::ifstream in(path, std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const ParseResult stored = parseRegText(saved);
    require(!stored.error, "the saved file parses");
    checkFormat(stored.document);
}

} // namespace

// The text read from a file comes in pieces, cut anywhere: in pieces of a length the text's
// first byte gives, it parses as it does whole.
void checkPieces(std::string_view text, const ParseResult &whole) {
    const std::size_t length = text.empty() ? 1 : static_cast<unsigned char>(text[0]) % 7 + 1;
    RegTextParser parser;
    for (std::size_t at = 0; at < text.size(); at += length)
        parser.add(text.substr(at, length));
    const ParseResult pieces = parser.finish();
    require(pieces.error.has_value() == whole.error.has_value() &&
                (!whole.error || pieces.error->line == whole.error->line),
            "a text in pieces fails where it fails whole");
    require(sameDocument(pieces.document, whole.document),
            "a text in pieces reads as the same document");
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const ParseResult parsed = parseRegText(text);
    checkPieces(text, parsed);
    checkFormat(parsed.document);
    if (!parsed.error)
        checkStore(text, parsed.document);
    return 0;
}
