#pragma once
// A test name from a table row's description (its `what`): the words run together, each
// capitalised, so a failing row is named by what it checks.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace dravik::test {

template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case> &info) {
    std::string name;
    bool upper = true;
    for (const char *c = info.param.what; *c; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) {
            name += upper ? char(std::toupper(static_cast<unsigned char>(*c))) : *c;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

} // namespace dravik::test
