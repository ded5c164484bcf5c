// No favourite is lost: one stored in another encoding than UTF-8 keeps its bytes through
// every rewrite of the list and opens by them, and one under another spelling of "Link" is
// still there after the program wrote its own list and started again.
#include "tests/links/LinksFixture.h"

namespace dravik::test {
namespace {

using FavouritesKept = LinksFixture;

const QStringList Commands = {"-", "Add Link", "Remove Link", "Change Label"};

TEST_F(FavouritesKept, BytesInAnotherEncodingSurviveAddRemoveAndARestart) {
    const QByteArray latin1 = "/srv/m\xfcsic \xe9t\xe9"; // "/srv/müsic été" in Latin-1
    writeStoreBytes("[HKEY_LOCAL_MACHINE\\Software\\Olmesta Corporation\\Dravik\\C]\n"
                    "\"Link1\"=\"" +
                    latin1 + "\"\n\"Link2\"=\"/srv/plain\"\n");
    start();
    const QString shown = QString::fromUtf8(latin1); // with replacement characters
    ASSERT_TRUE(shown.contains(QChar::ReplacementCharacter));
    EXPECT_EQ(captions('C'), QStringList({"/srv/plain", shown}) + Commands);

    const QString music = root('C') + "/Music";
    addFavorite('C', music);
    EXPECT_EQ(storedLinks('C'), StoredValues({{"Link1", latin1.toStdString()},
                                              {"Link2", "/srv/plain"},
                                              {"Link3", music.toStdString()}}));
    dialogs->answerYes = true;
    removeRow('C', 1); // /srv/plain
    EXPECT_EQ(storedLinks('C'),
              StoredValues({{"Link1", latin1.toStdString()}, {"Link2", music.toStdString()}}));
    EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();

    restart();
    EXPECT_EQ(captions('C'), QStringList({music, shown}) + Commands);
    choose('C', shown);
    EXPECT_EQ(launcher->folderBytes, QList<QByteArray>({latin1})) << "opened by its bytes";
    // Removing it asks with what it shows as, and takes exactly it.
    dialogs->answerYes = true;
    removeRow('C', 1);
    EXPECT_EQ(dialogs->questions.last(),
              lines({"You want delete ", shown, "From Favorite Links?"}));
    EXPECT_EQ(storedLinks('C'), StoredValues({{"Link1", music.toStdString()}}));
}

struct SpellingCase {
    const char *what;
    const char *name;
};

class FavouritesKeptSpelling : public LinksFixture,
                               public ::testing::WithParamInterface<SpellingCase> {};

TEST_P(FavouritesKeptSpelling, AnotherSpellingOfLinkIsReadAndSurvivesARestart) {
    writeStore(QStringLiteral("[HKEY_LOCAL_MACHINE\\Software\\Olmesta Corporation\\Dravik\\D]\n"
                              "\"%1\"=\"/srv/old\"\n")
                   .arg(QLatin1String(GetParam().name)));
    start();
    EXPECT_EQ(captions('D'), QStringList({"/srv/old"}) + Commands);
    const QString photos = root('D') + "/Photos";
    addFavorite('D', photos);
    EXPECT_EQ(captions('D'), QStringList({photos, "/srv/old"}) + Commands);
    restart();
    EXPECT_EQ(captions('D'), QStringList({photos, "/srv/old"}) + Commands)
        << "every favourite written is read back";
    EXPECT_EQ(storedLinks('D').size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Spellings, FavouritesKeptSpelling,
                         ::testing::Values(SpellingCase{"upper", "LINK1"},
                                           SpellingCase{"lower", "link1"},
                                           SpellingCase{"mixed", "lInK1"},
                                           SpellingCase{"upper_second", "LINK2"}),
                         caseName<SpellingCase>);

} // namespace
} // namespace dravik::test
