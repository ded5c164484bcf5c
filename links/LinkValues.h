#pragma once
// A drive's favourites as the store keeps them: the string values Link1..LinkN of the drive's
// subkey, oldest first.
#include "model/AppModel.h"

#include <QString>

#include <functional>

namespace dravik {

class QueuedSaves;

struct LinkWrite {
    bool saved = true;
    QString notice; // what to tell the user: why it failed, or what the store set aside
};

// Replaces every value of the drive's subkey whose name contains "Link" by Link1..LinkN from
// links, each entry's bytes as they are; "Label" and the other values stay. All of it reaches the
// store as one commit, or none of it: when not saved the store is as it was and the notice says
// what failed and where. The commit joins saves' queue and never waits for another program's lock:
// done runs once, at once when the store was free, else from the event loop when the commit landed
// or was refused (the lock still held past its deadline; every rewrite of the same drive queued
// after a refused one is refused too, as it was built on it).
void RewriteLinkValues(int slot, const FolderLinks &links, QueuedSaves &saves,
                       std::function<void(const LinkWrite &)> done);

} // namespace dravik
