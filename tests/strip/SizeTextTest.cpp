#include "strip/SizeText.h"

#include <gtest/gtest.h>

using namespace dravik;

TEST(SizeText, FormatsInTheChosenUnitWithAtMostTwoDecimals) {
    const NumberSeparators pointComma{QStringLiteral("."), QStringLiteral(",")};
    const struct {
        std::int64_t value;
        int unit;
        const char *text;
    } cases[] = {
        {0, 1, "0"},
        {0, 2, "0"},
        {0, 3, "0"},
        {0, 4, "0"},
        {999, 5, "0"},
        {999, 0, "0"},
        {1024, 2, "1"},
        {1536, 2, "1.5"},
        {1234567, 2, "1,205.63"},
        {1048575, 3, "1"},
        {10737418, 4, "0.01"},
        {5368709, 3, "5.12"},
        {5000000000, 4, "4.66"},
        {80026361856, 1, "80,026,361,856"},
        {80026361856, 2, "78,150,744"},
        {80026361856, 3, "76,319.09"},
        {80026361856, 4, "74.53"},
        {1234567890123456, 1, "1,234,567,890,123,456"},
        // Beyond the table: halves away from zero, groups, negatives, the largest count.
        {1152, 2, "1.13"}, // 1.125: the half goes up, not to the even 1.12
        {1029, 2, "1"},    // 1.0048828125
        {5, 1, "5"},
        {999, 1, "999"},
        {1000, 1, "1,000"},
        {123456, 1, "123,456"},
        {-1536, 2, "-1.5"},
        {-1152, 2, "-1.13"},
        {-1, 2, "0"}, // -0.0009765625 rounds to zero: no minus sign
        {999999999999999999, 1, "999,999,999,999,999,999"},
        {INT64_MAX, 4, "8,589,934,592"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(longinttostr(c.value, c.unit, pointComma), QString::fromLatin1(c.text))
            << c.value << " unit " << c.unit;
}

// Counts of 16 digits and more, where a double or a 15-digit detour loses bytes: every text
// is the exact quotient rounded once to two decimals.
TEST(SizeText, IsExactToTheByteUpToTheLargestCount) {
    const NumberSeparators pointComma{QStringLiteral("."), QStringLiteral(",")};
    const struct {
        std::int64_t value;
        const char *text[4]; // units 1 to 4
    } cases[] = {
        {0, {"0", "0", "0", "0"}},
        {1, {"1", "0", "0", "0"}},
        {999, {"999", "0.98", "0", "0"}},
        {999999999999999, // 10^15 - 1
         {"999,999,999,999,999", "976,562,500,000", "953,674,316.41", "931,322.57"}},
        {1000000000000000, // 10^15
         {"1,000,000,000,000,000", "976,562,500,000", "953,674,316.41", "931,322.57"}},
        {1125899906842624, // 1 PiB
         {"1,125,899,906,842,624", "1,099,511,627,776", "1,073,741,824", "1,048,576"}},
        {9007199254740993, // 2^53 + 1, the first count a double cannot hold
         {"9,007,199,254,740,993", "8,796,093,022,208", "8,589,934,592", "8,388,608"}},
        {4611686018427387904, // 2^62
         {"4,611,686,018,427,387,904", "4,503,599,627,370,496", "4,398,046,511,104",
          "4,294,967,296"}},
        {4611686018427388416, // 2^62 + 512: half a Kbyt past 2^62
         {"4,611,686,018,427,388,416", "4,503,599,627,370,496.5", "4,398,046,511,104",
          "4,294,967,296"}},
        {INT64_MAX, // 2^63 - 1
         {"9,223,372,036,854,775,807", "9,007,199,254,740,992", "8,796,093,022,208",
          "8,589,934,592"}},
    };
    for (const auto &c : cases)
        for (int unit = 1; unit <= 4; ++unit)
            EXPECT_EQ(longinttostr(c.value, unit, pointComma).toStdString(), c.text[unit - 1])
                << c.value << " unit " << unit;

    // Rounded once: a third decimal just under a half never climbs through a 15-digit step.
    EXPECT_EQ(longinttostr(104857600000466100, 3, pointComma).toStdString(), "100,000,000,000.44")
        << "100000000000.4445076 Mbyt";
    EXPECT_EQ(longinttostr(5368709120477809743, 4, pointComma).toStdString(), "5,000,000,000.44")
        << "5000000000.444995 Gbyt";
    EXPECT_EQ(longinttostr(-INT64_MAX, 1, pointComma).toStdString(), "-9,223,372,036,854,775,807");
}

TEST(SizeText, UsesTheLocaleSeparators) {
    const NumberSeparators commaBlank{QStringLiteral(","), QStringLiteral(" ")};
    EXPECT_EQ(longinttostr(1234567, 2, commaBlank), QStringLiteral("1 205,63"));
    EXPECT_EQ(longinttostr(80026361856, 1, commaBlank), QStringLiteral("80 026 361 856"));
}
