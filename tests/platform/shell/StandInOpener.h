#pragma once
// A stand-in for the desktop's opener (xdg-open), first on PATH while it lives: it writes its
// arguments to a file, waits until it is let go, and ends with the exit code it was given.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace dravik::test {

class StandInOpener {
public:
    explicit StandInOpener(int exitCode) : oldPath_(qgetenv("PATH")) {
        QFile script(dir_.filePath(QStringLiteral("xdg-open")));
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + file("args.tmp") + "\"\nmv \"" +
                     file("args.tmp") + "\" \"" + file("args") + "\"\nwhile [ ! -e \"" +
                     file("release") + "\" ]; do sleep 0.01; done\nexit " +
                     QByteArray::number(exitCode) + "\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", dir_.path().toUtf8() + ':' + oldPath_);
    }
    ~StandInOpener() {
        release();
        qputenv("PATH", oldPath_);
    }
    StandInOpener(const StandInOpener &) = delete;
    StandInOpener &operator=(const StandInOpener &) = delete;

    // Lets the stand-in end.
    void release() { QFile(QString::fromUtf8(file("release"))).open(QIODevice::WriteOnly); }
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
