#pragma once
// A popup menu as the framework's: its Alignment says which of its edges opens at the point
// it is asked to open at, and its separators are lines with room above and below, also the
// first one (Qt's own styles draw that one under the menu's frame).
#include <QMenu>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace dravik {

class PopupMenu : public QMenu {
    Q_OBJECT
public:
    explicit PopupMenu(QWidget *parent = nullptr);

    // Qt::AlignLeft (the framework's default) or Qt::AlignRight.
    Qt::Alignment alignment() const { return alignment_; }
    void setAlignment(Qt::Alignment alignment) { alignment_ = alignment; }

    // Where a menu of that size opens for the point in the screen's free area: the aligned
    // edge at the point, the other way where that would leave the area; its top on the
    // point's line, or its bottom there where the area leaves no room below; inside the area
    // (a left-aligned menu meets the area's right edge as Qt's do: it stops there).
    static QPoint placeAt(QPoint anchor, QSize size, const QRect &area, Qt::Alignment alignment);

    // Opens at the point as aligned.
    void popupAt(QPoint anchor);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    Qt::Alignment alignment_ = Qt::AlignLeft;
    std::optional<QPoint> placed_; // where popupAt put it, until it is shown
};

// Opens the menu at the point: a PopupMenu as aligned, any other where Qt puts it.
void popupMenuAt(QMenu *menu, QPoint at);

} // namespace dravik
