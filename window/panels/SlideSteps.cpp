/*
 * Moves plain boxes by one tick of 5 pixels, leaving timers and widgets to the callers. Left and
 * width change by opposite amounts, so the right edge stands still while a box unrolls or rolls
 * up.
 */
#include "window/panels/SlideSteps.h"

namespace dravik::slide {

Box collapsedAt(const Box &anchor) { return {anchor.left - 2, anchor.top, 0, anchor.height}; }

bool aboutOpeningStep(AboutShape &about) {
    Box &p = about.panel;
    if (p.width < PanelWidth) {
        p.width += Step;
        p.left -= Step;
    }
    // Steps can overshoot, hence >= and not ==: from a bar 13 high the panel grows to 173, past
    // 170, and closing by fives lands on 13 again.
    if (p.width >= PanelWidth && p.height < AboutHeight)
        p.height += Step;
    if (p.width >= PanelWidth && p.height >= AboutHeight && about.frameWidth < AboutFrameWidth) {
        about.frameWidth += Step;
        about.frameShadowWidth += Step;
    }
    return p.width >= PanelWidth && p.height >= AboutHeight && about.frameWidth >= AboutFrameWidth;
}

bool aboutClosingStep(AboutShape &about, int anchorHeight) {
    Box &p = about.panel;
    if (about.frameWidth > 0) {
        about.frameWidth -= Step;
        about.frameShadowWidth -= Step;
    }
    if (about.frameWidth <= 0 && anchorHeight < p.height)
        p.height -= Step;
    if (about.frameWidth <= 0 && anchorHeight >= p.height) {
        p.width -= Step;
        p.left += Step;
    }
    return p.width <= 0 && anchorHeight >= p.height && about.frameWidth <= 0;
}

bool setupOpeningStep(Box &setup) {
    if (setup.width < PanelWidth) {
        setup.width += Step;
        setup.left -= Step;
    }
    if (setup.width >= PanelWidth && setup.height < SetupHeight)
        setup.height += Step;
    return setup.width >= PanelWidth && setup.height >= SetupHeight;
}

bool setupClosingStep(Box &setup, int anchorHeight) {
    if (anchorHeight < setup.height)
        setup.height -= Step;
    if (anchorHeight >= setup.height) {
        setup.width -= Step;
        setup.left += Step;
    }
    return setup.width <= 0 && anchorHeight >= setup.height;
}

bool tipInStep(Box &tip) {
    // From 247 the left edge takes 49 steps to 2, the first stop not beyond 6, while the width
    // grows from 2 to 247. The 50th call moves nothing and returns true.
    if (tip.left > TipOutLeft) {
        tip.left -= Step;
        tip.width += Step;
        return false;
    }
    return true;
}

bool tipOutStep(Box &tip) {
    if (tip.left < TipRestLeft) {
        tip.left += Step;
        tip.width -= Step;
        return false;
    }
    return true;
}

} // namespace dravik::slide
