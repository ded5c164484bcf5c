#pragma once
// The window's shape in the pixels of its native window. Qt takes a mask in the layout's
// pixels and scales it, so a scaled window could only get shapes of whole scaled blocks.
#include <QRegion>

class QWindow;

namespace dravik {

// Sets the shape of `window`'s native window to `nativePixels`. False where the window system
// offers no such shape (then the caller falls back to QWindow::setMask).
bool setNativeShape(QWindow *window, const QRegion &nativePixels);

} // namespace dravik
