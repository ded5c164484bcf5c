#pragma once
// The panels' faces, texts and buttons carry the window drag and open the main popup menu,
// like the rest of the strip.
#include <vector>

class QMenu;

namespace dravik {

class FrameworkControl;
class SetupPanel;
class WindowDrag;

// The Setup panel's: its faces, captions, swatches and buttons; not the period box, the
// see-through ring or the legend's lime captions.
std::vector<FrameworkControl *> setupSurfaces(const SetupPanel &setup);

void bindPanelSurfaces(const std::vector<FrameworkControl *> &surfaces, WindowDrag &drag,
                       QMenu *PopupMenu1);

} // namespace dravik
