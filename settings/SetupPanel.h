#pragma once
// The Setup panel's controls that hold settings: the colour swatches, the period box, the
// legend and the unit and show/hide buttons. They exist from start-up on, hidden inside the
// main window, so the load can fill them and the save can read them whether or not the panel
// was ever opened. The window owns the widgets; this object only finds them.
#include "platform/widgets/Colors.h"
#include "platform/widgets/Panel.h"
#include "settings/SetupTexts.h"

#include <array>
#include <cstdint>
#include <memory>

class QLineEdit;
class QWidget;

namespace dravik {

struct SettingsModel;

class SetupPanel {
public:
    explicit SetupPanel(QWidget *window);
    SetupPanel(const SetupPanel &) = delete;
    SetupPanel &operator=(const SetupPanel &) = delete;

    Panel *Panel5() const { return panel5_; }           // outer frame
    Panel *Panel6() const { return panel6_; }           // see-through ring
    Panel *Panel7() const { return panel7_; }           // content
    Panel *Panel8() const { return panel8_; }           // free-space colour
    Panel *Panel9() const { return panel9_; }           // used-space colour
    Panel *Panel10() const { return panel10_; }         // digits colour
    Panel *Panel11() const { return panel11_; }         // border colour
    Panel *Panel20() const { return panel20_; }         // label colour and label mode
    Panel *Panel14() const { return panel14_; }         // legend holder
    Panel *Panel12() const { return panel12_; }         // "free space"
    Panel *Panel13() const { return panel13_; }         // "used space"
    Panel *Panel15() const { return panel15_; }         // size unit
    Panel *Panel16() const { return panel16_; }         // drive-type icons shown
    Panel *Panel17() const { return panel17_; }         // usage bars shown
    QLineEdit *Edit1() const { return edit1_; }         // refresh period in seconds, as typed
    const SetupTexts &texts() const { return *texts_; } // captions, clock, "hide setup >>>"

    // The five swatches in the order of the stored values Color1..Color5.
    std::array<Panel *, 5> swatches() const {
        return {panel8_, panel9_, panel10_, panel11_, panel20_};
    }

    // The five colour variables are copies of the swatches, taken by this one function.
    void copyColorsTo(SettingsModel &settings) const;

    // Mirrors: each control shows its setting (caption, colour, alignment, order).
    void setUnit(int sizeUnit);    // Panel15's caption from UnitCaptions
    void setShowTypeIcon(bool on); // Panel16: "Show" on blue, "Hide" on red
    void setShowBar(bool on);      // Panel17: the same
    void
    setLabelMode(std::int32_t mode); // Panel20: 1 "label" right, 2 "label" left, 3 none, centred
    void setBarDirection(bool on);   // legend order: off puts "free space" at the left
    bool legendReversed() const;     // "used space" stands at the left

private:
    static void setShowButton(Panel *button, bool on);
    void describeControls();
    void describeLabelMode();

    Panel *panel5_;
    Panel *panel6_;
    Panel *panel7_;
    Panel *panel8_;
    Panel *panel9_;
    Panel *panel10_;
    Panel *panel11_;
    Panel *panel20_;
    Panel *panel14_;
    Panel *panel12_;
    Panel *panel13_;
    Panel *panel15_;
    Panel *panel16_;
    Panel *panel17_;
    QLineEdit *edit1_;
    std::unique_ptr<SetupTexts> texts_;
};

} // namespace dravik
