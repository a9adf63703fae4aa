#include "rules/core/NoCase.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

// The order of names without case: ASCII letters fold to lower case (so '_'
// sorts before every letter), other bytes by their unsigned value, a prefix
// first, and names equal but for case are neither before the other.
TEST(NoCase, LessFoldsAsciiLettersAndOrdersOtherBytesUnsigned) {
    const struct {
        std::string_view a, b;
        bool aFirst, bFirst;
    } cases[] = {
        {"apple", "Banana", true, false}, {"Zed", "adam", false, true},
        {"ALPHA", "alpha", false, false}, {"", "", false, false},
        {"", "a", true, false},           {"abc", "ABCD", true, false},
        {"_x", "Ax", true, false},        {"[", "a", true, false},
        {"z", "\x80", true, false},       {"x\xC1", "X\xE1", true, false},
        {"\xC1", "\xC1", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lessNoCase(c.a, c.b), c.aFirst) << c.a << " / " << c.b;
        EXPECT_EQ(lessNoCase(c.b, c.a), c.bFirst) << c.b << " / " << c.a;
        EXPECT_EQ(equalsNoCase(c.a, c.b), !c.aFirst && !c.bFirst) << c.a << " / " << c.b;
    }
}

} // namespace
