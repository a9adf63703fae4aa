// A puzzle whose script resets it from inside an action's own events (the
// unit deployed, a knock-out, the action points the drop spent), started
// from the page's launch row and played with touches: the puzzle restarts
// once the action's callbacks have returned, on the next frame, and plays
// on. The puzzle is the first tutorial's board with the script replaced.

#include "SamplePuzzleTestSupport.h"

#include "content/settings/PuzzleCategory.h"
#include "puzzle/PuzzleScriptRuntime.h"

#include <cstring>
#include <fstream>
#include <sstream>

namespace {

class PuzzleResetInActionTest : public SamplePuzzleTest {
protected:
    // Adds the tutorial's board with that script to the catalogue under its
    // own name, in a category of its own.
    void addPuzzle(const std::string& name, const std::string& script) {
        std::ifstream file(std::string(TARNWICK_SOURCE_DIR) + "/data/Puzzles/TutorialBasics.xml");
        std::stringstream text;
        text << file.rdbuf();
        // The script runs from its first opening tag to its last closing one.
        std::string puzzleText = text.str();
        const size_t open = puzzleText.find("<script>");
        const size_t close = puzzleText.rfind("</script>");
        ASSERT_NE(open, std::string::npos);
        ASSERT_NE(close, std::string::npos);
        puzzleText.replace(open, close + std::strlen("</script>") - open,
                           "<script>" + script + "</script>");
        XMLHelper& holder = *mHolders.emplace_back(std::make_unique<XMLHelper>());
        holder.setText(puzzleText);
        XmlNode* root = nullptr;
        ASSERT_TRUE(holder.parse(root));
        auto puzzle = std::make_unique<ProtoPuzzle>(name);
        ASSERT_TRUE(puzzle->load(root)) << puzzle->mLoadProblem;
        ASSERT_EQ(puzzle->setUpProblem(), "");
        auto category = std::make_unique<PuzzleCategory>();
        category->mName = name;
        category->mPuzzles.push_back(std::move(puzzle));
        SettingsManager::instance().mPuzzleCategories.push_back(std::move(category));
    }

    static int32_t rackCount() { return gCurrentGame->mPlayers[0]->mTileRack->getEntityCount(); }

    std::vector<std::unique_ptr<XMLHelper>> mHolders;
};

} // namespace

TEST_F(PuzzleResetInActionTest, AResetFromAnActionsEventRestartsOnceItsCallbacksReturn) {
    struct Row {
        const char* name;
        const char* script;
        bool attack; // the deployed knight attacks the wounded warrior next
    };
    const Row rows[] = {
        {"ResetOnDeploy", "<onUnitDeployed><reset/></onUnitDeployed>", false},
        {"ResetOnSpentPoint", "<onAPRemaining count=\"4\"><reset/></onAPRemaining>", false},
        {"ResetOnKnockOut", "<onKO><reset/></onKO>", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        addPuzzle(row.name, row.script);
        Game* game = launch(row.name);
        ASSERT_NE(game, nullptr);
        const int32_t dealt = rackCount();
        ASSERT_EQ(dealt, 3);
        const int32_t points = game->mPlayers[0]->mActionPoints;
        auto* script = dynamic_cast<PuzzleScriptRuntime*>(scene()->getPuzzleScript());
        ASSERT_NE(script, nullptr);

        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            drag(inRack("knight"), GridSlot(1, 1));
            if (row.attack) {
                ASSERT_NE(onBoard("knight"), nullptr);
                EXPECT_EQ(rackCount(), dealt - 1);
                drag(onBoard("knight"), GridSlot(2, 1));
            }
            run(0.5f);
            // Started again: the tiles dealt back in the rack, the board and
            // the points as launched, the script listening.
            EXPECT_FALSE(script->restartDeferred());
            EXPECT_FALSE(script->stopped());
            EXPECT_EQ(rackCount(), dealt);
            EXPECT_EQ(gCurrentGame->mPlayers[0]->mActionPoints, points);
            EXPECT_FALSE(gCurrentGame->canUndo());
            EXPECT_FALSE(gCurrentGame->mGameOver);
        }
    }
}

TEST_F(PuzzleResetInActionTest, TheRestartWaitsForTheFrameAfterTheActionsCallback) {
    addPuzzle("ResetOnDeploy", "<onUnitDeployed><reset/></onUnitDeployed>");
    ASSERT_NE(launch("ResetOnDeploy"), nullptr);
    auto* script = dynamic_cast<PuzzleScriptRuntime*>(scene()->getPuzzleScript());
    ASSERT_NE(script, nullptr);
    const int32_t knight = inRack("knight")->mId;
    drag(inRack("knight"), GridSlot(1, 1), cGridGameBoard, 0.0f);
    // The deploy's playback reports it performed from its last visual step:
    // the frame that ran that step ends with the knight still deployed and
    // the restart waiting.
    int32_t frames = 0;
    while (!script->restartDeferred() && frames < 300) {
        run(1.0f / 30);
        ++frames;
    }
    ASSERT_TRUE(script->restartDeferred());
    EXPECT_EQ(gCurrentGame->getEntity(knight)->mState, cStateDeployedToGameBoard);
    EXPECT_EQ(rackCount(), 2);
    run(1.0f / 30);
    EXPECT_FALSE(script->restartDeferred());
    EXPECT_EQ(gCurrentGame->getEntity(knight)->mState, cStateOnTileRack);
    EXPECT_EQ(rackCount(), 3);
}
