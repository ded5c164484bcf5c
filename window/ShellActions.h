#pragma once
// A double click on a row opens its drive in the desktop's file manager.
class QWidget;

namespace dravik {

struct RowHandlers;

class Launcher;
namespace volumes {
class VolumeQueries;
}

class ShellActions {
public:
    ShellActions(QWidget *form, volumes::VolumeQueries &volumes, Launcher &launcher)
        : form_(form), volumes_(volumes), launcher_(launcher) {}

    // The drive of the sender's row, by its letter label: its mount point, as one URL.
    // Binds the rows' double clicks to Im_1DblClick.
    void bindTo(RowHandlers &rows);
    void Im_1DblClick(QWidget *sender);

private:
    QWidget *form_;
    volumes::VolumeQueries &volumes_;
    Launcher &launcher_;
};

} // namespace dravik
