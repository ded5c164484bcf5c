#pragma once

namespace dravik {

// The window holds the transparency setting; the main window implements this.
class WindowTransparency {
public:
    virtual ~WindowTransparency() = default;
    virtual void N50trans1Click() = 0;       // alpha 150, blending on
    virtual void N0trans1Click() = 0;        // alpha 255, blending off
    virtual bool isAlphaBlended() const = 0; // stored as Trans "1"
};

} // namespace dravik
