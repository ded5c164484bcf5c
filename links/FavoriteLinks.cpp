#include "links/FavoriteLinks.h"

#include "links/FolderList.h"
#include "links/LinkValues.h"
#include "links/PanelControls.h"
#include "model/AppModel.h"
#include "model/KeepNumberChars.h"
#include "platform/shell/Launcher.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/FrameworkLabel.h"
#include "platform/widgets/Panel.h"

#include "settings/QueuedSaves.h"

#include <QListWidget>
#include <QPointer>

#include <algorithm>

namespace dravik {

namespace {
const QChar CR(u'\r');
}

FavoriteLinks::FavoriteLinks(FavoriteLinksServices services)
    : QObject(services.form), s_(std::move(services)) {
    if (!s_.saves) {
        ownSaves_ = std::make_unique<QueuedSaves>();
        s_.saves = ownSaves_.get();
    }
    add_ = buildAddLinkPanel(s_.form, s_.PopupMenu1, *s_.drag);
    remove_ = buildRemoveLinkPanel(s_.form, s_.PopupMenu1, *s_.drag);
    connect(add_.SpeedButton5, &QAbstractButton::clicked, this, &FavoriteLinks::SpeedButton5Click);
    connect(add_.SpeedButton4, &QAbstractButton::clicked, this, &FavoriteLinks::SpeedButton4Click);
    connect(remove_.SpeedButton7, &QAbstractButton::clicked, this,
            &FavoriteLinks::SpeedButton7Click);
    connect(remove_.SpeedButton6, &QAbstractButton::clicked, this,
            &FavoriteLinks::SpeedButton6Click);
}

DriveMenuFactory FavoriteLinks::menuFactory() {
    return [this](int slot, QWidget *form) -> QMenu * {
        return buildDriveMenu(slot, form, s_.model->links(slot),
                              [this](QAction *item) { Pop_Click(item); });
    };
}

void FavoriteLinks::stackOverRows() {
    add_.Panel18->raise();
    remove_.Panel19->raise();
    // The label editors are windowed controls made after the panels: they stay on top.
    for (int n = 1; n <= DriveSlotCount; ++n)
        if (auto *editor = rowControl<QWidget>(s_.form, row::Label_Edit, n))
            editor->raise();
}

QMenu *FavoriteLinks::driveMenu(int slot) const {
    return rowControl<QMenu>(s_.form, row::Menu, slot);
}

void FavoriteLinks::Pop_Click(QAction *item) {
    const QString caption = captionOf(item);
    // Only the commands are asked for their slot; a folder's item never is.
    auto slot = [item] {
        const std::optional<int> n = slotFromName(item->objectName());
        return n && *n >= 1 && *n <= DriveSlotCount ? *n : 0;
    };
    if (caption == drive_menu::AddLink) {
        if (const int n = slot())
            showAddLink(n);
    } else if (caption == drive_menu::RemoveLink) {
        if (const int n = slot())
            showRemoveLink(n);
    } else if (caption == drive_menu::ChangeLabel) {
        if (const int n = slot(); n && s_.openLabelEditor)
            s_.openLabelEditor(n);
    } else if (caption != drive_menu::Separator) {
        openFavorite(caption);
    }
}

void FavoriteLinks::showAddLink(int slot) {
    remove_.Panel19->hide();
    add_.Panel18->move(0, 0);
    add_.Panel18->show();
    add_.Label11->setText(QString::number(slot));
    // A drive the last scan could not read (its row shows no size) may hang a listing too.
    const auto *size = rowControl<FrameworkLabel>(s_.form, row::LSize, slot);
    const bool answered = size && !size->text().isEmpty();
    const QString root = answered && s_.driveRoot ? s_.driveRoot(slot) : QString();
    FolderList *folders = add_.DirectoryListBox1;
    folders->setDrive(root);
    if (root.isEmpty()) {
        // Nothing to choose from: say so where the folders would be, and add nothing.
        auto *note = new QListWidgetItem(
            QStringLiteral("Drive %1: is not ready.").arg(QLatin1Char(driveLetter(slot))), folders);
        note->setFlags(Qt::NoItemFlags);
    }
    add_.SpeedButton5->setEnabled(!root.isEmpty());
}

void FavoriteLinks::showRemoveLink(int slot) {
    add_.Panel18->hide();
    remove_.Panel19->move(0, 0);
    remove_.Panel19->show();
    QListWidget *list = remove_.ListBox1;
    list->clear();
    remove_.Label16->setText(QString::number(slot));
    const QStringList &links = s_.model->links(slot);
    for (qsizetype k = links.size() - 1; k >= 0; --k) {
        auto *row = new QListWidgetItem(links[k], list);
        row->setToolTip(links[k]);
    }
}

void FavoriteLinks::openFavorite(const QString &folder) {
    // Handed over as one file URL: blanks, quotes and leading dashes stay part of the path.
    if (!s_.launcher->openFolder(folder))
        s_.dialogs->showError(QStringLiteral("Dravik could not open the folder") + CR + folder);
}

void FavoriteLinks::SpeedButton5Click() {
    const int n = slotHeldBy(add_.Label11);
    const QString folder = add_.DirectoryListBox1->directory();
    if (n < 1 || n > DriveSlotCount || folder.isEmpty())
        return;
    s_.model->links(n).append(folder);
    RecreateMenu(n, folder);
}

void FavoriteLinks::RecreateMenu(int slot, const QString &folder) {
    QStringList &links = s_.model->links(slot);
    if (links.count(folder) > 1 && !s_.dialogs->askYesNo(QStringLiteral("Folder ") + CR + folder +
                                                         CR + QStringLiteral(" already added.") +
                                                         CR + QStringLiteral("Continue adding?"))) {
        links.removeLast();
        return;
    }
    QMenu *menu = driveMenu(slot);
    QPointer<QAction> item = menu ? insertLinkItem(menu, slot, int(links.size()) + 1, folder,
                                                   [this](QAction *a) { Pop_Click(a); })
                                  : nullptr;
    RewriteLinkValues(slot, [this, slot, folder, item] {
        // The store is as it was: so are the list and the menu. (The refusal may come after
        // other changes: the newest entry of that folder is the one added here.)
        QStringList &now = s_.model->links(slot);
        if (const qsizetype k = now.lastIndexOf(folder); k >= 0)
            now.removeAt(k);
        delete item.data();
    });
}

void FavoriteLinks::SpeedButton7Click() {
    const int n = slotHeldBy(remove_.Label16);
    QListWidget *list = remove_.ListBox1;
    if (n < 1 || n > DriveSlotCount || list->count() == 0)
        return; // nothing to remove
    if (list->selectedItems().isEmpty())
        list->setCurrentRow(0); // the newest favourite
    list->repaint();
    const QList<QListWidgetItem *> selected = list->selectedItems();
    const int i = selected.isEmpty() ? -1 : list->row(selected.first());
    if (i < 0 ||
        !s_.dialogs->askYesNo(QStringLiteral("You want delete ") + CR + list->item(i)->text() + CR +
                              QStringLiteral("From Favorite Links?")))
        return;

    QStringList &links = s_.model->links(n);
    const qsizetype count = links.size();
    QMenu *menu = driveMenu(n);
    if (i >= count || !menu || i >= menu->actions().size())
        return; // out of step: touch nothing
    QPointer<QAction> item = menu->actions().at(i);
    QPointer<QAction> below = menu->actions().value(i + 1);
    QPointer<QMenu> from = menu;
    menu->removeAction(item);
    const QString entry = links.takeAt(count - 1 - i);
    delete list->takeItem(i);
    list->clearSelection();
    list->setCurrentRow(-1);

    const qsizetype at = count - 1 - i;
    RewriteLinkValues(
        n,
        [this, n, at, i, entry, item, below, from] {
            // Put everything back where it was; the store never changed.
            QStringList &now = s_.model->links(n);
            now.insert(std::min(at, now.size()), entry);
            if (from && item)
                from->insertAction(
                    below && from->actions().contains(below.data()) ? below.data() : nullptr, item);
            QListWidget *shown = remove_.ListBox1;
            if (slotHeldBy(remove_.Label16) == n) {
                auto *row = new QListWidgetItem(entry);
                row->setToolTip(entry);
                shown->insertItem(std::min(i, shown->count()), row);
            }
        },
        [item] { delete item.data(); });
}

FavoriteLinks::~FavoriteLinks() = default;

void FavoriteLinks::RewriteLinkValues(int slot, std::function<void()> undo,
                                      std::function<void()> kept) {
    dravik::RewriteLinkValues(slot, s_.model->links(slot), *s_.saves,
                              [this, undo, kept](const LinkWrite &written) {
                                  if (written.saved ? kept : undo)
                                      (written.saved ? kept : undo)();
                                  if (!written.notice.isEmpty())
                                      s_.dialogs->showError(written.notice);
                              });
}

void FavoriteLinks::SpeedButton4Click() { add_.Panel18->hide(); }

void FavoriteLinks::SpeedButton6Click() { remove_.Panel19->hide(); }

} // namespace dravik
