/*
 * Starts xdg-open for folders and passes URIs to QDesktopServices. Each folder launch is a
 * QProcess owned by the launcher, which reports a failure through the caller's callback and then
 * deletes itself. Those reports arrive as Qt signals, so openFolder returns without knowing how
 * the launch ends.
 */
#include "platform/shell/Launcher.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QObject>
#include <QProcess>
#include <QUrl>

#include <utility>

namespace dravik {

namespace {

// What xdg-open's exit codes mean.
QString openerFailure(int code) {
    switch (code) {
    case 1:
        return QCoreApplication::translate("platform", "the desktop's opener refused the request");
    case 2:
        return QCoreApplication::translate("platform",
                                           "the folder does not exist or cannot be reached");
    case 3:
        return QCoreApplication::translate("platform", "no program to open folders is available");
    case 4:
        return QCoreApplication::translate("platform", "the program to open it failed");
    default:
        return QCoreApplication::translate("platform", "the desktop's opener ended with code %1")
            .arg(code);
    }
}

} // namespace

// The openers still running. One that outlives the program is left running: the file
// manager it started must not end with Dravik.
struct DesktopLauncher::Launches {
    QObject owner;
    // This body runs before owner is destroyed, and owner deletes the children it still has.
    // Taking a running process out of it here is what lets that process survive.
    ~Launches() {
        for (QProcess *p : owner.findChildren<QProcess *>(Qt::FindDirectChildrenOnly))
            if (p->state() != QProcess::NotRunning) {
                // Drops the handlers, so the caller's callback is not called once the launcher is
                // gone.
                p->disconnect();
                p->setParent(nullptr); // deliberately not deleted: that would kill it
            }
    }
};

DesktopLauncher::DesktopLauncher() : launches_(std::make_unique<Launches>()) {}

// Defined here, where Launches is complete, because unique_ptr needs the full type to delete it.
DesktopLauncher::~DesktopLauncher() = default;

QByteArray DesktopLauncher::fileUrl(const QByteArray &path) {
    return QByteArrayLiteral("file://") + path.toPercentEncoding("/");
}

bool DesktopLauncher::openFolder(const QByteArray &path, LaunchFailed failed) {
    // Only an absolute path: nothing else is a folder, and no argument may start with a dash.
    if (!path.startsWith('/'))
        return false;
    auto *opener = new QProcess(&launches_->owner);
    opener->setProgram(QStringLiteral("xdg-open"));
    opener->setArguments({QString::fromLatin1(fileUrl(path))});
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setProcessChannelMode(QProcess::ForwardedChannels);
    // Both handlers hold a copy of this, and it allows for the empty callback that is the default.
    auto tell = [failed = std::move(failed)](const QString &why) {
        if (failed)
            failed(why);
    };
    // Both connections are made before start(), so that an early failure is not missed. A process
    // that failed to start emits no finished(), so one launch reports at most once.
    QObject::connect(opener, &QProcess::errorOccurred, opener,
                     [opener, tell](QProcess::ProcessError e) {
                         if (e != QProcess::FailedToStart)
                             return; // a crash ends in finished() too
                         tell(QCoreApplication::translate(
                             "platform", "the desktop's opener (xdg-open) could not be started"));
                         // Deferred, because the process is still emitting the signal that runs
                         // this handler.
                         opener->deleteLater();
                     });
    QObject::connect(
        opener, &QProcess::finished, opener, [opener, tell](int code, QProcess::ExitStatus status) {
            if (status == QProcess::CrashExit)
                tell(QCoreApplication::translate("platform", "the desktop's opener crashed"));
            else if (code != 0)
                tell(openerFailure(code));
            opener->deleteLater();
        });
    opener->start();
    // True even if xdg-open turns out to be missing: that is told through the callback.
    return true;
}

bool DesktopLauncher::openUri(const QString &uri) {
    const QUrl url(uri, QUrl::StrictMode);
    // Text such as "notes.txt" parses as a valid relative URL, so the scheme is checked as well.
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace dravik
