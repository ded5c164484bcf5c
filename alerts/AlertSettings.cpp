/*
 * Reads and writes the alert settings as text values under one key of the store. Loading starts
 * from a default AlertSettings and replaces only the fields whose value parses, so a missing key
 * gives plain defaults. Saving writes each field and rebuilds the list of ignored drives. Both
 * functions must use the same value names, or a saved setting is not found again.
 */
#include "alerts/AlertSettings.h"

#include "platform/registry/Registry.h"

#include <charconv>
#include <cstdio>

namespace dravik::alerts {

const char *const kAlertsKey = "Software\\Olmesta Corporation\\Dravik\\Alerts";

namespace {

constexpr const char *kIgnoredPrefix = "Ignored";

// Only the exact texts "1" and "0" count; a missing value or a word such as "true" gives the
// fallback.
bool readFlag(registry::Registry &r, const char *name, bool fallback) {
    const std::string v = r.readString(name);
    if (v == "1")
        return true;
    if (v == "0")
        return false;
    return fallback;
}

// The whole text must be the number: "10%" stops the parse at the percent sign and falls back, as
// does "150" for a percentage, which is over `most`.
template <typename T>
T readNumber(registry::Registry &r, const char *name, T fallback, T least, T most) {
    const std::string v = r.readString(name);
    T value{};
    const auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), value);
    if (v.empty() || error != std::errc() || end != v.data() + v.size() || value < least ||
        value > most)
        return fallback;
    return value;
}

std::string numberText(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

} // namespace

AlertSettings loadAlertSettings(const std::string &storePath) {
    AlertSettings s;
    registry::Registry r(storePath);
    if (!r.keyExists(kAlertsKey))
        return s;
    if (!r.openKey(kAlertsKey, false))
        return s;
    s.enabled = readFlag(r, "Enabled", s.enabled);
    s.notifications = readFlag(r, "Notifications", s.notifications);
    s.forecasts = readFlag(r, "Forecasts", s.forecasts);
    s.limits.low.percent = readNumber(r, "LowPercent", s.limits.low.percent, 0.0, 100.0);
    // The type is spelled out because 0 and UINT64_MAX would deduce different ones. The bounds
    // span the whole type, so only the parse can fail, as for "-1".
    s.limits.low.bytes =
        readNumber<std::uint64_t>(r, "LowBytes", s.limits.low.bytes, 0, UINT64_MAX);
    s.limits.critical.percent =
        readNumber(r, "CriticalPercent", s.limits.critical.percent, 0.0, 100.0);
    s.limits.critical.bytes =
        readNumber<std::uint64_t>(r, "CriticalBytes", s.limits.critical.bytes, 0, UINT64_MAX);
    // The number after the prefix carries no meaning, and the set drops identities stored twice.
    for (const std::string &name : r.valueNames())
        if (name.rfind(kIgnoredPrefix, 0) == 0)
            if (const std::string identity = r.readString(name); !identity.empty())
                s.ignored.insert(identity);
    r.closeKey();
    return s;
}

std::string saveAlertSettings(const AlertSettings &s, const std::string &storePath) {
    try {
        registry::Registry r(storePath);
        r.openKey(kAlertsKey, true);
        r.writeString("Enabled", s.enabled ? "1" : "0");
        r.writeString("Notifications", s.notifications ? "1" : "0");
        r.writeString("Forecasts", s.forecasts ? "1" : "0");
        r.writeString("LowPercent", numberText(s.limits.low.percent));
        r.writeString("LowBytes", std::to_string(s.limits.low.bytes));
        r.writeString("CriticalPercent", numberText(s.limits.critical.percent));
        r.writeString("CriticalBytes", std::to_string(s.limits.critical.bytes));
        // Old entries go first: if three drives were ignored and one is left, Ignored2 and
        // Ignored3 would otherwise come back at the next load.
        for (const std::string &name : r.valueNames())
            if (name.rfind(kIgnoredPrefix, 0) == 0)
                r.deleteValue(name);
        int n = 0;
        for (const std::string &identity : s.ignored)
            r.writeString(kIgnoredPrefix + std::to_string(++n), identity);
        r.closeKey();
        return {};
    } catch (const registry::RegistryError &e) {
        return e.what();
    }
}

} // namespace dravik::alerts
