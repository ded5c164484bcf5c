/*
 * Builds the Setup panel's widgets inside the window and turns settings into what each control
 * shows. The constructor makes the nested holders first, then the period box, the swatches, the
 * legend and the buttons, then the captions, and describes it all to screen readers last. From
 * then on the controls themselves hold the state: the set functions write captions, colours,
 * alignment and positions, while copyColorsTo and legendReversed read them back. No second copy of
 * these values is kept here, so a change to how a control looks can change what is read from it.
 */
#include "settings/SetupPanel.h"

#include "model/AppModel.h"
#include "model/UnitCaptions.h"
#include "platform/widgets/FrameworkLabel.h"
#include "platform/widgets/ReadingOrder.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPalette>

namespace dravik {

namespace {

// The parent widget owns the new panel, so nothing here deletes it. The geometry counts from the
// parent's top left corner, not the window's.
Panel *makePanel(QWidget *parent, const char *name, QRect geometry, TColor color,
                 Panel::Bevel bevel = Panel::Bevel::None) {
    auto *p = new Panel(parent);
    p->setObjectName(QString::fromLatin1(name));
    p->setGeometry(geometry);
    p->setColor(color);
    p->setBevel(bevel);
    return p;
}

// Swatches are 14 high and the constructor sets them 14 apart (56, 70, 84, 98, 112), so the five
// stack without a gap.
Panel *makeSwatch(QWidget *parent, const char *name, int y, TColor color) {
    return makePanel(parent, name, QRect(160, y, 65, 14), color, Panel::Bevel::LoweredInner);
}

Panel *makeButton(QWidget *parent, const char *name, int y, const QString &caption) {
    Panel *p = makePanel(parent, name, QRect(176, y, 50, 18), clBlue, Panel::Bevel::LoweredInner);
    p->setCaption(caption);
    p->setFontColor(clYellow);
    p->setBold(true);
    return p;
}

// The height comes from the holder, which must have its geometry before this is called. Both
// legend panels start at x 0; setBarDirection puts them side by side.
Panel *makeLegend(QWidget *holder, const char *name, int width, const char *caption, TColor color) {
    Panel *p = makePanel(holder, name, QRect(0, 0, width, holder->height()), color,
                         Panel::Bevel::LoweredInner);
    p->setCaption(QCoreApplication::translate("settings", caption));
    p->setFontColor(clBlack);
    p->setBold(true);
    return p;
}

// The sum of the two legend widths, 108 + 109, so the pair fills the holder exactly in either
// order. Change the three numbers together.
constexpr int LegendWidth = 217;

} // namespace

SetupPanel::SetupPanel(QWidget *window) {
    // A blue frame, a see-through ring of the key colour, then the blue content area.
    panel5_ = makePanel(window, "Panel5", QRect(9, 7, 236, 305), clBlue);
    // Only the outermost panel is hidden. Qt shows and hides the children along with it, so they
    // need no calls of their own.
    panel5_->hide();
    // Each inner panel leaves a rim of 2 pixels on every side: 236 - 4 = 232 and 305 - 4 = 301
    // here, then 228 by 297 for the content.
    panel6_ = makePanel(panel5_, "Panel6", QRect(2, 2, 232, 301), clMaroon);
    panel7_ = makePanel(panel6_, "Panel7", QRect(2, 2, 228, 297), clBlue);

    edit1_ = new QLineEdit(panel7_);
    edit1_->setObjectName(QStringLiteral("Edit1"));
    edit1_->setGeometry(176, 35, 33, 19);
    edit1_->setFrame(false);
    // Starts from the box's own palette, so the roles not set here keep their values.
    QPalette pal = edit1_->palette();
    pal.setColor(QPalette::Base, toQColor(clBlue));
    pal.setColor(QPalette::Text, toQColor(clYellow));
    edit1_->setPalette(pal);
    QFont bold = edit1_->font();
    bold.setBold(true);
    edit1_->setFont(bold);
    edit1_->setText(QString::number(10));

    panel8_ = makeSwatch(panel7_, "Panel8", 56, clFuchsia);
    panel9_ = makeSwatch(panel7_, "Panel9", 70, clBlue);
    panel10_ = makeSwatch(panel7_, "Panel10", 84, clYellow);
    panel11_ = makeSwatch(panel7_, "Panel11", 98, clAqua);
    panel20_ = makeSwatch(panel7_, "Panel20", 112, clLime);
    // Needs panel20_, since the mode is shown by that swatch's caption and alignment.
    setLabelMode(1);

    panel14_ = makePanel(panel7_, "Panel14", QRect(9, 147, LegendWidth, 14), clBlue);
    panel12_ = makeLegend(panel14_, "Panel12", 108, QT_TRANSLATE_NOOP("settings", "free space"),
                          clFuchsia);
    panel13_ =
        makeLegend(panel14_, "Panel13", 109, QT_TRANSLATE_NOOP("settings", "used space"), clBlue);
    // Needs the holder and both legend panels. It also sets the tab order for the controls made so
    // far; describeControls sets it again once the rest exist.
    setBarDirection(false);

    panel15_ = makeButton(panel7_, "Panel15", 165, unitCaption(1));
    panel16_ = makeButton(panel7_, "Panel16", 183, QCoreApplication::translate("settings", "Show"));
    panel17_ = makeButton(panel7_, "Panel17", 201, QCoreApplication::translate("settings", "Show"));

    // The legend panels must be finished by now, because the lime captions copy their text and are
    // centred on their size. The captions must in turn exist before describeControls, as some of
    // them take the keyboard and belong in the tab order.
    texts_ = std::make_unique<SetupTexts>(panel7_, panel12_, panel13_);
    describeControls();
}

// Every control that acts on a click takes the keyboard, and screen readers get a name that
// says what it is and what it shows, and a purpose. The holders in between are looked through.
void SetupPanel::describeControls() {
    panel5_->setAccessibleName(QCoreApplication::translate("settings", "Setup"));
    panel5_->setAccessibleDescription(
        QCoreApplication::translate("settings", "The settings of Dravik"));
    panel5_->setAccessibleRole(QAccessible::Pane);
    panel6_->setSpoken(FrameworkControl::Spoken::Through);
    panel7_->setAccessibleName(QCoreApplication::translate("settings", "Settings"));
    panel7_->setAccessibleDescription(
        QCoreApplication::translate("settings", "The date, the time and every setting"));
    panel7_->setAccessibleRole(QAccessible::Pane);
    panel14_->setSpoken(FrameworkControl::Spoken::Through);
    // QT_TRANSLATE_NOOP only marks a text for the translation tools; the loop below does the
    // lookup. Both must name the same context, "settings", or the text stays untranslated.
    const struct {
        Panel *control;
        const char *what;
        Panel::Says says;
        const char *description;
    } controls[] = {
        {panel8_, QT_TRANSLATE_NOOP("settings", "Free-space colour"), Panel::Says::Colour,
         QT_TRANSLATE_NOOP("settings", "Click to pick the colour of the free part of the bars")},
        {panel9_, QT_TRANSLATE_NOOP("settings", "Used-space colour"), Panel::Says::Colour,
         QT_TRANSLATE_NOOP("settings", "Click to pick the colour of the used part of the bars")},
        {panel10_, QT_TRANSLATE_NOOP("settings", "Digits colour"), Panel::Says::Colour,
         QT_TRANSLATE_NOOP("settings", "Click to pick the colour of the free sizes")},
        {panel11_, QT_TRANSLATE_NOOP("settings", "Border colour"), Panel::Says::Colour,
         QT_TRANSLATE_NOOP("settings", "Click to pick the colour of the bars' frames")},
        {panel20_, QT_TRANSLATE_NOOP("settings", "Label colour"), Panel::Says::Colour,
         nullptr}, // described by its mode
        {panel12_, QT_TRANSLATE_NOOP("settings", "Legend"), Panel::Says::Caption,
         QT_TRANSLATE_NOOP("settings", "Click to swap the legend's order")},
        {panel13_, QT_TRANSLATE_NOOP("settings", "Legend"), Panel::Says::Caption,
         QT_TRANSLATE_NOOP("settings", "Click to swap the legend's order")},
        {panel15_, QT_TRANSLATE_NOOP("settings", "Size unit"), Panel::Says::Caption,
         QT_TRANSLATE_NOOP("settings", "Click for the next unit")},
        {panel16_, QT_TRANSLATE_NOOP("settings", "Drive-type icons"), Panel::Says::Caption,
         QT_TRANSLATE_NOOP("settings", "Click to show or hide the drive-type icons")},
        {panel17_, QT_TRANSLATE_NOOP("settings", "Usage bars"), Panel::Says::Caption,
         QT_TRANSLATE_NOOP("settings", "Click to show or hide the usage bars")},
    };
    for (const auto &c : controls) {
        c.control->setTakesKeyboard(true);
        c.control->setSpokenName(QCoreApplication::translate("settings", c.what), c.says);
        // Panel20 has no fixed description: describeLabelMode, called after the loop, gives it one
        // that follows the mode.
        if (c.description)
            c.control->setAccessibleDescription(
                QCoreApplication::translate("settings", c.description));
    }
    edit1_->setAccessibleName(
        QCoreApplication::translate("settings", "Time period to update info, in seconds"));
    edit1_->setAccessibleDescription(
        QCoreApplication::translate("settings", "Enter applies the period"));
    describeLabelMode();
    tabInReadingOrder(panel7_);
}

// Works the mode out from the swatch itself: an empty caption means hidden, whatever the
// alignment, and otherwise left alignment means over the bars. So setLabelMode has to set both
// before it calls this.
void SetupPanel::describeLabelMode() {
    const bool shown = !panel20_->caption().isEmpty();
    const bool left = panel20_->alignment() == Panel::Alignment::Left;
    const QString where = !shown ? QCoreApplication::translate("settings", "Labels hidden")
                          : left
                              ? QCoreApplication::translate("settings", "Labels over the bars")
                              : QCoreApplication::translate("settings", "Labels left of the bars");
    // The second part begins with the full stop that ends the first, as in "Labels hidden. Click
    // to pick...". A translation has to keep that join.
    panel20_->setAccessibleDescription(
        where + QCoreApplication::translate(
                    "settings", ". Click to pick the labels' colour; double-click or Ctrl+click, "
                                "or Ctrl+Space, to move the labels"));
}

void SetupPanel::setUnit(int sizeUnit) { panel15_->setCaption(unitCaption(sizeUnit)); }

// The caption tells the present state, not what a click will do: while the pictures are on, the
// button reads "Show".
void SetupPanel::setShowButton(Panel *button, bool on) {
    button->setCaption(on ? QCoreApplication::translate("settings", "Show")
                          : QCoreApplication::translate("settings", "Hide"));
    button->setColor(on ? clBlue : clRed);
}

void SetupPanel::setShowTypeIcon(bool on) { setShowButton(panel16_, on); }

void SetupPanel::setShowBar(bool on) { setShowButton(panel17_, on); }

// Any number other than 2 or 3 is shown as mode 1, so 0 or 7 looks the same as 1. The number
// itself is neither stored nor corrected here.
void SetupPanel::setLabelMode(std::int32_t mode) {
    switch (mode) {
    case 2:
        panel20_->setCaption(QCoreApplication::translate("settings", "label"));
        panel20_->setAlignment(Panel::Alignment::Left);
        break;
    case 3:
        panel20_->setCaption(QString());
        panel20_->setAlignment(Panel::Alignment::Center);
        break;
    default:
        panel20_->setCaption(QCoreApplication::translate("settings", "label"));
        panel20_->setAlignment(Panel::Alignment::Right);
        break;
    }
    describeLabelMode();
}

void SetupPanel::setBarDirection(bool on) {
    // One legend panel docked to each side of the holder.
    Panel *left = on ? panel13_ : panel12_;
    Panel *right = on ? panel12_ : panel13_;
    // With the order off, "free space" stands at 0 and "used space" at 217 - 109 = 108; with it
    // on, "used space" stands at 0 and "free space" at 217 - 108 = 109.
    left->move(0, 0);
    right->move(panel14_->width() - right->width(), 0);
    // Tab follows the legend as it shows.
    tabInReadingOrder(panel7_);
}

// The order is read from where the panels stand, so moving them anywhere but in setBarDirection
// would change the answer.
bool SetupPanel::legendReversed() const { return panel13_->x() < panel12_->x(); }

// Writes the five colours and leaves the other settings as they are. The swatches are the source,
// so a new colour has to reach its swatch before this runs.
void SetupPanel::copyColorsTo(SettingsModel &settings) const {
    settings.FreeColor = panel8_->color();
    settings.UsedColor = panel9_->color();
    settings.DigitsColor = panel10_->color();
    settings.BorderColor = panel11_->color();
    settings.LabelColor = panel20_->color();
}

} // namespace dravik
