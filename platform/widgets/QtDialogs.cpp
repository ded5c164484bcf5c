#include "platform/widgets/QtDialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QMessageBox>

namespace dravik {

namespace {
// Our texts separate lines with a lone carriage return; Qt breaks lines at line feeds.
QString displayLines(QString text) { return text.replace(QChar(u'\r'), QChar(u'\n')); }
} // namespace

void QtDialogs::showError(const QString &message) {
    QMessageBox::critical(owner_, QApplication::applicationName(), displayLines(message));
}

bool QtDialogs::askYesNo(const QString &message) {
    return QMessageBox::warning(owner_, QApplication::applicationName(), displayLines(message),
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

std::optional<QColor> QtDialogs::pickColor(const QColor &preset) {
    const QColor chosen = QColorDialog::getColor(preset, owner_);
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

} // namespace dravik
