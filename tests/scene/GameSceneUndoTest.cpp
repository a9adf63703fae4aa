/*
 * Checks how the game scene turns taps and holds on the action points control into single undo,
 * whole-turn undo or replay skip calls, and how an undo rewinds pending achievement records.
 * UndoGame overrides the four calls the scene makes, recording undo and skip by name and answering
 * the replay and undo queries from its own fields. The scene's choice can then be read from the
 * call list without any real undo taking place.
 */
#include "SceneTestSupport.h"

#include "scene/widgets/Button.h"

#include "content/Preferences.h"
#include "rules/achievements/AchievementTable.h"
#include "rules/achievements/AchievementTracker.h"
#include "rules/game/Game.h"

#include <string>
#include <vector>

namespace {

// A game that records the undo and replay calls the scene makes.
class UndoGame : public Game {
public:
    // "one" marks a single-action undo and "turn" a whole-turn one; nothing in the game is
    // changed.
    void undo(bool wholeTurn) override { mCalls.push_back(wholeTurn ? "turn" : "one"); }
    bool isReplaying() const override { return mReplaying; }
    void skipReplay() override { mCalls.push_back("skip"); }
    bool canUndo() const override { return mCanUndo; }

    std::vector<std::string> mCalls;
    bool mReplaying = false;
    bool mCanUndo = true;
};

class GameSceneUndoTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // The images the action points and fast forward buttons load are written as solid fills
        // before enter() builds the scene.
        writeSolidPng("ActionPoints_MetalBG.png", 56, 56, {130, 135, 145, 255});
        for (const char* image : {"UI_FFButton.png", "UI_FFButton_Pressed.png"})
            writeSolidPng(image, 40, 40, {200, 200, 200, 255});
        mScene = enter();
        ASSERT_NE(mScene, nullptr);
        mGame = new UndoGame();
        mScene->setGame(mGame);
        // The tracker is reset after binding, so no records from earlier tests carry into this
        // one.
        AchievementTracker::reset();
    }
    void TearDown() override {
        AchievementTracker::reset();
        builtInPreferenceStore().clear();
        // The game is unbound before its release, so the scene holds no pointer to the freed game.
        mScene->setGame(nullptr);
        mGame->release();
        SceneTest::TearDown();
    }

    GameScene* mScene = nullptr;
    UndoGame* mGame = nullptr;
};

} // namespace

TEST_F(GameSceneUndoTest, TapAndHoldUndoByThePreferenceAndTheGame) {
    struct Case {
        const char* what;
        bool partialUndo;
        int32_t puzzle; // -1: an online game
        bool replaying;
        uint8_t flags;
        bool over;
        std::vector<std::string> calls; // after a tap, then a hold
    };
    // Only with the preference on and outside a puzzle does a tap undo a single action. A replay
    // turns both gestures into a skip, and a finished turn or ended game takes neither.
    const Case cases[] = {
        {"partial undo", true, -1, false, 0, false, {"one", "turn"}},
        {"off", false, -1, false, 0, false, {"turn", "turn"}},
        {"puzzle", true, 2, false, 0, false, {"turn", "turn"}},
        {"replay", true, -1, true, 0, false, {"skip", "skip"}},
        {"finished turn", true, -1, false, cGameTurnFinished, false, {}},
        {"game over", true, -1, false, 0, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prefSetBool("Vellix_PartialUndo", c.partialUndo);
        // -1 in both fields marks an online game rather than a puzzle.
        mGame->mPuzzleCategory = c.puzzle;
        mGame->mPuzzleIndex = c.puzzle;
        mGame->mReplaying = c.replaying;
        mGame->mFlags = c.flags;
        mGame->mGameOver = c.over;
        mGame->mCalls.clear();
        mScene->onActionPointsTap();
        mScene->onActionPointsHeld();
        EXPECT_EQ(mGame->mCalls, c.calls);
    }
    // With undo refused by the game, a tap records nothing even though the preference is on and
    // the game is not over.
    mGame->mCanUndo = false;
    mGame->mGameOver = false;
    mGame->mCalls.clear();
    mScene->onActionPointsTap();
    EXPECT_TRUE(mGame->mCalls.empty());
}

TEST_F(GameSceneUndoTest, AnUndoPopsItsScopeAndMarksUseUndo) {
    prefSetBool("Vellix_PartialUndo", true);
    // Two actions, each closing its scope.
    AchievementTracker::setPendingValue(cAchievementKnockoutEnemy, 0);
    AchievementTracker::pushScope();
    AchievementTracker::setPendingValue(cAchievementKnockout3, 0);
    AchievementTracker::pushScope();
    // The tap pops the latest scope, dropping Knockout3, and adds UseUndo after the record that
    // remains.
    mScene->onActionPointsTap();
    std::vector<int32_t> pending;
    for (const auto& record : AchievementTracker::pendingRecords())
        pending.push_back(record.mId);
    EXPECT_EQ(pending, (std::vector<int32_t>{cAchievementKnockoutEnemy, cAchievementUseUndo}));
    // The whole-turn undo also drops the earlier scope's record, leaving only UseUndo.
    mScene->onActionPointsHeld();
    pending.clear();
    for (const auto& record : AchievementTracker::pendingRecords())
        pending.push_back(record.mId);
    EXPECT_EQ(pending, std::vector<int32_t>{cAchievementUseUndo});
}

TEST_F(GameSceneUndoTest, TheActionPointsButtonUndoesOnATapAndResetsOnAHold) {
    prefSetBool("Vellix_PartialUndo", true);
    // These coordinates fall on the action points button, and a quick tap there undoes one action.
    tap(75, 26);
    EXPECT_EQ(mGame->mCalls, std::vector<std::string>{"one"});
    cocos2d::CCTouch* touch = touchAt(75, 26);
    press(touch);
    // Holding past Button::cHoldTime makes the lift count as a hold, which undoes the whole turn.
    run(Button::cHoldTime + 0.1f);
    lift(touch);
    EXPECT_EQ(mGame->mCalls, (std::vector<std::string>{"one", "turn"}));
}

TEST_F(GameSceneUndoTest, TheFastForwardButtonSkipsAReplay) {
    mGame->mReplaying = true;
    // The fast forward button takes the action points button's place at about the same spot, so
    // the tap reaches it.
    mScene->mActionPointsButton->setIsVisible(false);
    mScene->mReplaySkipButton->setIsVisible(true);
    tap(76, 26);
    EXPECT_EQ(mGame->mCalls, std::vector<std::string>{"skip"});
}
