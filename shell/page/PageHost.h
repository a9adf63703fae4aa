#pragma once

// The page host: what the shell asks of the menu page's browser. The real
// host runs the off-screen WebKitGTK page (platform/browser); the recording
// host stands in for it with no browser at all, drawing the layout's panels
// as plain colour and keeping every statement sent to the page.

#include <SDL.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cocos2d {
class CCEGLView;
}

class PageHost {
public:
    virtual ~PageHost();

    // Start-up: the browser engine's set-up; false when it cannot start.
    virtual bool initialize() = 0;
    // Whether the page's off-screen client exists yet.
    virtual bool clientExists() const = 0;
    // One unit of the browser's work (page calls into native code run here).
    virtual void doWork() = 0;
    // Start-up: the engine's view to draw the page into, and the page
    // texture of the window's client size.
    virtual void attachView(cocos2d::CCEGLView* view, int width, int height) = 0;
    // The frame: the page's image over the whole window, before the board.
    virtual void drawPage() = 0;
    // Where the page brought a picture that the next drawPage shows (the
    // window's client pixels from the page's top-left); empty when nowhere.
    virtual SDL_Rect newPictureArea() const { return {}; }
    // Every due frame, drawn or not (a frame with nothing new is not): the
    // page's input pacing goes on, and a press on the board that waits for
    // the page's answer is let through once it waited too long.
    virtual void frameDue() {}
    // Whether the page shows the game view (the board ticks and takes input).
    // Asks for a picture of the page as it stands now (after its ready
    // handler, say), and whether it has come, for the frames to draw (a
    // host without a browser has none to wait for).
    virtual void askForPicture() {}
    virtual bool hasPicture() const { return true; }
    virtual bool gameViewShown() const = 0;
    virtual void setGameViewShown(bool shown) = 0;
    // The game opening's loading screen: built and marked shown, drawn over
    // the page, then dropped once the game opened.
    virtual void showLoadingScreen() {}
    virtual void drawLoadingScreen() {}
    virtual void releaseLoadingScreen() {}
    // What went wrong with the page before it said it loaded (the page's
    // address and the engine's reason, or its scripts' errors), empty when
    // nothing is known to have; any is fatal at once.
    virtual std::string loadFailure() const { return {}; }
    // Whether the page is to say it loaded (closeSplashScreen) within
    // cPageReadyMs of start-up; a host with no page has nothing to say.
    virtual bool awaitsReadiness() const { return false; }
    // How long the user has been idle: 0 under a minute, 1 under 5 minutes,
    // 2 under an hour, 3 longer.
    virtual int idleTier() { return 0; }
    // Runs a statement in the page's main frame; nothing waits for it.
    virtual void runStatement(const std::string& statement) = 0;
    // A window event the shell does not handle itself.
    virtual void handleEvent(const SDL_Event& event) = 0;
    // Quit: the page's parent window is about to close; the message loop
    // ends.
    virtual void parentWindowWillClose() = 0;
    virtual void quitMessageLoop() = 0;
    // Shutdown of the browser engine.
    virtual void shutdown() = 0;
};

// The installed host, or null.
PageHost* pageHost();
void setPageHost(PageHost* host);
// Runs a statement in the installed host's page; dropped without a host.
void runInPage(const std::string& statement);

// A host with no browser: every call is noted in the shell's record, every
// statement kept, the page drawn as the layout's panels in flat colours over
// a dark background, and window events passed to the engine's view while
// the game view shows. As with the real page, statements from threads other
// than the one that made the host wait for its next unit of work.
class RecordingPageHost : public PageHost {
public:
    bool initialize() override;
    bool clientExists() const override;
    void doWork() override;
    void attachView(cocos2d::CCEGLView* view, int width, int height) override;
    void drawPage() override;
    void frameDue() override { ++mFramesDue; }
    bool gameViewShown() const override { return mGameViewShown; }
    void setGameViewShown(bool shown) override { mGameViewShown = shown; }
    void showLoadingScreen() override;
    void drawLoadingScreen() override;
    void releaseLoadingScreen() override;
    int idleTier() override { return mIdleTier; }
    void runStatement(const std::string& statement) override;
    void handleEvent(const SDL_Event& event) override;
    void parentWindowWillClose() override;
    void quitMessageLoop() override;
    void shutdown() override;

    void setIdleTier(int tier) { mIdleTier = tier; }
    // Stands for a page that must say it loaded, which failed as said.
    void setAwaitsReadiness(std::string failure) {
        mAwaitsReadiness = true;
        mLoadFailure = std::move(failure);
    }
    bool awaitsReadiness() const override { return mAwaitsReadiness; }
    std::string loadFailure() const override { return mLoadFailure; }
    // The client comes into being after that many units of work (0: at
    // once).
    void setClientAfterWork(int units) { mClientAfter = units; }
    // Called within each unit of work (a page's bridge calls, in tests).
    void setWorkHandler(std::function<void()> handler) { mWorkHandler = std::move(handler); }
    // Stands for the page painting that area anew: the next drawPage shows
    // it.
    void setNewPicture(SDL_Rect area) { mNewPicture = area; }
    SDL_Rect newPictureArea() const override { return mNewPicture; }
    // Called after each drawPage.
    void setDrawHandler(std::function<void()> handler) { mDrawHandler = std::move(handler); }
    const std::vector<std::string>& statements() const { return mStatements; }
    // Every window event handed to the host.
    const std::vector<SDL_Event>& events() const { return mEvents; }
    int drawCount() const { return mDraws; }
    int workCount() const { return mWork; }
    int framesDueCount() const { return mFramesDue; }

private:
    int mFramesDue = 0;
    std::vector<std::string> mStatements;
    std::thread::id mMainThread = std::this_thread::get_id();
    std::mutex mQueueMutex;
    std::vector<std::string> mQueued; // from other threads
    std::vector<SDL_Event> mEvents;
    std::function<void()> mWorkHandler;
    std::function<void()> mDrawHandler;
    cocos2d::CCEGLView* mView = nullptr;
    int mWidth = 0;
    int mHeight = 0;
    int mClientAfter = 0;
    int mWork = 0;
    int mDraws = 0;
    bool mGameViewShown = false;
    SDL_Rect mNewPicture{};
    int mIdleTier = 0;
    bool mAwaitsReadiness = false;
    std::string mLoadFailure;
};
