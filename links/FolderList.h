#pragma once
// The framework's folder tree list: the folders from the drive's root down to the open folder,
// each a line deeper, then the open folder's subfolders. A double click or Enter opens the
// folder of a line; a single click only highlights it. On this system a drive's root is its
// mount point.
#include <QListWidget>

namespace dravik {

class FolderList : public QListWidget {
    Q_OBJECT
public:
    explicit FolderList(QWidget *parent = nullptr);

    // Shows the drive whose root is this folder. A drive shown already stays at its open
    // folder; another one opens at its root. An empty root shows no drive.
    void setDrive(const QString &root);
    QString drive() const { return root_; }

    // The open folder: what a double click or Enter last opened, not what is highlighted.
    QString directory() const { return directory_; }
    // Opens a folder inside the drive; false (and nothing changes) for one outside it.
    bool setDirectory(const QString &folder);

    // The folder a line stands for.
    static QString folderOf(const QListWidgetItem *item);

signals:
    void directoryChanged(const QString &folder);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fill();
    bool inside(const QString &folder) const;

    QString root_;
    QString directory_;
};

} // namespace dravik
