#pragma once
// The widgets of this folder behave as those of Delphi's VCL, the form framework the gadget's
// window was designed in; "the framework" in this program's comments means it. Its rules
// kept here: labels size themselves to their text, anchored at a side, and paint only their
// glyphs (FrameworkLabel); images keep the picture drawn on their canvas (CanvasImage);
// panels are a filled rectangle with a caption and a bevel (Panel); disabled text is
// engraved; hints are lime and stay 10 s (Hints); modal boxes go through Dialogs.
//
// FrameworkControl is what the graphic controls (labels, images) share: a hint, a popup menu
// and the mouse events their owners bind, the keyboard for those that act on a click, and
// what screen readers are told of them. Subclasses only paint.
#include <QAccessible>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>

namespace dravik {

class FrameworkControl : public QWidget {
    Q_OBJECT
public:
    explicit FrameworkControl(QWidget *parent = nullptr);

    // Stored as given (lines separated by carriage returns); also the accessible description.
    QString hint() const { return hint_; }
    void setHint(const QString &hint);
    bool showHint() const { return showHint_; }
    void setShowHint(bool on) { showHint_ = on; }

    // Opened at the pointer by the release of a right press on this control, wherever over the
    // window the release lands; as aligned where it is a PopupMenu. None when null.
    QMenu *popupMenu() const { return popupMenu_; }
    void setPopupMenu(QMenu *menu) { popupMenu_ = menu; }

    // Counts every change of what any control shows or where: its text, colours, picture,
    // hint, place, size, visibility, enabling, font. Two equal counts mean no control changed
    // in between, so work whose result is already on screen need not be done again.
    static std::uint64_t changeCount() { return changes_; }

    // Tab reaches the control and Space, Enter or Return click it as the mouse does. A focus
    // mark is drawn over it only while the keyboard is in use, so the mouse user sees the
    // design's pixels alone.
    bool takesKeyboard() const { return takesKeyboard_; }
    void setTakesKeyboard(bool on);
    // A click as the left button makes it; nothing while disabled. Keys and the screen
    // readers' press action come here.
    void click();

    // What screen readers meet: the control itself; nothing (a drawn copy of a text shown
    // beside it); or, for a holder with no meaning of its own, its children in its place.
    enum class Spoken { Self, Hidden, Through };
    Spoken spoken() const { return spoken_; }
    void setSpoken(Spoken spoken) { spoken_ = spoken; }
    // The role they are told; NoRole leaves it to the kind of control.
    QAccessible::Role accessibleRole() const { return role_; }
    void setAccessibleRole(QAccessible::Role role) { role_ = role; }

signals:
    // A left press and release inside the control, not part of a double click.
    void clicked();
    void doubleClicked();
    // Positions are in this control's coordinates. Moves and the release follow the press
    // to the pressed control, whatever lies under the pointer by then.
    void mousePressed(Qt::MouseButton button, QPoint pos);
    void mouseMoved(QPoint pos);
    void mouseReleased(Qt::MouseButton button, QPoint pos);
    // The pointer rests on the control and its hint is about to show, as it stands after this.
    void hintWanted();

protected:
    static void noteChange() { ++changes_; }
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void paintFocusMark();
    static void setKeyboardInUse(bool on);

    static inline std::uint64_t changes_ = 0;
    // The last input was a key, not the mouse: whether the focus mark shows.
    static inline bool keyboardInUse_ = false;
    bool takesKeyboard_ = false;
    Spoken spoken_ = Spoken::Self;
    QAccessible::Role role_ = QAccessible::NoRole;
    QString hint_;
    bool showHint_ = false;
    QPointer<QMenu> popupMenu_;
    bool clickArmed_ = false;
};

} // namespace dravik
