#pragma once
// A double click on a row's CD icon opens that drive's door; with either Ctrl key held it
// closes it. The door moves on its own time: the window goes on meanwhile.
#include <functional>
#include <qnamespace.h>

class QWidget;

namespace dravik {

struct RowHandlers;

class OpticalDoor;
namespace volumes {
class VolumeQueries;
}

class CdDoor {
public:
    using ModifierQuery = std::function<Qt::KeyboardModifiers()>;

    // modifiers: the keys held now; the desktop's own when empty.
    CdDoor(volumes::VolumeQueries &volumes, OpticalDoor &door, ModifierQuery modifiers = {});

    // Binds the CD icons' double clicks to ImCD_1DblClick.
    void bindTo(RowHandlers &rows);
    void ImCD_1DblClick(QWidget *sender);

private:
    volumes::VolumeQueries &volumes_;
    OpticalDoor &door_;
    ModifierQuery modifiers_;
};

} // namespace dravik
