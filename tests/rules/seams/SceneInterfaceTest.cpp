/*
 * Tests the seams between the rules and the scene through recording fakes. RecordingGameScene
 * makes itself the global scene and logs each call by name, DrawingServices keeps every grid
 * drawing and tooltip call it receives, and PointTooltip fixes a tooltip at (100, 50) so that
 * TooltipProtocol's inherited behaviour can be checked. The tests cover sounds and entity views
 * failing without services, a released game unbinding the scene, tooltip hits and forwarding, and
 * grid debug drawing and output.
 */
#include "RulesTestSupport.h"

#include "rules/seams/GameSceneInterface.h"
#include "rules/seams/TooltipProtocol.h"

using cocos2d::CCPoint;

namespace {

// A scene that records the calls the rules make.
class RecordingGameScene : public GameSceneInterface {
public:
    // Construction makes this the global gGameScene and destruction clears it again, so the rules
    // can reach this scene only while the test's local object is alive.
    RecordingGameScene() { gGameScene = this; }
    ~RecordingGameScene() override { gGameScene = nullptr; }

    cocos2d::CCNode* getSceneNode() override { return nullptr; }
    Game* getGame() const override { return mGame; }
    // Records before storing, so an unbind by the rules shows up in mCalls next to the test's own
    // bind; getGame then reports whatever was set last.
    void setGame(Game* game) override {
        note("setGame");
        mGame = game;
    }
    PuzzleScript* getPuzzleScript() const override { return nullptr; }
    void addEffectNode(cocos2d::CCNode*) override { note("addEffectNode"); }
    void clearEffectNodes() override { note("clearEffectNodes"); }
    void removeFinishedEffects() override { note("removeFinishedEffects"); }
    cocos2d::CCSpriteFrame* getReachMarkerFrame() const override { return nullptr; }
    cocos2d::CCSpriteFrame* getHealMarkerFrame() const override { return nullptr; }
    void refreshPlayerBanners() override { note("refreshPlayerBanners"); }
    void refreshActionPoints() override { note("refreshActionPoints"); }
    void hideTurnControls() override { note("hideTurnControls"); }
    void onTurnStarted() override { note("onTurnStarted"); }
    void onTileChestTapped() override { note("onTileChestTapped"); }
    void playAPRegenEffect(float) override { note("playAPRegenEffect"); }
    void setPlayerHealth(int32_t, float, bool, float) override { note("setPlayerHealth"); }
    void setPlayerHealthText(int32_t, int32_t, float) override { note("setPlayerHealthText"); }
    void showHealthNumbers() override { note("showHealthNumbers"); }
    void hideHealthNumbers() override { note("hideHealthNumbers"); }
    void setCrystalDebuffLevels(int32_t, int32_t, bool, float) override {
        note("setCrystalDebuffLevels");
    }
    void showTurnNotice(const std::string&) override { note("showTurnNotice"); }
    void showBigAttackBanner(const std::string&, const CCPoint&, cocos2d::CCFiniteTimeAction*,
                             float, float) override {
        note("showBigAttackBanner");
    }
    void showDamageFlyout(int32_t, const CCPoint&, float) override { note("showDamageFlyout"); }
    void showHealingFlyout(int32_t, const CCPoint&, float) override { note("showHealingFlyout"); }
    void showScoreFlyout(int32_t, const CCPoint&, float, bool, float) override {
        note("showScoreFlyout");
    }
    void startSlowMotion(float, float, float) override { note("startSlowMotion"); }
    void updateDrag(float, float, TooltipProtocol*, bool) override { note("updateDrag"); }

    // Appends in call order; tests compare the whole vector, so both the order and the count of
    // calls matter.
    void note(const std::string& call) { mCalls.push_back(call); }

    Game* mGame = nullptr;
    std::vector<std::string> mCalls;
};

// Scene services that record debug drawings and tooltip calls.
class DrawingServices : public FakeSceneServices {
public:
    // Keeps a copy of each drawing, one entry per drawDebug call, which is why the grid test
    // expects exactly one.
    void drawGridDebug(const GridDebugDrawing& drawing) override { mDrawings.push_back(drawing); }
    void showTooltip(TooltipProtocol*) override { mTooltipCalls.push_back("show"); }
    void hideTooltipIndicator(TooltipProtocol*) override { mTooltipCalls.push_back("hide"); }
    std::vector<GridDebugDrawing> mDrawings;
    std::vector<std::string> mTooltipCalls;
};

// Overrides only the position; the kind, indicator position, hit test and show/hide all come from
// TooltipProtocol.
class PointTooltip : public TooltipProtocol {
public:
    CCPoint getTooltipPosition() const override { return CCPoint(100, 50); }
};

using SceneInterfaceTest = RulesTest;

} // namespace

TEST_F(SceneInterfaceTest, WithoutServicesNothingPlaysAndNoViewIsMade) {
    int32_t effect = -7;
    EXPECT_FALSE(playSoundEffect("sound/a.mp3", &effect, false));
    EXPECT_FALSE(playSoundEffectPanned("sound/a.mp3", CCPoint(1, 1), &effect, true));
    // The -7 sentinel survives both failed calls, so a failed play leaves the effect id unwritten.
    EXPECT_EQ(effect, -7);
    Entity* knight = entity(create(cKnight));
    EXPECT_FALSE(knight->linkAt(CCPoint(0, 0)));
    EXPECT_FALSE(knight->hasLink());
}

TEST_F(SceneInterfaceTest, AGameLeavingTheSceneUnbindsIt) {
    RecordingGameScene scene;
    Game* other = new Game();
    scene.setGame(other);
    // mGame is replaced right after the release so that the fixture still holds a live Game;
    // dropping a game the scene is not bound to must leave the scene's game, other, in place.
    mGame->release(); // not the scene's game: the scene keeps its own
    mGame = new Game();
    EXPECT_EQ(scene.getGame(), other);
    // After this release the scene's game reads null and a second setGame is logged, so the unbind
    // goes through setGame rather than writing mGame directly.
    other->release();
    EXPECT_EQ(scene.getGame(), nullptr);
    EXPECT_EQ(scene.mCalls, (std::vector<std::string>{"setGame", "setGame"}));
}

TEST_F(SceneInterfaceTest, TooltipsHitWithinTwentyAndReachTheServices) {
    DrawingServices services;
    PointTooltip tooltip;
    EXPECT_EQ(tooltip.mTooltipKind, -1);
    EXPECT_EQ(tooltip.getTooltipIndicatorPosition(), CCPoint(100, 50));
    // The hit area is per axis, not by distance: (120, 30) is about 28 points from (100, 50) yet
    // hits, while (121, 50) is 21 points off on x alone and misses, so 20 is inclusive.
    EXPECT_TRUE(tooltip.hitTestTooltip(CCPoint(120, 30)));
    EXPECT_FALSE(tooltip.hitTestTooltip(CCPoint(121, 50)));
    // Both calls reach the services that were constructed above, which log "show" and then "hide".
    tooltip.showTooltip();
    tooltip.hideTooltipIndicator();
    EXPECT_EQ(services.mTooltipCalls, (std::vector<std::string>{"show", "hide"}));
}

TEST_F(SceneInterfaceTest, DebugDrawingOutlinesRowsColumnsAndCentres) {
    DrawingServices services;
    MeasuredGrid grid(mGame, cocos2d::CCSize(50, 40), 0.8f);
    grid.setSize(9, 5);
    grid.linkAt(CCPoint(0, 0));
    grid.drawDebug();
    ASSERT_EQ(services.mDrawings.size(), 1u);
    const GridDebugDrawing& drawing = services.mDrawings[0];
    EXPECT_FLOAT_EQ(drawing.mColor.b, 1.0f);
    // The factor 2 counts both ends of each line. A 9-column, 5-row grid has 5 + 1 = 6 row lines
    // and 9 + 1 = 10 column lines, each cut into 5 segments: 2 × 56 = 112.
    EXPECT_EQ(drawing.mLines.size(), 2u * (6 + 10 * 5)); // 6 row lines, 10 columns of 5 rows
    ASSERT_EQ(drawing.mPoints.size(), 45u);
    // One centre per slot, 9 × 5 = 45; the last is slot (8, 4), at the same point pointForCoords
    // gives with its true flag.
    EXPECT_EQ(drawing.mPoints[44], grid.pointForCoords(GridSlot(8, 4), true));
}

TEST_F(SceneInterfaceTest, DebugOutputListsEverySlot) {
    EntityGrid rack(0, mGame);
    rack.setSize(2, 1);
    rack.addEntityAt(create(cKnight), GridSlot(1, 0));
    testing::internal::CaptureStdout();
    rack.debugOutput();
    // One line per slot in index order: an empty slot is named as empty, and a filled one prints
    // its entity and the proto's description.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "EntityGrid defaultGrid: debugOutput\n"
              "  (index 0 is empty)\n"
              "  Entity 1 (id: 0) proto:     ProtoEntity 'knight' (id: 0): \"\", class "
              "\"Melee\" (art: )\n");
}
