/*
 * Brings absolute paths into one spelling, so that inside() can tell containment by comparing
 * bytes alone.
 */
#include "platform/folders/FolderPaths.h"

#include <vector>

namespace dravik::folders {

std::string cleanPath(const std::string &path) {
    if (path.empty() || path.front() != '/')
        return {};
    std::vector<std::string> parts;
    size_t at = 0;
    while (at <= path.size()) {
        size_t end = path.find('/', at);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(at, end - at);
        if (part == "..") {
            // At the root there is nothing left to take away, so "/../a" gives "/a".
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    std::string out;
    for (const std::string &part : parts)
        out += '/' + part;
    return out.empty() ? std::string("/") : out;
}

std::string joined(const std::string &folder, const std::string &name) {
    return !folder.empty() && folder.back() == '/' ? folder + name : folder + '/' + name;
}

bool inside(const std::string &root, const std::string &folder) {
    if (root.empty() || folder.empty())
        return false;
    if (folder == root)
        return true;
    // The separator belongs to the prefix: "/media/cd" must not take in "/media/cd2". For "/"
    // joined() adds none, so the prefix stays "/".
    const std::string prefix = joined(root, std::string());
    return folder.compare(0, prefix.size(), prefix) == 0;
}

} // namespace dravik::folders
