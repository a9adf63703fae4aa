// Self-play over the content of tests/fixtures/rules/selfplay: 200 seeded
// games to their end or the turn cap with the invariants checked after
// every action, one seed giving one game, games saved before players had
// graveyards, and the invariant checks themselves.

#include "ActionsTestSupport.h"
#include "GameArchiveTestSupport.h"

#include "rules/game/Player.h"
#include "rules/game/SelfPlay.h"
#include "rules/seams/GamesList.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

inline const std::string cSelfPlayFixture = std::string(TARNWICK_FIXTURES_DIR) + "/rules/selfplay";

class SelfPlayTest : public ActionsGameTest {
protected:
    SelfPlayTest() : ActionsGameTest(cSelfPlayFixture) {}

    static SelfPlayOptions options(int32_t seed) {
        SelfPlayOptions chosen;
        chosen.mSeed = seed;
        chosen.mCivs = {0, 1};
        chosen.mMaxTurns = 40;
        chosen.mCheckInvariants = true;
        return chosen;
    }
};

// The 200 games in eight runs of 25 seeds, which the test runner can run side by
// side.
class SelfPlayGamesTest : public SelfPlayTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(SelfPlayGamesTest, KeepTheInvariantsToTheEnd) {
    int32_t wins[2] = {};
    int32_t attrition = 0;
    int32_t turnCaps = 0;
    int32_t actions = 0;
    const int32_t first = GetParam() * 25 + 1;
    for (int32_t seed = first; seed < first + 25; ++seed) {
        const SelfPlayResult result = SelfPlay(options(seed)).run();
        ASSERT_TRUE(result.mSetUp) << "seed " << seed;
        for (const std::string& problem : result.mProblems)
            ADD_FAILURE() << "seed " << seed << ": " << problem;
        EXPECT_FALSE(result.mActionCap) << "seed " << seed;
        EXPECT_TRUE(result.mWinner >= 0 || result.mReason == 2 || result.mTurnCap)
            << "seed " << seed;
        if (result.mWinner >= 0)
            ++wins[result.mWinner];
        attrition += result.mReason == 2 ? 1 : 0;
        turnCaps += result.mTurnCap ? 1 : 0;
        actions += result.mActions;
    }
    std::printf("seeds %d-%d: player 0 won %d, player 1 won %d (%d by attrition), %d at the "
                "turn cap, %d actions\n",
                first, first + 24, wins[0], wins[1], attrition, turnCaps, actions);
    // The games come to an end.
    EXPECT_GT(wins[0] + wins[1], 15);
}

INSTANTIATE_TEST_SUITE_P(Seeds, SelfPlayGamesTest, ::testing::Range(0, 8));

TEST_F(SelfPlayTest, OneSeedPlaysOneGame) {
    std::vector<SelfPlayTurn> turns[2];
    SelfPlayResult results[2];
    for (int run = 0; run < 2; ++run) {
        SelfPlay game(options(17));
        game.mOnTurn = [&](const SelfPlayTurn& turn) { turns[run].push_back(turn); };
        results[run] = game.run();
    }
    ASSERT_FALSE(results[0].mFinalBlob.empty());
    EXPECT_EQ(results[0].mFinalBlob, results[1].mFinalBlob);
    EXPECT_EQ(results[0].mTurns, results[1].mTurns);
    ASSERT_EQ(turns[0].size(), turns[1].size());
    for (size_t i = 0; i < turns[0].size(); ++i)
        EXPECT_EQ(turns[0][i].mActions, turns[1][i].mActions) << "turn " << i + 1;
    EXPECT_NE(SelfPlay(options(18)).run().mFinalBlob, results[0].mFinalBlob);
}

TEST_F(SelfPlayTest, InvariantsFindABrokenGame) {
    GameInvariants invariants;
    EXPECT_TRUE(invariants.check(*mGame).empty());

    Entity* soldier = unit("soldier", 0, 3, 1);
    ASSERT_TRUE(rack(0)->addEntityAt(soldier->mId, GridSlot(0, 0)));
    soldier->mHealth = 7;
    mGame->getPlayer(1)->mActionPoints = -1;
    // What the load refuses, self-play finds after the action that made it.
    Entity* fallen = unit("soldier", 1, 4, 2);
    fallen->mState = cStateDead;
    fallen->mPuppetUpgradeLevel = 9;
    const std::vector<std::string> problems = invariants.check(*mGame);
    const auto found = [&](const std::string& text) {
        for (const std::string& problem : problems)
            if (problem.find(text) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(found("is in two slots"));
    EXPECT_TRUE(found("does not name its grid and slot"));
    EXPECT_TRUE(found("has health 7"));
    EXPECT_TRUE(found("player 1 has -1 action points"));
    EXPECT_TRUE(found("entity " + std::to_string(fallen->mId) + " is in the board in state 10"));
    EXPECT_TRUE(found("entity " + std::to_string(fallen->mId) + " has upgrade level 9"));
}

TEST_F(SelfPlayTest, HealthAboveTheMaximumOnlyAfterAnItemLeft) {
    // Drawn from the chest: the check loads the game's blob too.
    Entity* soldier = drawUnit("soldier", 0, 3, 1);
    Entity* watch = drawInto("watch", 0, soldier->mInventory, GridSlot(0, 0), cStateEquipped);
    ASSERT_NE(watch, nullptr);
    GameInvariants invariants;
    soldier->mHealth = 550;
    EXPECT_TRUE(invariants.check(*mGame).empty()) << "the watch raises the maximum to 600";
    ASSERT_TRUE(soldier->removeEquippedItem(watch->mId));
    EXPECT_TRUE(invariants.check(*mGame).empty()) << "the item left: 550 of 500 is allowed";
    soldier->mHealth = 500;
    EXPECT_TRUE(invariants.check(*mGame).empty());
    soldier->mHealth = 550;
    EXPECT_FALSE(invariants.check(*mGame).empty()) << "back at the maximum, the allowance ends";
}

TEST_F(SelfPlayTest, GamesSavedBeforeGraveyardsPlayOnPastItemsLeavingUnits) {
    // Games whose players were saved without graveyards (and without
    // victory pools, which their settings leave off) load, play and load on
    // once gear or a buff has left a unit.
    SettingsManager& settings = SettingsManager::instance();
    const bool pools = settings.mUseVictoryHealthPool;
    settings.mUseVictoryHealthPool = false;
    int32_t itemsGone = 0;
    for (int32_t seed = 1; seed <= 40 && itemsGone == 0; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Game* game = new Game();
        const bool setUp = SelfPlay::setUpNewGame(*game, seed, {0, 1});
        std::vector<uint8_t> blob = archive_test::archiveOf(*game, {{cArchivePlayer, 0}});
        game->release();
        ASSERT_TRUE(setUp);
        SelfPlay play(options(seed));
        SelfPlayResult result;
        for (int32_t turnCount = 1; turnCount <= 30;) {
            SelfPlayTurn turn;
            blob = play.playTurn(blob, (turnCount - 1) % 2, turnCount, turn, result);
            for (const std::string& problem : result.mProblems)
                ADD_FAILURE() << "turn " << turnCount << ": " << problem;
            ASSERT_FALSE(blob.empty()) << "turn " << turnCount;
            if (turn.mGameOver || result.mReason != 0)
                break;
            turnCount = turn.mNextTurn;
        }
        Game* last = new Game();
        last->mCurrentPlayer = 0;
        ASSERT_TRUE(archive_test::load(*last, blob));
        for (const Player* player : last->mPlayers)
            EXPECT_EQ(player->mGraveyard, nullptr);
        for (const Entity* entity : last->mEntities) {
            const ProtoEntity* proto = entity->getProto();
            if (proto != nullptr && (proto->mType == cEntityGear || proto->mType == cEntityBuff) &&
                entity->mState == cStateDead)
                ++itemsGone;
        }
        last->release();
    }
    settings.mUseVictoryHealthPool = pools;
    EXPECT_GT(itemsGone, 0) << "no game took an item off a unit";
}

// A games list installed by the process (the service client's, say) is never
// asked: the whole game, set-up included, looks up its own record.
class RefusingGamesList : public GamesList {
public:
    GameRecord* findGame(int64_t) override {
        ++mLookups;
        return nullptr;
    }
    std::string getNickname() const override { return {}; }
    int mLookups = 0;
};

TEST_F(SelfPlayTest, AFinishedGameHasNoFurtherTurn) {
    // The first seed whose game the rules end, as each player opens its
    // last state: no turn ends on it, and nothing of it changes.
    std::vector<uint8_t> finished;
    for (int32_t seed = 1; seed <= 20 && finished.empty(); ++seed) {
        const SelfPlayResult result = SelfPlay(options(seed)).run();
        if (result.mProblems.empty() && result.mWinner >= 0)
            finished = result.mFinalBlob;
    }
    ASSERT_FALSE(finished.empty()) << "no game of the first 20 seeds ended";
    for (int32_t opener = 0; opener < 2; ++opener) {
        SCOPED_TRACE("opened by player " + std::to_string(opener));
        Game* game = new Game();
        game->mCurrentPlayer = opener;
        ASSERT_TRUE(archive_test::load(*game, finished));
        ASSERT_TRUE(game->mGameOver);
        const std::vector<uint8_t> before = game->saveToBuffer();
        EXPECT_FALSE(game->finishTurn(1));
        EXPECT_EQ(game->saveToBuffer(), before);
        const int32_t turnCount = game->mTurnCount;
        game->release();
        // Played on as the bot plays a state sent to it: refused too.
        SelfPlay play(options(3));
        SelfPlayTurn turn;
        SelfPlayResult result;
        EXPECT_TRUE(play.playTurn(finished, opener, turnCount - 1, turn, result).empty());
    }
}

TEST_F(SelfPlayTest, NeverAsksTheProcessGamesList) {
    RefusingGamesList installed;
    GamesList* previous = &gamesList();
    setGamesList(&installed);
    SelfPlayOptions chosen = options(5);
    chosen.mMaxTurns = 2;
    const SelfPlayResult result = SelfPlay(chosen).run();
    setGamesList(previous);
    EXPECT_TRUE(result.mSetUp);
    EXPECT_EQ(installed.mLookups, 0);
}

} // namespace
