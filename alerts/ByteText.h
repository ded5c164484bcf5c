#pragma once
// Sizes as the desktop's own notices write them: decimal units, one decimal ("4.2 GB").
#include <QString>
#include <cstdint>

namespace dravik::alerts {

QString byteText(std::uint64_t bytes);

} // namespace dravik::alerts
