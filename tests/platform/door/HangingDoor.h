#pragma once
// A door that never answers: a FUSE file whose open hangs until release() (root only).
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace dravik::test {

class HangingDoor {
public:
    // Mounts the file system; false (with why()) where it cannot be done here.
    bool mount(const QString &hangFs);
    ~HangingDoor();

    QString device() const { return dir_.filePath(QStringLiteral("mnt/sr0")); }
    // The drive answers at last: calls stuck in it return.
    void release();
    QString why() const { return why_; }

private:
    QTemporaryDir dir_;
    QProcess fs_;
    QString why_;
    bool mounted_ = false;
};

} // namespace dravik::test
