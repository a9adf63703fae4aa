/*
 * Adds the online part of a demo run to a DemoScript: waiting for the games list, accepting an
 * invitation, chatting and reopening the game, checking the whole list against the service's
 * records, the appearance and password screens, and a switch to a second account and back. Most
 * steps drive the page with jQuery statements and check a condition or an answer string through
 * pageStep and answerStep. Others read the shell's shared game state under gameDataMutex. Values
 * that one step finds and a later step needs live in shared_ptr state captured by both closures,
 * so the steps must run in the order they are added.
 */
#include "OnlineSteps.h"

#include "DemoInput.h"
#include "DemoPage.h"
#include "LoginSteps.h"
#include "PageSteps.h"

#include "shell/app/ShellState.h"
#include "shell/page/BrowserPageHost.h"

#include "platform/engine/CCDirector.h"
#include "platform/engine/CCNode.h"
#include "platform/engine/CCScene.h"
#include "rules/game/Game.h"
#include "rules/seams/GameRecord.h"
#include "rules/seams/GameSceneInterface.h"
#include "service/WebService.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using State = DemoScript::State;

// A click the program let go (an opening within 2 s of the last) is made
// again after this long.
constexpr uint32_t cClickAgainMs = 3000;
// Openings and list rebuilds ask the service.
constexpr uint32_t cServiceWaitMs = 60000;
// Frames the board is shown before its screenshot.
constexpr int cSettleFrames = 60;

// The lines are typed in this order, and the check after each line expects every line typed so
// far.
const char* const cChatLines[] = {"Good luck, Ann!", "Your move first.", "Have fun."};

std::string jsText(const std::string& text) {
    // A JSON string literal also serves as a JavaScript string literal, so names, ids and lines
    // can be spliced safely into the page's statements.
    return nlohmann::json(text).dump();
}

// The listed games the page can show (both players known), by id, with
// the section of each.
std::map<int64_t, int> listedSections() {
    std::map<int64_t, int> sections;
    WebService& service = webService();
    const std::string nickname = service.nickname();
    boost::recursive_mutex::scoped_lock lock(gameDataMutex());
    // Only games with both a local player and an opponent are kept, the same games the page can
    // show.
    for (const auto& record : service.mGames)
        if (record->getLocalPlayer() != nullptr && record->getOpponent() != nullptr)
            sections[record->mGameID] = int(record->getLocalPlayerGameState(nickname));
    return sections;
}

// The page's entries as "id:section" in the list's order, and the visible
// sections as "state:title".
const char* const cListQuestion =
    "JSON.stringify({entries: $('#GamesList .GameEntry').map(function () {"
    "  return $(this).attr('data-game') + ':' + "
    "$(this).closest('.GamesSection').attr('data-state');"
    " }).get(), sections: $('#GamesList .GamesSection:visible').map(function () {"
    "  return $(this).attr('data-state') + ':' + $(this).children('.SectionTitle').text();"
    " }).get(), create: $('#GamesList .CreateEntry:visible').length})";

// The game on the board: the current game of that id, its scene the one
// the director runs.
bool gameOnBoard(int64_t gameId) {
    boost::recursive_mutex::scoped_lock lock(gameDataMutex());
    // Both the current game's id and an existing scene are required before the scene graph is
    // checked.
    if (gCurrentGame == nullptr || gCurrentGame->mGameID != gameId || gGameScene == nullptr)
        return false;
    const cocos2d::CCNode* node = gGameScene->getSceneNode();
    const cocos2d::CCNode* running = cocos2d::CCDirector::sharedDirector()->getRunningScene();
    // The game's node must be a direct child of the scene the director is running, so a scene that
    // is built but not yet shown does not count.
    return node != nullptr && node->getParent() == running;
}

// Waits a number of frames.
DemoScript::Step settle(int frames) {
    // The counter lives in the closure and is never reset, so counting starts when the step first
    // runs. For example, settle(60) is Done on its 60th call.
    const auto count = std::make_shared<int>(0);
    return [count, frames] { return ++*count >= frames ? State::Done : State::Waiting; };
}

} // namespace

// Waits up to waitMs for the list screen with a create entry and at least one game entry, then
// prints that the list showed.
void addListShownStep(DemoScript& script, BrowserPageHost& page, uint32_t waitMs) {
    // What the page shows, for the failure's line: its screen, the login
    // and the list's entries.
    script.add("the games list within " + std::to_string(waitMs) + " ms of the login",
               answerStep(
                   page,
                   [] {
                       return std::string(
                           "JSON.stringify({screen: $('.Screen:visible').map(function () {"
                           " return this.id; }).get().join(','), loggedIn: "
                           "$('body').hasClass('LoggedIn'), create: "
                           "$('#GamesList .CreateEntry:visible').length, entries: "
                           "$('#GamesList .GameEntry').length})");
                   },
                   [](const std::string& answer) {
                       // Parsing with exceptions off turns a malformed answer into a discarded
                       // value, which is_object rejects, so the step keeps waiting instead of
                       // throwing.
                       const nlohmann::json shown = nlohmann::json::parse(answer, nullptr, false);
                       return shown.is_object() && shown.value("screen", "") == "GamesListScreen" &&
                              shown.value("create", 0) > 0 && shown.value("entries", 0) > 0;
                   }),
               waitMs);
    script.add("the list's report", [] {
        std::printf("the games list showed after the login\n");
        std::fflush(stdout);
        return State::Done;
    });
}

void addInvitationSteps(DemoScript& script, BrowserPageHost& page,
                        const std::filesystem::path& shots, const std::string& inviter) {
    const auto gameId = std::make_shared<std::string>();
    // A jQuery expression for the first entry carrying the inviter's name that still shows its
    // accept button; the name is spliced in as a quoted literal.
    const std::string entryOf =
        "$('#GamesList .GameEntry').filter(function () { return $(this).find('.EntryName').text() "
        "=== " +
        jsText(inviter) + " && $(this).find('.InvitationAccept').is(':visible'); }).first()";
    script.add("the invitation from " + inviter,
               answerStep(
                   page, [entryOf] { return "String(" + entryOf + ".attr('data-game') || '')"; },
                   [gameId](const std::string& answer) {
                       // With no matching entry, the page answers an empty string and the step
                       // keeps waiting. Otherwise the page's id text is kept for the selectors of
                       // the later steps.
                       if (answer.empty())
                           return false;
                       *gameId = answer;
                       return true;
                   }),
               cServiceWaitMs);
    script.add("invitation.png", screenshotStep(shots / "invitation.png"));
    // Built at call time, because gameId is filled only once the invitation step has answered.
    const auto entry = [gameId] { return "$('.GameEntry[data-game=\"" + *gameId + "\"]')"; };
    script.add("the team choice for the invitation",
               pageStep(
                   page, [entry] { return entry() + ".find('.InvitationAccept').click();"; },
                   [] {
                       return std::string("$('#TeamSelectScreen').is(':visible') && "
                                          "$('#TeamSelectRoster .RosterEntry').length > 1 && "
                                          "$('#TeamSelectTitle').text() !== ''");
                   },
                   cClickAgainMs),
               cServiceWaitMs);
    // Picked again while the button stays hidden: a click on the invitation
    // sent again by the step before (the screen was slow to show on a busy
    // machine) opens the screen anew after this pick, which empties the
    // roster and hides the button; and a late answer to such a click can
    // take the page back to the list (a time-out notice), where the
    // invitation is answered again.
    script.add("the invitation's team",
               pageStep(
                   page,
                   [entry] {
                       // If the team screen shows a roster, picks its second entry; otherwise
                       // hides any notice and clicks accept again, so the team screen comes back.
                       return "if ($('#TeamSelectScreen').is(':visible') && "
                              "$('#TeamSelectRoster .RosterEntry').length > 1) "
                              "$('#TeamSelectRoster .RosterEntry').eq(1).click(); else { "
                              "$('#PageNotice').hide(); " +
                              entry() + ".find('.InvitationAccept').click(); }";
                   },
                   [] { return std::string("$('#TeamSelectCreateGame').is(':visible')"); },
                   cClickAgainMs));
    // Taken only once the create button shows, that is, after a team was picked.
    script.add("invitation-team.png", screenshotStep(shots / "invitation-team.png"));
    // The start button accepts; the game opens on the board, the team
    // screen gives way to the list, whose entry of the game is marked and
    // answered.
    script.add(
        "the accepted game in the page",
        pageStep(
            page, [] { return std::string("$('#TeamSelectCreateGame').click();"); },
            [entry, gameId] {
                // Done only when the team screen is gone, the list and the board both show, the
                // current entry is this game, the game is listed exactly once, and its accept
                // button is gone.
                return "!$('#TeamSelectScreen').is(':visible') && "
                       "$('#GamesListScreen').is(':visible') && $('#GameBoard').is(':visible') && "
                       "$('#GameBackButton').is(':visible') && "
                       "$('.GameEntry.Current').attr('data-game') === " +
                       jsText(*gameId) + " && " + entry() + ".length === 1 && " + entry() +
                       ".find('.InvitationAccept').length === 0";
            }),
        cServiceWaitMs);
    script.add("the accepted game on the board", [gameId] {
        // The id text from the page is turned back into a number to match the shell's current
        // game.
        return gameOnBoard(std::stoll(*gameId)) ? State::Done : State::Waiting;
    });
    // Gives the board a fixed number of frames to draw before the screenshot.
    script.add("the accepted game settled", settle(cSettleFrames));
    script.add("accepted.png", screenshotStep(shots / "accepted.png"));
    script.add("the acceptance's report", [gameId] {
        std::printf("accepted the invitation: game %s on the board\n", gameId->c_str());
        std::fflush(stdout);
        return State::Done;
    });
}

// Types each chat line through synthetic input, checks the page after each line, then reopens the
// game from its entry and checks that the chat comes back whole and scrolled to the bottom.
void addChatSteps(DemoScript& script, BrowserPageHost& page, const std::filesystem::path& shots) {
    // Shared by every chat step: the input's pixel, the joined lines expected, and the game object
    // and id seen before reopening, with the time of the last click on the game's entry.
    struct Chat {
        int x = 0;
        int y = 0;
        std::string expected;
        const Game* game = nullptr;
        int64_t gameId = 0;
        uint32_t clickedAt = 0;
    };
    const auto chat = std::make_shared<Chat>();
    script.add("the chat input", elementCentreStep(page, "#ChatInput", [chat](int x, int y) {
                   chat->x = x;
                   chat->y = y;
               }));
    // shown and joined are built while the steps are added, so each line's check captures the text
    // expected after that line. After the second line, for example, it is "demo: Good luck,
    // Ann!|demo: Your move first."
    std::vector<std::string> shown;
    for (const char* line : cChatLines) {
        // Focuses the window, clicks the input's centre, types the line and presses Return, all
        // within one frame; the next step waits for the page to show the line.
        script.add(std::string("typing ") + line, [chat, line] {
            pushFocus();
            pushClick(chat->x, chat->y);
            pushText(line);
            pushKey(SDLK_RETURN, SDL_SCANCODE_RETURN);
            return State::Done;
        });
        shown.push_back(std::string("demo: ") + line);
        std::string joined;
        for (const std::string& text : shown)
            joined += (joined.empty() ? "" : "|") + text;
        // After the loop this holds all three lines, which the check after reopening reads.
        chat->expected = joined;
        script.add(std::string("the line ") + line,
                   pageStep(page, "",
                            "$('#ChatText .ChatLine').map(function () { return $(this).text(); "
                            "}).get().join('|') === " +
                                jsText(joined) + " && $('#ChatInput').val() === ''"));
    }
    script.add("chat.png", screenshotStep(shots / "chat.png"));

    // The game opened again from its entry: a new game object, the chat
    // fetched from the service.
    script.add(
        "the game opened again",
        [&page, chat] {
            const uint32_t now = shellMilliseconds();
            boost::recursive_mutex::scoped_lock lock(gameDataMutex());
            // The first call records the game on the board. Later calls are done only when a
            // different Game object holds the same id and is on the board.
            if (chat->game == nullptr) {
                // With no game on the board to reopen, the step fails at once.
                if (gCurrentGame == nullptr)
                    return State::Failed;
                chat->game = gCurrentGame;
                chat->gameId = gCurrentGame->mGameID;
            } else if (gCurrentGame != chat->game && gameOnBoard(chat->gameId)) {
                return State::Done;
            }
            // Clicks the entry on the first call, then again whenever more than cClickAgainMs has
            // passed without a reopened game, in case the program let a click go.
            if (chat->clickedAt == 0 || uint32_t(now - chat->clickedAt) > cClickAgainMs) {
                chat->clickedAt = now;
                page.runStatement("$('.GameEntry[data-game=\"" + std::to_string(chat->gameId) +
                                  "\"]').click();");
            }
            return State::Waiting;
        },
        cServiceWaitMs);
    script.add("the lines again, oldest first and the newest in view",
               pageStep(
                   page, [] { return std::string(); },
                   [chat] {
                       // The lines must match in order, and the chat must be scrolled to the
                       // bottom: scrollTop plus innerHeight must come within 2 pixels of
                       // scrollHeight.
                       return "$('#ChatText .ChatLine').map(function () { return $(this).text(); "
                              "}).get().join('|') === " +
                              jsText(chat->expected) +
                              " && $('#ChatText').scrollTop() + $('#ChatText').innerHeight() + 2 "
                              ">= $('#ChatText')[0].scrollHeight";
                   }),
               cServiceWaitMs);
    script.add("chat-reopened.png", screenshotStep(shots / "chat-reopened.png"));
    script.add("the chat's report", [chat] {
        std::printf("chat oldest first after reopening: %s\n", chat->expected.c_str());
        std::fflush(stdout);
        return State::Done;
    });
}

void addWholeListStep(DemoScript& script, BrowserPageHost& page,
                      const std::filesystem::path& shots) {
    script.add("the whole list with its sections",
               answerStep(
                   page, [] { return std::string(cListQuestion); },
                   [](const std::string& answer) {
                       const nlohmann::json list = nlohmann::json::parse(answer, nullptr, false);
                       // The answer must hold arrays of entries and sections, and exactly one
                       // create entry.
                       if (!list.is_object() || !list["entries"].is_array() ||
                           !list["sections"].is_array() || list["create"] != 1)
                           return false;
                       const std::map<int64_t, int> expected = listedSections();
                       std::map<int64_t, int> shown;
                       for (const auto& entry : list["entries"]) {
                           // Each entry reads as "id:section". For example, "42:1" maps game 42 to
                           // section 1.
                           const std::string text = entry.get<std::string>();
                           const size_t colon = text.find(':');
                           shown[std::stoll(text.substr(0, colon))] =
                               std::stoi(text.substr(colon + 1));
                       }
                       // The page must list exactly the games the service holds with both players
                       // known, each in its own section, and at least three of them.
                       if (shown != expected || shown.size() < 3)
                           return false;
                       std::map<int, bool> sections;
                       for (const auto& section : list["sections"]) {
                           const std::string text = section.get<std::string>();
                           // Each section shown has its title.
                           if (text.size() <= 2)
                               return false;
                           // stoi reads the leading state number of "state:title".
                           sections[std::stoi(text)] = true;
                       }
                       // Every section that holds a listed game must be visible.
                       for (const auto& [id, state] : expected)
                           if (!sections.count(state))
                               return false;
                       std::printf("the whole list: %zu games in %zu sections\n", shown.size(),
                                   sections.size());
                       std::fflush(stdout);
                       return true;
                   }),
               cServiceWaitMs);
    script.add("whole-list.png", screenshotStep(shots / "whole-list.png"));
}

void addAccountScreenSteps(DemoScript& script, BrowserPageHost& page,
                           const std::filesystem::path& shots, const DemoAccount& account) {
    script.add("the appearance screen", pageStep(page, "$('#AppearanceNav').click();",
                                                 "$('#AppearanceScreen').is(':visible') && "
                                                 "$('#LocalAvatarColor').hasClass('Drawn')"));
    // The setting is clicked only when it does not read "on", so a layer that is already on is
    // left as it is.
    script.add("the avatar's colour layer",
               pageStep(page,
                        "if ($('#AvatarColorSetting').text() !== 'Colour layer: on') "
                        "$('#AvatarColorSetting').click();",
                        "$('#LocalAvatarColor').is(':visible')"));
    // The last home colour, on the layer once drawn again.
    script.add("a home colour on the layer",
               pageStep(page, "$('#HomeColors .ColorSwatch').last().click();",
                        "$('#HomeColors .ColorSwatch').last().hasClass('Selected') && "
                        "$('#LocalAvatarColor').is(':visible') && "
                        "$('#LocalAvatarColor').attr('data-color-value') === "
                        "$('#HomeColors .ColorSwatch').last().css('background-color')"));
    // A point of the layer's collar and the colour it must show there, for
    // the screenshot's reader.
    script.add("the layer's collar",
               answerStep(
                   page,
                   [] {
                       // Reports a point at the layer's horizontal centre and 85% of the way down,
                       // with the colour the layer states, so appearance.png can be checked at
                       // that pixel.
                       return std::string(
                           "(function () { var box = "
                           "$('#LocalAvatarColor')[0].getBoundingClientRect(); return "
                           "Math.round(box.left + box.width / 2) + ',' + "
                           "Math.round(box.top + box.height * 0.85) + ': ' + "
                           "$('#LocalAvatarColor').attr('data-color-value'); })()");
                   },
                   [](const std::string& answer) {
                       std::printf("the colour layer at %s\n", answer.c_str());
                       std::fflush(stdout);
                       return true;
                   }));
    script.add("appearance.png", screenshotStep(shots / "appearance.png"));
    // The password changed to the one the account has, so that the next
    // run logs in as before.
    script.add("the password change",
               pageStep(page,
                        "$('#SettingsNav').click(); $('#NewAccountPassword').val(" +
                            jsText(account.password) + "); $('#ChangePasswordButton').click();",
                        "$('#SettingsScreen').is(':visible') && $('#PageNotice').is(':visible') && "
                        "$('#PageNoticeText').text() === "
                        "'Your password has been successfully changed.' && "
                        "$('#NewAccountPassword').val() === ''"),
               cServiceWaitMs);
    script.add("password.png", screenshotStep(shots / "password.png"));
    script.add("the appearance and settings' report", [] {
        std::printf("the colour layer and the password change through the page\n");
        std::fflush(stdout);
        return State::Done;
    });
    // Hides the notice and goes back to the games list, so the next steps start from there.
    script.add("the notice closed",
               pageStep(page, "$('#PageNotice').hide(); navigateTo('GamesListScreen');",
                        "$('#GamesListScreen').is(':visible')"));
}

void addSecondAccountSteps(DemoScript& script, BrowserPageHost& page, DemoPage& login,
                           const std::filesystem::path& shots, const DemoAccount& first,
                           const DemoAccount& second) {
    // Each logout adds three steps: the click, with the emptied page checked; the shell holding no
    // games and no current game; and the page told to fill the form again.
    const auto logout = [&script, &page, &login](const std::string& who) {
        script.add(
            "the logout of " + who,
            pageStep(page, "$('#LogoutButton').click();",
                     "$('#LoginScreen').is(':visible') && !$('#NavButtons').hasClass('LoggedIn') "
                     "&& $('#GamesList .GameEntry').length === 0 && "
                     "$('#ChatText').children().length === 0 && "
                     "!$('#GameBoard').is(':visible') && !$('#ChatArea').is(':visible')"),
            cServiceWaitMs);
        script.add("nothing left of " + who, [] {
            boost::recursive_mutex::scoped_lock lock(gameDataMutex());
            return webService().mGames.empty() && gCurrentGame == nullptr ? State::Done
                                                                          : State::Failed;
        });
        // Runs as a step, so startAnotherLogin happens once the logout has been seen, not while
        // the steps are being added.
        script.add("another login", [&login] {
            login.startAnotherLogin();
            return State::Done;
        });
    };
    logout(first.nickname);
    script.add("logged-out.png", screenshotStep(shots / "logged-out.png"));
    // Logs in through the form as the second account.
    addFormLoginSteps(script, login, second.user, second.password);
    // The second account's own list, and no board, chat or game of the
    // first's.
    script.add(
        "nothing of " + first.nickname + "'s for " + second.nickname,
        answerStep(
            page,
            [] {
                return "JSON.stringify({name: $('#LoggedInName').text(), entries: "
                       "$('#GamesList .GameEntry').map(function () { return "
                       "$(this).attr('data-game'); }).get(), chat: "
                       "$('#ChatText').text() + $('#ChatPlayers').text(), board: "
                       "$('#GameBoard').is(':visible'), current: $('.GameEntry.Current').length})";
            },
            [second, first](const std::string& answer) {
                const nlohmann::json shown = nlohmann::json::parse(answer, nullptr, false);
                if (!shown.is_object() || shown["name"] != second.nickname ||
                    !shown["entries"].is_array() || shown["entries"].empty())
                    return false;
                std::map<int64_t, int> entries;
                // Entries and listed games are compared by id alone: each page entry gets 0, and
                // every listed state is set to 0 below.
                for (const auto& id : shown["entries"])
                    entries[std::stoll(id.get<std::string>())] = 0;
                std::map<int64_t, int> listed = listedSections();
                for (auto& [id, state] : listed)
                    state = 0;
                boost::recursive_mutex::scoped_lock lock(gameDataMutex());
                // The service must also be logged in under the second nickname.
                if (entries != listed || webService().nickname() != second.nickname)
                    return false;
                // Any chat text, visible board, current entry or current game left over from the
                // first account fails the step, and the page's answer is printed.
                if (shown["chat"] != "" || shown["board"] != false || shown["current"] != 0 ||
                    gCurrentGame != nullptr) {
                    std::fprintf(stderr, "tarnwick-demo: %s sees %s's: %s\n",
                                 second.nickname.c_str(), first.nickname.c_str(), answer.c_str());
                    return false;
                }
                std::printf("%s sees only %zu games of their own\n", second.nickname.c_str(),
                            entries.size());
                std::fflush(stdout);
                return true;
            }),
        cServiceWaitMs);
    script.add("second-account.png", screenshotStep(shots / "second-account.png"));
    addAccountScreenSteps(script, page, shots, second);
    logout(second.nickname);
    // The run ends logged in as the first account again, with the password that account expects.
    addFormLoginSteps(script, login, first.user, first.password);
}
