#pragma once
// A drive's popup menu: its favourite folders, newest first, a separator and the three
// commands. Position i of N favourites holds list entry N-1-i.
#include "model/AppModel.h"
#include "platform/widgets/PopupMenu.h"

#include <functional>

namespace dravik {

// The captions of the commands; anything else but the separator is a folder path.
namespace drive_menu {
inline const QString AddLink = QStringLiteral(QT_TRANSLATE_NOOP("links", "Add Link"));
inline const QString RemoveLink = QStringLiteral(QT_TRANSLATE_NOOP("links", "Remove Link"));
inline const QString ChangeLabel = QStringLiteral(QT_TRANSLATE_NOOP("links", "Change Label"));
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

// Builds the menu of a slot, named Menu_<slot>, items named as the form's designer would
// (Link_3_0, minus_3, Add_Link_3, Remove_Link_3, Change_Label_3). The menu shows links, which
// it reads and does not copy: the list must outlive it. A favourite's item is named after its
// entry (Link_3_k holds entry k). At most a page of favourites has items at a time (see
// DriveMenuItems); the items are made again from the list each time the menu opens.
DriveMenu *buildDriveMenu(int slot, QWidget *form, const FolderLinks &links,
                          const MenuItemClick &onClick);

// After the slot's list changed: the menu's items follow it.
void refreshDriveMenu(QMenu *menu);

// The item's caption exactly as set: the text shown escapes '&' so that it stays literal.
QString captionOf(const QAction *item);

// The bytes of the folder a favourite's item stands for; null for every other item.
QByteArray folderOf(const QAction *item);

} // namespace dravik
