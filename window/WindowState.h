#pragma once
// The window commands' own state: the drag in progress and which slide-out panel is fully open.

namespace dravik {

struct WindowState {
    bool DragActive = false;
    int DragStartX = 0; // where the left button went down, in window coordinates
    int DragStartY = 0;
    bool AboutOpen = false;
    bool SetupOpen = false;
};

} // namespace dravik
