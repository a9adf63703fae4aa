// The server's reader of turn records reads back every record our writer
// makes, field by field and command by command, and nothing else.

#include "tools/server/TurnRecordReader.h"

#include "rules/archive/ServerTurn.h"

#include <gtest/gtest.h>

TEST(TurnRecordReader, ReadsEveryRecordOurWriterMakes) {
    // Negative ids and targets, a zero grid type and a large id check the sign and width of each
    // command field.
    ServerGameCommand a(4, 2, GridSlot(1, 2));
    ServerGameCommand b(-7, 0, GridSlot(-1, -1));
    ServerGameCommand c(123456, 3, GridSlot(7, 0));
    // The lists are empty, one command, three distinct, one pointer twice, and five with repeats
    // out of order; each becomes a separate record.
    const std::vector<std::vector<ServerGameCommand*>> lists = {
        {}, {&a}, {&a, &b, &c}, {&a, &a}, {&b, &a, &b, &c, &a}};
    for (const auto& list : lists) {
        // The size names the failing list, since each size appears once.
        SCOPED_TRACE(list.size());
        ServerTurn turn;
        turn.mBuildNumber = 1039;
        turn.mPlayer = 1;
        turn.mTaunt = 1;
        turn.mTurn = 17;
        turn.mComplete = 1;
        turn.mCommands = list;
        const std::string bytes = turn.toArchive();
        const std::optional<TurnRecord> read = readTurnRecord(bytes);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->mBuildNumber, 1039u);
        EXPECT_EQ(read->mPlayer, 1);
        EXPECT_EQ(read->mTaunt, 1);
        EXPECT_EQ(read->mTurn, 17);
        EXPECT_EQ(read->mComplete, 1);
        // ASSERT rather than EXPECT, so the loop below never indexes past the commands read back.
        ASSERT_EQ(read->mCommands.size(), list.size());
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(read->mCommands[i].mEntityId, list[i]->mEntityId);
            EXPECT_EQ(read->mCommands[i].mGridType, list[i]->mGridType);
            EXPECT_EQ(read->mCommands[i].mTarget, list[i]->mTarget);
        }
        // Any byte fewer is no record.
        for (size_t cut = 0; cut < bytes.size(); ++cut)
            ASSERT_FALSE(readTurnRecord(bytes.substr(0, cut)).has_value()) << cut;
    }
}
