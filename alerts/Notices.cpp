#include "alerts/Notices.h"

#include "alerts/ByteText.h"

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
    const double share =
        n.totalBytes ? 100.0 * double(std::min(n.freeBytes, n.totalBytes)) / double(n.totalBytes)
                     : 0.0;
    return byteText(n.freeBytes) + QLatin1String(" free (") +
           QString::number(static_cast<long long>(std::lround(share))) + QLatin1String(" %)");
}

} // namespace

NoticeMessage messageFor(const Notice &n) {
    NoticeMessage m;
    m.about = n;
    const QString at =
        n.mountPoint.isEmpty() ? QString() : QLatin1String("Mounted at ") + n.mountPoint;
    if (n.kind == NoticeKind::SoonFull) {
        m.summary = driveName(n) + QLatin1String(" will soon be full: ") + freeText(n);
        m.body = n.forecast;
        if (!at.isEmpty())
            m.body += QLatin1Char('\n') + at;
        m.critical = true;
        return m;
    }
    m.critical = n.level == AlertLevel::Critical;
    m.summary = driveName(n) + QLatin1String(" is ") + QLatin1String(levelText(n.level)) +
                QLatin1String(": ") + freeText(n);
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
    std::stable_sort(sorted.begin(), sorted.end(), [](const Notice &a, const Notice &b) {
        if ((a.level == AlertLevel::Critical) != (b.level == AlertLevel::Critical))
            return a.level == AlertLevel::Critical;
        return a.letter < b.letter;
    });
    const std::size_t own = kMostMessagesAtOnce - 1;
    for (std::size_t i = 0; i < own; ++i)
        out.push_back(messageFor(sorted[i]));
    NoticeMessage rest;
    bool anyCritical = false;
    QStringList names;
    for (std::size_t i = own; i < sorted.size(); ++i) {
        anyCritical = anyCritical || sorted[i].level == AlertLevel::Critical;
        names << driveName(sorted[i]) + QLatin1String(" (") + byteText(sorted[i].freeBytes) +
                     QLatin1String(" free)");
    }
    rest.critical = anyCritical;
    rest.summary =
        QString::number(sorted.size() - own) + QLatin1String(" more drives are low on space");
    rest.body = names.join(QLatin1Char('\n'));
    out.push_back(rest);
    return out;
}

} // namespace dravik::alerts
