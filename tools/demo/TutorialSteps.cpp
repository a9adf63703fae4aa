#include "TutorialSteps.h"
#include "DemoInput.h"
#include "PageSteps.h"

#include "shell/BrowserPageHost.h"
#include "shell/GameDataLoad.h"
#include "shell/ShellState.h"

#include "content/protos/ProtoEntity.h"
#include "content/settings/ProtoPuzzle.h"
#include "content/settings/SettingsManager.h"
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

#include <SDL.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace cocos2d;

namespace {

using State = DemoScript::State;

constexpr const char* cTutorial = "TutorialBasics";
// Frames after an input before the step's screenshot: the bubbles' and the
// action's animations have played.
constexpr int cSettleFrames = 90;
constexpr int cDragMoves = 8;

// The tutorial's catalogue entry: category and index, -1 when missing.
std::pair<int32_t, int32_t> tutorialEntry() {
    const SettingsManager& settings = SettingsManager::instance();
    for (int32_t category = 0; category < int32_t(settings.mPuzzleCategories.size()); ++category)
        for (int32_t index = 0; index < settings.puzzleCount(category); ++index)
            if (settings.getPuzzle(category, index)->mName == cTutorial)
                return {category, index};
    return {-1, -1};
}

GameScene* boardScene() {
    return dynamic_cast<GameScene*>(gGameScene);
}

bool tutorialShown() {
    const auto [category, index] = tutorialEntry();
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

// A mouse event to push: its SDL type and window pixel.
struct MouseEvent {
    uint32_t type;
    int x;
    int y;
};
using Plan = std::function<bool(std::vector<MouseEvent>&)>; // false: cannot be planned

// One move of the tutorial: the input, pushed over frames, then the wait
// for what it brings about, then the screenshot (none for an empty name).
struct Move {
    std::string what;
    Plan plan;
    std::function<bool()> done;
    std::string shot;
};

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

// The first of the player's entities of that proto on a grid dragged onto
// a square of the board.
Plan drag(int32_t gridType, const char* proto,
                                                  GridSlot square) {
    return [gridType, proto, square](std::vector<MouseEvent>& events) {
        Entity* entity = entityOn(gridType, proto);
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
        std::printf("dragging the %s to (%d, %d): pixels (%d, %d) to (%d, %d)\n", proto, square.x,
                    square.y, fromX, fromY, toX, toY);
        events.push_back(mouseEvent(SDL_MOUSEBUTTONDOWN, fromX, fromY));
        for (int step = 1; step <= cDragMoves; ++step)
            events.push_back(mouseEvent(SDL_MOUSEMOTION, fromX + (toX - fromX) * step / cDragMoves,
                                        fromY + (toY - fromY) * step / cDragMoves));
        events.push_back(mouseEvent(SDL_MOUSEBUTTONUP, toX, toY));
        return true;
    };
}

Plan pressSubmit() {
    return [](std::vector<MouseEvent>& events) {
        GameScene* scene = boardScene();
        const Button* submit = scene != nullptr ? scene->mSubmitButton : nullptr;
        if (submit == nullptr || !submit->getIsVisible() || submit->getParent() == nullptr)
            return false;
        int x = 0;
        int y = 0;
        windowPixel(submit->getParent(), submit->getPosition(), x, y);
        planClick(events, x, y);
        return true;
    };
}

std::vector<Move> tutorialMoves() {
    const auto shown = [](const char* name) { return [name] { return dialogShown(name); }; };
    const auto actionPoints = [](int32_t points) {
        return [points] {
            return gCurrentGame != nullptr && gCurrentGame->mPlayers[0]->mActionPoints == points;
        };
    };
    return {
        {"the welcome bubble tapped", tapBubble(), shown("DeployHint"), "tutorial-2-deploy.png"},
        {"the first knight deployed", drag(cGridTileRack, "knight", GridSlot(1, 1)),
         actionPoints(4), ""},
        {"the second knight deployed", drag(cGridTileRack, "knight", GridSlot(1, 2)),
         shown("AttackHint"), "tutorial-3-attack.png"},
        {"the warrior attacked", drag(cGridGameBoard, "knight", GridSlot(2, 1)),
         shown("HealHint"), "tutorial-4-heal.png"},
        {"the cleric deployed", drag(cGridTileRack, "cleric", GridSlot(1, 3)), actionPoints(1),
         "tutorial-5-cleric.png"},
        {"the wounded knight healed", drag(cGridGameBoard, "cleric", GridSlot(1, 4)),
         shown("SubmitHint"), "tutorial-6-submit.png"},
        {"the Submit bubble tapped", tapBubble(), [] { return !dialogShown("SubmitHint"); }, ""},
        {"Submit pressed", pressSubmit(),
         [] {
             GameScene* scene = boardScene();
             const auto* children = scene != nullptr ? scene->getChildren() : nullptr;
             for (size_t i = 0; children != nullptr && i < children->count(); ++i)
                 if (dynamic_cast<PuzzleCompleteLayer*>(children->getObjectAtIndex(i)) != nullptr)
                     return true;
             return false;
         },
         "tutorial-7-won.png"},
    };
}

// Plays the moves in order: the planned events pushed one a frame, then
// the wait, the settling frames and the screenshot.
DemoScript::Step playMoves(const std::filesystem::path& shots) {
    struct Progress {
        std::vector<Move> moves = tutorialMoves();
        size_t next = 0;
        std::vector<MouseEvent> events;
        size_t pushed = 0;
        bool planned = false;
        int settled = -1;
    };
    const auto progress = std::make_shared<Progress>();
    return [progress, shots] {
        Progress& p = *progress;
        while (p.next < p.moves.size()) {
            Move& move = p.moves[p.next];
            if (!p.planned) {
                p.events.clear();
                p.pushed = 0;
                if (!move.plan(p.events)) {
                    std::fprintf(stderr, "tarnwick-demo: cannot plan %s\n", move.what.c_str());
                    return State::Failed;
                }
                p.planned = true;
                p.settled = -1;
            }
            if (p.pushed < p.events.size()) {
                const MouseEvent& event = p.events[p.pushed++];
                pushMouse(event.type, event.x, event.y);
                return State::Waiting;
            }
            if (p.settled < 0) {
                if (!move.done())
                    return State::Waiting;
                std::printf("%s\n", move.what.c_str());
                std::fflush(stdout);
                p.settled = 0;
            }
            if (!move.shot.empty()) {
                if (p.settled++ < cSettleFrames)
                    return State::Waiting;
                if (screenshotStep(shots / move.shot)() != State::Done)
                    return State::Failed;
            }
            ++p.next;
            p.planned = false;
        }
        return State::Done;
    };
}

} // namespace

void addTutorialSteps(DemoScript& script, BrowserPageHost& page,
                      const std::filesystem::path& shots) {
    // The game data, as the page's login screen asks for them.
    script.add("the menu page", [&page] {
        if (!page.pageShown())
            return State::Waiting;
        prepLaunch();
        return State::Done;
    });
    script.add("the Tutorials menu",
               pageStep(page, "showPuzzleMenu('Tutorials');",
                        "$('#TutorialsScreen .PuzzleEntry').length > 0"));
    script.add("tutorials.png", screenshotStep(shots / "tutorials.png"));
    // The tutorial's entry clicked where the page shows it.
    struct Entry {
        bool asking = false;
        bool clicked = false;
        int frames = 0;
    };
    const auto entry = std::make_shared<Entry>();
    script.add("the tutorial's entry clicked", [&page, entry] {
        if (!entry->clicked) {
            if (!entry->asking) {
                const auto [category, index] = tutorialEntry();
                if (category < 0)
                    return State::Failed;
                entry->asking = true;
                const std::string id =
                    "NavPuzzleButton" + std::to_string(category) + "-" + std::to_string(index);
                page.evaluate("JSON.stringify((function (r) { return [Math.round(r.left + "
                              "r.width / 2), Math.round(r.top + r.height / 2)]; })(document."
                              "getElementById('" +
                                  id + "').getBoundingClientRect()))",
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
        if (!tutorialShown())
            return State::Waiting;
        return ++entry->frames > cSettleFrames ? State::Done : State::Waiting;
    });
    script.add("tutorial-1-welcome.png", screenshotStep(shots / "tutorial-1-welcome.png"));
    script.add("the tutorial played", playMoves(shots), 120000);
}
