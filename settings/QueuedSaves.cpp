#include "settings/QueuedSaves.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

#include <mutex>

namespace dravik {

using registry::SaveOutcome;

// Shared with the writer thread, which may still hold it after this object is gone.
struct QueuedSaves::Mailbox {
    std::mutex mutex;
    QObject *receiver = nullptr;

    void post(std::function<void()> call) {
        std::lock_guard lock(mutex);
        if (receiver)
            QMetaObject::invokeMethod(receiver, std::move(call), Qt::QueuedConnection);
    }
};

QueuedSaves::QueuedSaves()
    : receiver_(std::make_unique<QObject>()), mailbox_(std::make_shared<Mailbox>()) {
    mailbox_->receiver = receiver_.get();
}

QueuedSaves::~QueuedSaves() {
    {
        std::lock_guard lock(mailbox_->mutex);
        mailbox_->receiver = nullptr;
    }
    // Those the user was told are waiting for another program's lock go with their owner;
    // the others are written by the writer thread as usual.
    registry::SaveQueue::shared().withdraw(toldWaiting_);
}

void QueuedSaves::commit(registry::Registry &reg, WhenBusy whenBusy, const std::string &chain,
                         Done done) {
    ++outstanding_;
    std::weak_ptr<Mailbox> box = mailbox_;
    auto ticket = std::make_shared<registry::SaveQueue::Ticket>(0);
    *ticket = registry::SaveQueue::shared().commit(
        reg, whenBusy, chain, [this, box, done, ticket](const SaveOutcome &outcome) {
            // Posted: this object exists as long as its receiver takes the call.
            if (auto mailbox = box.lock())
                mailbox->post([this, outcome, done, ticket] { delivered(*ticket, outcome, done); });
        });
}

void QueuedSaves::delivered(registry::SaveQueue::Ticket ticket, const SaveOutcome &outcome,
                            const Done &done) {
    if (outcome.state == SaveOutcome::State::Waiting) {
        toldWaiting_.insert(ticket);
    } else {
        --outstanding_;
        toldWaiting_.erase(ticket);
    }
    if (done)
        done(outcome);
    if (finishing_ && outstanding_ == 0)
        finishing_->quit();
}

bool QueuedSaves::finish(std::chrono::milliseconds deadline) {
    if (outstanding_ == 0)
        return true;
    QEventLoop loop;
    QTimer::singleShot(deadline, &loop, &QEventLoop::quit);
    finishing_ = &loop;
    loop.exec();
    finishing_ = nullptr;
    return outstanding_ == 0;
}

} // namespace dravik
