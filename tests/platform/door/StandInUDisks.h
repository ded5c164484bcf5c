#pragma once
// A private system bus of the test's own with a stand-in for UDisks2 on it
// (udisks_standin.py): every block device it is asked about reads as mounted, and every call
// that reaches it is written, in order, to a log that tray requests may share.
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace dravik::test {

class StandInUDisks {
public:
    // Starts the bus and the service; false (with why()) where that cannot be done. A stale
    // service gives every device a number one past the kernel's.
    bool start(bool stale = false);
    ~StandInUDisks();

    // For DBUS_SYSTEM_BUS_ADDRESS.
    QString address() const { return address_; }
    QString logPath() const { return dir_.filePath(QStringLiteral("calls")); }
    // Every line of the log so far; clear() empties it.
    QStringList log() const;
    void clear() const;
    QString why() const { return why_; }

private:
    QTemporaryDir dir_;
    QProcess bus_;
    QProcess service_;
    QString address_;
    QString why_;
};

} // namespace dravik::test
