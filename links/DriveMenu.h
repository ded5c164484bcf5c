#pragma once
// A drive's popup menu: its favourite folders, newest first, a separator and the three
// commands. Position i of N favourites holds list entry N-1-i.
#include "platform/widgets/PopupMenu.h"

#include <QStringList>
#include <functional>

namespace dravik {

// The captions of the commands; anything else but the separator is a folder path.
namespace drive_menu {
inline const QString AddLink = QStringLiteral("Add Link");
inline const QString RemoveLink = QStringLiteral("Remove Link");
inline const QString ChangeLabel = QStringLiteral("Change Label");
inline const QString Separator = QStringLiteral("-");
} // namespace drive_menu

// Opens with its right edge at the pointer (the left edge there where that would leave the
// screen), below the pointer or, where there is no room below, above it.
class DriveMenu : public PopupMenu {
    Q_OBJECT
public:
    explicit DriveMenu(QWidget *parent = nullptr);

    // Where a menu of this size opens for a pointer at anchor on a screen of that area.
    static QPoint rightAlignedAt(QPoint anchor, QSize size, const QRect &screen);
};

using MenuItemClick = std::function<void(QAction *item)>;

// Builds the menu of a slot from its list, named Menu_<slot>, items named as the form's
// designer would (Link_3_0, minus_3, Add_Link_3, Remove_Link_3, Change_Label_3).
DriveMenu *buildDriveMenu(int slot, QWidget *form, const QStringList &links,
                          const MenuItemClick &onClick);

// A favourite's item, inserted at position 0, named Link_<slot>_<number> or, when another item
// of the menu bears that name already, the next free number above it.
QAction *insertLinkItem(QMenu *menu, int slot, int number, const QString &path,
                        const MenuItemClick &onClick);

// The item's caption exactly as set: the text shown escapes '&' so that it stays literal.
QString captionOf(const QAction *item);

} // namespace dravik
