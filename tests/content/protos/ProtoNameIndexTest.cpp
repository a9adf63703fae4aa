/*
 * Checks that ProtoNameIndex maps each name to the position of its first occurrence in the list
 * given to assign. It returns -1 for anything absent, compares names byte for byte, and is fully
 * replaced by a later assign.
 */
#include "content/protos/ProtoNameIndex.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

TEST(ProtoNameIndexTest, FindsTheFirstPositionOfEachNameExactly) {
    ProtoNameIndex index;
    EXPECT_EQ(index.find("knight"), -1) << "nothing indexed";

    std::vector<std::string> owned;
    for (int i = 0; i < 3000; ++i)
        owned.push_back("proto" + std::to_string(i));
    owned.push_back("proto17"); // a later duplicate
    owned.push_back("");
    std::vector<std::string_view> names(owned.begin(), owned.end());
    index.assign(names);
    // Clearing the backing strings leaves the string_views dangling, so the lookups below pass
    // only if assign copied every name.
    owned.clear(); // the index keeps its own copies

    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(index.find("proto" + std::to_string(i)), i);
    const struct {
        std::string_view name;
        int32_t position;
    } cases[] = {
        {"proto17", 17}, {"", 3001},    {"Proto17", -1},  {"proto3000", -1},
        {"proto1", 1},   {"proto", -1}, {"proto17 ", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(index.find(c.name), c.position) << '"' << c.name << '"';

    index.assign({});
    EXPECT_EQ(index.find("proto1"), -1) << "assign replaces what was indexed";
}
