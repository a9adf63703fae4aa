/*
 * Holds the installed page host as a plain global pointer, and runInPage forwards statements to it
 * or drops them when none is set. RecordingPageHost records most calls in the shell's record.
 * Main-thread statements are kept at once, while those from other threads wait in a mutex-guarded
 * queue until doWork moves them over. drawPage paints the layout's panels with scissored clears.
 */
#include "shell/page/PageHost.h"

#include "shell/app/ShellState.h"
#include "shell/desktop/LayoutModes.h"

#include "platform/render/CCEGLView.h"
#include "scene/GameScene.h"

#include <GLES/gl.h>

namespace {

PageHost* gPageHost = nullptr;

void fillRect(const LayoutRect& rect, int windowHeight, float r, float g, float b) {
    // GL's scissor origin is the bottom-left corner and the layout's is the top: with a window
    // height of 600, a rect at y 100 with height 50 gives a scissor y of 450.
    glScissor(rect.x, windowHeight - rect.y - rect.height, rect.width, rect.height);
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

} // namespace

PageHost::~PageHost() = default;

PageHost* pageHost() {
    return gPageHost;
}

void setPageHost(PageHost* host) {
    gPageHost = host;
}

void runInPage(const std::string& statement) {
    if (gPageHost != nullptr)
        gPageHost->runStatement(statement);
}

bool RecordingPageHost::initialize() {
    recordShellCall("page:initialize");
    return true;
}

bool RecordingPageHost::clientExists() const {
    // With mClientAfter at 0, the client exists before any work is done.
    return mWork >= mClientAfter;
}

void RecordingPageHost::doWork() {
    recordShellCall("page:doWork");
    ++mWork;
    {
        // Queued statements follow those already kept, in their order of arrival.
        const std::lock_guard lock(mQueueMutex);
        for (std::string& statement : mQueued)
            mStatements.push_back(std::move(statement));
        mQueued.clear();
    }
    if (mWorkHandler)
        mWorkHandler();
}

void RecordingPageHost::attachView(cocos2d::CCEGLView* view, int width, int height) {
    recordShellCall("page:attachView");
    mView = view;
    mWidth = width;
    mHeight = height;
}

void RecordingPageHost::drawPage() {
    recordShellCall("page:drawPage");
    ++mDraws;
    // Cleared on every draw, so an area set by setNewPicture counts for one drawPage only.
    mNewPicture = SDL_Rect{};
    // The GL drawing needs a view whose context could be made current; the draw handler runs
    // either way.
    if (mView != nullptr && mView->makeCurrent()) {
        glViewport(0, 0, mWidth, mHeight);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.10f, 0.11f, 0.16f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        const int mode = GameScene::layoutMode();
        LayoutRect rect;
        if (layoutNavMenuRect(mode, rect))
            fillRect(rect, mHeight, 0.22f, 0.30f, 0.45f);
        if (layoutBoardRect(mode, rect))
            fillRect(rect, mHeight, 0.18f, 0.36f, 0.22f);
        if (layoutChatRect(mode, rect))
            fillRect(rect, mHeight, 0.40f, 0.34f, 0.22f);
        glDisable(GL_SCISSOR_TEST);
        // Hands the viewport back to the engine after this method's own glViewport.
        mView->applyViewport();
    }
    if (mDrawHandler)
        mDrawHandler();
}

void RecordingPageHost::showLoadingScreen() {
    recordShellCall("page:showLoadingScreen");
}

void RecordingPageHost::drawLoadingScreen() {
    recordShellCall("page:drawLoadingScreen");
}

void RecordingPageHost::releaseLoadingScreen() {
    recordShellCall("page:releaseLoadingScreen");
}

void RecordingPageHost::runStatement(const std::string& statement) {
    // mMainThread is the thread that constructed the host.
    if (std::this_thread::get_id() != mMainThread) {
        const std::lock_guard lock(mQueueMutex);
        mQueued.push_back(statement);
        return;
    }
    recordShellCall("page:runStatement");
    mStatements.push_back(statement);
}

void RecordingPageHost::handleEvent(const SDL_Event& event) {
    // Every event is kept, including those not passed to the view.
    mEvents.push_back(event);
    // Input reaches the board while the game view shows, as with a page.
    if (mGameViewShown && mView != nullptr)
        mView->handleEvent(event);
}

void RecordingPageHost::parentWindowWillClose() {
    recordShellCall("page:parentWindowWillClose");
}

void RecordingPageHost::quitMessageLoop() {
    recordShellCall("page:quitMessageLoop");
}

void RecordingPageHost::shutdown() {
    recordShellCall("page:shutdown");
}
