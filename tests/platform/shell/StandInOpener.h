#pragma once
// A stand-in for the desktop's opener (xdg-open), first on PATH while it lives: it writes its
// arguments to a file, waits until it is let go, and ends with the exit code it was given.
// The folder path goes into the script quoted: QTemporaryDir's names hold no quote.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace dravik::test {

class StandInOpener {
public:
    explicit StandInOpener(int exitCode) : oldPath_(qgetenv("PATH")) {
        const QByteArray dir = dir_.path().toUtf8();
        QFile script(dir_.filePath(QStringLiteral("xdg-open")));
        script.open(QIODevice::WriteOnly);
        // It also ends when its folder is gone, so none outlives its test.
        script.write("#!/bin/sh\nd='" + dir + "'\nprintf '%s\\n' \"$@\" > \"$d/args.tmp\"\n" +
                     "mv \"$d/args.tmp\" \"$d/args\"\n" +
                     "while [ ! -e \"$d/release\" ] && [ -d \"$d\" ]; do sleep 0.01; done\n" +
                     "[ -d \"$d\" ] && : > \"$d/ended\"\nexit " + QByteArray::number(exitCode) +
                     "\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", dir + ':' + oldPath_);
    }
    ~StandInOpener() {
        release();
        qputenv("PATH", oldPath_);
    }
    StandInOpener(const StandInOpener &) = delete;
    StandInOpener &operator=(const StandInOpener &) = delete;

    // Lets the stand-in end.
    void release() { QFile(QString::fromUtf8(file("release"))).open(QIODevice::WriteOnly); }
    // True once it is about to end, having been let go.
    bool ended() const { return QFile::exists(QString::fromUtf8(file("ended"))); }
    // Its arguments, one a line, once it has started; empty before.
    QByteArray arguments() const {
        QFile f(QString::fromUtf8(file("args")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QByteArray file(const char *name) const {
        return dir_.filePath(QString::fromLatin1(name)).toUtf8();
    }
    QTemporaryDir dir_;
    QByteArray oldPath_;
};

} // namespace dravik::test
