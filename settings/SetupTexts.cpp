/*
 * Makes the texts of the Setup panel, the version line and the button that closes it. Most
 * captions are a front text with a shadow copy, laid on the content panel; the two lime ones sit
 * on the legend panels, which must already have their size and caption. A caption given a
 * description also becomes a button for the keyboard and for screen readers. Once all are placed,
 * the shadowed ones are pushed beneath the other controls, and captions() hands out the same list
 * to callers.
 */
#include "settings/SetupTexts.h"

#include "platform/widgets/FlatButton.h"
#include "platform/widgets/FrameworkLabel.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/WindowFont.h"

#include <QCoreApplication>

namespace dravik {

namespace {

// Both texts arrive marked for translation by the caller and are looked up here. Without a
// description the caption stays plain text; only the front copy is ever made a button.
ShadowedText caption(QWidget *parent, const char *name, const char *text, QPoint at,
                     const char *description = nullptr) {
    ShadowedText t = addShadowedText(parent, QString::fromLatin1(name),
                                     QCoreApplication::translate("settings", text), at, clAqua);
    if (description) {
        // A caption that acts on a click is a button too.
        t.front->setAccessibleDescription(QCoreApplication::translate("settings", description));
        t.front->setTakesKeyboard(true);
        t.front->setAccessibleRole(QAccessible::Button);
    }
    return t;
}

// The lime caption over a legend panel's black one, one pixel up and left of it, so the
// black one reads as its shadow.
FrameworkLabel *limeLegendCaption(Panel *legend, const char *name) {
    // As a child of the legend panel, the label moves with it when the legend's order is swapped.
    auto *label = new FrameworkLabel(legend);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(windowFont(true));
    label->setFontColor(toQColor(clLime));
    // The text is copied once, so a later change of the panel's caption would not reach this
    // label. Font and text come before the move because the centring uses the label's own size: on
    // a panel 108 wide, a label 60 wide lands at (108 - 60) / 2 - 1 = 23.
    label->setText(legend->caption());
    label->move((legend->width() - label->width()) / 2 - 1,
                (legend->height() - label->height()) / 2 - 1);
    // The legend panel beneath is named by the same text.
    label->setSpoken(FrameworkControl::Spoken::Hidden);
    return label;
}

} // namespace

SetupTexts::SetupTexts(QWidget *panel7, Panel *legend12, Panel *legend13) {
    dateCaption =
        caption(panel7, "DateCaption", QT_TRANSLATE_NOOP("settings", "Current Date:"), {8, 4});
    Label123 = addShadowedValue(panel7, QStringLiteral("Label123"),
                                QString::fromLatin1(InitialDate), {156, 4}, 65, clYellow);
    // The shadow copy carries an object name of its own, so the two copies can be told apart by
    // name.
    Label123.shadow->setObjectName(QStringLiteral("Label124"));
    timeCaption =
        caption(panel7, "TimeCaption", QT_TRANSLATE_NOOP("settings", "Current Time:"), {8, 20});
    Label127 = addShadowedValue(panel7, QStringLiteral("Label127"),
                                QString::fromLatin1(InitialTime), {171, 20}, 51, clYellow);
    Label127.shadow->setObjectName(QStringLiteral("Label128"));

    periodCaption = caption(panel7, "PeriodCaption",
                            QT_TRANSLATE_NOOP("settings", "Time period to update info:"), {8, 37});
    periodUnit =
        addShadowedText(panel7, QStringLiteral("PeriodUnit"),
                        QCoreApplication::translate("settings", "c."), {210, 41}, clYellow);
    // The period box's name says the unit.
    periodUnit.front->setSpoken(FrameworkControl::Spoken::Hidden);

    // From here to Label18 the captions pass a description, which makes them clickable buttons,
    // each standing beside the swatch it resets.
    Label131 =
        caption(panel7, "Label131", QT_TRANSLATE_NOOP("settings", "Color free percent:"), {8, 56},
                QT_TRANSLATE_NOOP("settings", "Click to bring back the default free-space colour"));
    Label133 =
        caption(panel7, "Label133", QT_TRANSLATE_NOOP("settings", "Color used percent:"), {8, 69},
                QT_TRANSLATE_NOOP("settings", "Click to bring back the default used-space colour"));
    Label135 =
        caption(panel7, "Label135", QT_TRANSLATE_NOOP("settings", "Color digits:"), {8, 84},
                QT_TRANSLATE_NOOP("settings", "Click to bring back the default digits colour"));
    borderCaption =
        caption(panel7, "BorderCaption", QT_TRANSLATE_NOOP("settings", "Color borders:"), {8, 98},
                QT_TRANSLATE_NOOP("settings", "Click to bring back the default border colour"));
    Label18 =
        caption(panel7, "Label18", QT_TRANSLATE_NOOP("settings", "Color label:"), {8, 112},
                QT_TRANSLATE_NOOP("settings", "Click to bring back the default label colour"));
    legendCaption =
        caption(panel7, "LegendCaption",
                QT_TRANSLATE_NOOP("settings", "Direction of displaying imaged space"), {8, 132});
    unitCaption = caption(panel7, "UnitCaption",
                          QT_TRANSLATE_NOOP("settings", "Free Space - showed format:"), {8, 166});
    typeIconCaption = caption(panel7, "TypeIconCaption",
                              QT_TRANSLATE_NOOP("settings", "Show image - drive type:"), {8, 185});
    barCaption = caption(panel7, "BarCaption",
                         QT_TRANSLATE_NOOP("settings", "Show image - free/used size:"), {8, 202});

    Label157 = limeLegendCaption(legend12, "Label157");
    Label158 = limeLegendCaption(legend13, "Label158");

    version = new FrameworkLabel(panel7);
    version->setObjectName(QStringLiteral("VersionText"));
    version->setFont(windowFont(true));
    version->setFontColor(toQColor(clSilver));
    version->move(8, 276);
    version->setText(QString::fromLatin1(VersionText));

    // The framework paints labels on their parent, beneath every control with a window of its
    // own: a long caption must not take the clicks of the swatch or button it runs into.
    for (const ShadowedText *text : captions()) {
        // The order matters: each call sends its widget to the very bottom, so lowering the shadow
        // second leaves it under its own front text.
        text->front->lower();
        text->shadow->lower();
    }

    // Made after the lowering, and a new child goes on top of its siblings in Qt, so the button
    // also lies over the version line, which starts to its left on nearly the same height.
    SpeedButton2 = makeFlatButton(
        panel7, QStringLiteral("SpeedButton2"),
        QCoreApplication::translate("settings", "hide setup >>>"), QRect(55, 275, 121, 17), clRed,
        {0, 1}, QCoreApplication::translate("settings", "Saves the settings and closes Setup"));
}

// The pointers lead into this object and are good only while it lives. A new shadowed caption has
// to be added here and the count raised, or it will be neither lowered nor handed to callers. The
// lime captions and the version line are left out.
std::array<const ShadowedText *, 15> SetupTexts::captions() const {
    return {&dateCaption, &Label123,      &timeCaption, &Label127,        &periodCaption,
            &periodUnit,  &Label131,      &Label133,    &Label135,        &borderCaption,
            &Label18,     &legendCaption, &unitCaption, &typeIconCaption, &barCaption};
}

} // namespace dravik
