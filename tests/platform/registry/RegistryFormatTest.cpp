// Files as other writers or a cut-short write leave them: a save onto any of them must read
// back exactly what was saved, and what was read and written unchanged keeps every byte.
#include "tests/platform/registry/StoreFixture.h"

#include "platform/registry/RegFormat.h"
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace dravik::registry::test {
namespace {

const std::string kHeader = "Windows Registry Editor Version 5.00\n\n"
                            "[HKEY_LOCAL_MACHINE\\Software\\Olmesta Corporation\\Dravik]\n";

struct FileCase {
    const char *what;
    std::string before; // the file as found
    // Text the file must still hold after every save (the other value as it was read).
    std::string kept;
};

std::vector<FileCase> filesFound() {
    return {
        // A file cut short inside a value of another type: its last line asks for more.
        {"cut after a continuation, no line end", kHeader + "\"Blob\"=hex:01,02,\\",
         "hex:01,02,\\"},
        {"cut after a continuation and its line end", kHeader + "\"Blob\"=hex:01,02,\\\n",
         "hex:01,02,\\"},
        {"cut after a continuation, CRLF", kHeader + "\"Blob\"=hex:01,02,\\\r\n", "hex:01,02,\\"},
        {"cut after a continuation and blanks", kHeader + "\"Blob\"=hex:01,02,\\  \n",
         "hex:01,02,\\  "},
        {"continuation before a blank line", kHeader + "\"Blob\"=hex:01,\\\n\n\"Other\"=\"o\"\n",
         "hex:01,\\"},
        // A value of another type whose text ends in carriage returns (a line end is one CR
        // and LF; what stands before them belongs to the value).
        {"carriage return ending a value", kHeader + "\"Blob\"=hex:01\r\r\n", "=hex:01\r\r\n"},
        {"carriage returns ending a value", kHeader + "\"Blob\"=hex:01\r\r\r\n", "=hex:01\r\r\r\n"},
        {"carriage return ending the file", kHeader + "\"Blob\"=hex:01\r\r", "=hex:01\r\r\n"},
        {"carriage return inside a long value",
         kHeader + "\"Blob\"=hex:01,\\\r\n  02\r\r\n\"Next\"=dword:1\r\r\n", "  02\r\r\n"},
        {"carriage return ending a comment", kHeader + "; note\r\r\n\"Blob\"=dword:1\n",
         "; note\r\r\n"},
    };
}

class RegistryFormat : public StoreFixture {
protected:
    void save(const std::string &name, const std::string &value) {
        Registry reg;
        ASSERT_TRUE(reg.openKey(kMainKey, true));
        reg.writeString(name, value);
        reg.closeKey();
    }
    std::string readBack(const std::string &name) {
        Registry reg;
        EXPECT_TRUE(reg.openKey(kMainKey, false));
        return reg.readString(name);
    }
};

TEST_F(RegistryFormat, EverySaveReadsBackWhateverTheFileHeldBefore) {
    for (const FileCase &c : filesFound()) {
        SCOPED_TRACE(c.what);
        writeBytes(store_, c.before);
        // Each save adds a value after what the file held, then changes it.
        for (const char *period : {"1", "25", ""}) {
            save("UpdateTime", period);
            EXPECT_EQ(readBack("UpdateTime"), period);
            EXPECT_NE(readBytes(store_).find(c.kept), std::string::npos)
                << "after saving " << period << ":\n"
                << readBytes(store_);
        }
        {
            Registry reg;
            ASSERT_TRUE(reg.openKey(kMainKey, false));
            EXPECT_EQ(reg.valueKind("Blob"), ValueKind::Other);
        }
        EXPECT_TRUE(setAsideFiles().empty());
        // A save that changes nothing rewrites nothing: the file is stable.
        const std::string settled = readBytes(store_);
        save("UpdateTime", "");
        EXPECT_EQ(readBytes(store_), settled);
    }
}

// A text of megabytes is handed on in pieces of bounded size, escapes falling across their
// edges, and the pieces joined are the very bytes the store holds.
TEST(RegistryTextPieces, ALargeTextComesInBoundedPiecesThatJoinToTheWholeText) {
    std::string label;
    for (int i = 0; label.size() < 5 * 1024 * 1024; ++i)
        label += i % 7 == 0 ? "a\\\"\\n"
                            : "\xc3\xa9"
                              "bcdefg";
    const std::string text = "Windows Registry Editor Version 5.00\n\n"
                             "[HKEY_LOCAL_MACHINE\\Software\\D]\n"
                             "\"Label\"=\"" +
                             label + "\"\n\"Blob\"=hex:" + std::string(3 * 1024 * 1024, '0') +
                             "\n\n; last words\n";
    const ParseResult parsed = parseRegText(text);
    ASSERT_FALSE(parsed.error);
    std::string joined;
    std::size_t largest = 0;
    int pieces = 0;
    formatRegText(parsed.document, [&](std::string_view piece) {
        joined.append(piece);
        largest = std::max(largest, piece.size());
        ++pieces;
    });
    EXPECT_EQ(joined, text);
    EXPECT_EQ(joined, formatRegText(parsed.document));
    EXPECT_GE(pieces, 7);
    EXPECT_LE(largest, std::size_t{1200} * 1024);
}

// A file is parsed as it is read, in pieces that may end anywhere: inside a line, a CR LF, an
// escape, the byte order mark or a continued value. Cut at every place, every file found reads
// as it does whole, and so do texts that are blank, lack their header or fail at a line.
TEST(RegistryTextPieces, ATextCutAnywhereReadsAsItDoesWhole) {
    std::vector<std::string> texts = {
        "\xEF\xBB\xBF" + kHeader + "; a note\r\n\"A\\\"b\"=\"x\\\\y\\n\"\r\n@=\"d\"\r\n",
        "",
        " \r\n\t\n",
        "\n" + kHeader,
        kHeader + "\"A\"=\"1\"\nnot a line of a store\n\"B\"=\"2\"\n",
        "not a store at all",
    };
    for (const FileCase &c : filesFound())
        texts.push_back(c.before);
    for (const std::string &text : texts) {
        SCOPED_TRACE(text);
        const ParseResult whole = parseRegText(text);
        const std::string wholeText = formatRegText(whole.document);
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            RegTextParser parser;
            parser.add(std::string_view(text).substr(0, cut));
            parser.add(std::string_view(text).substr(cut));
            const ParseResult pieces = parser.finish();
            EXPECT_EQ(formatRegText(pieces.document), wholeText) << "cut at " << cut;
            ASSERT_EQ(pieces.error.has_value(), whole.error.has_value()) << "cut at " << cut;
            if (whole.error) {
                EXPECT_EQ(pieces.error->line, whole.error->line) << "cut at " << cut;
            }
        }
        RegTextParser byBytes;
        for (const char c : text)
            byBytes.add(std::string_view(&c, 1));
        EXPECT_EQ(formatRegText(byBytes.finish().document), wholeText);
    }
}

} // namespace
} // namespace dravik::registry::test
