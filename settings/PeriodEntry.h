#pragma once
// What Enter in the period box makes of its text: nothing, a new refresh interval, or a
// refusal to tell the user about (the refresh then goes on at the period it had).
#include <QString>

namespace dravik {

struct PeriodEntry {
    enum class Outcome { Ignore, Apply, Refuse };
    Outcome outcome = Outcome::Ignore;
    int intervalMs = 0; // Apply: seconds x 1000; 0 stops the periodic refresh
    QString kept;       // the text's digits, '-' and '.'
};

// No digit, '-' or '.' at all: Ignore. A whole number of seconds from 0 up to what a
// millisecond timer holds: Apply. Anything else ("1.5", "-", "-3", "99999999"): Refuse.
PeriodEntry periodEntryFrom(const QString &typed);

// The error box's text for a refused period; lines separated by carriage returns.
QString refusedPeriodMessage(const PeriodEntry &entry, int runningIntervalMs);

} // namespace dravik
