#pragma once
// The drive rows by keyboard: Up and Down move a focus over the present drives' rows, Enter
// opens the focused drive as a double click does, and the Menu key or Shift+F10 opens the
// focused drive's menu at its row, or with no row focused the main popup menu at the top row;
// Escape leaves the rows.
//
// Each row has a focus stand-in (RowFocus) that paints nothing: it is what holds the focus and
// what screen readers meet as the row. The focus mark is drawn only while the keyboard is
// used; a click or the pointer coming over the window hides it.
#include "model/DriveSlots.h"
#include "strip/RowHandlers.h"
#include "strip/RowSpeech.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

class QMenu;

namespace dravik {

// A row as one focusable object; its accessible name and description are what the row says.
class RowFocus : public QWidget {
    Q_OBJECT
public:
    RowFocus(QWidget *form, int slot);
    int slot() const { return slot_; }

private:
    int slot_;
};

// The outline around the focused row.
class RowFocusMark : public QWidget {
    Q_OBJECT
public:
    explicit RowFocusMark(QWidget *form);

protected:
    void paintEvent(QPaintEvent *event) override;
};

class RowKeys : public QObject {
    Q_OBJECT
public:
    // Made on form after its rows; PopupMenu1 is the main popup menu.
    RowKeys(QWidget *form, QMenu *PopupMenu1, std::shared_ptr<const RowHandlers> handlers);
    ~RowKeys() override;

    // The row keys made for form, or null.
    static RowKeys *of(const QWidget *form);

    // What the scan found: the row's words while its drive is present, none while absent.
    void setSpoken(int slot, const std::optional<RowSpeech> &speech);
    bool present(int slot) const { return present_.at(std::size_t(slot - 1)); }

    RowFocus *row(int slot) const { return rows_.at(std::size_t(slot - 1)); }
    // The slot of the row that has the focus, 0 for none.
    int focusedSlot() const;
    bool markShown() const { return mark_ && mark_->isVisible(); }
    // Where a row lies in the window, as its focus mark outlines it.
    static QRect rowArea(int slot);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool ownsKeysOf(const QWidget *focus) const;
    static bool opensMenu(const QKeyEvent *key);
    bool keyPressed(const QKeyEvent *key);
    void moveFocus(int step);
    void openMenu();
    void openDrive();
    void followFocus();
    void hideMark();

    QWidget *form_;
    QPointer<QMenu> PopupMenu1_;
    std::shared_ptr<const RowHandlers> handlers_;
    std::array<RowFocus *, DriveSlotCount> rows_{};
    std::array<bool, DriveSlotCount> present_{};
    RowFocusMark *mark_ = nullptr;
};

} // namespace dravik
