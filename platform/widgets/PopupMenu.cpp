/*
 * Opens menus at a computed place and holds them to it. popupAt works out the position with
 * placeAt, remembers it in placed_ and lets Qt open the menu; showEvent then moves the menu back
 * if it ended up elsewhere. Showing and hiding both clear placed_, so a later plain popup() is not
 * dragged to an old position. Separators get their height from one style shared by these menus.
 */
#include "platform/widgets/PopupMenu.h"

#include <QApplication>
#include <QGuiApplication>
#include <QProxyStyle>
#include <QScreen>
#include <QShowEvent>
#include <QStyleOptionMenuItem>

#include <algorithm>

namespace dravik {

namespace {

// The framework's separator: as high as half a menu line, its line drawn in the middle by the
// style itself.
class SeparatorRoom : public QProxyStyle {
public:
    explicit SeparatorRoom(const QString &key) : QProxyStyle(key) {}

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override {
        QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        if (type == CT_MenuItem && item && item->menuItemType == QStyleOptionMenuItem::Separator)
            s.setHeight(std::max(s.height(), SeparatorHeight));
        return s;
    }

private:
    static constexpr int SeparatorHeight = 9;
};

// One for all menus, made for the application's style and gone with the application.
QStyle *separatorRoom() {
    static QStyle *style = nullptr;
    if (!style) {
        style = new SeparatorRoom(QApplication::style()->name());
        // A widget does not own the style set on it, so the application does. The handler below
        // clears the pointer, so that a menu made after that gets a new style, not a dangling one.
        style->setParent(qApp);
        QObject::connect(style, &QObject::destroyed, [] { style = nullptr; });
    }
    return style;
}

} // namespace

PopupMenu::PopupMenu(QWidget *parent) : QMenu(parent) { setStyle(separatorRoom()); }

QPoint PopupMenu::placeAt(QPoint anchor, QSize size, const QRect &area, Qt::Alignment alignment) {
    const int w = size.width(), h = size.height();
    int x = anchor.x();
    if (alignment & Qt::AlignRight) {
        x = anchor.x() - w;
        if (x < area.left())
            x = anchor.x();
    }
    // right() is the last pixel inside, hence the + 1. In an area from 0 to 999 a menu 200 wide
    // asked for at 950 opens at 800.
    x = std::max(area.left(), std::min(x, area.right() + 1 - w));

    int y = anchor.y();
    if (y + h > area.bottom() + 1)
        y = anchor.y() - h >= area.top() ? anchor.y() - h : area.bottom() + 1 - h;
    // Applied last, so a menu taller than the area keeps its top in view and runs over at the
    // bottom.
    y = std::max(area.top(), y);
    return {x, y};
}

void PopupMenu::popupAt(QPoint anchor) {
    // The size hint depends on style and font, which must be applied before it is read.
    ensurePolished();
    const QScreen *screen = QGuiApplication::screenAt(anchor);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Without a screen the area is just the menu's own size at the point, so placeAt returns the
    // point for either alignment.
    const QRect area = screen ? screen->availableGeometry() : QRect(anchor, sizeHint());
    placed_ = placeAt(anchor, sizeHint(), area, alignment_);
    // A place that fits is one Qt keeps; the show checks that it did.
    popup(*placed_);
}

void PopupMenu::showEvent(QShowEvent *event) {
    QMenu::showEvent(event);
    if (placed_ && pos() != *placed_)
        move(*placed_);
    placed_.reset();
}

void PopupMenu::hideEvent(QHideEvent *event) {
    QMenu::hideEvent(event);
    placed_.reset();
}

void popupMenuAt(QMenu *menu, QPoint at) {
    if (auto *aligned = qobject_cast<PopupMenu *>(menu))
        aligned->popupAt(at);
    else if (menu)
        menu->popup(at);
}

} // namespace dravik
