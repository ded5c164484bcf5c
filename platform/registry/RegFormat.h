#pragma once
// The registry's text export format ("Windows Registry Editor Version 5.00"), UTF-8.
//
// Strings are written between quotes with the export escapes \\ and \" plus, so that every
// text survives a round trip on lines of its own, \n for a line feed, \r for a carriage return
// and \0 for a NUL byte (the escapes Wine's regedit uses). Tabs and all other characters are
// written as they are. When reading, a backslash before any other character stands for itself.
// Values of other types (dword:, hex:, hex(2):, ... with their "\" continuation lines) are
// kept verbatim. Comment lines (";") are kept with the section or value that follows them.
#include "platform/registry/RegDocument.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace dravik::registry {

inline constexpr std::string_view kRegHeader = "Windows Registry Editor Version 5.00";

struct ParseError {
    std::size_t line = 0; // 1-based
    std::string reason;
};

struct ParseResult {
    RegDocument document;
    // Set: the text is not a store from that line on; document holds what came before it.
    std::optional<ParseError> error;
};

// An empty or blank text is an empty store.
ParseResult parseRegText(std::string_view text);

// The same, for a text that comes in pieces (cut anywhere, in order): a store read from its
// file is parsed as it is read, never held whole as text beside its document.
class RegTextParser {
public:
    RegTextParser();
    ~RegTextParser();
    RegTextParser(const RegTextParser &) = delete;
    RegTextParser &operator=(const RegTextParser &) = delete;

    void add(std::string_view piece);
    ParseResult finish();

private:
    class Lines;
    std::unique_ptr<Lines> lines_;
};

// Takes the formatted text piece by piece, in order.
using RegTextSink = std::function<void(std::string_view)>;
// Hands the text to sink in pieces of about a megabyte: a store of tens of megabytes is never
// held whole as text. The pieces joined are formatRegText's result.
void formatRegText(const RegDocument &document, const RegTextSink &sink);
std::string formatRegText(const RegDocument &document);

std::string escapeRegString(std::string_view text);

} // namespace dravik::registry
