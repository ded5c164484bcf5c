#pragma once
// fusefat and fuseiso name themselves, not their image, as the mount source. The image is
// found from the command line of the FUSE process serving the mount point.
#include <string>

namespace dravik::volumes {

// The image file held open by the process that serves mountPoint ("" if none is found).
// Reads only /proc (kernel memory), never the file systems involved.
std::string findFuseImage(const std::string &mountPoint, const std::string &procRoot = "/proc");

} // namespace dravik::volumes
