/*
 * Checks the tooltip system through a Tip object that implements TooltipProtocol at a fixed point
 * and builds a panel holding a WatchedNode. The global gTooltipManager keeps the registered
 * targets, hands out indicator textures, runs a tooltip mode that lasts one tap, and opens
 * TooltipLayer pop-ups. add() shows an object's indicator before registering it, and popups()
 * collects the TooltipLayer children of the game layer. Tests tap in tooltip mode, step the clock
 * and check pop-ups, played sounds, touch registration, and whether panels and indicators are
 * freed.
 */
#include "WidgetTestSupport.h"

#include "rules/game/Game.h"
#include "rules/seams/TooltipProtocol.h"
#include "scene/widgets/TooltipLayer.h"

#include "platform/render/CCSprite.h"
#include "platform/render/CCTexture2D.h"
#include "platform/render/CCTextureCache.h"

#include <cmath>

using namespace cocos2d;

namespace {

// A tooltip object at a point; its panel carries a watched node.
class Tip : public TooltipProtocol {
public:
    // The kind goes into the inherited mTooltipKind, which picks the indicator texture.
    Tip(float x, float y, int32_t kind = 0) : mAt(x, y) { mTooltipKind = kind; }
    CCPoint getTooltipPosition() const override { return mAt; }
    // Each build is counted. The release after addChild leaves the background as the node's only
    // owner, so mPanelGone turns true when the panel is freed.
    void buildTooltip(CCNode* background) override {
        ++mBuilt;
        auto* watched = new WatchedNode(&mPanelGone);
        background->addChild(watched);
        watched->release();
    }
    CCPoint mAt;
    int mBuilt = 0;
    bool mPanelGone = false;
};

class TooltipTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        // The panel background and the four indicator textures, one per valid kind.
        for (const char* image : {"HelpTooltip_BG.png", "UI_Tooltip.png", "UI_Tooltip2.png",
                                  "UI_Tooltip3.png", "UI_Tooltip4.png"})
            writeSolidPng(image, 16, 16, {200, 200, 200, 255});
    }
    // Registers an object with its indicator, as every implementer does.
    static void add(Tip& tip) {
        tip.showTooltipIndicator();
        gTooltipManager.addTarget(&tip);
    }
    // The pop-up tooltips on the game scene.
    std::vector<TooltipLayer*> popups() const {
        std::vector<TooltipLayer*> found;
        for (CCNode* child : *mLayer->getChildren()) {
            if (auto* layer = dynamic_cast<TooltipLayer*>(child))
                found.push_back(layer);
        }
        return found;
    }
};

} // namespace

// A tap exactly 50 away plays the hide sound and opens nothing, while 49.9 opens the panel with
// the card-in sound. Either way, the manager stops taking touches after the tap.
TEST_F(TooltipTest, ATapOpensTheNearestObjectWithinFiftyUnits) {
    struct Case {
        float distance;
        bool opens;
        const char* sound;
    };
    for (const Case& c : {Case{50.0f, false, "sound/UI_Game_Tooltip_Hide.mp3"},
                          Case{49.9f, true, "sound/UI_Game_Question_Card_IN.mp3"},
                          Case{0.0f, true, "sound/UI_Game_Question_Card_IN.mp3"}}) {
        SCOPED_TRACE(c.distance);
        Tip tip(300, 200);
        add(tip);
        gTooltipManager.beginTooltipMode();
        // The offset (0.6d, 0.8d) has length d: for d = 50 the tap lands at (330, 240), with
        // sqrt(30² + 40²) = 50.
        tap(300 + c.distance * 0.6f, 200 + c.distance * 0.8f);
        EXPECT_EQ(popups().size(), c.opens ? 1u : 0u);
        EXPECT_EQ(tip.mBuilt, c.opens ? 1 : 0);
        EXPECT_EQ(playedSounds(), std::vector<std::string>{c.sound});
        EXPECT_FALSE(CCTouchDispatcher::sharedDispatcher()->isRegistered(&gTooltipManager));
        // Closing, running on and hiding the indicator clear the pop-up and the registration
        // before the next case.
        for (TooltipLayer* popup : popups())
            popup->close();
        run(0.3f);
        tip.hideTooltipIndicator();
    }
}

// Both tips are 20 away from the tap at (120, 100); the first registered wins. Adding a duplicate
// or null, and removing null, report false, and the target list keeps its registration order.
TEST_F(TooltipTest, ATieOpensTheFirstRegisteredAndTargetsAreKeptOnce) {
    Tip first(100, 100);
    Tip second(140, 100);
    EXPECT_TRUE(gTooltipManager.addTarget(&first));
    EXPECT_TRUE(gTooltipManager.addTarget(&second));
    EXPECT_FALSE(gTooltipManager.addTarget(&first));
    EXPECT_FALSE(gTooltipManager.addTarget(nullptr));
    EXPECT_FALSE(gTooltipManager.removeTarget(nullptr));
    EXPECT_EQ(mServices.tooltipTargets(), (std::vector<TooltipProtocol*>{&first, &second}));

    gTooltipManager.beginTooltipMode();
    // The tap prints to stdout; capturing it keeps the output out of the test log.
    testing::internal::CaptureStdout();
    tap(120, 100);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(popups().size(), 1u);
    EXPECT_EQ(popups()[0]->getOwner(), &first);
    EXPECT_EQ(second.mBuilt, 0);
    popups()[0]->close();
    run(0.2f);
    EXPECT_TRUE(first.mPanelGone);
}

// Kinds 0 to 3 are valid, while -1 and 4 get null. Kind 1 maps to UI_Tooltip2.png in the texture
// cache, and asking again returns the same texture without an extra retain.
TEST_F(TooltipTest, IndicatorTexturesLoadOncePerKind) {
    EXPECT_EQ(gTooltipManager.indicatorTexture(-1), nullptr);
    EXPECT_EQ(gTooltipManager.indicatorTexture(4), nullptr);
    CCTexture2D* texture = gTooltipManager.indicatorTexture(1);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(CCTextureCache::sharedTextureCache()->textureForKey("UI_Tooltip2.png"), texture);
    const uint32_t references = texture->retainCount();
    EXPECT_EQ(gTooltipManager.indicatorTexture(1), texture);
    EXPECT_EQ(texture->retainCount(), references);
}

// An indicator is made only for a valid kind. It goes on the game layer at z 2000, hidden and
// scaled to 0.75 until tooltip mode reveals it.
TEST_F(TooltipTest, IndicatorsComeOnlyForAKindWithAGameScene) {
    Tip unit(100, 100, 2);
    Tip none(100, 100, -1);
    Tip odd(100, 100, 4);
    for (Tip* tip : {&unit, &none, &odd})
        tip->showTooltipIndicator();
    ASSERT_NE(unit.mTooltipIndicator, nullptr);
    EXPECT_EQ(unit.mTooltipIndicator->getParent(), mLayer);
    EXPECT_EQ(unit.mTooltipIndicator->getZOrder(), 2000);
    EXPECT_FALSE(unit.mTooltipIndicator->getIsVisible());
    EXPECT_FLOAT_EQ(unit.mTooltipIndicator->getScale(), 0.75f);
    EXPECT_EQ(none.mTooltipIndicator, nullptr);
    EXPECT_EQ(odd.mTooltipIndicator, nullptr);

    // Without a game scene nothing is made, but unregistering still works.
    mGameScene.reset();
    Tip late(100, 100, 0);
    late.showTooltipIndicator();
    EXPECT_EQ(late.mTooltipIndicator, nullptr);
    gTooltipManager.addTarget(&late);
    late.hideTooltipIndicator();
    EXPECT_TRUE(gTooltipManager.targets().empty());
}

// The hit square reaches 20 on each side of (100, 100), edges included: 120 hits, 120.5 misses.
TEST_F(TooltipTest, TheHitSquareIsFortyUnitsWide) {
    const Tip tip(100, 100);
    EXPECT_TRUE(tip.hitTestTooltip(CCPoint(120, 120)));
    EXPECT_TRUE(tip.hitTestTooltip(CCPoint(80, 80)));
    EXPECT_FALSE(tip.hitTestTooltip(CCPoint(120.5f, 100)));
    EXPECT_FALSE(tip.hitTestTooltip(CCPoint(100, 79.5f)));
}

// showTooltip opens the pop-up without tooltip mode. Its first tap, anywhere, closes it with the
// card-out sound and is swallowed. The pop-up is gone after 0.2 s and its panel after one more
// tick, and only then does a tap reach the delegate below.
TEST_F(TooltipTest, APopupClosesOnTheFirstTapWhichGoesNoFurtherAndIsFreed) {
    auto* below = new CountingDelegate();
    CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(below, 0, true);
    Tip tip(300, 200);
    tip.showTooltip();
    run(0.2f);
    ASSERT_EQ(popups().size(), 1u);
    EXPECT_EQ(tip.mBuilt, 1);
    // It has settled just above the window's centre.
    EXPECT_EQ(popups()[0]->getBackground()->getPosition(), CCPoint(480, 352));

    tap(10, 10);
    EXPECT_EQ(below->mBegan, 0);
    EXPECT_EQ(playedSounds(), std::vector<std::string>{"sound/UI_Game_Question_Card_OUT.mp3"});
    run(0.2f);
    EXPECT_TRUE(popups().empty());
    director()->tick(0);
    EXPECT_TRUE(tip.mPanelGone);
    tap(10, 10);
    EXPECT_EQ(below->mBegan, 1);
    CCTouchDispatcher::sharedDispatcher()->removeDelegate(below);
    below->release();
}

// With false as the second argument, the layer is a plain panel anchored at its top left. It has
// the background's 16 x 16 size, is fully opaque and takes no touches, and it is still freed after
// close.
TEST_F(TooltipTest, ThePanelFormIsAPlainPanelAtItsTopLeft) {
    Tip tip(300, 200);
    auto* panel = new TooltipLayer(&tip, false);
    mLayer->addChild(panel, 40000);
    EXPECT_EQ(panel->getAnchorPoint(), CCPoint(0, 1));
    EXPECT_EQ(panel->getContentSize(), CCSize(16, 16));
    EXPECT_EQ(panel->getBackground()->getOpacity(), 255);
    EXPECT_FALSE(CCTouchDispatcher::sharedDispatcher()->isRegistered(panel));
    panel->close();
    run(0.15f);
    director()->tick(0);
    EXPECT_TRUE(tip.mPanelGone);
}

// Destroying a Tip removes its target and its indicator. The retain lets the test see the detached
// indicator with only its own reference left.
TEST_F(TooltipTest, ADestroyedObjectLeavesNoTargetAndNoIndicator) {
    Game game;
    auto tip = std::make_unique<Tip>(100, 100, 0);
    add(*tip);
    CCNode* indicator = tip->mTooltipIndicator;
    ASSERT_NE(indicator, nullptr);
    indicator->retain();
    EXPECT_EQ(game.findNearestTooltipTarget(CCPoint(100, 100)), tip.get());
    tip.reset();
    director()->tick(0);
    EXPECT_TRUE(gTooltipManager.targets().empty());
    EXPECT_EQ(game.findNearestTooltipTarget(CCPoint(100, 100)), nullptr);
    EXPECT_EQ(indicator->getParent(), nullptr);
    EXPECT_EQ(indicator->retainCount(), 1u);
    indicator->release();
}

// Tooltip mode shows a registered indicator at its object's position and fades it in to 255 by
// 0.25 s. A tap near no object prints a line, hides the indicators, opens nothing and ends the
// mode.
TEST_F(TooltipTest, TooltipModeRevealsIndicatorsAndEndsAfterOneTap) {
    Tip shown(100, 100, 3);
    Tip bare(600, 400, 3);
    add(shown);
    // This target has no indicator, which tooltip mode must tolerate.
    gTooltipManager.addTarget(&bare); // registered without an indicator
    gTooltipManager.beginTooltipMode();
    CCNode* indicator = shown.mTooltipIndicator;
    EXPECT_TRUE(indicator->getIsVisible());
    EXPECT_EQ(indicator->getPosition(), CCPoint(100, 100));
    run(0.25f);
    EXPECT_EQ(dynamic_cast<CCSprite*>(indicator)->getOpacity(), 255);

    testing::internal::CaptureStdout();
    tap(900, 50);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "  WTF\n");
    run(0.3f);
    EXPECT_FALSE(indicator->getIsVisible());
    EXPECT_TRUE(popups().empty());
    // The mode has ended: the next tap reaches nothing of the manager.
    playedSounds();
    tap(100, 100);
    EXPECT_TRUE(popups().empty());
    EXPECT_TRUE(playedSounds().empty());
    shown.hideTooltipIndicator();
}
