#pragma once

// The real page host: the menu page in the off-screen WebKitGTK page
// (platform/browser), drawn under the board, with its client's input rules.
//
// initialize starts the toolkit (false without a display); the first unit
// of work makes the page at the layout's window size and loads the
// interface page "html/GameLayoutLarge.html" of the base folder. Each
// further unit is the GLib work that is ready, the statements queued from
// worker threads, a paint of what of the page changed (never more often
// than frames are drawn), and the game's GL context made current again.
// Statements run on the main thread at once; from other threads they wait
// for the next unit. Before the page said it was ready (gPageReady), a
// failed or refused load of it, or an uncaught error of its scripts (read
// once its document loaded and once it said it was ready), is its
// loadFailure.
// A page whose web process ended is reloaded and filled again; one that
// ends it again within kQuickStopAfterRestart of that is loaded anew with
// the news off (gNewsOff), and one that still does is left stopped, the
// player told each time once (GameDataLoad.h). One whose process hung, or
// outgrew its memory bound, is loaded anew with the news off at once. News
// that the page took away (it kept the menus waiting, or filled the network
// process) is left out too, with nothing else changed and nothing said.
// Every window event goes to the page and, while the game view shows, to
// the engine's view as well. The page's client (the game view flag, the
// loading screen, the idle measure) is ClientOSRHandler::instance().

#include "shell/page/PageHost.h"

#include "platform/browser/OffscreenPage.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

class ClientOSRHandler;

class BrowserPageHost : public PageHost {
public:
    // How soon after a restart a page that stops again counts as stopping
    // at every start.
    static constexpr std::chrono::seconds kQuickStopAfterRestart{60};

    // folder: where html/ and data/ lie (the scheme's files are relative to
    // the current folder, which must be this one).
    explicit BrowserPageHost(std::string folder);
    ~BrowserPageHost() override;

    bool initialize() override;
    bool clientExists() const override;
    void doWork() override;
    void attachView(cocos2d::CCEGLView* view, int width, int height) override;
    void drawPage() override;
    SDL_Rect newPictureArea() const override;
    void frameDue() override;
    void askForPicture() override;
    bool hasPicture() const override;
    bool gameViewShown() const override;
    void setGameViewShown(bool shown) override;
    void showLoadingScreen() override;
    void drawLoadingScreen() override;
    void releaseLoadingScreen() override;
    int idleTier() override;
    void runStatement(const std::string& statement) override;
    void handleEvent(const SDL_Event& event) override;
    std::string loadFailure() const override;
    bool awaitsReadiness() const override { return true; }
    void parentWindowWillClose() override;
    void quitMessageLoop() override;
    void shutdown() override;

    // Called after each unit of work (the test driver's own page calls).
    void setWorkHandler(std::function<void()> handler) { mWorkHandler = std::move(handler); }
    // Whether the page finished loading and a paint of it was taken.
    bool pageShown() const;
    // A paint of the whole page asked for, changed or not, that holds
    // what the page did before the call (a picture that must hold what a
    // statement did); settledPaintCount counts it once it came.
    void repaint();
    int settledPaintCount() const;
    // Paints taken into the page texture so far.
    int paintCount() const { return mPaints; }
    // Evaluates an expression in the page; done gets its value as text at
    // a later unit of work (never without a page).
    void evaluate(const std::string& expression, std::function<void(const std::string&)> done);

private:
    // Notes the page's failure before it said it was ready: its load's, or
    // its scripts' errors.
    void watchReadiness();
    // The page's web process ended: loads it again, or not (above).
    void restartPage(OffscreenPage::ProcessStop stop);

    std::string mFolder;
    std::unique_ptr<ClientOSRHandler> mClient;
    std::unique_ptr<OffscreenPage> mPage;
    std::function<void()> mWorkHandler;
    int mPaints = 0;
    // The settled paint asked for by askForPicture (-1: none asked).
    int mPictureAsked = -1;
    bool mPageClosed = false;
    std::string mFailure;
    bool mLoadSeen = false;
    bool mLoadedChecked = false;
    bool mReadyChecked = false;
    int mRestarts = 0;
    std::chrono::steady_clock::time_point mLastRestart;
    bool mGivenUp = false;
};
