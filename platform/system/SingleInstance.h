#pragma once
// One copy at a time: a lock file in the user's runtime directory. Works before any Qt
// application object exists, so the guard can run before anything else is touched.
#include <QString>
#include <memory>

class QLockFile;

namespace dravik {

class SingleInstance {
public:
    enum class Result {
        Acquired,    // this is the only copy; the lock is held until destruction
        HeldByOther, // another live copy holds the lock
        Unavailable, // no lock could be made (directory missing or not writable)
    };

    // $DRAVIK_RUNTIME_DIR, else $XDG_RUNTIME_DIR, else Qt's runtime location, else a private
    // /tmp/dravik-<uid>. Empty when none can be used.
    static QString lockDirectory();

    explicit SingleInstance(QString directory = lockDirectory());
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    Result tryAcquire();
    bool isHeld() const;
    QString lockFilePath() const;
    QString directory() const { return directory_; }
    // Why the last tryAcquire() answered Unavailable, for the user; empty otherwise.
    QString problem() const { return problem_; }

private:
    QString directory_;
    QString problem_;
    std::unique_ptr<QLockFile> lock_;
};

} // namespace dravik
