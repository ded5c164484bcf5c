#pragma once
// The framework's folder tree list: the folders from the drive's root down to the open folder,
// each a line deeper, then the open folder's subfolders. A double click or Enter opens the
// folder of a line; a single click only highlights it. On this system a drive's root is its
// mount point.
//
// The subfolders come from a folder lister and arrive while the window goes on: a folder that
// does not answer in time shows those that came and a line "not responding". Hiding the list
// abandons a listing that has not ended. Folders are kept as their bytes, whatever their
// encoding; a name that is not UTF-8 shows with replacement characters.
#include "platform/folders/FolderLister.h"

#include <QByteArray>
#include <QListWidget>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;

namespace dravik {

class FolderList : public QListWidget {
    Q_OBJECT
public:
    // The list owns its lister.
    explicit FolderList(std::unique_ptr<folders::FolderLister> lister, QWidget *parent = nullptr);
    ~FolderList() override;

    // Shows the drive whose root is this folder. A drive shown already stays at its open
    // folder; another one opens at its root. An empty root shows no drive.
    void setDrive(const QByteArray &root);
    QByteArray drive() const { return QByteArray::fromStdString(root_); }

    // The open folder: what a double click or Enter last opened, not what is highlighted.
    QByteArray directory() const { return QByteArray::fromStdString(directory_); }
    // Opens a folder inside the drive; false (and nothing changes) for one outside it.
    bool setDirectory(const QByteArray &folder);

    // The open folder's subfolders, as far as they have arrived.
    folders::ListingState listing() const { return state_; }
    folders::FolderLister &lister() const { return *lister_; }

    // The folder a line stands for; empty for a line that stands for none.
    static QByteArray folderOf(const QListWidgetItem *item);

signals:
    void directoryChanged(const QByteArray &folder);
    // The open folder's listing ended (every subfolder came, or it cannot be read), or it
    // missed its deadline.
    void listed();
    void notResponding();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void startListing();
    void takeNews();
    void scheduleWake();
    // highlight: the folder whose line is to be current afterwards.
    void fill(const std::string &highlight);

    std::unique_ptr<folders::FolderLister> lister_;
    std::unique_ptr<QSocketNotifier> newsReady_; // after lister_: gone before its handle
    QTimer wake_;
    std::string root_;
    std::string directory_;
    std::vector<std::string> subfolders_; // as they arrived, hidden ones left out
    folders::ListingState state_ = folders::ListingState::Idle;
    std::string problem_;
    bool abandoned_ = false; // hidden before its listing ended
};

} // namespace dravik
