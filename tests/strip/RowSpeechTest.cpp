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
        const RowSpeech s = makeRowSpeech({'C', QString::fromUtf8(c.label), freeText, c.unit, free,
                                           total, "HDD", "ext4", "/", Comma});
        EXPECT_EQ(s.name, QString::fromUtf8(c.name)) << "unit " << c.unit;
        EXPECT_EQ(s.description, "HDD, ext4 file system, mounted at /, 84,933,558,272 bytes free "
                                 "of 270,553,174,016 bytes");
    }
}

// A label that looks like a place marker is said as it is written.
TEST(RowSpeech, SaysTheLabelLiterally) {
    const RowSpeech s =
        makeRowSpeech({'E', "50%1 %2", "1", 1, 1, 4, "", "tmpfs", "/media/a, b", Comma});
    EXPECT_EQ(s.name, "E: 50%1 %2, 1 bytes free of 4 bytes, 75 % used");
    EXPECT_EQ(s.description, "tmpfs file system, mounted at /media/a, b, 1 bytes free of 4 bytes");
    EXPECT_EQ(makeRowSpeech({'E', "", "0", 1, 0, 0, "", "", "", Comma}).description,
              "0 bytes free of 0 bytes")
        << "what is not known is left out";
}

TEST(RowSpeech, PercentUsedRoundsAsTheBarsShare) {
    const struct {
        std::int64_t free, total;
        int percent;
    } cases[] = {{0, 0, 0},    {0, 10, 100}, {10, 10, 0}, {1, 200, 100},
                 {3, 200, 99}, {1, 3, 67},   {2, 3, 33},  {INT64_MAX / 2, INT64_MAX, 50}};
    for (const auto &c : cases)
        EXPECT_EQ(percentUsed(c.free, c.total), c.percent) << c.free << " of " << c.total;
}

} // namespace
} // namespace dravik
