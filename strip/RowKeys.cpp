#include "strip/RowKeys.h"

#include "platform/widgets/CanvasImage.h"
#include "platform/widgets/Colors.h"
#include "platform/widgets/FrameworkControl.h"
#include "platform/widgets/FrameworkLabel.h"
#include "platform/widgets/PopupMenu.h"
#include "strip/DriveRows.h"
#include "strip/RowsAccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

namespace dravik {

namespace {
// The main popup menu opens at the top row's bar, just below the row.
constexpr QPoint MainMenuAnchor{246, 21};
} // namespace

RowFocus::RowFocus(QWidget *form, int slot) : QWidget(form), slot_(slot) {
    setObjectName(QStringLiteral("RowFocus_%1").arg(slot));
    // Never a target of the mouse and never in the Tab chain: the arrow keys reach it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::ClickFocus);
    // It paints nothing, so it takes no room: the row's pixels stay the controls' own.
    setGeometry(QRect(RowKeys::rowArea(slot).topLeft(), QSize(0, 0)));
    show();
}

RowFocusMark::RowFocusMark(QWidget *form) : QWidget(form) {
    setObjectName(QStringLiteral("RowFocusMark"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void RowFocusMark::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setPen(QPen(toQColor(clAqua), 1, Qt::DotLine));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

RowKeys::RowKeys(QWidget *form, QMenu *PopupMenu1, std::shared_ptr<const RowHandlers> handlers)
    : QObject(form), form_(form), PopupMenu1_(PopupMenu1), handlers_(std::move(handlers)) {
    setObjectName(QStringLiteral("RowKeys"));
    installRowsAccessible(form);
    for (int n = 1; n <= DriveSlotCount; ++n) {
        rows_[std::size_t(n - 1)] = new RowFocus(form, n);
        renewAccessible(rows_[std::size_t(n - 1)]);
    }
    mark_ = new RowFocusMark(form);
    renewAccessible(form);
    // Keys reach the window after the focused row passed them on; the pointer anywhere over
    // the window hides the mark.
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this] { followFocus(); });
}

RowKeys::~RowKeys() {
    if (qApp)
        qApp->removeEventFilter(this);
}

RowKeys *RowKeys::of(const QWidget *form) {
    return form ? form->findChild<RowKeys *>(QStringLiteral("RowKeys"), Qt::FindDirectChildrenOnly)
                : nullptr;
}

QRect RowKeys::rowArea(int slot) {
    // From the bar's left edge to the window's right edge, around the type icon's height.
    return {244, 14 * slot - 8, 178, 16};
}

void RowKeys::setSpoken(int slot, const std::optional<RowSpeech> &speech) {
    RowFocus *r = row(slot);
    const bool was = present(slot);
    present_.at(std::size_t(slot - 1)) = speech.has_value();
    if (speech) {
        r->setAccessibleName(speech->name);
        r->setAccessibleDescription(speech->description);
    }
    if (was != speech.has_value()) {
        QAccessibleEvent event(r, speech ? QAccessible::ObjectShow : QAccessible::ObjectHide);
        QAccessible::updateAccessibility(&event);
    }
}

int RowKeys::focusedSlot() const {
    const QWidget *focus = QApplication::focusWidget();
    for (const RowFocus *r : rows_)
        if (r == focus)
            return r->slot();
    return 0;
}

bool RowKeys::ownsKeysOf(const QWidget *focus) const {
    return !focus || focus == form_ || qobject_cast<const RowFocus *>(focus);
}

bool RowKeys::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Enter:
    case QEvent::Wheel:
        if (auto *w = qobject_cast<QWidget *>(watched); w && w->window() == form_ && markShown())
            hideMark();
        return false;
    case QEvent::KeyPress:
        if (watched != form_)
            return false;
        if (ownsKeysOf(QApplication::focusWidget()))
            return keyPressed(static_cast<QKeyEvent *>(event));
        // A panel's control passed the key on: the menu keys still open the main menu (an
        // editor keeps its own context menu).
        if (qobject_cast<const FrameworkControl *>(QApplication::focusWidget()) &&
            opensMenu(static_cast<QKeyEvent *>(event))) {
            openMenu();
            return true;
        }
        return false;
    case QEvent::ContextMenu:
        // The Menu key is served on its press; the request Qt makes of it opens nothing more.
        if ((watched == form_ || qobject_cast<RowFocus *>(watched)) &&
            static_cast<QContextMenuEvent *>(event)->reason() != QContextMenuEvent::Mouse)
            return true;
        return false;
    default:
        return false;
    }
}

bool RowKeys::opensMenu(const QKeyEvent *key) {
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    return key->key() == Qt::Key_Menu || (key->key() == Qt::Key_F10 && mods == Qt::ShiftModifier);
}

bool RowKeys::keyPressed(const QKeyEvent *key) {
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    switch (key->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (mods != Qt::NoModifier)
            return false;
        moveFocus(key->key() == Qt::Key_Down ? 1 : -1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods != Qt::NoModifier || !focusedSlot())
            return false;
        openDrive();
        return true;
    case Qt::Key_Escape:
        // Leaves the rows: the window's own keys (the main popup menu) are next.
        if (mods != Qt::NoModifier || !focusedSlot())
            return false;
        form_->setFocus(Qt::OtherFocusReason);
        hideMark();
        return true;
    case Qt::Key_Menu:
    case Qt::Key_F10:
        if (!opensMenu(key))
            return false;
        openMenu();
        return true;
    default:
        return false;
    }
}

void RowKeys::moveFocus(int step) {
    const int from = focusedSlot();
    int n = from ? from + step : (step > 0 ? 1 : DriveSlotCount);
    for (; n >= 1 && n <= DriveSlotCount; n += step)
        if (present(n))
            break;
    if (n < 1 || n > DriveSlotCount)
        n = from && present(from) ? from : 0; // at the first or last row: it stays
    if (!n)
        return;
    row(n)->setFocus(Qt::OtherFocusReason);
    mark_->setGeometry(rowArea(n));
    mark_->show();
    mark_->raise();
}

void RowKeys::followFocus() {
    const int n = focusedSlot();
    if (!n) {
        // The mark stays while a menu opened from the row is up; it goes with the focus.
        if (!QApplication::activePopupWidget())
            mark_->hide();
        return;
    }
    if (mark_->isVisible() && mark_->geometry() != rowArea(n))
        mark_->setGeometry(rowArea(n));
}

void RowKeys::hideMark() { mark_->hide(); }

void RowKeys::openMenu() {
    if (const int n = focusedSlot()) {
        // As a right click on the row's type icon would: the drive menu at the icon's middle.
        if (QMenu *menu = findRow(form_, n).Menu)
            popupMenuAt(menu, form_->mapToGlobal(rowArea(n).topLeft() + QPoint(11, 8)));
        return;
    }
    if (PopupMenu1_)
        popupMenuAt(PopupMenu1_, form_->mapToGlobal(MainMenuAnchor));
}

void RowKeys::openDrive() {
    // The double click's own handler, given the row's letter as the control clicked.
    const int n = focusedSlot();
    if (FrameworkLabel *letter = findRow(form_, n).NameDisk; letter && handlers_->Im_1DblClick)
        handlers_->Im_1DblClick(letter);
}

} // namespace dravik
