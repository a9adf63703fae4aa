// The scene's own input: health numbers while the board is touched (not
// shown during a replay, always hidden at the end), fake cursors under the
// option "FakeCursor", and the Back key.

#include "SceneTestSupport.h"

#include "content/BConfig.h"
#include "content/RegisteredOptions.h"
#include "rules/game/Game.h"

#include "platform/engine/CCSet.h"
#include "platform/engine/CCTouch.h"
#include "platform/render/CCLabelTTF.h"
#include "platform/render/CCSprite.h"

using namespace cocos2d;

namespace {

// The replay flag is set by the test, so the scene's replay checks can be driven without playing a
// replay.
class ReplayingGame : public Game {
public:
    bool isReplaying() const override { return mReplaying; }
    bool mReplaying = false;
};

class GameSceneInputTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // An 8 by 8 white image is written at the fake cursor's path so cursor sprites have an
        // image to load.
        writeSolidPng("UI/FakeCursor.png", 8, 8, {255, 255, 255, 255});
        mBoardScene = enter();
        ASSERT_NE(mBoardScene, nullptr);
        // The banners' health labels, which the scene holds one reference of.
        for (CCLabelTTF** label :
             {&mBoardScene->mLocalHealthLabel, &mBoardScene->mOpponentHealthLabel}) {
            // When the scene has no health label, one is made, retained once for the scene's field
            // and added as a child, so opacity checks always have a label.
            if (*label == nullptr) {
                *label = CCLabelTTF::labelWithString("800", "Tarnwick Sans", 14);
                ASSERT_NE(*label, nullptr);
                (*label)->retain();
                mBoardScene->addChild(*label);
            }
        }
    }
    void TearDown() override {
        // Sets are released only here, after every handler that was handed them has run.
        for (CCSet* made : mSets)
            made->release();
        // The FakeCursor option is cleared so it does not carry into later tests.
        BConfig::instance().unsetById(cOptFakeCursor);
        if (mBoardScene != nullptr)
            mBoardScene->setGame(nullptr);
        SceneTest::TearDown();
    }
    // A game bound to the scene, held by it alone.
    ReplayingGame* bind() {
        auto* game = new ReplayingGame();
        mBoardScene->setGame(game);
        // The scene holds its own reference, so releasing this one leaves the scene the only
        // owner; the pointer is valid only while the game stays bound.
        game->release();
        return game;
    }
    // A set of the touches, kept for the test's length.
    CCSet* set(std::initializer_list<CCTouch*> touches) {
        auto* made = new CCSet();
        // Kept in mSets so one set can go to several handlers, began then ended, and be released
        // once at teardown.
        mSets.push_back(made);
        for (CCTouch* touch : touches)
            made->addObject(touch);
        return made;
    }
    CCTouch* touch(int id, float x, float y) {
        auto* made = new CCTouch(id, x, y);
        // Recorded in mTouches with the test's other touches, so the same touch can be moved and
        // ended later.
        mTouches.push_back(made);
        return made;
    }
    // Only the local label's opacity is checked.
    uint8_t healthOpacity() const { return mBoardScene->mLocalHealthLabel->getOpacity(); }

    GameScene* mBoardScene = nullptr;
    std::vector<CCSet*> mSets;
};

} // namespace

// Only touch id 0 counts as primary: id 1 neither shows the numbers nor hides them when it ends.
// In a replay a primary touch shows nothing, but ending or cancelling a touch still fades them to
// 0.
TEST_F(GameSceneInputTest, HealthNumbersFollowPrimaryTouchesButNotInAReplay) {
    ReplayingGame* game = bind();
    ASSERT_NE(mBoardScene->mLocalHealthLabel, nullptr);
    mBoardScene->mLocalHealthLabel->setOpacity(0);
    CCSet* secondary = set({touch(1, 10, 10)});
    mBoardScene->ccTouchesBegan(secondary, nullptr);
    // The scene is ticked 0.1 s so the opacity change has time to apply before it is read.
    run(0.1f);
    EXPECT_EQ(healthOpacity(), 0) << "no primary touch";
    CCSet* primary = set({touch(0, 10, 10)});
    mBoardScene->ccTouchesBegan(primary, nullptr);
    run(0.1f);
    EXPECT_EQ(healthOpacity(), 255);
    mBoardScene->ccTouchesEnded(secondary, nullptr);
    run(0.1f);
    EXPECT_EQ(healthOpacity(), 255) << "no primary touch";
    mBoardScene->ccTouchesEnded(primary, nullptr);
    run(0.1f);
    EXPECT_EQ(healthOpacity(), 0);

    game->mReplaying = true;
    mBoardScene->ccTouchesBegan(primary, nullptr);
    run(0.1f);
    EXPECT_EQ(healthOpacity(), 0);
    // Forced to 255 so the cancel's fade-out can be observed.
    mBoardScene->mLocalHealthLabel->setOpacity(255);
    mBoardScene->ccTouchesCancelled(primary, nullptr);
    run(0.1f);
    EXPECT_EQ(healthOpacity(), 0) << "the end fades them during a replay too";
}

// A cursor is made per touch that begins while FakeCursor is defined, paired with that touch; the
// early touch began before the option and gets none.
TEST_F(GameSceneInputTest, FakeCursorsComeAndGoWithTheirOwnTouches) {
    CCTouch* early = touch(0, 5, 5);
    mBoardScene->ccTouchesBegan(set({early}), nullptr);
    EXPECT_TRUE(mBoardScene->fakeCursors().empty()) << "the option is not set";

    BConfig::instance().defineById(cOptFakeCursor);
    CCTouch* first = touch(0, 10, 10);
    CCTouch* second = touch(1, 50, 20);
    mBoardScene->ccTouchesBegan(set({first, second}), nullptr);
    ASSERT_EQ(mBoardScene->fakeCursors().size(), 2u);
    CCSprite* firstCursor = mBoardScene->fakeCursors()[0].first;
    CCSprite* secondCursor = mBoardScene->fakeCursors()[1].first;
    // Cursors are added to the scene itself at z-order 100000.
    EXPECT_EQ(firstCursor->getZOrder(), 100000);
    EXPECT_EQ(secondCursor->getParent(), mBoardScene);

    mBoardScene->ccTouchesEnded(set({early}), nullptr);
    EXPECT_EQ(mBoardScene->fakeCursors().size(), 2u) << "a touch without a cursor";

    second->setTouchInfo(1, 60, 30);
    mBoardScene->ccTouchesMoved(set({second}), nullptr);
    // A move places the cursor at the touch point converted to GL coordinates by the director.
    const CCPoint moved = director()->convertToGL(CCPoint(60, 30));
    EXPECT_FLOAT_EQ(secondCursor->getPosition().x, moved.x);
    EXPECT_FLOAT_EQ(secondCursor->getPosition().y, moved.y);

    // Ending a touch removes its pair at once, leaving only the second touch's cursor.
    mBoardScene->ccTouchesEnded(set({first}), nullptr);
    ASSERT_EQ(mBoardScene->fakeCursors().size(), 1u);
    EXPECT_EQ(mBoardScene->fakeCursors()[0].second, second);
    // Retained so the sprite can still be queried after the scene removes it.
    firstCursor->retain();
    run(0.15f);
    // The sprite stays on the scene while it fades and is gone between 0.15 s and 0.25 s after the
    // touch ended.
    EXPECT_EQ(firstCursor->getParent(), mBoardScene) << "still fading";
    run(0.1f);
    EXPECT_EQ(firstCursor->getParent(), nullptr);
    EXPECT_EQ(secondCursor->getParent(), mBoardScene);
    firstCursor->release();
}

// Back prints the same line with or without a bound game; with one, it also resets the game's
// mTouchPhase to 0.
TEST_F(GameSceneInputTest, BackPrintsAndCancelsTheBoundGamesTouch) {
    testing::internal::CaptureStdout();
    mBoardScene->keyBackClicked();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "keybackclicked.\n");
    ReplayingGame* game = bind();
    game->mTouchPhase = 1;
    testing::internal::CaptureStdout();
    mBoardScene->keyBackClicked();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "keybackclicked.\n");
    EXPECT_EQ(game->mTouchPhase, 0);
}
