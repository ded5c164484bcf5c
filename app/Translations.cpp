/*
 * Finds and installs one translator for Qt's texts and one for the program's, and reports which
 * files were taken.
 */
#include "app/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace dravik {

namespace {

// The first of dirs that holds a translation of name for the locale; it stays installed.
QString install(QCoreApplication &app, const QLocale &locale, const QString &name,
                const QStringList &dirs) {
    auto *translator = new QTranslator(&app);
    for (const QString &dir : dirs) {
        if (translator->load(locale, name, QStringLiteral("_"), dir) &&
            QCoreApplication::installTranslator(translator))
            return translator->filePath();
    }
    // No directory gave one: the unused translator goes now instead of staying with app, and the
    // empty path tells the caller.
    delete translator;
    return {};
}

} // namespace

QStringList translationDirs() {
    const QDir program(QCoreApplication::applicationDirPath());
    // For a program in /usr/bin the second is /usr/share/dravik/translations, once cleanPath has
    // folded the .. away.
    return {program.filePath(QStringLiteral("translations")),
            QDir::cleanPath(program.filePath(QStringLiteral("../share/dravik/translations")))};
}

LoadedTranslations loadTranslations(QCoreApplication &app, const QLocale &locale,
                                    const QStringList &dirs) {
    LoadedTranslations loaded;
    loaded.qt = install(app, locale, QStringLiteral("qtbase"),
                        {QLibraryInfo::path(QLibraryInfo::TranslationsPath)});
    // Qt asks the translator installed last first, so the program's texts win over Qt's where both
    // have one.
    loaded.program = install(app, locale, QStringLiteral("dravik"), dirs);
    return loaded;
}

} // namespace dravik
