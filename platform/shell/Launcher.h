#pragma once
// Hands folders and URIs to the desktop: the file manager on a folder, the mail program on a
// mailto: URI. A path always goes as one URL, never through a shell, so blanks, quotes or a
// leading dash in it change nothing.
#include <QByteArray>
#include <QString>
#include <QUrl>

namespace dravik {

class Launcher {
public:
    virtual ~Launcher() = default;
    // The desktop's file manager on this folder, given as the file system's bytes; false when
    // nothing could be started.
    virtual bool openFolder(const QByteArray &path) = 0;
    // The desktop's handler of this URI (mailto:, file:); false when it is no valid URI or
    // nothing could be started.
    virtual bool openUri(const QString &uri) = 0;
};

// The file URL of an absolute path: each byte that is not plain in a URL percent-encoded as
// itself, so a name in another encoding reaches the file manager unchanged.
QUrl folderUrl(const QByteArray &path);

// The real one, through QDesktopServices (xdg-open or the desktop portal on Linux).
class DesktopLauncher : public Launcher {
public:
    bool openFolder(const QByteArray &path) override;
    bool openUri(const QString &uri) override;
};

} // namespace dravik
