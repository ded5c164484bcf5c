#pragma once
// The two link panels, children of the main window, hidden until a drive menu shows one:
// Add Link (Panel18: the drive's folders) and Remove Link (Panel19: its favourites). The
// window owns the widgets; these structs only point at them.
#include "platform/folders/FolderLister.h"

#include <QString>
#include <memory>

class QListView;
class QMenu;
class QWidget;

namespace dravik {

class FlatButton;
class FolderList;
class FrameworkLabel;
class Panel;
class RoundShape;
struct RowHandlers;

struct AddLinkPanel {
    Panel *Panel18 = nullptr;
    RoundShape *Shape1 = nullptr; // face
    FolderList *DirectoryListBox1 = nullptr;
    FlatButton *SpeedButton5 = nullptr; // "Add to Favorite Links"
    FlatButton *SpeedButton4 = nullptr; // "hide Add Link"
    FrameworkLabel *Label11 = nullptr;  // hidden: the panel's slot
};

struct RemoveLinkPanel {
    Panel *Panel19 = nullptr;
    RoundShape *Shape4 = nullptr;       // face
    QListView *ListBox1 = nullptr;      // over the drive's favourites (FavoriteRows)
    FlatButton *SpeedButton7 = nullptr; // "Remove Link"
    FlatButton *SpeedButton6 = nullptr; // "hide Remove Links"
    FrameworkLabel *Label16 = nullptr;  // hidden: the panel's slot
};

// The faces, titles and shadow labels start a window drag through drag's handlers (called
// when the event happens, so drag must outlive the panels' events); the titles and shadow
// labels offer PopupMenu1. The folder list lists through lister.
AddLinkPanel buildAddLinkPanel(QWidget *form, QMenu *PopupMenu1, const RowHandlers &drag,
                               std::unique_ptr<folders::FolderLister> lister);
RemoveLinkPanel buildRemoveLinkPanel(QWidget *form, QMenu *PopupMenu1, const RowHandlers &drag);

// The number a slot label holds (0 when none).
int slotHeldBy(const FrameworkLabel *label);

} // namespace dravik
