// The puzzles and the page: the statements that leave the board, the
// completed puzzle's menu entry by layout mode and category, and a puzzle
// launched on the board from the sample catalogue.

#include "../PageScript.h"
#include "../SamplePuzzleTestSupport.h"
#include "../ShellTestSupport.h"

#include "../../platform/render/RenderTest.h"

#include "shell/games/GameOpening.h"
#include "shell/page/PageHost.h"
#include "shell/page/PuzzleMenus.h"

#include "puzzle/PuzzleSceneSupport.h"
#include "puzzle/PuzzleScriptLoader.h"
#include "scene/GameScene.h"
#include "scene/GameSceneServices.h"

#include "content/BConfig.h"
#include "content/DataPath.h"
#include "content/LocalizedStrings.h"
#include "content/RegisteredOptions.h"
#include "content/protos/Database.h"
#include "content/settings/ProtoPuzzle.h"
#include "content/settings/PuzzleCategory.h"
#include "content/settings/SettingsManager.h"
#include "rules/game/Game.h"
#include "rules/game/Player.h"
#include "rules/grid/TileChest.h"
#include "rules/grid/TileRack.h"
#include "rules/seams/PuzzleScript.h"
#include "rules/seams/SceneServices.h"

#include "platform/engine/CCDirector.h"
#include "platform/engine/CCScene.h"
#include "platform/engine/CCScheduler.h"

namespace {

// Fills the settings singleton with two categories, Tutorials at index 0 and Challenges at index
// 1, each holding the titles First "Steps" and Second, and routes page statements to a recording
// host so each test reads back exactly what was sent.
class PuzzleMenuPageTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        setPageHost(&mPage);
        SettingsManager& settings = SettingsManager::instance();
        for (const char* name : {"Tutorials", "Challenges"}) {
            auto category = std::make_unique<PuzzleCategory>();
            category->mName = name;
            for (const char* title : {"First \"Steps\"", "Second"}) {
                category->mPuzzles.push_back(std::make_unique<ProtoPuzzle>("P"));
                category->mPuzzles.back()->mDisplayName = title;
            }
            settings.mPuzzleCategories.push_back(std::move(category));
        }
        settings.mTutorialsCategoryIndex = 0;
        settings.mChallengesCategoryIndex = 1;
    }
    // Undoes every global that SetUp or a test changed: the catalogue, the layout mode left by the
    // menu-entry cases, the page host and the shell seams, all before the base teardown.
    void TearDown() override {
        SettingsManager::instance().clear();
        GameScene::setLayoutMode(0);
        setPageHost(nullptr);
        resetShellSeams();
        ShellTest::TearDown();
    }
    RecordingPageHost mPage;
};

} // namespace

// Each of the three menu routes first leaves the puzzle board and then goes on in the page;
// popGameScene instead reaches the shell, where it is recorded as a call rather than as a page
// statement.
TEST_F(PuzzleMenuPageTest, LeavingTheBoardRunsThePageCalls) {
    DesktopPuzzleMenus menus;
    menus.sendToLogin();
    menus.sendToMainMenu();
    menus.navigateToChallenges();
    EXPECT_EQ(mPage.statements(),
              (std::vector<std::string>{
                  "leavePuzzleBoard(); loginMagic(\"GamesList\");",
                  "leavePuzzleBoard(); navigateTo(\"Home\"); loginMagic(\"GamesList\");",
                  "leavePuzzleBoard(); navigateTo(\"Challenges\")"}));
    // Drops the shell calls made so far, so only the pop is compared.
    clearShellCalls();
    menus.popGameScene();
    EXPECT_EQ(callsWithoutPasses(), std::vector<std::string>{"popGameScene"});
}

TEST_F(PuzzleMenuPageTest, TheMenuEntryByLayoutModeAndCategory) {
    // The expected statement ends with this handler, then the category id and the index, so the
    // function it sends launches that same puzzle.
    const std::string handler = "function() { hideBoardElements(); $('#GameBoard').show(); "
                                "cef.uiapp.showGameView(); cef.uiapp.launchPuzzle(";
    // Layout mode 0 sends no art, mode 1 the medium art and mode 2 the large art; the Challenges
    // category (1) uses the star images in place of the plain ones.
    const struct {
        int32_t mode;
        int32_t category;
        const char* art;
    } cases[] = {
        {0, 0, ""},
        {0, 1, ""},
        {1, 0, "\"MenuNav-Complete-Dn_Med.png\", \"MenuNav-Complete-Up_Med.png\", "},
        {1, 1, "\"MenuNavStar-Complete-Dn_Med.png\", \"MenuNavStar-Complete-Up_Med.png\", "},
        {2, 0, "\"MenuNav-Complete-Dn_Lge.png\", \"MenuNav-Complete-Up_Lge.png\", "},
        {2, 1, "\"MenuNavStar-Complete-Dn_Lge.png\", \"MenuNavStar-Complete-Up_Lge.png\", "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.category));
        GameScene::setLayoutMode(c.mode);
        const std::string id = std::to_string(c.category);
        // Index 1 is Second in either category, so the button id ends in -1 and the title is
        // Second.
        updatePuzzleMenuEntry(c.category, 1);
        ASSERT_FALSE(mPage.statements().empty());
        EXPECT_EQ(mPage.statements().back(), "updateMenuEntryWithArt(\"NavPuzzleButton" + id +
                                                 "-1\", \"Second\", " + c.art + handler + id +
                                                 ", 1); } );");
    }
    // Outside the catalogue: nothing.
    const size_t sent = mPage.statements().size();
    // With two categories of two puzzles each, a negative index or one past the end in either
    // position sends nothing, so the count stays where it was.
    for (const auto& [category, index] :
         std::vector<std::pair<int32_t, int32_t>>{{-1, 0}, {0, 2}, {2, 0}, {0, -1}})
        updatePuzzleMenuEntry(category, index);
    EXPECT_EQ(mPage.statements().size(), sent);
}

// The title goes into a double-quoted argument, so its inner quotes must survive the page's
// parser.
TEST_F(PuzzleMenuPageTest, ATitleWithQuotesArrivesIntact) {
    GameScene::setLayoutMode(2);
    updatePuzzleMenuEntry(1, 0);
    ASSERT_EQ(mPage.statements().size(), 1u);
    PageScript page;
    ASSERT_TRUE(page.run("var args = []; var hideBoardElements = function() {};"
                         "function updateMenuEntryWithArt() { args = arguments; }"));
    ASSERT_TRUE(page.run(mPage.statements()[0]));
    // Category 1, index 0 gives the id ending 1-0 and the quoted first title; in mode 2 the two
    // art names take arguments 2 and 3, so the handler is argument 4.
    EXPECT_EQ(page.text("args[0]"), "NavPuzzleButton1-0");
    EXPECT_EQ(page.text("args[1]"), "First \"Steps\"");
    EXPECT_EQ(page.text("typeof args[4]"), "function");
}

// The sample content on the hand-stepped director, with the program's
// scene services; no scene runs until a puzzle is launched.
using PuzzleLaunchTest = SamplePuzzleTest;

// Launching by catalogue indices builds a local game with two human players once the director
// ticks; it also resets the time scale and the open game id. A second launch replaces the game and
// releases the first one, and launches outside the catalogue change nothing.
TEST_F(PuzzleLaunchTest, APuzzleTakesTheBoardWithTwoHumanPlayers) {
    const int32_t tutorials = SettingsManager::instance().mTutorialsCategoryIndex;
    int32_t humans = -1;
    ASSERT_TRUE(SettingsManager::instance().civIDForName("humans", humans));
    // A time scale other than 1 and an open game id of 5 are set beforehand, so the launch can be
    // seen resetting both.
    cocos2d::CCScheduler::sharedScheduler()->setTimeScale(0.25f);
    clearShellCalls();
    setShellCallRecording(true);

    // No scene runs yet: the director starts with the puzzle's.
    gOpenGameID = 5;
    launchPuzzleScene(tutorials, 0);
    // The new scene is taken up on a director tick, so every check follows it.
    director()->tick(0);
    Game* first = gCurrentGame;
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isLocalGame());
    EXPECT_EQ(first->mPuzzleCategory, tutorials);
    EXPECT_EQ(first->mPuzzleIndex, 0);
    EXPECT_EQ(first->mGameID, -1);
    ASSERT_EQ(first->mPlayers.size(), 2u);
    for (const Player* player : first->mPlayers) {
        EXPECT_EQ(player->mCivId, humans);
        EXPECT_TRUE(player->mCivAssigned);
    }
    // The first player draws the puzzle's whole shared chest.
    EXPECT_EQ(first->mPlayers[0]->mTileRack->getEntityCount(), 3);
    // The player at the board is the first, in the state saved for undo too.
    EXPECT_EQ(first->mCurrentPlayer, 0);
    // Three tiles in the first rack and none left in the chest show that the whole chest went to
    // player 0.
    EXPECT_EQ(first->mTileChest->getEntityCount(), 0);
    ASSERT_NE(gGameScene, nullptr);
    EXPECT_EQ(gGameScene->getGame(), first);
    EXPECT_NE(gGameScene->getPuzzleScript(), nullptr);
    EXPECT_NE(director()->getRunningScene(), nullptr);
    EXPECT_EQ(cocos2d::CCScheduler::sharedScheduler()->getTimeScale(), 1.0f);
    EXPECT_EQ(gOpenGameID, -1);

    // Another puzzle replaces the game and the scene.
    first->retain();
    // first was retained above, so once this launch replaces it, that extra reference should be
    // the only one left; the release below then frees it.
    launchPuzzleScene(tutorials, 1);
    director()->tick(0);
    EXPECT_NE(gCurrentGame, first);
    EXPECT_EQ(first->retainCount(), 1u) << "the previous game was released";
    first->release();
    ASSERT_NE(gGameScene, nullptr);
    EXPECT_EQ(gGameScene->getGame(), gCurrentGame);
    EXPECT_EQ(gCurrentGame->mPuzzleIndex, 1);

    // Outside the catalogue nothing changes.
    Game* second = gCurrentGame;
    // Index 99 lies past the Tutorials puzzles and -1 names no category; neither launch replaces
    // the game.
    launchPuzzleScene(tutorials, 99);
    launchPuzzleScene(-1, 0);
    EXPECT_EQ(gCurrentGame, second);
    setShellCallRecording(false);
}
