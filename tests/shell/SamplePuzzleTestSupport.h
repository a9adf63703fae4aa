/*
 * A gtest base fixture that loads the shipped content and registers the program's services in
 * SetUp, then lets a test drive a puzzle as the page and a player would, and undoes all of it in
 * TearDown. A test calls launch, which finds the puzzle by name in the catalogue, answers the
 * page's launchPuzzle call and steps the director. Touch helpers share one CCTouch in mTouch: send
 * creates it on a gesture's first phase and drops it on touchesEnded, so each gesture is a press,
 * any moves, then a release. Time passes only inside run, which ticks the director in fixed steps.
 * The query helpers read gCurrentGame and gGameScene directly, so they expect a game to be open.
 */
#pragma once

// The sample puzzles as a player meets them: the shipped content, the
// program's scene services, puzzle scripts and menu services, a recording
// page host, and the bridge's handler answering the page's calls. A puzzle
// is started by the page's launch row and played with touches through the
// engine's dispatcher on a hand-stepped director: rack tiles and board units
// dragged onto squares, bubbles and buttons tapped.

#include "ShellTestSupport.h"

#include "../platform/render/RenderTest.h"

#include "shell/app/DesktopShellServices.h"
#include "shell/bridge/CocosV8Handler.h"
#include "shell/games/GameOpening.h"
#include "shell/page/PageHost.h"
#include "shell/page/PuzzleMenus.h"

#include "puzzle/PuzzleCompleteLayer.h"
#include "puzzle/PuzzleDialog.h"
#include "puzzle/PuzzleDialogManager.h"
#include "puzzle/PuzzleMenuServices.h"
#include "puzzle/PuzzleSceneSupport.h"
#include "puzzle/PuzzleScriptLoader.h"
#include "scene/GameScene.h"
#include "scene/GameSceneServices.h"
#include "scene/widgets/Button.h"

#include "content/BConfig.h"
#include "content/DataPath.h"
#include "content/LocalizedStrings.h"
#include "content/Preferences.h"
#include "content/RegisteredOptions.h"
#include "content/protos/Database.h"
#include "content/protos/ProtoEntity.h"
#include "content/settings/ProtoPuzzle.h"
#include "content/settings/SettingsManager.h"
#include "rules/entity/Entity.h"
#include "rules/game/Game.h"
#include "rules/game/Player.h"
#include "rules/grid/EntityGrid.h"
#include "rules/grid/TileRack.h"
#include "rules/links/CocosEntityLink.h"
#include "rules/seams/PuzzleScript.h"
#include "rules/seams/SceneServices.h"

#include "platform/browser/BridgeDispatcher.h"
#include "platform/engine/CCDirector.h"
#include "platform/engine/CCScene.h"
#include "platform/engine/CCScheduler.h"
#include "platform/engine/CCSet.h"
#include "platform/engine/CCTouch.h"
#include "platform/engine/CCTouchDispatcher.h"
#include "service/BSecureStorage.h"
#include "service/WebService.h"

#include <memory>
#include <string>
#include <vector>

class SamplePuzzleTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // mkdtemp replaces the trailing XXXXXX in place, so pattern holds the created folder's
        // path afterwards; setting XDG_DATA_HOME to it gives each test a fresh folder, which
        // TearDown removes.
        char pattern[] = "/tmp/sample-puzzles-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        mFolder = pattern;
        setenv("XDG_DATA_HOME", mFolder.c_str(), 1);
        installPuzzleScriptSupport();
        setBaseFolder(TARNWICK_SOURCE_DIR);
        cocos2d::CCFileUtils::setResourcePath(std::string(TARNWICK_SOURCE_DIR) + "/data/");
        BConfig::instance().setStringById(cOptLanguageDirectory, "vellix\\en.lproj");
        loadLocalizableStrings();
        // Stdout is captured while the database and catalogue load so it can be printed with a
        // failure; a line containing "left out" fails the test even when loading succeeds.
        // loadPuzzleCategories runs even if init failed.
        testing::internal::CaptureStdout();
        const bool loaded = Database::init() && SettingsManager::instance().init();
        SettingsManager::instance().loadPuzzleCategories();
        const std::string printed = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(loaded) << printed;
        EXPECT_EQ(printed.find("left out"), std::string::npos) << printed;
        setSceneServices(&mSceneServices);
        setShellServices(&mShellServices);
        installPuzzleSceneSupport();
        setPuzzleMenuServices(&mMenus);
        setPageHost(&mPage);
        setPreferenceStore(&mStore);
        mHandler = std::make_unique<CocosV8Handler>(mClient, mStore);
        // The dispatcher is installed last and wraps the handler built from the client and store
        // members; TearDown clears the dispatcher before it resets the handler.
        installBridgeDispatcher(*mHandler);
    }
    void TearDown() override {
        // Every touch that send created is kept in mTouches, so a test that stops between a press
        // and its release still has its touch released here.
        for (cocos2d::CCTouch* touch : mTouches)
            touch->release();
        mTouches.clear();
        // After end, the director is ticked once with zero elapsed time, before the opened game is
        // released and the global game pointer is cleared.
        director()->end();
        director()->tick(0);
        releaseOpenedGame();
        gCurrentGame = nullptr;
        // Services are unregistered in roughly the reverse order of SetUp.
        setBridgeDispatcher({});
        mHandler.reset();
        setPreferenceStore(nullptr);
        setPageHost(nullptr);
        setPuzzleMenuServices(nullptr);
        setSceneServices(nullptr);
        setShellServices(nullptr);
        setPuzzleScriptFactory(nullptr);
        GameScene::setDialogManagerFactory(nullptr);
        SettingsManager::instance().clear();
        Database::clear();
        BConfig::instance().reset();
        setBaseFolder({});
        loadLocalizableStrings();
        // The time scale is set back to 1 so a changed scale does not carry into the next test.
        cocos2d::CCScheduler::sharedScheduler()->setTimeScale(1.0f);
        RenderTest::TearDown();
        // This overload of remove_all reports errors through the error_code instead of throwing,
        // so a folder that cannot be removed is ignored.
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }

    // The catalogue's category and index of the puzzle of that file.
    static std::pair<int32_t, int32_t> find(const std::string& file) {
        // Categories are searched in order, and the indices within each one, returning the first
        // puzzle whose mName equals file. With no match it records a non-fatal failure and returns
        // {-1, -1}, which callers must check.
        const SettingsManager& settings = SettingsManager::instance();
        for (int32_t category = 0; category < int32_t(settings.mPuzzleCategories.size());
             ++category)
            for (int32_t index = 0; index < settings.puzzleCount(category); ++index)
                if (settings.getPuzzle(category, index)->mName == file)
                    return {category, index};
        ADD_FAILURE() << file << " is not in the catalogue";
        return {-1, -1};
    }

    // The page's launch row for the puzzle of that file; its game.
    Game* launch(const std::string& file) {
        // The category and index are kept for expectEnd. The call's argument is an array text,
        // e.g. category 2 and index 0 give "[2, 0]". The result is whatever gCurrentGame is after
        // half a second, which is null if nothing opened.
        const auto [category, index] = find(file);
        mCategory = category;
        mIndex = index;
        answerBridgeCall("launchPuzzle",
                         "[" + std::to_string(category) + ", " + std::to_string(index) + "]");
        run(0.5f);
        return gCurrentGame;
    }

    // The half step absorbs float drift. run(0.5f) at dt 1/30 ticks 15 times, since t = 14/30
    // passes (14/30 + 1/60 < 0.5) and t = 15/30 does not. run(0.1f) ticks 3 times, and any seconds
    // below dt/2 ticks none.
    static void run(float seconds, float dt = 1.0f / 30) {
        for (float t = 0; t + dt / 2 < seconds; t += dt)
            director()->tick(dt);
    }

    // The view point of a point of a node's space.
    static cocos2d::CCPoint viewPoint(const cocos2d::CCNode* space, const cocos2d::CCPoint& point) {
        // Goes through world space to the director's UI coordinates, the form the touch dispatcher
        // receives.
        return director()->convertToUI(space->convertToWorldSpace(point));
    }
    using Entry = void (cocos2d::CCTouchDispatcher::*)(cocos2d::CCSet*, cocos2d::CCEvent*);
    // The touch has id 0 and is reused for each phase of a gesture. The set is released right
    // after dispatch, and the event passed is null.
    void send(Entry phase, const cocos2d::CCPoint& view) {
        if (mTouch == nullptr) {
            mTouch = new cocos2d::CCTouch(0, view.x, view.y);
            mTouches.push_back(mTouch);
        }
        mTouch->setTouchInfo(0, view.x, view.y);
        auto* set = new cocos2d::CCSet();
        set->addObject(mTouch);
        (cocos2d::CCTouchDispatcher::sharedDispatcher()->*phase)(set, nullptr);
        set->release();
        if (phase == &cocos2d::CCTouchDispatcher::touchesEnded)
            mTouch = nullptr;
    }
    // A press and release at a view point.
    void tapAt(const cocos2d::CCPoint& view) {
        send(&cocos2d::CCTouchDispatcher::touchesBegan, view);
        send(&cocos2d::CCTouchDispatcher::touchesEnded, view);
        // The 0.3 s after the release lets the tap's response run before the caller checks
        // anything.
        run(0.3f);
    }
    // A tap in the middle of the window: closes the bubbles that wait for one.
    void tapBubble() {
        const cocos2d::CCSize size = director()->getWinSize();
        tapAt(cocos2d::CCPoint(size.width / 2, size.height / 2));
    }
    void tapButton(const Button* button) {
        // A failed ASSERT here only leaves this helper; the calling test carries on unless it
        // checks HasFatalFailure.
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->getIsVisible());
        tapAt(viewPoint(button->getParent(), button->getPosition()));
    }

    // Drags the entity's view onto a square of the board (or of another
    // grid) with a press, moves and a release, then lets the action play
    // for settle seconds.
    void drag(Entity* entity, const GridSlot& square, int32_t gridType = cGridGameBoard,
              float settle = 3.0f) {
        ASSERT_NE(entity, nullptr);
        CocosEntityLink* link = entity->getEntityLink();
        ASSERT_NE(link, nullptr);
        cocos2d::CCNode* node = link->getMainNode();
        ASSERT_NE(node, nullptr);
        EntityGrid* grid = gCurrentGame->getGrid(gridType, 0);
        ASSERT_NE(grid, nullptr);
        const cocos2d::CCNode* space = node->getParent();
        // The square's point is converted through the same parent space as the node. The press is
        // held for 0.1 s, then six moves follow at 1/30 s each along the straight line. At step 3,
        // t is 0.5, which is halfway.
        const cocos2d::CCPoint from = viewPoint(space, node->getPosition());
        const cocos2d::CCPoint to = viewPoint(space, grid->pointForCoords(square, true));
        send(&cocos2d::CCTouchDispatcher::touchesBegan, from);
        run(0.1f);
        for (int step = 1; step <= 6; ++step) {
            const float t = float(step) / 6;
            send(&cocos2d::CCTouchDispatcher::touchesMoved,
                 cocos2d::CCPoint(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t));
            run(1.0f / 30);
        }
        send(&cocos2d::CCTouchDispatcher::touchesEnded, to);
        run(settle);
    }

    // The first entity of that proto in the player's rack, or on the board.
    static Entity* inRack(const char* proto, int32_t player = 0) {
        // Searches the given player's rack; knocked-out entities are not skipped.
        return firstOf(gCurrentGame->mPlayers[player]->mTileRack, proto);
    }
    static Entity* onBoard(const char* proto, int32_t player = 0) {
        Entity* found = nullptr;
        EntityGrid* board = gCurrentGame->getGrid(cGridGameBoard, -1);
        // Only the player's entities that are not knocked out count. The loop stops at the first
        // match, so the lowest slot index wins.
        for (int32_t i = 0; found == nullptr && i < board->getSlotCount(); ++i) {
            Entity* entity = board->getEntityAtIndex(i);
            if (entity != nullptr && entity->mOwner == player && entity->mState != cStateKnockedOut &&
                entity->getProto() != nullptr && entity->getProto()->mName == proto)
                found = entity;
        }
        return found;
    }
    static Entity* firstOf(EntityGrid* grid, const char* proto) {
        // A null grid yields null instead of failing.
        for (int32_t i = 0; grid != nullptr && i < grid->getSlotCount(); ++i) {
            Entity* entity = grid->getEntityAtIndex(i);
            if (entity != nullptr && entity->getProto() != nullptr &&
                entity->getProto()->mName == proto)
                return entity;
        }
        return nullptr;
    }

    // Null when gGameScene is not a GameScene.
    static GameScene* scene() { return dynamic_cast<GameScene*>(gGameScene); }
    static PuzzleDialogManager* dialogs() { return PuzzleDialogManager::current(); }
    static std::vector<std::string> shownDialogs() {
        std::vector<std::string> names;
        // Empty when no dialog manager is current.
        if (dialogs() != nullptr)
            for (const PuzzleDialog* dialog : dialogs()->shownDialogs())
                names.push_back(dialog->name());
        return names;
    }
    static PuzzleCompleteLayer* completeLayer() {
        // Only the scene's direct children are searched.
        const auto* children = scene() != nullptr ? scene()->getChildren() : nullptr;
        for (size_t i = 0; children != nullptr && i < children->count(); ++i)
            if (auto* layer = dynamic_cast<PuzzleCompleteLayer*>(children->getObjectAtIndex(i)))
                return layer;
        return nullptr;
    }

    // Ends as the player sees it: the completion layer as a win or a
    // defeat; a win stored as completed and the menu entry refreshed.
    void expectEnd(bool won) {
        // Being stored as completed and having the menu entry redrawn are both expected exactly
        // when won, so a defeat checks that neither happened. For category 1 and index 3, the
        // entry must start with updateMenuEntryWithArt("NavPuzzleButton1-3". Every statement
        // recorded so far is searched.
        PuzzleCompleteLayer* layer = completeLayer();
        ASSERT_NE(layer, nullptr) << "no completion layer";
        EXPECT_EQ(layer->won(), won);
        EXPECT_TRUE(gCurrentGame->mGameOver);
        const SettingsManager& settings = SettingsManager::instance();
        EXPECT_EQ(settings.isPuzzleCompleted(mCategory, mIndex), won);
        const std::string entry = "updateMenuEntryWithArt(\"NavPuzzleButton" +
                                  std::to_string(mCategory) + "-" + std::to_string(mIndex) + "\"";
        bool updated = false;
        for (const std::string& statement : mPage.statements())
            updated = updated || statement.starts_with(entry);
        EXPECT_EQ(updated, won);
    }

    std::filesystem::path mFolder;
    GameSceneServices mSceneServices;
    DesktopShellServices mShellServices;
    DesktopPuzzleMenus mMenus;
    RecordingPageHost mPage;
    BSecureStorage mStore;
    WebService mClient;
    std::unique_ptr<CocosV8Handler> mHandler;
    // The touch of the gesture in progress, or null between gestures.
    cocos2d::CCTouch* mTouch = nullptr;
    std::vector<cocos2d::CCTouch*> mTouches;
    // Both stay -1 until launch finds the puzzle; expectEnd reads them.
    int32_t mCategory = -1;
    int32_t mIndex = -1;
};
