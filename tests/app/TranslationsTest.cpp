// The translations are chosen by the user's language: the program's from the first folder that
// has one, Qt's own from Qt's folder; a language without one keeps the English sources.
#include "app/Translations.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>

namespace dravik {
namespace {

class TranslationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QFile::copy(QStringLiteral(DRAVIK_PSEUDO_QM), dir.filePath("dravik_de.qm")));
    }
    // The translators go with their owner's children; deleting one uninstalls it.
    void TearDown() override { qDeleteAll(qApp->findChildren<QTranslator *>()); }

    QTemporaryDir dir;
    const QString missing = dir.filePath("nowhere");
};

TEST_F(TranslationsTest, TheUsersLanguageBringsTheProgramsAndQtsTexts) {
    const LoadedTranslations loaded =
        loadTranslations(*qApp, QLocale(QLocale::German, QLocale::Germany), {missing, dir.path()});
    EXPECT_EQ(loaded.program, dir.filePath("dravik_de.qm"));
    EXPECT_EQ(QCoreApplication::translate("window", "Exit"), "[!Exit!]");
    EXPECT_FALSE(loaded.qt.isEmpty()) << "Qt's German texts (qt6-translations-l10n)";
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Abbrechen");
}

TEST_F(TranslationsTest, ALanguageWithoutATranslationKeepsTheEnglishTexts) {
    for (const QLocale &locale : {QLocale(QLocale::French, QLocale::France), QLocale::c(),
                                  QLocale(QLocale::English, QLocale::UnitedStates)}) {
        const LoadedTranslations loaded = loadTranslations(*qApp, locale, {dir.path()});
        EXPECT_TRUE(loaded.program.isEmpty()) << locale.name().toStdString();
        EXPECT_EQ(QCoreApplication::translate("window", "Exit"), "Exit")
            << locale.name().toStdString();
    }
}

} // namespace
} // namespace dravik
