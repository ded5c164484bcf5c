#pragma once
// The handlers the row controls are bound to but other rooms implement. app/ fills them in
// (at any time: the rows call through this object when the event happens); an unset
// handler does nothing. Each gets the control the event happened on.
#include <QChar>
#include <QPoint>
#include <functional>

class QWidget;
class QLineEdit;

namespace dravik {

struct RowHandlers {
    std::function<void(QWidget *sender)> Image1Click;    // Im_1's click: the tip line
    std::function<void(QWidget *sender)> Im_Click;       // Im_2..Im_24: one-slot refresh
    std::function<void(QWidget *sender)> Im_1DblClick;   // open the drive
    std::function<void(QWidget *sender)> ImCD_1DblClick; // the optical drive's door
    // The window drag; positions in the sender's coordinates.
    std::function<void(QWidget *sender, Qt::MouseButton, QPoint)> Image1MouseDown;
    std::function<void(QWidget *sender, QPoint)> Image1MouseMove;
    std::function<void(QWidget *sender, Qt::MouseButton, QPoint)> Image1MouseUp;
    // Every character typed into a label editor, before the editor takes it; Enter is 13.
    std::function<void(QLineEdit *editor, QChar key)> LabelEditChange;
};

} // namespace dravik
