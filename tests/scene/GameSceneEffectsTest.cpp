/*
 * Exercises GameScene's visual effects: pooled damage, healing and score flyouts, and the score
 * tally in each layout mode. It also covers the big attack banner, the turn notice and reset
 * flash, and slow motion on the scheduler's time scale. Finally it tests the two effect lists the
 * scene prunes. Most tests drive the scene through gGameScene, the interface the rules call, and
 * advance time with run. They then read the scene's members for positions, opacity, visibility and
 * parents. Where a node is removed during a test, the test retains it first so its parent and
 * retain count can still be read, and releases it afterwards.
 */
#include "SceneTestSupport.h"

#include "scene/widgets/Button.h"

#include "puppet/PuppetInstance.h"
#include "rules/game/Game.h"
#include "rules/game/Player.h"

#include "platform/engine/CCActionInterval.h"
#include "platform/engine/CCCallFunc.h"
#include "platform/engine/CCScheduler.h"
#include "platform/render/CCLabelBMFont.h"
#include "platform/render/CCLabelTTF.h"
#include "platform/render/CCParticleSystemQuad.h"
#include "platform/render/CCSprite.h"

#include <algorithm>
#include <filesystem>

using namespace cocos2d;

namespace {

// A scene whose score hook records what it hears.
class HookedScene : public GameScene {
public:
    // Built like a create function: init, then autorelease, so the addChild by the caller is what
    // keeps the scene alive.
    static HookedScene* make() {
        auto* scene = new HookedScene();
        scene->init();
        scene->autorelease();
        return scene;
    }
    // The score arrives packed into the data pointer and is unpacked through intptr_t into an int.
    void onScoreFlyoutDone(CCNode*, void* data) override {
        mHeard.push_back(int32_t(reinterpret_cast<intptr_t>(data)));
    }
    std::vector<int32_t> mHeard;
};

class GameSceneEffectsTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // The sample content's notice font.
        for (const char* file : {"BigNotify.fnt", "BigNotify.png"})
            std::filesystem::copy_file(std::filesystem::path(TARNWICK_SOURCE_DIR) / "data" / file,
                                       mRoot / file);
        mGame = enter();
        ASSERT_NE(mGame, nullptr);
    }
    // The time scale belongs to the shared scheduler, so it is global rather than per scene.
    static float timeScale() { return CCScheduler::sharedScheduler()->getTimeScale(); }

    GameScene* mGame = nullptr;
};

// A node with an action that runs for a while.
CCNode* busyNode(float seconds) {
    // The delay action keeps the node counted as running for the given seconds without changing
    // anything visible.
    CCNode* node = CCNode::node();
    node->runAction(CCDelayTime::actionWithDuration(seconds));
    return node;
}

} // namespace

TEST_F(GameSceneEffectsTest, NumberFlyoutsComeFromAPoolOfTenAndStayBelowTheTop) {
    // Reached through the interface the rules call.
    GameSceneInterface* scene = gGameScene;
    ASSERT_EQ(scene, mGame);
    // Ten flyouts fill the pool, and the index wrapping back to 0 shows that the next flyout
    // reuses entry 0.
    for (int i = 0; i < 10; ++i)
        scene->showDamageFlyout(i, CCPoint(100, 100), 0);
    EXPECT_EQ(mGame->mDamageFlyouts.mIndex, 0);
    CCLabelBMFont* first = mGame->mDamageFlyouts.mEntries[0];
    run(0.5f);
    // Entry 0 is still animating 0.5 s later when it is reused; its text becomes -300, and its
    // position is pulled down from the requested 620.
    scene->showDamageFlyout(300, CCPoint(100, 620), 0.25f);
    EXPECT_STREQ(first->getString(), "-300");
    // 620 + 52 is above h - 30 and above the banners: the number starts
    // low enough to rise and stay below the banners, on the board.
    ASSERT_NE(mGame->mLocalBanner, nullptr);
    const float bannerBottom = mGame->mLocalBanner->boundingBox().origin.y;
    // The start y is the lower of 610 (640 - 30) and 24 below the banner's bottom.
    EXPECT_EQ(first->getPosition(), CCPoint(100, std::min(640.0f - 30, bannerBottom - 24)));
    EXPECT_LE(first->getPosition().y + 12 + first->getContentSize().height / 2, bannerBottom);
    EXPECT_EQ(first->getOpacity(), 0) << "the running animation was stopped";
    EXPECT_TRUE(first->getIsVisible());

    scene->showHealingFlyout(300, CCPoint(50, 60), 0);
    CCLabelBMFont* healing = mGame->mHealingFlyouts.mEntries[0];
    EXPECT_STREQ(healing->getString(), "+300");
    // The healing number starts 52 above the point (60 + 52 = 112), ends 7 higher at 119, and is
    // hidden by then.
    EXPECT_EQ(healing->getPosition(), CCPoint(50, 112));
    run(2.0f);
    EXPECT_FALSE(healing->getIsVisible()) << "hidden at the end of its run";
    EXPECT_EQ(healing->getPosition(), CCPoint(50, 119));

    mGame->showDamageFlyout(5, CCPoint(0, 0), 0);
    // stopHudActions leaves the flyout just started hidden, with no actions running.
    mGame->stopHudActions();
    EXPECT_FALSE(mGame->mDamageFlyouts.mEntries[1]->getIsVisible());
    EXPECT_EQ(mGame->mDamageFlyouts.mEntries[1]->numberOfRunningActions(), 0u);
}

TEST_F(GameSceneEffectsTest, TheScoreHookHearsOnlyCountedScoresOutsideAReplay) {
    HookedScene* scene = HookedScene::make();
    mScene->addChild(scene);
    Game* game = new Game();
    scene->setGame(game);
    // The test's reference is dropped here, but the game is still used below, so the scene's
    // binding is what keeps it alive.
    game->release();
    gGameScene->showScoreFlyout(7, CCPoint(10, 10), 0, true);
    gGameScene->showScoreFlyout(8, CCPoint(10, 10), 0, false);
    game->mFlags |= cGameReplaying;
    gGameScene->showScoreFlyout(9, CCPoint(10, 10), 0, true);
    run(0.1f);
    // A counted score outside a replay passes its amount. An uncounted score and any score during
    // a replay pass 0, yet the hook still hears each of the three.
    EXPECT_EQ(scene->mHeard, (std::vector<int32_t>{7, 0, 0}));
    EXPECT_STREQ(scene->mScoreFlyouts.mEntries[0]->mLabel->getString(), "7");
}

// The tally adds the scores that count as their flyouts show, whatever the
// layout, but shows only in the large one; the undo path empties it.
TEST_F(GameSceneEffectsTest, TheTallyAddsCountedScoresAndShowsOnlyInTheLargeLayout) {
    // Each layout mode gets its own scene, entered after the mode is set.
    for (const int32_t layout : {0, 1, 2}) {
        SCOPED_TRACE(layout);
        GameScene::setLayoutMode(layout);
        GameScene* scene = enter();
        ASSERT_NE(scene, nullptr);
        EXPECT_FALSE(scene->mScoreTallyBackground->getIsVisible()) << "nothing counted yet";
        struct Flyout {
            int32_t amount;
            bool counts;
            int32_t tally;
        };
        // The tally is a running sum of counted scores: 7, unchanged at 7 for the uncounted 8,
        // then 7 + 5 = 12.
        const Flyout flyouts[] = {{7, true, 7}, {8, false, 7}, {5, true, 12}};
        for (const Flyout& flyout : flyouts) {
            scene->showScoreFlyout(flyout.amount, CCPoint(10, 10), 0, flyout.counts);
            run(0.1f);
            EXPECT_EQ(scene->mScoreTallyCount, flyout.tally);
        }
        EXPECT_STREQ(scene->mScoreTallyLabel->getString(), "+12");
        EXPECT_EQ(scene->mScoreTallyBackground->getIsVisible(), layout == 2);
        // Hiding also resets the count, which is why the next counted 3 shows as +3.
        scene->hideScoreTally();
        EXPECT_FALSE(scene->mScoreTallyBackground->getIsVisible());
        scene->showScoreFlyout(3, CCPoint(10, 10), 0, true);
        run(0.1f);
        EXPECT_STREQ(scene->mScoreTallyLabel->getString(), "+3") << "counting starts again";
        // The scene is removed so the next layout's scene starts alone.
        scene->removeFromParentAndCleanup(true);
    }
}

TEST_F(GameSceneEffectsTest, AnAwardsScaleMultipliesTheFlyoutsScales) {
    // The sprite starts at 0.9 × 1.3 = 1.17. Its peak, sampled in 5 ms steps over 0.15 s, is 1.56
    // = 1.2 × 1.3, and it settles at 1.3.
    mGame->showScoreFlyout(10, CCPoint(100, 100), 0, true, 1.3f);
    CCSprite* sprite = mGame->mScoreFlyouts.mEntries[0]->mSprite;
    EXPECT_FLOAT_EQ(sprite->getScale(), 0.9f * 1.3f);
    float peak = 0;
    for (int i = 0; i < 30; ++i) {
        director()->tick(0.005f);
        peak = std::max(peak, sprite->getScale());
    }
    EXPECT_NEAR(peak, 1.56f, 1e-4f);
    run(0.5f);
    EXPECT_NEAR(sprite->getScale(), 1.3f, 1e-4f);
}

TEST_F(GameSceneEffectsTest, TheBigAttackBannerStaysInsideAndRemovesItself) {
    gGameScene->showBigAttackBanner("", CCPoint(0, 300), nullptr, 0.0f, 1.0f);
    ASSERT_EQ(mGame->mEffectNodes.size(), 1u);
    auto* label = dynamic_cast<CCLabelBMFont*>(mGame->mEffectNodes[0]);
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->getString(), "<Big Attack>!");
    EXPECT_FALSE(label->getIsVisible());
    EXPECT_EQ(label->getZOrder(), 1000);
    const float halfWidth = label->getContentSize().width / 2;
    EXPECT_GT(halfWidth, 0);
    // An empty name shows a fallback title. The banner starts hidden at z order 1000, its left
    // edge is held 6 inside the screen although x 0 was asked, and its y is 5 below the point.
    EXPECT_FLOAT_EQ(label->getPosition().x - halfWidth, 6.0f);
    EXPECT_EQ(label->getPosition().y, 295);

    // A follow-up runs before the banner goes.
    bool followed = false;
    // A CCObject subclass, so CCCallFunc can call its member through a selector; it sets the
    // test's flag.
    struct Flag : CCObject {
        bool* flag;
        void set() { *flag = true; }
    };
    auto* flag = new Flag();
    flag->flag = &followed;
    gGameScene->showBigAttackBanner(
        "Cleave", CCPoint(480, 300),
        CCCallFunc::actionWithTarget(flag, callfunc_selector(Flag::set)), 0.5f, 1.0f);
    EXPECT_STREQ(dynamic_cast<CCLabelBMFont*>(mGame->mEffectNodes[1])->getString(), "Cleave!");
    // Retained so the label can be inspected after the scene removes it; a retain count of 1 at
    // the end shows the scene let go of it.
    label->retain();
    run(1.3f);
    EXPECT_EQ(label->getParent(), nullptr) << "the first banner went";
    // Traced: the first banner is gone by 1.3 s and the follow-up has not yet run; it runs by 1.8
    // s, when the effect node list is empty.
    EXPECT_FALSE(followed);
    run(0.5f);
    EXPECT_TRUE(followed);
    EXPECT_TRUE(mGame->mEffectNodes.empty());
    EXPECT_EQ(label->retainCount(), 1u);
    label->release();
    flag->release();
}

TEST_F(GameSceneEffectsTest, TheTurnNoticeAndResetFlashFadeAway) {
    gGameScene->showTurnNotice("Last turn");
    CCNode* notice = nullptr;
    // The notice is found by its modal z order, since the scene keeps no member for it.
    for (size_t i = 0; i < mGame->getChildrenCount(); ++i) {
        CCNode* child = mGame->getChildren()->getObjectAtIndex(i);
        if (child->getZOrder() == GameScene::cModalZOrder)
            notice = child;
    }
    ASSERT_NE(notice, nullptr);
    // The notice starts at scale 10 at the screen's centre, is at scale 1 by 0.35 s, and has left
    // its parent by 3.75 s.
    EXPECT_EQ(notice->getScale(), 10.0f);
    EXPECT_EQ(notice->getPosition(), CCPoint(480, 320));
    run(0.35f);
    EXPECT_EQ(notice->getScale(), 1.0f);
    notice->retain();
    run(3.4f);
    EXPECT_EQ(notice->getParent(), nullptr);
    notice->release();

    mGame->playResetFlash();
    // The reset flash starts at opacity 222 and is at 0 within 0.4 s.
    EXPECT_EQ(mGame->mResetFlash->getOpacity(), 222);
    run(0.4f);
    EXPECT_EQ(mGame->mResetFlash->getOpacity(), 0);
}

TEST_F(GameSceneEffectsTest, SlowMotionHoldsForRealSecondsAndIgnoresASecondRequest) {
    // With a 0.5 s delay the scale is still 1 at 0.45 s and 0.1 by 0.55 s.
    gGameScene->startSlowMotion(0.1f, 0.8f, 0.5f);
    const float dt = 0.05f;
    run(0.45f, dt);
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_FALSE(mGame->isSlowMotionActive());
    run(0.1f, dt);
    EXPECT_EQ(timeScale(), 0.1f);
    EXPECT_TRUE(mGame->isSlowMotionActive());
    gGameScene->startSlowMotion(0.5f, 5.0f, 0.0f); // ignored
    // The 0.1 scale still holds at 1.15 s and is back to 1 by 1.45 s. The 0.8 s hold is therefore
    // counted in real seconds: at a scale of 0.1 in slowed time, it would last far longer.
    run(0.6f, dt);
    EXPECT_EQ(timeScale(), 0.1f);
    run(0.3f, dt);
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_FALSE(mGame->isSlowMotionActive());

    // A scale of 0 starts nothing, so the time scale stays at 1.
    gGameScene->startSlowMotion(0.0f, 1.0f, 0.0f); // scale 0: nothing
    run(0.2f, dt);
    EXPECT_EQ(timeScale(), 1.0f);
}

TEST_F(GameSceneEffectsTest, ASceneLeavingDuringTheHoldRestoresTheTimeScale) {
    for (bool slowed : {true, false}) {
        SCOPED_TRACE(slowed);
        GameScene* scene = enter();
        // One pass with the hold already begun and one still inside a 1 s delay; removing the
        // scene restores a scale of 1 in both, and later time changes nothing.
        scene->startSlowMotion(0.2f, 5.0f, slowed ? 0.0f : 1.0f);
        run(0.1f);
        EXPECT_EQ(timeScale(), slowed ? 0.2f : 1.0f);
        scene->removeFromParentAndCleanup(true);
        EXPECT_EQ(timeScale(), 1.0f);
        EXPECT_FALSE(scene->isSlowMotionActive());
        run(2.0f);
        EXPECT_EQ(timeScale(), 1.0f) << "nothing stays scheduled";
    }
}

TEST_F(GameSceneEffectsTest, RemovingFinishedEffectsKeepsOnlyRunningOnesInOnePass) {
    CCNode* done1 = CCNode::node();
    CCNode* running = busyNode(5.0f);
    CCNode* done2 = CCNode::node();
    for (CCNode* node : {done1, running, done2}) {
        // Each node is retained once extra and added as a child before it is listed; a null entry
        // is listed too.
        node->retain();
        mGame->addChild(node);
        mGame->addEffect(node);
    }
    mGame->addEffect(nullptr);
    running->retain(); // watched
    done1->retain();
    mGame->removeFinishedEffects();
    // One pass keeps only the node whose action still runs. The finished nodes leave both the list
    // and their parent, and the null entry is dropped.
    EXPECT_EQ(mGame->mEffects, (std::vector<CCNode*>{running}));
    EXPECT_EQ(done1->getParent(), nullptr);
    EXPECT_EQ(done1->retainCount(), 2u) << "the autorelease pool and the watch";
    EXPECT_EQ(running->getParent(), mGame);
    // clearEffects empties the list and removes even running nodes from their parent.
    mGame->clearEffects();
    EXPECT_TRUE(mGame->mEffects.empty());
    EXPECT_EQ(running->getParent(), nullptr);
    running->release();
    done1->release();

    // The retained list.
    CCNode* listed = CCNode::node();
    mGame->addChild(listed);
    mGame->addEffectNode(listed);
    // removeEffectNode drops the node from the retained list and detaches it from its parent.
    mGame->removeEffectNode(listed);
    EXPECT_TRUE(mGame->mEffectNodes.empty());
    EXPECT_EQ(listed->getParent(), nullptr);
    CCNode* unlisted = CCNode::node();
    mGame->addChild(unlisted);
    // A node that was never listed is still detached, and a null node is accepted.
    mGame->removeEffectNode(unlisted);
    EXPECT_EQ(unlisted->getParent(), nullptr) << "removed from its parent all the same";
    mGame->removeEffectNode(nullptr);
}

TEST_F(GameSceneEffectsTest, TheRegenerationEffectTurnsToTheNextGem) {
    setBaseFolder(std::filesystem::path(TARNWICK_FIXTURES_DIR) / "scene");
    Game* game = new Game();
    game->mPlayers.push_back(new Player(game, 0));
    // With 2 action points the rotation is -72 - 72 × 2 = -216, one 72-degree step past the
    // current count.
    game->mPlayers[0]->mActionPoints = 2;
    game->mCurrentPlayer = 0;
    mGame->setGame(game);
    game->release();
    gGameScene->playAPRegenEffect(0.2f);
    ASSERT_EQ(mGame->mEffects.size(), 1u);
    auto* effect = dynamic_cast<PuppetInstance*>(mGame->mEffects[0]);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->getParent(), mGame->mActionPointsButton);
    EXPECT_EQ(effect->getZOrder(), 10);
    // The effect is hidden until its 0.2 s delay passes, then shows by 0.3 s.
    EXPECT_FLOAT_EQ(effect->getRotation(), -72.0f - 72.0f * 2);
    EXPECT_FALSE(effect->getIsVisible());
    run(0.3f);
    EXPECT_TRUE(effect->getIsVisible());

    // With no such puppet in the new folder, nothing is added and the list keeps its one effect.
    setBaseFolder(mRoot); // no such puppet here: nothing
    PuppetRegistry::clear();
    gGameScene->playAPRegenEffect(0.0f);
    EXPECT_EQ(mGame->mEffects.size(), 1u);
}

TEST_F(GameSceneEffectsTest, EffectNodesGoOnceTheirAnimationAndEmissionEnd) {
    // As the rules add them: a flash that fades, a layer holding the sample
    // content's sparkle, and a long animation.
    std::filesystem::create_directories(mRoot / "Effects");
    for (const char* file : {"Effects/Sparkle.plist"})
        std::filesystem::copy_file(std::filesystem::path(TARNWICK_SOURCE_DIR) / "data" / file,
                                   mRoot / file);
    CCNode* flash = busyNode(0.3f);
    CCNode* layer = CCNode::node();
    auto* burst = new CCParticleSystemQuad();
    ASSERT_TRUE(burst->initWithFile("Effects/Sparkle.plist"));
    // Auto-removal takes the burst out of the layer once its particles are gone, leaving the layer
    // with nothing running.
    burst->setIsAutoRemoveOnFinish(true);
    layer->addChild(burst);
    burst->release();
    CCNode* longer = busyNode(20.0f);
    for (CCNode* node : {flash, layer, longer}) {
        mGame->addChild(node);
        mGame->addEffectNode(node);
    }
    ASSERT_EQ(mGame->mEffectNodes.size(), 3u);
    // The 0.3 s flash has finished by 0.6 s and is pruned.
    run(0.6f);
    EXPECT_EQ(mGame->mEffectNodes.size(), 2u) << "the flash has ended";
    run(4.0f);
    // The layer is pruned once the burst has removed itself; only the 20 s node remains.
    EXPECT_EQ(mGame->mEffectNodes, (std::vector<CCNode*>{longer}))
        << "the burst has stopped and its particles have died";
    // Clears the remaining long-running node before the scene is torn down.
    mGame->clearEffectNodes();
}
