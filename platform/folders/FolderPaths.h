#pragma once
// Absolute folder paths as bytes: cleaned as a file manager shows them, joined with a name,
// and tested for lying inside a drive's folder. Nothing here looks at the disk.
#include <string>

namespace dravik::folders {

// Single slashes, no "." parts, each ".." taking away the part before it; "/" for the root.
// Empty for a path that is not absolute.
std::string cleanPath(const std::string &path);

// The folder with one more part; "/" ends in a separator already.
std::string joined(const std::string &folder, const std::string &name);

// Whether a clean folder is the clean root or lies below it.
bool inside(const std::string &root, const std::string &folder);

} // namespace dravik::folders
