/*
 * Checks the in-game scene: where it sits inside the window for a given board rectangle and
 * content scale, and how its HUD is built. It also covers how the global gGameScene pointer
 * follows scene creation and destruction, and how binding and rebinding a game moves ownership.
 * Further checks cover when ambient music starts, replays on appearance, and touch registration
 * and pan. Many tests change process-wide state (scene dims, content scale, window size in pixels,
 * layout mode, config options, achievement scopes). Each sets that state before building the scene
 * and puts it back at the end so later tests start from defaults.
 */
#include "FakeGamesList.h"
#include "SceneTestSupport.h"
#include "ShippedGameTestSupport.h"

#include "scene/widgets/Button.h"

#include "content/RegisteredOptions.h"
#include "puppet/PuppetInstance.h"
#include "rules/achievements/AchievementTracker.h"
#include "rules/game/Game.h"

#include "platform/engine/CCApplication.h"
#include "platform/engine/CCScene.h"
#include "platform/render/CCImage.h"
#include "platform/render/CCLabelTTF.h"
#include "platform/render/CCSprite.h"
#include "platform/render/CCSpriteFrameCache.h"

#include <algorithm>
#include <filesystem>

using namespace cocos2d;

namespace {

// A game that counts its destructions.
class CountedGame : public Game {
public:
    // Keeps the caller's counter, which must outlive the game, since the destructor writes through
    // it.
    explicit CountedGame(int* destroyed) : mDestroyed(destroyed) {}
    // Counting here lets a test see that one rebind drops the last reference exactly once, not
    // zero or two times.
    ~CountedGame() override { ++*mDestroyed; }

private:
    int* mDestroyed;
};

// A game that counts the replays asked of it.
class ReplayCountingGame : public Game {
public:
    // Only counts the call; the test reads the count to see how often the scene asked for a
    // replay.
    bool startReplay() override {
        ++mReplays;
        return false;
    }
    // Public so the test can read it after driving the scene.
    int mReplays = 0;
};

using GameSceneTest = SceneTest;

// A rectangle of the window, in pixels.
struct LayoutRectInts {
    // Pixels of the window, y counted downward from its top, as the layout tables below give them.
    int x, y, width, height;
};

} // namespace

// Worked numbers: x is 395 / 2 = 197.5; the board's bottom lies 990 - 14 - 768 = 208 pixels above
// the window's bottom, and 208 / 2 = 104.
TEST_F(GameSceneTest, SceneWithGameSitsAtTheBoardsLowerLeftCorner) {
    CCApplication::setSceneDims(395, 14, 1024, 768, 1434, 990);
    director()->setContentScaleFactor(2.0f);
    Game* game = new Game();
    // sceneWithGame binds whatever gCurrentGame points to, so it is set first and cleared
    // afterwards.
    gCurrentGame = game;
    CCScene* scene = GameScene::sceneWithGame();
    EXPECT_EQ(scene->getPosition(), CCPoint(197.5f, 104.0f));
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    auto* layer = dynamic_cast<GameScene*>(scene->getChildren()->getObjectAtIndex(0));
    ASSERT_NE(layer, nullptr);
    // Constructing the layer registers it as the global scene.
    EXPECT_EQ(gGameScene, layer);
    EXPECT_EQ(layer->getGame(), game);
    game->release(); // the scene and the game's touch registration hold it now
    EXPECT_EQ(game->retainCount(), 2u);
    // Restores the globals so the next test does not inherit a bound game, a scale of 2 or board
    // dims.
    gCurrentGame = nullptr;
    director()->setContentScaleFactor(1.0f);
    CCApplication::setSceneDims(0, 0, 0, 0, 0, 0);
}

TEST_F(GameSceneTest, TheHudLiesInsideTheBoardsRectangleOfTheWindow) {
    // The large layout: the board of 1024 x 768 at (395, 14) in a window of
    // 1434 x 990 (pixels, y downwards) at content scale 2.
    const CCSize pixels = director()->getWinSizeInPixels();
    // Window size in points at 82 follows the board, not the window: 1024 x 768 at scale 2 gives
    // 512 x 384.
    director()->setWinSizeInPixels(CCSize(1434, 990));
    CCApplication::setSceneDims(395, 14, 1024, 768, 1434, 990);
    director()->setContentScaleFactor(2.0f);
    EXPECT_EQ(director()->getWinSize(), CCSize(512, 384));
    GameScene::setLayoutMode(2);
    CCScene* scene = GameScene::sceneWithGame();
    // Attached under the test's root so convertToWorldSpace below includes the scene's offset into
    // the window.
    mScene->addChild(scene);
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    auto* layer = dynamic_cast<GameScene*>(scene->getChildren()->getObjectAtIndex(0));
    ASSERT_NE(layer, nullptr);
    const std::pair<const char*, CCNode*> nodes[] = {
        {"VS badge (top banner)", layer->mVsBadge},
        {"local banner", layer->mLocalBanner},
        {"opponent banner", layer->mOpponentBanner},
        {"Settings", layer->mSettingsButton},
        {"Submit", layer->mSubmitButton},
        {"action points", layer->mActionPointsButton},
        {"flash", layer->mResetFlash},
    };
    for (const auto& [name, node] : nodes) {
        SCOPED_TRACE(name);
        ASSERT_NE(node, nullptr);
        // World space here is the window's points with y upward, so it is scaled by 2 and flipped
        // against 990 to compare with the board's pixel rectangle.
        const CCPoint world = node->getParent()->convertToWorldSpace(node->getPosition());
        const float x = world.x * 2.0f, y = 990 - world.y * 2.0f; // window pixels
        // Inclusive bounds; e.g. world (300, 200) becomes pixel (600, 590), inside x 395..1419 and
        // y 14..782.
        EXPECT_TRUE(x >= 395 && x <= 395 + 1024 && y >= 14 && y <= 14 + 768)
            << "at (" << x << ", " << y << ")";
    }
    // Touches still come in the whole window's points.
    EXPECT_EQ(director()->convertToGL(CCPoint(300, 100)), CCPoint(300, 395));
    director()->setContentScaleFactor(1.0f);
    director()->setWinSizeInPixels(pixels);
    CCApplication::setSceneDims(0, 0, 0, 0, 0, 0);
}

using ShippedHudTest = ShippedContentTest;

// In both layouts the settings button shows whole at the banners' outer end:
// no opaque pixel of the shipped banner art, placed as the scene places it,
// lies over the button.
TEST_F(ShippedHudTest, TheSettingsButtonShowsWholeBesideTheBannersInBothLayouts) {
    // One row per layout: the mode passed to setLayoutMode, window pixels, board rectangle in
    // pixels and the shipped banner file that layout uses.
    const struct {
        int mode;
        CCSize window; // pixels
        LayoutRectInts board;
        const char* banner;
    } layouts[] = {
        {2, CCSize(1434, 990), {395, 14, 1024, 768}, "UI/PlayerBanner-iPad.png"},
        {1, CCSize(1280, 680), {313, 14, 960, 640}, "UI/PlayerBanner.png"},
    };
    const CCSize pixels = director()->getWinSizeInPixels();
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.banner);
        director()->setWinSizeInPixels(layout.window);
        CCApplication::setSceneDims(layout.board.x, layout.board.y, layout.board.width,
                                    layout.board.height, int(layout.window.width),
                                    int(layout.window.height));
        director()->setContentScaleFactor(2.0f);
        GameScene::setLayoutMode(layout.mode);
        GameScene* scene = enter();
        ASSERT_NE(scene, nullptr);
        CCImage art;
        // Reads the real art from the source tree, so the test follows whatever banner image
        // ships.
        ASSERT_TRUE(art.initWithImageFile(
            (std::filesystem::path(TARNWICK_SOURCE_DIR) / "data" / layout.banner).string()));
        const CCSprite* banner = scene->mLocalBanner;
        // These three preconditions let the pixel loop map art columns: natural size, anchored at
        // its right middle and mirrored, so art column 0 ends at the sprite's x.
        ASSERT_EQ(banner->getContentSize(), CCSize(float(art.getWidth()), float(art.getHeight())));
        ASSERT_EQ(banner->getAnchorPoint(), CCPoint(1.0f, 0.5f));
        ASSERT_TRUE(banner->isFlipX());
        // The button's rectangle and the banner's pixels, in the board's points.
        const CCSize size = scene->mSettingsButton->getSprite()->getContentSize();
        const CCPoint at = scene->mSettingsButton->getPosition();
        // Treats the button's position as its sprite's centre when forming its rectangle.
        const float left = at.x - size.width / 2, right = at.x + size.width / 2;
        const float bottom = at.y - size.height / 2, top = at.y + size.height / 2;
        const CCPoint end = banner->getPosition(); // the art's x 0, flipped to its right
        // Anchor y of 0.5 puts the art's top edge half its height above the position.
        const float artTop = end.y + float(art.getHeight()) / 2;
        int over = 0;
        for (int row = 0; row < art.getHeight(); ++row)
            for (int column = 0; column < art.getWidth(); ++column) {
                // Because of the flip, column c covers x1 - 1 to x1 leftward from the end; e.g.
                // column 3 spans end.x - 4 to end.x - 3, and row r spans y1 - 1 to y1 down from
                // the top.
                const float x1 = end.x - float(column), y1 = artTop - float(row);
                // Strict comparisons count only pixels that overlap the button's area, not ones
                // that just touch its edge; any alpha above 0 counts as opaque.
                if (art.alphaAt(column, row) > 0 && x1 - 1 < right && x1 > left && y1 - 1 < top &&
                    y1 > bottom)
                    ++over;
            }
        EXPECT_EQ(over, 0) << "pixels of the banner over the settings button";
        // Removing and ticking frees this scene before the next layout's enter, so the next build
        // does not find the old one still in gGameScene.
        scene->removeFromParentAndCleanup(true);
        director()->tick(0);
    }
    director()->setContentScaleFactor(1.0f);
    director()->setWinSizeInPixels(pixels);
    CCApplication::setSceneDims(0, 0, 0, 0, 0, 0);
}

// A second node prints a warning and takes the global pointer; when the older scene is destroyed
// it leaves the pointer alone, and only the current scene's destruction clears it.
TEST_F(GameSceneTest, ASecondSceneWarnsAndTakesOverOnlyItClearsThePointer) {
    GameScene* older = GameScene::node();
    // The extra retain keeps each scene alive past the autorelease drain done by tick, so the test
    // decides when it dies.
    older->retain();
    EXPECT_EQ(gGameScene, older);
    testing::internal::CaptureStdout();
    GameScene* newer = GameScene::node();
    newer->retain();
    // The warning text must match exactly, newline included.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "**> gGameScene not NULL! Bad.\n");
    EXPECT_EQ(gGameScene, newer);
    older->release();
    director()->tick(0); // the autorelease pool lets go
    EXPECT_EQ(gGameScene, newer) << "the older scene leaves the pointer alone";
    newer->release();
    director()->tick(0);
    EXPECT_EQ(gGameScene, nullptr);
}

// With the test's reference released, the scene's binding and the touch registration are the old
// game's only holders; rebinding must free it once the frame ends.
TEST_F(GameSceneTest, RebindingFreesTheLastReferenceOfTheOldGameOnce) {
    int destroyed = 0;
    GameScene* scene = enter();
    auto* first = new CountedGame(&destroyed);
    scene->setGame(first);
    first->release(); // only the scene holds it
    Game* second = new Game();
    scene->setGame(second);
    director()->tick(0); // the old game's touch registration lets go with the frame
    // Exactly one destruction: a second would mean a double release, zero a leak.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(scene->getGame(), second);
    // The test's own reference goes first; setGame(nullptr) then unbinds and leaves no game bound.
    second->release();
    scene->setGame(nullptr);
    EXPECT_EQ(scene->getGame(), nullptr);
}

TEST_F(GameSceneTest, AmbientMusicPlaysOnlyWithSoundForAGameNotOver) {
    // Each case gives the sound option, whether the game is over, whether it is bound, and whether
    // music is expected.
    struct Case {
        bool sound;
        bool gameOver;
        bool bound;
        bool plays;
    };
    for (const Case& c : {Case{true, false, true, true}, Case{false, false, true, false},
                          Case{true, true, true, false}, Case{true, false, false, false}}) {
        // Prints the three inputs as digits, e.g. 101 for sound on, not over, bound.
        SCOPED_TRACE(testing::Message() << c.sound << c.gameOver << c.bound);
        // The option is global and persists between iterations, so each case sets it explicitly.
        if (c.sound)
            BConfig::instance().defineById(cOptSound);
        else
            BConfig::instance().unsetById(cOptSound);
        GameScene* scene = GameScene::node();
        Game* game = new Game();
        // Set before binding, so the scene sees the final state when it enters.
        game->mGameOver = c.gameOver;
        if (c.bound)
            scene->setGame(game);
        // Drops the test's reference; an unbound game is freed here, a bound one lives on in the
        // scene.
        game->release();
        // Clears earlier audio calls so only those made when the scene enters are counted.
        mAudio->clear();
        mScene->addChild(scene);
        const auto& calls = mAudio->calls();
        // Exactly one looping play of the field ambience counts as played; zero or two both count
        // as not played.
        const bool played = std::count_if(calls.begin(), calls.end(), [](const std::string& call) {
                                return call.starts_with("playMusic ") &&
                                       call.ends_with("/sound/Amb_Field_LP.mp3 loop=1");
                            }) == 1;
        EXPECT_EQ(played, c.plays);
        // Removes the scene so the next case builds and enters a fresh one.
        scene->removeFromParentAndCleanup(true);
    }
}

TEST_F(GameSceneTest, TheHudIsBuiltInPlaceMostlyHidden) {
    // Solid images of known sizes make the banner width and tally checks independent of shipped
    // art.
    writeSolidPng("UI/PlayerBanner.png", 300, 40, {40, 40, 40, 255});
    writeSolidPng("UI/PlayerBanner_Color.png", 300, 40, {255, 255, 255, 255});
    writeSolidPng("ScoreTallyBG.png", 60, 30, {0, 0, 0, 255});
    // The gem count below follows this value: 5 here gives 5 gems.
    SettingsManager::instance().mActionPointsPerTurn = 5;
    GameScene* scene = enter();
    ASSERT_NE(scene, nullptr);
    // The small layout's board in points.
    const float w = 960, h = 640;
    // Expected parent, z order, position and visibility for each HUD node right after entering.
    struct Row {
        const char* name;
        CCNode* node;
        CCNode* parent;
        int z;
        CCPoint position;
        bool visible;
    };
    std::vector<Row> rows = {
        {"Submit", scene->mSubmitButton, scene, 1, CCPoint(w - 41, 25), false},
        // The small layout's thin top band.
        {"Settings", scene->mSettingsButton, scene, 1, CCPoint(64, h - 10), true},
        // Rematch stands in the same band, across from Settings, clear of the
        // board's squares.
        {"Rematch", scene->mRematchButton, scene, 1001, CCPoint(w - 64, h - 10), false},
        {"Next Game", scene->mNextGameButton, scene, 1001, CCPoint(w - 41, 25), false},
        {"action points", scene->mActionPointsButton, scene, 1, CCPoint(75, 26), true},
        {"arrow", scene->mActionPointsArrow, scene->mActionPointsButton, 2, CCPoint(-16, 2.5f),
         true},
        {"replay bar", scene->mReplayBar, scene, 1000, CCPoint(245, 25), false},
        {"skip", scene->mReplaySkipButton, scene, 1, CCPoint(76, 26), false},
        {"Submit overlay", scene->mSubmitOverlay, scene, 5, CCPoint(w - 41, 25), false},
        {"Rematch overlay", scene->mRematchOverlay, scene, 1002, CCPoint(w - 64, h - 10), false},
        {"local banner", scene->mLocalBanner, scene, 5, CCPoint(w / 2, h - 20), true},
        {"opponent banner", scene->mOpponentBanner, scene, 5, CCPoint(w / 2, h - 20), true},
        {"VS", scene->mVsBadge, scene, 6, CCPoint(w / 2, h - 10), true},
        {"flash", scene->mResetFlash, scene, 50000, CCPoint(w / 2, h / 2), true},
        {"tally", scene->mScoreTallyBackground, scene, 1, CCPoint(w / 2 - 112, h - 30), false},
        {"tally label", scene->mScoreTallyLabel, scene->mScoreTallyBackground, 1, CCPoint(30, 15),
         true},
    };
    // Each flyout pool holds 10 entries; score entries are checked through their sprite, damage
    // and healing entries directly.
    for (int i = 0; i < 10; ++i) {
        rows.push_back({"damage", scene->mDamageFlyouts.mEntries[size_t(i)], scene, 2000,
                        CCPoint(300, 300), false});
        rows.push_back({"healing", scene->mHealingFlyouts.mEntries[size_t(i)], scene, 2000,
                        CCPoint(300, 300), false});
        rows.push_back({"score", scene->mScoreFlyouts.mEntries[size_t(i)]->mSprite, scene, 2000,
                        CCPoint(300, 300), false});
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.node, nullptr);
        EXPECT_EQ(row.node->getParent(), row.parent);
        EXPECT_EQ(row.node->getZOrder(), row.z);
        EXPECT_EQ(row.node->getPosition(), row.position);
        EXPECT_EQ(row.node->getIsVisible(), row.visible);
    }
    // The flash is visible yet fully transparent, so it shows nothing at first.
    EXPECT_EQ(scene->mResetFlash->getOpacity(), 0);
    EXPECT_EQ(scene->mLocalBanner->getAnchorPoint(), CCPoint(1.0f, 0.5f));
    EXPECT_TRUE(scene->mLocalBanner->isFlipX());
    EXPECT_EQ(scene->mLocalBanner->getContentSize().width, 300);
    ASSERT_NE(scene->mLocalBannerColor, nullptr);
    EXPECT_EQ(scene->mLocalBannerColor->getParent(), scene->mLocalBanner);
    EXPECT_EQ(scene->mOpponentBannerColor->getColor(), ccc3(234, 50, 50));

    ASSERT_EQ(scene->mActionPointGems.size(), 5u);
    // Consecutive rotations differ by 72 degrees, a fifth of a turn, starting at -91.
    const float rotations[] = {-91, -163, -235, -307, -379};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(scene->mActionPointGems[i]->getParent(), scene->mActionPointsButton);
        EXPECT_EQ(scene->mActionPointGems[i]->getZOrder(), 3);
        EXPECT_FLOAT_EQ(scene->mActionPointGems[i]->getRotation(), rotations[i]);
    }
    // The pending puzzle and next game id start at -1; no help button is built.
    EXPECT_EQ(scene->mHelpButton, nullptr);
    EXPECT_EQ(scene->mPendingPuzzle, (std::array<int32_t, 2>{-1, -1}));
    EXPECT_EQ(scene->mNextGameId, -1);
}

// Mode 2 picks the 420-wide large banner over the 300-wide one and builds no colour layers; with 0
// action points per turn no gems are made.
TEST_F(GameSceneTest, TheLargeLayoutTakesTheLargeBannerWithoutColourLayers) {
    writeSolidPng("UI/PlayerBanner.png", 300, 40, {40, 40, 40, 255});
    writeSolidPng("UI/PlayerBanner-iPad.png", 420, 50, {40, 40, 40, 255});
    GameScene::setLayoutMode(2);
    // The mode set on GameScene is the one scene services report.
    EXPECT_EQ(sceneServices().layoutMode(), 2);
    SettingsManager::instance().mActionPointsPerTurn = 0;
    GameScene* scene = enter();
    EXPECT_EQ(scene->mLocalBanner->getContentSize().width, 420);
    EXPECT_EQ(scene->mOpponentBanner->getContentSize().width, 420);
    EXPECT_EQ(scene->mLocalBannerColor, nullptr);
    EXPECT_EQ(scene->mOpponentBannerColor, nullptr);
    EXPECT_TRUE(scene->mActionPointGems.empty());
}

TEST_F(GameSceneTest, FiveReticleFramesAreCachedAndTheMarkersAnswerTwo) {
    // Writing these five images lets the scene cache a frame for each of the five names checked
    // below.
    const char* files[] = {"AttackReticle.png", "AttackReticle2.png", "NO_Symbol.png",
                           "HealReticle.png", "AllyReticle01_OutsideRing.png"};
    for (const char* file : files)
        writeSolidPng(file, 20, 20, {255, 0, 0, 255});
    GameScene* scene = enter();
    CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
    for (const char* name : {"attackReticle", "attackReticle2", "attackBlockedReticle",
                             "healReticle", "abilityReticle"})
        EXPECT_NE(cache->spriteFrameByName(name), nullptr) << name;
    ASSERT_NE(gGameScene, nullptr);
    // The reach marker uses the blocked-attack frame, and the heal marker the heal frame, from the
    // shared cache.
    EXPECT_EQ(gGameScene->getReachMarkerFrame(), cache->spriteFrameByName("attackBlockedReticle"));
    EXPECT_EQ(gGameScene->getHealMarkerFrame(), cache->spriteFrameByName("healReticle"));
    EXPECT_EQ(scene->getSceneNode(), scene);
}

TEST_F(GameSceneTest, WithoutPartialUndoTheActionPointsTooltipOffersAReset) {
    writeSolidPng("HelpTooltip_BG.png", 300, 180, {20, 20, 20, 255});
    writeSolidPng("UI/Avatars/Avatar_Undo.png", 64, 64, {255, 0, 0, 255});
    GameScene* scene = enter();
    CCSprite* background = CCSprite::spriteWithFile("HelpTooltip_BG.png");
    scene->mActionPointsButton->buildTooltip(background);
    // The tooltip gets five children; the fifth, index 4, is the help label whose text ends with
    // the reset hint.
    ASSERT_EQ(background->getChildrenCount(), 5u);
    auto* help = dynamic_cast<CCLabelTTF*>(background->getChildren()->getObjectAtIndex(4));
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(std::string(help->getString()).ends_with("Tap this to Reset your turn!"));
}

TEST_F(GameSceneTest, AnUnknownTestPuppetStillSitsAtItsPlace) {
    // An unknown puppet name still yields a puppet instance at its fixed place and z order.
    BConfig::instance().setStringById(cOptTestPuppet, "NoSuchPuppet");
    GameScene* scene = enter();
    // Unset right after enter so the option does not reach later tests.
    BConfig::instance().unsetById(cOptTestPuppet);
    PuppetInstance* puppet = nullptr;
    // Keeps the last puppet child found.
    for (size_t i = 0; i < scene->getChildrenCount(); ++i)
        if (auto* found = dynamic_cast<PuppetInstance*>(scene->getChildren()->getObjectAtIndex(i)))
            puppet = found;
    ASSERT_NE(puppet, nullptr);
    EXPECT_EQ(puppet->getPosition(), CCPoint(100, 100));
    EXPECT_EQ(puppet->getZOrder(), 1000);
}

// No images or fonts are written here, yet the scene builds, a damage of 300 shows as -300, and
// the first reticle frame stays null.
TEST_F(GameSceneTest, MissingArtAndFontsStillBuildTheScene) {
    GameScene* scene = enter();
    ASSERT_NE(scene, nullptr);
    scene->showDamageFlyout(300, CCPoint(10, 10), 0);
    EXPECT_STREQ(scene->mDamageFlyouts.mEntries[0]->getString(), "-300");
    EXPECT_EQ(scene->mReticleFrames[0], nullptr);
    // Runs the scene for 2.0 so the shown flyout plays on without art.
    run(2.0f);
}

// onViewDidAppear clears the just-bound mark only while a game is bound; with none it does
// nothing.
TEST_F(GameSceneTest, ViewDidAppearClearsTheBindMarkOnlyWithAGame) {
    GameScene* scene = enter();
    scene->mJustBound = true;
    scene->onViewDidAppear(false);
    EXPECT_TRUE(scene->mJustBound) << "no game: nothing";
    Game* game = new Game();
    scene->setGame(game);
    game->release();
    scene->mJustBound = true;
    scene->onViewDidAppear(false);
    EXPECT_FALSE(scene->mJustBound);
}

// Binding sets the mark; the first appearance asks an online game for one replay and clears the
// mark, so the second asks none. A local game is never asked.
TEST_F(GameSceneTest, AGameJustBoundReplaysOnceWhenTheSceneAppearsUnlessItIsLocal) {
    FakeGamesList games;
    games.add(-1, {"Ada", "Bram"}); // an online game binds only with its record
    GameScene* scene = enter();
    for (bool local : {false, true}) {
        auto* game = new ReplayCountingGame();
        if (local)
            game->mFlags |= cGameLocal;
        scene->setGame(game);
        EXPECT_TRUE(scene->mJustBound);
        scene->onViewDidAppear(false);
        scene->onViewDidAppear(false);
        EXPECT_EQ(game->mReplays, local ? 0 : 1);
        // Unbinds before the test releases its reference, so the game is freed while no scene
        // still points at it.
        scene->setGame(nullptr);
        game->release();
    }
}

TEST_F(GameSceneTest, TouchesKeysAndTheSoundPanFollowTheScene) {
    GameScene* scene = enter();
    auto* touches = cocos2d::CCTouchDispatcher::sharedDispatcher();
    // Entering registers the scene for touches and it claims all of them.
    EXPECT_TRUE(touches->isRegistered(scene));
    EXPECT_TRUE(scene->wantAllTouches());
    EXPECT_FLOAT_EQ(soundPanForPosition(CCPoint(960, 0)), 0.5f) << "the scene spans the pan";
    scene->removeFromParentAndCleanup(true);
    // Removal unregisters at once, while gGameScene is cleared only when the tick frees the scene.
    EXPECT_FALSE(touches->isRegistered(scene));
    director()->tick(0); // the scene goes
    EXPECT_EQ(gGameScene, nullptr);
    EXPECT_FLOAT_EQ(soundPanForPosition(CCPoint(960, 0)), 1.5f) << "240 either side again";
}

// Leaving for the games list pops the scope opened for the turn, dropping its pending values.
TEST_F(GameSceneTest, BackToGamesDropsTheTurnsPendingStatistics) {
    GameScene* scene = enter();
    AchievementTracker::pushScope();
    AchievementTracker::setPendingValue(3, 7);
    ASSERT_GE(AchievementTracker::currentScope(), 0);
    scene->backToGames();
    EXPECT_EQ(AchievementTracker::currentScope(), -1);
    // Resets the tracker so later tests start with no scope.
    AchievementTracker::reset();
}
