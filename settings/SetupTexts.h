#pragma once
// What the Setup panel shows besides its holders: the captions, each over its navy copy, the
// date and time lines, the period's unit, the version, the legend's lime captions and the
// "hide setup >>>" button. All are made once, on the content panel.
#include "settings/PanelTexts.h"

#include <array>

namespace dravik {

class FlatButton;
class FrameworkLabel;
class Panel;

struct SetupTexts {
    // On Panel7; legend12 and legend13 lie on the legend panels Panel12 and Panel13.
    SetupTexts(QWidget *panel7, Panel *legend12, Panel *legend13);

    ShadowedText dateCaption; // "Current Date:"
    ShadowedText Label123;    // the date, copy Label124
    ShadowedText timeCaption; // "Current Time:"
    ShadowedText Label127;    // the time, copy Label128
    ShadowedText periodCaption;
    ShadowedText periodUnit;    // "c." after the period box
    ShadowedText Label131;      // "Color free percent:"
    ShadowedText Label133;      // "Color used percent:"
    ShadowedText Label135;      // "Color digits:"
    ShadowedText borderCaption; // "Color borders:"
    ShadowedText Label18;       // "Color label:"
    ShadowedText legendCaption;
    ShadowedText unitCaption;
    ShadowedText typeIconCaption;
    ShadowedText barCaption;
    FrameworkLabel *version = nullptr;
    FrameworkLabel *Label157 = nullptr; // lime "free space" over Panel12's caption
    FrameworkLabel *Label158 = nullptr; // lime "used space" over Panel13's caption
    FlatButton *SpeedButton2 = nullptr; // "hide setup >>>"

    // Every caption, both copies: what the drag and the popup menu are bound to.
    std::array<const ShadowedText *, 15> captions() const;

    // The date and time lines of a fresh start, until the clock's first tick.
    static constexpr char InitialDate[] = "01.01.1900";
    static constexpr char InitialTime[] = "00:00:00";
    static constexpr char VersionText[] = "v. 1.2";
};

} // namespace dravik
