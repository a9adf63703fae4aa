/*
 * Tests how GameScene::setGame binds a game and fills the scene from it. The checks cover the
 * one-line console report, with a games-viewed count shared across scenes. They also cover the
 * name labels and the tally's side for local and online games, and puzzle scripts with their
 * dialog layer, built through installable factories. The rest covers the health text rules and
 * hiding the turn markers. Every bind goes through bind, which captures stdout around setGame and
 * keeps only the first printed line; tests unbind with a null game before they end. TearDown
 * removes both factories so no lambda capturing a test's locals outlives that test.
 */
#include "EntityViewTestSupport.h"
#include "FakeGamesList.h"

#include "content/settings/ProtoPuzzle.h"
#include "content/settings/PuzzleCategory.h"
#include "rules/seams/PuzzleScript.h"

#include "platform/render/CCLabelBMFont.h"
#include "platform/render/CCLabelTTF.h"

#include <cstdio>
#include <string>

using namespace cocos2d;

namespace {

// A script that notes its start.
class StartedScript : public PuzzleScript {
public:
    // Holds a pointer to the test's counter, so the test can read how many times a bind started
    // the script.
    explicit StartedScript(int* starts) : mStarts(starts) {}
    void start() override { ++*mStarts; }

private:
    int* mStarts;
};

class GameSceneBindingTest : public EntityViewTest {
protected:
    void TearDown() override {
        setPuzzleScriptFactory(nullptr);
        GameScene::setDialogManagerFactory(nullptr);
        EntityViewTest::TearDown();
    }

    // Binds the game and returns the first line the bind printed.
    std::string bind(GameScene* scene, Game* game) {
        testing::internal::CaptureStdout();
        scene->setGame(game);
        const std::string printed = testing::internal::GetCapturedStdout();
        // When nothing is printed, find returns npos and npos + 1 wraps to 0, so substr yields an
        // empty string. Otherwise the line is kept with its newline.
        return printed.substr(0, printed.find('\n') + 1);
    }

    // A crystal of that health for a player, its victory unit.
    void crystal(int32_t owner, int32_t health, GridSlot slot) {
        // The crystal is listed among the player's victory unit ids, so getVictoryMaxHealth has a
        // unit to draw from.
        Entity* unit = make("crystal", owner, slot);
        unit->mHealth = health;
        mGame->getPlayer(owner)->mVictoryUnitIds.push_back(unit->mId);
    }
};

std::string text(CCLabelTTF* label) {
    // A missing label reads "(none)", so it is never mistaken for a label with empty text.
    return label != nullptr ? label->getString() : "(none)";
}

} // namespace

TEST_F(GameSceneBindingTest, ANullBindPrintsNothingAndEachBindCountsOneMore) {
    EXPECT_EQ(bind(mBoardScene, nullptr), "");
    mGame->mGameID = 42;
    // The viewed count is static across scenes and tests, so the expectation is built from its
    // value before the bind: each non-null bind adds one, and null binds add nothing.
    const int32_t before = GameScene::gamesViewed();
    char expected[96];
    std::snprintf(expected, sizeof expected,
                  "GameScene::setGame -- gameID: 42 (total games viewed: %d)\n", before + 1);
    EXPECT_EQ(bind(mBoardScene, mGame), expected);
    EXPECT_EQ(bind(mBoardScene, nullptr), "");
    GameScene* other = enter();
    std::snprintf(expected, sizeof expected,
                  "GameScene::setGame -- gameID: 42 (total games viewed: %d)\n", before + 2);
    EXPECT_EQ(bind(other, mGame), expected) << "the count spans scenes";
    bind(other, nullptr);
}

TEST_F(GameSceneBindingTest, ALocalGameNamesYouAndOpponentAndPlacesTheTally) {
    for (int32_t local : {0, 1}) {
        mGame->mCurrentPlayer = local;
        bind(mBoardScene, mGame);
        EXPECT_EQ(text(mBoardScene->mLocalNameLabel), "You");
        EXPECT_EQ(text(mBoardScene->mOpponentNameLabel), "Opponent");
        // The tally moves with the local side: x 128 when player 0 is current, and 353 when player
        // 1 is.
        EXPECT_EQ(mBoardScene->mScoreTallyBackground->getPosition().x, local == 0 ? 128 : 353);
        EXPECT_TRUE(mBoardScene->mJustBound);
        EXPECT_EQ(mBoardScene->getPuzzleScript(), nullptr) << "puzzle index -1: no script";
        EXPECT_EQ(mBoardScene->mPuzzleDialogManager, nullptr);
        // The local name sits on the current player's side.
        const float nameX = mBoardScene->mLocalNameLabel->getPosition().x;
        // Comparing against half the window width checks the side without fixing an exact
        // position.
        const float middle = director()->getWinSize().width / 2;
        EXPECT_EQ(nameX < middle, local == 0);
        bind(mBoardScene, nullptr);
    }
}

TEST_F(GameSceneBindingTest, ATutorialGetsItsDialogLayerAndAStartedScript) {
    int starts = 0;
    setPuzzleScriptFactory([&starts](const ProtoPuzzle&) { return new StartedScript(&starts); });
    GameScene::setDialogManagerFactory([] { return CCNode::node(); });
    auto category = std::make_unique<PuzzleCategory>();
    // Only the first puzzle carries a script node list; the second has none.
    category->mPuzzles.push_back(std::make_unique<ProtoPuzzle>("Scripted"));
    category->mPuzzles.back()->mScript = std::make_unique<PuzzleScriptNodeList>();
    category->mPuzzles.push_back(std::make_unique<ProtoPuzzle>("Unscripted"));
    SettingsManager::instance().mPuzzleCategories.push_back(std::move(category));

    struct Case {
        int32_t index;
        bool scripted;
    };
    // The indices cover a scripted puzzle, an unscripted one, one past the category's end, and -1.
    // Only index 0 yields a script, a single start and a dialog layer.
    for (const Case& c : {Case{0, true}, Case{1, false}, Case{5, false}, Case{-1, false}}) {
        SCOPED_TRACE(c.index);
        starts = 0;
        mGame->mPuzzleCategory = 0;
        mGame->mPuzzleIndex = c.index;
        bind(mBoardScene, mGame);
        EXPECT_EQ(text(mBoardScene->mLocalNameLabel), "You");
        EXPECT_EQ(mBoardScene->getPuzzleScript() != nullptr, c.scripted);
        EXPECT_EQ(starts, c.scripted ? 1 : 0);
        CCNode* dialogs = mBoardScene->mPuzzleDialogManager;
        ASSERT_EQ(dialogs != nullptr, c.scripted);
        if (dialogs != nullptr) {
            EXPECT_EQ(dialogs->getParent(), mBoardScene);
            EXPECT_EQ(dialogs->getZOrder(), 10001);
        }
        bind(mBoardScene, nullptr);
    }
}

TEST_F(GameSceneBindingTest, AnOnlineGameTakesItsNamesFromItsRecordOrStopsWithoutOne) {
    FakeGamesList games;
    // Clearing the local flag makes the bind look the game up by id in the games list;
    // FakeGamesList installs itself when it is constructed.
    mGame->mFlags &= ~cGameLocal;
    mGame->mGameID = 7;
    bind(mBoardScene, mGame);
    EXPECT_EQ(text(mBoardScene->mLocalNameLabel), "You") << "built, never named";
    EXPECT_EQ(text(mBoardScene->mOpponentNameLabel), "?");
    EXPECT_FALSE(mBoardScene->mJustBound) << "no record: no replay armed";
    bind(mBoardScene, nullptr);

    games.add(7, {"Bram", "Ada"});
    // A fresh scene is entered for the second bind, so its labels start from their built text.
    GameScene* scene = enter();
    bind(scene, mGame);
    // The record's player whose name equals the nickname Ada is the local one, and the other
    // becomes the opponent.
    EXPECT_EQ(text(scene->mLocalNameLabel), "Ada");
    EXPECT_EQ(text(scene->mOpponentNameLabel), "Bram");
    EXPECT_TRUE(scene->mJustBound);
    bind(scene, nullptr);
}

TEST_F(GameSceneBindingTest, HealthTextRoundsUpAnyHealthLeftAndFallsBackToTheScore) {
    crystal(0, 4500, GridSlot(0, 0));
    bind(mBoardScene, mGame);
    const int32_t maximum = mGame->getPlayer(0)->getVictoryMaxHealth();
    ASSERT_GT(maximum, 0);
    struct Case {
        float fraction;
        const char* shown;
    };
    // Any health left rounds up: 0.004 shows 1% and 0.996 shows 100%, while exactly 0 stays 0% and
    // 0.5 shows 50%.
    for (const Case& c :
         {Case{0.004f, "1%"}, Case{0.0f, "0%"}, Case{0.996f, "100%"}, Case{0.5f, "50%"}}) {
        mBoardScene->setPlayerHealthText(0, 0, c.fraction);
        EXPECT_EQ(text(mBoardScene->mLocalHealthLabel), c.shown) << c.fraction;
    }
    // A negative fraction makes the scene work out health from the crystal itself; at full 4500
    // that shows 100%.
    mBoardScene->setPlayerHealthText(0, 0, -1.0f);
    EXPECT_EQ(text(mBoardScene->mLocalHealthLabel), "100%") << "negative recomputes";

    // Player 1 has no victory units: its score, or its units left with
    // split chests, and a bar at 0.
    SettingsManager& settings = SettingsManager::instance();
    // With no victory units, player 1's text shows the score 12 at first, ignoring the 0.5 passed
    // in.
    mGame->getPlayer(1)->mScore = 12;
    make("knight", 1, GridSlot(3, 3));
    mBoardScene->setPlayerHealthText(1, 1, 0.5f);
    EXPECT_EQ(text(mBoardScene->mOpponentHealthLabel), "12");
    // With split chests on, the text shows the count of remaining units instead, here including
    // the knight just placed.
    settings.mSplitTileChest = true;
    mBoardScene->setPlayerHealthText(1, 1, 0.5f);
    EXPECT_EQ(text(mBoardScene->mOpponentHealthLabel),
              std::to_string(mGame->getPlayer(1)->countRemainingUnits()));
    settings.mSplitTileChest = false;
    // With the pool off, player 0 shows its score of 0 even though it owns a crystal.
    settings.mUseVictoryHealthPool = false;
    mBoardScene->setPlayerHealthText(0, 0, 0.5f);
    EXPECT_EQ(text(mBoardScene->mLocalHealthLabel), "0") << "pool off: the score";
    settings.mUseVictoryHealthPool = true;
    bind(mBoardScene, nullptr);
}

TEST_F(GameSceneBindingTest, TheTurnMarkersHideOnceBound) {
    bind(mBoardScene, mGame);
    for (CCLabelBMFont* marker :
         {mBoardScene->mLocalTurnMarker, mBoardScene->mOpponentTurnMarker}) {
        ASSERT_NE(marker, nullptr);
        // The markers are made visible first, so hiding them is observable.
        marker->setIsVisible(true);
    }
    mBoardScene->hideTurnMarkers();
    EXPECT_FALSE(mBoardScene->mLocalTurnMarker->getIsVisible());
    EXPECT_FALSE(mBoardScene->mOpponentTurnMarker->getIsVisible());
    bind(mBoardScene, nullptr);
}
