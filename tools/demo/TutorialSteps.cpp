#include "TutorialSteps.h"
#include "DemoInput.h"
#include "PageSteps.h"

#include "shell/app/GameDataLoad.h"
#include "shell/app/ShellState.h"
#include "shell/page/BrowserPageHost.h"

#include "content/protos/ProtoEntity.h"
#include "content/settings/ProtoPuzzle.h"
#include "content/settings/SettingsManager.h"
#include "puzzle/PuzzleArrow.h"
#include "puzzle/PuzzleCompleteLayer.h"
#include "puzzle/PuzzleDialog.h"
#include "puzzle/PuzzleDialogManager.h"
#include "rules/entity/Entity.h"
#include "rules/game/Game.h"
#include "rules/game/Player.h"
#include "rules/grid/EntityGrid.h"
#include "rules/grid/TileRack.h"
#include "rules/links/CocosEntityLink.h"
#include "scene/GameScene.h"
#include "scene/widgets/Button.h"

#include "platform/engine/CCDirector.h"
#include "platform/engine/CCScene.h"
#include "platform/render/CCSprite.h"

#include <SDL.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace cocos2d;

namespace {

using State = DemoScript::State;

// The screen's rest before an input or a screenshot (see rested): the
// board quiet for cQuietFrames, or cSettleFrames passed, what the bubbles'
// and the action's animations take at most.
constexpr int cSettleFrames = 90;
constexpr int cQuietFrames = 3;
constexpr int cDragMoves = 8;

// The puzzle's catalogue entry: category and index, -1 when missing.
std::pair<int32_t, int32_t> tutorialEntry(const std::string& name) {
    const SettingsManager& settings = SettingsManager::instance();
    for (int32_t category = 0; category < int32_t(settings.mPuzzleCategories.size()); ++category)
        for (int32_t index = 0; index < settings.puzzleCount(category); ++index)
            if (settings.getPuzzle(category, index)->mName == name)
                return {category, index};
    return {-1, -1};
}

GameScene* boardScene() {
    return dynamic_cast<GameScene*>(gGameScene);
}

bool tutorialShown(const std::string& name) {
    const auto [category, index] = tutorialEntry(name);
    return gCurrentGame != nullptr && gCurrentGame->mPuzzleCategory == category &&
           gCurrentGame->mPuzzleIndex == index && boardScene() != nullptr &&
           PuzzleDialogManager::current() != nullptr;
}

bool dialogShown(const char* name) {
    PuzzleDialogManager* dialogs = PuzzleDialogManager::current();
    if (dialogs == nullptr)
        return false;
    for (const PuzzleDialog* dialog : dialogs->shownDialogs())
        if (dialog->name() == name)
            return true;
    return false;
}

// The first living entity of the local player of that proto on a grid.
Entity* entityOn(int32_t gridType, const char* proto) {
    EntityGrid* grid = gCurrentGame != nullptr ? gCurrentGame->getGrid(gridType, 0) : nullptr;
    for (int32_t i = 0; grid != nullptr && i < grid->getSlotCount(); ++i) {
        Entity* entity = grid->getEntityAtIndex(i);
        if (entity != nullptr && entity->mOwner == 0 && entity->mState != cStateKnockedOut &&
            entity->getProto() != nullptr && entity->getProto()->mName == proto)
            return entity;
    }
    return nullptr;
}

// True when nothing on the shown scene moves on its own any more but the
// tutorial's arrow bobbing once it has faded in: no unit's action plays and
// no node runs an action (a bubble's entrance, a fade, a score flying off).
bool nodeQuiet(CCNode* node, const CCNode* arrow) {
    if (node == nullptr)
        return true;
    if (node == arrow) {
        if (node->numberOfRunningActions() > 1 || static_cast<CCSprite*>(node)->getOpacity() != 255)
            return false;
    } else if (node->numberOfRunningActions() > 0) {
        return false;
    }
    const auto* children = node->getChildren();
    for (size_t i = 0; children != nullptr && i < children->count(); ++i)
        if (!nodeQuiet(children->getObjectAtIndex(i), arrow))
            return false;
    return true;
}

bool screenQuiet() {
    if (gCurrentGame != nullptr && gCurrentGame->mPlayingAction != nullptr)
        return false;
    const PuzzleDialogManager* dialogs = PuzzleDialogManager::current();
    const PuzzleArrow* arrow = dialogs != nullptr && dialogs->currentArrow() >= 0
                                   ? dialogs->arrow(dialogs->currentArrow())
                                   : nullptr;
    return nodeQuiet(CCDirector::sharedDirector()->getRunningScene(),
                     arrow != nullptr ? arrow->sprite() : nullptr);
}

// The wait for the screen to come to rest: the board quiet for cQuietFrames
// (or cSettleFrames passed); for a screenshot (page) then a paint of the
// page that holds what the board told it meanwhile (a won puzzle's menu
// entry), and cQuietFrames for that picture to reach the window.
struct Rest {
    int frames = 0;
    int quiet = 0;
    int paints = -1; // the page's settled paints when one was asked for
    int after = 0;  // frames since that paint came
    int waited = 0; // frames since it was asked for
};

bool rested(Rest& rest, BrowserPageHost* page) {
    if (rest.paints < 0) {
        rest.quiet = screenQuiet() ? rest.quiet + 1 : 0;
        if (++rest.frames < cSettleFrames && rest.quiet < cQuietFrames)
            return false;
        if (page == nullptr)
            return true;
        rest.paints = page->settledPaintCount();
        page->repaint();
        return false;
    }
    if (page->settledPaintCount() > rest.paints)
        ++rest.after;
    // A page that paints no more (gone, or starting again) holds nothing up
    // for longer than the board may.
    return rest.after >= cQuietFrames || ++rest.waited >= cSettleFrames;
}

// A mouse event to push: its SDL type and window pixel.
struct MouseEvent {
    uint32_t type;
    int x;
    int y;
};
using Plan = std::function<bool(std::vector<MouseEvent>&)>; // false: cannot be planned

// Where the tutorial's arrow points: nowhere, a slot of the player's rack
// or a square of the board, with the proto that stands there, or a control
// of the scene.
struct Arrow {
    enum Kind { None, Rack, Board, Control } kind = None;
    GridSlot slot;
    std::string holds;   // Rack, Board
    std::string control; // Control
};

Arrow rackArrow(int32_t x, const char* holds) {
    return {Arrow::Rack, GridSlot(x, 0), holds, ""};
}
Arrow boardArrow(GridSlot square, const char* holds) {
    return {Arrow::Board, square, holds, ""};
}
Arrow controlArrow(const char* name) {
    return {Arrow::Control, GridSlot(), "", name};
}

// What the player sees once a move has played: the one bubble on screen
// (none for an empty name) and the arrow, on what the bubble names.
struct Sight {
    std::string bubble;
    Arrow arrow;
};

// What the screen shows against the sight: empty when it matches.
std::string sightMismatch(const Sight& sight) {
    PuzzleDialogManager* dialogs = PuzzleDialogManager::current();
    if (dialogs == nullptr || gCurrentGame == nullptr || boardScene() == nullptr)
        return "no tutorial on the board";
    std::string shown;
    for (const PuzzleDialog* dialog : dialogs->shownDialogs())
        shown += (shown.empty() ? "" : ", ") + dialog->name();
    if (shown != sight.bubble)
        return "bubbles shown [" + shown + "], one wanted [" + sight.bubble + "]";
    const int32_t current = dialogs->currentArrow();
    if (sight.arrow.kind == Arrow::None)
        return current < 0 ? "" : "an arrow shows";
    if (current < 0 || dialogs->arrow(current) == nullptr)
        return "no arrow shows";
    CCPoint wanted;
    if (sight.arrow.kind == Arrow::Control) {
        wanted = boardScene()->getControlPosition(sight.arrow.control);
    } else {
        EntityGrid* grid = gCurrentGame->getGrid(
            sight.arrow.kind == Arrow::Rack ? cGridTileRack : cGridGameBoard, -1);
        if (grid == nullptr)
            return "no grid for the arrow";
        wanted = grid->pointForCoords(sight.arrow.slot, true);
        const Entity* there = gCurrentGame->getEntity(grid->getEntityIdAt(sight.arrow.slot));
        const std::string holds =
            there != nullptr && there->mState != cStateKnockedOut && there->getProto() != nullptr
                ? there->getProto()->mName
                : "nothing";
        if (holds != sight.arrow.holds)
            return "the arrow's square (" + std::to_string(sight.arrow.slot.x) + ", " +
                   std::to_string(sight.arrow.slot.y) + ") holds " + holds + ", not " +
                   sight.arrow.holds;
    }
    const CCPoint target = dialogs->arrow(current)->target();
    if (std::fabs(target.x - wanted.x) > 0.5f || std::fabs(target.y - wanted.y) > 0.5f)
        return "the arrow points at (" + std::to_string(target.x) + ", " +
               std::to_string(target.y) + "), not at (" + std::to_string(wanted.x) + ", " +
               std::to_string(wanted.y) + ")";
    return "";
}

// One move of the tutorial: the wait until the screen takes the input
// (ready, when given) and has come to rest, the input, pushed over frames,
// then the wait for what it brings about and for what the player then sees
// (not looked at without a sight), then, once the screen rests again, the
// screenshot (none for an empty name).
struct Move {
    std::string what;
    Plan plan;
    std::function<bool()> done;
    std::string shot;
    std::optional<Sight> sight = {};
    std::function<bool()> ready = {};
};

// Frames a move may take to bring about what it waits for: a drag's action
// plays for a few seconds; a click that comes to nothing fails the run with
// what the screen shows, long before the step's bound.
constexpr int cDoneFrames = 1800;

MouseEvent mouseEvent(uint32_t type, int x, int y) {
    return {type, x, y};
}

void planClick(std::vector<MouseEvent>& events, int x, int y) {
    events.push_back(mouseEvent(SDL_MOUSEBUTTONDOWN, x, y));
    events.push_back(mouseEvent(SDL_MOUSEBUTTONUP, x, y));
}

// A tap in the middle of the board: closes a bubble that waits for one.
Plan tapBubble() {
    return [](std::vector<MouseEvent>& events) {
        GameScene* scene = boardScene();
        if (scene == nullptr)
            return false;
        const CCSize size = CCDirector::sharedDirector()->getWinSize();
        int x = 0;
        int y = 0;
        windowPixel(scene->getSceneNode(), CCPoint(size.width / 2, size.height / 2), x, y);
        planClick(events, x, y);
        return true;
    };
}

// The entity's view dragged onto a square of the board: a press, moves and
// a release; false when the entity has no view on screen.
bool planDrag(std::vector<MouseEvent>& events, Entity* entity, GridSlot square) {
    CocosEntityLink* link = entity != nullptr ? entity->getEntityLink() : nullptr;
    CCNode* node = link != nullptr ? link->getMainNode() : nullptr;
    EntityGrid* board = gCurrentGame->getGrid(cGridGameBoard, 0);
    if (node == nullptr || node->getParent() == nullptr || board == nullptr)
        return false;
    int fromX = 0;
    int fromY = 0;
    int toX = 0;
    int toY = 0;
    windowPixel(node->getParent(), node->getPosition(), fromX, fromY);
    windowPixel(node->getParent(), board->pointForCoords(square, true), toX, toY);
    const ProtoEntity* proto = entity->getProto();
    std::printf("dragging the %s to (%d, %d): pixels (%d, %d) to (%d, %d)\n",
                proto != nullptr ? proto->mName.c_str() : "?", square.x, square.y, fromX, fromY,
                toX, toY);
    events.push_back(mouseEvent(SDL_MOUSEBUTTONDOWN, fromX, fromY));
    for (int step = 1; step <= cDragMoves; ++step)
        events.push_back(mouseEvent(SDL_MOUSEMOTION, fromX + (toX - fromX) * step / cDragMoves,
                                    fromY + (toY - fromY) * step / cDragMoves));
    events.push_back(mouseEvent(SDL_MOUSEBUTTONUP, toX, toY));
    return true;
}

// The first of the player's entities of that proto on a grid dragged onto
// a square of the board.
Plan drag(int32_t gridType, const char* proto, GridSlot square) {
    return [gridType, proto, square](std::vector<MouseEvent>& events) {
        return planDrag(events, entityOn(gridType, proto), square);
    };
}

// The unit on a square of the board dragged onto another square.
Plan dragFrom(GridSlot from, GridSlot square) {
    return [from, square](std::vector<MouseEvent>& events) {
        EntityGrid* board = gCurrentGame->getGrid(cGridGameBoard, 0);
        return planDrag(events,
                        board != nullptr ? gCurrentGame->getEntity(board->getEntityIdAt(from))
                                         : nullptr,
                        square);
    };
}

// A click on one of the scene's buttons (GO, the action points).
Plan press(Button* GameScene::*member) {
    return [member](std::vector<MouseEvent>& events) {
        GameScene* scene = boardScene();
        const Button* button = scene != nullptr ? scene->*member : nullptr;
        if (button == nullptr || !button->getIsVisible() || button->getParent() == nullptr)
            return false;
        int x = 0;
        int y = 0;
        windowPixel(button->getParent(), button->getPosition(), x, y);
        planClick(events, x, y);
        return true;
    };
}

PuzzleCompleteLayer* completionLayer() {
    GameScene* scene = boardScene();
    const auto* children = scene != nullptr ? scene->getChildren() : nullptr;
    for (size_t i = 0; children != nullptr && i < children->count(); ++i)
        if (auto* layer = dynamic_cast<PuzzleCompleteLayer*>(children->getObjectAtIndex(i)))
            return layer;
    return nullptr;
}

bool completionShown() {
    return completionLayer() != nullptr;
}

Button* completionButton(bool second) {
    PuzzleCompleteLayer* layer = completionLayer();
    return layer == nullptr ? nullptr : second ? layer->getSecondButton() : layer->getOkButton();
}

// The completion layer takes input once its button has come in: shown,
// enabled, its entrance played to the full.
std::function<bool()> completionTakesInput(bool second) {
    return [second] {
        Button* button = completionButton(second);
        return button != nullptr && button->getIsVisible() && !button->mDisabled &&
               button->numberOfRunningActions() == 0 && button->getOpacity() == 255;
    };
}

// A click on a button of the completion layer: its continue button, or
// its second button.
Plan pressCompletion(bool second) {
    return [second](std::vector<MouseEvent>& events) {
        const Button* button = completionButton(second);
        if (button == nullptr || !button->getIsVisible() || button->getParent() == nullptr)
            return false;
        int x = 0;
        int y = 0;
        windowPixel(button->getParent(), button->getPosition(), x, y);
        planClick(events, x, y);
        return true;
    };
}

// The moves of each puzzle the demo plays: the line its bubbles teach with
// the wrong turns a beginner takes on the way (a refused drop, GO pressed
// early, the turn taken back), a screenshot at each bubble.
std::vector<Move> tutorialMoves(const std::string& name) {
    const auto shown = [](const char* dialog) { return [dialog] { return dialogShown(dialog); }; };
    const auto actionPoints = [](int32_t points) {
        return [points] {
            return gCurrentGame != nullptr && gCurrentGame->mPlayers[0]->mActionPoints == points;
        };
    };
    const auto shot = [&name](const char* step) { return name + "-" + step + ".png"; };
    const Plan rackKnight = drag(cGridTileRack, "knight", GridSlot(1, 1));
    const auto sees = [](const char* bubble, Arrow arrow = {}) {
        return std::optional<Sight>(Sight{bubble, std::move(arrow)});
    };
    const auto onBoard = [](const char* proto) {
        return [proto] { return entityOn(cGridGameBoard, proto) != nullptr; };
    };
    if (name == "TutorialBasics") {
        const Arrow firstKnight = rackArrow(0, "knight");
        const Arrow cleric = rackArrow(2, "cleric");
        const Arrow warrior = boardArrow(GridSlot(2, 1), "warrior");
        const Arrow woundedKnight = boardArrow(GridSlot(1, 4), "knight");
        return {
            {"the welcome bubble tapped", tapBubble(), shown("DeployHint"), shot("2-deploy"),
             sees("DeployHint", firstKnight)},
            {"a knight dropped off the deploy squares",
             drag(cGridTileRack, "knight", GridSlot(4, 4)), shown("DropHint"), shot("3-refused"),
             sees("DropHint", firstKnight)},
            {"the first knight deployed", rackKnight, shown("Deploy2Hint"), shot("4-deploy2"),
             sees("Deploy2Hint")},
            {"the second knight deployed", drag(cGridTileRack, "knight", GridSlot(0, 3)),
             shown("AttackHint"), shot("5-attack"), sees("AttackHint", warrior)},
            {"GO pressed early", press(&GameScene::mSubmitButton), shown("NotYetAttack"),
             shot("6-not-yet"), sees("NotYetAttack")},
            {"the note tapped", tapBubble(), shown("AttackHint"), "", sees("AttackHint", warrior)},
            {"the warrior attacked", dragFrom(GridSlot(1, 1), GridSlot(2, 1)), shown("ClericHint"),
             shot("7-cleric"), sees("ClericHint", cleric)},
            // Beside the crystal, but out of the wounded knight's reach: no
            // square to deploy on.
            {"the cleric dropped beside the crystal", drag(cGridTileRack, "cleric", GridSlot(0, 1)),
             shown("DropHint"), shot("8-cleric-refused"), sees("DropHint", cleric)},
            {"the cleric deployed", drag(cGridTileRack, "cleric", GridSlot(1, 3)),
             shown("HealHint"), "", sees("HealHint", woundedKnight)},
            {"the cleric dropped far from the knight", dragFrom(GridSlot(1, 3), GridSlot(4, 4)),
             shown("HealDrop"), shot("9-heal-refused"),
             sees("HealDrop", controlArrow("ResetButton"))},
            {"the turn taken back", press(&GameScene::mActionPointsButton), shown("Welcome"),
             shot("10-undone"), sees("Welcome")},
            {"the greeting tapped", tapBubble(), shown("DeployHint"), "",
             sees("DeployHint", firstKnight)},
            // The cleric out first this time: its step is passed.
            {"the cleric deployed first", drag(cGridTileRack, "cleric", GridSlot(1, 3)),
             shown("DeployHint"), shot("11-cleric-first"), sees("DeployHint", firstKnight)},
            {"the first knight deployed again", rackKnight, shown("Deploy2Hint"), "",
             sees("Deploy2Hint")},
            {"the second knight deployed again", drag(cGridTileRack, "knight", GridSlot(1, 2)),
             shown("AttackHint"), "", sees("AttackHint", warrior)},
            {"the warrior attacked again", dragFrom(GridSlot(1, 1), GridSlot(2, 1)),
             shown("HealHint"), shot("12-heal"), sees("HealHint", woundedKnight)},
            {"the wounded knight healed", dragFrom(GridSlot(1, 3), GridSlot(1, 4)),
             shown("SubmitHint"), shot("13-submit"),
             sees("SubmitHint", controlArrow("SubmitButton"))},
            {"GO pressed", press(&GameScene::mSubmitButton), completionShown, shot("14-won")},
            {"Next Tutorial pressed", pressCompletion(false),
             [] { return tutorialShown("TutorialTurns") && dialogShown("Turns"); }, shot("15-next"),
             std::nullopt, completionTakesInput(false)},
        };
    }
    if (name == "TutorialTurns") {
        const Arrow knight = rackArrow(0, "knight");
        const Arrow actionPointsArrow = controlArrow("ResetButton");
        return {
            {"the intro bubble tapped", tapBubble(), shown("DeployHint"), shot("2-deploy"),
             sees("DeployHint", knight)},
            // The archer out first lets GO be pressed in every step; each
            // step's note says what is left in it.
            {"the archer deployed", drag(cGridTileRack, "archer", GridSlot(1, 3)),
             onBoard("archer"), "", sees("DeployHint", knight)},
            {"GO pressed before any knight", press(&GameScene::mSubmitButton), shown("NotYetFirst"),
             shot("3-not-yet-first"), sees("NotYetFirst")},
            {"the first note tapped", tapBubble(), shown("DeployHint"), "",
             sees("DeployHint", knight)},
            {"a knight deployed", drag(cGridTileRack, "knight", GridSlot(1, 2)), shown("ResetHint"),
             shot("4-reset"), sees("ResetHint", actionPointsArrow)},
            {"GO pressed early", press(&GameScene::mSubmitButton), shown("NotYet"),
             shot("5-not-yet"), sees("NotYet")},
            {"the note tapped", tapBubble(), shown("ResetHint"), "",
             sees("ResetHint", actionPointsArrow)},
            {"the turn taken back", press(&GameScene::mActionPointsButton), shown("AgainHint"),
             shot("6-again"), sees("AgainHint", knight)},
            {"the archer deployed again", drag(cGridTileRack, "archer", GridSlot(1, 3)),
             onBoard("archer"), "", sees("AgainHint", knight)},
            {"GO pressed after the turn was taken back", press(&GameScene::mSubmitButton),
             shown("NotYetAgain"), shot("7-not-yet-again"), sees("NotYetAgain")},
            {"the last note tapped", tapBubble(), shown("AgainHint"), "",
             sees("AgainHint", knight)},
            {"the knight deployed again", drag(cGridTileRack, "knight", GridSlot(1, 1)),
             shown("SubmitHint"), shot("8-submit"),
             sees("SubmitHint", controlArrow("SubmitButton"))},
            {"GO pressed", press(&GameScene::mSubmitButton), completionShown, shot("9-won")},
        };
    }
    if (name == "MeetTheCouncil")
        return {
            {"the meeting bubble tapped", tapBubble(), shown("Deploy"), shot("2-deploy")},
            {"a knight deployed", drag(cGridTileRack, "knight", GridSlot(1, 1)), shown("Attack"),
             shot("3-attack")},
            {"a second knight deployed", drag(cGridTileRack, "knight", GridSlot(1, 3)),
             actionPoints(3), ""},
            {"the cleric deployed", drag(cGridTileRack, "cleric", GridSlot(1, 2)),
             actionPoints(2), ""},
            {"a knight stepped aside", dragFrom(GridSlot(1, 1), GridSlot(1, 0)), actionPoints(1),
             ""},
            {"the last point spent", dragFrom(GridSlot(1, 0), GridSlot(0, 0)),
             shown("OutOfPoints"), shot("4-out-of-points")},
            {"the turn taken back", press(&GameScene::mActionPointsButton), shown("Meet"),
             shot("5-again")},
            {"the meeting bubble tapped", tapBubble(), shown("Deploy"), ""},
            {"a knight deployed beside the warrior", drag(cGridTileRack, "knight", GridSlot(1, 2)),
             shown("Attack"), shot("6-attack")},
            {"the warrior attacked", dragFrom(GridSlot(1, 2), GridSlot(2, 2)), completionShown,
             shot("7-won")},
        };
    // The two tutorials played no further: their first hint at the bottom,
    // over the rack it asks a tile of.
    if (name == "MeetTheDarkElves" || name == "MeetTheTribe")
        return {
            {"the meeting bubble tapped", tapBubble(), shown("Deploy"), shot("2-deploy")},
        };
    if (name == "MeetTheDwarves")
        return {
            {"the meeting bubble tapped", tapBubble(), shown("Deploy"), shot("2-deploy")},
            {"the ironguard deployed", drag(cGridTileRack, "ironguard", GridSlot(1, 2)),
             shown("Equip"), shot("3-equip")},
            {"the warrior struck before the armor", dragFrom(GridSlot(1, 2), GridSlot(2, 2)),
             shown("TooSoon"), shot("4-too-soon")},
            {"the turn taken back", press(&GameScene::mActionPointsButton), shown("Deploy"), ""},
            {"the ironguard deployed again", drag(cGridTileRack, "ironguard", GridSlot(1, 2)),
             shown("Equip"), ""},
            {"the armor put on", drag(cGridTileRack, "plateArmor", GridSlot(1, 2)), shown("Attack"),
             shot("5-attack")},
            {"the warrior struck", dragFrom(GridSlot(1, 2), GridSlot(2, 2)), completionShown,
             shot("6-won")},
            {"Continue pressed", pressCompletion(true), [] { return boardScene() == nullptr; },
             shot("7-challenges"), std::nullopt, completionTakesInput(true)},
        };
    if (name == "ChallengeHoldTheLine") {
        const Arrow archer = rackArrow(0, "archer");
        return {
            {"the goal tapped", tapBubble(), shown("ArcherHint"), shot("2-archers"),
             sees("ArcherHint", archer)},
            {"the archers' note tapped", tapBubble(), [] { return !dialogShown("ArcherHint"); }, "",
             sees("", archer)},
            {"an archer deployed", drag(cGridTileRack, "archer", GridSlot(1, 2)), actionPoints(4),
             "", sees("")},
            {"GO pressed with the axe throwers standing", press(&GameScene::mSubmitButton),
             completionShown, shot("3-lost")},
            {"Retry pressed", pressCompletion(false),
             [] { return !completionShown() && dialogShown("Goal"); }, shot("4-retried"),
             sees("Goal"), completionTakesInput(false)},
            {"the goal tapped", tapBubble(), shown("ArcherHint"), "", sees("ArcherHint", archer)},
            {"the archers' note tapped", tapBubble(), [] { return !dialogShown("ArcherHint"); }, "",
             sees("", archer)},
            // The armor as the fourth action: its note, then the last
            // point's reminder, each on its own.
            {"an archer deployed at the top", drag(cGridTileRack, "archer", GridSlot(1, 0)),
             actionPoints(4), "", sees("")},
            {"an archer deployed at the bottom", drag(cGridTileRack, "archer", GridSlot(1, 4)),
             actionPoints(3), "", sees("")},
            {"the wizard deployed in the middle", drag(cGridTileRack, "wizard", GridSlot(1, 2)),
             actionPoints(2), "", sees("")},
            {"the armor put on the wizard", drag(cGridTileRack, "armor", GridSlot(1, 2)),
             shown("ArmorNote"), shot("5-armor"), sees("ArmorNote")},
            {"the armor's note tapped", tapBubble(), shown("Reminder"),
             shot("6-reminder-after-armor"), sees("Reminder")},
            {"the reminder tapped", tapBubble(), [] { return !dialogShown("Reminder"); }, "",
             sees("")},
            {"the turn taken back", press(&GameScene::mActionPointsButton), shown("ArcherHint"), "",
             sees("ArcherHint", archer)},
            {"the archers' note tapped again", tapBubble(),
             [] { return !dialogShown("ArcherHint"); }, "", sees("", archer)},
            {"the wizard deployed", drag(cGridTileRack, "wizard", GridSlot(1, 2)), actionPoints(4),
             shot("7-wizard"), sees("")},
            {"the first bolt", dragFrom(GridSlot(1, 2), GridSlot(4, 2)), actionPoints(3), ""},
            {"the second bolt", dragFrom(GridSlot(1, 2), GridSlot(4, 2)), actionPoints(2), ""},
            {"an archer deployed", drag(cGridTileRack, "archer", GridSlot(1, 3)), shown("Reminder"),
             shot("8-reminder"), sees("Reminder")},
            {"the reminder tapped", tapBubble(), [] { return !dialogShown("Reminder"); }, "",
             sees("")},
            {"the last axe thrower shot", dragFrom(GridSlot(1, 3), GridSlot(4, 3)), completionShown,
             shot("9-won")},
            {"Continue pressed", pressCompletion(true), [] { return boardScene() == nullptr; },
             shot("10-left"), std::nullopt, completionTakesInput(true)},
        };
    }
    return {};
}

// Plays the moves in order: the rest, the planned events pushed one a
// frame, then the wait, the rest and the screenshot.
DemoScript::Step playMoves(BrowserPageHost& page, const std::filesystem::path& shots,
                           const std::string& name) {
    struct Progress {
        std::vector<Move> moves;
        size_t next = 0;
        std::vector<MouseEvent> events;
        size_t pushed = 0;
        bool planned = false;
        bool done = false; // what the move brings about came
        int waited = 0;
        Rest beforeInput;
        Rest beforeShot;
    };
    const auto progress = std::make_shared<Progress>();
    progress->moves = tutorialMoves(name);
    return [&page, progress, shots] {
        Progress& p = *progress;
        while (p.next < p.moves.size()) {
            Move& move = p.moves[p.next];
            if (!p.planned) {
                // The input goes where the screen shows things once they
                // have come to rest (a unit that walks on after its points
                // are spent is dragged from where it stops).
                if (move.ready && !move.ready())
                    return State::Waiting;
                if (!rested(p.beforeInput, nullptr))
                    return State::Waiting;
                p.events.clear();
                p.pushed = 0;
                if (!move.plan(p.events)) {
                    std::fprintf(stderr, "tarnwick-demo: cannot plan %s\n", move.what.c_str());
                    return State::Failed;
                }
                p.planned = true;
                p.done = false;
                p.waited = 0;
            }
            if (p.pushed < p.events.size()) {
                const MouseEvent& event = p.events[p.pushed++];
                pushMouse(event.type, event.x, event.y);
                return State::Waiting;
            }
            if (!p.done) {
                // What the player sees may follow the move's outcome by a
                // few frames (a unit's action ends after its points are
                // spent): it is waited for as the outcome is.
                const bool done = move.done();
                const std::string mismatch =
                    done && move.sight ? sightMismatch(*move.sight) : std::string();
                if (!done || !mismatch.empty()) {
                    if (++p.waited < cDoneFrames)
                        return State::Waiting;
                    if (!mismatch.empty()) {
                        std::fprintf(stderr, "tarnwick-demo: after %s, for %d frames: %s\n",
                                     move.what.c_str(), cDoneFrames, mismatch.c_str());
                        return State::Failed;
                    }
                    PuzzleDialogManager* dialogs = PuzzleDialogManager::current();
                    std::fprintf(stderr,
                                 "tarnwick-demo: %s came to nothing in %d frames (board %s, "
                                 "completion layer %s, %zu bubbles shown)\n",
                                 move.what.c_str(), cDoneFrames,
                                 boardScene() != nullptr ? "shown" : "gone",
                                 completionShown() ? "shown" : "none",
                                 dialogs != nullptr ? dialogs->shownDialogs().size() : size_t(0));
                    return State::Failed;
                }
                std::printf("%s\n", move.what.c_str());
                std::fflush(stdout);
                p.done = true;
                p.beforeShot = {};
            }
            if (!move.shot.empty()) {
                if (!rested(p.beforeShot, &page))
                    return State::Waiting;
                if (screenshotStep(shots / move.shot)() != State::Done)
                    return State::Failed;
            }
            ++p.next;
            p.planned = false;
            p.beforeInput = {};
        }
        return State::Done;
    };
}

} // namespace

void addTutorialSteps(DemoScript& script, BrowserPageHost& page,
                      const std::filesystem::path& shots, const std::string& name) {
    if (tutorialMoves(name).empty()) {
        script.add("a puzzle the demo plays", [] {
            std::fprintf(stderr, "tarnwick-demo: no moves for that puzzle\n");
            return State::Failed;
        });
        return;
    }
    const bool challenge = name.starts_with("Challenge");
    // The game data, as the page's login screen asks for them.
    script.add("the menu page", [&page] {
        if (!page.pageShown())
            return State::Waiting;
        prepLaunch();
        return State::Done;
    });
    // The puzzle's menu, opened at the puzzle's own category (a civ
    // tutorial's category lies inside the tutorials').
    const std::string menu = challenge ? "Challenges" : "Tutorials";
    const auto entryId = [name] {
        const auto [category, index] = tutorialEntry(name);
        return "NavPuzzleButton" + std::to_string(category) + "-" + std::to_string(index);
    };
    script.add("the puzzle menu",
               pageStep(page, "showPuzzleMenu('" + menu + "');",
                        "$('#" + menu + "Screen .PuzzleEntry').length > 0"));
    // The catalogue is loaded now (the menu's first showing loads it).
    script.add("the puzzle's category",
               pageStep(
                   page,
                   [menu, name] {
                       const std::string category = std::to_string(tutorialEntry(name).first);
                       return "if (" + category + " !== cef.uiapp.getPuzzle" +
                              menu.substr(0, menu.size() - 1) +
                              "Category()) { prepareForNewPuzzles(''); "
                              "cef.uiapp.requestPuzzleList(" +
                              category + "); }";
                   },
                   [entryId] { return "$('#" + entryId() + "').length > 0"; }));
    script.add(name + "-0-menu.png", screenshotStep(shots / (name + "-0-menu.png")));
    // The tutorial's entry clicked where the page shows it.
    struct Entry {
        bool asking = false;
        bool clicked = false;
        Rest rest;
    };
    const auto entry = std::make_shared<Entry>();
    script.add("the puzzle's entry clicked", [&page, entry, name] {
        if (!entry->clicked) {
            if (!entry->asking) {
                const auto [category, index] = tutorialEntry(name);
                if (category < 0)
                    return State::Failed;
                entry->asking = true;
                const std::string id =
                    "NavPuzzleButton" + std::to_string(category) + "-" + std::to_string(index);
                // A notice over the menu (no server to reach) is closed
                // first, as a person presses its OK to reach the entry
                // under it in the medium layout.
                page.evaluate("($('#PageNotice:visible button').click(), "
                              "JSON.stringify((function (r) { return [Math.round(r.left + "
                              "r.width / 2), Math.round(r.top + r.height / 2)]; })(document."
                              "getElementById('" +
                                  id + "').getBoundingClientRect())))",
                              [entry](const std::string& answer) {
                                  const nlohmann::json at =
                                      nlohmann::json::parse(answer, nullptr, false);
                                  if (at.is_array() && at.size() == 2 && at[0].is_number() &&
                                      at[1].is_number()) {
                                      pushFocus();
                                      pushClick(at[0].get<int>(), at[1].get<int>());
                                      entry->clicked = true;
                                  } else {
                                      entry->asking = false;
                                  }
                              });
            }
            return State::Waiting;
        }
        if (!tutorialShown(name))
            return State::Waiting;
        return rested(entry->rest, &page) ? State::Done : State::Waiting;
    });
    script.add(name + "-1-start.png", screenshotStep(shots / (name + "-1-start.png")));
    // First Blood's line, the longest, plays 19 moves with their bubbles'
    // screenshots; the bound leaves room for a busy machine.
    script.add("the puzzle played", playMoves(page, shots, name), 720000);
}
