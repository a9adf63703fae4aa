/*
 * Times the game's frames on the director's animation interval, using a clock that tests may
 * replace. runStart sizes the director's window and stamps both times. The host's loop then asks
 * checkRunTick whether a frame is due and secondsToNextFrame how long it may wait, and runTick
 * advances the director by the time since its last tick. The scene dimensions are one file-level
 * value shared by every instance. The last instance constructed is the shared one, and its
 * destructor clears the pointer only while it is still that one.
 */
#include "platform/engine/CCApplication.h"

#include "platform/engine/CCDirector.h"

#include <algorithm>
#include <chrono>

namespace cocos2d {

namespace {

CCApplication* gSharedApplication = nullptr;

struct SceneDims {
    int boardX = 0;
    int boardY = 0;
    int boardWidth = 0;
    int boardHeight = 0;
    int windowWidth = 0;
    int windowHeight = 0;
};

// A file-level value, not a member, so getSceneDims returns whatever any caller last set.
SceneDims gSceneDims;

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

CCApplication::CCApplication() : mClock(steadySeconds) {
    gSharedApplication = this;
}

CCApplication::~CCApplication() {
    if (gSharedApplication == this)
        gSharedApplication = nullptr;
}

CCApplication* CCApplication::sharedApplication() {
    return gSharedApplication;
}

bool CCApplication::initInstance() {
    return true;
}

bool CCApplication::createViewAsChild(void*, int, int) {
    return true;
}

bool CCApplication::createViewWithWindow(void*, int, int) {
    return true;
}

bool CCApplication::applicationDidFinishLaunching() {
    return true;
}

void CCApplication::applicationDidEnterBackground() {}

void CCApplication::applicationWillEnterForeground() {}

void CCApplication::setSceneDims(int boardX, int boardY, int boardWidth, int boardHeight,
                                 int windowWidth, int windowHeight) {
    gSceneDims = SceneDims{boardX, boardY, boardWidth, boardHeight, windowWidth, windowHeight};
}

void CCApplication::getSceneDims(int& boardX, int& boardY, int& boardWidth, int& boardHeight,
                                 int& windowWidth, int& windowHeight) {
    boardX = gSceneDims.boardX;
    boardY = gSceneDims.boardY;
    boardWidth = gSceneDims.boardWidth;
    boardHeight = gSceneDims.boardHeight;
    windowWidth = gSceneDims.windowWidth;
    windowHeight = gSceneDims.windowHeight;
}

bool CCApplication::runStart(void* parentWindow, int width, int height) {
    if (!createViewAsChild(parentWindow, width, height))
        return false;
    CCDirector::sharedDirector()->setWinSizeInPixels(CCSize(float(width), float(height)));
    // Both stamps start now, so the first runTick's dt is the time since the start and not since
    // the clock's epoch.
    mLastFrame = mLastTick = mClock();
    mStarted = true;
    return applicationDidFinishLaunching();
}

bool CCApplication::checkRunTick() {
    if (!mStarted)
        return false;
    const double now = mClock();
    const double interval = CCDirector::sharedDirector()->getAnimationInterval();
    if (now - mLastFrame < interval)
        return false;
    // At a steady rate a frame begun a little late keeps the cadence (the
    // next is due one interval after this one was, not after the wake-up
    // that found it); one a whole interval late, or at a new rate, starts
    // the cadence afresh, so that late frames never come in bursts.
    const bool steady = interval == mLastInterval && now - mLastFrame < 2.0 * interval;
    // At an interval of 0.0167 s with the last frame at 1.000: a check at 1.020 is steady and
    // moves the stamp to 1.0167, so the next frame is due at 1.0333. A check at 1.040 is past
    // twice the interval, so the stamp becomes 1.040.
    mLastFrame = steady ? mLastFrame + interval : now;
    mLastInterval = interval;
    return true;
}

double CCApplication::secondsToNextFrame() const {
    if (!mStarted)
        return 0.0;
    const double interval = CCDirector::sharedDirector()->getAnimationInterval();
    // Zero when a frame is already overdue, so a caller never waits a negative time.
    return std::max(0.0, mLastFrame + interval - mClock());
}

void CCApplication::runTick() {
    const double now = mClock();
    // Clamped so a clock that reads earlier than the last tick gives a dt of zero, not a negative
    // one. runTick checks neither mStarted nor the cadence; checkRunTick is what gates it.
    const double dt = std::max(0.0, now - mLastTick);
    mLastTick = now;
    CCDirector::sharedDirector()->tick(ccTime(dt));
}

void CCApplication::setClock(std::function<double()> clock) {
    // An empty clock falls back to the steady clock. Both stamps are reset from the new clock so
    // that later differences never mix readings of two clocks.
    mClock = clock ? std::move(clock) : std::function<double()>(steadySeconds);
    mLastFrame = mLastTick = mClock();
}

} // namespace cocos2d
