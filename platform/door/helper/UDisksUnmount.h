#pragma once
#include <QString>

namespace dravik::door {

// Unmounts the file system on `device` through UDisks2 on the system bus, if it is mounted
// and UDisks2 knows it. "" when there was nothing to do or it worked; else what went wrong.
QString unmountThroughUDisks(const QString &device);

// UDisks2's object path of a block device ("/dev/sr0" -> .../block_devices/sr0): the
// kernel's name with every character but letters and digits written as _ and two hex digits.
QString udisksBlockObject(const QString &kernelName);

} // namespace dravik::door
