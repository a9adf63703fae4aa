// Every sample puzzle, started from the page's launch row and played with
// touches through the engine's dispatcher: the line its bubbles teach ends
// in a win (the completion layer, the puzzle stored as completed and its
// menu entry redrawn), and the wrong lines a beginner takes (GO early, the
// turn taken back at each step, a refused drop) keep the section, the
// bubbles and the arrow true to the board after every move. Each challenge
// can also be lost.

#include "SamplePuzzleTestSupport.h"

#include "shell/app/AppDelegate.h"
#include "shell/app/MainLoop.h"

#include "puzzle/PuzzleArrow.h"
#include "puzzle/PuzzleScriptRuntime.h"
#include "puzzle/PuzzleSectionTrigger.h"

#include "scene/SettingsLayer.h"
#include "scene/widgets/ConfirmLayer.h"

#include "platform/engine/CCMenu.h"
#include "platform/render/CCLabelTTF.h"
#include "platform/render/CCSprite.h"

#include <functional>

namespace {

// Where the arrow on screen points, and what its square holds.
struct Arrow {
    enum Kind { None, Rack, Board, Control, Any } kind = None;
    GridSlot slot;
    const char* holds = nullptr; // Rack, Board: the proto there; null: empty
    const char* control = nullptr;
};
const Arrow cNoArrow{};
const Arrow cAnyArrow{Arrow::Any, GridSlot(), nullptr, nullptr};
Arrow rack(int32_t x, const char* holds) {
    return {Arrow::Rack, GridSlot(x, 0), holds, nullptr};
}
Arrow board(GridSlot square, const char* holds) {
    return {Arrow::Board, square, holds, nullptr};
}
Arrow control(const char* name) {
    return {Arrow::Control, {}, nullptr, name};
}

// What the player sees: the script's section, the shown bubbles' texts in
// the order they were shown, and the arrow.
struct Shown {
    std::string section;
    std::vector<std::string> texts;
    Arrow arrow;
};

// One move of a line and what it shows once played. Replay: the turn taken
// back by the settings menu's "Replay (Resets Actions)".
struct Move {
    enum Kind { TapBubble, FromRack, OnBoard, Submit, Undo, Replay } kind;
    const char* proto = nullptr; // FromRack: the tile dragged
    GridSlot from;               // OnBoard: the unit dragged
    GridSlot to;                 // FromRack, OnBoard: the square dropped on
    Shown shown;
};

Move tapping(Shown shown) {
    return {Move::TapBubble, nullptr, {}, {}, std::move(shown)};
}
Move deploying(const char* proto, GridSlot to, Shown shown) {
    return {Move::FromRack, proto, {}, to, std::move(shown)};
}
Move moving(GridSlot from, GridSlot to, Shown shown) {
    return {Move::OnBoard, nullptr, from, to, std::move(shown)};
}
Move pressingGo(Shown shown) {
    return {Move::Submit, nullptr, {}, {}, std::move(shown)};
}
Move undoing(Shown shown) {
    return {Move::Undo, nullptr, {}, {}, std::move(shown)};
}
Move replaying(Shown shown) {
    return {Move::Replay, nullptr, {}, {}, std::move(shown)};
}

using Line = std::vector<Move>;

class SamplePuzzlesTest : public SamplePuzzleTest {
protected:
    static Entity* at(const GridSlot& square, int32_t gridType = cGridGameBoard) {
        EntityGrid* grid = gCurrentGame->getGrid(gridType, gridType == cGridTileRack ? 0 : -1);
        return gCurrentGame->getEntity(grid->getEntityIdAt(square));
    }
    static std::string protoAt(const GridSlot& square, int32_t gridType) {
        const Entity* entity = at(square, gridType);
        return entity != nullptr && entity->getProto() != nullptr &&
                       entity->mState != cStateKnockedOut
                   ? entity->getProto()->mName
                   : "";
    }

    // The active sections' names, those inside an active "untilTag" too.
    static void addActiveSections(const std::vector<std::unique_ptr<PuzzleScriptTrigger>>& triggers,
                                  std::string& names) {
        for (const auto& trigger : triggers) {
            const auto* section = dynamic_cast<const PuzzleSectionTrigger*>(trigger.get());
            if (section == nullptr || !section->isActive())
                continue;
            if (dynamic_cast<const PuzzleUntilTagTrigger*>(section) != nullptr)
                addActiveSections(section->children(), names);
            else
                names += (names.empty() ? "" : ",") + section->name();
        }
    }
    static std::string activeSection() {
        auto* script = dynamic_cast<PuzzleScriptRuntime*>(scene()->getPuzzleScript());
        if (script == nullptr)
            return "(no script)";
        std::string names;
        addActiveSections(script->triggers(), names);
        return names;
    }
    static std::vector<std::string> shownTexts() {
        std::vector<std::string> keys;
        for (const PuzzleDialog* dialog : dialogs()->shownDialogs())
            keys.push_back(dialog->contents());
        return keys;
    }

    static void expectArrow(const Arrow& expected) {
        PuzzleDialogManager* layer = dialogs();
        const int32_t current = layer->currentArrow();
        if (expected.kind == Arrow::None) {
            EXPECT_EQ(current, -1) << "an arrow shows";
            return;
        }
        ASSERT_GE(current, 0) << "no arrow shows";
        if (expected.kind == Arrow::Any)
            return;
        const cocos2d::CCPoint target = layer->arrow(current)->target();
        cocos2d::CCPoint wanted;
        if (expected.kind == Arrow::Control) {
            wanted = scene()->getControlPosition(expected.control);
        } else {
            const int32_t type = expected.kind == Arrow::Rack ? cGridTileRack : cGridGameBoard;
            wanted = gCurrentGame->getGrid(type, -1)->pointForCoords(expected.slot, true);
            EXPECT_EQ(protoAt(expected.slot, type), expected.holds != nullptr ? expected.holds : "")
                << "the arrow's square holds another tile (" << expected.slot.x << ", "
                << expected.slot.y << ")";
        }
        EXPECT_FLOAT_EQ(target.x, wanted.x);
        EXPECT_FLOAT_EQ(target.y, wanted.y);
    }
    static void expectShown(const Shown& shown) {
        EXPECT_EQ(activeSection(), shown.section);
        EXPECT_EQ(shownTexts(), shown.texts);
        expectArrow(shown.arrow);
    }

    void playMove(const Move& move) {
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
        case Move::Replay:
            tapButton(scene()->mSettingsButton);
            choose("Replay (Resets Actions)");
            break;
        }
        run(0.5f);
    }

    // The settings menu on the board, or null.
    static SettingsLayer* settingsMenu() {
        const auto* children = scene() != nullptr ? scene()->getChildren() : nullptr;
        for (size_t i = 0; children != nullptr && i < children->count(); ++i)
            if (auto* layer = dynamic_cast<SettingsLayer*>(children->getObjectAtIndex(i)))
                return layer;
        return nullptr;
    }
    // The menu's items and their texts, in order.
    static std::vector<std::pair<cocos2d::CCNode*, std::string>> menuItems() {
        std::vector<std::pair<cocos2d::CCNode*, std::string>> items;
        SettingsLayer* layer = settingsMenu();
        for (size_t i = 0; layer != nullptr && i < layer->getMenu()->getChildrenCount(); ++i) {
            cocos2d::CCNode* item = layer->getMenu()->getChildren()->getObjectAtIndex(i);
            std::string text;
            for (size_t j = 0; j < item->getChildrenCount(); ++j)
                if (auto* label =
                        dynamic_cast<cocos2d::CCLabelTTF*>(item->getChildren()->getObjectAtIndex(j)))
                    text = label->getString();
            items.emplace_back(item, text);
        }
        return items;
    }
    // A puzzle's menu: the replay, the two switches and Close.
    static void expectPuzzleMenu(const std::string& replay) {
        std::vector<std::string> texts;
        for (const auto& item : menuItems())
            texts.push_back(item.second);
        ASSERT_EQ(texts.size(), 4u) << testing::PrintToString(texts);
        EXPECT_EQ(texts[0], replay);
        EXPECT_TRUE(texts[1].starts_with("Sound: ")) << texts[1];
        EXPECT_EQ(texts[2], "Partial Undo: OFF");
        EXPECT_EQ(texts[3], "Close");
    }
    // Taps the settings menu's item of that text.
    void choose(const std::string& text) {
        for (const auto& [item, shown] : menuItems())
            if (shown == text) {
                tapAt(viewPoint(item->getParent(), item->getPosition()));
                return;
            }
        ADD_FAILURE() << "the settings menu offers no \"" << text << "\"";
    }
    // Whether the puzzle's bubbles and arrow draw: their layer and each
    // node up to the scene are visible.
    static bool dialogsDrawn() {
        for (const cocos2d::CCNode* node = dialogs(); node != nullptr && node != scene();
             node = node->getParent())
            if (!node->getIsVisible())
                return false;
        return true;
    }
    // The turn's score tally: the points it counts (the large layout shows
    // them in the top band).
    static int32_t tally() { return scene()->mScoreTallyCount; }

    // Launches the puzzle (its first look given) and plays the line,
    // checking what each move shows.
    void play(const char* file, const Shown& first, const Line& line) {
        Game* game = launch(file);
        ASSERT_NE(game, nullptr) << file;
        ASSERT_EQ(game->mCurrentPlayer, 0);
        ASSERT_GT(game->mPlayers[0]->mTileRack->getEntityCount(), 0) << "the rack is dealt";
        {
            SCOPED_TRACE(std::string(file) + " at the start");
            expectShown(first);
        }
        playOn(file, line);
    }
    void playOn(const char* file, const Line& line) {
        for (size_t i = 0; i < line.size() && !HasFatalFailure(); ++i) {
            SCOPED_TRACE(std::string(file) + " move " + std::to_string(i + 1));
            playMove(line[i]);
            expectShown(line[i].shown);
        }
    }
    // Plays the line, then GO wins.
    void winBy(const char* file, const Shown& first, Line line) {
        line.push_back(pressingGo({activeSectionAfter(line), {}, cNoArrow}));
        play(file, first, line);
        expectEnd(true);
    }
    static std::string activeSectionAfter(const Line& line) {
        return line.empty() ? "" : line.back().shown.section;
    }
    // Whether the puzzle ended: a completion layer stands.
    static bool ended() { return completeLayer() != nullptr; }
};

// First Blood's taught line, and what each of its steps shows.
const Shown cBasicsStart{"Deploy", {"Tutorial_Basics_Welcome"}, cNoArrow};
const Shown cBasicsDeploy{"Deploy", {"Tutorial_Basics_Deploy"}, rack(0, "knight")};
const Shown cBasicsDeploy2{"Deploy2", {"Tutorial_Basics_Deploy2"}, cNoArrow};
const Shown cBasicsAttack{"Attack", {"Tutorial_Basics_Attack"}, board(GridSlot(2, 1), "warrior")};
const Shown cBasicsCleric{"Cleric", {"Tutorial_Basics_Cleric"}, rack(2, "cleric")};
const Shown cBasicsHeal{"Heal", {"Tutorial_Basics_Heal"}, board(GridSlot(1, 4), "knight")};
const Shown cBasicsSubmit{"Submit", {"Tutorial_Basics_Submit"}, control("SubmitButton")};
// The turn taken back: the tutorial starts over, with its greeting.
const Shown cBasicsUndone = cBasicsStart;
// GO at the last step: the tutorial won, nothing shown.
const Shown cWon{"Submit", {}, cNoArrow};

Line basicsLine() {
    return {
        tapping(cBasicsDeploy),
        deploying("knight", GridSlot(1, 1), cBasicsDeploy2),
        deploying("knight", GridSlot(1, 2), cBasicsAttack),
        moving(GridSlot(1, 1), GridSlot(2, 1), cBasicsCleric),
        deploying("cleric", GridSlot(1, 3), cBasicsHeal),
        moving(GridSlot(1, 3), GridSlot(1, 4), cBasicsSubmit),
    };
}

// Turn by Turn's taught line.
const Shown cTurnsStart{"First", {"Tutorial_Turns_Intro"}, cNoArrow};
const Shown cTurnsDeploy{"First", {"Tutorial_Turns_Deploy"}, rack(0, "knight")};
const Shown cTurnsReset{"Undo", {"Tutorial_Turns_Reset"}, control("ResetButton")};
const Shown cTurnsAgain{"Again", {"Tutorial_Turns_Again"}, rack(0, "knight")};
const Shown cTurnsSubmit{"Submit", {"Tutorial_Turns_Submit"}, control("SubmitButton")};

Line turnsLine() {
    return {
        tapping(cTurnsDeploy),
        deploying("knight", GridSlot(1, 2), cTurnsReset),
        undoing(cTurnsAgain),
        deploying("knight", GridSlot(1, 1), cTurnsSubmit),
    };
}

// Meet the Council's taught line.
const Shown cCouncilStart{"Deploy", {"Tutorial_Council_Meet"}, cNoArrow};
const Shown cCouncilDeploy{"Deploy", {"Tutorial_Council_Deploy"}, rack(0, "knight")};
const Shown cCouncilAttack{"Attack", {"Tutorial_Council_Attack"}, board(GridSlot(2, 2), "warrior")};

// Hold the Line's briefing.
const Shown cHoldStart{"Briefing", {"Challenge_HoldTheLine_Goal"}, cNoArrow};
const Shown cHoldArchers{"Defend", {"Challenge_HoldTheLine_Archers"}, rack(0, "archer")};
// The archers' note tapped away: its arrow stays until a tile is deployed.
const Shown cHoldArcherArrow{"Defend", {}, rack(0, "archer")};
const Shown cHoldDefend{"Defend", {}, cNoArrow};
const Shown cHoldEnded{"", {}, cNoArrow};

// Hold the Line won: the wizard's chained bolt twice, then an archer in the
// last row; a turn taken back first brings the archers' note back.
Line holdLine() {
    const Shown reminder{"Defend", {"Challenge_HoldTheLine_Reminder"}, cNoArrow};
    return {
        tapping(cHoldArchers),
        tapping(cHoldArcherArrow),
        deploying("archer", GridSlot(1, 2), cHoldDefend),
        undoing(cHoldArchers),
        tapping(cHoldArcherArrow),
        deploying("wizard", GridSlot(1, 2), cHoldDefend),
        moving(GridSlot(1, 2), GridSlot(4, 2), cHoldDefend),
        moving(GridSlot(1, 2), GridSlot(4, 2), cHoldDefend),
        deploying("archer", GridSlot(1, 3), reminder),
        tapping(cHoldDefend),
        moving(GridSlot(1, 3), GridSlot(4, 3), cHoldEnded),
    };
}

// Hold the Line lost: GO pressed with the axe throwers standing.
Line holdLostLine() {
    return {tapping(cHoldArchers), tapping(cHoldArcherArrow),
            deploying("archer", GridSlot(1, 2), cHoldDefend), pressingGo(cHoldDefend)};
}

} // namespace

TEST_F(SamplePuzzlesTest, FirstBloodIsWonByDeployingAttackingHealingAndPressingGo) {
    winBy("TutorialBasics", cBasicsStart, basicsLine());
}

TEST_F(SamplePuzzlesTest, FirstBloodSaysWhatIsStillToDoWhenGoIsPressedEarly) {
    // After each action before the last lesson: GO, the note, and its tap
    // bringing the step back; the tutorial then still plays to its win.
    const Line line = basicsLine();
    const char* notes[] = {"Tutorial_Basics_NotYetDeploy", "Tutorial_Basics_NotYetAttack",
                           "Tutorial_Basics_NotYetHeal", "Tutorial_Basics_NotYetHeal"};
    for (size_t step = 1; step <= 4; ++step) {
        SCOPED_TRACE("GO after move " + std::to_string(step + 1));
        play("TutorialBasics", cBasicsStart, Line(line.begin(), line.begin() + step + 1));
        const Shown& before = line[step].shown;
        playOn("TutorialBasics",
               {pressingGo({before.section, {notes[step - 1]}, cNoArrow}), tapping(before)});
        EXPECT_FALSE(ended()) << "GO before the last lesson ended the tutorial";
        playOn("TutorialBasics", Line(line.begin() + step + 1, line.end()));
        playOn("TutorialBasics", {pressingGo(cWon)});
        expectEnd(true);
        if (HasFailure())
            return;
    }
}

TEST_F(SamplePuzzlesTest, FirstBloodStartsOverWithTrueHintsAfterTheTurnIsTakenBack) {
    // The turn taken back after each action: the first step again, with a
    // note; then the whole line from there wins (no step counts twice).
    const Line line = basicsLine();
    for (size_t step = 2; step <= line.size(); ++step) {
        SCOPED_TRACE("undo after move " + std::to_string(step));
        play("TutorialBasics", cBasicsStart, Line(line.begin(), line.begin() + step));
        playOn("TutorialBasics", {undoing(cBasicsUndone), tapping(cBasicsDeploy)});
        EXPECT_EQ(gCurrentGame->mPlayers[0]->mActionPoints, 5);
        playOn("TutorialBasics", Line(line.begin() + 1, line.end()));
        playOn("TutorialBasics", {pressingGo(cWon)});
        expectEnd(true);
        if (HasFailure())
            return;
    }
}

TEST_F(SamplePuzzlesTest, FirstBloodExplainsRefusedDropsInPlaceOfTheHint) {
    const Shown dropped{"Deploy", {"Tutorial_Basics_DropHint"}, rack(0, "knight")};
    const Shown attackRefused{
        "Attack", {"Tutorial_Basics_AttackDrop"}, board(GridSlot(2, 1), "warrior")};
    const Shown clericRefused{"Cleric", {"Tutorial_Basics_DropHint"}, rack(2, "cleric")};
    const Shown healRefused{"Heal", {"Tutorial_Basics_HealDrop"}, control("ResetButton")};
    play("TutorialBasics", cBasicsStart,
         {
             tapping(cBasicsDeploy),
             // Outside the deploy squares: refused, twice.
             deploying("knight", GridSlot(4, 4), dropped),
             deploying("knight", GridSlot(3, 0), dropped),
             deploying("knight", GridSlot(1, 1), cBasicsDeploy2),
             deploying("knight", GridSlot(1, 3), cBasicsAttack),
             // The knight far from the warrior cannot strike it.
             moving(GridSlot(1, 3), GridSlot(2, 1), attackRefused),
             moving(GridSlot(1, 1), GridSlot(2, 1), cBasicsCleric),
             // Beside the crystal but out of the wounded knight's reach: no
             // deploy square.
             deploying("cleric", GridSlot(0, 1), clericRefused),
             deploying("cleric", GridSlot(1, 2), cBasicsHeal),
             // Dropped far from the wounded knight: refused, and the way
             // back pointed at; the heal the hint asked for still works.
             moving(GridSlot(1, 2), GridSlot(4, 4), healRefused),
             moving(GridSlot(1, 2), GridSlot(1, 4), cBasicsSubmit),
         });
    EXPECT_FALSE(ended());
}

TEST_F(SamplePuzzlesTest, FirstBloodsClericGoesOnlyWhereItReachesTheWoundedKnight) {
    // With the last point left, wherever the cleric is deployed the heal
    // hint's arrow is on a knight it can heal.
    const Shown clericRefused{"Cleric", {"Tutorial_Basics_DropHint"}, rack(2, "cleric")};
    const struct {
        GridSlot knight;
        std::vector<GridSlot> cleric; // the squares tried in turn, the last deploys
    } cases[] = {
        {GridSlot(0, 3), {GridSlot(0, 1), GridSlot(1, 3)}},
        {GridSlot(0, 3), {GridSlot(1, 2)}},
        {GridSlot(1, 2), {GridSlot(0, 3)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("knight at (" + std::to_string(c.knight.x) + ", " +
                     std::to_string(c.knight.y) + "), cleric at (" +
                     std::to_string(c.cleric.back().x) + ", " + std::to_string(c.cleric.back().y) +
                     ")");
        Line line = {tapping(cBasicsDeploy), deploying("knight", GridSlot(1, 1), cBasicsDeploy2),
                     deploying("knight", c.knight, cBasicsAttack),
                     moving(GridSlot(1, 1), GridSlot(2, 1), cBasicsCleric)};
        for (const GridSlot& square : c.cleric)
            line.push_back(deploying("cleric", square,
                                     square == c.cleric.back() ? cBasicsHeal : clericRefused));
        line.push_back(moving(c.cleric.back(), GridSlot(1, 4), cBasicsSubmit));
        winBy("TutorialBasics", cBasicsStart, line);
        if (HasFailure())
            return;
    }
}

TEST_F(SamplePuzzlesTest, FirstBloodPointsAtTheActionPointsWhenTheyRunOutOffTheLine) {
    // The steps fall silent until the turn is taken back.
    const Shown out{"", {"Tutorial_OutOfPoints"}, control("ResetButton")};
    play("TutorialBasics", cBasicsStart,
         {
             tapping(cBasicsDeploy),
             deploying("knight", GridSlot(1, 1), cBasicsDeploy2),
             deploying("knight", GridSlot(1, 2), cBasicsAttack),
             moving(GridSlot(1, 1), GridSlot(2, 1), cBasicsCleric),
             // Two steps of the other knight spend the cleric's points.
             moving(GridSlot(1, 2), GridSlot(2, 2), cBasicsCleric),
             moving(GridSlot(2, 2), GridSlot(3, 2), out),
             undoing(cBasicsUndone),
             tapping(cBasicsDeploy),
         });
}

TEST_F(SamplePuzzlesTest, FirstBloodPassesTheStepsWhoseLessonsTheTurnHasAlreadyDone) {
    // The lessons in other orders: after each move the one hint names what
    // is left to do, its arrow on what it names, and the last lesson done
    // leaves GO, which wins.
    const struct {
        const char* order;
        Line line;
    } cases[] = {
        {"the cleric first",
         {tapping(cBasicsDeploy), deploying("cleric", GridSlot(1, 3), cBasicsDeploy),
          deploying("knight", GridSlot(1, 1), cBasicsDeploy2),
          deploying("knight", GridSlot(1, 2), cBasicsAttack),
          // The cleric is out already: the heal is next.
          moving(GridSlot(1, 1), GridSlot(2, 1), cBasicsHeal),
          moving(GridSlot(1, 3), GridSlot(1, 4), cBasicsSubmit)}},
        {"the warrior struck by the first knight",
         {tapping(cBasicsDeploy), deploying("knight", GridSlot(1, 1), cBasicsDeploy2),
          moving(GridSlot(1, 1), GridSlot(2, 1), cBasicsDeploy2),
          // Both knights out and the warrior down: the cleric is next.
          deploying("knight", GridSlot(1, 2), cBasicsCleric),
          deploying("cleric", GridSlot(1, 3), cBasicsHeal),
          moving(GridSlot(1, 3), GridSlot(1, 4), cBasicsSubmit)}},
        {"the knight healed before the strike",
         {tapping(cBasicsDeploy), deploying("cleric", GridSlot(1, 3), cBasicsDeploy),
          moving(GridSlot(1, 3), GridSlot(1, 4), cBasicsDeploy),
          deploying("knight", GridSlot(1, 1), cBasicsDeploy2),
          deploying("knight", GridSlot(1, 2), cBasicsAttack),
          // The last point wins the lesson: GO, not the points, is next.
          moving(GridSlot(1, 1), GridSlot(2, 1), cBasicsSubmit)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        winBy("TutorialBasics", cBasicsStart, c.line);
        if (HasFailure())
            return;
    }
}

TEST_F(SamplePuzzlesTest, FirstBloodsHintsStayTrueWhenTheKnightsStandAwayFromTheWarrior) {
    const Shown refused{"Attack", {"Tutorial_Basics_AttackDrop"}, board(GridSlot(2, 1), "warrior")};
    play("TutorialBasics", cBasicsStart,
         {
             tapping(cBasicsDeploy),
             deploying("knight", GridSlot(0, 3), cBasicsDeploy2),
             deploying("knight", GridSlot(1, 3), cBasicsAttack),
             // Too far to strike: why, and the move that gets there.
             moving(GridSlot(1, 3), GridSlot(2, 1), refused),
             // A knight beside the warrior: the step's hint is true again.
             moving(GridSlot(1, 3), GridSlot(2, 2), cBasicsAttack),
             moving(GridSlot(2, 2), GridSlot(2, 1), cBasicsCleric),
             // The last point on the cleric: no heal is left to make, only
             // the way back, in one bubble.
             deploying("cleric", GridSlot(1, 2),
                       {"", {"Tutorial_OutOfPoints"}, control("ResetButton")}),
             undoing(cBasicsUndone),
         });
    EXPECT_FALSE(ended());
    EXPECT_EQ(gCurrentGame->mPlayers[0]->mActionPoints, 5);
}

TEST_F(SamplePuzzlesTest, TurnByTurnIsWonByUndoingThenPressingGo) {
    winBy("TutorialTurns", cTurnsStart, turnsLine());
}

TEST_F(SamplePuzzlesTest, TurnByTurnKeepsItsHintsTrueAfterEveryUndoAndAnEarlyGo) {
    play("TutorialTurns", cTurnsStart,
         {
             tapping(cTurnsDeploy),
             deploying("knight", GridSlot(1, 2), cTurnsReset),
             // GO before the turn was taken back: what is still to do.
             pressingGo({"Undo", {"Tutorial_Turns_NotYet"}, cNoArrow}),
             tapping(cTurnsReset),
             undoing(cTurnsAgain),
             deploying("knight", GridSlot(1, 1), cTurnsSubmit),
             // Taken back again: no hint names GO while it has nothing to send.
             undoing(cTurnsAgain),
             deploying("knight", GridSlot(1, 3), cTurnsSubmit),
             pressingGo(cWon),
         });
    expectEnd(true);
}

TEST_F(SamplePuzzlesTest, TurnByTurnsEarlyGoSaysWhatIsLeftInEachStep) {
    // The archer put out lets GO be pressed in every step; its note names
    // what that step still wants, and its tap brings the step back.
    play("TutorialTurns", cTurnsStart,
         {
             tapping(cTurnsDeploy),
             deploying("archer", GridSlot(1, 3), cTurnsDeploy),
             pressingGo({"First", {"Tutorial_Turns_NotYetFirst"}, cNoArrow}),
             tapping(cTurnsDeploy),
             deploying("knight", GridSlot(1, 2), cTurnsReset),
             pressingGo({"Undo", {"Tutorial_Turns_NotYet"}, cNoArrow}),
             tapping(cTurnsReset),
             undoing(cTurnsAgain),
             deploying("archer", GridSlot(1, 3), cTurnsAgain),
             pressingGo({"Again", {"Tutorial_Turns_NotYetAgain"}, cNoArrow}),
             tapping(cTurnsAgain),
             deploying("knight", GridSlot(1, 1), cTurnsSubmit),
             pressingGo(cWon),
         });
    expectEnd(true);
}

TEST_F(SamplePuzzlesTest, MeetTheCouncilIsWonByItsTaughtBlowAndStartsOverWhenPointsRunOut) {
    play("MeetTheCouncil", cCouncilStart,
         {
             tapping(cCouncilDeploy),
             deploying("knight", GridSlot(1, 2), cCouncilAttack),
             pressingGo({"Attack", {"Tutorial_Council_NotYet"}, cNoArrow}),
             tapping(cCouncilAttack),
             moving(GridSlot(1, 2), GridSlot(2, 2), {"", {}, cNoArrow}),
         });
    expectEnd(true);
}

TEST_F(SamplePuzzlesTest, EachOtherCivTutorialIsWonByItsTaughtBlow) {
    struct Case {
        const char* file;
        const char* civ; // its strings' part
        const char* unit;
        const char* gear; // null: none
        int32_t warriorX;
    };
    // Each plays its own civ's tiles; MeetTutorialsTest follows their hints
    // step by step.
    for (const Case& c : {Case{"MeetTheDarkElves", "DarkElves", "crossbowman", nullptr, 3},
                          Case{"MeetTheDwarves", "Dwarves", "ironguard", "plateArmor", 2},
                          Case{"MeetTheTribe", "Tribe", "warrior", "cleaver", 2}}) {
        SCOPED_TRACE(c.file);
        const auto text = [&c](const char* step) {
            return std::string("Tutorial_") + c.civ + "_" + step;
        };
        // The Dark Elves' blow has no section of its own; the others' wins
        // only from theirs, once the gear is on.
        Line line = {tapping({"Deploy", {text("Deploy")}, cAnyArrow}),
                     deploying(c.unit, GridSlot(1, 2),
                               c.gear != nullptr ? Shown{"Equip", {text("Equip")}, cAnyArrow}
                                                 : Shown{"", {text("Attack")}, cAnyArrow})};
        if (c.gear != nullptr)
            line.push_back(
                deploying(c.gear, GridSlot(1, 2), {"Attack", {text("Attack")}, cAnyArrow}));
        line.push_back(moving(GridSlot(1, 2), GridSlot(c.warriorX, 2), {"", {}, cNoArrow}));
        play(c.file, {"", {text("Meet")}, cNoArrow}, line);
        expectEnd(true);
        if (HasFailure())
            return;
    }
}

TEST_F(SamplePuzzlesTest, MeetTheCouncilShowsOneBubbleWhenThePointsRunOut) {
    const Shown out{"Attack", {"Tutorial_OutOfPoints"}, control("ResetButton")};
    play("MeetTheCouncil", cCouncilStart,
         {
             tapping(cCouncilDeploy),
             deploying("knight", GridSlot(1, 1), cCouncilAttack),
             deploying("knight", GridSlot(1, 3), cCouncilAttack),
             deploying("cleric", GridSlot(1, 2), cCouncilAttack),
             moving(GridSlot(1, 1), GridSlot(1, 0), cCouncilAttack),
             moving(GridSlot(1, 0), GridSlot(0, 0), out),
             // The turn taken back: the tutorial starts over.
             undoing(cCouncilStart),
             tapping(cCouncilDeploy),
         });
    EXPECT_FALSE(ended());
}

TEST_F(SamplePuzzlesTest, HoldTheLineIsWonByThreeKnockOuts) {
    play("ChallengeHoldTheLine", cHoldStart, holdLine());
    expectEnd(true);
}

TEST_F(SamplePuzzlesTest, HoldTheLineShowsOneNoteAtATimeWhenTheArmorGoesOn) {
    // The armor's note and the last point's reminder each wait for their own
    // tap, whichever action the armor is.
    const Shown armorNote{"ArmorNote", {"Challenge_HoldTheLine_Armor"}, cNoArrow};
    const Shown reminder{"Defend", {"Challenge_HoldTheLine_Reminder"}, cNoArrow};
    {
        SCOPED_TRACE("the armor as the fourth action");
        const Line armorLast = {
            deploying("archer", GridSlot(1, 0), cHoldDefend),
            deploying("archer", GridSlot(1, 4), cHoldDefend),
            deploying("wizard", GridSlot(1, 2), cHoldDefend),
            deploying("armor", GridSlot(1, 2),
                      {"ArmorNoteThenReminder", {"Challenge_HoldTheLine_Armor"}, cNoArrow}),
            tapping(reminder),
            tapping(cHoldDefend),
        };
        // Played, taken back and played again: the same, one at a time.
        Line line = {tapping(cHoldArchers), tapping(cHoldArcherArrow)};
        line.insert(line.end(), armorLast.begin(), armorLast.end());
        line.push_back(undoing(cHoldArchers));
        line.push_back(tapping(cHoldArcherArrow));
        line.insert(line.end(), armorLast.begin(), armorLast.end());
        play("ChallengeHoldTheLine", cHoldStart, line);
    }
    if (HasFailure())
        return;
    {
        SCOPED_TRACE("the armor as the second action");
        play("ChallengeHoldTheLine", cHoldStart,
             {
                 tapping(cHoldArchers),
                 tapping(cHoldArcherArrow),
                 deploying("wizard", GridSlot(1, 2), cHoldDefend),
                 deploying("armor", GridSlot(1, 2), armorNote),
                 tapping(cHoldDefend),
                 deploying("archer", GridSlot(1, 0), cHoldDefend),
                 deploying("archer", GridSlot(1, 4), reminder),
                 tapping(cHoldDefend),
             });
    }
    EXPECT_FALSE(ended());
}

TEST_F(SamplePuzzlesTest, HoldTheLineIsLostByPressingGoWhileAnAxeThrowerStands) {
    play("ChallengeHoldTheLine", cHoldStart,
         {
             tapping(cHoldArchers),
             tapping(cHoldArcherArrow),
             deploying("archer", GridSlot(1, 2), cHoldDefend),
             moving(GridSlot(1, 2), GridSlot(3, 1), cHoldDefend),
             pressingGo(cHoldDefend),
         });
    expectEnd(false);
}

TEST_F(SamplePuzzlesTest, HoldTheLineBriefsAPlayerWhoHasPlayedBefore) {
    // The login form marks the player as one who played before.
    prefSetBool("EverPlayedGame", true);
    play("ChallengeHoldTheLine", cHoldStart, {tapping(cHoldArchers)});
}

TEST_F(SamplePuzzlesTest, TheHighlightedGoKeepsItsLabelReadable) {
    // The tutorial points at GO: its help indicator stands at the button's
    // corner, clear of the label in the middle half of the image.
    play("TutorialTurns", cTurnsStart, turnsLine());
    const Button* go = scene()->mSubmitButton;
    ASSERT_TRUE(go->getIsVisible());
    const auto* indicator = dynamic_cast<cocos2d::CCSprite*>(go->mTooltipIndicator);
    ASSERT_NE(indicator, nullptr);
    EXPECT_TRUE(indicator->getIsVisible());
    const cocos2d::CCSize image = go->getSprite()->getContentSize();
    const cocos2d::CCSize mark = indicator->getContentSize();
    const cocos2d::CCPoint at = indicator->getPosition();
    const cocos2d::CCRect label(go->getPosition().x - image.width / 4,
                                go->getPosition().y - image.height / 4, image.width / 2,
                                image.height / 2);
    const float scale = indicator->getScale();
    const cocos2d::CCRect drawn(at.x - mark.width * scale / 2, at.y - mark.height * scale / 2,
                                mark.width * scale, mark.height * scale);
    EXPECT_FALSE(cocos2d::CCRect::CCRectIntersectsRect(label, drawn))
        << "the indicator at (" << at.x << ", " << at.y << ") covers the label";
}

TEST_F(SamplePuzzlesTest, TheDefeatsRetryTriesTheSamePuzzleAgain) {
    play("ChallengeHoldTheLine", cHoldStart, holdLostLine());
    expectEnd(false);
    PuzzleCompleteLayer* layer = completeLayer();
    ASSERT_NE(layer, nullptr);
    const Game* lost = gCurrentGame;
    tapButton(layer->getOkButton());
    run(1.0f);
    ASSERT_NE(gCurrentGame, lost) << "Retry started nothing";
    EXPECT_EQ(gCurrentGame->mPuzzleCategory, mCategory);
    EXPECT_EQ(gCurrentGame->mPuzzleIndex, mIndex);
    EXPECT_FALSE(gCurrentGame->mGameOver);
    expectShown(cHoldStart);
    EXPECT_EQ(completeLayer(), nullptr);
}

TEST_F(SamplePuzzlesTest, TheDefeatsBackLeavesTheBoardForTheChallengesPage) {
    play("ChallengeHoldTheLine", cHoldStart, holdLostLine());
    PuzzleCompleteLayer* layer = completeLayer();
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->getSecondButton(), nullptr);
    const size_t before = mPage.statements().size();
    tapButton(layer->getSecondButton());
    run(0.5f);
    std::vector<std::string> after(mPage.statements().begin() + long(before),
                                   mPage.statements().end());
    EXPECT_NE(std::ranges::find_if(after,
                                   [](const std::string& statement) {
                                       return statement.find("navigateTo(\"Challenges\")") !=
                                              std::string::npos;
                                   }),
              after.end())
        << "Back did not lead to the challenges";
}

// The completion layer's second button leaves the board for the menus, and
// the page's answer to the same click (leaving the puzzle's board hides the
// game view) can come before the board's next tick: the program's next
// frame takes the board off all the same, and lets go of the scene and its
// game with it rather than keeping them behind the menus.
TEST_F(SamplePuzzlesTest, TheBoardLeftAsThePageHidesItIsLetGoOfAtTheNextFrame) {
    struct Case {
        const char* what;
        Line line;
        bool won;
    };
    // The defeat first: the win stores the puzzle as completed.
    const Case cases[] = {{"the defeat's Back", holdLostLine(), false},
                          {"the win's Continue", holdLine(), true}};
    // The program's main loop from here on; its view goes with the test.
    ASSERT_TRUE(appDelegate().runStart(nullptr, 960, 640));
    struct ViewGone {
        ~ViewGone() { appDelegate().destroyView(); }
    } viewGone;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        play("ChallengeHoldTheLine", cHoldStart, c.line);
        expectEnd(c.won);
        PuzzleCompleteLayer* layer = completeLayer();
        ASSERT_NE(layer, nullptr);
        const Button* button = layer->getSecondButton();
        ASSERT_NE(button, nullptr);
        mPage.setGameViewShown(true);
        const cocos2d::CCPoint at = viewPoint(button->getParent(), button->getPosition());
        send(&cocos2d::CCTouchDispatcher::touchesBegan, at);
        send(&cocos2d::CCTouchDispatcher::touchesEnded, at);
        answerBridgeCall("hideGameView", "[]");
        ASSERT_FALSE(mPage.gameViewShown());
        runFrameTick(true);
        EXPECT_EQ(director()->getRunningScene(), nullptr);
        EXPECT_EQ(gGameScene, nullptr) << "the left board outlives its frame";
    }
}

// The turn taken back, by the action points or by the settings menu's
// "Replay (Resets Actions)": the tutorial starts over as the turn does (its
// first step, the action points of the turn's start, the turn's score
// tally gone), and the line played from there counts no undone action.
TEST_F(SamplePuzzlesTest, FirstBloodStartsOverWhenTheTurnIsTakenBackEitherWay) {
    // The clean line's tally at the win.
    winBy("TutorialBasics", cBasicsStart, basicsLine());
    const int32_t clean = tally();
    ASSERT_GT(clean, 0) << "the line scored nothing";
    const Line line = basicsLine();
    for (const auto& [road, takenBack] :
         {std::pair{"the action points", undoing(cBasicsUndone)},
          std::pair{"Replay", replaying(cBasicsUndone)}}) {
        SCOPED_TRACE(road);
        play("TutorialBasics", cBasicsStart, Line(line.begin(), line.begin() + 3));
        ASSERT_GT(tally(), 0) << "the deploys scored";
        playOn("TutorialBasics", {takenBack});
        EXPECT_EQ(gCurrentGame->mPlayers[0]->mActionPoints, 5);
        EXPECT_EQ(tally(), 0) << "the tally outlived the turn";
        EXPECT_FALSE(scene()->mScoreTallyBackground->getIsVisible());
        playOn("TutorialBasics", {tapping(cBasicsDeploy)});
        playOn("TutorialBasics", Line(line.begin() + 1, line.end()));
        playOn("TutorialBasics", {pressingGo(cWon)});
        expectEnd(true);
        EXPECT_EQ(tally(), clean) << "the line after the reset counts otherwise";
        if (HasFailure())
            return;
    }
}

TEST_F(SamplePuzzlesTest, HoldTheLineBriefsAgainWhenTheTurnIsTakenBackEitherWay) {
    for (const auto& [road, takenBack] : {std::pair{"the action points", undoing(cHoldArchers)},
                                          std::pair{"Replay", replaying(cHoldArchers)}}) {
        SCOPED_TRACE(road);
        play("ChallengeHoldTheLine", cHoldStart, {tapping(cHoldArchers)});
        const int32_t points = gCurrentGame->mPlayers[0]->mActionPoints;
        // The wizard out, two axe throwers struck down by its chained bolt.
        playOn("ChallengeHoldTheLine",
               {tapping(cHoldArcherArrow), deploying("wizard", GridSlot(1, 2), cHoldDefend),
                moving(GridSlot(1, 2), GridSlot(4, 2), cHoldDefend),
                moving(GridSlot(1, 2), GridSlot(4, 2), cHoldDefend), takenBack});
        EXPECT_EQ(gCurrentGame->mPlayers[0]->mActionPoints, points);
        EXPECT_EQ(tally(), 0);
        // The first deploy after it is the turn's first: no last point's
        // reminder.
        playOn("ChallengeHoldTheLine",
               {tapping(cHoldArcherArrow), deploying("archer", GridSlot(1, 2), cHoldDefend)});
        EXPECT_EQ(gCurrentGame->mPlayers[0]->mActionPoints, points - 1);
        EXPECT_FALSE(ended());
        if (HasFailure())
            return;
    }
}

// The settings menu and a question lie over the board alone: the bubbles
// and the arrow leave while they stand and come back as they were. A
// tutorial has no record on the service: its menu offers neither Delete
// nor Rematch.
TEST_F(SamplePuzzlesTest, TheSettingsMenuAndAQuestionStandOverATutorialsBubbles) {
    play("TutorialBasics", cBasicsStart,
         {tapping(cBasicsDeploy), deploying("knight", GridSlot(1, 1), cBasicsDeploy2),
          deploying("knight", GridSlot(1, 2), cBasicsAttack)});
    ASSERT_TRUE(dialogsDrawn());
    tapButton(scene()->mSettingsButton);
    ASSERT_NE(settingsMenu(), nullptr) << "Settings opens";
    EXPECT_FALSE(dialogsDrawn()) << "the hint and its arrow lie over the menu";
    expectPuzzleMenu("Replay (Resets Actions)");
    choose("Close");
    run(0.5f);
    EXPECT_EQ(settingsMenu(), nullptr);
    EXPECT_TRUE(dialogsDrawn()) << "the hint did not come back";
    expectShown(cBasicsAttack);

    // The page asks for another game: the question about the turn's
    // actions stands alone too, and Cancel keeps the tutorial as it was.
    answerBridgeCall("selectGame", "[\"5\", false]");
    run(0.5f);
    ConfirmLayer* question = nullptr;
    for (size_t i = 0; i < scene()->getChildrenCount(); ++i)
        if (auto* layer = dynamic_cast<ConfirmLayer*>(scene()->getChildren()->getObjectAtIndex(i)))
            question = layer;
    ASSERT_NE(question, nullptr) << "Back asks first";
    EXPECT_FALSE(dialogsDrawn()) << "the hint lies over the question";
    tapButton(question->getCancelButton());
    run(0.5f);
    EXPECT_TRUE(dialogsDrawn());
    expectShown(cBasicsAttack);
    EXPECT_FALSE(ended());
}

TEST_F(SamplePuzzlesTest, AChallengesSettingsMenuOffersNeitherDeleteNorRematch) {
    play("ChallengeHoldTheLine", cHoldStart, {tapping(cHoldArchers), tapping(cHoldArcherArrow)});
    tapButton(scene()->mSettingsButton);
    expectPuzzleMenu("Replay");
    EXPECT_FALSE(dialogsDrawn());
    choose("Close");
    run(0.5f);
    EXPECT_TRUE(dialogsDrawn());
    expectShown(cHoldArcherArrow);
}
