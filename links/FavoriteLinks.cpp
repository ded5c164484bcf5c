#include "links/FavoriteLinks.h"

#include "links/LinkValues.h"
#include "model/AppModel.h"
#include "model/KeepNumberChars.h"
#include "platform/shell/Launcher.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/FlatButton.h"
#include "platform/widgets/FolderList.h"
#include "platform/widgets/FrameworkLabel.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/PanelControls.h"

#include "settings/QueuedSaves.h"

#include <QCoreApplication>
#include <QListView>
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
    add_ = buildAddLinkPanel(s_.form, s_.PopupMenu1, *s_.drag, std::move(s_.lister));
    remove_ = buildRemoveLinkPanel(s_.form, s_.PopupMenu1, *s_.drag);
    connect(add_.SpeedButton5, &FrameworkControl::clicked, this, &FavoriteLinks::SpeedButton5Click);
    connect(add_.SpeedButton4, &FrameworkControl::clicked, this, &FavoriteLinks::SpeedButton4Click);
    connect(remove_.SpeedButton7, &FrameworkControl::clicked, this,
            &FavoriteLinks::SpeedButton7Click);
    connect(remove_.SpeedButton6, &FrameworkControl::clicked, this,
            &FavoriteLinks::SpeedButton6Click);
    rows_ = new FavoriteRows(this);
    remove_.ListBox1->setModel(rows_);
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
    // A favourite's item carries its folder's bytes: those are opened, whatever they show as.
    if (const QByteArray folder = folderOf(item); !folder.isNull()) {
        openFavorite(folder);
        return;
    }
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
    }
}

void FavoriteLinks::showAddLink(int slot) {
    remove_.Panel19->hide();
    rows_->show(nullptr);
    add_.Panel18->move(0, 0);
    add_.Panel18->show();
    add_.Label11->setText(QString::number(slot));
    // A drive the last scan could not read (its row shows no size) may hang a listing too.
    const auto *size = rowControl<FrameworkLabel>(s_.form, row::LSize, slot);
    const bool answered = size && !size->text().isEmpty();
    const QByteArray root = answered && s_.driveRoot ? s_.driveRoot(slot) : QByteArray();
    FolderList *folders = add_.DirectoryListBox1;
    folders->setDrive(root);
    if (root.isEmpty()) {
        // Nothing to choose from: say so where the folders would be, and add nothing.
        auto *note =
            new QListWidgetItem(QCoreApplication::translate("links", "Drive %1: is not ready.")
                                    .arg(QLatin1Char(driveLetter(slot))),
                                folders);
        note->setFlags(Qt::NoItemFlags);
    }
    add_.SpeedButton5->setEnabled(!root.isEmpty());
}

void FavoriteLinks::showRemoveLink(int slot) {
    add_.Panel18->hide();
    remove_.Panel19->move(0, 0);
    remove_.Panel19->show();
    remove_.Label16->setText(QString::number(slot));
    rows_->show(&s_.model->links(slot));
    remove_.ListBox1->clearSelection();
    remove_.ListBox1->setCurrentIndex({});
    remove_.ListBox1->scrollToTop();
}

void FavoriteLinks::openFavorite(const QByteArray &folder) {
    // Handed over as one file URL: blanks, quotes and leading dashes stay part of the path.
    // The window does not wait for the file manager; a failure it reports later is told then.
    const QString shown = shownFolder(folder);
    const QString cannot =
        QCoreApplication::translate("links", "Dravik could not open the folder") + CR + shown;
    QPointer<FavoriteLinks> self(this);
    const bool asked = s_.launcher->openFolder(folder, [self, cannot](const QString &why) {
        if (self)
            self->s_.dialogs->showError(cannot + CR + why + QLatin1Char('.'));
    });
    if (!asked)
        s_.dialogs->showError(cannot);
}

void FavoriteLinks::SpeedButton5Click() {
    const int n = slotHeldBy(add_.Label11);
    const QByteArray folder = add_.DirectoryListBox1->directory();
    if (n < 1 || n > DriveSlotCount || folder.isEmpty())
        return;
    s_.model->links(n).append(folder);
    RecreateMenu(n, folder);
}

void FavoriteLinks::RecreateMenu(int slot, const QByteArray &folder) {
    FolderLinks &links = s_.model->links(slot);
    if (links.count(folder) > 1 &&
        !s_.dialogs->askYesNo(QCoreApplication::translate("links", "Folder ") + CR +
                              shownFolder(folder) + CR +
                              QCoreApplication::translate("links", " already added.") + CR +
                              QCoreApplication::translate("links", "Continue adding?"))) {
        links.removeLast();
        return;
    }
    // The menu shows the folder at once; when the store refuses (at once, or later while
    // another program held its lock) the list and the menu go back as they were. The refusal
    // may come after other changes: the newest entry of that folder is the one added here.
    refreshDriveMenu(driveMenu(slot));
    RewriteLinkValues(slot, [this, slot, folder] {
        FolderLinks &now = s_.model->links(slot);
        if (const qsizetype k = now.lastIndexOf(folder); k >= 0)
            rows_->drop(&now, k);
        refreshDriveMenu(driveMenu(slot));
    });
}

void FavoriteLinks::SpeedButton7Click() {
    const int n = slotHeldBy(remove_.Label16);
    QListView *list = remove_.ListBox1;
    if (n < 1 || n > DriveSlotCount || rows_->rowCount() == 0)
        return; // nothing to remove
    QItemSelectionModel *selection = list->selectionModel();
    if (!selection->hasSelection())
        list->setCurrentIndex(rows_->index(0)); // the newest favourite
    list->repaint();
    const QModelIndexList selected = selection->selectedRows();
    const int i = selected.isEmpty() ? -1 : selected.first().row();
    if (i < 0 ||
        !s_.dialogs->askYesNo(QCoreApplication::translate("links", "You want delete ") + CR +
                              shownFolder(rows_->folderAt(i)) + CR +
                              QCoreApplication::translate("links", "From Favorite Links?")))
        return;
    if (i >= rows_->rowCount())
        return; // the list changed meanwhile: touch nothing

    FolderLinks &links = s_.model->links(n);
    const qsizetype at = links.size() - 1 - i; // the entry the row shows
    const QByteArray entry = rows_->takeRow(i);
    refreshDriveMenu(driveMenu(n));
    list->clearSelection();
    list->setCurrentIndex({});
    RewriteLinkValues(n, [this, n, at, entry] {
        // The store never changed: neither does the list.
        rows_->restore(&s_.model->links(n), at, entry);
        refreshDriveMenu(driveMenu(n));
    });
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

void FavoriteLinks::SpeedButton6Click() {
    remove_.Panel19->hide();
    rows_->show(nullptr);
}

} // namespace dravik
