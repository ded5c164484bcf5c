#include "platform/registry/KeyNames.h"

namespace dravik::registry {
namespace {

// Simple (one-to-one) lower-casing of the capitals that change by a fixed offset or that pair
// with the next code point. Covers Latin-1, Latin Extended-A, Greek and Cyrillic.
char32_t foldCodePoint(char32_t c) {
    if (c >= U'A' && c <= U'Z')
        return c + 32;
    if (c < 0xC0)
        return c;
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)       // À..Þ without ×
        || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) // Greek Α..Ϋ
        || (c >= 0x410 && c <= 0x42F))              // Cyrillic А..Я
        return c + 32;
    if (c >= 0x400 && c <= 0x40F) // Cyrillic Ѐ..Џ
        return c + 80;
    if (c == 0x386 || c == 0x38C) // Greek Ά, Ό
        return c == 0x386 ? 0x3AC : 0x3CC;
    if (c >= 0x388 && c <= 0x38A) // Greek Έ..Ί
        return c + 37;
    if (c == 0x38E || c == 0x38F) // Greek Ύ, Ώ
        return c + 63;
    if (c == 0x178) // Ÿ
        return 0xFF;
    // Latin Extended-A (İ and ı have no simple partner), then Cyrillic pairs.
    if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177) ||
        (c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F))
        return (c % 2 == 0) ? c + 1 : c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E) || (c >= 0x4C1 && c <= 0x4CE))
        return (c % 2 == 1) ? c + 1 : c;
    return c;
}

void appendUtf8(std::string &out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Folding never leaves the two-byte range, so three bytes suffice here.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

std::string foldCase(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        if (byte < 0x80) {
            out += static_cast<char>(foldCodePoint(byte));
            continue;
        }
        // Only two-byte sequences hold capitals we fold; everything else is copied unchanged.
        if ((byte & 0xE0) == 0xC0 && i + 1 < name.size() &&
            (static_cast<unsigned char>(name[i + 1]) & 0xC0) == 0x80) {
            const char32_t c =
                (char32_t(byte & 0x1F) << 6) | (static_cast<unsigned char>(name[i + 1]) & 0x3F);
            if (c >= 0x80) { // not an overlong form
                appendUtf8(out, foldCodePoint(c));
                ++i;
                continue;
            }
        }
        out += name[i];
    }
    return out;
}

std::vector<std::string> splitKeyPath(std::string_view path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start < path.size()) {
        const std::size_t end = path.find('\\', start);
        const std::size_t stop = end == std::string_view::npos ? path.size() : end;
        if (stop > start)
            parts.emplace_back(path.substr(start, stop - start));
        start = stop + 1;
    }
    return parts;
}

std::string joinKeyPath(const std::vector<std::string> &components) {
    std::string out;
    for (const auto &part : components) {
        if (!out.empty())
            out += '\\';
        out += part;
    }
    return out;
}

} // namespace dravik::registry
