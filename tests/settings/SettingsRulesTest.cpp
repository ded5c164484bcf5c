// The integer reading every stored number goes through.
#include "settings/SettingsRules.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace dravik::test {
namespace {

// The limit is on the value and not on the length: 24 digits that amount to 12 are accepted, while
// 2147483648, one past the maximum, is not. Text without a number gives nullopt and never 0, so
// callers can tell the two apart.
TEST(SettingsRules, ToInt32ReadsOnlyWholeNumbersIn32Bits) {
    struct Case {
        const char *text;
        std::optional<std::int32_t> value;
    };
    const Case cases[] = {
        {"0", 0},
        {"007", 7},
        {"-0", 0},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"000000000000000000000012", 12},
        {"99999999999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"--1", std::nullopt},
        {"1-", std::nullopt},
        {"1.0", std::nullopt},
        {".", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(toInt32(QString::fromLatin1(c.text)), c.value) << '"' << c.text << '"';
}

TEST(SettingsRules, RestartTimerWithZeroLeavesItStopped) {
    QTimer timer;
    timer.start(10000);
    // A QTimer started with interval 0 fires on every pass of the event loop, so zero has to stop
    // it instead.
    restartTimer(timer, 0);
    EXPECT_FALSE(timer.isActive());
    restartTimer(timer, 3000);
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.interval(), 3000);
}

} // namespace
} // namespace dravik::test
