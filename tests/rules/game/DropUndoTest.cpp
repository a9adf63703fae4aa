// Drops performed through the game: costs, commands, refusals; the undo
// stack over a turn of drops, single and whole-turn undo, and undo that
// restores the game byte for byte, turn-start score included.

#include "TurnTestSupport.h"

#include "rules/seams/NullGameScene.h"

#include "rules/action/CandidateAction.h"

#include "content/BConfig.h"
#include "content/DataPath.h"
#include "content/LocalizedStrings.h"
#include "content/RegisteredOptions.h"

#include <vector>

namespace {

// Builds on TurnTest with helpers that drive drops by entity id and read the undo stack, which is
// a global rather than fixture state.
class DropUndoTest : public TurnTest {
protected:
    void TearDown() override {
        // The stack lives outside the game, so snapshots left here would carry into the next test
        // unless cleared before the base teardown.
        undoStack().clear();
        TurnTest::TearDown();
    }

    // Saves the game and loads it again as the opener does, so that the
    // undo stack holds the state the turn starts from.
    void open() {
        const std::vector<uint8_t> blob = mGame->saveToBuffer();
        ASSERT_TRUE(
            mGame->loadFromBuffer(blob.data(), static_cast<int32_t>(blob.size()), 42, true));
    }
    // Drops by id through the game, the same path a player's drop takes, and returns whether the
    // drop was accepted.
    bool drop(const Entity* entity, int32_t gridType, GridSlot slot) const {
        return mGame->dropEntity(entity->mId, gridType, slot);
    }
    // The entity of that id in the game as it is now (a load replaces them).
    Entity* now(int32_t id) const { return mGame->getEntity(id); }
    size_t stackSize() const { return undoStack().size(); }
    // Collects the entity id of each recorded command in order, so a test can tell which drops
    // survive an undo.
    std::vector<int32_t> commandIds() const {
        std::vector<int32_t> ids;
        for (const auto& command : mGame->mCommands)
            ids.push_back(command->mEntityId);
        return ids;
    }

    static std::vector<std::unique_ptr<GameSnapshot>>& undoStack() { return ::undoStack(); }
};

TEST_F(DropUndoTest, AnAcceptedDropSpendsItsCostAndRecordsACommand) {
    FakeSceneServices services;
    SoundRecorder sounds;
    Entity* soldier = tile("soldier", 0, 0);
    player(0)->mActionPoints = 5;
    // A deploy to square (0,0) costs one point here, taking the player from 5 to 4, and leaves one
    // command, one action and something to undo.
    ASSERT_TRUE(drop(soldier, cGridGameBoard, GridSlot(0, 0)));
    EXPECT_EQ(soldier->mGrid, board());
    EXPECT_EQ(player(0)->mActionPoints, 4);
    ASSERT_EQ(mGame->mCommands.size(), 1u);
    EXPECT_EQ(mGame->mCommands[0]->mGridType, cGridGameBoard);
    EXPECT_EQ(mGame->mCommands[0]->mTarget, GridSlot(0, 0));
    ASSERT_EQ(mGame->mActions.size(), 1u);
    EXPECT_EQ(mGame->mActions[0]->mActionType, cActionDeploy);
    EXPECT_TRUE(mGame->canUndo());

    // A move plays its sound.
    ASSERT_TRUE(drop(soldier, cGridGameBoard, GridSlot(2, 0)));
    // The second drop moves the deployed soldier from (0,0) to (2,0), and the last sound played
    // must be the move release sound, recorded with its panning.
    EXPECT_EQ(sounds.played().back(), "panned:sound/Game_Release_ToMove_Character.mp3");
}

TEST_F(DropUndoTest, ADropThePlayerCannotAffordBecomesAReturn) {
    FakeSceneServices services;
    SoundRecorder sounds;
    Entity* soldier = tile("soldier", 0, 0);
    player(0)->mActionPoints = 0;
    bool accepted = true;
    // dropAt reports that it dealt with the drop while clearing accepted. The drop through the
    // game then fails, leaving the tile on the rack, the points, commands and actions untouched,
    // and the can't-place sound last.
    EXPECT_TRUE(soldier->dropAt(board(), GridSlot(0, 0), accepted));
    EXPECT_FALSE(accepted);
    EXPECT_FALSE(drop(soldier, cGridGameBoard, GridSlot(0, 0)));
    EXPECT_EQ(soldier->mGrid, rack(0));
    EXPECT_EQ(player(0)->mActionPoints, 0);
    EXPECT_TRUE(mGame->mCommands.empty());
    EXPECT_TRUE(mGame->mActions.empty());
    EXPECT_EQ(sounds.played().back(), "panned:sound/UI_Game_CantPlace.mp3");

    // Points equal to the cost are enough.
    player(0)->mActionPoints = 1;
    // With one point, exactly the deploy cost, the same drop passes and spends the points down to
    // 0.
    EXPECT_TRUE(drop(soldier, cGridGameBoard, GridSlot(0, 0)));
    EXPECT_EQ(player(0)->mActionPoints, 0);
}

TEST_F(DropUndoTest, RefusedDropsRecordNothing) {
    Entity* soldier = tile("soldier", 0, 0);
    player(0)->mActionPoints = 5;
    // Off the board, a square outside the deploy zone, a place in the rack,
    // an unknown entity, an unknown grid.
    EXPECT_FALSE(drop(soldier, cGridGameBoard, GridSlot(-1, -1)));
    EXPECT_FALSE(drop(soldier, cGridGameBoard, GridSlot(4, 0)));
    EXPECT_FALSE(drop(soldier, cGridTileRack, GridSlot(3, 0)));
    // Moving within the rack changes the tile's square, yet the drop still returns false and adds
    // no command, so nothing can be undone.
    EXPECT_EQ(soldier->mSlot, GridSlot(3, 0)) << "a place in the rack moves the tile";
    EXPECT_FALSE(mGame->dropEntity(999, cGridGameBoard, GridSlot(0, 0)));
    EXPECT_FALSE(drop(soldier, 7, GridSlot(0, 0)));
    EXPECT_TRUE(mGame->mCommands.empty());
    EXPECT_TRUE(mGame->mActions.empty());
    EXPECT_EQ(player(0)->mActionPoints, 5);
    EXPECT_FALSE(mGame->canUndo());
}

TEST_F(DropUndoTest, SingleUndosWalkTheStackBackToTheOpponentsTurn) {
    // The opponent's last turn, recorded in the game as received.
    const int32_t enemy = unit("soldier", 1, 5, 0)->mId;
    // The opponent's move is pushed before open, so the saved state and the snapshot taken from it
    // include it as the last action received.
    auto* theirs = new CandidateAction(mGame, 1);
    theirs->init(enemy, cActionMove, GridSlot(5, 1), board());
    mGame->mActions.push_back(theirs);
    const int32_t soldier = tile("soldier", 0, 0)->mId;
    player(0)->mActionPoints = 5;
    open();
    // open leaves exactly one snapshot, the state the turn starts from.
    ASSERT_EQ(stackSize(), 1u);
    ASSERT_EQ(mGame->mActions.size(), 1u);

    ASSERT_TRUE(drop(now(soldier), cGridGameBoard, GridSlot(0, 0)));
    EXPECT_EQ(stackSize(), 1u) << "the first action takes no snapshot";
    ASSERT_EQ(mGame->mActions.size(), 1u);
    EXPECT_EQ(mGame->mActions[0]->mSourceEntity, soldier) << "the opponent's turn is released";
    ASSERT_TRUE(drop(now(soldier), cGridGameBoard, GridSlot(1, 0)));
    ASSERT_TRUE(drop(now(soldier), cGridGameBoard, GridSlot(2, 0)));
    // The first drop takes no snapshot and each later one pushes one, so three drops leave 1 + 2 =
    // 3 snapshots and three commands.
    EXPECT_EQ(stackSize(), 3u);
    EXPECT_EQ(commandIds().size(), 3u);

    // These are the expected values after each of three single undos. The stack goes from 3 to 2
    // to 1 and then stays at 1, because the bottom snapshot is kept. The commands drop to 2, 1 and
    // 0, and canUndo holds only after the first two undos. The soldier is back on (1,0), then on
    // (0,0).
    const std::vector<size_t> stacks = {2, 1, 1};
    const std::vector<GridSlot> squares = {GridSlot(1, 0), GridSlot(0, 0), GridSlot(0, 0)};
    for (size_t undo = 0; undo < 3; ++undo) {
        mGame->undo(false);
        EXPECT_EQ(stackSize(), stacks[undo]) << "undo " << undo;
        EXPECT_EQ(mGame->mCommands.size(), 2 - undo) << "undo " << undo;
        EXPECT_EQ(mGame->canUndo(), undo < 2) << "undo " << undo;
        if (undo < 2) {
            EXPECT_EQ(now(soldier)->mSlot, squares[undo]) << "undo " << undo;
        }
    }
    // After the third undo the soldier is a rack tile again, the spent points are back, and the
    // opponent's move is once more the only action.
    EXPECT_EQ(now(soldier)->mGrid, rack(0));
    EXPECT_EQ(player(0)->mActionPoints, 5);
    ASSERT_EQ(mGame->mActions.size(), 1u);
    EXPECT_EQ(mGame->mActions[0]->mSourceEntity, enemy);
}

TEST_F(DropUndoTest, ASingleUndoRemovesOnlyTheLastCommand) {
    const int32_t first = tile("soldier", 0, 0)->mId;
    const int32_t second = tile("archer", 0, 1)->mId;
    player(0)->mActionPoints = 5;
    open();
    ASSERT_TRUE(drop(now(first), cGridGameBoard, GridSlot(0, 0)));
    ASSERT_TRUE(drop(now(second), cGridGameBoard, GridSlot(0, 1)));
    ASSERT_TRUE(drop(now(first), cGridGameBoard, GridSlot(1, 0)));
    // Only the third command goes, and the earlier drops of both tiles stay in order.
    mGame->undo(false);
    EXPECT_EQ(commandIds(), (std::vector<int32_t>{first, second}));
}

TEST_F(DropUndoTest, AnUndoForgetsTheActionsStillPlaying) {
    const int32_t soldier = tile("soldier", 0, 0)->mId;
    player(0)->mActionPoints = 5;
    open();
    ASSERT_TRUE(drop(now(soldier), cGridGameBoard, GridSlot(0, 0)));
    ASSERT_FALSE(mGame->mActions.empty());
    // Both pointers are aimed at an action the undo replaces, and the undo must clear them to
    // null.
    mGame->mPlayingAction = mGame->mActions.back();
    mGame->mExecutingAction = mGame->mActions.back();
    mGame->undo(false);
    EXPECT_EQ(mGame->mPlayingAction, nullptr);
    EXPECT_EQ(mGame->mExecutingAction, nullptr);
}

TEST_F(DropUndoTest, AWholeTurnUndoLeavesOneSnapshotAndNoCommands) {
    const int32_t soldier = tile("soldier", 0, 0)->mId;
    const int32_t archer = tile("archer", 0, 1)->mId;
    player(0)->mActionPoints = 5;
    open();
    // Taken after open, this is the turn-start state that the whole-turn undo must reproduce byte
    // for byte.
    const std::vector<uint8_t> start = mGame->saveToBuffer();
    ASSERT_TRUE(drop(now(soldier), cGridGameBoard, GridSlot(0, 0)));
    ASSERT_TRUE(drop(now(archer), cGridGameBoard, GridSlot(0, 1)));
    ASSERT_TRUE(drop(now(soldier), cGridGameBoard, GridSlot(1, 0)));
    mGame->undo(true);
    EXPECT_EQ(stackSize(), 1u);
    EXPECT_TRUE(mGame->mCommands.empty());
    EXPECT_FALSE(mGame->canUndo());
    EXPECT_EQ(mGame->saveToBuffer(), start);
    // The next action starts the turn afresh.
    ASSERT_TRUE(drop(now(archer), cGridGameBoard, GridSlot(0, 3)));
    // After the reset, the next drop counts as the turn's first action again and takes no
    // snapshot, so the stack stays at one.
    EXPECT_EQ(stackSize(), 1u);
}

TEST_F(DropUndoTest, UndoRestoresTheGameExactlyScoreIncluded) {
    // With the score board prototype, open raises the score from 3 to 13 (3 + 5 + 5) as the
    // received turn starts.
    board()->setProtoIndex(cScoreBoard);
    unit("soldier", 0, 1, 1);
    const int32_t scorer = unit("soldier", 0, 1, 3)->mId;
    const int32_t archer = tile("archer", 0, 0)->mId;
    player(0)->mActionPoints = 5;
    player(0)->mScore = 3;
    open();
    ASSERT_EQ(player(0)->mScore, 3 + 5 + 5) << "the turn-start score of the received state";

    // The state before each action, then after the last.
    std::vector<std::vector<uint8_t>> before;
    // Records the state before each drop, so each undo can be compared with the exact state it
    // should return to.
    const auto act = [&](int32_t id, GridSlot slot) {
        before.push_back(mGame->saveToBuffer());
        ASSERT_TRUE(drop(now(id), cGridGameBoard, slot));
    };
    act(archer, GridSlot(0, 0));
    act(scorer, GridSlot(2, 3));
    act(archer, GridSlot(0, 1));
    // undo-- > 0 visits 2, 1 and 0, so the undos are checked against the states before the third,
    // second and first action in that order. The score must stay at 13 each time rather than gain
    // the turn-start points again.
    for (size_t undo = before.size(); undo-- > 0;) {
        mGame->undo(false);
        EXPECT_EQ(mGame->saveToBuffer(), before[undo]) << "before action " << undo;
        EXPECT_EQ(mGame->getPlayer(0)->mScore, 13) << "before action " << undo;
    }
}

TEST_F(DropUndoTest, AnUndoWhoseSnapshotFailsToLoadKeepsTheGameAndItsViews) {
    FakeSceneServices services;
    const int32_t soldier = tile("soldier", 0, 0)->mId;
    player(0)->mActionPoints = 5;
    open();
    // Links the game to views, so the end of the test can check that failed undos keep them
    // linked.
    ASSERT_TRUE(mGame->linkAt(cocos2d::CCPoint(0.0f, 0.0f), false));
    ASSERT_TRUE(drop(now(soldier), cGridGameBoard, GridSlot(0, 0)));
    ASSERT_TRUE(drop(now(soldier), cGridGameBoard, GridSlot(1, 0)));
    const std::vector<uint8_t> state = mGame->saveToBuffer();
    std::vector<uint8_t>& top = undoStack().back()->mBuffer;
    // Halving the newest snapshot's buffer makes it fail to load, so the single undo must leave
    // the game, the stack of two and both commands as they were.
    top.resize(top.size() / 2);

    struct NoticeScene : NullGameScene {
        // The scene installs itself as the global game scene for its lifetime and collects every
        // turn notice it is shown.
        NoticeScene() { gGameScene = this; }
        ~NoticeScene() override { gGameScene = nullptr; }
        void showTurnNotice(const std::string& text) override { mNotices.push_back(text); }
        std::vector<std::string> mNotices;
    } scene;
    mGame->undo(false);
    EXPECT_EQ(mGame->saveToBuffer(), state);
    EXPECT_EQ(stackSize(), 2u);
    EXPECT_EQ(commandIds().size(), 2u);
    // A reset whose snapshot (the bottom one) fails tells the player too.
    std::vector<uint8_t>& bottom = undoStack().front()->mBuffer;
    // With the bottom snapshot broken too, a whole-turn undo fails the same way and keeps both
    // snapshots.
    bottom.resize(bottom.size() / 2);
    mGame->undo(true);
    EXPECT_EQ(mGame->saveToBuffer(), state);
    EXPECT_EQ(stackSize(), 2u) << "no snapshot lost";
    EXPECT_EQ(commandIds().size(), 2u);
    // The notices come from the strings table of the player's language.
    const std::vector<std::string> english = {"That move cannot be undone.\nThe game is as it was.",
                                              "This turn cannot be reset.\nThe game is as it was."};
    EXPECT_EQ(scene.mNotices, english);
    const std::vector<std::string> german = {
        "Diese Aktion kann nicht zurückgenommen werden.\nDas Spiel bleibt, wie es war.",
        "Dieser Zug kann nicht zurückgesetzt werden.\nDas Spiel bleibt, wie es war."};
    // For each language, the test points the base folder at the source tree, chooses the language
    // folder and repeats both failing undos. It then restores the folder and the option and
    // reloads the strings before checking, so a failed expectation cannot leave the next test in
    // another language.
    for (const auto& [folder, notices] :
         {std::pair{"vellix\\en.lproj", english}, std::pair{"vellix\\de.lproj", german}}) {
        SCOPED_TRACE(folder);
        const std::filesystem::path fixture = baseFolder();
        setBaseFolder(TARNWICK_SOURCE_DIR);
        BConfig::instance().setStringById(cOptLanguageDirectory, folder);
        loadLocalizableStrings();
        scene.mNotices.clear();
        mGame->undo(false);
        mGame->undo(true);
        BConfig::instance().unsetById(cOptLanguageDirectory);
        setBaseFolder(fixture);
        loadLocalizableStrings();
        EXPECT_EQ(scene.mNotices, notices);
        EXPECT_EQ(mGame->saveToBuffer(), state);
    }
    // The game, the board, our rack and the soldier stay linked to their views through every
    // failed load.
    EXPECT_TRUE(mGame->hasLink());
    EXPECT_TRUE(board()->hasLink());
    EXPECT_TRUE(rack(0)->hasLink());
    EXPECT_TRUE(now(soldier)->hasLink());
    // Unlinks the views before teardown.
    mGame->unlink(false);
}

TEST_F(DropUndoTest, UndoWithAnEmptyStackDoesNothing) {
    // With no snapshots at all, both kinds of undo leave the saved state unchanged.
    mGame->clearUndoStack();
    unit("soldier", 0, 1, 1);
    const std::vector<uint8_t> state = mGame->saveToBuffer();
    mGame->undo(false);
    mGame->undo(true);
    EXPECT_EQ(mGame->saveToBuffer(), state);
}

} // namespace
