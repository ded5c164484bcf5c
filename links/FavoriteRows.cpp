/*
 * Serves one drive's list to a view in reverse order and makes the changes to it. A change to the
 * list on show is wrapped in the model's begin and end calls, with the row worked out from the
 * size before the change, so the view keeps track. restore and drop also take a list that is not
 * on show and change it without telling the view.
 */
#include "links/FavoriteRows.h"

#include <algorithm>

namespace dravik {

void FavoriteRows::show(FolderLinks *links) {
    beginResetModel();
    links_ = links;
    endResetModel();
}

int FavoriteRows::rowCount(const QModelIndex &parent) const {
    return parent.isValid() || !links_ ? 0 : int(links_->size());
}

QVariant FavoriteRows::data(const QModelIndex &index, int role) const {
    if (!links_ || !index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole || role == Qt::AccessibleTextRole)
        return shownFolder(folderAt(index.row()));
    return {};
}

QByteArray FavoriteRows::folderAt(int row) const {
    if (!links_ || row < 0 || row >= rowCount())
        return {};
    return links_->at(entryOf(row));
}

QByteArray FavoriteRows::takeRow(int row) {
    if (!links_ || row < 0 || row >= rowCount())
        return {};
    beginRemoveRows({}, row, row);
    QByteArray folder = links_->takeAt(entryOf(row));
    endRemoveRows();
    return folder;
}

void FavoriteRows::putRow(int row, const QByteArray &folder) {
    if (!links_ || row < 0 || row > rowCount())
        return;
    beginInsertRows({}, row, row);
    // With 3 entries, row 0 goes in at 3 and becomes the newest; row 3 goes in at 0, the oldest.
    links_->insert(links_->size() - row, folder);
    endInsertRows();
}

void FavoriteRows::restore(FolderLinks *list, qsizetype at, const QByteArray &folder) {
    // The list may have shrunk since the entry was taken, and insert needs an index from 0 to
    // size.
    at = std::clamp<qsizetype>(at, 0, list->size());
    if (list != links_) {
        list->insert(at, folder);
        return;
    }
    const int row = int(list->size() - at); // its row once it is in
    beginInsertRows({}, row, row);
    list->insert(at, folder);
    endInsertRows();
}

void FavoriteRows::drop(FolderLinks *list, qsizetype at) {
    if (at < 0 || at >= list->size())
        return;
    if (list != links_) {
        list->removeAt(at);
        return;
    }
    const int row = int(list->size() - 1 - at);
    beginRemoveRows({}, row, row);
    list->removeAt(at);
    endRemoveRows();
}

} // namespace dravik
