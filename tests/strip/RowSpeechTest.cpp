// What a screen reader says of a drive row: one line in the row's unit, and the exact figures.
#include "strip/RowSpeech.h"

#include <gtest/gtest.h>

namespace dravik {
namespace {

const NumberSeparators Comma{QStringLiteral("."), QStringLiteral(",")};

TEST(RowSpeech, SaysTheRowInItsUnitWithThePercentUsed) {
    const std::int64_t total = 270553174016, free = 84933558272;
    const struct {
        int unit;
        const char *label;
        const char *name;
    } cases[] = {
        {1, "System", "C: System, 84,933,558,272 bytes free of 270,553,174,016 bytes, 69 % used"},
        {2, "", "C:, 82,942,928 KB free of 264,212,084 KB, 69 % used"},
        {3, "Backup disk", "C: Backup disk, 80,998.95 MB free of 258,019.61 MB, 69 % used"},
        {4, " ", "C:, 79.1 GB free of 251.97 GB, 69 % used"},
    };
    for (const auto &c : cases) {
        const QString freeText = longinttostr(free, c.unit, Comma);
        const RowSpeech s = makeRowSpeech({'C',
                                           QString::fromUtf8(c.label),
                                           freeText,
                                           c.unit,
                                           free,
                                           free,
                                           total,
                                           "HDD",
                                           "ext4",
                                           {"/"},
                                           Comma});
        EXPECT_EQ(s.name, QString::fromUtf8(c.name)) << "unit " << c.unit;
        EXPECT_EQ(s.description, "HDD, ext4 file system, mounted at /, 84,933,558,272 bytes free "
                                 "of 270,553,174,016 bytes, 185,619,615,744 bytes used");
    }
}

// A label that looks like a place marker is said as it is written.
TEST(RowSpeech, SaysTheLabelLiterally) {
    const RowSpeech s =
        makeRowSpeech({'E', "50%1 %2", "1", 1, 1, 1, 4, "", "tmpfs", {"/media/a, b"}, Comma});
    EXPECT_EQ(s.name, "E: 50%1 %2, 1 bytes free of 4 bytes, 75 % used");
    EXPECT_EQ(s.description,
              "tmpfs file system, mounted at /media/a, b, 1 bytes free of 4 bytes, 3 bytes used");
    EXPECT_EQ(makeRowSpeech({'E', "", "0", 1, 0, 0, 0, "", "", {}, Comma}).description,
              "0 bytes free of 0 bytes, 0 bytes used")
        << "what is not known is left out";
}

// A label of megabytes is said by its beginning, not kept whole in a second copy.
TEST(RowSpeech, SaysALongLabelByItsBeginning) {
    const QString label = QString(1 << 20, QLatin1Char('x'));
    const RowSpeech s = makeRowSpeech({'D', label, "1", 1, 1, 1, 4, "", "", {}, Comma});
    EXPECT_EQ(s.name, "D: " + QString(200, QLatin1Char('x')) + QChar(0x2026) +
                          ", 1 bytes free of 4 bytes, 75 % used");
}

// Root's reserve is neither used nor free to the user: said apart, with the percent as df
// gives it (used of what the user could have), and every place the drive is mounted.
TEST(RowSpeech, SaysTheReserveAndEveryMountPoint) {
    const RowSpeech s = makeRowSpeech({'D',
                                       "Data",
                                       "450",
                                       1,
                                       450,
                                       500,
                                       1000,
                                       "HDD",
                                       "ext4",
                                       {"/srv/data", "/home/me/data"},
                                       Comma});
    EXPECT_EQ(s.name, "D: Data, 450 bytes free of 1,000 bytes, 53 % used");
    EXPECT_EQ(s.description, "HDD, ext4 file system, mounted at /srv/data and /home/me/data, 450 "
                             "bytes free of 1,000 bytes, 500 bytes used, 50 bytes reserved for "
                             "root");
}

// A drive at a low-space level says so first; one at no level is described as before.
TEST(RowSpeech, SaysTheLevelFirst) {
    const struct {
        alerts::AlertLevel level;
        const char *description;
    } cases[] = {
        {alerts::AlertLevel::None,
         "HDD, ext4 file system, 3 bytes free of 100 bytes, 97 bytes used"},
        {alerts::AlertLevel::Low,
         "low on space, HDD, ext4 file system, 3 bytes free of 100 bytes, 97 bytes used"},
        {alerts::AlertLevel::Critical, "critically low on space, HDD, ext4 file system, 3 bytes "
                                       "free of 100 bytes, 97 bytes used"},
    };
    for (const auto &c : cases) {
        RowSpeechSource source{'D', "Data", "3", 1, 3, 3, 100, "HDD", "ext4", {}, Comma};
        source.level = c.level;
        const RowSpeech s = makeRowSpeech(source);
        EXPECT_EQ(s.description, c.description) << int(c.level);
        EXPECT_EQ(s.name, "D: Data, 3 bytes free of 100 bytes, 97 % used") << int(c.level);
    }
}

} // namespace
} // namespace dravik
