#include "strip/RowIndex.h"

#include "strip/DriveRows.h"

#include <QWidget>
#include <cstring>
#include <unordered_map>

namespace dravik {

namespace {
// The windows that have rows, and their indexes (the gadget has one; tests make several).
std::unordered_map<const QWidget *, const RowIndex *> &indexes() {
    static std::unordered_map<const QWidget *, const RowIndex *> map;
    return map;
}
} // namespace

const std::array<const char *, RowIndex::PrefixCount> &RowIndex::prefixes() {
    static const std::array<const char *, PrefixCount> all{
        row::Im,        row::Label_Edit, row::LLabel,    row::ImCD,   row::NameDisk,
        row::LSizeShad, row::LSize,      row::LSizeByte, row::ImType, row::Menu};
    return all;
}

int RowIndex::prefixIndex(const char *prefix) {
    const auto &all = prefixes();
    for (int i = 0; i < PrefixCount; ++i)
        if (all[std::size_t(i)] == prefix)
            return i;
    for (int i = 0; i < PrefixCount; ++i) // the same text from elsewhere
        if (std::strcmp(all[std::size_t(i)], prefix) == 0)
            return i;
    return -1;
}

RowIndex::RowIndex(QWidget *form) : QObject(form), form_(form) {
    for (int p = 0; p < PrefixCount; ++p)
        for (int n = 1; n <= DriveSlotCount; ++n)
            entries_[std::size_t(p)][std::size_t(n - 1)].name =
                rowName(prefixes()[std::size_t(p)], n);
    // One pass over the children; the first of a name is the one a search by name finds.
    for (QObject *child : form->children()) {
        const QString name = child->objectName();
        for (auto &row : entries_)
            for (Entry &e : row)
                if (!e.object && e.name == name)
                    e.object = child;
    }
    // A renamed control no longer answers to its old name.
    for (auto &row : entries_)
        for (Entry &e : row)
            if (QObject *object = e.object.data())
                connect(object, &QObject::objectNameChanged, this, [&e] { e.object.clear(); });
    indexes()[form] = this;
}

RowIndex::~RowIndex() {
    auto &map = indexes();
    if (auto it = map.find(form_); it != map.end() && it->second == this)
        map.erase(it);
}

const RowIndex *RowIndex::of(const QWidget *form) {
    const auto &map = indexes();
    const auto it = map.find(form);
    return it == map.end() ? nullptr : it->second;
}

QObject *RowIndex::control(int prefixIndex, int slot) const {
    if (prefixIndex < 0 || prefixIndex >= PrefixCount || slot < 1 || slot > DriveSlotCount)
        return nullptr;
    const Entry &e = entries_[std::size_t(prefixIndex)][std::size_t(slot - 1)];
    QObject *object = e.object.data();
    if (!object || object->parent() != form_)
        return nullptr;
    return object;
}

QObject *RowIndex::control(const char *prefix, int slot) const {
    return control(prefixIndex(prefix), slot);
}

} // namespace dravik
