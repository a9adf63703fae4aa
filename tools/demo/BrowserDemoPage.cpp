/*
 * Drives the real menu page of a demo run by noting which native functions the page calls and by
 * feeding it input. The constructor chains a recorder into the bridge's registration, so each call
 * name lands in mCalls, and calledSinceMark tells whether the awaited call came after the mark.
 * loggedIn and submitLogin are polled repeatedly and answer "not yet" until their asynchronous
 * questions to the page come back. mAsking, shared by both, keeps at most one question in flight.
 * submitLogin first asks for the form's layout, has planForm turn it into actions, and then walks
 * them one answered check at a time.
 */
#include "BrowserDemoPage.h"

#include "DemoInput.h"

#include "shell/app/ShellState.h"
#include "shell/bridge/CocosV8Handler.h"
#include "shell/page/BrowserPageHost.h"

#include "platform/browser/BridgeDispatcher.h"

#include <SDL.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// "in" on the logged-in screen (it shows the player's name), "out" on the
// login screen.
const char* const cScreenQuestion =
    "($('#GamesListScreen').is(':visible') && $('#LoggedInName').text() !== '') ? 'in' : "
    "$('#LoginScreen').is(':visible') ? 'out' : 'neither'";

// The centres of the form's user name and password fields and its button,
// in page pixels.
const char* const cFormQuestion =
    "JSON.stringify(['#account', '#password', '#LoginButton'].map(function (id) {"
    "  var r = $(id)[0].getBoundingClientRect();"
    "  return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)]; }))";

} // namespace

BrowserDemoPage::BrowserDemoPage(BrowserPageHost& host) : mHost(host) {
    // The registration already installed is copied and run first by the new one, so replacing it
    // does not drop it.
    std::function<void()> registerBridge = shellSeams().registerBridge;
    shellSeams().registerBridge = [this, registerBridge] {
        if (registerBridge)
            registerBridge();
        CocosV8Handler* handler = cocosV8Handler();
        if (handler == nullptr)
            return;
        setBridgeDispatcher(
            [this, handler](const std::string& function, const nlohmann::json& arguments) {
                mCalls.push_back(function);
                return handler->Execute(function, arguments);
            });
    };
}

bool BrowserDemoPage::calledSinceMark() const {
    // The search starts at mAwaitedFrom, clamped to the list's size; with five calls noted and
    // mAwaitedFrom set to 5 at the button push, the range stays empty until a new "loginButton"
    // arrives.
    return std::find(mCalls.begin() + ptrdiff_t(std::min(mAwaitedFrom, mCalls.size())),
                     mCalls.end(), mAwaited) != mCalls.end();
}

std::optional<bool> BrowserDemoPage::loggedIn() {
    if (!mHost.pageShown() || !calledSinceMark())
        return std::nullopt;
    if (!mAnswer) {
        if (!mAsking) {
            mAsking = true;
            mHost.evaluate(cScreenQuestion, [this](const std::string& answer) {
                mAsking = false;
                // "neither" leaves mAnswer empty, so the next poll asks again.
                if (answer == "in" || answer == "out") {
                    mAnswer = answer == "in";
                    // A paint that holds the screen answered about.
                    mPaintsAtAnswer = mHost.settledPaintCount();
                    mHost.repaint();
                }
            });
        }
        return std::nullopt;
    }
    // The answer is held back until a paint later than the one counted at the answer has settled.
    if (mHost.settledPaintCount() <= mPaintsAtAnswer)
        return std::nullopt;
    return mAnswer;
}

bool BrowserDemoPage::submitLogin(const std::string& user, const std::string& password) {
    // A page without the form: nothing is pressed, and the wait for the
    // logged-in screen runs out.
    if (mFormMissing)
        return true;
    // No plan yet: the form's positions are asked for once, and the submit is not done until
    // planForm fills mForm or sets mFormMissing.
    if (mForm.empty()) {
        if (!mAsking) {
            mAsking = true;
            mHost.evaluate(cFormQuestion, [this, user, password](const std::string& answer) {
                mAsking = false;
                planForm(answer, user, password);
            });
        }
        return false;
    }
    while (mFormNext < mForm.size()) {
        FormAction& action = mForm[mFormNext];
        if (!action.pushed) {
            // Pushing the button moves the mark and drops any earlier answer, so loggedIn waits
            // for the page's reaction to this submit.
            if (mFormNext + 1 == mForm.size()) {
                // The button: the page is settled once it called the bridge.
                mAwaited = "loginButton";
                mAwaitedFrom = mCalls.size();
                mAnswer.reset();
            }
            action.push();
            action.pushed = true;
        }
        if (action.check.empty() || action.checked) {
            ++mFormNext;
            continue;
        }
        if (!mAsking) {
            mAsking = true;
            mHost.evaluate(action.check, [this](const std::string& answer) {
                mAsking = false;
                // mFormNext cannot move while the check is pending, since the loop returns false
                // until it is marked.
                if (answer == "true" && mFormNext < mForm.size())
                    mForm[mFormNext].checked = true;
            });
        }
        return false;
    }
    return true;
}

void BrowserDemoPage::startAnotherLogin() {
    // The mark and the noted calls are kept; the next submitLogin asks for the form again.
    mForm.clear();
    mFormNext = 0;
    mFormMissing = false;
    mAnswer.reset();
}

void BrowserDemoPage::planForm(const std::string& answer, const std::string& user,
                               const std::string& password) {
    // Parsed without exceptions: bad text gives a discarded value, which fails the array test
    // below.
    const nlohmann::json places = nlohmann::json::parse(answer, nullptr, false);
    if (!places.is_array() || places.size() != 3 ||
        !std::all_of(places.begin(), places.end(), [](const nlohmann::json& place) {
            return place.is_array() && place.size() == 2 && place[0].is_number() &&
                   place[1].is_number();
        })) {
        std::fprintf(stderr, "tarnwick-demo: no login form in the page (%s)\n", answer.c_str());
        mFormMissing = true;
        return;
    }
    const auto at = [&places](size_t i) {
        return std::pair{places[i][0].get<int>(), places[i][1].get<int>()};
    };
    // Each field clicked, its text selected and typed over, and read back
    // before the next: a person's pace.
    const auto typeInto = [&](size_t i, const std::string& id, const std::string& text) {
        const std::pair<int, int> place = at(i);
        const int x = place.first;
        const int y = place.second;
        // The check compares the field with the text as a JSON string literal: user ann gives
        // $('#account').val() === "ann".
        mForm.push_back({[x, y, text] {
                             pushFocus();
                             pushClick(x, y);
                             // Ctrl+A: the field's text selected, so that
                             // typing replaces it.
                             pushKey(SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL);
                             pushText(text);
                         },
                         "$('#" + id + "').val() === " + nlohmann::json(text).dump()});
    };
    typeInto(0, "account", user);
    typeInto(1, "password", password);
    const std::pair<int, int> button = at(2);
    // The button has no check, so once it is pushed submitLogin returns true and the wait moves to
    // loggedIn.
    mForm.push_back({[x = button.first, y = button.second] { pushClick(x, y); }, {}});
}
