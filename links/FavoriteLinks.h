#pragma once
// The drive menus and the two link panels with their handlers: a favourite opens in the file
// manager, "Add Link" and "Remove Link" show the panels, and every addition and removal
// updates the list, the menu and the store together, or, when the store refuses, none of them.
#include "links/DriveMenu.h"
#include "links/FavoriteRows.h"
#include "links/LinkPanels.h"
#include "strip/DriveRows.h"

#include <QByteArray>
#include <QObject>
#include <functional>
#include <memory>

namespace dravik {

struct AppModel;
class Dialogs;
class Launcher;
struct RowHandlers;
class QueuedSaves;

struct FavoriteLinksServices {
    QWidget *form = nullptr; // the main window: owner of menus and panels
    AppModel *model = nullptr;
    Dialogs *dialogs = nullptr;
    Launcher *launcher = nullptr;
    QMenu *PopupMenu1 = nullptr;
    const RowHandlers *drag = nullptr; // the window drag's handlers, for the panels' faces
    // Where a drive's folders start (its mount point, as bytes); empty when it has none.
    std::function<QByteArray(int slot)> driveRoot;
    // "Change Label": the label editor of the slot opens.
    std::function<void(int slot)> openLabelEditor;
    // What the Add Link panel's folder list lists through.
    std::unique_ptr<folders::FolderLister> lister;
    QueuedSaves *saves = nullptr; // where the link rewrites are queued, with the settings' saves
};

class FavoriteLinks : public QObject {
    Q_OBJECT
public:
    explicit FavoriteLinks(FavoriteLinksServices services);
    ~FavoriteLinks() override;

    // For gen: builds the drive menu of a slot from its list.
    DriveMenuFactory menuFactory();
    // The panels lie over the rows, as the framework's windowed controls lie over its painted
    // ones; call after gen.
    void stackOverRows();

    const AddLinkPanel &addLinkPanel() const { return add_; }
    const RemoveLinkPanel &removeLinkPanel() const { return remove_; }

    void Pop_Click(QAction *item);
    void SpeedButton5Click();
    // F was just appended to the slot's list.
    void RecreateMenu(int slot, const QByteArray &folder);
    void SpeedButton7Click();
    // Stores the slot's list. When the store refuses it (at once, or later while another
    // program held its lock), undo runs and the user is told why; when it took it, kept.
    void RewriteLinkValues(int slot, std::function<void()> undo, std::function<void()> kept = {});
    void SpeedButton4Click();
    void SpeedButton6Click();

private:
    QMenu *driveMenu(int slot) const;
    void showAddLink(int slot);
    void showRemoveLink(int slot);
    void openFavorite(const QByteArray &folder);

    FavoriteLinksServices s_;
    FavoriteRows *rows_ = nullptr;          // the Remove Link list's rows
    std::unique_ptr<QueuedSaves> ownSaves_; // when no queue was given
    AddLinkPanel add_;
    RemoveLinkPanel remove_;
};

} // namespace dravik
