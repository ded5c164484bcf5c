#pragma once
// The translations for the user's language: Qt's own (the buttons of message boxes, the colour
// dialog) and the program's, installed on the application before any window is made.
#include <QLocale>
#include <QStringList>

class QCoreApplication;

namespace dravik {

// Where the program's translations are: translations/ beside the program (the build tree) and
// ../share/dravik/translations from it (an install under any prefix).
QStringList translationDirs();

struct LoadedTranslations {
    QString program; // the file of the program's translation, empty when there is none
    QString qt;      // the file of Qt's own, empty when there is none
};

// Installs the translators, owned by app. No translation for the locale leaves the English
// texts, which are the sources.
LoadedTranslations loadTranslations(QCoreApplication &app,
                                    const QLocale &locale = QLocale::system(),
                                    const QStringList &dirs = translationDirs());

} // namespace dravik
