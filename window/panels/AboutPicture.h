#pragma once
#include <QImage>

namespace dravik {

// The About panel's picture, 65 x 80 layout pixels: a disk above three usage bars in the
// strip's own colours. Opaque, and free of the window's see-through key colour.
// Drawn with `scale` pixels to a layout pixel (its device pixel ratio), the shading finer
// with each; without one, at the highest pixel ratio of the screens.
QImage aboutPicture(int scale);
QImage aboutPicture();

} // namespace dravik
