#pragma once
// The layer's end of dravik-probe: spawns it, sends a batch of calls in one write and waits
// for the answers until a deadline. A call that misses the deadline stays pending; the same
// call is not sent again until its late answer has come back (which is then discarded).
#include "platform/volumes/ProbeProtocol.h"

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace dravik::volumes {

class ProbeClient {
public:
    using Clock = std::chrono::steady_clock;
    struct Call {
        probe::Kind kind;
        std::string path;
    };

    explicit ProbeClient(std::string probePath);
    ~ProbeClient(); // closes the socket; never waits for a probe that is stuck
    ProbeClient(const ProbeClient &) = delete;
    ProbeClient &operator=(const ProbeClient &) = delete;

    // One answer per call, in order: nullopt for a call that missed the deadline, one still
    // pending from an earlier batch, or a probe that could not run.
    std::vector<std::optional<probe::Reply>> run(const std::vector<Call> &calls,
                                                 Clock::time_point deadline);

    bool isPending(probe::Kind kind, const std::string &path) const;
    pid_t probePid() const { return pid_; }

private:
    bool ensureRunning();
    void stop();
    // Reads what has arrived, waiting at most until `until` for the first bytes.
    // Returns false when the probe has gone.
    bool receive(Clock::time_point until);
    void dispatch(std::vector<std::optional<probe::Reply>> *results);

    std::string probePath_;
    int fd_ = -1;
    pid_t pid_ = -1;
    std::string inbox_;
    std::uint32_t nextId_ = 1;
    struct Outstanding {
        probe::Kind kind;
        std::string path;
        long batchIndex; // -1: from an earlier batch
    };
    std::unordered_map<std::uint32_t, Outstanding> outstanding_;
    std::set<std::pair<probe::Kind, std::string>> pendingKeys_;
    size_t unanswered_ = 0; // of the current batch
    std::vector<pid_t> unreaped_;
};

// Where dravik-probe is looked for by default: next to the running executable.
std::string defaultProbePath();

} // namespace dravik::volumes
