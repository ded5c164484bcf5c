#pragma once
// Where the row controls that gen made are, by name: finding a row control by its name then
// costs no walk over the window's children. A control that was deleted, renamed or given
// another parent drops out of the index and is looked for among the children again.
#include "model/DriveSlots.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <array>

class QWidget;

namespace dravik {

class RowIndex : public QObject {
public:
    // Indexes the row controls now among form's children; owned by form.
    explicit RowIndex(QWidget *form);
    ~RowIndex() override;

    // The index gen made for form, or null.
    static const RowIndex *of(const QWidget *form);

    // The indexed control of that prefix and slot if it still answers to that name, else null.
    QObject *control(const char *prefix, int slot) const;

    static constexpr int PrefixCount = 10;
    static const std::array<const char *, PrefixCount> &prefixes();
    // The index of a row prefix in prefixes(), or -1.
    static int prefixIndex(const char *prefix);
    QObject *control(int prefixIndex, int slot) const;

private:
    struct Entry {
        QString name;
        QPointer<QObject> object;
    };
    const QWidget *form_;
    std::array<std::array<Entry, DriveSlotCount>, PrefixCount> entries_;
};

} // namespace dravik
