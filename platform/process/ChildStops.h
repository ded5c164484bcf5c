#pragma once
// What the kernel tells a parent about its helpers: a descriptor that turns readable when a
// child of this process stops or ends (SIGCHLD), so a stopped helper is found at once instead
// of by a silence that someone has to wait out.
//
// A stop is told only once every thread of the child has stopped: a child with a thread stuck
// in the kernel (a call into a dead server) is never told as stopped, only by its silence.
namespace dravik::process {

class ChildStops {
public:
    ChildStops();
    ~ChildStops();
    ChildStops(const ChildStops &) = delete;
    ChildStops &operator=(const ChildStops &) = delete;

    // Readable after a child stopped or ended, until take(); -1 when that cannot be told.
    int descriptor() const { return read_; }
    // Empties it; true when something was told since the last call.
    bool take();
    // Whether the child is stopped now (it stays a child to wait for all the same).
    static bool isStopped(int pid);

private:
    int read_ = -1;
    int write_ = -1;
};

} // namespace dravik::process
