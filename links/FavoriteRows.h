#pragma once
// The rows of the Remove Link list: a drive's favourites, newest first (row i is entry N-1-i),
// read from the list itself and not copied, so a drive of any number of favourites costs the
// list nothing but the rows in view.
#include "model/AppModel.h"

#include <QAbstractListModel>

namespace dravik {

class FavoriteRows : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // Shows that list (null: none). It must stay alive while shown, and change only through
    // the calls below.
    void show(FolderLinks *links);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // The folder of a row, as its bytes.
    QByteArray folderAt(int row) const;
    // Takes the favourite of a row out of the list.
    QByteArray takeRow(int row);
    // Puts a favourite back as that row.
    void putRow(int row, const QByteArray &folder);

    // Entry at of a drive's list, shown or not, put back or taken out: what a refused save
    // undoes, which may come after the list shown has changed.
    void restore(FolderLinks *list, qsizetype at, const QByteArray &folder);
    void drop(FolderLinks *list, qsizetype at);

private:
    qsizetype entryOf(int row) const { return links_->size() - 1 - row; }
    FolderLinks *links_ = nullptr;
};

} // namespace dravik
