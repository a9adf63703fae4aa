/*
 * Keeps the shared director: the scene stack, the running scene, the frame step and the view
 * geometry. Scene calls only edit the stack and raise a pending flag; applySceneChange, run at the
 * start of tick or through applyPendingSceneChange, compares the top of the stack with the running
 * scene and calls their exit, cleanup and enter hooks. Each stack slot and the running pointer
 * hold a reference of their own. end only marks the director; the next tick purges it, and
 * purgeDirector deletes the object.
 */
#include "platform/engine/CCDirector.h"

#include "platform/engine/CCActionManager.h"
#include "platform/engine/CCApplication.h"
#include "platform/engine/CCAutoreleasePool.h"
#include "platform/engine/CCKeypadDispatcher.h"
#include "platform/engine/CCRenderer.h"
#include "platform/engine/CCScene.h"
#include "platform/engine/CCScheduler.h"
#include "platform/engine/CCTouchDispatcher.h"

#include <algorithm>

namespace cocos2d {

namespace {

CCDirector* gSharedDirector = nullptr;

} // namespace

// Made on first use; after purgeDirector clears gSharedDirector, the next call builds a fresh
// director with new subsystems.
CCDirector* CCDirector::sharedDirector() {
    if (!gSharedDirector)
        gSharedDirector = new CCDirector();
    return gSharedDirector;
}

bool CCDirector::hasSharedDirector() {
    return gSharedDirector != nullptr;
}

CCDirector::CCDirector()
    : mScheduler(new CCScheduler()), mActionManager(new CCActionManager()),
      mTouchDispatcher(new CCTouchDispatcher()), mKeypadDispatcher(new CCKeypadDispatcher()),
      mRenderer(std::make_unique<CCNullRenderer>()) {
    // The action manager's update runs at the lowest possible priority, so actions step before
    // every other update in each frame.
    mScheduler->scheduleUpdateForTarget(mActionManager, kCCPrioritySystem, false);
}

CCDirector::~CCDirector() {
    mScheduler->release();
    mActionManager->release();
    mTouchDispatcher->release();
    mKeypadDispatcher->release();
}

// A purge takes the place of the frame: the director is deleted inside purgeDirector, so nothing
// after it may touch a member.
void CCDirector::tick(ccTime dt) {
    if (mPurgeNextFrame) {
        purgeDirector();
        return;
    }
    // The change applies before the scheduler, so a new scene has had onEnter before this frame's
    // updates and is what this frame draws.
    if (mSceneChangePending)
        applySceneChange();
    if (!mPaused)
        mScheduler->tick(dt);
    mRenderer->drawScene(mRunningScene);
    ++mTotalFrames;
    CCPoolManager::sharedPoolManager()->finalize();
}

void CCDirector::drawScene() {
    mRenderer->drawScene(mRunningScene);
}

void CCDirector::purgeDirector() {
    dropScenes();
    mTouchDispatcher->removeAllDelegates();
    mKeypadDispatcher->removeAllDelegates();
    mActionManager->removeAllActions();
    mScheduler->unscheduleAllSelectors();
    // What was let go of dies now, while the director still exists for the
    // destructors that reach it.
    CCPoolManager::sharedPoolManager()->finalize();
    // Cleared before the delete, so sharedDirector never hands out the destroyed object.
    if (gSharedDirector == this)
        gSharedDirector = nullptr;
    delete this;
    CCPoolManager::sharedPoolManager()->finalize();
}

void CCDirector::dropScenes() {
    // The members are emptied before any hook runs, so a hook sees a director with no scenes and
    // nothing pending.
    CCScene* running = mRunningScene;
    mRunningScene = nullptr;
    std::vector<CCScene*> stack;
    stack.swap(mScenes);
    mSceneChangePending = false;
    // When the running scene is also on the stack, it is released once for each reference but
    // cleaned up only in this branch.
    if (running) {
        if (running->getIsRunning())
            running->onExit();
        running->cleanup();
        running->release();
    }
    for (CCScene* scene : stack) {
        if (scene != running)
            scene->cleanup();
        scene->release();
    }
}

void CCDirector::end() {
    mPurgeNextFrame = true;
}

void CCDirector::pause() {
    if (mPaused)
        return;
    mPaused = true;
    if (mRunningScene)
        mRunningScene->onPause();
}

void CCDirector::resume() {
    if (!mPaused)
        return;
    mPaused = false;
    if (mRunningScene)
        mRunningScene->onResume();
}

void CCDirector::runWithScene(CCScene* scene) {
    // Only the first scene (or the first after the last was popped).
    if (scene && mScenes.empty())
        pushScene(scene);
}

void CCDirector::replaceScene(CCScene* scene) {
    if (!scene)
        return;
    if (mScenes.empty()) {
        pushScene(scene);
        return;
    }
    // The new scene is retained before the old one is released, so replacing a scene with itself
    // leaves its count unchanged.
    scene->retain();
    CCScene* replaced = mScenes.back();
    mScenes.back() = scene;
    // A replaced scene that is running is not cleaned here: applySceneChange cleans it as it
    // exits.
    dropUnshown(replaced);
    mSceneChangePending = true;
}

void CCDirector::pushScene(CCScene* scene) {
    if (!scene)
        return;
    scene->retain();
    mScenes.push_back(scene);
    mSceneChangePending = true;
}

void CCDirector::popScene() {
    if (mScenes.empty())
        return;
    CCScene* popped = mScenes.back();
    mScenes.pop_back();
    // Popping the only scene empties the stack; the pending change then exits the running scene
    // and leaves none running.
    dropUnshown(popped);
    mSceneChangePending = true;
}

void CCDirector::dropUnshown(CCScene* scene) {
    // A scene let go of before it ever ran stops its actions and timers,
    // which hold its nodes; the running one is cleaned up as it exits.
    if (scene != mRunningScene && std::find(mScenes.begin(), mScenes.end(), scene) == mScenes.end())
        scene->cleanup();
    scene->release();
}

void CCDirector::applyPendingSceneChange() {
    if (mSceneChangePending)
        applySceneChange();
}

void CCDirector::applySceneChange() {
    // Cleared first, so a hook below that asks for another change raises the flag again for the
    // next frame.
    mSceneChangePending = false;
    CCScene* next = mScenes.empty() ? nullptr : mScenes.back();
    // Nothing moves when the top is already running, as after a push and a pop within one frame.
    if (next == mRunningScene)
        return;
    CCScene* old = mRunningScene;
    mRunningScene = nullptr;
    if (old) {
        if (old->getIsRunning())
            old->onExit();
        // A scene still on the stack was pushed over and comes back later.
        if (std::find(mScenes.begin(), mScenes.end(), old) == mScenes.end())
            old->cleanup();
        old->release();
    }
    if (next) {
        next->retain();
        mRunningScene = next;
        next->onEnter();
    }
}

void CCDirector::viewWillAppear(bool animated) {
    if (mRunningScene)
        mRunningScene->onViewWillAppear(animated);
}

void CCDirector::viewDidAppear(bool animated) {
    if (mRunningScene)
        mRunningScene->onViewDidAppear(animated);
}

void CCDirector::viewWillDisappear(bool animated) {
    if (mRunningScene)
        mRunningScene->onViewWillDisappear(animated);
}

void CCDirector::viewDidDisappear(bool animated) {
    if (mRunningScene)
        mRunningScene->onViewDidDisappear(animated);
}

CCSize CCDirector::getWinSize() const {
    // The scene lives in the board's rectangle of the window: once the
    // application has the scene dimensions, the scene's window is the board.
    int boardX = 0, boardY = 0, boardWidth = 0, boardHeight = 0, windowWidth = 0, windowHeight = 0;
    CCApplication::getSceneDims(boardX, boardY, boardWidth, boardHeight, windowWidth, windowHeight);
    // For example a 640 x 480 board at scale factor 2 gives 320 x 240 points; with no board yet,
    // the whole view is used.
    if (boardWidth > 0 && boardHeight > 0)
        return CCSize(float(boardWidth) / mContentScaleFactor,
                      float(boardHeight) / mContentScaleFactor);
    return viewSize();
}

CCSize CCDirector::viewSize() const {
    return CCSize(mWinSizeInPixels.width / mContentScaleFactor,
                  mWinSizeInPixels.height / mContentScaleFactor);
}

void CCDirector::setContentScaleFactor(float scale) {
    // Zero, negative and NaN scales are ignored, so getWinSize and viewSize never divide by zero.
    if (scale > 0.0f)
        mContentScaleFactor = scale;
}

CCPoint CCDirector::convertToGL(const CCPoint& viewPoint) const {
    // Uses the whole view's height, not the board's: in a view 480 points tall, view y 100 becomes
    // GL y 380, and convertToUI maps it back.
    return CCPoint(viewPoint.x, viewSize().height - viewPoint.y);
}

CCPoint CCDirector::convertToUI(const CCPoint& glPoint) const {
    return CCPoint(glPoint.x, viewSize().height - glPoint.y);
}

CCPoint CCDirector::convertToScene(const CCPoint& viewPoint) const {
    const CCPoint gl = convertToGL(viewPoint);
    return mRunningScene ? mRunningScene->convertToNodeSpace(gl) : gl;
}

void CCDirector::setRenderer(std::unique_ptr<CCRenderer> renderer) {
    mRenderer = renderer ? std::move(renderer) : std::make_unique<CCNullRenderer>();
}

} // namespace cocos2d
