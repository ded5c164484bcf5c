/*
 * Builds a drive slot's popup menu from its fixed items and leaves the favourites to a
 * DriveMenuItems child, which lives and dies with the menu. Each fixed item carries its caption as
 * a property beside the text shown, and captionOf and folderOf read such properties back, so a
 * click handler needs nothing but the item. When the list has changed, refreshDriveMenu finds the
 * child and has it fill the menu again.
 */
#include "links/DriveMenu.h"

#include "links/DriveMenuItems.h"

#include "model/DriveSlots.h"
#include "strip/DriveRows.h"

#include <QCoreApplication>

namespace dravik {

namespace {

// A command's item, or the separator (no handler).
QAction *makeItem(QMenu *menu, const QString &name, const QString &caption,
                  const MenuItemClick &onClick) {
    auto *item = new QAction(menu);
    item->setObjectName(name);
    // The untranslated caption, so that comparing captionOf with the drive_menu constants works in
    // any language; only the text is translated.
    item->setProperty(drive_menu_item::Caption, caption);
    if (caption == drive_menu::Separator) {
        item->setSeparator(true);
    } else {
        item->setText(QCoreApplication::translate("links", caption.toUtf8().constData()));
        item->setIconVisibleInMenu(false);
        // The handler is copied into the connection, as the caller's reference may not last until
        // a click.
        QObject::connect(item, &QAction::triggered, item, [item, onClick] {
            if (onClick)
                onClick(item);
        });
    }
    return item;
}

} // namespace

DriveMenu::DriveMenu(QWidget *parent) : PopupMenu(parent) {
    setAlignment(Qt::AlignRight);
    // The separator stays also where it is the first item (a drive without favourites).
    setSeparatorsCollapsible(false);
}

QPoint DriveMenu::rightAlignedAt(QPoint anchor, QSize size, const QRect &screen) {
    return placeAt(anchor, size, screen, Qt::AlignRight);
}

DriveMenu *buildDriveMenu(int slot, QWidget *form, const FolderLinks &links,
                          const MenuItemClick &onClick) {
    auto *menu = new DriveMenu(form);
    menu->setObjectName(rowName(row::Menu, slot));
    menu->setAccessibleName(
        QCoreApplication::translate("links", "Menu of %1:").arg(QLatin1Char(driveLetter(slot))));
    const QString n = QString::number(slot);
    // The separator has to exist under this name before DriveMenuItems is made: its constructor
    // looks it up to insert the favourites above it.
    menu->addAction(makeItem(menu, QStringLiteral("minus_") + n, drive_menu::Separator, {}));
    menu->addAction(makeItem(menu, QStringLiteral("Add_Link_") + n, drive_menu::AddLink, onClick));
    menu->addAction(
        makeItem(menu, QStringLiteral("Remove_Link_") + n, drive_menu::RemoveLink, onClick));
    menu->addAction(
        makeItem(menu, QStringLiteral("Change_Label_") + n, drive_menu::ChangeLabel, onClick));
    // The favourites above the separator, newest first.
    new DriveMenuItems(menu, slot, links, onClick);
    return menu;
}

void refreshDriveMenu(QMenu *menu) {
    if (auto *items = menu
                          ? menu->findChild<DriveMenuItems *>(QString(), Qt::FindDirectChildrenOnly)
                          : nullptr)
        items->refresh();
}

QString captionOf(const QAction *item) {
    if (!item)
        return {};
    const QVariant caption = item->property(drive_menu_item::Caption);
    // The paging rows have no caption property, so their text is returned.
    return caption.isValid() ? caption.toString() : item->text();
}

QByteArray folderOf(const QAction *item) {
    return item ? item->property(drive_menu_item::Folder).toByteArray() : QByteArray();
}

} // namespace dravik
