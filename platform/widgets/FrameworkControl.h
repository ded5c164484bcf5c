#pragma once
// The widgets of this folder behave as those of Delphi's VCL, the form framework the gadget's
// window was designed in; "the framework" in this program's comments means it. Its rules
// kept here: labels size themselves to their text, anchored at a side, and paint only their
// glyphs (FrameworkLabel); images keep the picture drawn on their canvas (CanvasImage);
// panels are a filled rectangle with a caption and a bevel (Panel); disabled text is
// engraved; hints are lime and stay 10 s (Hints); modal boxes go through Dialogs.
//
// FrameworkControl is what the graphic controls (labels, images) share: a hint, a popup menu
// and the mouse events their owners bind. Subclasses only paint.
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

signals:
    // A left press and release inside the control, not part of a double click.
    void clicked();
    void doubleClicked();
    // Positions are in this control's coordinates. Moves and the release follow the press
    // to the pressed control, whatever lies under the pointer by then.
    void mousePressed(Qt::MouseButton button, QPoint pos);
    void mouseMoved(QPoint pos);
    void mouseReleased(Qt::MouseButton button, QPoint pos);

protected:
    static void noteChange() { ++changes_; }
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    static inline std::uint64_t changes_ = 0;
    QString hint_;
    bool showHint_ = false;
    QPointer<QMenu> popupMenu_;
    bool clickArmed_ = false;
};

} // namespace dravik
