#pragma once
// What the drive scan tells the alerts of each row it writes, and what it gets back: the
// row's level and the lines its size hint gets after its own.
#include "alerts/AlertLevels.h"
#include "platform/volumes/VolumeQueries.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>

namespace dravik::alerts {

struct DriveReading {
    char letter = 0;
    std::string identity; // the letter map's; "" where the volume layer has none
    std::uint64_t freeBytes = 0;
    std::uint64_t totalBytes = 0;
    DriveNature nature;
    QString label;
    std::string mountPoint;
};

struct RowAlert {
    AlertLevel level = AlertLevel::None;
    QStringList hintLines;
    bool operator==(const RowAlert &) const = default;
};

class RowAlerts {
public:
    virtual ~RowAlerts() = default;
    virtual RowAlert observe(const DriveReading &reading) = 0;
    // The free sizes around `freeBytes` (at that total) at which observing the letter's drive
    // again would give what it gave last and send nothing.
    virtual volumes::FreeRange steadyRange(char /*letter*/, std::uint64_t /*freeBytes*/,
                                           std::uint64_t totalBytes) const {
        return {0, totalBytes};
    }
    // The letter's row holds no drive now.
    virtual void gone(char letter) = 0;
    // Changes whenever a row read as before would be written otherwise (settings, hint lines).
    virtual std::uint64_t revision() const = 0;
};

// The size hint with the alerts' lines after the others, one carriage return apart.
QString withAlertLines(const QString &hint, const QStringList &lines);

} // namespace dravik::alerts
