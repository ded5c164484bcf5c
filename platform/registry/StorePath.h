#pragma once
// Where the store's bytes really live: the links of the store path followed by hand (saves
// replace the target and keep the link), but only where the kernel would follow them safely.
#include <string>

namespace dravik::registry {

struct StoreTarget {
    std::string file;    // the store file itself, its links followed; need not exist yet
    std::string refusal; // set: a link on the way must not be followed, and why
};

// A link (say into a dotfiles folder) is followed to its target. As the kernel's
// protected_symlinks rule does, a link in a shared sticky folder (such as /tmp) is followed
// only if it belongs to this user or to the folder's owner: anyone else's link there could
// redirect a save onto a file of ours.
StoreTarget resolveStorePath(const std::string &path);

// Creates the missing directories above path (mode 0700, as for a config directory).
// Throws RegistryError naming the folder that could not be made.
void makeParentDirectories(const std::string &path);

} // namespace dravik::registry
