#pragma once
// The 24 drive rows: their controls, named prefix + slot, created as children of the main
// window. Every other part finds them by name.
#include "model/AppModel.h"
#include "strip/RowHandlers.h"
#include "strip/RowIndex.h"

#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QMenu;
class QLineEdit;

namespace dravik {

class CanvasImage;
class FrameworkLabel;

// Prefixes of the row controls.
namespace row {
inline constexpr char Im[] = "Im_";                 // CanvasImage, the usage bar
inline constexpr char Label_Edit[] = "Label_Edit_"; // QLineEdit, the label editor
inline constexpr char LLabel[] = "LLabel_";         // FrameworkLabel, the drive label
inline constexpr char ImCD[] = "ImCD_";             // CanvasImage, the CD door icon
inline constexpr char NameDisk[] = "NameDisk_";     // FrameworkLabel, the letter and colon
inline constexpr char LSizeShad[] = "LSizeShad_";   // FrameworkLabel, the size's shadow
inline constexpr char LSize[] = "LSize_";           // FrameworkLabel, the free size
inline constexpr char LSizeByte[] = "LSizeByte_";   // FrameworkLabel, the unit letter
inline constexpr char ImType[] = "ImType_";         // CanvasImage, the drive-type icon
inline constexpr char Menu[] = "Menu_";             // QMenu, the drive menu
} // namespace row

// The control of a row, looked up by name among form's own children (through the index gen
// made, where the indexed control still answers to that name).
template <class T>
T *rowControl(const QWidget *form, const char *prefix, int slot) {
    if (const RowIndex *index = RowIndex::of(form))
        if (T *control = qobject_cast<T *>(index->control(prefix, slot)))
            return control;
    return form->findChild<T *>(rowName(prefix, slot), Qt::FindDirectChildrenOnly);
}

// The controls of one slot, each looked up by its name.
RowControls findRow(const QWidget *form, int slot);
// The controls of all 24 slots (index slot - 1), found by their names: a copy of the index
// gen made while all of it holds, else one pass over the form's children.
std::array<RowControls, DriveSlotCount> findRows(const QWidget *form);

// Makes the drive menu of a slot, owned by the main window and named Menu_<slot>.
using DriveMenuFactory = std::function<QMenu *(int slot, QWidget *form)>;

// Creates all row controls and drive menus on form. PopupMenu1 is the main popup menu;
// makeMenu defaults to an empty menu per slot. Call once.
void gen(QWidget *form, const AppModel &model, QMenu *PopupMenu1,
         std::shared_ptr<const RowHandlers> handlers, const DriveMenuFactory &makeMenu = {});

// The drive-type icon grows while a button is held on it.
void Image_un_bMouseDown(QWidget *icon);
void Image_un_bMouseUp(QWidget *icon);

} // namespace dravik
