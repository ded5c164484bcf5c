#include "links/LabelEditors.h"

#include "model/AppModel.h"
#include "model/KeepNumberChars.h"
#include "strip/DriveRows.h"
#include "strip/RowHandlers.h"

#include <QLineEdit>

namespace dravik {

LabelEditors::LabelEditors(LabelEditorsServices services)
    : QObject(services.form), s_(std::move(services)) {}

void LabelEditors::open(int slot) {
    if (slot < 1 || slot > DriveSlotCount)
        return;
    QLineEdit *editor = rowControl<QLineEdit>(s_.form, row::Label_Edit, slot);
    if (!editor)
        return;
    editor->setText(s_.model->label(slot));
    editor->show();
}

void LabelEditors::LabelEditChange(QLineEdit *editor, QChar key) {
    if (!editor)
        return;
    // Escape closes the editor as Qt's editors do: what was typed is dropped.
    if (key == QChar(27)) {
        editor->hide();
        return;
    }
    if (key != QChar(13))
        return;
    const std::optional<int> n = slotFromName(editor->objectName());
    if (!n || *n < 1 || *n > DriveSlotCount)
        return;
    const QString text = editor->text();
    // Kept in memory even if the store refuses it now: the next full save writes it again.
    s_.model->label(*n) = text;
    editor->hide();
    if (s_.SaveLinks)
        s_.SaveLinks(*n, text);
    if (s_.refreshStrip)
        s_.refreshStrip();
}

void LabelEditors::bindTo(RowHandlers &rows) {
    rows.LabelEditChange = [this](QLineEdit *editor, QChar key) { LabelEditChange(editor, key); };
}

} // namespace dravik
