#pragma once
#include <QString>
#include <cstdint>

namespace dravik::door {

// Unmounts the file system on the block device numbered `deviceNumber` through UDisks2 on the
// system bus, if it is mounted and UDisks2 knows that very device. "" when there was nothing
// to do or it worked; else what went wrong.
QString unmountThroughUDisks(std::uint64_t deviceNumber);

// UDisks2's object path of a block device ("/dev/sr0" -> .../block_devices/sr0): the
// kernel's name with every character but letters and digits written as _ and two hex digits.
QString udisksBlockObject(const QString &kernelName);

} // namespace dravik::door
