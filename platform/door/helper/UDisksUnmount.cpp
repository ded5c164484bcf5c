#include "platform/door/helper/UDisksUnmount.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFileInfo>
#include <QVariantMap>

#include <sys/sysmacros.h>

namespace dravik::door {

namespace {
const QString kService = QStringLiteral("org.freedesktop.UDisks2");
const QString kBlock = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString kFilesystem = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// The kernel's name of a block device by its number: /sys/dev/block/MAJOR:MINOR links to the
// device's folder, which bears that name. "" when there is none.
QString kernelName(std::uint64_t deviceNumber) {
    const QString link =
        QStringLiteral("/sys/dev/block/%1:%2").arg(major(deviceNumber)).arg(minor(deviceNumber));
    return QFileInfo(QFileInfo(link).symLinkTarget()).fileName();
}

// The value of one property of a UDisks2 object; invalid when it has none.
QVariant property(QDBusConnection &bus, const QString &object, const QString &interface,
                  const QString &name) {
    QDBusMessage get =
        QDBusMessage::createMethodCall(kService, object, kProperties, QStringLiteral("Get"));
    get << interface << name;
    const QDBusMessage reply = bus.call(get);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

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

QString unmountThroughUDisks(std::uint64_t deviceNumber) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return {}; // no system bus: the kernel alone decides
    const QString name = kernelName(deviceNumber);
    if (name.isEmpty())
        return {};
    const QString object = udisksBlockObject(name);
    // The object named so must be this very device, or it is left alone.
    const QVariant number = property(bus, object, kBlock, QStringLiteral("DeviceNumber"));
    if (!number.isValid())
        return {}; // not known to UDisks2
    if (number.toULongLong() != deviceNumber)
        return QStringLiteral("UDisks2 knows another device as %1: not unmounted").arg(name);

    const QVariant mounts = property(bus, object, kFilesystem, QStringLiteral("MountPoints"));
    if (!mounts.isValid())
        return {}; // no file system on the disc
    if (qdbus_cast<QList<QByteArray>>(mounts).isEmpty())
        return {};

    QDBusMessage unmount =
        QDBusMessage::createMethodCall(kService, object, kFilesystem, QStringLiteral("Unmount"));
    unmount << QVariantMap();
    const QDBusMessage done = bus.call(unmount);
    if (done.type() != QDBusMessage::ReplyMessage)
        return QStringLiteral("cannot unmount /dev/%1: %2").arg(name, done.errorMessage());
    return {};
}

} // namespace dravik::door
