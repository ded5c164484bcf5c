#pragma once
// The favourites' items of a drive menu. A drive may hold hundreds of thousands of favourites,
// far more than a menu can show or should keep as live items: the menu holds items for one
// page of them at a time, the newest page when it opens, with a row above and below that
// pages to newer and older ones; the wheel and the arrow keys at either end scroll. Up to a
// page's worth of favourites the menu is exactly as designed, every favourite an item.
#include "links/DriveMenu.h"

#include <QObject>
#include <vector>

namespace dravik {

// Properties the items carry: the true caption (the text shown has every '&' doubled) and,
// for a favourite, the bytes of its folder.
namespace drive_menu_item {
inline constexpr char Caption[] = "dravikCaption";
inline constexpr char Folder[] = "dravikFolder";
} // namespace drive_menu_item

class DriveMenuItems : public QObject {
    Q_OBJECT
public:
    // How many favourites have items at a time: a page and the other rows fit a screen of
    // 768 pixels.
    static constexpr int PageSize = 25;

    // Lives as the menu's child; the commands must be in the menu already, its separator
    // first (the favourites go above it).
    DriveMenuItems(QMenu *menu, int slot, const FolderLinks &links, MenuItemClick onClick);

    // The list changed: the items follow, the page stays where it was as far as it can.
    void refresh();
    // Shows the favourites from menu position first (0: the newest) on.
    void scrollTo(qsizetype first);
    qsizetype first() const { return first_; }

    QAction *newerRow() const { return newer_; }
    QAction *olderRow() const { return older_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool paged() const { return links_.size() > PageSize; }
    void scrollBy(qsizetype delta) { scrollTo(first_ + delta); }
    void fill();
    QAction *separator() const;

    QMenu *menu_;
    int slot_;
    const FolderLinks &links_;
    MenuItemClick onClick_;
    std::vector<QAction *> items_; // the favourites shown, top to bottom
    QAction *newer_ = nullptr;     // pages up to newer favourites; only while paged
    QAction *older_ = nullptr;     // and down to older ones
    qsizetype first_ = 0;
};

} // namespace dravik
