#pragma once
// The window's alpha blending: on at 150 of 255, or off (opaque). The window holds this
// setting; the store reads and restores it through WindowTransparency.
#include "settings/WindowTransparency.h"

class QWidget;

namespace dravik {

class Transparency : public WindowTransparency {
public:
    explicit Transparency(QWidget *window);

    void N50trans1Click() override; // alpha 150, blending on
    void N0trans1Click() override;  // opaque, blending off
    bool isAlphaBlended() const override { return alphaBlend_; }
    int alphaBlendValue() const { return alphaBlendValue_; }

private:
    void apply();

    QWidget *window_;
    bool alphaBlend_ = true;
    int alphaBlendValue_ = 150;
};

} // namespace dravik
