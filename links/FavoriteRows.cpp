#include "links/FavoriteRows.h"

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
    links_->insert(links_->size() - row, folder);
    endInsertRows();
}

} // namespace dravik
