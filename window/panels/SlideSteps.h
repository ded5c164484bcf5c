#pragma once
// One tick of each slide, on plain numbers: the panels unroll to the left from the first
// row's bar, drop to their height (the About panel then widens its picture frame), and go
// back the same way; the tip line slides out to the left and back. Every test reads the
// sizes as the previous steps of the same tick left them, so the tick that ends one phase
// also takes the first step of the next.
namespace dravik::slide {

inline constexpr int Step = 5;         // pixels per tick
inline constexpr int IntervalMs = 10;  // of every slide's timer
inline constexpr int PanelWidth = 235; // fully unrolled
inline constexpr int AboutHeight = 170;
inline constexpr int AboutFrameWidth = 80; // Panel2 and Panel4
inline constexpr int SetupHeight = 305;

struct Box {
    int left = 0, top = 0, width = 0, height = 0;
    friend bool operator==(const Box &, const Box &) = default;
};

// The About panel with its picture frame (Panel2) and the frame's shadow (Panel4).
struct AboutShape {
    Box panel;
    int frameWidth = 0;
    int frameShadowWidth = 0;
    friend bool operator==(const AboutShape &, const AboutShape &) = default;
};

// A collapsed panel: a strip at the anchor (the first row's bar), 2 pixels left of it, no
// width, the bar's height.
Box collapsedAt(const Box &anchor);

// Each returns true on the tick that completes the slide.
bool aboutOpeningStep(AboutShape &about);
bool aboutClosingStep(AboutShape &about, int anchorHeight);
bool setupOpeningStep(Box &setup);
bool setupClosingStep(Box &setup, int anchorHeight);

// The tip line: the front label's box; the shadow label follows by the same steps.
inline constexpr int TipRestLeft = 247;
inline constexpr int TipRestWidth = 2;
inline constexpr int TipOutLeft = 6;    // slides while its left edge is beyond this
inline constexpr int TipOutWidth = 247; // slid out: the line a tip is read in
bool tipInStep(Box &tip);
bool tipOutStep(Box &tip);

} // namespace dravik::slide
