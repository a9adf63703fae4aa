#include "TwoPlayersSteps.h"

#include "DemoInput.h"
#include "DemoPage.h"
#include "LoginSteps.h"

#include "shell/app/ShellState.h"
#include "shell/page/BrowserPageHost.h"

#include "content/LocalAvatar.h"
#include "platform/engine/CCDirector.h"
#include "platform/engine/CCMenu.h"
#include "platform/engine/CCNode.h"
#include "platform/engine/CCScene.h"
#include "platform/render/CCLabelTTF.h"
#include "puppet/PuppetInstance.h"
#include "puppet/PuppetRegistry.h"
#include "rules/core/EntityState.h"
#include "rules/entity/AnimStateIds.h"
#include "rules/entity/Entity.h"
#include "rules/game/Game.h"
#include "rules/game/Player.h"
#include "rules/game/SelfPlay.h"
#include "rules/grid/EntityGrid.h"
#include "rules/grid/GameBoard.h"
#include "rules/links/CocosEntityLink.h"
#include "rules/seams/GameSceneInterface.h"
#include "rules/seams/GamesList.h"
#include "scene/GameScene.h"
#include "scene/SettingsLayer.h"
#include "scene/widgets/Button.h"
#include "scene/widgets/ConfirmLayer.h"
#include "service/BSecureStorage.h"
#include "service/WebService.h"

#include <boost/thread/recursive_mutex.hpp>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace cocos2d;

namespace {

using State = DemoScript::State;

// How long a side waits for the other's move: the other's run does its own
// steps first, on a machine whose every core other programs may keep busy.
constexpr uint32_t cOtherWaitMs = 300000;
// A click that changed nothing yet is made again after this long (an
// opening within 2 s of the last one is dropped, as a person clicks again),
// once the page or the program said "not yet" this many times since: a
// click whose effect took longer (an opening on a busy machine blocks the
// frames) is judged by what followed it, never clicked twice unseen.
constexpr uint32_t cClickAgainMs = 4000;
constexpr int cNotYetBeforeClickAgain = 20;
// The server's tables are read at most this often while a step waits.
constexpr uint32_t cTableAskMs = 250;
// Frames the board shows, settled, before its screenshot or a drag.
constexpr int cSettleFrames = 30;
// Mouse moves of a drag, one a frame.
constexpr int cDragMoves = 8;

const char* const cDemoLine = "Good luck, Ann!";
const char* const cAnnLine = "Thanks, you too!";
const char* const cTypedPassword = "heron-7";

std::string jsText(const std::string& text) {
    return nlohmann::json(text).dump();
}

std::string sqlText(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
}

void report(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// The server's database, read only, as the server writes it.
class ServerTables {
public:
    explicit ServerTables(std::filesystem::path file) : mFile(std::move(file)) {}
    ~ServerTables() {
        if (mDb != nullptr)
            sqlite3_close(mDb);
    }
    ServerTables(const ServerTables&) = delete;
    ServerTables& operator=(const ServerTables&) = delete;

    // The first row of the query, its columns joined by '|' (NULL as
    // empty); "" when there is no row, no file yet or it is busy.
    std::string row(const std::string& sql) {
        if (mDb == nullptr &&
            sqlite3_open_v2(mFile.c_str(), &mDb, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(mDb);
            mDb = nullptr;
            return {};
        }
        sqlite3_busy_timeout(mDb, 2000);
        sqlite3_stmt* statement = nullptr;
        std::string out;
        if (sqlite3_prepare_v2(mDb, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                const unsigned char* text = sqlite3_column_text(statement, column);
                out += (column == 0 ? "" : "|") +
                       std::string(text != nullptr ? reinterpret_cast<const char*>(text) : "");
            }
        sqlite3_finalize(statement);
        return out;
    }

private:
    std::filesystem::path mFile;
    sqlite3* mDb = nullptr;
};

// What both sides' steps share: the tables, and the games found in them.
struct Road {
    Road(BrowserPageHost& page, std::filesystem::path shots, const std::filesystem::path& db)
        : page(page), shots(std::move(shots)), tables(db) {}
    BrowserPageHost& page;
    std::filesystem::path shots;
    ServerTables tables;
    std::string invitation; // demo's invitation of Ann: the game both play
    std::string declined;   // Ann's invitation of demo, declined and deleted
    // The seeded game a crystal attack away from its end, and the turns it
    // had passed when the road began.
    std::string ending;
    int endingTurns = 0;
    // The same position seated the other way round (Ann first, demo to
    // move), which Ann resigns while demo builds a turn in it.
    std::string building;
    // Ann's second invitation of demo: he accepts it and keeps it on his
    // board, she resigns it on her first turn, before anybody acted.
    std::string firstTurn;
};

// Asks the tables (sql made anew each time) until accept takes the row.
DemoScript::Step tableStep(const std::shared_ptr<Road>& road, std::function<std::string()> sql,
                           std::function<bool(const std::string&)> accept) {
    const auto last = std::make_shared<uint32_t>(0);
    return [road, sql, accept, last] {
        const uint32_t now = shellMilliseconds();
        if (*last != 0 && uint32_t(now - *last) < cTableAskMs)
            return State::Waiting;
        *last = now;
        const std::string query = sql();
        const std::string row = road->tables.row(query);
        noteSeen("the server's tables answered '" + row + "' to " + query);
        return accept(row) ? State::Done : State::Waiting;
    };
}

// The row of the query equals expected.
DemoScript::Step tableIs(const std::shared_ptr<Road>& road, std::function<std::string()> sql,
                         std::string expected) {
    return tableStep(road, std::move(sql),
                     [expected](const std::string& row) { return row == expected; });
}

// The board shows the game, its scene running and no replay going on, for a
// number of frames in a row.
DemoScript::Step boardSettled(std::function<std::string()> gameId) {
    const auto frames = std::make_shared<int>(0);
    return [gameId, frames] {
        boost::recursive_mutex::scoped_lock lock(gameDataMutex());
        const CCNode* running = CCDirector::sharedDirector()->getRunningScene();
        const bool shown =
            gCurrentGame != nullptr && gGameScene != nullptr &&
            std::to_string(gCurrentGame->mGameID) == gameId() && !gCurrentGame->isReplaying() &&
            gGameScene->getSceneNode() != nullptr && gGameScene->getSceneNode()->getParent() == running;
        *frames = shown ? *frames + 1 : 0;
        noteSeen("the board shows game '" + (gCurrentGame != nullptr && gGameScene != nullptr
                                                 ? std::to_string(gCurrentGame->mGameID)
                                                 : std::string()) +
                 "' (wanted '" + gameId() + "'), replaying " +
                 (gCurrentGame != nullptr && gCurrentGame->isReplaying() ? "yes" : "no") + ", " +
                 std::to_string(*frames) + " frames settled");
        return *frames >= cSettleFrames ? State::Done : State::Waiting;
    };
}

// The centre of the first visible element of the selector, in page pixels.
std::string centreQuestion(const std::string& selector) {
    return "(function () { var e = $(" + jsText(selector) +
           ").filter(':visible')[0]; if (!e) return ''; var r = e.getBoundingClientRect();"
           " return JSON.stringify([Math.round(r.left + r.width / 2),"
           " Math.round(r.top + r.height / 2)]); })()";
}

// A person's click on the first visible element of the selector (made when
// the step runs; none when empty), then the page asked until check answers
// "true" (an empty check: at once), clicking again now and then while the
// element shows (a look that finds it gone asks the check again first);
// done once the page painted what it checked. With shown, the program's own
// state is asked instead, each frame.
DemoScript::Step clickStep(BrowserPageHost& page, std::function<std::string()> selector,
                           std::function<std::string()> check,
                           std::function<bool()> shown = {}) {
    struct Progress {
        bool asking = false;
        bool clicked = false;
        bool held = false;
        uint32_t clickedAt = 0;
        // The answers "not yet" since the click.
        int notYet = 0;
        int paints = 0;
        // What the last questions found, for a failure's line.
        std::string centre;
        std::string checked;
    };
    const auto progress = std::make_shared<Progress>();
    return [&page, selector, check, shown, progress] {
        if (progress->held)
            return page.settledPaintCount() > progress->paints ? State::Done : State::Waiting;
        if (progress->asking)
            return State::Waiting;
        if (progress->clicked && shown) {
            boost::recursive_mutex::scoped_lock lock(gameDataMutex());
            if (shown())
                return State::Done;
            ++progress->notYet;
        }
        const uint32_t now = shellMilliseconds();
        const std::string target = selector();
        if (!progress->clicked ||
            (!target.empty() && uint32_t(now - progress->clickedAt) > cClickAgainMs &&
             progress->notYet >= cNotYetBeforeClickAgain)) {
            if (target.empty()) {
                progress->clicked = true;
                return State::Waiting;
            }
            progress->asking = true;
            page.evaluate(centreQuestion(target), [progress, target](const std::string& answer) {
                progress->asking = false;
                progress->centre = "the centre of " + target + ": '" + answer + "'";
                noteSeen(progress->centre + "; " + progress->checked);
                const nlohmann::json place = nlohmann::json::parse(answer, nullptr, false);
                if (!place.is_array() || place.size() != 2 || !place[0].is_number() ||
                    !place[1].is_number()) {
                    // Not there (yet, or any more): after a click, the check
                    // is asked again before another look.
                    if (progress->clicked) {
                        progress->clickedAt = shellMilliseconds();
                        progress->notYet = 0;
                    }
                    return;
                }
                pushFocus();
                pushClick(place[0].get<int>(), place[1].get<int>());
                progress->clicked = true;
                progress->clickedAt = shellMilliseconds();
                progress->notYet = 0;
            });
            return State::Waiting;
        }
        if (shown)
            return State::Waiting;
        std::string question = check();
        if (question.empty())
            question = "true";
        progress->asking = true;
        // The check's answer, and the screens the page shows.
        page.evaluate("JSON.stringify([String(" + question +
                          "), $('.Screen:visible').map(function () { return this.id; })"
                          ".get().join(',')])",
                      [&page, progress, question](const std::string& answer) {
            progress->asking = false;
            const nlohmann::json seen = nlohmann::json::parse(answer, nullptr, false);
            const bool held = seen.is_array() && seen.size() == 2 && seen[0] == "true";
            progress->checked = "the page answered " + answer + " (the check, the screens shown) to " +
                                question;
            noteSeen(progress->centre + "; " + progress->checked);
            if (!held) {
                ++progress->notYet;
                return;
            }
            progress->held = true;
            progress->paints = page.settledPaintCount();
            page.repaint();
        });
        return State::Waiting;
    };
}

DemoScript::Step clickStep(BrowserPageHost& page, const std::string& selector,
                           const std::string& check) {
    return clickStep(
        page, [selector] { return selector; }, [check] { return check; });
}

// The page asked until the expression answers "true"; done once painted.
DemoScript::Step pageIs(BrowserPageHost& page, std::function<std::string()> check) {
    return clickStep(
        page, [] { return std::string(); }, std::move(check));
}

// The page asked once: done (once painted) when the expression answers
// "true", failed otherwise.
DemoScript::Step pageHolds(BrowserPageHost& page, std::function<std::string()> check) {
    struct Progress {
        bool asked = false;
        int answer = -1;
        int paints = 0;
    };
    const auto progress = std::make_shared<Progress>();
    return [&page, check, progress] {
        if (!progress->asked) {
            progress->asked = true;
            const std::string question = check();
            page.evaluate("String(" + question + ")", [&page, progress, question](const std::string& answer) {
                noteSeen("the page answered '" + answer + "' to " + question);
                progress->answer = answer == "true" ? 1 : 0;
                progress->paints = page.settledPaintCount();
                page.repaint();
            });
            return State::Waiting;
        }
        if (progress->answer < 0)
            return State::Waiting;
        if (progress->answer == 0)
            return State::Failed;
        return page.settledPaintCount() > progress->paints ? State::Done : State::Waiting;
    };
}

// Reload under the board, clicked until the game opens again (a new game
// object), then the board settled with the other's turn replayed.
void addReloadSteps(DemoScript& script, BrowserPageHost& page,
                    std::function<std::string()> gameId) {
    const auto before = std::make_shared<const void*>(nullptr);
    script.add("the board before Reload", [before] {
        boost::recursive_mutex::scoped_lock lock(gameDataMutex());
        *before = gCurrentGame;
        return State::Done;
    });
    script.add("Reload", clickStep(
                             page, [] { return std::string("#GameReloadButton"); },
                             [] { return std::string(); },
                             [before] { return gCurrentGame != nullptr && gCurrentGame != *before; }),
               cOtherWaitMs);
    script.add("the board opened again, the other's turn replayed", boardSettled(std::move(gameId)),
               cOtherWaitMs);
}

DemoScript::Step typeStep(std::string text, bool enter) {
    return [text, enter] {
        if (!text.empty())
            pushText(text);
        if (enter)
            pushKey(SDLK_RETURN, SDL_SCANCODE_RETURN);
        return State::Done;
    };
}

DemoScript::Step shotStep(const std::shared_ptr<Road>& road, std::string name) {
    return screenshotStep(road->shots / name);
}

std::string entryOf(const std::string& gameId) {
    return "#GamesList .GameEntry[data-game=\"" + gameId + "\"]";
}

// The id of the game on the board ("" for none); under the game lock.
std::string shownGame() {
    return gCurrentGame != nullptr && gGameScene != nullptr ? std::to_string(gCurrentGame->mGameID)
                                                           : std::string();
}

void clickNode(const CCNode* node) {
    int x = 0;
    int y = 0;
    windowPixel(node->getParent(), node->getPosition(), x, y);
    pushFocus();
    pushClick(x, y);
}

bool shownOnScreen(const CCNode* node) {
    for (; node != nullptr; node = node->getParent())
        if (!node->getIsVisible())
            return false;
    return true;
}

template <class T> T* layerOnBoard() {
    GameScene* scene = dynamic_cast<GameScene*>(gGameScene);
    if (scene == nullptr || scene->getChildren() == nullptr)
        return nullptr;
    for (unsigned i = 0; i < scene->getChildrenCount(); ++i)
        if (auto* layer = dynamic_cast<T*>(scene->getChildren()->getObjectAtIndex(i)))
            return layer;
    return nullptr;
}

// The end effect on the board is the one of that puppet ("Effects/Victory01"
// for VICTORY, "Effects/Defeated01" for DEFEAT) and shows; under the game
// lock.
bool endEffectShown(const char* puppet) {
    const auto* scene = dynamic_cast<GameScene*>(gGameScene);
    return scene != nullptr && scene->mEndEffectPuppet != nullptr &&
           shownOnScreen(scene->mEndEffectPuppet) &&
           scene->mEndEffectPuppet->getPuppetIndex() == PuppetRegistry::loadPuppet(puppet);
}

// What the board shows of its game's end, for a failure's line; under the
// game lock.
std::string boardEnd() {
    const auto* scene = dynamic_cast<GameScene*>(gGameScene);
    if (gCurrentGame == nullptr || scene == nullptr)
        return "no game on the board";
    std::string effect = "none";
    if (scene->mEndEffectPuppet != nullptr) {
        effect = shownOnScreen(scene->mEndEffectPuppet) ? "shown" : "hidden";
        for (const char* name : {"Effects/Victory01", "Effects/Defeated01"})
            if (scene->mEndEffectPuppet->getPuppetIndex() == PuppetRegistry::loadPuppet(name))
                effect += std::string(" ") + name;
    }
    return "game " + std::to_string(gCurrentGame->mGameID) + ", turn " +
           std::to_string(gCurrentGame->mTurnCount) + ", over " +
           std::to_string(int(gCurrentGame->mGameOver)) + ", winner " +
           std::to_string(gCurrentGame->getWinner(nullptr)) + ", local winner " +
           (gCurrentGame->isCurrentPlayerWinner() ? "yes" : "no") + ", replaying " +
           (gCurrentGame->isReplaying() ? "yes" : "no") + ", commands " +
           std::to_string(gCurrentGame->mCommands.size()) + ", end effect " + effect;
}

// The confirmation's OK, clicked once it shows.
DemoScript::Step confirmStep() {
    return [] {
        boost::recursive_mutex::scoped_lock lock(gameDataMutex());
        ConfirmLayer* layer = layerOnBoard<ConfirmLayer>();
        if (layer == nullptr || layer->getOkButton() == nullptr ||
            !shownOnScreen(layer->getOkButton()))
            return State::Waiting;
        clickNode(layer->getOkButton());
        return State::Done;
    };
}

// GO, clicked (again while the board was busy) until its question shows.
DemoScript::Step goStep() {
    const auto clickedAt = std::make_shared<uint32_t>(0);
    return [clickedAt] {
        boost::recursive_mutex::scoped_lock lock(gameDataMutex());
        auto* scene = dynamic_cast<GameScene*>(gGameScene);
        if (scene == nullptr)
            return State::Failed;
        if (layerOnBoard<ConfirmLayer>() != nullptr)
            return State::Done;
        const uint32_t now = shellMilliseconds();
        if (scene->mSubmitButton != nullptr && shownOnScreen(scene->mSubmitButton) &&
            (*clickedAt == 0 || uint32_t(now - *clickedAt) > cClickAgainMs)) {
            clickNode(scene->mSubmitButton);
            *clickedAt = now;
        }
        return State::Waiting;
    };
}

// The drops a turn's drag may make, best first.
using DropChoice = std::function<std::vector<SelfPlay::Drop>(Game&)>;

// A unit of the rack onto the board where the rules allow, else any legal
// drop.
std::vector<SelfPlay::Drop> deployFirst(Game& game) {
    std::vector<SelfPlay::Drop> drops = SelfPlay::legalDrops(game);
    std::stable_partition(drops.begin(), drops.end(), [&game](const SelfPlay::Drop& drop) {
        const Entity* entity = game.getEntity(drop.mEntityId);
        return drop.mGridType == cGridGameBoard && entity != nullptr &&
               entity->mState == cStateOnTileRack;
    });
    return drops;
}

// One action on the board: the first drop of the choice made with a
// person's mouse (the next when the rules refused one).
DemoScript::Step dragStep(DropChoice choice = deployFirst) {
    struct Drag {
        int step = -1;
        int attempt = 0;
        int waited = 0;
        size_t commands = 0;
        int fromX = 0, fromY = 0, toX = 0, toY = 0;
        bool dropped = false;
    };
    const auto drag = std::make_shared<Drag>();
    return [drag, choice] {
        boost::recursive_mutex::scoped_lock lock(gameDataMutex());
        Game* game = gCurrentGame;
        auto* scene = dynamic_cast<GameScene*>(gGameScene);
        if (game == nullptr || scene == nullptr)
            return State::Failed;
        if (drag->dropped)
            return State::Done;
        if (drag->step < 0) {
            const std::vector<SelfPlay::Drop> drops = choice(*game);
            if (size_t(drag->attempt) >= drops.size() || drag->attempt > 5)
                return State::Failed;
            const SelfPlay::Drop& drop = drops[size_t(drag->attempt)];
            const Entity* entity = game->getEntity(drop.mEntityId);
            EntityGrid* grid = game->getGrid(drop.mGridType, entity->mOwner);
            CocosEntityLink* link = entity->getEntityLink();
            CCNode* node = link != nullptr ? link->getMainNode() : nullptr;
            if (grid == nullptr || node == nullptr || node->getParent() == nullptr)
                return State::Failed;
            windowPixel(node->getParent(), node->getPosition(), drag->fromX, drag->fromY);
            windowPixel(node->getParent(), grid->pointForCoords(GridSlot(drop.mX, drop.mY), true),
                        drag->toX, drag->toY);
            drag->commands = game->mCommands.size();
            drag->step = 0;
            return State::Waiting;
        }
        if (drag->step == 0) {
            pushFocus();
            pushMouse(SDL_MOUSEBUTTONDOWN, drag->fromX, drag->fromY);
        } else if (drag->step <= cDragMoves) {
            const float t = float(drag->step) / cDragMoves;
            pushMouse(SDL_MOUSEMOTION, drag->fromX + int(float(drag->toX - drag->fromX) * t),
                      drag->fromY + int(float(drag->toY - drag->fromY) * t));
        } else if (drag->step == cDragMoves + 1) {
            pushMouse(SDL_MOUSEBUTTONUP, drag->toX, drag->toY);
        } else if (game->mCommands.size() > drag->commands) {
            drag->dropped = true;
            return State::Waiting;
        } else if (++drag->waited > cSettleFrames * 4) {
            // Refused: the next legal drop.
            ++drag->attempt;
            drag->waited = 0;
            drag->step = -1;
            return State::Waiting;
        }
        if (drag->step <= cDragMoves + 1)
            ++drag->step;
        return State::Waiting;
    };
}

// The settings button on the board, then its item of that label (Delete,
// Resign), then the question's OK.
void addSettingsItemSteps(DemoScript& script, const std::string& label) {
    script.add("the board's settings button", [] {
        boost::recursive_mutex::scoped_lock lock(gameDataMutex());
        auto* scene = dynamic_cast<GameScene*>(gGameScene);
        if (scene == nullptr || scene->mSettingsButton == nullptr ||
            !shownOnScreen(scene->mSettingsButton))
            return State::Waiting;
        clickNode(scene->mSettingsButton);
        return State::Done;
    });
    script.add("the settings' " + label, [wanted = label] {
        boost::recursive_mutex::scoped_lock lock(gameDataMutex());
        SettingsLayer* layer = layerOnBoard<SettingsLayer>();
        if (layer == nullptr || layer->getMenu() == nullptr)
            return State::Waiting;
        for (CCNode* item : *layer->getMenu()->getChildren())
            for (CCNode* child : *item->getChildren())
                if (auto* label = dynamic_cast<CCLabelTTF*>(child);
                    label != nullptr && std::string(label->getString()) == wanted) {
                    clickNode(item);
                    return State::Done;
                }
        return State::Failed;
    });
    script.add("the " + label + " question's OK", confirmStep());
}

// The games list's create entry, the opponent's name typed into the form,
// the team screen, the roster's second team and the start button; done once
// the tables hold the new game, whose id goes to gameId.
void addInviteSteps(DemoScript& script, const std::shared_ptr<Road>& road,
                    const std::string& self, const std::string& opponent, std::string Road::*gameId,
                    const std::string& shot) {
    BrowserPageHost& page = road->page;
    script.add("the create-game form", clickStep(page, "#GamesList .CreateEntry",
                                                 "$('#CreateGameScreen').is(':visible')"));
    script.add("the opponent's name field",
               clickStep(page, "#CreateGameOpponentName",
                         "document.activeElement.id === 'CreateGameOpponentName'"));
    script.add("typing " + opponent, typeStep(opponent, false));
    script.add("the typed name", pageIs(page, [opponent] {
                   return "$('#CreateGameOpponentName').val() === " + jsText(opponent);
               }));
    script.add("the team screen for " + opponent,
               clickStep(page, "#CreateGameChooseTeam",
                         "$('#TeamSelectScreen').is(':visible') && "
                         "$('#TeamSelectRoster .RosterEntry').length > 1"));
    script.add("the picked team", clickStep(page, "#TeamSelectRoster .RosterEntry:eq(1)",
                                            "$('#TeamSelectCreateGame').is(':visible')"));
    script.add("the start button",
               clickStep(page, "#TeamSelectCreateGame", "!$('#TeamSelectScreen').is(':visible')"));
    const std::string sql =
        "SELECT g.id, g.turn_count, a.civ <> '', b.civ FROM games g JOIN game_players a ON "
        "a.game_id = g.id AND a.seat = 0 AND a.name = " +
        sqlText(self) + " JOIN game_players b ON b.game_id = g.id AND b.seat = 1 AND b.name = " +
        sqlText(opponent) + " AND b.status = 'active' WHERE g.creation_method = 'CUSTOM' AND "
        "g.creation_player = " + sqlText(self) +
        " ORDER BY g.id DESC LIMIT 1";
    script.add("the invitation of " + opponent + " in the server's tables",
               tableStep(road, [sql] { return sql; },
                         [road, gameId](const std::string& row) {
                             const size_t bar = row.find('|');
                             if (bar == std::string::npos || row.substr(bar) != "|0|1|")
                                 return false;
                             (*road).*gameId = row.substr(0, bar);
                             return true;
                         }));
    script.add("the invitation's entry", pageIs(page, [road, gameId] {
                   return "$(" + jsText(entryOf((*road).*gameId)) + ").length === 1";
               }));
    script.add(shot, shotStep(road, shot));
    script.add("the invitation's report", [road, gameId, opponent] {
        report("invited " + opponent + ": game " + (*road).*gameId);
        return State::Done;
    });
}

// The game's row: "turn count|player to move".
std::function<std::string()> turnOf(const std::shared_ptr<Road>& road) {
    return [road] {
        return "SELECT turn_count, current_turn_player FROM games WHERE id = " +
               (road->invitation.empty() ? std::string("0") : road->invitation);
    };
}

// The player's turn: the game opened again by Reload once the tables say
// the other moved (its turn replayed to the end), one unit dragged, GO and
// its question's OK; done once the tables hold the turn.
void addTurnSteps(DemoScript& script, const std::shared_ptr<Road>& road, const std::string& self,
                  const std::string& other, int turnBefore, const std::string& shot) {
    const auto gameId = [road] { return road->invitation; };
    if (turnBefore > 0) {
        script.add("the other's turn " + std::to_string(turnBefore) + " in the server's tables",
                   tableIs(road, turnOf(road), std::to_string(turnBefore) + "|" + self),
                   cOtherWaitMs);
        addReloadSteps(script, road->page, gameId);
    }
    script.add(shot + "-before.png", shotStep(road, shot + "-before.png"));
    script.add("a tile dragged", dragStep());
    script.add("GO", goStep());
    script.add("the submit question's OK", confirmStep());
    script.add("the turn in the server's tables",
               tableIs(road, turnOf(road), std::to_string(turnBefore + 1) + "|" + other));
    script.add(shot + ".png", shotStep(road, shot + ".png"));
    script.add("the turn's report", [turnBefore, self] {
        report(self + " played turn " + std::to_string(turnBefore + 1));
        return State::Done;
    });
}

// demo's turn, played while a second copy of the program on his device
// logs in as demo (which ends this copy's login): GO is refused for the
// ended login, the login form says that the turn waits for the next login,
// and the login through the form sends it; the board shows the game.
void addKeptTurnSteps(DemoScript& script, const std::shared_ptr<Road>& road, DemoPage& login,
                      int turnBefore) {
    const auto gameId = [road] { return road->invitation; };
    script.add("the other's turn " + std::to_string(turnBefore) + " in the server's tables",
               tableIs(road, turnOf(road), std::to_string(turnBefore) + "|demo"), cOtherWaitMs);
    addReloadSteps(script, road->page, gameId);
    const std::string shot = "demo-turn-" + std::to_string(turnBefore + 1);
    script.add(shot + "-before.png", shotStep(road, shot + "-before.png"));
    script.add("a tile dragged", dragStep());
    script.add("a second copy on this device logs in as demo", [] {
        BSecureStorage store;
        WebService copy;
        copy.setSecureStorage(&store);
        const std::string device = getStoredUDID();
        copy.setDeviceIdProvider([device] { return device; });
        const std::string base = webService().makeUrl("");
        copy.setBaseUrls(base, base, base, base);
        // The program's client stays the installed one.
        setGamesList(&webService());
        setLocalAvatarSource(&webService());
        store.setStoredUsername("demo");
        store.setStoredPassword("demo");
        return copy.login() == 0 ? State::Done : State::Failed;
    });
    script.add("GO", goStep());
    script.add("the submit question's OK", confirmStep());
    script.add("the login form says that the turn waits", pageIs(road->page, [] {
                   return std::string("$('#LoginScreen').is(':visible') && "
                                      "$('#LoginMessage').text() === ") +
                          jsText("Your login has ended. Log in again to send this turn.");
               }),
               cOtherWaitMs);
    script.add("login-ended.png", shotStep(road, "login-ended.png"));
    script.add("the next login", [&login] {
        login.startAnotherLogin();
        return State::Done;
    });
    addFormLoginSteps(script, login, "demo", "demo");
    script.add("the kept turn in the server's tables",
               tableIs(road, turnOf(road), std::to_string(turnBefore + 1) + "|Ann"), cOtherWaitMs);
    script.add("the board shows the game with the turn sent", boardSettled(gameId), cOtherWaitMs);
    script.add("kept-turn-sent.png", shotStep(road, "kept-turn-sent.png"));
    script.add("the kept turn's report", [turnBefore] {
        report("demo played turn " + std::to_string(turnBefore + 1) +
               ", kept through an ended login and sent with the next");
        return State::Done;
    });
}

// The player's status and substatus in the declined game.
std::function<std::string()> statusOf(const std::shared_ptr<Road>& road, const std::string& name) {
    return [road, name] {
        return "SELECT status, substatus FROM game_players WHERE game_id = " +
               (road->declined.empty() ? std::string("0") : road->declined) +
               " AND name = " + sqlText(name);
    };
}

std::function<std::string()> chatRows(const std::shared_ptr<Road>& road,
                                      std::string Road::*gameId = &Road::invitation) {
    return [road, gameId] {
        const std::string& id = (*road).*gameId;
        return "SELECT count(*), group_concat(sender || ': ' || text, '|') FROM (SELECT sender, "
               "text FROM game_chats WHERE game_id = " +
               (id.empty() ? std::string("0") : id) + " ORDER BY id)";
    };
}

// A line typed into the chat's input and sent with Enter; done once the
// tables and the page hold the lines so far.
void addChatLineSteps(DemoScript& script, const std::shared_ptr<Road>& road,
                      const std::string& line, const std::string& lines, int count,
                      std::string Road::*gameId = &Road::invitation) {
    BrowserPageHost& page = road->page;
    script.add("the chat's input", clickStep(page, "#ChatInput",
                                             "document.activeElement.id === 'ChatInput'"));
    script.add("typing " + line, typeStep(line, true));
    script.add("the chat line in the server's tables",
               tableIs(road, chatRows(road, gameId), std::to_string(count) + "|" + lines));
    script.add("the chat line in the page", pageIs(page, [lines] {
                   return "$('#ChatText .ChatLine').map(function () { return $(this).text(); "
                          "}).get().join('|') === " +
                          jsText(lines) + " && $('#ChatInput').val() === ''";
               }));
}

// Waits for the newest invitation of invitee by creator that the condition
// on the invitee's seat p still holds for; its id goes to gameId.
void addOpenInvitationStep(DemoScript& script, const std::shared_ptr<Road>& road,
                           const std::string& creator, const std::string& invitee,
                           const std::string& condition, std::string Road::*gameId) {
    const std::string sql =
        "SELECT g.id FROM games g JOIN game_players p ON p.game_id = g.id AND p.seat = 1 AND "
        "p.name = " +
        sqlText(invitee) + " AND " + condition +
        " WHERE g.creation_method = 'CUSTOM' AND g.creation_player = " + sqlText(creator) +
        " ORDER BY g.id DESC LIMIT 1";
    script.add(creator + "'s invitation in the server's tables",
               tableStep(
                   road, [sql] { return sql; },
                   [road, gameId](const std::string& row) {
                       (*road).*gameId = row;
                       return !row.empty();
                   }),
               cOtherWaitMs);
}

// The seeded game a crystal attack from its end (the server's only
// matchmade game): its id and the turns it has passed, read before either
// side plays it.
void addFindEndingStep(DemoScript& script, const std::shared_ptr<Road>& road) {
    script.add("the game near its end in the server's tables",
               tableStep(
                   road,
                   [] {
                       return std::string("SELECT id, turn_count FROM games WHERE "
                                          "creation_method = 'MATCHMADE' ORDER BY id LIMIT 1");
                   },
                   [road](const std::string& row) {
                       const size_t bar = row.find('|');
                       if (bar == std::string::npos || bar + 1 == row.size())
                           return false;
                       road->ending = row.substr(0, bar);
                       road->endingTurns = std::stoi(row.substr(bar + 1));
                       return true;
                   }));
    script.add("the game Ann seats first in the server's tables",
               tableStep(
                   road,
                   [] {
                       return std::string("SELECT id FROM games WHERE creation_method = "
                                          "'MATCHMADE' AND creation_player = 'Ann' LIMIT 1");
                   },
                   [road](const std::string& row) {
                       road->building = row;
                       return !row.empty();
                   }));
}

// The ending game's row: "turns passed|player to move|complete|demo's
// status|substatus|Ann's status|substatus".
std::function<std::string()> endingOf(const std::shared_ptr<Road>& road) {
    return [road] {
        return "SELECT g.turn_count, g.current_turn_player, g.is_complete, a.status, a.substatus, "
               "b.status, b.substatus FROM games g JOIN game_players a ON a.game_id = g.id AND "
               "a.seat = 0 JOIN game_players b ON b.game_id = g.id AND b.seat = 1 WHERE g.id = " +
               (road->ending.empty() ? std::string("0") : road->ending);
    };
}

// The game's entry stands under Finished games (a page expression).
std::string inFinishedGames(const std::string& gameId) {
    return "$(" + jsText(entryOf(gameId)) + ").closest('.GamesSection').attr('data-state') === '3'";
}

// The game on the board is over, won by the seat winner, and its end shows
// (the victory or defeat effect); under the game lock.
bool endShown(int32_t winner) {
    auto* scene = dynamic_cast<GameScene*>(gGameScene);
    return gCurrentGame != nullptr && scene != nullptr && gCurrentGame->mGameOver &&
           gCurrentGame->getWinner(nullptr) == winner && !gCurrentGame->isReplaying() &&
           scene->mEndEffectPuppet != nullptr && shownOnScreen(scene->mEndEffectPuppet);
}

// Every crystal knocked out on the board shows it (its view lies in the
// knocked-out idle, its knock-out played through), on the winner's board
// after the attack as on the loser's after its replay; under the game lock.
State destroyedCrystalsShown() {
    boost::recursive_mutex::scoped_lock lock(gameDataMutex());
    if (gCurrentGame == nullptr || gCurrentGame->mGameBoard == nullptr)
        return State::Waiting;
    int destroyed = 0;
    for (const Entity* entity : gCurrentGame->mEntities) {
        if (entity == nullptr || entity->mGrid != gCurrentGame->mGameBoard ||
            !entity->isVictoryUnit() || entity->mState != cStateKnockedOut)
            continue;
        const CocosEntityLink* view = entity->getEntityLink();
        const auto* puppet =
            dynamic_cast<const PuppetInstance*>(view != nullptr ? view->getMainNode() : nullptr);
        if (puppet == nullptr || puppet->getCurrentState() != cAnimStateKnockedOutIdle)
            return State::Waiting;
        ++destroyed;
    }
    return destroyed > 0 ? State::Done : State::Failed;
}

// The ending game opened from its entry, the board settled on it.
void addOpenEndingSteps(DemoScript& script, const std::shared_ptr<Road>& road) {
    script.add("the ending game's entry",
               clickStep(
                   road->page, [road] { return entryOf(road->ending); },
                   [] { return std::string(); }, [road] { return shownGame() == road->ending; }),
               cOtherWaitMs);
    script.add("the ending game on the board", boardSettled([road] { return road->ending; }),
               cOtherWaitMs);
}

// The end of the game on the board, demo's win (the model's and the effect
// shown), settled for its screenshot with Ann's crystal shown destroyed; then
// back to the list, where the finished game stands under Finished games;
// then the report's line.
void addEndShownSteps(DemoScript& script, const std::shared_ptr<Road>& road,
                      const std::string& shot, const std::string& listShot,
                      const std::string& line) {
    script.add("the end on the board", [] {
        boost::recursive_mutex::scoped_lock lock(gameDataMutex());
        noteSeen(boardEnd());
        return endShown(0) ? State::Done : State::Waiting;
    });
    // The list moves the game as the board ends it, not at its next poll.
    script.add("the finished game under Finished games beside the board",
               pageIs(road->page, [road] { return inFinishedGames(road->ending); }));
    script.add("the board settled", boardSettled([road] { return road->ending; }));
    script.add("the destroyed crystal lies destroyed", destroyedCrystalsShown);
    script.add(shot, shotStep(road, shot));
    script.add("Back to the list",
               clickStep(road->page, "#GameBackButton", "$('#GamesListScreen').is(':visible')"));
    script.add("the finished game still under Finished games",
               pageHolds(road->page, [road] { return inFinishedGames(road->ending); }));
    script.add(listShot, shotStep(road, listShot));
    script.add("the ending's report", [line] {
        report(line);
        return State::Done;
    });
}

// Demo's side of the ending: Ann's last turn replayed on the board, then a
// unit of demo's onto her last crystal, which ends the game; the victory
// submitted, shown on the board, and the game finished in both the server's
// tables and the list.
void addDemoEndingSteps(DemoScript& script, const std::shared_ptr<Road>& road) {
    script.add("Ann's turn in the ending game in the server's tables",
               tableStep(road, endingOf(road),
                         [road](const std::string& row) {
                             return row == std::to_string(road->endingTurns + 1) +
                                               "|demo|0|active|none|active|none";
                         }),
               cOtherWaitMs);
    addOpenEndingSteps(script, road);
    // The list may not have heard of her turn yet: Reload fetches it.
    addReloadSteps(script, road->page, [road] { return road->ending; });
    script.add("demo's turn on the board", [] {
        boost::recursive_mutex::scoped_lock lock(gameDataMutex());
        return gCurrentGame != nullptr && gCurrentGame->isLocalTurn() ? State::Done
                                                                      : State::Failed;
    });
    script.add("ending-before.png", shotStep(road, "ending-before.png"));
    script.add("a unit onto Ann's crystal", dragStep(SelfPlay::crystalAttacks));
    script.add("Ann's crystals destroyed", [] {
        boost::recursive_mutex::scoped_lock lock(gameDataMutex());
        const Player* ann = gCurrentGame != nullptr ? gCurrentGame->getPlayer(1) : nullptr;
        return ann != nullptr && ann->getVictoryHealth() < 1 &&
                       gCurrentGame->getWinner(nullptr) == 0
                   ? State::Done
                   : State::Failed;
    });
    script.add("GO", goStep());
    script.add("the victory question's OK", confirmStep());
    script.add("the victory in the server's tables",
               tableStep(road, endingOf(road), [road](const std::string& row) {
                   return row.starts_with(std::to_string(road->endingTurns + 2) +
                                          "|Ann|1|inactive|won|");
               }));
    addEndShownSteps(script, road, "victory.png", "victory-list.png",
                     "demo destroyed Ann's crystals");
}

// Ann's turn in the ending game (while demo plays on in the other): demo's
// last turn replayed, one drop of hers and GO.
void addAnnEndingTurnSteps(DemoScript& script, const std::shared_ptr<Road>& road) {
    addOpenEndingSteps(script, road);
    script.add("ending-before.png", shotStep(road, "ending-before.png"));
    script.add("a tile dragged", dragStep());
    script.add("GO", goStep());
    script.add("the submit question's OK", confirmStep());
    script.add("her turn in the server's tables",
               tableStep(road, endingOf(road), [road](const std::string& row) {
                   return row.starts_with(std::to_string(road->endingTurns + 1) + "|demo|");
               }));
    script.add("ending-turn.png", shotStep(road, "ending-turn.png"));
}

// Ann's end: demo's winning turn replayed on her board, which shows her
// defeat; the game lost in the server's tables and finished in her list.
void addAnnDefeatSteps(DemoScript& script, const std::shared_ptr<Road>& road) {
    script.add("demo's winning turn in the server's tables",
               tableStep(road, endingOf(road),
                         [road](const std::string& row) {
                             return row.starts_with(std::to_string(road->endingTurns + 2) +
                                                    "|Ann|1|inactive|won|");
                         }),
               cOtherWaitMs);
    // Opened again (the list may not have heard of the win yet: Reload
    // fetches it).
    addOpenEndingSteps(script, road);
    addReloadSteps(script, road->page, [road] { return road->ending; });
    // Opened, her loss is seen: the program settles it with the service.
    script.add("the loss seen in the server's tables",
               tableStep(road, endingOf(road), [road](const std::string& row) {
                   return row == std::to_string(road->endingTurns + 2) +
                                     "|Ann|1|inactive|won|inactive|lost";
               }));
    addEndShownSteps(script, road, "defeat.png", "defeat-list.png",
                     "Ann's crystals destroyed by demo");
}

// A player's status and substatus in the game.
std::function<std::string()> seatStatus(const std::shared_ptr<Road>& road,
                                        std::string Road::*gameId, const std::string& name) {
    return [road, gameId, name] {
        const std::string& id = (*road).*gameId;
        return "SELECT status, substatus FROM game_players WHERE game_id = " +
               (id.empty() ? std::string("0") : id) + " AND name = " + sqlText(name);
    };
}

// The game opened from its entry, the board settled on it.
void addOpenGameSteps(DemoScript& script, const std::shared_ptr<Road>& road,
                      std::string Road::*gameId) {
    script.add("the game's entry",
               clickStep(
                   road->page, [road, gameId] { return entryOf((*road).*gameId); },
                   [] { return std::string(); },
                   [road, gameId] { return shownGame() == (*road).*gameId; }),
               cOtherWaitMs);
    script.add("the game on the board", boardSettled([road, gameId] { return (*road).*gameId; }),
               cOtherWaitMs);
}

// The invitation's Accept on its entry (clicked again until the list has
// it), the roster's third team and the start button; done once the tables
// hold the acceptance (the invitee's team, no turn yet) and the board
// shows the game.
void addAcceptSteps(DemoScript& script, const std::shared_ptr<Road>& road,
                    std::string Road::*gameId, const std::string& shot) {
    BrowserPageHost& page = road->page;
    script.add("Accept", clickStep(page,
                                   [road, gameId] {
                                       return entryOf((*road).*gameId) + " .InvitationAccept";
                                   },
                                   [] {
                                       return std::string("$('#TeamSelectScreen').is(':visible') && "
                                                          "$('#TeamSelectRoster .RosterEntry').length > 1");
                                   }),
               cOtherWaitMs);
    script.add("the accepted team", clickStep(page, "#TeamSelectRoster .RosterEntry:eq(2)",
                                              "$('#TeamSelectCreateGame').is(':visible')"));
    script.add("the start button",
               clickStep(page, "#TeamSelectCreateGame", "!$('#TeamSelectScreen').is(':visible')"));
    script.add("the acceptance in the server's tables",
               tableStep(road,
                         [road, gameId] {
                             return "SELECT g.turn_count, p.civ <> '' FROM games g JOIN "
                                    "game_players p ON p.game_id = g.id AND p.seat = 1 WHERE g.id "
                                    "= " + (*road).*gameId;
                         },
                         [](const std::string& row) { return row == "0|1"; }));
    script.add("the accepted game on the board",
               boardSettled([road, gameId] { return (*road).*gameId; }), cOtherWaitMs);
    script.add(shot, shotStep(road, shot));
}

// How demo holds the game when Ann resigns it.
enum class Holding {
    Watching,          // opened from its entry
    Building,          // opened from its entry, a turn built in it
    KeptSinceAccepted, // on the board since he accepted it, nobody acted
};

// Demo's side of a resignation: with the game on the board (and a turn
// built in it when building), a chat line tells Ann to go ahead; her
// resignation then reaches him through the list's poll alone, no click:
// the board shows his win, VICTORY (any built turn gone), the list has the
// game under Finished games and the tables hold the win settled.
void addDemoSeesResignationSteps(DemoScript& script, const std::shared_ptr<Road>& road,
                                 std::string Road::*gameId, Holding holding,
                                 const std::string& line, const std::string& lines, int count,
                                 const std::string& shot) {
    if (holding != Holding::KeptSinceAccepted)
        addOpenGameSteps(script, road, gameId);
    if (holding == Holding::Building) {
        script.add("a tile dragged", dragStep());
        script.add("demo's turn being built", [] {
            boost::recursive_mutex::scoped_lock lock(gameDataMutex());
            return gCurrentGame != nullptr && gCurrentGame->isLocalTurn() &&
                           !gCurrentGame->mCommands.empty()
                       ? State::Done
                       : State::Failed;
        });
    }
    addChatLineSteps(script, road, line, lines, count, gameId);
    script.add("Ann's resignation in the server's tables",
               tableIs(road, seatStatus(road, gameId, "Ann"), "inactive|resigned"), cOtherWaitMs);
    script.add("VICTORY shown on the board", [road, gameId] {
        boost::recursive_mutex::scoped_lock lock(gameDataMutex());
        noteSeen(boardEnd());
        return shownGame() == (*road).*gameId && gCurrentGame->mCommands.empty() &&
                       gCurrentGame->isCurrentPlayerWinner() && !gCurrentGame->isReplaying() &&
                       endEffectShown("Effects/Victory01")
                   ? State::Done
                   : State::Waiting;
    }, cOtherWaitMs);
    script.add("the resigned game under Finished games",
               pageIs(road->page, [road, gameId] { return inFinishedGames((*road).*gameId); }));
    script.add("the win settled in the server's tables",
               tableIs(road, seatStatus(road, gameId, "demo"), "inactive|won"));
    script.add("the board settled on the win",
               boardSettled([road, gameId] { return (*road).*gameId; }));
    script.add(shot, shotStep(road, shot));
}

// Ann's side: once demo's line is in the tables, the game opened and
// resigned from the board's settings (on her first turn, before any action,
// when firstTurn); her list has it finished at once.
void addAnnResignsSteps(DemoScript& script, const std::shared_ptr<Road>& road,
                        std::string Road::*gameId, const std::string& lines, int count,
                        const std::string& shot, bool firstTurn = false) {
    script.add("demo's line in the server's tables",
               tableIs(road, chatRows(road, gameId), std::to_string(count) + "|" + lines),
               cOtherWaitMs);
    if (firstTurn)
        script.add("her first turn in the server's tables",
                   tableIs(road,
                           [road, gameId] {
                               return "SELECT turn_count, current_turn_player FROM games WHERE "
                                      "id = " + (*road).*gameId;
                           },
                           "0|Ann"));
    addOpenGameSteps(script, road, gameId);
    if (firstTurn)
        script.add("her turn on the board, nothing done", [] {
            boost::recursive_mutex::scoped_lock lock(gameDataMutex());
            noteSeen(boardEnd());
            return gCurrentGame != nullptr && gCurrentGame->isLocalTurn() &&
                           gCurrentGame->mCommands.empty() && !gCurrentGame->mGameOver
                       ? State::Done
                       : State::Waiting;
        });
    addSettingsItemSteps(script, "Resign");
    script.add("her resignation in the server's tables",
               tableIs(road, seatStatus(road, gameId, "Ann"), "inactive|resigned"));
    script.add("the resigned game under her Finished games",
               pageIs(road->page, [road, gameId] { return inFinishedGames((*road).*gameId); }));
    script.add(shot, shotStep(road, shot));
}

const char* const cWatchingLine = "Your move, Ann.";
const char* const cBuildingLine = "Thinking...";
const char* const cFirstTurnLine = "Accepted: you start.";

void addDemoSteps(DemoScript& script, const std::shared_ptr<Road>& road, DemoPage& login) {
    BrowserPageHost& page = road->page;
    addInviteSteps(script, road, "demo", "Ann", &Road::invitation, "invited.png");
    // Ann accepts before demo's first turn: her team in the tables, no turn.
    script.add("Ann's acceptance in the server's tables",
               tableStep(road,
                         [road] {
                             return "SELECT g.turn_count, p.civ <> '' FROM games g JOIN "
                                    "game_players p ON p.game_id = g.id AND p.seat = 1 WHERE g.id "
                                    "= " + road->invitation;
                         },
                         [](const std::string& row) { return row == "0|1"; }),
               cOtherWaitMs);
    // The board still holds the game as demo created it: Reload fetches it
    // with Ann's side.
    script.add("the game's entry",
               clickStep(
                   page, [road] { return entryOf(road->invitation); }, [] { return std::string(); },
                   [road] { return shownGame() == road->invitation; }),
               cOtherWaitMs);
    script.add("the board shows the invitation", boardSettled([road] { return road->invitation; }));
    addReloadSteps(script, page, [road] { return road->invitation; });
    script.add("accepted.png", shotStep(road, "accepted.png"));
    addTurnSteps(script, road, "demo", "Ann", 0, "demo-turn-1");
    addChatLineSteps(script, road, cDemoLine, std::string("demo: ") + cDemoLine, 1);
    addKeptTurnSteps(script, road, login, 2);
    script.add("Ann's answer in the chat", pageIs(page, [] {
                   return "$('#ChatText .ChatLine').last().text() === " +
                          jsText(std::string("Ann: ") + cAnnLine);
               }),
               cOtherWaitMs);
    script.add("chat.png", shotStep(road, "chat.png"));

    // A password typed while the game shows stays in its field.
    script.add("the Settings screen",
               clickStep(page, "#SettingsNav", "$('#SettingsScreen').is(':visible')"));
    script.add("the new password's field",
               clickStep(page, "#NewAccountPassword",
                         "document.activeElement.id === 'NewAccountPassword'"));
    script.add("typing the password", typeStep(cTypedPassword, true));
    script.add("the password in its field", pageIs(page, [] {
                   return "$('#NewAccountPassword').val() === " + jsText(cTypedPassword) +
                          " && $('#ChatInput').val() === '' && $('#ChatText .ChatLine').last().text() "
                          "=== " +
                          jsText(std::string("Ann: ") + cAnnLine);
               }));
    script.add("password.png", shotStep(road, "password.png"));
    script.add("no password in the chat's table",
               tableIs(road, chatRows(road),
                       std::string("2|demo: ") + cDemoLine + "|Ann: " + cAnnLine));
    script.add("the games list", clickStep(page, "#NavButtons .NavButton:first",
                                           "$('#GamesListScreen').is(':visible')"));

    // Ann's invitation, declined from its entry.
    addOpenInvitationStep(script, road, "Ann", "demo", "p.status = 'active'", &Road::declined);
    // The list shows it at its next poll.
    script.add("Decline", clickStep(page,
                                    [road] { return entryOf(road->declined) + " .InvitationDecline"; },
                                    [road] {
                                        return "$(" + jsText(entryOf(road->declined)) +
                                               ").closest('.GamesSection').attr('data-state') === "
                                               "'3' && $(" +
                                               jsText(entryOf(road->declined) + " .InvitationDecline") +
                                               ").length === 0";
                                    }),
               cOtherWaitMs);
    script.add("the decline in the server's tables",
               tableIs(road, statusOf(road, "demo"), "inactive|declined"));
    script.add("the creator's side over too", tableStep(road, statusOf(road, "Ann"),
                                                         [](const std::string& row) {
                                                             return row.starts_with("inactive|");
                                                         }));
    script.add("declined.png", shotStep(road, "declined.png"));
    addDemoEndingSteps(script, road);

    // Ann resigns the game they played while demo watches it, then the
    // other seeded game while demo builds a turn in it.
    addDemoSeesResignationSteps(script, road, &Road::invitation, Holding::Watching, cWatchingLine,
                                std::string("demo: ") + cDemoLine + "|Ann: " + cAnnLine +
                                    "|demo: " + cWatchingLine,
                                3, "resigned-watching.png");
    addDemoSeesResignationSteps(script, road, &Road::building, Holding::Building, cBuildingLine,
                                std::string("demo: ") + cBuildingLine, 1,
                                "resigned-building.png");
    script.add("the resignations' report", [] {
        report("demo saw both resignations");
        return State::Done;
    });
    // Ann invites him again: he accepts and keeps the game on his board,
    // where her resignation on her first turn, before anybody acted, shows
    // him VICTORY.
    addOpenInvitationStep(script, road, "Ann", "demo", "p.civ = '' AND p.status = 'active'",
                          &Road::firstTurn);
    addAcceptSteps(script, road, &Road::firstTurn, "accepted-again.png");
    addDemoSeesResignationSteps(script, road, &Road::firstTurn, Holding::KeptSinceAccepted,
                                cFirstTurnLine, std::string("demo: ") + cFirstTurnLine, 1,
                                "resigned-first-turn.png");
    script.add("the first turn's resignation's report", [] {
        report("demo saw VICTORY after a resignation before any action");
        return State::Done;
    });

    script.add("demo's report", [] {
        report("demo's road is done");
        return State::Done;
    });
}

void addAnnSteps(DemoScript& script, const std::shared_ptr<Road>& road) {
    BrowserPageHost& page = road->page;
    // Her own invitation of demo first (the one demo declines), then demo's.
    addInviteSteps(script, road, "Ann", "demo", &Road::declined, "ann-invited.png");
    addOpenInvitationStep(script, road, "demo", "Ann", "p.civ = ''", &Road::invitation);
    addAcceptSteps(script, road, &Road::invitation, "ann-accepted.png");
    addTurnSteps(script, road, "Ann", "demo", 1, "ann-turn-2");
    script.add("demo's line in the chat", pageIs(page, [] {
                   return "$('#ChatText .ChatLine').last().text() === " +
                          jsText(std::string("demo: ") + cDemoLine);
               }),
               cOtherWaitMs);
    addChatLineSteps(script, road, cAnnLine,
                     std::string("demo: ") + cDemoLine + "|Ann: " + cAnnLine, 2);
    script.add("ann-chat.png", shotStep(road, "ann-chat.png"));
    // While demo plays its third turn, her turn in the game near its end.
    addAnnEndingTurnSteps(script, road);
    // Demo has played again (so that its run has her turn) and declined her
    // invitation: the game is over for her, she opens it and deletes it
    // while it shows.
    script.add("demo's third turn in the server's tables", tableIs(road, turnOf(road), "3|Ann"),
               cOtherWaitMs);
    script.add("her invitation declined in the server's tables",
               tableIs(road, statusOf(road, "demo"), "inactive|declined"), cOtherWaitMs);
    // Her list shows it finished at its next poll.
    script.add("the declined game's entry",
               clickStep(
                   page,
                   [road] {
                       return "#GamesList .GamesSection[data-state=\"3\"] " +
                              entryOf(road->declined).substr(std::string("#GamesList ").size());
                   },
                   [] { return std::string(); }, [road] { return shownGame() == road->declined; }),
               cOtherWaitMs);
    script.add("the declined game on the board", boardSettled([road] { return road->declined; }));
    script.add("ann-declined.png", shotStep(road, "ann-declined.png"));
    addSettingsItemSteps(script, "Delete");
    script.add("the board closed, the list without the game", pageIs(page, [road] {
                   return "$('#GamesListScreen').is(':visible') && "
                          "!$('#GameBackButton').is(':visible') && $(" +
                          jsText(entryOf(road->declined)) + ").length === 0";
               }));
    script.add("the game view off", [&page] {
        return page.gameViewShown() ? State::Waiting : State::Done;
    });
    script.add("the deletion in the server's tables",
               tableStep(road, statusOf(road, "Ann"), [](const std::string& row) {
                   return row.starts_with("deleted|");
               }));
    script.add("ann-deleted.png", shotStep(road, "ann-deleted.png"));
    addAnnDefeatSteps(script, road);
    addAnnResignsSteps(script, road, &Road::invitation,
                       std::string("demo: ") + cDemoLine + "|Ann: " + cAnnLine + "|demo: " +
                           cWatchingLine,
                       3, "ann-resigned-watched.png");
    addAnnResignsSteps(script, road, &Road::building, std::string("demo: ") + cBuildingLine, 1,
                       "ann-resigned-building.png");
    // A second invitation of demo, which she resigns on her first turn once
    // he accepted it.
    addInviteSteps(script, road, "Ann", "demo", &Road::firstTurn, "ann-invited-again.png");
    addAnnResignsSteps(script, road, &Road::firstTurn, std::string("demo: ") + cFirstTurnLine, 1,
                       "ann-resigned-first-turn.png", true);
    script.add("Ann's report", [] {
        report("Ann's road is done");
        return State::Done;
    });
}

} // namespace

void addTwoPlayersSteps(DemoScript& script, BrowserPageHost& page, DemoPage& login,
                        const std::filesystem::path& shots, TwoPlayersRole role,
                        const std::filesystem::path& database) {
    const auto road = std::make_shared<Road>(page, shots, database);
    addFindEndingStep(script, road);
    if (role == TwoPlayersRole::Demo) {
        addLoginSteps(script, login, shots, "demo", "demo");
        addDemoSteps(script, road, login);
        return;
    }
    // Ann logs in once demo's invitation is there, so that her login's list
    // holds it.
    script.add("demo's invitation before Ann's login",
               tableStep(road,
                         [] {
                             return std::string("SELECT count(*) FROM games WHERE "
                                                "creation_method = 'CUSTOM' AND "
                                                "creation_player = 'demo'");
                         },
                         [](const std::string& row) { return !row.empty() && row != "0"; }),
               cOtherWaitMs);
    addLoginSteps(script, login, shots, "ann", "wren-lantern");
    addAnnSteps(script, road);
}
