#pragma once
// What a full scan wrote a row from: the drive's answers, its stored label and the settings
// the row shows them with. A row whose inputs are the same again, with its controls as the
// last layout pass left them (RowsStamp), is already what writing it would make it.
#include "model/AppModel.h"
#include "platform/volumes/VolumeQueries.h"
#include "strip/SizeText.h"

#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace dravik {

struct RowInputs {
    int type = volumes::DRIVE_UNKNOWN;
    std::optional<volumes::VolumeInformation> info;
    std::optional<volumes::FreeSpace> space; // asked only with info
    std::optional<std::string> remotePath;   // of a remote drive that was read
    std::vector<std::string> mountPoints;    // of a drive that was read
    QString label;                           // stored, as the write left it
    int sizeUnit = 0;
    bool showBar = false;
    bool showTypeIcon = false;
    TColor freeColor = 0, usedColor = 0, borderColor = 0;
    NumberSeparators separators;
    std::uint64_t alertsRevision = 0; // what the alerts made of the drive may have changed
    bool operator==(const RowInputs &) const = default;
};

} // namespace dravik
