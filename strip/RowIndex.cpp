#include "strip/RowIndex.h"

#include "platform/widgets/CanvasImage.h"
#include "platform/widgets/FrameworkLabel.h"
#include "strip/DriveRows.h"

#include <QChildEvent>
#include <QLineEdit>
#include <QMenu>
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

// Calls f(prefixIndex, field) for each control of a row, in the order of prefixes().
template <class Row, class F>
void forEachField(Row &r, F &&f) {
    f(0, r.Im);
    f(1, r.Label_Edit);
    f(2, r.LLabel);
    f(3, r.ImCD);
    f(4, r.NameDisk);
    f(5, r.LSizeShad);
    f(6, r.LSize);
    f(7, r.LSizeByte);
    f(8, r.ImType);
    f(9, r.Menu);
}
} // namespace

namespace {
// With firstOfNameOnly, a control is taken only if it is the first child of its name (else
// left null), as a search by name of any type would answer; else the first of its type.
AllRows scanRows(const QWidget *form, bool firstOfNameOnly) {
    AllRows rows{};
    std::array<std::array<bool, RowIndex::PrefixCount>, DriveSlotCount> seen{};
    const auto &prefixes = RowIndex::prefixes();
    for (QObject *child : form->children()) {
        const QString name = child->objectName();
        const qsizetype cut = name.lastIndexOf(QLatin1Char('_')) + 1;
        if (cut <= 0)
            continue;
        bool ok = false;
        const int slot = QStringView(name).mid(cut).toInt(&ok);
        // Only the canonical spelling of the number, as rowName writes it.
        if (!ok || slot < 1 || slot > DriveSlotCount || name.size() - cut != (slot < 10 ? 1 : 2))
            continue;
        const QStringView prefix = QStringView(name).left(cut);
        forEachField(rows[std::size_t(slot - 1)], [&](int p, auto *&field) {
            using T = std::remove_pointer_t<std::remove_reference_t<decltype(field)>>;
            bool &named = seen[std::size_t(slot - 1)][std::size_t(p)];
            if (!field && !(firstOfNameOnly && named) &&
                prefix == QLatin1String(prefixes[std::size_t(p)])) {
                named = true;
                field = qobject_cast<T *>(child);
            }
        });
    }
    return rows;
}
} // namespace

AllRows searchRows(const QWidget *form) { return scanRows(form, false); }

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

RowIndex::RowIndex(QWidget *form) : QObject(form), form_(form), rows_(scanRows(form, true)) {
    for (int n = 1; n <= DriveSlotCount; ++n)
        forEachField(rows_[std::size_t(n - 1)], [&](int p, auto *field) {
            if (!field) {
                ++dropped_; // missing from the start: every read searches by name
                return;
            }
            const QObject *key = field;
            places_.insert(key, (n - 1) * PrefixCount + p);
            // A renamed control no longer answers to its old name; a deleted one is gone.
            connect(field, &QObject::objectNameChanged, this, [this, key] { drop(key); });
            connect(field, &QObject::destroyed, this, [this, key] { drop(key); });
        });
    // A control given another parent leaves the form's children: the form hears of it.
    form->installEventFilter(this);
    indexes()[form] = this;
}

RowIndex::~RowIndex() {
    auto &map = indexes();
    if (auto it = map.find(form_); it != map.end() && it->second == this)
        map.erase(it);
}

bool RowIndex::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::ChildRemoved && watched == form_)
        drop(static_cast<QChildEvent *>(event)->child());
    return false;
}

void RowIndex::drop(const QObject *control) {
    const auto it = places_.constFind(control);
    if (it == places_.cend())
        return;
    const int place = it.value();
    places_.erase(it);
    forEachField(rows_[std::size_t(place / PrefixCount)], [&](int p, auto *&field) {
        if (p == place % PrefixCount)
            field = nullptr;
    });
    ++dropped_;
}

const RowIndex *RowIndex::of(const QWidget *form) {
    const auto &map = indexes();
    const auto it = map.find(form);
    return it == map.end() ? nullptr : it->second;
}

QObject *RowIndex::control(int prefixIndex, int slot) const {
    if (prefixIndex < 0 || prefixIndex >= PrefixCount || slot < 1 || slot > DriveSlotCount)
        return nullptr;
    QObject *found = nullptr;
    forEachField(rows_[std::size_t(slot - 1)], [&](int p, auto *field) {
        if (p == prefixIndex)
            found = field;
    });
    return found;
}

QObject *RowIndex::control(const char *prefix, int slot) const {
    return control(prefixIndex(prefix), slot);
}

} // namespace dravik
