/*
 * Builds HealthBar widgets on the widget test layer and checks how they fit their parts, warn at
 * low health, animate changes and hide. make() returns a full bar, either shown always (the tests
 * call these banners) or a unit bar. It ticks once so that each test starts after the warning's
 * hiding. Clock steps through run() drive the warning pulse, the trailing effect bar and the unit
 * bar's hiding.
 */
#include "WidgetTestSupport.h"

#include "scene/widgets/HealthBar.h"

#include "platform/render/CCProgressTimer.h"
#include "platform/render/CCSprite.h"
#include "platform/render/CCTextureCache.h"

using namespace cocos2d;

namespace {

class HealthBarTest : public WidgetTest {
protected:
    // The part sizes are chosen so each needs a different scale to fit the 100 x 10 main bar. The
    // effect bar (50 x 5) gets 2 x 2, the warning (20 x 20) 5 x 0.5, and the background (25 x 10)
    // 4 x 1.
    void SetUp() override {
        WidgetTest::SetUp();
        writeSolidPng("UI/Health-MainBar.png", 100, 10, {0, 255, 0, 255});
        writeSolidPng("UI/Health-EffectBar.png", 50, 5, {255, 255, 0, 255});
        writeSolidPng("UI/Health-LowWarning.png", 20, 20, {255, 0, 0, 255});
        writeSolidPng("UI/Health-Background.png", 25, 10, {0, 0, 0, 255});
    }

    // A bar on the running layer, full at first.
    HealthBar* make(bool showAlways) {
        auto* bar = new HealthBar();
        CCTexture2D* texture =
            CCTextureCache::sharedTextureCache()->addImage("UI/Health-MainBar.png");
        // The centre anchor and left-to-right bar type are what the init test checks back from the
        // main timer.
        EXPECT_TRUE(bar->init(texture, CCPoint(0.5f, 0.5f), kCCProgressTimerTypeHorizontalBarLR));
        bar->mShowAlways = showAlways;
        bar->autorelease();
        mLayer->addChild(bar);
        bar->setPercentage(100, false, 0);
        director()->tick(0); // the warning's hiding ends
        return bar;
    }
    static bool warningPulses(HealthBar* bar) {
        // The warning counts as pulsing while it has any running action.
        return bar->getLowWarning()->numberOfRunningActions() > 0;
    }
};

} // namespace

TEST_F(HealthBarTest, InitFitsEveryPartToTheBarAndNeedsATexture) {
    HealthBar empty;
    // Without a texture, init fails before adding any part.
    EXPECT_FALSE(empty.init(nullptr, CCPoint(0.5f, 0.5f), 2));
    EXPECT_EQ(empty.getChildrenCount(), 0u);

    HealthBar* bar = make(false);
    CCProgressTimer* main = bar->getBar();
    EXPECT_EQ(main->getType(), kCCProgressTimerTypeHorizontalBarLR);
    struct Part {
        CCNode* node;
        int z;
        float scaleX, scaleY;
    };
    // Each part is a child of the main timer at a negative z, so it draws beneath it, centred at
    // (50, 5), the middle of the 100 x 10 bar.
    for (const Part& part :
         {Part{bar->getEffectBar(), -1, 2, 2}, Part{bar->getLowWarning(), -2, 5, 0.5f},
          Part{bar->getBackground(), -3, 4, 1}}) {
        EXPECT_EQ(part.node->getParent(), main);
        EXPECT_EQ(part.node->getZOrder(), part.z);
        EXPECT_EQ(part.node->getPosition(), CCPoint(50, 5));
        EXPECT_EQ(part.node->getAnchorPoint(), CCPoint(0.5f, 0.5f));
        EXPECT_FLOAT_EQ(part.node->getScaleX(), part.scaleX);
        EXPECT_FLOAT_EQ(part.node->getScaleY(), part.scaleY);
    }
    EXPECT_EQ(bar->getLowWarning()->getOpacity(), 0);
    // Opacity set on the bar is passed on to the main timer.
    bar->setOpacity(40);
    EXPECT_EQ(bar->getOpacity(), 40);
    EXPECT_EQ(main->getOpacity(), 40);
    EXPECT_EQ(bar->asRGBAProtocol(), static_cast<CCRGBAProtocol*>(bar));
}

// On a banner, 24.9 starts the pulse. A further drop to 20 leaves the running pulse alone, and
// exactly 25 clears the warning's opacity at once. One frame later the warning is hidden with no
// action running.
TEST_F(HealthBarTest, ABannerBarWarnsBelowAQuarter) {
    HealthBar* bar = make(true);
    bar->setPercentage(24.9f, false, 0);
    EXPECT_TRUE(warningPulses(bar));
    EXPECT_EQ(bar->getBar()->getPercentage(), 24.9f);
    run(0.5f);
    const uint8_t midPulse = bar->getLowWarning()->getOpacity();
    EXPECT_GT(midPulse, 0);
    bar->setPercentage(20, false, 0);
    EXPECT_EQ(bar->getLowWarning()->getOpacity(), midPulse) << "a running pulse is not restarted";
    bar->setPercentage(25.0f, false, 0);
    EXPECT_EQ(bar->getLowWarning()->getOpacity(), 0);
    run(0.1f);
    EXPECT_FALSE(bar->getLowWarning()->getIsVisible());
    EXPECT_FALSE(warningPulses(bar));

    // A unit bar at 5 percent still shows no warning.
    HealthBar* unit = make(false);
    unit->setPercentage(5, false, 0);
    run(0.5f);
    EXPECT_EQ(unit->getLowWarning()->getOpacity(), 0) << "unit bars never warn";
    EXPECT_FALSE(unit->getLowWarning()->getIsVisible());
}

// An animated set shows a hidden bar, moves the main bar at once and lets the effect bar follow
// later. The times in the comments are counted from the call.
TEST_F(HealthBarTest, AnAnimatedChangeJumpsThenTrailsAndAUnitBarHidesAgain) {
    HealthBar* bar = make(false);
    bar->setIsVisible(false);
    bar->setPercentage(40, true, 0.2f);
    run(0.25f);
    EXPECT_TRUE(bar->getIsVisible());
    EXPECT_EQ(bar->getBar()->getPercentage(), 40);
    EXPECT_EQ(bar->getEffectBar()->getPercentage(), 100);
    run(0.4f); // 0.65 s: the trailing bar started 0.05 s ago
    EXPECT_LT(bar->getEffectBar()->getPercentage(), 100);
    EXPECT_GT(bar->getEffectBar()->getPercentage(), 40);
    run(0.2f);
    EXPECT_EQ(bar->getEffectBar()->getPercentage(), 40);

    // A second animated set starts from where the bar is then.
    bar->setPercentage(10, true, 0);
    // One frame between the two animated sets, so the second starts from where the first left the
    // bar.
    run(1.0f / 60);
    bar->setPercentage(70, true, 0);
    run(0.05f);
    EXPECT_EQ(bar->getBar()->getPercentage(), 70);
    run(1.2f);
    // A unit bar hides itself after an animated change, while the banner below stays visible after
    // 1.5 s.
    EXPECT_FALSE(bar->getIsVisible()) << "hidden again 1.2 s later";

    HealthBar* banner = make(true);
    banner->setPercentage(50, true, 0);
    run(1.5f);
    EXPECT_TRUE(banner->getIsVisible());
}

TEST_F(HealthBarTest, AFallBelowAQuarterInTheFrameOfARiseStillWarns) {
    HealthBar* bar = make(true);
    bar->setPercentage(20, false, 0);
    run(0.5f);
    // Up and down again before a frame runs: the hide still waits.
    bar->setPercentage(60, false, 0);
    bar->setPercentage(10, false, 0);
    run(0.5f);
    EXPECT_TRUE(bar->getLowWarning()->getIsVisible());
    EXPECT_GT(bar->getLowWarning()->getOpacity(), 0) << "the warning pulses";
    // From a bar that never warned, in one frame too.
    HealthBar* fresh = make(true);
    fresh->setPercentage(80, true, 0);
    fresh->setPercentage(15, true, 0);
    run(0.5f);
    EXPECT_TRUE(fresh->getLowWarning()->getIsVisible());
    EXPECT_GT(fresh->getLowWarning()->getOpacity(), 0);
}
