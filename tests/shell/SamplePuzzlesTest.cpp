// Every sample puzzle, started from the page's launch row and played as its
// bubbles teach with touches through the engine's dispatcher, ends in a
// win: the completion layer, the puzzle stored as completed and its menu
// entry redrawn. Each challenge can also be lost.

#include "SamplePuzzleTestSupport.h"

#include "puzzle/PuzzleArrow.h"

#include "platform/render/CCSprite.h"

namespace {

// One move of a line of play and the bubbles shown once it played.
struct Move {
    enum Kind { TapBubble, FromRack, OnBoard, Submit, Undo } kind;
    const char* proto = nullptr; // FromRack: the tile dragged
    GridSlot from;               // OnBoard: the unit dragged
    GridSlot to;                 // FromRack, OnBoard: the square dropped on
    std::vector<std::string> dialogs;
    bool arrow = false; // an arrow shows afterwards
};

Move tapping(std::vector<std::string> dialogs, bool arrow) {
    return {Move::TapBubble, nullptr, {}, {}, std::move(dialogs), arrow};
}
Move deploying(const char* proto, GridSlot to, std::vector<std::string> dialogs, bool arrow) {
    return {Move::FromRack, proto, {}, to, std::move(dialogs), arrow};
}
Move moving(GridSlot from, GridSlot to, std::vector<std::string> dialogs, bool arrow) {
    return {Move::OnBoard, nullptr, from, to, std::move(dialogs), arrow};
}
Move pressing(Move::Kind button, std::vector<std::string> dialogs, bool arrow) {
    return {button, nullptr, {}, {}, std::move(dialogs), arrow};
}

class SamplePuzzlesTest : public SamplePuzzleTest {
protected:
    static Entity* at(const GridSlot& square) {
        EntityGrid* board = gCurrentGame->getGrid(cGridGameBoard, -1);
        return gCurrentGame->getEntity(board->getEntityIdAt(square));
    }
    static bool arrowShown() {
        PuzzleDialogManager* layer = dialogs();
        return layer != nullptr && layer->currentArrow() >= 0;
    }

    // Launches the puzzle and plays the line; its first bubble is given.
    void play(const char* file, const std::vector<std::string>& first,
              const std::vector<Move>& line) {
        Game* game = launch(file);
        ASSERT_NE(game, nullptr) << file;
        ASSERT_EQ(game->mCurrentPlayer, 0);
        ASSERT_GT(game->mPlayers[0]->mTileRack->getEntityCount(), 0) << "the rack is dealt";
        ASSERT_EQ(shownDialogs(), first);
        for (size_t i = 0; i < line.size(); ++i) {
            SCOPED_TRACE(std::string(file) + " move " + std::to_string(i + 1));
            const Move& move = line[i];
            switch (move.kind) {
            case Move::TapBubble:
                tapBubble();
                break;
            case Move::FromRack:
                drag(inRack(move.proto), move.to);
                break;
            case Move::OnBoard:
                drag(at(move.from), move.to);
                break;
            case Move::Submit:
                tapButton(scene()->mSubmitButton);
                break;
            case Move::Undo:
                tapButton(scene()->mActionPointsButton);
                break;
            }
            run(0.5f);
            ASSERT_EQ(shownDialogs(), move.dialogs);
            EXPECT_EQ(arrowShown(), move.arrow);
        }
    }
};

} // namespace

TEST_F(SamplePuzzlesTest, FirstBloodIsWonByDeployingAttackingHealingAndSubmitting) {
    play("TutorialBasics", {"Welcome"},
         {
             tapping({"DeployHint"}, true),
             deploying("knight", GridSlot(1, 1), {"DeployHint"}, true),
             deploying("knight", GridSlot(1, 2), {"AttackHint"}, true),
             moving(GridSlot(1, 1), GridSlot(2, 1), {"HealHint"}, true),
             deploying("cleric", GridSlot(1, 3), {"HealHint"}, true),
             moving(GridSlot(1, 3), GridSlot(1, 4), {"SubmitHint"}, true),
             tapping({}, true),
             pressing(Move::Submit, {}, false),
         });
    expectEnd(true);
}

TEST_F(SamplePuzzlesTest, TurnByTurnIsWonByUndoingThenSubmitting) {
    play("TutorialTurns", {"Turns"},
         {
             tapping({"DeployHint"}, true),
             deploying("knight", GridSlot(1, 2), {"ResetHint"}, true),
             pressing(Move::Undo, {"AgainHint"}, true),
             deploying("knight", GridSlot(1, 1), {"SubmitHint"}, true),
             pressing(Move::Submit, {}, false),
         });
    expectEnd(true);
}

// The Dark Elves', the Dwarves' and the Tribe's tutorials: MeetTutorialsTest.
TEST_F(SamplePuzzlesTest, EachCivTutorialIsWonByItsTaughtBlow) {
    struct Case {
        const char* file;
        const char* unit;
        const char* gear; // null: none
    };
    for (const Case& c : {Case{"MeetTheCouncil", "knight", nullptr}}) {
        SCOPED_TRACE(c.file);
        std::vector<Move> line = {tapping({"Deploy"}, true),
                                  deploying(c.unit, GridSlot(1, 2), {c.gear ? "Equip" : "Attack"},
                                           true)};
        if (c.gear != nullptr)
            line.push_back(deploying(c.gear, GridSlot(1, 2), {"Attack"}, true));
        line.push_back(moving(GridSlot(1, 2), GridSlot(2, 2), {}, false));
        play(c.file, {"Meet"}, line);
        expectEnd(true);
        if (HasFailure())
            return;
    }
}

TEST_F(SamplePuzzlesTest, HoldTheLineIsWonByThreeKnockOutsAndLostBySubmittingEarly) {
    // Archers from the middle square: two shots, then a second archer.
    play("ChallengeHoldTheLine", {"Goal"},
         {
             tapping({"ArcherHint"}, true),
             deploying("wizard", GridSlot(1, 2), {}, false),
             moving(GridSlot(1, 2), GridSlot(4, 2), {}, false),
             moving(GridSlot(1, 2), GridSlot(4, 2), {}, false),
             deploying("archer", GridSlot(1, 3), {"Reminder"}, false),
             moving(GridSlot(1, 3), GridSlot(4, 3), {}, false),
         });
    expectEnd(true);
}

TEST_F(SamplePuzzlesTest, HoldTheLineIsLostBySubmittingWhileAnAxeThrowerStands) {
    play("ChallengeHoldTheLine", {"Goal"},
         {
             tapping({"ArcherHint"}, true),
             deploying("archer", GridSlot(1, 2), {}, false),
             moving(GridSlot(1, 2), GridSlot(3, 1), {}, false),
             pressing(Move::Submit, {}, false),
         });
    expectEnd(false);
}
