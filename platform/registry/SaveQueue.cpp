#include "platform/registry/SaveQueue.h"

#include "platform/registry/RegistryState.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <set>
#include <utility>

namespace dravik::registry {

namespace {

// One try at the lock: short, so that new saves join the waiting ones and deadlines are kept.
constexpr std::chrono::milliseconds kTry{50};

using Calls = std::vector<std::pair<SaveQueue::Done, SaveOutcome>>;

SaveOutcome outcome(SaveOutcome::State state, std::string error = {},
                    std::vector<std::string> problems = {}) {
    return SaveOutcome{state, std::move(error), std::move(problems)};
}

void call(Calls &calls) {
    for (auto &[done, result] : calls)
        if (done)
            done(result);
    calls.clear();
}

} // namespace

SaveQueue &SaveQueue::shared() {
    static SaveQueue queue;
    return queue;
}

SaveQueue::~SaveQueue() {
    // Saves handed over just before the end are still written; one waiting for another
    // program's lock is given up once its deadline has passed.
    waitIdle(deadline_);
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (writer_.joinable())
        writer_.join();
}

SaveQueue::Ticket SaveQueue::commit(Registry &reg, WhenBusy whenBusy, std::string chain,
                                    Done done) {
    // Never made on the caller's thread: writing and syncing a store near the size cap takes
    // most of a second, and the caller is the window.
    std::shared_ptr<detail::RegistryState> state = reg.handOver();
    std::vector<std::string> problems = std::exchange(state->problems, {});
    Job job{reg.path(),
            std::move(state),
            whenBusy,
            std::move(chain),
            std::chrono::steady_clock::now() + deadline_,
            false,
            std::move(done),
            std::move(problems),
            0};
    Ticket ticket;
    {
        std::lock_guard lock(mutex_);
        ticket = job.ticket = ++lastTicket_;
        queue_.push_back(std::move(job));
        if (!writer_.joinable())
            writer_ = std::thread([this] { run(); });
    }
    wake_.notify_all();
    return ticket;
}

bool SaveQueue::waitIdle(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, limit, [this] { return queue_.empty() && !working_; });
}

void SaveQueue::withdraw(const std::set<Ticket> &tickets) {
    std::lock_guard lock(mutex_);
    std::erase_if(queue_, [&tickets](const Job &job) { return tickets.contains(job.ticket); });
    withdrawn_.insert(tickets.begin(), tickets.end());
}

void SaveQueue::dropWithdrawn(std::vector<Job> &jobs) {
    std::erase_if(jobs, [this](const Job &job) { return withdrawn_.contains(job.ticket); });
    withdrawn_.clear();
}

std::vector<SaveQueue::Job> SaveQueue::takeHead() {
    std::vector<Job> jobs;
    if (queue_.empty())
        return jobs;
    const std::string path = queue_.front().path;
    while (!queue_.empty() && queue_.front().path == path) {
        jobs.push_back(std::move(queue_.front()));
        queue_.pop_front();
    }
    return jobs;
}

void SaveQueue::refuseExpired(std::vector<Job> &jobs, const std::string &error, Calls &calls) {
    const auto now = std::chrono::steady_clock::now();
    std::set<std::string> refusedChains;
    std::vector<Job> kept;
    for (Job &job : jobs) {
        const bool chainRefused = !job.chain.empty() && refusedChains.contains(job.chain);
        if (job.whenBusy == WhenBusy::Refuse && (now >= job.due || chainRefused)) {
            if (!job.chain.empty())
                refusedChains.insert(job.chain);
            calls.emplace_back(std::move(job.done), outcome(SaveOutcome::State::Refused, error,
                                                            std::move(job.problems)));
            continue;
        }
        if (job.whenBusy == WhenBusy::Wait && now >= job.due && !job.toldWaiting) {
            job.toldWaiting = true;
            calls.emplace_back(job.done, outcome(SaveOutcome::State::Waiting, error));
        }
        kept.push_back(std::move(job));
    }
    jobs = std::move(kept);
    // Saves still in the queue that build on a refused one cannot go through either.
    for (auto it = queue_.begin(); it != queue_.end();) {
        if (!it->chain.empty() && refusedChains.contains(it->chain)) {
            calls.emplace_back(std::move(it->done), outcome(SaveOutcome::State::Refused, error));
            it = queue_.erase(it);
        } else {
            ++it;
        }
    }
}

void SaveQueue::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_)
            return;
        std::vector<Job> jobs = takeHead();
        working_ = true;
        Calls calls;
        while (!jobs.empty()) {
            dropWithdrawn(jobs);
            if (jobs.empty())
                break;
            // Later saves of the same store join this commit, after the ones before them.
            if (!queue_.empty() && queue_.front().path == jobs.front().path) {
                std::vector<Job> more = takeHead();
                std::move(more.begin(), more.end(), std::back_inserter(jobs));
            }
            // The first save's object is the base, with what it read; the others' changes follow
            // its own.
            const std::string path = jobs.front().path;
            detail::RegistryState &state = *jobs.front().state;
            const std::size_t own = state.pending.size();
            for (std::size_t i = 1; i < jobs.size(); ++i)
                state.pending.insert(state.pending.end(), jobs[i].state->pending.begin(),
                                     jobs[i].state->pending.end());
            lock.unlock();
            std::optional<SaveOutcome> result;
            try {
                detail::commitPending(path, state, kTry, true);
                result = outcome(SaveOutcome::State::Saved, {}, std::move(state.problems));
            } catch (const StoreBusy &e) {
                // Left as it was: the next try merges the saves still waiting anew.
                state.pending.erase(state.pending.begin() + static_cast<std::ptrdiff_t>(own),
                                    state.pending.end());
                lock.lock();
                refuseExpired(jobs, e.what(), calls);
                lock.unlock();
            } catch (const RegistryError &e) {
                result = outcome(SaveOutcome::State::Refused, e.what(), std::move(state.problems));
            }
            if (result) {
                // Each save is told; the notices come once, with the first.
                for (Job &job : jobs) {
                    SaveOutcome told = *result;
                    told.problems.insert(told.problems.begin(), job.problems.begin(),
                                         job.problems.end());
                    calls.emplace_back(std::move(job.done), std::move(told));
                    result->problems.clear();
                }
                jobs.clear();
            }
            call(calls);
            lock.lock();
            if (stopping_)
                return;
        }
        working_ = false;
        idle_.notify_all();
    }
}

} // namespace dravik::registry
