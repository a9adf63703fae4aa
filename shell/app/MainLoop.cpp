#include "shell/app/MainLoop.h"

#include "shell/app/AppDelegate.h"
#include "shell/app/ShellState.h"
#include "shell/desktop/Popup.h"
#include "shell/desktop/Tray.h"
#include "shell/page/PageHost.h"

#include "content/BConfig.h"
#include "content/RegisteredOptions.h"
#include "platform/audio/SimpleAudioEngine.h"
#include "platform/engine/CCApplication.h"
#include "platform/engine/CCAutoreleasePool.h"
#include "platform/engine/CCDirector.h"
#include "platform/engine/CCScheduler.h"
#include "platform/render/CCEGLView.h"
#include "platform/render/CCFrameDamage.h"
#include "platform/render/CCGLRenderer.h"
#include "platform/steam/SteamClient.h"
#include "rules/seams/GamesList.h"
#include "scene/sound/SoundPlayback.h"
#include "service/BSecureStorage.h"

#include <GLES/gl.h>
#include <SDL_syswm.h>
#include <glib.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

std::function<void()> gBeforeSwap;
// Set when something the frame shows may have changed: the next due frame
// is drawn. Set at first, so that the first frame is.
bool gRedrawWanted = true;
// Whether the due frame being finished (the before-swap handler's) was drawn.
bool gFrameDrawn = false;
int gDrawnFrames = 0;
long long gDrawnPixels = 0;
// What the last drawn frame showed: a change of any of these is drawn
// whole.
struct ShownState {
    bool gameView = false;
    bool messageBox = false;
    bool progressHud = false;
    // The popups' look: their text and buttons.
    std::string popupText;
    bool closeHot = false;
    bool okPressed = false;
    bool operator==(const ShownState&) const = default;
};
ShownState gLastShown;

ShownState shownNow(const PageHost* host) {
    ShownState shown;
    shown.gameView = host != nullptr && host->gameViewShown();
    shown.messageBox = messageBoxShown();
    shown.progressHud = progressHudShown();
    if (shown.messageBox || shown.progressHud) {
        shown.popupText = popupState().text;
        shown.closeHot = popupState().closeButtonHot;
        shown.okPressed = popupState().okButtonPressed;
    }
    return shown;
}

// The director's GL renderer, or null (none yet, or a headless one).
cocos2d::CCGLRenderer* glRenderer() {
    if (!cocos2d::CCDirector::hasSharedDirector())
        return nullptr;
    return dynamic_cast<cocos2d::CCGLRenderer*>(
        cocos2d::CCDirector::sharedDirector()->getRenderer());
}

// The window's drawable in GL's pixels (origin bottom-left); empty without
// a view.
cocos2d::ccPixelRect windowRect() {
    const cocos2d::CCEGLView* view = cocos2d::CCEGLView::sharedOpenGLView();
    if (view == nullptr || view->getWindow() == nullptr)
        return {};
    cocos2d::ccPixelRect rect;
    SDL_GL_GetDrawableSize(view->getWindow(), &rect.width, &rect.height);
    return rect;
}

// A rectangle of the window's client pixels (y downwards, from the page's
// top-left) in GL's pixels; empty without a view.
cocos2d::ccPixelRect toGLPixels(int x, int y, int width, int height) {
    const cocos2d::CCEGLView* view = cocos2d::CCEGLView::sharedOpenGLView();
    if (view == nullptr || view->getWindow() == nullptr || width <= 0 || height <= 0)
        return {};
    int originX = 0;
    int originY = 0;
    view->contentOrigin(originX, originY);
    const cocos2d::ccPixelRect window = windowRect();
    return cocos2d::ccPixelRect{originX + x, window.height - (originY + y) - height, width, height};
}

// The board's rectangle of the page (the page's game frame), wherever the
// page lies in the window, in GL's pixels.
cocos2d::ccPixelRect boardRect() {
    int boardX = 0, boardY = 0, boardWidth = 0, boardHeight = 0, windowWidth = 0, windowHeight = 0;
    cocos2d::CCApplication::getSceneDims(boardX, boardY, boardWidth, boardHeight, windowWidth,
                                         windowHeight);
    return toGLPixels(boardX, boardY, boardWidth, boardHeight);
}

// Where the popup that is up lies, a little wider; empty for none.
cocos2d::ccPixelRect popupRect() {
    if (!messageBoxShown() && !progressHudShown())
        return {};
    const LayoutRect& window = currentPopupGeometry().window;
    return toGLPixels(window.x - 2, window.y - 2, window.width + 4, window.height + 4);
}

// Whether a frame may be drawn only where it changed: the back buffer keeps
// the last frame over swaps, and the page fills the window (a window of
// another size has its surround cleared whole).
bool partsAllowed() {
    const cocos2d::CCEGLView* view = cocos2d::CCEGLView::sharedOpenGLView();
    if (view == nullptr || !view->keepsBackBuffer())
        return false;
    int originX = 0;
    int originY = 0;
    view->contentOrigin(originX, originY);
    return originX == 0 && originY == 0;
}

void scissor(const cocos2d::ccPixelRect& rect) {
    glScissor(rect.x, rect.y, rect.width, rect.height);
}

// Draws the picture inside each part: the page, the board over it in the
// board's rectangle while the game view shows (from the renderer's record
// when replay, else the scene as it stands), the popups over both.
void drawParts(PageHost* host, const std::vector<cocos2d::ccPixelRect>& parts, bool replay) {
    const bool boardShown = host != nullptr && host->gameViewShown();
    const cocos2d::ccPixelRect board = boardShown ? boardRect() : cocos2d::ccPixelRect{};
    const cocos2d::ccPixelRect popup = popupRect();
    cocos2d::CCGLRenderer* renderer = glRenderer();
    for (const cocos2d::ccPixelRect& part : parts) {
        glEnable(GL_SCISSOR_TEST);
        scissor(part);
        if (host != nullptr)
            host->drawPage();
        const cocos2d::ccPixelRect clip = part.intersected(board);
        if (!clip.empty()) {
            glEnable(GL_SCISSOR_TEST);
            scissor(clip);
            if (replay && renderer != nullptr)
                renderer->replayRecorded(clip);
            else if (cocos2d::CCDirector::hasSharedDirector())
                cocos2d::CCDirector::sharedDirector()->drawScene();
        }
        if (part.intersects(popup)) {
            glEnable(GL_SCISSOR_TEST);
            scissor(part);
            paintPopups();
        }
    }
    glDisable(GL_SCISSOR_TEST);
}

// The picture as it stands, whole: the page, the board untouched, the
// popups.
void drawWhole(PageHost* host) {
    drawParts(host, {windowRect()}, false);
}

// Runs the engine's tick, keeping what the scene draws instead of drawing
// it (nothing at all when unseen); answers where the board's picture
// changed.
cocos2d::ccFrameDamage tickBoard(cocos2d::CCApplication* app, bool unseen) {
    cocos2d::CCGLRenderer* renderer = glRenderer();
    using Mode = cocos2d::CCGLRenderer::FrameMode;
    recordShellCall("runTick");
    if (renderer == nullptr) {
        app->runTick();
        return cocos2d::ccFrameDamage{true, {}};
    }
    renderer->setFrameMode(unseen ? Mode::Skip : Mode::Record);
    app->runTick();
    renderer->setFrameMode(Mode::Draw);
    if (unseen)
        return cocos2d::ccFrameDamage{true, {}};
    cocos2d::ccFrameDamage damage = renderer->recordedDamage();
    const cocos2d::ccPixelRect board = boardRect();
    for (cocos2d::ccPixelRect& rect : damage.rects)
        rect = rect.intersected(board);
    return damage;
}

// The end of a frame in which the board does not tick (the game view is
// hidden), as the end of its tick would be. The board that left (a puzzle's
// Continue pops its scene) while the page hid the game view before the next
// tick is taken off all the same; and what the engine let go of since the
// last tick is freed now: the scene's timers and actions let go of it and its
// nodes through the autorelease pool, which only the board's tick empties,
// so a left scene with its game would otherwise outlive its pop behind the
// menus until a board shows again.
void endFrameWithoutBoard() {
    if (!cocos2d::CCDirector::hasSharedDirector())
        return;
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    if (director->isSceneLeaving())
        director->applyPendingSceneChange();
    cocos2d::CCPoolManager::sharedPoolManager()->finalize();
}

// The frame interval without the focus: 1 / "BackgroundFPSCap" (10 when
// unset).
double backgroundFrameInterval() {
    int32_t fps = 10;
    BConfig::instance().getInt(cOptBackgroundFPSCap, fps);
    if (fps <= 0)
        fps = 10;
    return 1.0 / double(fps);
}

// Cleared while the program lacks the focus: the loop then wakes only for
// its frames.
bool gWakeForEvents = true;

// The frame rate the focus asks for (see onAppDeactivated).
void setFocusFrameRate() {
    cocos2d::CCDirector::sharedDirector()->setAnimationInterval(
        gWakeForEvents ? 1.0 / 60.0 : backgroundFrameInterval());
}

// A window nobody sees has its next frame when the board's next timer
// fires (when the board shows), and at least once a cMinimisedFrameSeconds
// for what moves on every frame, never more often than without the focus.
void paceMinimisedFrames(bool boardShown) {
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    double next = cMinimisedFrameSeconds;
    if (boardShown)
        next = std::min(next, director->getScheduler()->secondsToNextTimer());
    director->setAnimationInterval(std::max(next, backgroundFrameInterval()));
}

// The most parts a frame is drawn in; more are drawn as their bounding box.
constexpr size_t cMostFrameParts = 12;

// The due frame: the board's tick while the game view shows, then the
// picture drawn where it changed (true) or not at all (false). A window
// nobody sees (minimised or hidden in the tray) draws nothing; its board
// goes on ticking and the frame after it comes back is drawn whole. What
// changed: the board's draws (see CCFrameDamage.h) and where the page
// brought a new picture (a caret's blink is a few pixels); the whole window
// when forced, asked for (input, the window system, requestRedraw), when a
// popup came, went or changed its look, or the game view came or went.
bool drawDueFrame(PageHost* host, cocos2d::CCApplication* app, bool forced) {
    const ShownState shown = shownNow(host);
    if (gAppMinimized) {
        if (shown.gameView)
            tickBoard(app, true);
        else
            endFrameWithoutBoard();
        paceMinimisedFrames(shown.gameView);
        gRedrawWanted = true;
        return false;
    }
    bool whole = forced || gRedrawWanted || shown != gLastShown;
    std::vector<cocos2d::ccPixelRect> parts;
    bool replay = false;
    if (shown.gameView) {
        const cocos2d::ccFrameDamage damage = tickBoard(app, false);
        whole = whole || damage.whole;
        parts = damage.rects;
        const cocos2d::CCGLRenderer* renderer = glRenderer();
        replay = renderer != nullptr && renderer->recordedReplayable();
    } else {
        endFrameWithoutBoard();
    }
    if (host != nullptr) {
        const SDL_Rect area = host->newPictureArea();
        const cocos2d::ccPixelRect picture =
            toGLPixels(area.x, area.y, area.w, area.h).intersected(windowRect());
        if (!picture.empty())
            parts.push_back(picture);
    }
    cocos2d::ccMergeRects(parts, cMostFrameParts);
    if (!whole && !parts.empty() && !partsAllowed())
        whole = true;
    if (whole)
        parts.assign(1, windowRect());
    if (parts.empty())
        return false;
    gRedrawWanted = false;
    gLastShown = shown;
    for (const cocos2d::ccPixelRect& part : parts)
        gDrawnPixels += part.area();
    drawParts(host, parts, replay);
    return true;
}

// The X connection of the main window, or -1 (another video driver).
int windowEventsFd() {
    if (gMainWindow == nullptr)
        return -1;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(gMainWindow, &info) != SDL_TRUE)
        return -1;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11)
        return ConnectionNumber(info.info.x11.display);
#endif
    return -1;
}

// Waits at most timeoutMs for a source of GLib's main context (the page's
// work) to be ready or, when fd is not -1, for fd to be readable. Nothing is
// dispatched here: the page's next unit of work does it.
void waitOnMainContext(int timeoutMs, int fd) {
    GMainContext* context = g_main_context_default();
    if (g_main_context_acquire(context) == FALSE) {
        SDL_Delay(Uint32(timeoutMs));
        return;
    }
    gint priority = 0;
    // A source ready already: the cycle is completed without waiting.
    if (g_main_context_prepare(context, &priority) != FALSE)
        timeoutMs = 0;
    std::vector<GPollFD> fds(8);
    gint timeout = -1;
    gint count = 0;
    while ((count = g_main_context_query(context, priority, &timeout, fds.data(),
                                         gint(fds.size()))) > gint(fds.size()))
        fds.resize(size_t(count));
    fds.resize(size_t(count));
    if (fd >= 0)
        fds.push_back(GPollFD{fd, G_IO_IN, 0});
    if (timeout < 0 || timeout > timeoutMs)
        timeout = timeoutMs;
    g_poll(fds.data(), guint(fds.size()), timeout);
    g_main_context_check(context, priority, fds.data(), count);
    g_main_context_release(context);
}

// The window an event belongs to; 0 for events of no window (the quit, a
// pushed event).
uint32_t eventWindowId(const SDL_Event& event) {
    switch (event.type) {
    case SDL_WINDOWEVENT:
        return event.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return event.key.windowID;
    case SDL_TEXTEDITING:
        return event.edit.windowID;
    case SDL_TEXTINPUT:
        return event.text.windowID;
    case SDL_MOUSEMOTION:
        return event.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return event.button.windowID;
    case SDL_MOUSEWHEEL:
        return event.wheel.windowID;
    default:
        return 0;
    }
}

bool isInput(uint32_t type) {
    switch (type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTEDITING:
    case SDL_TEXTINPUT:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
        return true;
    default:
        return false;
    }
}

// Window events after which the window's picture must be drawn again.
bool redrawsWindow(uint8_t windowEvent) {
    switch (windowEvent) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
        return true;
    default:
        return false;
    }
}

void pumpWindowEvents() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0)
        handleWindowEvent(event);
}


// The window's mouse points as points of the page and the board, which keep
// their size, centred, in a window a window manager made another size: a
// click hits what is drawn under it.
SDL_Event inContent(const SDL_Event& event) {
    const cocos2d::CCEGLView* view = cocos2d::CCEGLView::sharedOpenGLView();
    SDL_Event mapped = event;
    if (view == nullptr)
        return mapped;
    if (event.type == SDL_MOUSEMOTION)
        view->windowToContent(mapped.motion.x, mapped.motion.y);
    else if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP)
        view->windowToContent(mapped.button.x, mapped.button.y);
    return mapped;
}

} // namespace

void setBeforeSwapHandler(std::function<void()> handler) {
    gBeforeSwap = std::move(handler);
}

void runFrameTick(bool frameDue) {
    PageHost* host = pageHost();
    cocos2d::CCApplication* app = cocos2d::CCApplication::sharedApplication();
    if (app != nullptr && app->isStarted() && (app->checkRunTick() || frameDue)) {
        boost::recursive_mutex::scoped_lock lock(gameDataMutex());
        recordShellCall("frame");
        if (host != nullptr)
            host->frameDue();
        // A frame that would show what is on screen already is neither
        // drawn nor swapped.
        gFrameDrawn = drawDueFrame(host, app, frameDue);
        if (gBeforeSwap)
            gBeforeSwap();
        if (gFrameDrawn) {
            ++gDrawnFrames;
            if (cocos2d::CCEGLView* view = cocos2d::CCEGLView::sharedOpenGLView()) {
                recordShellCall("swapBuffers");
                view->swapBuffers();
            }
        }
        gFrameDrawn = false;
    }
    recordShellCall("platformCallbacks");
    SteamClient::runCallbacks();
    recordShellCall("audioUpdate");
    CocosDenshion::SimpleAudioEngine::sharedEngine()->update();
    shellSeams().bridgeUpdate();
    if (host != nullptr)
        host->doWork();
    pumpWindowEvents();
}

void requestRedraw() {
    gRedrawWanted = true;
}

void presentFrameNow() {
    cocos2d::CCApplication* app = cocos2d::CCApplication::sharedApplication();
    cocos2d::CCEGLView* view = cocos2d::CCEGLView::sharedOpenGLView();
    if (app == nullptr || !app->isStarted() || view == nullptr || !view->makeCurrent())
        return;
    boost::recursive_mutex::scoped_lock lock(gameDataMutex());
    PageHost* host = pageHost();
    recordShellCall("presentFrameNow");
    gLastShown = shownNow(host);
    drawWhole(host);
    ++gDrawnFrames;
    view->swapBuffers();
}

bool frameBeingDrawn() {
    return gFrameDrawn;
}

int drawnFrameCount() {
    return gDrawnFrames;
}

long long drawnPixelCount() {
    return gDrawnPixels;
}

void redrawForReadback() {
    cocos2d::CCApplication* app = cocos2d::CCApplication::sharedApplication();
    if (gFrameDrawn || app == nullptr || !app->isStarted())
        return;
    boost::recursive_mutex::scoped_lock lock(gameDataMutex());
    drawWhole(pageHost());
}

void waitForNextPass() {
    cocos2d::CCApplication* app = cocos2d::CCApplication::sharedApplication();
    if (app == nullptr || !app->isStarted())
        return;
    const double seconds = app->secondsToNextFrame();
    if (seconds <= 0.0)
        return;
    if (SDL_WasInit(SDL_INIT_EVENTS) != 0) {
        SDL_PumpEvents();
        if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) != SDL_FALSE)
            return;
    }
    int timeoutMs = int(std::ceil(seconds * 1000.0));
    if (gAppMinimized) {
        // Frames are far apart: the bridge's work, the page's and the
        // windows' events (the tray's among them) and the workers' results
        // wake the loop.
        timeoutMs = int(std::min<uint32_t>(uint32_t(timeoutMs), shellSeams().bridgeWorkDue()));
        waitOnMainContext(timeoutMs, windowEventsFd());
        return;
    }
    if (!gWakeForEvents) {
        SDL_Delay(Uint32(timeoutMs));
        return;
    }
    waitOnMainContext(timeoutMs, windowEventsFd());
}

void quitApplication() {
    recordShellCall("quitApplication");
    CocosDenshion::SimpleAudioEngine::end();
    recordShellCall("saveSecureStorage");
    secureStorage().save();
    if (PageHost* host = pageHost()) {
        host->parentWindowWillClose();
        host->quitMessageLoop();
    }
    shellSeams().removeTrayIcon();
    if (SDL_WasInit(SDL_INIT_EVENTS) != 0) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
    gAppRunning = false;
}

void onAppDeactivated() {
    recordShellCall("onAppDeactivated");
    muteAudio();
    gWakeForEvents = false;
    setFocusFrameRate();
}

void onAppActivated() {
    if (gAppMinimized)
        return;
    recordShellCall("onAppActivated");
    resumeAudio();
    gWakeForEvents = true;
    setFocusFrameRate();
}

void wakeMainLoop() {
    g_main_context_wakeup(g_main_context_default());
}

void handleWindowEvent(const SDL_Event& windowEvent) {
    // Only the main window's events (and those of no window) are the game's:
    // the splash window's clicks, keys and close are dropped.
    const uint32_t window = eventWindowId(windowEvent);
    if (window != 0 && gMainWindow != nullptr && window != SDL_GetWindowID(gMainWindow))
        return;
    const SDL_Event event = inContent(windowEvent);
    // A popup that is up takes the window's input.
    if (handlePopupEvent(event))
        return;
    if (event.type == SDL_QUIT) {
        if (gAppRunning)
            quitApplication();
        return;
    }
    // Input may change what the frame shows; so may the window system
    // (exposed, resized, shown again).
    if (isInput(event.type) ||
        (event.type == SDL_WINDOWEVENT && redrawsWindow(event.window.event)))
        requestRedraw();
    if (event.type == SDL_WINDOWEVENT) {
        switch (event.window.event) {
        // Focus changes also reach the page (its focus and capture).
        case SDL_WINDOWEVENT_FOCUS_LOST:
            onAppDeactivated();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            onAppActivated();
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            onMainWindowMinimized();
            return;
        case SDL_WINDOWEVENT_HIDDEN:
            gAppMinimized = true;
            return;
        // Seen again: frames at the focus's rate at once.
        case SDL_WINDOWEVENT_RESTORED:
            onMainWindowRestored();
            setFocusFrameRate();
            return;
        case SDL_WINDOWEVENT_SHOWN:
            gAppMinimized = false;
            setFocusFrameRate();
            return;
        case SDL_WINDOWEVENT_CLOSE:
            quitApplication();
            return;
        default:
            break;
        }
    }
    if (PageHost* host = pageHost())
        host->handleEvent(event);
}
