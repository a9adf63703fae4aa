#include "shell/page/BrowserPageHost.h"

#include "shell/app/AppDelegate.h"
#include "shell/app/GameDataLoad.h"
#include "shell/app/MainLoop.h"
#include "shell/app/ShellState.h"
#include "shell/bridge/CocosV8Handler.h"
#include "shell/desktop/LayoutModes.h"
#include "shell/desktop/Popup.h"

#include "content/BConfig.h"
#include "content/LocalizedStrings.h"
#include "platform/browser/ClientHandler.h"
#include "platform/browser/ClientOSRHandler.h"
#include "platform/browser/OffscreenPage.h"
#include "platform/engine/CCDirector.h"
#include "platform/render/CCEGLView.h"
#include "rules/seams/GamesList.h"
#include "scene/GameScene.h"

#include <boost/thread/recursive_mutex.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

const char* const kInterfacePage = "GameLayoutLarge.html";

// Whether the page's element at a page pixel is a control of its own.
std::string pageControlTest(int x, int y) {
    return "(function () { var e = document.elementFromPoint(" + std::to_string(x) + ", " +
           std::to_string(y) +
           "); return !!(e && e.closest && e.closest('button, a[href], input, select, textarea, "
           "label, [onclick]')); })()";
}

} // namespace

BrowserPageHost::BrowserPageHost(std::string folder) : mFolder(std::move(folder)) {}

BrowserPageHost::~BrowserPageHost() {
    shutdown();
}

bool BrowserPageHost::initialize() {
    recordShellCall("page:initialize");
    return OffscreenPage::initToolkit();
}

bool BrowserPageHost::clientExists() const {
    return mPage != nullptr && !mPageClosed;
}

void BrowserPageHost::doWork() {
    if (mPage == nullptr && !mPageClosed) {
        // The scheme's files are relative to the current folder.
        std::error_code error;
        std::filesystem::current_path(mFolder, error);
        if (error)
            std::printf("the page folder %s: %s\n", mFolder.c_str(), error.message().c_str());
        int width = 0;
        int height = 0;
        layoutWindowSize(GameScene::layoutMode(), width, height);
        mClient = std::make_unique<ClientOSRHandler>();
        mClient->setFocusElement(pageFocusElement());
        mClient->setAllowRightMouse([] { return BConfig::instance().isSet("allowRightMouse"); });
        mPage = std::make_unique<OffscreenPage>(width, height);
        mClient->setPage(mPage.get());
        mPage->setProcessGoneHandler([this](OffscreenPage::ProcessStop stop) { restartPage(stop); });
        // The news kept the menus waiting, or filled the network process:
        // its frame is blank already, our page as it was; the news is left
        // out until the next start, and the player is not bothered.
        mPage->setNewsTakenAwayHandler([](OffscreenPage::NewsTakenAway) {
            recordShellCall("newsTakenAway");
            gNewsOff = true;
        });
        // A click on the page's own buttons and links over the board is the
        // page's alone.
        mClient->setPageHitTest([this](int x, int y, std::function<void(bool)> answer) {
            if (mPage == nullptr) {
                answer(false);
                return;
            }
            mPage->evaluate(pageControlTest(x, y), [answer](const std::string& value) {
                answer(value == "true");
            });
        });
        // The page closing itself quits as the window's close does.
        mPage->setCloseHandler([] {
            if (gAppRunning)
                quitApplication();
        });
        mPage->loadInterfacePage(kInterfacePage);
    } else if (mPage != nullptr) {
        // Never a paint of the page more often than frames are drawn.
        mPage->setPaintInterval(uint32_t(
            cocos2d::CCDirector::sharedDirector()->getAnimationInterval() * 1000.0));
        mPage->pump();
        watchReadiness();
    }
    if (mWorkHandler)
        mWorkHandler();
}

void BrowserPageHost::restartPage(OffscreenPage::ProcessStop stop) {
    // A page whose process ended is loaded anew and filled again. One that
    // ends it again soon after (a news page that crashes the engine would
    // do so at every start) comes back once more as a new load, without
    // the frames a reload would restore and without the news; after that
    // it is not started again. A process that hung or outgrew its memory
    // did so by the news's scripts (ours do neither): the page comes back
    // without the news at once.
    const auto now = std::chrono::steady_clock::now();
    const bool soon = mRestarts > 0 && now - mLastRestart < kQuickStopAfterRestart;
    const bool newsAtFault = stop != OffscreenPage::ProcessStop::kCrashed && !gNewsOff;
    mLastRestart = now;
    ++mRestarts;
    if (newsAtFault) {
        pageRestartedWithoutNews(stop == OffscreenPage::ProcessStop::kHung ? cNewsHungText
                                                                          : cNewsMemoryText);
        mPage->loadInterfacePage(kInterfacePage);
    } else if (!soon) {
        pageRestarted();
        mPage->reload();
    } else if (!gNewsOff) {
        pageRestartedWithoutNews(cNewsOffText);
        mPage->loadInterfacePage(kInterfacePage);
    } else if (!mGivenUp) {
        mGivenUp = true;
        showErrorPopup(localizedString(cPageStoppedText));
    }
}

void BrowserPageHost::watchReadiness() {
    if (!mFailure.empty() || mReadyChecked)
        return;
    if (!gPageReady && !mPage->loadFailure().empty()) {
        mFailure = mPage->loadFailure();
        return;
    }
    // Script errors are read once the page's document has loaded, and again
    // once it said it was ready: either reading that finds one fails the
    // page.
    const bool loading = mPage->isLoading();
    mLoadSeen = mLoadSeen || loading;
    const bool loaded = mLoadSeen && !loading && !mLoadedChecked;
    if (!loaded && !gPageReady)
        return;
    mLoadedChecked = true;
    mReadyChecked = gPageReady;
    mPage->scriptErrors([this](const std::string& errors) {
        if (!errors.empty() && errors.rfind("error: ", 0) != 0 && mFailure.empty())
            mFailure = interfacePageAddress(kInterfacePage) + ": a script failed: " + errors;
    });
}

void BrowserPageHost::attachView(cocos2d::CCEGLView* view, int width, int height) {
    recordShellCall("page:attachView");
    if (mClient == nullptr || mPage == nullptr)
        return;
    // The board takes the event as the tick does, under the game lock: a
    // press the page let through arrives from the page's own work, outside
    // the frame, and the board's touches read the games list.
    mClient->setViewHandler([view](const SDL_Event& event) {
        boost::recursive_mutex::scoped_lock lock(gameDataMutex());
        view->handleEvent(event);
    });
    mClient->setPageGLView(view);
    mClient->createBrowserTexture(width, height);
    mPage->setViewSize(width, height);
    mPage->setPaintHandler([this](const PagePaint& paint) {
        if (mClient->takePaint(paint))
            ++mPaints;
    });
}

void BrowserPageHost::drawPage() {
    if (mClient == nullptr)
        return;
    // The loading screen is drawn by the game opening of the bridge's
    // update, not every frame.
    mClient->drawBrowserOverlay();
}

void BrowserPageHost::frameDue() {
    if (mClient != nullptr)
        mClient->rearmInputToken();
}

SDL_Rect BrowserPageHost::newPictureArea() const {
    if (mClient == nullptr)
        return {};
    const PageRect area = mClient->pendingPaintRect();
    return SDL_Rect{area.left, area.top, area.width, area.height};
}

bool BrowserPageHost::gameViewShown() const {
    return mClient != nullptr && mClient->isGameViewShown();
}

void BrowserPageHost::setGameViewShown(bool shown) {
    if (mClient != nullptr)
        mClient->setGameViewShown(shown);
}

void BrowserPageHost::showLoadingScreen() {
    if (mClient == nullptr)
        return;
    LayoutRect board;
    layoutBoardRect(GameScene::layoutMode(), board);
    mClient->setLoadingOverlayShown(true);
    mClient->showLoadingScreen(localizedString("Loading..."), appDelegate().mHeaderFont,
                               PageRect{board.x, board.y, board.width, board.height},
                               GameScene::layoutMode());
}

void BrowserPageHost::drawLoadingScreen() {
    if (mClient != nullptr)
        mClient->drawLoadingScreen();
}

void BrowserPageHost::releaseLoadingScreen() {
    if (mClient == nullptr)
        return;
    mClient->setLoadingOverlayShown(false);
    mClient->releaseLoadingScreen();
}

int BrowserPageHost::idleTier() {
    return mClient != nullptr ? mClient->getIdleTier() : 0;
}

void BrowserPageHost::repaint() {
    if (mPage != nullptr)
        mPage->requestSettledPaint();
}

void BrowserPageHost::askForPicture() {
    mPictureAsked = settledPaintCount();
    repaint();
}

bool BrowserPageHost::hasPicture() const {
    // Paints before the page laid its content out are empty.
    return mPaints > 0 && (mPictureAsked < 0 || settledPaintCount() > mPictureAsked);
}

int BrowserPageHost::settledPaintCount() const {
    return mPage != nullptr ? mPage->settledPaintCount() : 0;
}

bool BrowserPageHost::pageShown() const {
    return mPage != nullptr && !mPage->isLoading() && mPaints > 0;
}

void BrowserPageHost::evaluate(const std::string& expression,
                               std::function<void(const std::string&)> done) {
    if (mPage != nullptr)
        mPage->evaluate(expression, std::move(done));
}

void BrowserPageHost::runStatement(const std::string& statement) {
    runPageStatement(statement);
}

void BrowserPageHost::handleEvent(const SDL_Event& event) {
    if (mClient != nullptr)
        mClient->handleEvent(event);
}

std::string BrowserPageHost::loadFailure() const {
    return mFailure;
}

void BrowserPageHost::parentWindowWillClose() {
    recordShellCall("page:parentWindowWillClose");
    mPageClosed = true;
}

void BrowserPageHost::quitMessageLoop() {
    recordShellCall("page:quitMessageLoop");
}

void BrowserPageHost::shutdown() {
    if (mClient != nullptr)
        mClient->setPageGLView(nullptr);
    mPage.reset();
    mClient.reset();
}
