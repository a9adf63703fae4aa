#include "shell/bridge/BridgeUpdate.h"

#include "shell/app/MainLoop.h"
#include "shell/app/ShellState.h"
#include "shell/bridge/BridgeLogin.h"
#include "shell/bridge/CocosV8Handler.h"
#include "shell/games/GameOpening.h"
#include "shell/games/KeptTurn.h"
#include "shell/games/Matchmaking.h"
#include "shell/page/GamesPageHooks.h"
#include "shell/page/PageHost.h"

#include "platform/engine/CCDirector.h"
#include "platform/render/CCEGLView.h"
#include "rules/seams/GamesList.h"
#include "service/ServiceWorkers.h"
#include "service/WebService.h"

#include "platform/browser/PageText.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace {

// Draws the frame that stays on screen while the opening blocks the main
// thread: the page, the loading screen when asked for, swapped at once.
void showOpeningFrame(CocosV8Handler& handler, int64_t gameId) {
    PageHost* host = pageHost();
    if (handler.mShowLoadingOverlay && host != nullptr)
        host->showLoadingScreen();
    if (host != nullptr)
        host->drawPage();
    runInPage("showCurrentGameEntryByGameID('" + std::to_string(gameId) + "'); ");
    if (handler.mCurrentGameID == 0)
        runInPage("$('#GameBoard').show(); cef.uiapp.showGameView();  ");
    else if (cocos2d::CCDirector::hasSharedDirector())
        cocos2d::CCDirector::sharedDirector()->viewDidAppear(false);
    runInPage("hideBoardOverlays();");
    if (handler.mShowLoadingOverlay && host != nullptr)
        host->drawLoadingScreen();
    if (cocos2d::CCEGLView* view = cocos2d::CCEGLView::sharedOpenGLView()) {
        recordShellCall("swapBuffers");
        view->swapBuffers();
    }
    // The loop's next frame draws over the loading screen.
    requestRedraw();
}

void openPendingGame(CocosV8Handler& handler, uint32_t passTime) {
    const int64_t gameId = handler.mGameToOpen;
    // Elapsed times are differences on the wrapping 32-bit clock.
    const bool fetch = handler.mFetchGameToOpen;
    handler.mFetchGameToOpen = false;
    if (uint32_t(passTime - handler.mLastGameOpenTime) <= cGameOpenInterval) {
        if (handler.mCurrentGameID != 0)
            runInPage("showCurrentGameEntryByGameID('" + std::to_string(handler.mCurrentGameID) +
                      "');");
        handler.mGameToOpen = 0;
        return;
    }
    boost::recursive_mutex::scoped_lock lock(gameDataMutex());
    showOpeningFrame(handler, gameId);
    // Reload shows the game as the service has it now: the list may not
    // have told yet that the opponent moved (a failed fetch keeps the
    // held state).
    if (fetch)
        handler.service().getGameState(gameId);
    const bool followedUp = handler.service().followUpGameStatus(gameId);
    gotoGame(handler.service(), &handler, gameId, followedUp);
    // A failed opening counts too: the next one waits from here.
    handler.mLastGameOpenTime = shellMilliseconds();
    handler.mGameToOpen = 0;
    if (handler.mShowLoadingOverlay)
        if (PageHost* host = pageHost())
            host->releaseLoadingScreen();
}

} // namespace

uint32_t gamesListPollInterval(const CocosV8Handler& handler, int idleTier) {
    if (handler.mGamesListRequested)
        return cRequestedPollInterval;
    const int doublings = std::clamp(idleTier, 0, 3) + (handler.mGamesListEnabled ? 0 : 1);
    return cBasePollInterval << doublings;
}

void CocosV8Handler::update() {
    reportUnsentChatLines(*this);
    // The service ended the login: told once, and every request waits for
    // the next login.
    if (endLoginTheServiceEnded(*this))
        return;
    // Logged out, every request waits.
    if (!mService.isLoggedIn())
        return;
    const uint32_t passTime = shellMilliseconds();
    // The shown game moved on at the service: it opens again on the newest
    // state, as its Reload does (kept until the opening interval allows,
    // where a page's request would be dropped).
    if (mShownGameMovedOn && mGameToOpen == 0 &&
        uint32_t(passTime - mLastGameOpenTime) > cGameOpenInterval) {
        mShownGameMovedOn = false;
        if (mCurrentGameID != 0) {
            mGameToOpen = mCurrentGameID;
            mShowLoadingOverlay = false;
        }
    }
    if (mGameToOpen != 0)
        openPendingGame(*this, passTime);

    PageHost* host = pageHost();
    const int idleTier = host != nullptr ? host->idleTier() : 0;
    if (uint32_t(passTime - mLastGamesListPollTime) > gamesListPollInterval(*this, idleTier)) {
        mLastGamesListPollTime = passTime;
        mGamesListRequested = false;
        // A turn kept from an ended login whose sending failed is tried
        // again at the poll's pace.
        if (hasKeptTurn())
            sendKeptTurn(*this);
        startGamesListWorker(*this);
    }

    updateMatchmaking(*this, passTime);

    if (mCurrentGameID != 0 && uint32_t(passTime - mLastChatRefreshTime) > cChatRefreshInterval) {
        gamesPageHooks().refreshChat(*this, mCurrentGameID, mForceChatRefresh);
        mForceChatRefresh = false;
        mLastChatRefreshTime = passTime;
    }

    if (mRebuildGamesList.exchange(false)) {
        gamesPageHooks().rebuildGamesList(*this);
        mLastTimeTextsTime = passTime;
    } else if (mGamesListBuilt &&
               uint32_t(passTime - mLastTimeTextsTime) > cTimeTextsInterval) {
        gamesPageHooks().refreshTimeTexts(*this);
        mLastTimeTextsTime = passTime;
    }
}

uint32_t CocosV8Handler::millisecondsToWork(uint32_t now) const {
    if (hasUnsentChatLines() || loginEndDue(*this))
        return 0;
    if (!mService.isLoggedIn())
        return cNoBridgeWork;
    if (mGameToOpen != 0 || mRebuildGamesList.load() || mMatchmakeDone.load())
        return 0;
    uint32_t next = cNoBridgeWork;
    // The update acts once more than the interval has passed.
    const auto after = [&](uint32_t last, uint32_t interval) {
        const uint32_t elapsed = now - last;
        next = std::min(next, elapsed > interval ? 0 : interval - elapsed + 1);
    };
    if (mShownGameMovedOn)
        after(mLastGameOpenTime, cGameOpenInterval);
    PageHost* host = pageHost();
    after(mLastGamesListPollTime,
          gamesListPollInterval(*this, host != nullptr ? host->idleTier() : 0));
    if (mMatchmakeRequested)
        after(mLastMatchmakeTime, cMatchmakeInterval);
    if (mCurrentGameID != 0)
        after(mLastChatRefreshTime, cChatRefreshInterval);
    if (mGamesListBuilt)
        after(mLastTimeTextsTime, cTimeTextsInterval);
    return next;
}

boost::recursive_mutex& gamesListFetchLock() {
    static boost::recursive_mutex lock;
    return lock;
}

void gamesListThreadProc(CocosV8Handler* handler, WebService& service) {
    if (!gAppRunning)
        return;
    boost::recursive_mutex::scoped_lock fetch(gamesListFetchLock());
    const int64_t shown = handler != nullptr ? handler->mCurrentGameID.load() : 0;
    if (shown != 0) {
        // The record is looked up and read under one hold of the game lock:
        // a refresh on the main thread may replace it otherwise.
        const std::string nickname = service.nickname();
        const bool myTurn = service.withGame(shown, [&](const GameRecord* record) {
            return record != nullptr && record->getLocalPlayerGameState(nickname) == cMyTurn;
        });
        if (myTurn)
            service.mProtectedGameId = shown;
    }
    service.getGameList();
    if (shown != 0)
        service.mProtectedGameId = 0;
}

int sendChatThreadProc(WebService& service, int64_t gameId, const std::string& text) {
    return service.addGameChat(gameId, text);
}

void newsThreadProc(WebService& service) {
    service.getNews();
}

bool startGamesListWorker(CocosV8Handler& handler) {
    CocosV8Handler* target = &handler;
    return handler.workers().start(
        [target](const std::atomic<bool>&) { gamesListThreadProc(target, target->service()); });
}

bool startSendChatWorker(CocosV8Handler& handler, int64_t gameId, std::string text) {
    CocosV8Handler* target = &handler;
    return handler.workers().start(
        [target, gameId, text = std::move(text)](const std::atomic<bool>&) {
            if (sendChatThreadProc(target->service(), gameId, text) != 0)
                target->noteUnsentChatLine(gameId, text);
        });
}

void CocosV8Handler::noteUnsentChatLine(int64_t gameId, std::string text) {
    const std::lock_guard lock(mUnsentChatMutex);
    mUnsentChatLines.push_back({gameId, std::move(text)});
}

std::vector<CocosV8Handler::UnsentChatLine> CocosV8Handler::takeUnsentChatLines() {
    const std::lock_guard lock(mUnsentChatMutex);
    return std::exchange(mUnsentChatLines, {});
}

bool CocosV8Handler::hasUnsentChatLines() const {
    const std::lock_guard lock(mUnsentChatMutex);
    return !mUnsentChatLines.empty();
}

void showChatLineNotSent(const std::string& text) {
    runInPage("chatNotSent(" + doubleQuotedForPage(text) + ");");
}

void reportUnsentChatLines(CocosV8Handler& handler) {
    for (const CocosV8Handler::UnsentChatLine& line : handler.takeUnsentChatLines()) {
        // The chat of the line's game shows: its line says so and the text
        // goes back to the input. Another game's line is told by a notice.
        if (line.gameId == handler.mCurrentGameID)
            showChatLineNotSent(line.text);
        else
            runInPage("locAlert('Your chat line was not sent.');");
    }
}

