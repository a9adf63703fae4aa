// Self-play on the sample content: seeded games of both civs, the
// invariants checked after every action, play every kind of drop the
// content offers on both sides, teleport and send trains.

#include "ActionsTestSupport.h"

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
