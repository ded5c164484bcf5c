/*
 * Lists the Setup panel's controls that serve as drag handles, and ties such a list to WindowDrag
 * and the popup menu. The binding takes any list of controls, so choosing them stays separate from
 * connecting them.
 */
#include "window/panels/PanelSurfaces.h"

#include "platform/widgets/FlatButton.h"
#include "platform/widgets/FrameworkLabel.h"
#include "settings/SetupPanel.h"
#include "window/WindowDrag.h"

namespace dravik {

std::vector<FrameworkControl *> setupSurfaces(const SetupPanel &setup) {
    std::vector<FrameworkControl *> surfaces = {
        setup.Panel5(),  setup.Panel7(),  setup.Panel8(),  setup.Panel9(),  setup.Panel10(),
        setup.Panel11(), setup.Panel20(), setup.Panel14(), setup.Panel12(), setup.Panel13(),
        setup.Panel15(), setup.Panel16(), setup.Panel17(),
    };
    for (const ShadowedText *text : setup.texts().captions())
        for (FrameworkLabel *copy : *text)
            surfaces.push_back(copy);
    surfaces.push_back(setup.texts().version);
    surfaces.push_back(setup.texts().SpeedButton2);
    return surfaces;
}

// Bind a control once: bound twice, it would run each drag handler twice and move the window twice
// per mouse move. `drag` is held by reference and must outlive the connections, which end when
// their control is destroyed.
void bindPanelSurfaces(const std::vector<FrameworkControl *> &surfaces, WindowDrag &drag,
                       QMenu *PopupMenu1) {
    for (FrameworkControl *c : surfaces) {
        c->setPopupMenu(PopupMenu1);
        QObject::connect(
            c, &FrameworkControl::mousePressed, c,
            [c, &drag](Qt::MouseButton b, QPoint at) { drag.Image_cdMouseDown(c, b, at); });
        QObject::connect(c, &FrameworkControl::mouseMoved, c,
                         [c, &drag](QPoint at) { drag.Image_cdMouseMove(c, at); });
        QObject::connect(
            c, &FrameworkControl::mouseReleased, c,
            [c, &drag](Qt::MouseButton b, QPoint at) { drag.Image_cdMouseUp(c, b, at); });
    }
}

} // namespace dravik
