/*
 * Shows a random tip that slides out over the first row, waits and slides back. A Shift+click
 * starts the round: Timer7 moves the two labels left, Timer8 holds them for 5 seconds, and Timer9
 * moves them back and hides them. The running timer is the record of the phase, so a new round
 * begins only when all three are stopped.
 */
#include "window/panels/TipLine.h"

#include "platform/widgets/CanvasImage.h"
#include "platform/widgets/Colors.h"
#include "platform/widgets/FrameworkLabel.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/WindowFont.h"
#include "strip/RowHandlers.h"
#include "window/panels/SlideSteps.h"
#include "window/panels/Tips.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QRandomGenerator>

namespace dravik {

namespace {

FrameworkLabel *tipLabel(QWidget *form, const char *name, TColor color, int x, int y) {
    auto *label = new FrameworkLabel(form);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(windowFont());
    label->setFontColor(toQColor(color));
    label->setAutoSize(false); // drawn from its left edge, cut at its right one
    label->setGeometry(x, y, slide::TipRestWidth, 13);
    label->setAccessibleName(QCoreApplication::translate("window", "Tip"));
    label->setAccessibleDescription(QCoreApplication::translate("window", "A tip on using Dravik"));
    label->hide();
    return label;
}

bool shiftDown() { return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier; }

} // namespace

TipLine::TipLine(QWidget *form, std::function<bool()> shiftHeld)
    : QObject(form), shiftHeld_(shiftHeld ? std::move(shiftHeld) : shiftDown) {
    image26_ = new CanvasImage(form);
    image26_->setObjectName(QStringLiteral("Image26"));
    image26_->setGeometry(70, 7, 150, 12);
    image26_->setAccessibleName(QCoreApplication::translate("window", "Tips"));
    image26_->setAccessibleDescription(
        QCoreApplication::translate("window", "Shift+click for a tip"));
    connect(image26_, &FrameworkControl::clicked, this, [this] { Image1Click(image26_); });

    // The shadow first, so the front copy lies above it.
    label151_ = tipLabel(form, "Label151", clRed, slide::TipRestLeft + 1, 7);
    label144_ = tipLabel(form, "Label144", clLime, slide::TipRestLeft, 6);

    Timer7.setInterval(slide::IntervalMs);
    Timer8.setInterval(5000);
    Timer8.setTimerType(Qt::PreciseTimer); // a coarse timer may end the pause 5 % early
    Timer9.setInterval(slide::IntervalMs);
    connect(&Timer7, &QTimer::timeout, this, &TipLine::Timer7Timer);
    connect(&Timer8, &QTimer::timeout, this, &TipLine::Timer8Timer);
    connect(&Timer9, &QTimer::timeout, this, &TipLine::Timer9Timer);
}

void TipLine::Image1Click(QWidget *) {
    if (!shiftHeld_())
        return;
    // Timer7 and Timer8 start their successor in the same slot that stops them, so no click can
    // fall between two phases and change the text of a tip on show.
    if (Timer7.isActive() || Timer8.isActive() || Timer9.isActive())
        return;
    randommessage();
    Timer7.start();
}

void TipLine::randommessage() {
    // The bound is exclusive: a pick runs from 0 to bound - 1. A random_ that is set must keep to
    // that range, as the index is used unchecked.
    const int bound = int(Tips.size());
    const int pick = random_ ? random_(bound) : int(QRandomGenerator::global()->bounded(bound));
    const QString tip = QCoreApplication::translate("window", Tips[std::size_t(pick)]);
    // A tip longer than the line is set a little closer rather than cut.
    const QFont font = fittedToWidth(windowFont(), tip, slide::TipOutWidth);
    label144_->setFont(font);
    label151_->setFont(font);
    label144_->setText(tip);
    label151_->setText(label144_->text());
}

// Callers pass a dwidth that cancels dx, so the right edges stay at 249 for the front copy and 250
// for the shadow.
void TipLine::moveBoth(int dx, int dwidth) {
    for (FrameworkLabel *label : {label144_, label151_})
        label->setGeometry(label->x() + dx, label->y(), label->width() + dwidth, label->height());
}

void TipLine::Timer7Timer() {
    if (label144_->isHidden()) {
        stackOverRowsBeneathPanels();
        label151_->show();
        label144_->show();
    }
    // A scratch copy: only the step's answer is used and its change to the box is dropped, since
    // moveBoth shifts both labels by the same 5 pixels.
    slide::Box tip{label144_->x(), label144_->y(), label144_->width(), label144_->height()};
    if (slide::tipInStep(tip)) {
        Timer7.stop();
        Timer8.start();
        return;
    }
    moveBoth(-slide::Step, slide::Step);
}

// Over the first row, which was built after the tip line; but the form's labels are painted
// on the form itself, beneath every panel, so an open panel covers the tip.
void TipLine::stackOverRowsBeneathPanels() {
    label151_->raise();
    label144_->raise();
    const QObjectList &siblings = label144_->parentWidget()->children(); // bottom to top
    for (QObject *sibling : siblings) {
        auto *panel = qobject_cast<Panel *>(sibling);
        if (panel && !panel->isHidden()) {
            // The first shown panel is the lowest, so going under it puts the labels beneath the
            // other shown ones too. label144_ goes second and so ends up between its shadow and
            // the panel. stackUnder reorders the very list being walked, so the loop must end
            // here.
            label151_->stackUnder(panel);
            label144_->stackUnder(panel);
            return;
        }
    }
}

void TipLine::Timer8Timer() {
    // A QTimer repeats by default; stopping it makes this a single pause.
    Timer8.stop();
    Timer9.start();
}

void TipLine::Timer9Timer() {
    slide::Box tip{label144_->x(), label144_->y(), label144_->width(), label144_->height()};
    if (slide::tipOutStep(tip)) {
        Timer9.stop();
        Timer8.stop();
        // Hiding also readies the next round: Timer7Timer stacks and shows the labels only when it
        // finds label144_ hidden.
        label144_->hide();
        label151_->hide();
        return;
    }
    moveBoth(slide::Step, -slide::Step);
}

void TipLine::bindTo(RowHandlers &rows) {
    rows.Image1Click = [this](QWidget *c) { Image1Click(c); };
}

} // namespace dravik
