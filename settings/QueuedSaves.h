#pragma once
// Saves handed to the store's save queue, so that none keeps the window waiting for another
// program that holds the store's lock; their outcomes come back on this object's thread.
#include "platform/registry/SaveQueue.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <set>

class QEventLoop;

namespace dravik {

class QueuedSaves {
public:
    using Done = std::function<void(const registry::SaveOutcome &)>;
    using WhenBusy = registry::SaveQueue::WhenBusy;

    QueuedSaves();
    // No outcome is delivered any more. Saves told Waiting are dropped; the others are still
    // written.
    ~QueuedSaves();
    QueuedSaves(const QueuedSaves &) = delete;
    QueuedSaves &operator=(const QueuedSaves &) = delete;

    // Hands reg's deferred changes to the writer thread. done runs on this thread, from the
    // event loop, once the writer thread got on (for WhenBusy::Wait first with Waiting, once,
    // if the lock stays held past its deadline).
    void commit(registry::Registry &reg, WhenBusy whenBusy, const std::string &chain, Done done);

    // Runs the event loop (the window answers the window manager meanwhile; it is hidden, so
    // nothing else reaches it) until every save committed here has been
    // saved or refused, or the deadline has passed. True when none is left.
    bool finish(std::chrono::milliseconds deadline);
    int outstanding() const { return outstanding_; }

private:
    struct Mailbox;
    void delivered(registry::SaveQueue::Ticket ticket, const registry::SaveOutcome &outcome,
                   const Done &done);

    std::unique_ptr<QObject> receiver_; // where the writer thread's outcomes are posted
    std::shared_ptr<Mailbox> mailbox_;
    int outstanding_ = 0;
    std::set<registry::SaveQueue::Ticket> toldWaiting_; // for another program's lock
    QEventLoop *finishing_ = nullptr;
};

} // namespace dravik
