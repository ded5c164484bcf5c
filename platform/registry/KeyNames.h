#pragma once
// Key and value names as the registry compares them: case-insensitive, case-preserving, with a
// run of backslashes read as one separator.
#include <string>
#include <string_view>
#include <vector>

namespace dravik::registry {

// The form two names are compared in: ASCII letters and the common Latin, Greek and Cyrillic
// capitals of UTF-8 text folded to small letters. Bytes that are not valid UTF-8 stay as they are.
std::string foldCase(std::string_view name);

// The components of a key path: split at every run of backslashes, empty parts dropped, so
// leading and trailing separators do not count.
std::vector<std::string> splitKeyPath(std::string_view path);

// The components joined with single backslashes.
std::string joinKeyPath(const std::vector<std::string> &components);

} // namespace dravik::registry
