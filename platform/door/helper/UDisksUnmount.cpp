#include "platform/door/helper/UDisksUnmount.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>
#include <QFileInfo>
#include <QVariantMap>

namespace dravik::door {

namespace {
const QString kService = QStringLiteral("org.freedesktop.UDisks2");
const QString kFilesystem = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
} // namespace

QString udisksBlockObject(const QString &kernelName) {
    QString escaped;
    for (const QChar c : kernelName) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
            (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
            (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            escaped += c;
        else
            escaped += QStringLiteral("_%1").arg(c.unicode() & 0xff, 2, 16, QLatin1Char('0'));
    }
    return QStringLiteral("/org/freedesktop/UDisks2/block_devices/") + escaped;
}

QString unmountThroughUDisks(const QString &device) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return {}; // no system bus: the kernel alone decides
    // /dev/cdrom and the like are links to the kernel's own node.
    const QString kernelName = QFileInfo(QFileInfo(device).canonicalFilePath()).fileName();
    if (kernelName.isEmpty())
        return {};
    const QString object = udisksBlockObject(kernelName);

    QDBusInterface properties(kService, object, QStringLiteral("org.freedesktop.DBus.Properties"),
                              bus);
    const QDBusReply<QDBusVariant> mounts =
        properties.call(QStringLiteral("Get"), kFilesystem, QStringLiteral("MountPoints"));
    if (!mounts.isValid())
        return {}; // not known to UDisks2, or no file system on the disc
    const auto points = qdbus_cast<QList<QByteArray>>(mounts.value().variant());
    if (points.isEmpty())
        return {};

    QDBusInterface filesystem(kService, object, kFilesystem, bus);
    const QDBusReply<void> done = filesystem.call(QStringLiteral("Unmount"), QVariantMap());
    if (!done.isValid())
        return QStringLiteral("cannot unmount %1: %2").arg(device, done.error().message());
    return {};
}

} // namespace dravik::door
