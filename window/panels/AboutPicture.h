#pragma once
#include <QImage>

namespace dravik {

// The About panel's picture, 65 x 80: a disk above three usage bars in the strip's own
// colours. Opaque, and free of the window's see-through key colour.
QImage aboutPicture();

} // namespace dravik
