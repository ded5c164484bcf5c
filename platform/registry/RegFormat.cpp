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

// Reads a quoted, escaped text starting at s[pos] == '"'. Gives the position after the closing
// quote, or npos when the text does not end on this line.
std::size_t readQuoted(std::string_view s, std::size_t pos, std::string &out) {
    // A text megabytes long is not grown to twice its size on the way.
    if (const std::size_t rest = s.size() - pos; rest > 4096)
        out.reserve(rest);
    for (std::size_t i = pos + 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            if (out.capacity() > 2 * out.size() + 4096)
                out.shrink_to_fit(); // a short name on a long line
            return i + 1;
        }
        if (c != '\\') {
            out += c;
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

class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}
    bool next(std::string_view &line) {
        if (pos_ >= text_.size())
            return false;
        const std::size_t end = text_.find('\n', pos_);
        const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
        line = text_.substr(pos_, stop - pos_);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        pos_ = stop + 1;
        ++number_;
        return true;
    }
    std::size_t number() const { return number_; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t number_ = 0;
};

class Parser {
public:
    explicit Parser(std::string_view text) : lines_(text) {}

    ParseResult run() {
        ParseResult result;
        std::string_view line;
        if (!lines_.next(line) || trimRight(line) != kRegHeader) {
            result.error =
                ParseError{1, "the first line is not \"" + std::string(kRegHeader) + "\""};
            return result;
        }
        while (lines_.next(line)) {
            if (auto reason = parseLine(trimLeft(line), result.document); !reason.empty()) {
                // What came before stays: the caller decides what to make of it.
                result.error = ParseError{lines_.number(), std::move(reason)};
                return result;
            }
        }
        result.document.trailingComments = std::move(comments_);
        return result;
    }

private:
    // Gives why the line is not part of a store, or "" when it is.
    std::string parseLine(std::string_view line, RegDocument &doc) {
        if (line.empty())
            return {};
        if (line.front() == ';') {
            comments_.append(line).append("\n");
            return {};
        }
        if (line.front() == '[')
            return parseSection(trimRight(line), doc);
        if (line.front() == '"' || line.front() == '@')
            return parseValue(line);
        return "it is neither a key, a value nor a comment";
    }

    std::string parseSection(std::string_view line, RegDocument &doc) {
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
        key_ = &doc.ensure(path);
        key_->comments += comments_;
        comments_.clear();
        return {};
    }

    std::string parseValue(std::string_view line) {
        if (key_ == nullptr)
            return "the value stands before the first key";
        RegValue value;
        std::size_t pos = 1;
        if (line.front() == '"') {
            pos = readQuoted(line, 0, value.name);
            if (pos == std::string_view::npos)
                return "the value name has no closing quote";
        }
        std::string_view rest = trimLeft(line.substr(pos));
        if (rest.empty() || rest.front() != '=')
            return "the value name is not followed by \"=\"";
        rest = trimLeft(rest.substr(1));
        if (!rest.empty() && rest.front() == '"') {
            const std::size_t end = readQuoted(rest, 0, value.data);
            if (end == std::string_view::npos)
                return "the text has no closing quote";
            if (!trimLeft(rest.substr(end)).empty())
                return "there is more after the closing quote";
        } else if (trimRight(rest) == "-") {
            return "it deletes a value, which a store cannot hold";
        } else if (hasTypePrefix(rest)) {
            value.isString = false;
            value.data = rest;
            std::string_view more;
            // A blank line ends the value even after a continuation: that is how a value
            // whose last line asks for more (a file cut short) is written back.
            while (continues(value.data) && lines_.next(more) && !trimRight(more).empty())
                value.data.append("\n").append(more);
        } else {
            return "the value is neither a quoted text nor of a known type";
        }
        value.comments = std::move(comments_);
        comments_.clear();
        key_->set(std::move(value));
        return {};
    }

    LineReader lines_;
    RegKey *key_ = nullptr;
    std::string comments_;
};

} // namespace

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
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return {};
    return Parser(text).run();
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
        out.appendVerbatim(key.comments);
        out.append('[');
        out.append(key.path);
        out.append("]\n");
        for (const RegValue &value : key.values) {
            out.appendVerbatim(value.comments);
            if (value.name.empty()) {
                out.append('@');
            } else {
                out.append('"');
                out.appendEscaped(value.name);
                out.append('"');
            }
            out.append('=');
            if (value.isString) {
                out.append('"');
                out.appendEscaped(value.data);
                out.append("\"\n");
            } else {
                out.appendVerbatim(value.data);
                if (value.data.ends_with('\r'))
                    out.append('\r');
                out.append('\n');
                if (continues(value.data))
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
