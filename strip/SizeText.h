#pragma once
// The short size texts of the rows: a byte count in the chosen unit, at most two decimals.
#include "model/UnitCaptions.h" // UnitCaptions, shared with the Setup panel's unit button

#include <QString>
#include <cstdint>

namespace dravik {

struct NumberSeparators {
    QString decimal = QStringLiteral(".");
    QString thousands = QStringLiteral(",");
    // The user's locale.
    static NumberSeparators system();
    bool operator==(const NumberSeparators &) const = default;
};

// value divided by the unit's power of 1024 (any unit outside 1..4 gives 0), exact to the
// byte, rounded to two decimals, halves away from zero, with the thousands separator every
// three digits and only the decimals that are not zero.
QString longinttostr(std::int64_t value, int sizeUnit, const NumberSeparators &separators);
QString longinttostr(std::int64_t value, int sizeUnit);

} // namespace dravik
