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
        {1234567890123456, 1, "1,234,567,890,123,460"},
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
        {999999999999999999, 1, "1,000,000,000,000,000,000"},
        {INT64_MAX, 4, "8,589,934,592"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(longinttostr(c.value, c.unit, pointComma), QString::fromLatin1(c.text))
            << c.value << " unit " << c.unit;
}

TEST(SizeText, UsesTheLocaleSeparators) {
    const NumberSeparators commaBlank{QStringLiteral(","), QStringLiteral(" ")};
    EXPECT_EQ(longinttostr(1234567, 2, commaBlank), QStringLiteral("1 205,63"));
    EXPECT_EQ(longinttostr(80026361856, 1, commaBlank), QStringLiteral("80 026 361 856"));
}
