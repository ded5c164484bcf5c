#include "links/DriveMenu.h"

#include "model/DriveSlots.h"
#include "strip/DriveRows.h"

namespace dravik {

namespace {

// The true caption rides along; the text shown has every '&' doubled, so Qt neither takes
// one as a mnemonic marker nor drops it.
constexpr char CaptionProperty[] = "dravikCaption";

QAction *makeItem(QMenu *menu, const QString &name, const QString &caption,
                  const MenuItemClick &onClick) {
    auto *item = new QAction(menu);
    item->setObjectName(name);
    item->setProperty(CaptionProperty, caption);
    if (caption == drive_menu::Separator) {
        item->setSeparator(true);
    } else {
        QString shown = caption;
        item->setText(shown.replace(QLatin1Char('&'), QLatin1String("&&")));
        item->setIconVisibleInMenu(false);
        // Bound to the item itself: a menu drops every connection to itself of an item taken
        // out of it, and an item may be put back.
        QObject::connect(item, &QAction::triggered, item, [item, onClick] {
            if (onClick)
                onClick(item);
        });
    }
    return item;
}

void insertAtTop(QMenu *menu, QAction *item) {
    const QList<QAction *> items = menu->actions();
    menu->insertAction(items.isEmpty() ? nullptr : items.first(), item);
}

bool nameTaken(const QMenu *menu, const QString &name) {
    for (const QAction *a : menu->actions())
        if (a->objectName() == name)
            return true;
    return false;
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

DriveMenu *buildDriveMenu(int slot, QWidget *form, const QStringList &links,
                          const MenuItemClick &onClick) {
    auto *menu = new DriveMenu(form);
    menu->setObjectName(rowName(row::Menu, slot));
    menu->setAccessibleName(QStringLiteral("Menu of %1:").arg(QLatin1Char(driveLetter(slot))));
    // Every item goes in at the top, so the commands end up below the favourites.
    const QString n = QString::number(slot);
    insertAtTop(menu, makeItem(menu, QStringLiteral("Change_Label_") + n, drive_menu::ChangeLabel,
                               onClick));
    insertAtTop(
        menu, makeItem(menu, QStringLiteral("Remove_Link_") + n, drive_menu::RemoveLink, onClick));
    insertAtTop(menu,
                makeItem(menu, QStringLiteral("Add_Link_") + n, drive_menu::AddLink, onClick));
    insertAtTop(menu, makeItem(menu, QStringLiteral("minus_") + n, drive_menu::Separator, {}));
    for (qsizetype k = 0; k < links.size(); ++k)
        insertAtTop(
            menu, makeItem(menu, QStringLiteral("Link_%1_%2").arg(slot).arg(k), links[k], onClick));
    return menu;
}

QAction *insertLinkItem(QMenu *menu, int slot, int number, const QString &path,
                        const MenuItemClick &onClick) {
    QString name;
    do
        name = QStringLiteral("Link_%1_%2").arg(slot).arg(number++);
    while (nameTaken(menu, name));
    QAction *item = makeItem(menu, name, path, onClick);
    insertAtTop(menu, item);
    return item;
}

QString captionOf(const QAction *item) {
    if (!item)
        return {};
    const QVariant caption = item->property(CaptionProperty);
    return caption.isValid() ? caption.toString() : item->text();
}

} // namespace dravik
