#pragma once
// Saves are committed on the store's writer thread. A test that looks at the file, or at what
// the program told of a save, first waits for every save handed over to be written or refused
// and for the outcomes to reach this thread.
#include "platform/registry/SaveQueue.h"

#include <QCoreApplication>

#include <chrono>

namespace dravik::test {

inline void settleSaves() {
    registry::SaveQueue::shared().waitIdle(std::chrono::seconds(10));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// As a program's first member: it starts once the saves of those before it have landed, and
// its own have landed when it is gone, as with programs that run one after another.
struct SettledSaves {
    SettledSaves() { settleSaves(); }
    ~SettledSaves() { settleSaves(); }
    SettledSaves(const SettledSaves &) = delete;
    SettledSaves &operator=(const SettledSaves &) = delete;
};

} // namespace dravik::test
