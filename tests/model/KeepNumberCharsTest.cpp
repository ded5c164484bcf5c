/*
 * Checks the filter that reduces a text to its digits, minus signs and points, and the reading of
 * a slot number from a control's name.
 */
#include "model/KeepNumberChars.h"

#include <gtest/gtest.h>

using dravik::KeepNumberChars;
using dravik::slotFromName;

TEST(KeepNumberChars, KeepsDigitsMinusAndPointInOrder) {
    const struct {
        const char *in, *out;
    } cases[] = {
        {"", ""},       {"abc", ""},         {"16,711,680", "16711680"}, {"x0", "0"},
        {"15 x", "15"}, {"-1.5e3", "-1.53"}, {"Label_Edit_7", "7"},      {"LSize_24", "24"},
        {" 1", "1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KeepNumberChars(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(KeepNumberChars, ReadsSlotFromRowControlNames) {
    EXPECT_EQ(slotFromName("Im_1"), 1);
    EXPECT_EQ(slotFromName("ImType_24"), 24);
    EXPECT_EQ(slotFromName("Panel"), std::nullopt);
    // The filter would leave a lone minus here, which is not a number.
    EXPECT_EQ(slotFromName("a-b"), std::nullopt);
}
