/*
 * Shows a window of at most PageSize favourites in a drive's menu, with a row above and one below
 * for paging when the list is longer. The window's place is first_, the number of newest
 * favourites scrolled past. Opening, refreshing and scrolling all end in fill(), which reuses the
 * actions it has and writes names, folders and texts anew from the list. The event filter on the
 * menu turns wheel, mouse and keys into scrolling before the menu sees them.
 */
#include "links/DriveMenuItems.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>

namespace dravik {

DriveMenuItems::DriveMenuItems(QMenu *menu, int slot, const FolderLinks &links,
                               MenuItemClick onClick)
    : QObject(menu), menu_(menu), slot_(slot), links_(links), onClick_(std::move(onClick)) {
    setObjectName(QStringLiteral("DriveMenuItems_%1").arg(slot));
    // Made again from the list at every opening, the newest favourites at the top.
    connect(menu_, &QMenu::aboutToShow, this, [this] {
        first_ = 0;
        fill();
    });
    menu_->installEventFilter(this);
    fill();
}

// Null if the menu has no such item; insertAction then appends at the end instead.
QAction *DriveMenuItems::separator() const {
    const QString name = QStringLiteral("minus_%1").arg(slot_);
    for (QAction *a : menu_->actions())
        if (a->objectName() == name)
            return a;
    return nullptr;
}

// Keeps the scroll position, as far as the list is still long enough for it.
void DriveMenuItems::refresh() { fill(); }

void DriveMenuItems::scrollTo(qsizetype first) {
    // The furthest start that still fills a page: with 25 links and a page of 10 it would be 15. A
    // list that fits in one page gives 0.
    const qsizetype last = std::max<qsizetype>(0, links_.size() - PageSize);
    first = std::clamp<qsizetype>(first, 0, last);
    if (first == first_)
        return;
    first_ = first;
    const bool open = menu_->isVisible();
    // Taken before fill(), which may change the menu's size.
    const QRect before = menu_->geometry();
    fill();
    if (open) {
        // The captions changed and so may the width: the right edge stays at the pointer.
        menu_->adjustSize();
        // QRect::right() is left + width - 1, hence the + 1. A menu at 100, 200 wide, that shrinks
        // to 180 moves to 120, and its edge stays at 300.
        menu_->move(before.right() + 1 - menu_->width(), before.top());
    }
}

void DriveMenuItems::fill() {
    const qsizetype n = links_.size();
    const auto shown = std::size_t(std::min<qsizetype>(n, PageSize));
    // The list may have shrunk since the last fill; without the clamp the entry numbers below
    // could go negative.
    first_ = std::clamp<qsizetype>(first_, 0, n - qsizetype(shown));

    auto row = [this](QAction *before, const QString &name) {
        auto *a = new QAction(menu_);
        a->setObjectName(name);
        a->setIconVisibleInMenu(false);
        menu_->insertAction(before, a);
        return a;
    };
    const QList<QAction *> all = menu_->actions();
    if (paged()) {
        // The first action is the top favourite or, before there are any, the separator, so this
        // row lands above both.
        if (!newer_)
            newer_ = row(all.value(0), QStringLiteral("Newer_%1").arg(slot_));
        if (!older_)
            older_ = row(separator(), QStringLiteral("Older_%1").arg(slot_));
    } else {
        delete newer_;
        delete older_;
        // Cleared because the code below and the next fill take a non-null pointer for a row in
        // the menu.
        newer_ = older_ = nullptr;
    }

    while (items_.size() < shown) {
        // Inserted at the lower end of the favourites, so items_ keeps the order of the menu.
        QAction *item = row(older_ ? older_ : separator(), QString());
        // Bound to the item itself: a menu drops every connection to itself of an item taken
        // out of it.
        connect(item, &QAction::triggered, item, [this, item] {
            if (onClick_)
                onClick_(item);
        });
        items_.push_back(item);
    }
    while (items_.size() > shown) {
        delete items_.back();
        items_.pop_back();
    }

    for (std::size_t j = 0; j < shown; ++j) {
        // The list is oldest first, the menu newest first. With n = 25 and first_ = 3, the top
        // item (j = 0) holds entry 21.
        const qsizetype entry = n - 1 - first_ - qsizetype(j);
        const QByteArray &folder = links_[entry];
        QString caption = shownFolder(folder);
        QAction *item = items_[j];
        item->setObjectName(QStringLiteral("Link_%1_%2").arg(slot_).arg(entry));
        // Rewritten at each fill, since an action is reused and may stand for another favourite
        // after a scroll.
        item->setProperty(drive_menu_item::Folder, folder);
        item->setProperty(drive_menu_item::Caption, caption);
        // replace() changes caption itself, so the property has to be set before this.
        item->setText(caption.replace(QLatin1Char('&'), QLatin1String("&&")));
    }

    if (paged()) {
        // With 25 links, 10 shown and first_ = 3, that is 3 newer and 12 older.
        const qsizetype newer = first_, older = n - first_ - qsizetype(shown);
        newer_->setText(QCoreApplication::translate("links", "\u25b2 %L1 newer").arg(newer));
        newer_->setEnabled(newer > 0);
        older_->setText(QCoreApplication::translate("links", "\u25bc %L1 older").arg(older));
        older_->setEnabled(older > 0);
    }
}

// Returning true keeps the event from the menu. A list without paging rows leaves all events to
// the menu's own handling.
bool DriveMenuItems::eventFilter(QObject *watched, QEvent *event) {
    if (watched != menu_ || !paged())
        return false;
    switch (event->type()) {
    case QEvent::Wheel: {
        const int delta = static_cast<QWheelEvent *>(event)->angleDelta().y();
        if (delta == 0)
            return false;
        scrollBy(delta > 0 ? -3 : 3); // three favourites a notch, as lists scroll
        return true;
    }
    case QEvent::MouseButtonRelease: {
        // The paging rows page and leave the menu open.
        QAction *a = menu_->actionAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        if (a && (a == newer_ || a == older_)) {
            if (a->isEnabled())
                scrollBy(a == newer_ ? -PageSize : PageSize);
            // Also for a disabled row, so a click on it at the end of the list does nothing.
            return true;
        }
        return false;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        QAction *active = menu_->activeAction();
        // Past the last favourite shown, the list moves by one and the highlight stays on the
        // bottom item, which now holds the next older entry. With nothing older, the menu moves
        // the highlight itself.
        if (key == Qt::Key_Down && !items_.empty() && active == items_.back() &&
            older_->isEnabled()) {
            scrollBy(1);
            menu_->setActiveAction(items_.back());
            return true;
        }
        if (key == Qt::Key_Up && !items_.empty() && active == items_.front() && first_ > 0) {
            scrollBy(-1);
            menu_->setActiveAction(items_.front());
            return true;
        }
        if (key == Qt::Key_PageDown || key == Qt::Key_PageUp) {
            scrollBy(key == Qt::Key_PageDown ? PageSize : -PageSize);
            return true;
        }
        if (key == Qt::Key_Home || key == Qt::Key_End) {
            // The size lies beyond the last valid start; scrollTo clamps it.
            scrollTo(key == Qt::Key_Home ? 0 : links_.size());
            if (!items_.empty())
                menu_->setActiveAction(key == Qt::Key_Home ? items_.front() : items_.back());
            return true;
        }
        // Taken here because the menu would trigger the row and close.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && active &&
            (active == newer_ || active == older_)) {
            scrollBy(active == newer_ ? -PageSize : PageSize);
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

} // namespace dravik
