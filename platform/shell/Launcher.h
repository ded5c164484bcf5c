#pragma once
// Hands folders and URIs to the desktop: the file manager on a folder, the mail program on a
// mailto: URI. A path always goes as one URL, never through a shell, so blanks, quotes or a
// leading dash in it change nothing.
#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace dravik {

// Told once, after the launch was handed over, when the desktop reported that it could not
// open it; why says so in a few words.
using LaunchFailed = std::function<void(const QString &why)>;

class Launcher {
public:
    virtual ~Launcher() = default;
    // The desktop's file manager on this folder, given as the bytes of its absolute path (which
    // need not be UTF-8). False when nothing could be asked to open it; otherwise the launch runs
    // on its own, the caller never waits for it, and failed hears of a failure reported later.
    virtual bool openFolder(const QByteArray &path, LaunchFailed failed = {}) = 0;
    // The desktop's handler of this URI (mailto:, file:); false when it is no valid URI or
    // nothing could be started.
    virtual bool openUri(const QString &uri) = 0;
};

// The real one: the desktop's opener (xdg-open) on the folder's file URL, watched until it
// ends; URIs through QDesktopServices.
class DesktopLauncher : public Launcher {
public:
    DesktopLauncher();
    ~DesktopLauncher() override;
    bool openFolder(const QByteArray &path, LaunchFailed failed = {}) override;
    bool openUri(const QString &uri) override;

    // The file URL of a path: every byte but the unreserved ones and '/' percent-encoded, so
    // the URL is plain ASCII and names exactly those bytes.
    static QByteArray fileUrl(const QByteArray &path);

private:
    struct Launches;
    std::unique_ptr<Launches> launches_;
};

} // namespace dravik
