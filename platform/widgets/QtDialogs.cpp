#include "platform/widgets/QtDialogs.h"

#include <QColorDialog>
#include <QMessageBox>

namespace dravik {

namespace {
// Our texts separate lines with a lone carriage return; Qt breaks lines at line feeds.
QString displayLines(QString text) { return text.replace(QChar(u'\r'), QChar(u'\n')); }

// The boxes bear the program's name, as its main window does.
QString title(const QWidget *owner) { return owner ? owner->window()->windowTitle() : QString(); }

// Some window managers give the focus elsewhere when a dialog closes; the main window takes
// it back, so that it becomes active again as after any of its own dialogs.
void reactivate(QWidget *owner) {
    if (owner && owner->isVisible()) {
        owner->raise();
        owner->activateWindow();
    }
}
} // namespace

void QtDialogs::showError(const QString &message) {
    QMessageBox::critical(owner_, title(owner_), displayLines(message));
    reactivate(owner_);
}

bool QtDialogs::askYesNo(const QString &message) {
    const auto answer = QMessageBox::warning(owner_, title(owner_), displayLines(message),
                                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    reactivate(owner_);
    return answer == QMessageBox::Yes;
}

std::optional<QColor> QtDialogs::pickColor(const QColor &preset) {
    const QColor chosen = QColorDialog::getColor(preset, owner_);
    reactivate(owner_);
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

} // namespace dravik
