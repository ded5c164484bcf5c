/*
 * Builds the controls of every drive row and finds them again later. gen makes each row's bar,
 * editor, label, door picture, letter and sizes in a first pass and the menus and type icons in a
 * second, then raises the editors and sets up a RowIndex, which findRows prefers to a search. All
 * connections share one set of handlers and test the wanted one when the event comes, so an empty
 * handler is skipped. Creation order is stacking order: moving a block changes what covers what.
 */
#include "strip/DriveRows.h"

#include "platform/widgets/CanvasImage.h"
#include "platform/widgets/FrameworkLabel.h"
#include "platform/widgets/LateStyleSheet.h"
#include "platform/widgets/WindowFont.h"
#include "strip/pictures/DrivePictures.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

namespace dravik {

namespace {

using Handlers = std::shared_ptr<const RowHandlers>;

// Hands every typed character of a label editor to LabelEditChange before the editor.
class LabelEditKeys : public QObject {
public:
    // The filter is a child of the editor it watches, so Qt deletes it together with the editor.
    LabelEditKeys(QLineEdit *editor, Handlers handlers)
        : QObject(editor), editor_(editor), handlers_(std::move(handlers)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == editor_ && event->type() == QEvent::KeyPress && handlers_->LabelEditChange) {
            const auto *key = static_cast<QKeyEvent *>(event);
            QChar typed;
            // Return and the keypad's Enter both reach the handler as character 13, whatever text
            // the key event carries.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                typed = QChar(13);
            else if (!key->text().isEmpty())
                typed = key->text().at(0);
            // Keys without text, such as Shift or the arrows, leave the character null and are not
            // reported.
            if (!typed.isNull())
                handlers_->LabelEditChange(editor_, typed);
        }
        // The key always goes on to the editor, so the handler sees the editor's text as it was
        // before this key.
        return false;
    }

private:
    QLineEdit *editor_;
    Handlers handlers_;
};

// The handler is named by a pointer to member and looked up at each double click. The lambda's
// copy of the shared pointer keeps the handlers alive as long as the connection, which ends with
// the control. shared_ptr has no ->* operator, hence get().
void bindDoubleClick(FrameworkControl *c, const Handlers &h,
                     std::function<void(QWidget *)> RowHandlers::*handler) {
    QObject::connect(c, &FrameworkControl::doubleClicked, c, [c, h, handler] {
        if (h.get()->*handler)
            (h.get()->*handler)(c);
    });
}

// The window drag (press, move, release) that most row controls carry.
void bindMouseTrio(FrameworkControl *c, const Handlers &h) {
    QObject::connect(c, &FrameworkControl::mousePressed, c, [c, h](Qt::MouseButton b, QPoint p) {
        if (h->Image1MouseDown)
            h->Image1MouseDown(c, b, p);
    });
    QObject::connect(c, &FrameworkControl::mouseMoved, c, [c, h](QPoint p) {
        if (h->Image1MouseMove)
            h->Image1MouseMove(c, p);
    });
    QObject::connect(c, &FrameworkControl::mouseReleased, c, [c, h](Qt::MouseButton b, QPoint p) {
        if (h->Image1MouseUp)
            h->Image1MouseUp(c, b, p);
    });
}

// A label set up in the framework's property order: text, bounds, font colour, style,
// then alignment, so the text is first fitted left-justified and the edge that stays put
// is taken from that fit.
FrameworkLabel *makeLabel(QWidget *form, const char *prefix, int n, const QString &text,
                          QRect bounds, TColor color, bool bold, bool showHint,
                          Qt::Alignment alignment) {
    auto *label = new FrameworkLabel(form);
    label->setObjectName(rowName(prefix, n));
    label->setText(text);
    label->setGeometry(bounds);
    label->setFontColor(toQColor(color));
    label->adjustBounds(); // the framework refits on any change of the font, its colour too
    label->setFont(windowFont(bold));
    label->adjustBounds();
    label->setShowHint(showHint);
    label->setAlignment(alignment);
    return label;
}

} // namespace

// gen names the controls with the same prefixes and the same slots, counted from 1, so a change to
// either has to be made in both places.
RowControls findRow(const QWidget *form, int slot) {
    RowControls r;
    r.Im = rowControl<CanvasImage>(form, row::Im, slot);
    r.Label_Edit = rowControl<QLineEdit>(form, row::Label_Edit, slot);
    r.LLabel = rowControl<FrameworkLabel>(form, row::LLabel, slot);
    r.ImCD = rowControl<CanvasImage>(form, row::ImCD, slot);
    r.NameDisk = rowControl<FrameworkLabel>(form, row::NameDisk, slot);
    r.LSizeShad = rowControl<FrameworkLabel>(form, row::LSizeShad, slot);
    r.LSize = rowControl<FrameworkLabel>(form, row::LSize, slot);
    r.LSizeByte = rowControl<FrameworkLabel>(form, row::LSizeByte, slot);
    r.ImType = rowControl<CanvasImage>(form, row::ImType, slot);
    r.Menu = rowControl<QMenu>(form, row::Menu, slot);
    return r;
}

std::array<RowControls, DriveSlotCount> findRows(const QWidget *form) {
    // The index exists only once gen has reached its end, and it may be incomplete; in both cases
    // the form is searched instead.
    if (const RowIndex *index = RowIndex::of(form); index && index->complete())
        return index->rows();
    return searchRows(form);
}

// resize keeps the top left corner, so the icon grows right and down, across parts of the next two
// rows. repaint draws it at once instead of waiting for the event loop.
void Image_un_bMouseDown(QWidget *icon) {
    icon->resize(35, 35);
    icon->repaint();
}

// Has to match the size gen gives the icon, or the first click would change it for good.
void Image_un_bMouseUp(QWidget *icon) {
    icon->resize(15, 15);
    icon->repaint();
}

// h itself must not be null, since the bindings use it untested; only the single handlers in it
// may be empty. One call per form: a second would add another full set of controls under the same
// names.
void gen(QWidget *form, const AppModel &model, QMenu *PopupMenu1, Handlers h,
         const DriveMenuFactory &makeMenu) {
    const SettingsModel &s = model.settings;
    // Tool tips of child widgets follow the attribute of their window.
    form->window()->setAttribute(Qt::WA_AlwaysShowToolTips);

    for (int n = 1; n <= DriveSlotCount; ++n) {
        // Rows are 14 pixels apart and most controls 13 high, which leaves a gap of one pixel. Row
        // 3 has t = 42, so its bar covers 35 to 47 and the next one starts at 49.
        const int t = 14 * n;

        auto *bar = new CanvasImage(form);
        bar->setObjectName(rowName(row::Im, n));
        bar->setAccessibleName(
            QCoreApplication::translate("strip", "Usage bar %1:").arg(driveLetter(n)));
        bar->setGeometry(246, t - 7, 150, 13);
        bar->setShowHint(true);
        bar->setPopupMenu(PopupMenu1);
        // C's bar starts the tip line instead of refreshing its row.
        auto clickHandler = n == 1 ? &RowHandlers::Image1Click : &RowHandlers::Im_Click;
        QObject::connect(bar, &FrameworkControl::clicked, bar, [bar, h, clickHandler] {
            if (h.get()->*clickHandler)
                (h.get()->*clickHandler)(bar);
        });
        bindDoubleClick(bar, h, &RowHandlers::Im_1DblClick);
        bindMouseTrio(bar, h);
        // Every row control but the editor is shown as made, also on a window already
        // showing, where a new child would otherwise stay hidden.
        bar->show();

        auto *editor = new QLineEdit(form);
        editor->setObjectName(rowName(row::Label_Edit, n));
        editor->setGeometry(40, t - 7, 200, 13);
        editor->setFont(windowFont());
        // The colours are taken from the settings as they stand now; a later change of colour has
        // to be applied to the editors separately.
        setStyleSheetWhenShown(
            editor, QStringLiteral("QLineEdit { border: 1px solid black; padding: 0px;"
                                   " margin: 0px; background-color: %1; color: %2; }")
                        .arg(toQColor(s.FreeColor).name(), toQColor(s.LabelColor).name()));
        // Replaces the line editor's own cut and paste menu with the shared popup menu. The
        // guarded pointer turns null if that menu is deleted first, and the position is mapped
        // because popup expects screen coordinates.
        editor->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(editor, &QWidget::customContextMenuRequested, editor,
                         [editor, menu = QPointer<QMenu>(PopupMenu1)](QPoint p) {
                             if (menu)
                                 menu->popup(editor->mapToGlobal(p));
                         });
        editor->installEventFilter(new LabelEditKeys(editor, h));
        // Hidden explicitly, so that showing the form does not bring the editor up with it.
        editor->hide();

        // Mode 1 sets a right-aligned label before the bar, which starts at 246. Mode 2 starts it
        // at 265, just past the type icon, which ends at 248 + 15 = 263. In mode 3 the label is
        // still made, but hidden, so that lookups find it.
        const int labelLeft = s.LabelMode == 1 ? 240 : s.LabelMode == 2 ? 265 : 0;
        auto *label =
            makeLabel(form, row::LLabel, n, QString(), {labelLeft, t - 7, 8, 13}, clSilver, false,
                      true, s.LabelMode == 1 ? Qt::AlignRight : Qt::AlignLeft);
        label->setPopupMenu(PopupMenu1);
        bindDoubleClick(label, h, &RowHandlers::Im_1DblClick);
        bindMouseTrio(label, h);
        label->setVisible(s.LabelMode != 3);

        auto *cd = new CanvasImage(form);
        cd->setObjectName(rowName(row::ImCD, n));
        cd->setAccessibleName(
            QCoreApplication::translate("strip", "Door of %1:").arg(driveLetter(n)));
        cd->setGeometry(410, t - 6, 12, 12);
        cd->setPicture(pictures::Im_CD_C());
        cd->setShowHint(true);
        cd->setPopupMenu(PopupMenu1);
        bindDoubleClick(cd, h, &RowHandlers::ImCD_1DblClick);
        bindMouseTrio(cd, h);
        cd->show();

        auto *letter = makeLabel(form, row::NameDisk, n,
                                 QString(QLatin1Char(driveLetter(n))) + QLatin1Char(':'),
                                 {398, t - 7, 20, 13}, clLime, true, false, Qt::AlignLeft);
        letter->setPopupMenu(PopupMenu1);
        bindDoubleClick(letter, h, &RowHandlers::Im_1DblClick);
        bindMouseTrio(letter, h);
        letter->show();

        // Stands one pixel right of and below the size text and is made before it, so the yellow
        // digits lie over their black copy.
        auto *shadow = makeLabel(form, row::LSizeShad, n, QStringLiteral("0"), {376, t - 6, 8, 13},
                                 clBlack, true, false, Qt::AlignRight);
        shadow->setPopupMenu(PopupMenu1);
        bindDoubleClick(shadow, h, &RowHandlers::Im_1DblClick);
        bindMouseTrio(shadow, h);
        shadow->show();

        auto *size = makeLabel(form, row::LSize, n, QStringLiteral("0"), {375, t - 7, 8, 13},
                               clYellow, true, true, Qt::AlignRight);
        size->setPopupMenu(PopupMenu1);
        bindDoubleClick(size, h, &RowHandlers::Im_1DblClick);
        bindMouseTrio(size, h);
        size->show();

        // The unit letter takes no events and offers no menu.
        makeLabel(form, row::LSizeByte, n, QStringLiteral("b"), {385, t - 7, 8, 13}, clRed, false,
                  false, Qt::AlignLeft)
            ->show();
    }

    // A pass of its own, after all rows are made: in the first loop the next row's bar would be
    // created later and would cover an icon enlarged by a press.
    for (int n = 1; n <= DriveSlotCount; ++n) {
        const int t = 14 * n;
        QMenu *menu = makeMenu ? makeMenu(n, form) : new QMenu(form);
        // Makes the form the owner even if the factory chose another parent. The flags are passed
        // along because setParent without them would turn the popup into an ordinary child widget.
        // A factory must return a menu, as the result is used untested.
        menu->setParent(form, menu->windowFlags());
        menu->setObjectName(rowName(row::Menu, n));

        // Created last, so it lies over its bar.
        auto *icon = new CanvasImage(form);
        icon->setObjectName(rowName(row::ImType, n));
        icon->setAccessibleName(
            QCoreApplication::translate("strip", "Drive type of %1:").arg(driveLetter(n)));
        icon->setGeometry(248, t - 8, 15, 15);
        icon->setShowHint(true);
        icon->setTransparent(true);
        // Lets the picture follow the icon's size when a press enlarges it from 15 to 35 pixels.
        icon->setStretch(true);
        icon->setPopupMenu(menu);
        bindDoubleClick(icon, h, &RowHandlers::Im_1DblClick);
        // On the icon, press and release change its size, so it does not get the window drag that
        // the bar has.
        QObject::connect(icon, &FrameworkControl::mousePressed, icon,
                         [icon](Qt::MouseButton, QPoint) { Image_un_bMouseDown(icon); });
        QObject::connect(icon, &FrameworkControl::mouseReleased, icon,
                         [icon](Qt::MouseButton, QPoint) { Image_un_bMouseUp(icon); });
        icon->show();
    }

    // The editors have windows of their own in the framework: above every painted control.
    for (int n = 1; n <= DriveSlotCount; ++n)
        if (auto *editor = rowControl<QLineEdit>(form, row::Label_Edit, n))
            editor->raise();

    // Comes last, when every control exists and has its name. The pointer is not kept here, as
    // RowIndex::of finds the index again from the form.
    new RowIndex(form);
}

} // namespace dravik
