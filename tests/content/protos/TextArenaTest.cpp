/*
 * Checks that TextArena::keep returns a ProtoText holding its own null-terminated copy of the
 * text. It also checks that a ProtoText made from a literal or by default compares, sizes and
 * prints like the same characters kept in the arena.
 */
#include "content/protos/TextArena.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// Texts kept across many blocks, and one longer than a block, all read back
// whole and null-terminated after the arena has grown past them.
TEST(TextArenaTest, KeptTextsStayWholeAsTheArenaGrows) {
    TextArena arena;
    std::vector<std::string> sources;
    for (int i = 0; i < 20000; ++i) {
        sources.push_back("Art/Units/proto" + std::to_string(i) + ".png");
        if (i == 7000)
            sources.push_back(std::string(200000, 'x'));
    }
    std::vector<ProtoText> kept;
    for (const std::string& source : sources)
        kept.push_back(arena.keep(source));
    for (size_t i = 0; i < sources.size(); ++i) {
        EXPECT_EQ(kept[i], sources[i]);
        EXPECT_EQ(std::strlen(kept[i].c_str()), sources[i].size());
        // A pointer equal to the source's would mean keep handed back a view of the caller's
        // string rather than arena storage.
        EXPECT_NE(kept[i].data(), sources[i].data()) << "a copy, not a view of the source";
    }
}

TEST(TextArenaTest, EmptyTextsAndLiterals) {
    TextArena arena;
    const ProtoText empty = arena.keep("");
    EXPECT_TRUE(empty.empty());
    EXPECT_STREQ(empty.c_str(), "");
    // A default ProtoText still yields a valid empty C string, so c_str can be read without first
    // checking for emptiness.
    EXPECT_TRUE(ProtoText().empty());
    EXPECT_STREQ(ProtoText().c_str(), "");

    const ProtoText literal = "Units/Knight";
    EXPECT_EQ(literal.size(), 12u);
    EXPECT_EQ(literal, std::string("Units/Knight"));
    // Equality compares characters, not storage: a literal and an arena copy of the same text are
    // equal.
    EXPECT_EQ(literal, arena.keep("Units/Knight"));
    EXPECT_FALSE(literal == "Units/Knigh");
    EXPECT_EQ(literal.str(), "Units/Knight");
}
