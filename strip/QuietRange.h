#pragma once
// The free sizes a written row shows exactly as it shows its drive's now: the same size text,
// the same bar and the same low-space level. Readings within them need not wake the program.
// Its hints and its screen-reader description show exact bytes; they are brought up to date
// when they are read (see DriveScan).
#include "platform/volumes/VolumeQueries.h"
#include "strip/SizeText.h"

#include <cstdint>
#include <optional>

namespace dravik {

struct QuietRangeInputs {
    std::uint64_t freeBytes = 0; // as the volume layer gave them
    std::uint64_t totalBytes = 0;
    int sizeUnit = 0;
    NumberSeparators separators;
    std::optional<int> barWidth;              // of a shown bar
    volumes::FreeRange alerts{0, UINT64_MAX}; // where the alerts give the same
};

// None where the row must hear of every change (a free size past the total or past the
// largest count the row shows).
std::optional<volumes::FreeRange> quietRange(const QuietRangeInputs &in);

} // namespace dravik
