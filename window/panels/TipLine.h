#pragma once
// The tip line: a Shift-click on the first row's bar (or the empty area Image26) slides a
// random tip out to the left, keeps it five seconds and slides it back.
#include <QObject>
#include <QTimer>
#include <functional>

class QWidget;

namespace dravik {

struct RowHandlers;

class CanvasImage;
class FrameworkLabel;

class TipLine : public QObject {
    Q_OBJECT
public:
    // shiftHeld: whether either Shift key is down now; unset asks the window system.
    explicit TipLine(QWidget *form, std::function<bool()> shiftHeld = {});

    FrameworkLabel *Label144() const { return label144_; } // lime, in front
    FrameworkLabel *Label151() const { return label151_; } // red, beneath
    CanvasImage *Image26() const { return image26_; }
    QTimer &timer7() { return Timer7; } // sliding in
    QTimer &timer8() { return Timer8; } // the pause
    QTimer &timer9() { return Timer9; } // sliding out

    // Picks the random number source for randommessage (tests); unset: the system's.
    void setRandom(std::function<int(int bound)> random) { random_ = std::move(random); }

public slots:
    // Binds the first bar's click to Image1Click.
    void bindTo(RowHandlers &rows);
    void Image1Click(QWidget *sender);
    void randommessage();
    void Timer7Timer();
    void Timer8Timer();
    void Timer9Timer();

private:
    void moveBoth(int dx, int dwidth);
    void stackOverRowsBeneathPanels();

    std::function<bool()> shiftHeld_;
    std::function<int(int)> random_;
    FrameworkLabel *label144_;
    FrameworkLabel *label151_;
    CanvasImage *image26_;
    QTimer Timer7;
    QTimer Timer8;
    QTimer Timer9;
};

} // namespace dravik
