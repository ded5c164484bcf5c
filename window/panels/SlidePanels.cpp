#include "window/panels/SlidePanels.h"

#include "platform/widgets/CanvasImage.h"
#include "platform/widgets/FlatButton.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/TabStops.h"
#include "settings/SettingsStore.h"
#include "settings/SetupPanel.h"
#include "settings/WindowTransparency.h"
#include "strip/DriveRows.h"
#include "window/WindowState.h"
#include "window/panels/AboutPanel.h"

namespace dravik {

namespace {

slide::Box boxOf(const QWidget *w) { return {w->x(), w->y(), w->width(), w->height()}; }
QRect rectOf(const slide::Box &b) { return {b.left, b.top, b.width, b.height}; }

// Where the first row's bar stands by design, for a window whose rows are not built yet.
constexpr slide::Box DesignAnchor{246, 7, 150, 13};

} // namespace

SlidePanels::SlidePanels(QWidget *form, WindowState &state, WindowTransparency &transparency,
                         AboutPanel &about, SetupPanel &setup, SettingsStore &store)
    : QObject(form), form_(form), state_(state), transparency_(transparency), about_(about),
      setup_(setup), store_(store) {
    const std::pair<QTimer *, void (SlidePanels::*)()> timers[] = {
        {&Timer2, &SlidePanels::Timer2Timer},
        {&Timer3, &SlidePanels::Timer3Timer},
        {&Timer4, &SlidePanels::Timer4Timer},
        {&Timer5, &SlidePanels::Timer5Timer},
    };
    for (const auto &[timer, tick] : timers) {
        timer->setInterval(slide::IntervalMs);
        connect(timer, &QTimer::timeout, this, tick);
    }
    connect(about_.SpeedButton1(), &FrameworkControl::clicked, this,
            &SlidePanels::SpeedButton1Click);
    connect(setup_.texts().SpeedButton2, &FrameworkControl::clicked, this,
            &SlidePanels::SpeedButton2Click);
}

slide::Box SlidePanels::anchor() const {
    if (const auto *bar = rowControl<CanvasImage>(form_, row::Im, 1))
        return boxOf(bar);
    return DesignAnchor;
}

slide::AboutShape SlidePanels::aboutShape() const {
    return {boxOf(about_.Panel1()), about_.Panel2()->width(), about_.Panel4()->width()};
}

void SlidePanels::applyAbout(const slide::AboutShape &shape) {
    about_.Panel1()->setGeometry(rectOf(shape.panel));
    about_.Panel2()->resize(std::max(shape.frameWidth, 0), about_.Panel2()->height());
    about_.Panel4()->resize(std::max(shape.frameShadowWidth, 0), about_.Panel4()->height());
}

slide::Box SlidePanels::setupBox() const { return boxOf(setup_.Panel5()); }

void SlidePanels::applySetup(const slide::Box &box) { setup_.Panel5()->setGeometry(rectOf(box)); }

// A panel slid shut keeps its controls, shown at no width: Tab must not reach them there. A
// closing panel lets go of them at once, so the window's own keys work while it slides.
void SlidePanels::followKeyboard() {
    setTabStops(about_.Panel1(), about_.Panel1()->width() > 0 && !Timer3.isActive());
    setTabStops(setup_.Panel5(), setup_.Panel5()->width() > 0 && !Timer5.isActive());
}

void SlidePanels::About1Click() {
    transparency_.N0trans1Click();
    if (Timer3.isActive()) {
        // Still closing: it rolls out again from where it got to, and a Setup panel that
        // waited for it to close and has not unrolled yet no longer opens.
        Timer3.stop();
        if (setup_.Panel5()->width() <= 0)
            Timer4.stop();
        state_.AboutOpen = false;
        about_.Panel1()->raise();
        Timer2.start();
        return;
    }
    if (state_.AboutOpen)
        return;
    slide::AboutShape shape{slide::collapsedAt(anchor()), 0, 0};
    applyAbout(shape);
    about_.Panel1()->show();
    about_.Panel1()->raise();
    about_.Panel2()->show();
    about_.Panel4()->show();
    form_->repaint();
    Timer2.start();
    followKeyboard();
}

// A close asked for while the panel still opens ends the opening: the panel then goes back
// from wherever it got to and ends closed.
void SlidePanels::SpeedButton1Click() {
    transparency_.N0trans1Click();
    Timer2.stop();
    Timer3.start();
    followKeyboard();
}

void SlidePanels::Timer2Timer() {
    if (state_.SetupOpen && !Timer5.isActive())
        SpeedButton2Click();
    if (state_.SetupOpen)
        return; // unrolls once the Setup panel has closed
    about_.Panel1()->repaint();
    slide::AboutShape shape = aboutShape();
    const bool done = slide::aboutOpeningStep(shape);
    applyAbout(shape);
    if (done) {
        Timer2.stop();
        state_.AboutOpen = true;
    }
    followKeyboard();
}

void SlidePanels::Timer3Timer() {
    about_.Panel1()->repaint();
    slide::AboutShape shape = aboutShape();
    const bool done = slide::aboutClosingStep(shape, anchor().height);
    applyAbout(shape);
    if (done) {
        Timer3.stop();
        state_.AboutOpen = false;
    }
    followKeyboard();
}

void SlidePanels::Setup1Click() {
    transparency_.N0trans1Click();
    if (Timer5.isActive()) {
        // Still closing: as "About" above.
        Timer5.stop();
        if (about_.Panel1()->width() <= 0)
            Timer2.stop();
        state_.SetupOpen = false;
        setup_.Panel5()->raise();
        Timer4.start();
        return;
    }
    if (state_.SetupOpen)
        return;
    applySetup(slide::collapsedAt(anchor()));
    setup_.Panel5()->show();
    setup_.Panel5()->raise();
    form_->repaint();
    Timer4.start();
    followKeyboard();
}

// Saves after the slide has started, as the panel's last word on the settings.
void SlidePanels::SpeedButton2Click() {
    transparency_.N0trans1Click();
    Timer4.stop();
    Timer5.start();
    store_.regist();
    followKeyboard();
}

void SlidePanels::Timer4Timer() {
    if (state_.AboutOpen && !Timer3.isActive())
        SpeedButton1Click();
    if (state_.AboutOpen)
        return; // unrolls once the About panel has closed
    setup_.Panel5()->repaint();
    slide::Box box = setupBox();
    const bool done = slide::setupOpeningStep(box);
    applySetup(box);
    if (done) {
        Timer4.stop();
        state_.SetupOpen = true;
    }
    followKeyboard();
}

void SlidePanels::Timer5Timer() {
    setup_.Panel5()->repaint();
    slide::Box box = setupBox();
    const bool done = slide::setupClosingStep(box, anchor().height);
    applySetup(box);
    if (done) {
        Timer5.stop();
        state_.SetupOpen = false;
    }
    followKeyboard();
}

} // namespace dravik
