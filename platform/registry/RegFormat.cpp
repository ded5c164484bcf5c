#include "platform/registry/RegFormat.h"

#include "platform/registry/KeyNames.h"

#include <array>

namespace dravik::registry {
namespace {

constexpr std::array<std::string_view, 5> kRoots = {"hkey_local_machine", "hkey_current_user",
                                                    "hkey_classes_root", "hkey_users",
                                                    "hkey_current_config"};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimLeft(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    return s;
}

std::string_view trimRight(std::string_view s) {
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Reads a quoted, escaped text starting at s[pos] == '"', appending it to out. Gives the
// position after the closing quote, or npos when the text does not end on this line.
std::size_t readQuoted(std::string_view s, std::size_t pos, std::string &out) {
    for (std::size_t i = pos + 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"')
            return i + 1;
        if (c != '\\') {
            // The run up to the next quote or escape in one go.
            const std::size_t stop = s.find_first_of("\"\\", i);
            const std::size_t to = stop == std::string_view::npos ? s.size() : stop;
            out.append(s.substr(i, to - i));
            i = to - 1;
            continue;
        }
        if (++i == s.size())
            return std::string_view::npos;
        switch (s[i]) {
        case '\\':
            out += '\\';
            break;
        case '"':
            out += '"';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case '0':
            out += '\0';
            break;
        default: // an escape we do not know stands for itself
            out += '\\';
            out += s[i];
        }
    }
    return std::string_view::npos;
}

// "dword:", "hex:", "hex(2):" and the like.
bool hasTypePrefix(std::string_view data) {
    if (data.empty() || !((data[0] >= 'a' && data[0] <= 'z') || (data[0] >= 'A' && data[0] <= 'Z')))
        return false;
    for (const char c : data) {
        if (c == ':')
            return true;
        const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '(' || c == ')' || c == '_';
        if (!word)
            return false;
    }
    return false;
}

// A line of a value of another type that ends in "\\" goes on on the next line.
bool continues(std::string_view data) {
    const std::string_view lastLine = data.substr(data.rfind('\n') + 1);
    return !trimRight(lastLine).empty() && trimRight(lastLine).back() == '\\';
}

bool isBlankLine(std::string_view line) {
    return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

} // namespace

// Takes the text line by line as its pieces come.
class RegTextParser::Lines {
public:
    void add(std::string_view piece) {
        while (!piece.empty()) {
            const std::size_t end = piece.find('\n');
            if (end == std::string_view::npos) {
                partial_.append(piece);
                return;
            }
            if (partial_.empty()) {
                line(piece.substr(0, end));
            } else {
                partial_.append(piece.substr(0, end));
                line(partial_);
                std::string().swap(partial_);
            }
            piece.remove_prefix(end + 1);
        }
    }

    ParseResult finish() {
        if (!partial_.empty()) {
            line(partial_);
            std::string().swap(partial_);
        }
        ParseResult result;
        if (stage_ == Stage::Header || stage_ == Stage::Blank)
            return result; // nothing but blanks
        if (continuing_)
            endOtherValue();
        if (key_)
            key_->trim();
        if (!error_)
            doc_.trailingComments = std::move(comments_);
        result.document = std::move(doc_);
        result.error = std::move(error_);
        return result;
    }

private:
    enum class Stage { Header, Blank, Body, Done };

    void line(std::string_view text) {
        if (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
        ++number_;
        switch (stage_) {
        case Stage::Done:
            return;
        case Stage::Header:
            if (text.starts_with("\xEF\xBB\xBF"))
                text.remove_prefix(3);
            if (trimRight(text) == kRegHeader) {
                stage_ = Stage::Body;
                return;
            }
            if (isBlankLine(text)) {
                stage_ = Stage::Blank; // a blank text is an empty store; anything more is not
                return;
            }
            break;
        case Stage::Blank:
            if (isBlankLine(text))
                return;
            break;
        case Stage::Body:
            if (continuing_) {
                goOnOtherValue(text);
                return;
            }
            if (auto reason = parseLine(trimLeft(text)); !reason.empty()) {
                // What came before stays: the caller decides what to make of it.
                error_ = ParseError{number_, std::move(reason)};
                stage_ = Stage::Done;
            }
            return;
        }
        error_ = ParseError{1, "the first line is not \"" + std::string(kRegHeader) + "\""};
        stage_ = Stage::Done;
    }

    // Gives why the line is not part of a store, or "" when it is.
    std::string parseLine(std::string_view line) {
        if (line.empty())
            return {};
        if (line.front() == ';') {
            comments_.append(line).append("\n");
            return {};
        }
        if (line.front() == '[')
            return parseSection(trimRight(line));
        if (line.front() == '"' || line.front() == '@')
            return parseValue(line);
        return "it is neither a key, a value nor a comment";
    }

    std::string parseSection(std::string_view line) {
        if (line.size() < 2 || line.back() != ']')
            return "the key name does not end with \"]\"";
        const std::string_view inner = line.substr(1, line.size() - 2);
        if (!inner.empty() && inner.front() == '-')
            return "it deletes a key, which a store cannot hold";
        const auto path = splitKeyPath(inner);
        bool rooted = false;
        for (const auto root : kRoots)
            rooted = rooted || (!path.empty() && foldCase(path.front()) == root);
        if (!rooted)
            return "the key does not start with a root such as HKEY_LOCAL_MACHINE";
        if (key_)
            key_->trim();
        key_ = &doc_.ensure(path);
        key_->addComments(comments_);
        comments_.clear();
        return {};
    }

    std::string parseValue(std::string_view line) {
        if (key_ == nullptr)
            return "the value stands before the first key";
        name_.clear();
        std::size_t pos = 1;
        if (line.front() == '"') {
            pos = readQuoted(line, 0, name_);
            if (pos == std::string_view::npos)
                return "the value name has no closing quote";
        }
        std::string_view rest = trimLeft(line.substr(pos));
        if (rest.empty() || rest.front() != '=')
            return "the value name is not followed by \"=\"";
        rest = trimLeft(rest.substr(1));
        if (!rest.empty() && rest.front() == '"') {
            // The text is read straight into its place: no copy of a value megabytes long.
            // Unescaping only shortens it, so the rest of the line is room enough.
            std::string text;
            text.reserve(comments_.size() + name_.size() + rest.size());
            text.append(comments_).append(name_);
            const std::size_t end = readQuoted(rest, 0, text);
            if (end == std::string_view::npos)
                return "the text has no closing quote";
            if (!trimLeft(rest.substr(end)).empty())
                return "there is more after the closing quote";
            key_->set(RegValue::assembled(std::move(text), comments_.size(), name_.size(), true));
        } else if (trimRight(rest) == "-") {
            return "it deletes a value, which a store cannot hold";
        } else if (hasTypePrefix(rest)) {
            other_.assign(rest);
            otherComments_ = std::move(comments_);
            continuing_ = continues(other_);
            if (!continuing_)
                endOtherValue();
        } else {
            return "the value is neither a quoted text nor of a known type";
        }
        comments_.clear();
        return {};
    }

    // A line after one that ends in "\": part of the value, unless blank. A blank line ends
    // the value even after a continuation: that is how a value whose last line asks for more
    // (a file cut short) is written back.
    void goOnOtherValue(std::string_view text) {
        if (trimRight(text).empty()) {
            endOtherValue();
            return;
        }
        other_.append("\n").append(text);
        if (!continues(other_))
            endOtherValue();
    }

    void endOtherValue() {
        continuing_ = false;
        key_->set(name_, false, other_, otherComments_);
        other_.clear();
        otherComments_.clear();
    }

    Stage stage_ = Stage::Header;
    std::string partial_; // a line whose end has not come yet
    std::size_t number_ = 0;
    RegDocument doc_;
    RegKey *key_ = nullptr;
    std::string comments_;
    std::optional<ParseError> error_;
    std::string name_;
    // A value of another type, which may go on over several lines.
    bool continuing_ = false;
    std::string other_;
    std::string otherComments_;
};

RegTextParser::RegTextParser() : lines_(std::make_unique<Lines>()) {}
RegTextParser::~RegTextParser() = default;
void RegTextParser::add(std::string_view piece) { lines_->add(piece); }
ParseResult RegTextParser::finish() { return lines_->finish(); }

namespace {} // namespace

std::string escapeRegString(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\0':
            out += "\\0";
            break;
        default:
            out += c;
        }
    }
    return out;
}

ParseResult parseRegText(std::string_view text) {
    RegTextParser parser;
    parser.add(text);
    return parser.finish();
}

namespace {

// Gathers the text and hands it on whenever a megabyte has come together.
class RegTextWriter {
public:
    explicit RegTextWriter(const RegTextSink &sink) : sink_(sink) {
        buffer_.reserve(kPiece + kSlice);
    }

    void append(std::string_view text) {
        while (!text.empty()) {
            const std::string_view slice = text.substr(0, kSlice);
            buffer_.append(slice);
            text.remove_prefix(slice.size());
            handOnIfFull();
        }
    }
    void append(char c) {
        buffer_ += c;
        handOnIfFull();
    }

    // Writes a quoted text's inside with its escapes.
    void appendEscaped(std::string_view text) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            switch (text[i]) {
            case '\\':
                buffer_ += "\\\\";
                break;
            case '"':
                buffer_ += "\\\"";
                break;
            case '\n':
                buffer_ += "\\n";
                break;
            case '\r':
                buffer_ += "\\r";
                break;
            case '\0':
                buffer_ += "\\0";
                break;
            default:
                buffer_ += text[i];
            }
            if ((i & (kSlice - 1)) == kSlice - 1)
                handOnIfFull();
        }
        handOnIfFull();
    }

    // Appends lines kept verbatim. The reader takes a carriage return before a line feed as
    // part of the line end, so a line that itself ends in one gets another.
    void appendVerbatim(std::string_view text) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n' && i > 0 && text[i - 1] == '\r')
                buffer_ += '\r';
            buffer_ += text[i];
            if ((i & (kSlice - 1)) == kSlice - 1)
                handOnIfFull();
        }
        handOnIfFull();
    }

    void finish() {
        if (!buffer_.empty())
            sink_(buffer_);
        buffer_.clear();
    }

private:
    static constexpr std::size_t kPiece = std::size_t{1} << 20;
    static constexpr std::size_t kSlice = std::size_t{1} << 16; // a power of two

    void handOnIfFull() {
        if (buffer_.size() < kPiece)
            return;
        sink_(buffer_);
        buffer_.clear();
    }

    const RegTextSink &sink_;
    std::string buffer_;
};

} // namespace

void formatRegText(const RegDocument &document, const RegTextSink &sink) {
    RegTextWriter out(sink);
    out.append(kRegHeader);
    out.append("\n\n");
    for (const RegKey &key : document.keys()) {
        out.appendVerbatim(key.comments());
        out.append('[');
        out.append(key.path());
        out.append("]\n");
        for (const RegValue &value : key.values()) {
            out.appendVerbatim(value.comments());
            if (value.name().empty()) {
                out.append('@');
            } else {
                out.append('"');
                out.appendEscaped(value.name());
                out.append('"');
            }
            out.append('=');
            if (value.isString()) {
                out.append('"');
                out.appendEscaped(value.data());
                out.append("\"\n");
            } else {
                out.appendVerbatim(value.data());
                if (value.data().ends_with('\r'))
                    out.append('\r');
                out.append('\n');
                if (continues(value.data()))
                    out.append('\n'); // or the next value would be read as part of this one
            }
        }
        out.append('\n');
    }
    out.appendVerbatim(document.trailingComments);
    out.finish();
}

std::string formatRegText(const RegDocument &document) {
    std::string text;
    formatRegText(document, [&text](std::string_view piece) { text.append(piece); });
    return text;
}

} // namespace dravik::registry
