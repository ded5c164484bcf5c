/*
 * Builds the two link panels as hidden children of the form and hands back pointers to the parts
 * the caller works with. Small helpers make the shapes, titles, buttons and lists, so both panels
 * share one look and one way of dragging the window. No button is connected here and the Remove
 * Link list gets no model: the caller does both. A hidden label on each panel holds the slot
 * number, which slotHeldBy reads back when a button is clicked.
 */
#include "links/LinkPanels.h"

#include "model/KeepNumberChars.h"
#include "platform/widgets/FlatButton.h"
#include "platform/widgets/FolderList.h"
#include "platform/widgets/FrameworkLabel.h"
#include "platform/widgets/LateStyleSheet.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/PanelControls.h"
#include "platform/widgets/WindowFont.h"
#include "strip/RowHandlers.h"

#include <QCoreApplication>
#include <QListView>
#include <QListWidget>

namespace dravik {

namespace {

// Filled by two arg calls in styleList: the first puts the border in %1, the second the row height
// in pixels in %2.
const QString ListLook =
    QStringLiteral("QAbstractItemView { background-color: #0000ff; color: #ffff00; border: %1; }"
                   "QAbstractItemView::item { height: %2px; }");

// The handlers are held by reference and looked up at each event: h must outlive the control, and
// a handler set or replaced after this call still takes effect. An empty one is skipped. With c as
// the context object, the connections end with the control.
void bindDrag(FrameworkControl *c, const RowHandlers &h) {
    QObject::connect(c, &FrameworkControl::mousePressed, c, [c, &h](Qt::MouseButton b, QPoint p) {
        if (h.Image1MouseDown)
            h.Image1MouseDown(c, b, p);
    });
    QObject::connect(c, &FrameworkControl::mouseMoved, c, [c, &h](QPoint p) {
        if (h.Image1MouseMove)
            h.Image1MouseMove(c, p);
    });
    QObject::connect(c, &FrameworkControl::mouseReleased, c, [c, &h](Qt::MouseButton b, QPoint p) {
        if (h.Image1MouseUp)
            h.Image1MouseUp(c, b, p);
    });
}

// The panel itself is the window's key colour: only its shapes and controls are seen.
Panel *makePanel(QWidget *form, const char *name, const QString &what) {
    auto *panel = new Panel(form);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setAccessibleName(what);
    panel->setColor(clMaroon);
    // The position is only a starting one: showAddLink and showRemoveLink move the panel to 0, 0
    // before showing it. The size matters, since the shapes and controls are placed by fixed
    // numbers within 236 by 337.
    panel->setGeometry(0, 8, 236, 337);
    panel->hide();
    return panel;
}

// The navy shadow under a rounded blue face; the face starts a drag.
RoundShape *makeShapes(Panel *panel, const char *shadowName, const char *faceName,
                       const RowHandlers &drag) {
    // Made before the face, so that the face lies over it. It reaches 3 + 233 = 236 across and 2 +
    // 335 = 337 down, the panel's full size, while the face ends at 233 and 334: a strip 3 pixels
    // wide shows at the right and at the bottom.
    auto *shadow = new RoundShape(panel);
    shadow->setObjectName(QString::fromLatin1(shadowName));
    shadow->setBrushColor(clNavy);
    shadow->setGeometry(3, 2, 233, 335);
    // Both only draw the panel: screen readers meet the panel itself.
    shadow->setSpoken(FrameworkControl::Spoken::Hidden);
    auto *face = new RoundShape(panel);
    face->setObjectName(QString::fromLatin1(faceName));
    face->setBrushColor(clBlue);
    face->setGeometry(0, 0, 233, 334);
    face->setSpoken(FrameworkControl::Spoken::Hidden);
    face->setHint(QCoreApplication::translate("links", "Drag to move the window"));
    bindDrag(face, drag);
    return face;
}

FrameworkLabel *makeLabel(QWidget *parent, const char *name, const QString &text, QPoint at,
                          TColor color, QMenu *PopupMenu1, const RowHandlers &drag) {
    auto *label = new FrameworkLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(windowFont(true));
    label->setFontColor(toQColor(color));
    label->setText(text);
    label->move(at);
    label->adjustBounds();
    label->setPopupMenu(PopupMenu1);
    // The label covers part of the face, so it needs the drag handlers itself for a press on the
    // title to move the window.
    bindDrag(label, drag);
    return label;
}

// The same text twice, the shadow first so that the front copy lies over it. The front sits one
// pixel left and up: a shadow at 17, 5 puts it at 16, 4. The shadow is hidden from screen readers,
// which would otherwise read the title twice.
void makeTitle(Panel *panel, const char *shadowName, const char *frontName, const QString &text,
               QPoint shadowAt, QMenu *PopupMenu1, const RowHandlers &drag) {
    makeLabel(panel, shadowName, text, shadowAt, clNavy, PopupMenu1, drag)
        ->setSpoken(FrameworkControl::Spoken::Hidden);
    makeLabel(panel, frontName, text, shadowAt - QPoint(1, 1), clAqua, PopupMenu1, drag);
}

// Raised while pointed at and lowered while pressed, its caption over a navy copy one pixel
// right and down.
FlatButton *makeButton(Panel *panel, const char *buttonName, const QString &caption, QRect bounds,
                       TColor color, const QString &description) {
    FlatButton *button = makeFlatButton(panel, QString::fromLatin1(buttonName), caption, bounds,
                                        color, {1, 1}, description);
    button->setFramed(true);
    return button;
}

// Storage rather than display: showAddLink and showRemoveLink write the slot number here and the
// click handlers read it back. It starts at 0, which is no slot, so a click handled before a drive
// was set does nothing.
FrameworkLabel *makeSlotLabel(Panel *panel, const char *name) {
    auto *label = new FrameworkLabel(panel);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(windowFont(true));
    label->setText(QStringLiteral("0"));
    label->move(32, 312);
    label->adjustBounds();
    label->hide();
    return label;
}

void styleList(QAbstractItemView *list, QRect bounds, int itemHeight, const QString &border) {
    list->setGeometry(bounds);
    list->setFont(windowFont());
    setStyleSheetWhenShown(list, ListLook.arg(border).arg(itemHeight));
    list->setFocusPolicy(Qt::StrongFocus);
}

} // namespace

// Gives 0 for a null label and for text that yields no int, such as an empty or too large one.
// Slots start at 1, so callers reject 0 with their range check.
int slotHeldBy(const FrameworkLabel *label) {
    if (!label)
        return 0;
    bool ok = false;
    const int n = KeepNumberChars(label->text()).toInt(&ok);
    return ok ? n : 0;
}

// The lister is moved into the folder list, while drag is only referred to and must outlive the
// panel. The struct's pointers own nothing: the form owns the panel, and the panel its children.
AddLinkPanel buildAddLinkPanel(QWidget *form, QMenu *PopupMenu1, const RowHandlers &drag,
                               std::unique_ptr<folders::FolderLister> lister) {
    AddLinkPanel p;
    p.Panel18 = makePanel(form, "Panel18", QCoreApplication::translate("links", "Add Link"));
    // Only the face is handed back; the shadow can still be found by its object name.
    p.Shape1 = makeShapes(p.Panel18, "Shape2", "Shape1", drag);
    makeTitle(p.Panel18, "Label8", "Label9",
              QCoreApplication::translate("links", "Add Folder to Favorite Links"), {17, 5},
              PopupMenu1, drag);

    p.DirectoryListBox1 = new FolderList(std::move(lister), p.Panel18);
    p.DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    p.DirectoryListBox1->setAccessibleName(QCoreApplication::translate("links", "Folders"));
    p.DirectoryListBox1->setAccessibleDescription(QCoreApplication::translate(
        "links", "Double click or Enter opens a folder; the open folder is the one added"));
    // Ends at 18 + 263 = 281, 6 pixels above the first button at 287; the right edges, 8 + 217 and
    // 9 + 216, meet at 225.
    styleList(p.DirectoryListBox1, {8, 18, 217, 263}, 16, QStringLiteral("2px inset #808080"));

    p.SpeedButton5 = makeButton(
        p.Panel18, "SpeedButton5", QCoreApplication::translate("links", "Add to Favorite Links"),
        {9, 287, 216, 17}, clLime,
        QCoreApplication::translate("links", "Adds the open folder to the drive's menu"));
    p.SpeedButton4 = makeButton(
        p.Panel18, "SpeedButton4", QCoreApplication::translate("links", "hide Add Link"),
        {61, 311, 121, 17}, clRed, QCoreApplication::translate("links", "Hides this panel"));
    p.Label11 = makeSlotLabel(p.Panel18, "Label11");
    return p;
}

RemoveLinkPanel buildRemoveLinkPanel(QWidget *form, QMenu *PopupMenu1, const RowHandlers &drag) {
    RemoveLinkPanel p;
    p.Panel19 = makePanel(form, "Panel19", QCoreApplication::translate("links", "Remove Link"));
    p.Shape4 = makeShapes(p.Panel19, "Shape3", "Shape4", drag);
    makeTitle(p.Panel19, "Label13", "Label14",
              QCoreApplication::translate("links", "Remove Links from Favorite"), {37, 5},
              PopupMenu1, drag);

    // It has no selection model until the caller sets a model, and SpeedButton7Click relies on
    // one, so the model must be set before a click can arrive.
    p.ListBox1 = new QListView(p.Panel19);
    p.ListBox1->setObjectName(QStringLiteral("ListBox1"));
    p.ListBox1->setAccessibleName(QCoreApplication::translate("links", "Favorite links"));
    p.ListBox1->setAccessibleDescription(
        QCoreApplication::translate("links", "The drive's favourite folders, newest first"));
    // SpeedButton7Click removes just the first of the selected rows, so more than one selected
    // would mislead.
    p.ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Lets the view measure one row and use its size for the rest, which counts with a very long
    // list of favourites.
    p.ListBox1->setUniformItemSizes(true);
    // A long path is cut at the edge, as the framework's list box does; its hint shows it whole.
    p.ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Starts 6 pixels lower than the folder list but ends at the same 281, as 24 + 257, so the
    // buttons sit alike on both panels.
    styleList(p.ListBox1, {8, 24, 217, 257}, 13, QStringLiteral("1px solid #000000"));

    p.SpeedButton7 = makeButton(
        p.Panel19, "SpeedButton7", QCoreApplication::translate("links", "Remove Link"),
        {9, 287, 216, 17}, clLime,
        QCoreApplication::translate("links", "Removes the selected folder from the drive's menu"));
    p.SpeedButton6 = makeButton(
        p.Panel19, "SpeedButton6", QCoreApplication::translate("links", "hide Remove Links"),
        {61, 311, 121, 17}, clRed, QCoreApplication::translate("links", "Hides this panel"));
    p.Label16 = makeSlotLabel(p.Panel19, "Label16");
    return p;
}

} // namespace dravik
