// Self-play on the sample content: seeded games of its civs, the
// invariants checked after every action, play every kind of drop the
// content offers on both sides, teleport and send trains.

#include "ActionsTestSupport.h"

#include "content/settings/ProtoCiv.h"
#include "rules/game/SelfPlay.h"

#include <array>
#include <map>
#include <string>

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
