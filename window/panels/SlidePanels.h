#pragma once
// The About and Setup panels sliding out of the first row's bar and back, one open at a time:
// the menu's "About" and "Setup", the panels' "hide ... >>>" buttons and the four slide timers.
#include "window/panels/SlideSteps.h"

#include <QObject>
#include <QTimer>

class QWidget;

namespace dravik {

class AboutPanel;
class SettingsStore;
class SetupPanel;
class WindowTransparency;
struct WindowState;

class SlidePanels : public QObject {
    Q_OBJECT
public:
    SlidePanels(QWidget *form, WindowState &state, WindowTransparency &transparency,
                AboutPanel &about, SetupPanel &setup, SettingsStore &store);

    QTimer &timer2() { return Timer2; } // About opening
    QTimer &timer3() { return Timer3; } // About closing
    QTimer &timer4() { return Timer4; } // Setup opening
    QTimer &timer5() { return Timer5; } // Setup closing

public slots:
    void About1Click();
    void SpeedButton1Click(); // "hide about >>>"
    void Setup1Click();
    void SpeedButton2Click(); // "hide setup >>>": also saves every setting
    void Timer2Timer();
    void Timer3Timer();
    void Timer4Timer();
    void Timer5Timer();

private:
    slide::Box anchor() const; // the first row's bar
    slide::AboutShape aboutShape() const;
    void applyAbout(const slide::AboutShape &shape);
    slide::Box setupBox() const;
    void applySetup(const slide::Box &box);
    void followKeyboard();

    QWidget *form_;
    WindowState &state_;
    WindowTransparency &transparency_;
    AboutPanel &about_;
    SetupPanel &setup_;
    SettingsStore &store_;
    QTimer Timer2;
    QTimer Timer3;
    QTimer Timer4;
    QTimer Timer5;
};

} // namespace dravik
