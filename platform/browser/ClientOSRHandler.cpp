/*
 * Routes each SDL event from the shell's queue to the off-screen page and, while the game view
 * shows, to the view handler, and measures the user's idleness on an injectable millisecond clock.
 * handleEvent always gives the page its share first (passToPage), then the view its share
 * (passToView). Mouse moves and wheel sends to the page wait on a one-shot input token that
 * rearmInputToken sets and takeInputToken clears. A left press meant for the view can be held,
 * with everything after it, until the page hit test answers through answerHeldPress, which matches
 * the answer by press number.
 */
#include "platform/browser/ClientOSRHandler.h"

#include "platform/browser/PageSink.h"
#include "platform/browser/PageText.h"

#include <SDL2/SDL.h>

namespace {

// The last constructed handler; the destructor clears it only while it still points at that
// handler, so an older handler dying leaves a newer one registered.
ClientOSRHandler* gClient = nullptr;

// Arming needs strictly more than this since the last arming: armed at 1000, the next arming is
// the first call at 1067 or later.
constexpr uint32_t kInputTokenMs = 66;
constexpr uint32_t kHitTestWaitMs = 250;

bool isLeftRelease(const SDL_Event& event) {
    return event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_LEFT;
}
// One wheel step in page units: wheel.y of 2, flipped, gives -240.
constexpr int kWheelNotch = 120;

} // namespace

ClientOSRHandler::ClientOSRHandler(Clock clock) : mClock(std::move(clock)) {
    gClient = this;
    // Idleness counts from construction until the first input.
    mLastInputTime = now();
}

ClientOSRHandler::~ClientOSRHandler() {
    releaseDrawing();
    if (gClient == this)
        gClient = nullptr;
}

ClientOSRHandler* ClientOSRHandler::instance() {
    return gClient;
}

uint32_t ClientOSRHandler::now() const {
    return mClock ? mClock() : SDL_GetTicks();
}

void ClientOSRHandler::noteUserActivity() {
    mLastInputTime = now();
}

int ClientOSRHandler::getIdleTier() {
    // Unsigned subtraction keeps elapsed right across a wrap of the 32-bit millisecond count. For
    // example, 120000 ms idle gives tier 1.
    const uint32_t elapsed = now() - mLastInputTime;
    mIdleTier = elapsed < 60000 ? 0 : elapsed < 300000 ? 1 : elapsed < 3600000 ? 2 : 3;
    return mIdleTier;
}

void ClientOSRHandler::focusPageElement() {
    // Runs only with the view shown and a page set; the id goes through escapedForPage before it
    // is spliced into the selector string.
    if (mGameViewShown && mPage)
        mPage->runScript("$('#" + escapedForPage(mFocusElement) + "').focus();");
}

void ClientOSRHandler::rearmInputToken() {
    const uint32_t time = now();
    // A press held longer than 250 ms is settled as no control, which lets its held events go to
    // the view.
    if (mHeldPress != 0 && time - mHeldSince > kHitTestWaitMs)
        answerHeldPress(mHeldPress, false);
    if (time - mLastTokenTime > kInputTokenMs) {
        mLastTokenTime = time;
        mInputToken = true;
    }
}

bool ClientOSRHandler::takeInputToken() {
    // At most one move or wheel send per arming, because reading the token disarms it.
    const bool armed = mInputToken;
    mInputToken = false;
    return armed;
}

void ClientOSRHandler::handleEvent(const SDL_Event& event) {
    passToPage(event);
    if (mGameViewShown && mViewHandler)
        passToView(event);
}

void ClientOSRHandler::passToView(const SDL_Event& event) {
    const bool press = event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT;
    // A new press settles the one still waiting as no control of the page.
    if (press && mHeldPress != 0)
        answerHeldPress(mHeldPress, false);
    // After a press the page took as its control, mouse events are dropped up to and including the
    // next left release. A new left press ends the skip and is handled normally. Keys and other
    // events fall through.
    if (mSkipToRelease) {
        if (press) {
            mSkipToRelease = false;
        } else if (event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEBUTTONDOWN ||
                   event.type == SDL_MOUSEBUTTONUP) {
            mSkipToRelease = !isLeftRelease(event);
            return;
        }
    }
    // While a press waits, every later event (keys too) is queued in order behind it.
    if (mHeldPress != 0) {
        mHeldEvents.push_back(event);
        return;
    }
    if (!press || !mPageHitTest) {
        mViewHandler(event);
        return;
    }
    // Zero means no held press, so the count skips it when it wraps: after UINT32_MAX comes 1.
    const uint32_t number = ++mPressCount == 0 ? ++mPressCount : mPressCount;
    mHeldPress = number;
    mHeldSince = now();
    mHeldEvents.push_back(event);
    // The hit test may answer at once, inside this call, so the held state is set before the call.
    // A late answer carries its own number and finds it no longer matches.
    mPageHitTest(event.button.x, event.button.y,
                 [this, number](bool control) { answerHeldPress(number, control); });
}

void ClientOSRHandler::answerHeldPress(uint32_t press, bool control) {
    if (press != mHeldPress)
        return; // settled already
    mHeldPress = 0;
    // The held events are taken out and mHeldPress is cleared before replaying, so the replay goes
    // straight to mViewHandler and nothing is held again.
    std::vector<SDL_Event> held;
    held.swap(mHeldEvents);
    size_t next = 0;
    if (control) {
        // The page's control takes the press, the moves and its release.
        bool released = false;
        // For a control, events are dropped up to and including the first held left release; if
        // none has come yet, passToView keeps dropping until it does.
        while (next < held.size() && !released)
            released = isLeftRelease(held[next++]);
        mSkipToRelease = !released;
    }
    // What was held holds no other press (a press settles the one before).
    for (; next < held.size() && mGameViewShown && mViewHandler; ++next)
        mViewHandler(held[next]);
}

void ClientOSRHandler::mouseButton(int x, int y, int sdlButton, bool up) {
    const bool right = sdlButton == SDL_BUTTON_RIGHT;
    if (sdlButton != SDL_BUTTON_LEFT && !right)
        return;
    // A right press or release needs an installed mAllowRightMouse that returns true at that
    // moment.
    if (right && !(mAllowRightMouse && mAllowRightMouse()))
        return;
    noteUserActivity();
    const PageSink::MouseButton button = right ? PageSink::kRightButton : PageSink::kLeftButton;
    if (!up) {
        // The keyboard's element takes the focus before the press reaches
        // the page: a field the press lands on then takes it from there
        // (and the page names that field the keyboard's element), where a
        // focus after the press would pull it back out of the field.
        focusPageElement();
        // With Shift down the press is not sent, and the next left or right release is swallowed.
        if (SDL_GetModState() & KMOD_SHIFT)
            mShiftDragActive = true;
        else if (mPage)
            mPage->sendMouseButton(x, y, button, false);
    } else if (mShiftDragActive) {
        mShiftDragActive = false;
    } else if (mPage) {
        mPage->sendMouseButton(x, y, button, true);
    }
}

void ClientOSRHandler::passToPage(const SDL_Event& event) {
    switch (event.type) {
    case SDL_MOUSEMOTION:
        // The pointer position is kept for wheel events.
        mMouseX = event.motion.x;
        mMouseY = event.motion.y;
        if (!mPage)
            return;
        noteUserActivity();
        // Activity is noted before the token check, so dropped moves still count as input.
        if (!takeInputToken())
            return;
        mPage->sendMouseMove(event.motion.x, event.motion.y);
        return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        mMouseX = event.button.x;
        mMouseY = event.button.y;
        mouseButton(event.button.x, event.button.y, event.button.button,
                    event.type == SDL_MOUSEBUTTONUP);
        return;
    case SDL_MOUSEWHEEL: {
        noteUserActivity();
        int notches = event.wheel.y;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            notches = -notches;
        const int delta = notches * kWheelNotch;
        // Wheel movement without a token is summed: two disarmed notches store 240, and the next
        // armed notch sends 360.
        if (mPage && takeInputToken()) {
            mPage->sendMouseWheel(mMouseX, mMouseY, mWheelDelta + delta);
            mWheelDelta = 0;
            return;
        }
        mWheelDelta += delta;
        return;
    }
    case SDL_WINDOWEVENT:
        if (!mPage)
            return;
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            mPage->sendFocus(true);
        } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            mPage->sendFocus(false);
            if (!mShiftDragActive)
                mPage->sendCaptureLost();
        }
        return;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        noteUserActivity();
        // Keys and text are never throttled; the keyboard's element is focused before each one is
        // sent.
        focusPageElement();
        if (mPage)
            mPage->sendKey(event.type == SDL_KEYDOWN ? PageSink::kKeyDown : PageSink::kKeyUp,
                           event.key.keysym.sym, event.key.keysym.mod, event.key.repeat != 0);
        return;
    case SDL_TEXTINPUT:
        noteUserActivity();
        focusPageElement();
        if (mPage)
            mPage->sendText(event.text.text);
        return;
    default:
        return;
    }
}
