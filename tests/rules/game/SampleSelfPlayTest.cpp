// Self-play on the sample content: seeded games of its civs, the
// invariants checked after every action, play every kind of drop the
// content offers on both sides, teleport and send trains.

#include "ActionsTestSupport.h"
#include "SampleEndingSupport.h"

#include "content/settings/ProtoCiv.h"
#include "rules/game/Player.h"
#include "rules/game/SelfPlay.h"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace {

class SampleSelfPlayTest : public ActionsGameTest {
protected:
    SampleSelfPlayTest() : ActionsGameTest(std::string(TARNWICK_SOURCE_DIR)) {}

    // The drops of each civ over games of seeds first.. (count of them),
    // the civs swapping sides from one game to the next.
    struct Totals {
        std::map<int32_t, std::array<int32_t, cActionTypeCount>> mByCiv;
        int32_t mTeleports = 0;
        int32_t mTrains = 0;
    };
    Totals play(int32_t first, int32_t count) {
        Totals totals;
        const std::array<int32_t, 2> civs = {SettingsManager::instance().mCivs[0]->mId,
                                             SettingsManager::instance().mCivs[1]->mId};
        for (int32_t seed = first; seed < first + count; ++seed) {
            SelfPlayOptions options;
            options.mSeed = seed;
            options.mCivs = seed % 2 == 0 ? civs : std::array<int32_t, 2>{civs[1], civs[0]};
            options.mMaxTurns = 30;
            options.mCheckInvariants = true;
            SelfPlay game(options);
            game.mOnTurn = [&](const SelfPlayTurn& turn) {
                auto& counts = totals.mByCiv[options.mCivs[static_cast<size_t>(turn.mPlayer)]];
                for (size_t type = 0; type < counts.size(); ++type)
                    counts[type] += turn.mActions[type];
            };
            const SelfPlayResult result = game.run();
            EXPECT_TRUE(result.mSetUp) << "seed " << seed;
            for (const std::string& problem : result.mProblems)
                ADD_FAILURE() << "seed " << seed << ": " << problem;
            totals.mTeleports += result.mTeleports;
            totals.mTrains += result.mTrains;
        }
        return totals;
    }
};

} // namespace

TEST_F(SampleSelfPlayTest, BothCivsPlayEveryKindOfDrop) {
    const Totals totals = play(1, 12);
    ASSERT_EQ(totals.mByCiv.size(), 2u);
    for (const auto& [civ, counts] : totals.mByCiv)
        for (int32_t type : {cActionDeploy, cActionMove, cActionAttack, cActionHeal, cActionEquip,
                             cActionCastPower, cActionAllyAbility})
            EXPECT_GT(counts[static_cast<size_t>(type)], 0)
                << "civ " << civ << " never played " << cActionTypeNames[type];
}

TEST_F(SampleSelfPlayTest, UnitsTeleportAndSendTrains) {
    // A third of the games fall on the board with Teleporter and SendTrain
    // squares.
    const Totals totals = play(1, 12);
    EXPECT_GT(totals.mTeleports, 0);
    EXPECT_GT(totals.mTrains, 0);
}

TEST_F(SampleSelfPlayTest, EveryCivPlaysWholeGamesFromBothSeats) {
    // Each civ against every other, from both seats: every game clean under
    // the invariants, every civ in a game that ends by the rules (random
    // drops may also run into the turn cap), and every civ playing each kind
    // of drop its tiles offer.
    const auto& civs = SettingsManager::instance().mCivs;
    ASSERT_EQ(civs.size(), 4u);
    std::map<int32_t, std::array<int32_t, cActionTypeCount>> byCiv;
    std::map<int32_t, int32_t> endedByTheRules;
    int32_t seed = 40;
    for (const auto& firstCiv : civs)
        for (const auto& secondCiv : civs) {
            if (firstCiv == secondCiv)
                continue;
            const ProtoCiv* first = firstCiv.get();
            const ProtoCiv* second = secondCiv.get();
            SelfPlayOptions options;
            options.mSeed = ++seed;
            options.mCivs = {first->mId, second->mId};
            options.mCheckInvariants = true;
            SelfPlay game(options);
            game.mOnTurn = [&](const SelfPlayTurn& turn) {
                auto& counts = byCiv[options.mCivs[static_cast<size_t>(turn.mPlayer)]];
                for (size_t type = 0; type < counts.size(); ++type)
                    counts[type] += turn.mActions[type];
            };
            const SelfPlayResult result = game.run();
            const std::string road = first->mName + " against " + second->mName;
            ASSERT_TRUE(result.mSetUp) << road;
            for (const std::string& problem : result.mProblems)
                ADD_FAILURE() << road << ": " << problem;
            if (result.mWinner >= 0 || result.mReason != 0)
                for (const int32_t civ : options.mCivs)
                    ++endedByTheRules[civ];
        }
    ASSERT_EQ(byCiv.size(), 4u);
    for (const auto& [civ, counts] : byCiv) {
        EXPECT_GT(endedByTheRules[civ], 0) << "civ " << civ << " never played a game to its end";
        for (int32_t type : {cActionDeploy, cActionMove, cActionAttack, cActionHeal, cActionEquip,
                             cActionCastPower})
            EXPECT_GT(counts[static_cast<size_t>(type)], 0)
                << "civ " << civ << " never played " << cActionTypeNames[type];
    }
}

TEST_F(SampleSelfPlayTest, AnEndingLeavesTheFirstCrystalAttackAfterTheReplyTheWin) {
    const SelfPlayEnding ending = firstSampleEnding();
    ASSERT_FALSE(ending.mBlob.empty());
    ASSERT_EQ(ending.mTurnCount % 2, 0) << "player 1 to move";

    // Player 1's turn: the game goes on; the first drop it can make, then
    // the turn's end.
    // Opened as a local game, whose player to move plays without a record.
    const auto open = [&](const std::vector<uint8_t>& blob, int32_t player) {
        Game* game = new Game();
        game->mCurrentPlayer = player;
        game->mFlags |= cGameLocal;
        EXPECT_TRUE(game->loadFromBuffer(blob.data(), static_cast<int32_t>(blob.size()), -1, true));
        return game;
    };
    Game* reply = open(ending.mBlob, 1);
    EXPECT_EQ(reply->mTurnCount, ending.mTurnCount);
    EXPECT_FALSE(reply->mGameOver);
    EXPECT_EQ(reply->getWinner(nullptr), -1);
    const std::vector<SelfPlay::Drop> replies = SelfPlay::legalDrops(*reply);
    ASSERT_FALSE(replies.empty());
    const SelfPlay::Drop& drop = replies.front();
    ASSERT_TRUE(reply->dropEntity(drop.mEntityId, drop.mGridType, GridSlot(drop.mX, drop.mY)));
    ASSERT_TRUE(reply->finishTurn(0));
    const std::vector<uint8_t> next = reply->saveToBuffer();
    reply->release();

    // Player 0's turn: every crystal attack aims at a crystal of player 1,
    // and the first one takes the last of its victory health.
    Game* win = open(next, 0);
    const std::vector<SelfPlay::Drop> attacks = SelfPlay::crystalAttacks(*win);
    ASSERT_FALSE(attacks.empty());
    for (const SelfPlay::Drop& attack : attacks) {
        const Entity* target =
            win->getEntity(win->mGameBoard->getEntityIdAt(GridSlot(attack.mX, attack.mY)));
        ASSERT_NE(target, nullptr);
        EXPECT_TRUE(target->isVictoryUnit());
        EXPECT_EQ(target->mOwner, 1);
        EXPECT_EQ(attack.mKind, cActionAttack);
    }
    const SelfPlay::Drop& attack = attacks.front();
    ASSERT_TRUE(win->dropEntity(attack.mEntityId, attack.mGridType, GridSlot(attack.mX, attack.mY)));
    EXPECT_LT(win->getPlayer(1)->getVictoryHealth(), 1);
    ASSERT_TRUE(win->finishTurn(0));
    EXPECT_TRUE(win->mGameOver);
    int32_t reason = 0;
    EXPECT_EQ(win->getWinner(&reason), 0);
    EXPECT_EQ(reason, 1);
    // The won game is one the rules reach, as the loser's client loads it.
    const std::vector<uint8_t> won = win->saveToBuffer();
    win->release();
    Game* seen = open(won, 1);
    EXPECT_EQ(GameInvariants::problems(*seen), std::vector<std::string>());
    seen->release();
}
