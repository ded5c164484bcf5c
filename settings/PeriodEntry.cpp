/*
 * Turns the period box's text into an outcome and words the message for a refused one. The text is
 * first reduced to its number characters, and these decide between ignoring, refusing and
 * applying. They stay in the entry, so the message quotes them and not the text as typed.
 */
#include "settings/PeriodEntry.h"

#include "model/KeepNumberChars.h"
#include "settings/SettingsRules.h"

#include <QCoreApplication>
#include <limits>

namespace dravik {

PeriodEntry periodEntryFrom(const QString &typed) {
    PeriodEntry entry;
    entry.kept = KeepNumberChars(typed);
    if (entry.kept.isEmpty())
        return entry;
    // The largest period whose milliseconds still fit an int: with 32 bits 2147483 seconds, giving
    // 2147483000. The check comes before the multiplication below, which could overflow otherwise.
    constexpr std::int32_t longest = std::numeric_limits<int>::max() / 1000;
    const std::optional<std::int32_t> seconds = toInt32(entry.kept);
    if (!seconds || *seconds < 0 || *seconds > longest) {
        // intervalMs stays 0 here, which under Apply would stop the refresh, so callers must look
        // at the outcome first.
        entry.outcome = PeriodEntry::Outcome::Refuse;
        return entry;
    }
    entry.outcome = PeriodEntry::Outcome::Apply;
    entry.intervalMs = int(*seconds) * 1000;
    return entry;
}

QString refusedPeriodMessage(const PeriodEntry &entry, int runningIntervalMs) {
    const QString now = runningIntervalMs > 0
                            ? QCoreApplication::translate(
                                  "settings", "The drives are still refreshed every %1 seconds.")
                                  .arg(runningIntervalMs / 1000)
                            : QCoreApplication::translate(
                                  "settings", "The drives are still not refreshed periodically.");
    return QCoreApplication::translate(
               "settings", "'%1' is not a valid refresh period: give whole seconds, 0 or more.\r%2")
        .arg(entry.kept, now);
}

} // namespace dravik
