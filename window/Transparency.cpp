#include "window/Transparency.h"

#include <QWidget>

namespace dravik {

Transparency::Transparency(QWidget *window) : window_(window) { apply(); }

void Transparency::N50trans1Click() {
    alphaBlendValue_ = 150;
    alphaBlend_ = true;
    apply();
}

void Transparency::N0trans1Click() {
    alphaBlendValue_ = 255;
    alphaBlend_ = false;
    apply();
}

// Window opacity shows only under a compositor; without one the window is simply opaque.
void Transparency::apply() {
    window_->setWindowOpacity(alphaBlend_ ? alphaBlendValue_ / 255.0 : 1.0);
}

} // namespace dravik
