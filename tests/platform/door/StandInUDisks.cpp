/*
 * Starts a private dbus-daemon and then a Python service on it, each as a child process. The bus
 * comes first because the service needs the address it prints; start() returns true only once the
 * service has printed "ready". The log file in the temporary folder links the service to the
 * tests: its path is passed as an argument, log() reads it back and clear() empties it between
 * runs.
 */
#include "tests/platform/door/StandInUDisks.h"

#include <QFile>

namespace dravik::test {

namespace {

// A system bus that lets everyone own any name and call anything, on a socket of its own.
QByteArray busConfig(const QString &socket) {
    return QByteArrayLiteral("<busconfig>\n"
                             "  <type>system</type>\n"
                             "  <listen>unix:path=") +
           socket.toLocal8Bit() +
           QByteArrayLiteral("</listen>\n"
                             "  <auth>EXTERNAL</auth>\n"
                             "  <policy context=\"default\">\n"
                             "    <allow user=\"*\"/>\n"
                             "    <allow own=\"*\"/>\n"
                             "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                             "    <allow eavesdrop=\"true\"/>\n"
                             "  </policy>\n"
                             "</busconfig>\n");
}

// The first line of p's output, or "" if none comes within the time.
QString firstLine(QProcess &p, int ms) {
    // Loops until a whole line is there, since output may arrive in pieces. The limit applies to
    // each wait, not to the total.
    while (!p.canReadLine())
        if (!p.waitForReadyRead(ms))
            return {};
    return QString::fromLocal8Bit(p.readLine()).trimmed();
}

} // namespace

bool StandInUDisks::start(bool stale) {
    if (!dir_.isValid()) {
        why_ = QStringLiteral("no temporary folder");
        return false;
    }
    QFile config(dir_.filePath(QStringLiteral("bus.conf")));
    if (!config.open(QIODevice::WriteOnly) ||
        config.write(busConfig(dir_.filePath(QStringLiteral("bus")))) < 0) {
        why_ = QStringLiteral("cannot write the bus configuration");
        return false;
    }
    config.close();
    // Creates the empty log before anything can write to it.
    clear();

    // Without forking, the daemon stays this object's child and can be stopped by the destructor.
    // It prints its address on standard output, where firstLine() picks it up.
    bus_.start(QStringLiteral("dbus-daemon"),
               {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                QStringLiteral("--print-address=1")});
    address_ = firstLine(bus_, 10000);
    if (address_.isEmpty()) {
        why_ = QStringLiteral("dbus-daemon did not start: ") + bus_.errorString() +
               QString::fromLocal8Bit(bus_.readAllStandardError());
        return false;
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address_);
    service_.setProcessEnvironment(env);
    QStringList arguments{QStringLiteral(DRAVIK_UDISKS_STANDIN), logPath()};
    if (stale)
        arguments << QStringLiteral("--stale");
    service_.start(QStringLiteral(DRAVIK_SYSTEM_PYTHON), arguments);
    // Waiting for this line keeps a test from calling the service too early. An early exit or a
    // timeout gives "", which also counts as failure.
    if (firstLine(service_, 10000) != QLatin1String("ready")) {
        why_ = QStringLiteral("the UDisks2 stand-in did not start: ") + service_.errorString() +
               QString::fromLocal8Bit(service_.readAllStandardError());
        return false;
    }
    return true;
}

StandInUDisks::~StandInUDisks() {
    // The service goes before the bus it is connected to. A process that ignores the request to
    // end for three seconds is killed, then waited for again.
    for (QProcess *p : {&service_, &bus_}) {
        p->terminate();
        if (!p->waitForFinished(3000))
            p->kill();
        p->waitForFinished(3000);
    }
}

QStringList StandInUDisks::log() const {
    QFile f(logPath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Empty parts are dropped, so the newline that ends the last entry does not add a blank one.
    return QString::fromLocal8Bit(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void StandInUDisks::clear() const {
    QFile f(logPath());
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

} // namespace dravik::test
