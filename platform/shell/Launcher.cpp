#include "platform/shell/Launcher.h"

#include <QDesktopServices>
#include <QUrl>

namespace dravik {

QUrl folderUrl(const QByteArray &path) {
    return QUrl::fromEncoded("file://" + path.toPercentEncoding("/"), QUrl::StrictMode);
}

bool DesktopLauncher::openFolder(const QByteArray &path) {
    if (!path.startsWith('/'))
        return false;
    return QDesktopServices::openUrl(folderUrl(path));
}

bool DesktopLauncher::openUri(const QString &uri) {
    const QUrl url(uri, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace dravik
