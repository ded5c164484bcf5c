#pragma once
// The drive labels' in-place editors: "Change Label" opens a row's editor on the current
// label, Enter stores what it holds and refreshes the strip. Any number may be open at once.
#include <QChar>
#include <QObject>
#include <QString>
#include <functional>

class QLineEdit;
class QWidget;

namespace dravik {

struct RowHandlers;

struct AppModel;

struct LabelEditorsServices {
    QWidget *form = nullptr; // the main window, holding the rows' editors
    AppModel *model = nullptr;
    // Writes one drive's label to the store, telling the user once if the store refuses.
    std::function<void(int slot, const QString &label)> SaveLinks;
    // The layout pass, the scan and the layout pass again.
    std::function<void()> refreshStrip;
};

class LabelEditors : public QObject {
    Q_OBJECT
public:
    explicit LabelEditors(LabelEditorsServices services);

    // The editor of the slot shows the current label (what was typed but not committed is
    // dropped); the keyboard focus stays where it is.
    void open(int slot);

    // Every character typed into an editor. Enter commits that editor's label; Escape closes
    // the editor and stores nothing; anything else is just typed.
    // Binds the rows' label editors' keys to LabelEditChange.
    void bindTo(RowHandlers &rows);
    void LabelEditChange(QLineEdit *editor, QChar key);

private:
    LabelEditorsServices s_;
};

} // namespace dravik
