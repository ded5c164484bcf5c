/*
 * Writes a byte count as translated text: whole bytes below 1000, otherwise one decimal in a unit
 * from kB to EB, moving up by thousands.
 */
#include "alerts/ByteText.h"

#include <QCoreApplication>
#include <array>

namespace dravik::alerts {

QString byteText(std::uint64_t bytes) {
    static const std::array<const char *, 6> units = {
        QT_TRANSLATE_NOOP("alerts", "%1 kB"), QT_TRANSLATE_NOOP("alerts", "%1 MB"),
        QT_TRANSLATE_NOOP("alerts", "%1 GB"), QT_TRANSLATE_NOOP("alerts", "%1 TB"),
        QT_TRANSLATE_NOOP("alerts", "%1 PB"), QT_TRANSLATE_NOOP("alerts", "%1 EB")};
    if (bytes < 1000)
        return QCoreApplication::translate("alerts", "%n bytes", nullptr, int(bytes));
    double value = static_cast<double>(bytes) / 1000.0;
    std::size_t unit = 0;
    // Carried up while the rounded figure would read 1000.0 or more.
    while (value >= 999.95 && unit + 1 < units.size()) {
        // 999960 bytes begin as 999.96 kB, which would print as 1000.0; one more division makes
        // them 1.0 MB.
        value /= 1000.0;
        ++unit;
    }
    return QCoreApplication::translate("alerts", units[unit]).arg(QString::number(value, 'f', 1));
}

} // namespace dravik::alerts
