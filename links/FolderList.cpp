#include "links/FolderList.h"

#include <QDir>
#include <QKeyEvent>
#include <QStyle>

namespace dravik {

namespace {

constexpr int FolderRole = Qt::UserRole;

// "/" ends in a separator already; every other folder gets one before a name.
QString joined(const QString &folder, const QString &name) {
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace

FolderList::FolderList(QWidget *parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not itemActivated: some styles activate on a single click, which only highlights here.
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { setDirectory(folderOf(item)); });
}

QString FolderList::folderOf(const QListWidgetItem *item) {
    return item ? item->data(FolderRole).toString() : QString();
}

bool FolderList::inside(const QString &folder) const {
    if (root_.isEmpty() || folder.isEmpty())
        return false;
    if (folder == root_)
        return true;
    return folder.startsWith(joined(root_, QString()));
}

void FolderList::setDrive(const QString &root) {
    QString clean = root.isEmpty() ? QString() : QDir::cleanPath(root);
    if (clean == root_ && !clean.isEmpty()) {
        // The same drive stays where it was, unless its open folder has gone meanwhile; its
        // subfolders are listed afresh.
        if (QDir(directory_).exists())
            fill();
        else
            setDirectory(root_);
        return;
    }
    root_ = clean;
    directory_.clear();
    if (root_.isEmpty()) {
        clear();
        emit directoryChanged(directory_);
        return;
    }
    setDirectory(root_);
}

bool FolderList::setDirectory(const QString &folder) {
    const QString clean = QDir::cleanPath(folder);
    if (!inside(clean))
        return false;
    directory_ = clean;
    fill();
    emit directoryChanged(directory_);
    return true;
}

void FolderList::fill() {
    clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    auto addLine = [this](const QString &text, const QString &folder, int depth,
                          const QIcon &icon) {
        // Indented by its depth, two blanks a level.
        auto *item = new QListWidgetItem(icon, QString(depth * 2, QLatin1Char(' ')) + text, this);
        item->setData(FolderRole, folder);
        item->setToolTip(folder);
        return item;
    };

    // The chain from the root down to the open folder; the root shows as the drive's path.
    QStringList names;
    if (directory_ != root_)
        names = directory_.mid(joined(root_, QString()).size()).split(QLatin1Char('/'));
    QString folder = root_;
    QListWidgetItem *current = addLine(root_, root_, 0, open);
    int depth = 0;
    for (const QString &name : names) {
        folder = joined(folder, name);
        current = addLine(name, folder, ++depth, open);
    }

    // Its subfolders, hidden ones left out as a file manager does. One that cannot be read
    // simply shows none.
    const QStringList subfolders =
        QDir(directory_)
            .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString &name : subfolders)
        addLine(name, joined(directory_, name), depth + 1, closed);
    setCurrentItem(current);
    scrollToItem(current);
}

void FolderList::keyPressEvent(QKeyEvent *event) {
    // Enter opens the highlighted folder, as a double click does.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem()) {
        setDirectory(folderOf(currentItem()));
        return;
    }
    QListWidget::keyPressEvent(event);
}

} // namespace dravik
