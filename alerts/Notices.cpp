/*
 * Builds the texts of the notices. messagesFor() takes those that came together and passes each to
 * messageFor() while they are few; a larger number is sorted by urgency, the first get messages of
 * their own and the others share one. Texts go through Qt's translation, with the drive's name and
 * free space put in afterwards.
 */
#include "alerts/Notices.h"

#include "alerts/ByteText.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace dravik::alerts {

namespace {

QString driveName(const Notice &n) {
    QString name = QString(QLatin1Char(n.letter)) + QLatin1Char(':');
    if (!n.label.isEmpty())
        name += QLatin1Char(' ') + n.label;
    return name;
}

QString freeText(const Notice &n) {
    // Free space above the total counts as 100 %, and a total of 0 gives 0 % instead of a division
    // by zero. The share is rounded to a whole number: 35 bytes of 1000 are 3.5 % and shown as 4
    // %.
    const double share =
        n.totalBytes ? 100.0 * double(std::min(n.freeBytes, n.totalBytes)) / double(n.totalBytes)
                     : 0.0;
    //: %1 the free space ("4.2 GB"), %2 its share of the size
    return QCoreApplication::translate("alerts", "%1 free (%2 %)")
        .arg(byteText(n.freeBytes), QString::number(static_cast<long long>(std::lround(share))));
}

} // namespace

NoticeMessage messageFor(const Notice &n) {
    NoticeMessage m;
    m.about = n;
    const QString at =
        n.mountPoint.isEmpty()
            ? QString()
            : QCoreApplication::translate("alerts", "Mounted at %1").arg(n.mountPoint);
    if (n.kind == NoticeKind::SoonFull) {
        //: %1 the drive ("E: Backup"), %2 its free space ("4.2 GB free (3 %)")
        m.summary = QCoreApplication::translate("alerts", "%1 will soon be full: %2")
                        .arg(driveName(n), freeText(n));
        m.body = n.forecast;
        if (!at.isEmpty())
            m.body += QLatin1Char('\n') + at;
        // Critical whatever the drive's level is, unlike the level notices below.
        m.critical = true;
        return m;
    }
    m.critical = n.level == AlertLevel::Critical;
    //: %1 the drive ("E: Backup"), %2 its level ("low on space"), %3 its free space
    m.summary = QCoreApplication::translate("alerts", "%1 is %2: %3")
                    .arg(driveName(n), levelWords(n.level), freeText(n));
    m.body = at;
    return m;
}

std::vector<NoticeMessage> messagesFor(const std::vector<Notice> &atOnce) {
    std::vector<NoticeMessage> out;
    if (atOnce.size() <= kMostMessagesAtOnce) {
        for (const Notice &n : atOnce)
            out.push_back(messageFor(n));
        return out;
    }
    // The most pressing first: critical before low, then by letter.
    std::vector<Notice> sorted = atOnce;
    // Low notices for E, D, F and G with a critical one for C come out as C, D, E, F, G: C and D
    // get their own messages, the other three are summed up.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Notice &a, const Notice &b) {
        if ((a.level == AlertLevel::Critical) != (b.level == AlertLevel::Critical))
            return a.level == AlertLevel::Critical;
        return a.letter < b.letter;
    });
    // One place is kept for the summing-up. More than three notices got here, so it speaks of at
    // least two drives.
    const std::size_t own = kMostMessagesAtOnce - 1;
    for (std::size_t i = 0; i < own; ++i)
        out.push_back(messageFor(sorted[i]));
    NoticeMessage rest;
    bool anyCritical = false;
    QStringList names;
    for (std::size_t i = own; i < sorted.size(); ++i) {
        anyCritical = anyCritical || sorted[i].level == AlertLevel::Critical;
        //: a drive of a summed-up notice: %1 the drive ("E: Backup"), %2 its free space
        names << QCoreApplication::translate("alerts", "%1 (%2 free)")
                     .arg(driveName(sorted[i]), byteText(sorted[i].freeBytes));
    }
    // One critical drive among the rest is enough to make their shared message critical.
    rest.critical = anyCritical;
    rest.summary = QCoreApplication::translate("alerts", "%n more drives are low on space", nullptr,
                                               int(sorted.size() - own));
    rest.body = names.join(QLatin1Char('\n'));
    out.push_back(rest);
    return out;
}

} // namespace dravik::alerts
