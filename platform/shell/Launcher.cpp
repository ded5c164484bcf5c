#include "platform/shell/Launcher.h"

#include <QDesktopServices>
#include <QUrl>

namespace dravik {

bool DesktopLauncher::openFolder(const QString &path) {
    if (path.isEmpty())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool DesktopLauncher::openUri(const QString &uri) {
    const QUrl url(uri, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace dravik
