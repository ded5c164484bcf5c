#pragma once
// A double click on a row opens its drive in the desktop's file manager.
class QWidget;

namespace dravik {

class Launcher;
namespace volumes {
class VolumeQueries;
}

class ShellActions {
public:
    ShellActions(QWidget *form, volumes::VolumeQueries &volumes, Launcher &launcher)
        : form_(form), volumes_(volumes), launcher_(launcher) {}

    // The drive of the sender's row, by its letter label: its mount point, as one URL.
    void Im_1DblClick(QWidget *sender);

private:
    QWidget *form_;
    volumes::VolumeQueries &volumes_;
    Launcher &launcher_;
};

} // namespace dravik
