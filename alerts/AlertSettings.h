#pragma once
// The low-space alerts' own settings, kept under their own key of the store
// (...\Dravik\Alerts), so no other setting changes meaning.
#include "alerts/AlertLevels.h"

#include <set>
#include <string>

namespace dravik::alerts {

struct AlertSettings {
    bool enabled = true;
    AlertLimits limits;
    bool notifications = true;
    bool forecasts = true;
    std::set<std::string> ignored; // drive identities
    bool operator==(const AlertSettings &) const = default;
};

extern const char *const kAlertsKey;

// Loads from the store at `storePath` ("" for the default one); what is missing or does
// not read as a value keeps its default.
AlertSettings loadAlertSettings(const std::string &storePath = {});
// "" when saved, else why not.
std::string saveAlertSettings(const AlertSettings &settings, const std::string &storePath = {});

} // namespace dravik::alerts
