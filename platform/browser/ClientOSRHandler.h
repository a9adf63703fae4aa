#pragma once

// The client of the off-screen page: the page's texture and its drawing
// under the board, the loading screen of a game opening, the user's idle
// measure, and the input rules by which SDL's events reach the page and the
// board's view.
//
// Input (handleEvent): mouse moves and wheel events reach the page at most
// once per arming of the input token, which drawBrowserOverlay arms when
// more than 66 ms passed since the last arming; wheel movement in between
// is summed and moves are dropped. A left press with Shift held starts a
// drag the page never sees (nor its release, nor a capture change); right
// buttons reach the page only while allowRightMouse says so. Clicks, keys,
// text and focus changes are never held back here (the page keeps them in
// the order made, OffscreenPage), and a held key's repeats go as key-downs
// marked as repeats. While the game view is shown
// every event also goes to the view handler, whether the page got it or not,
// but for a click that the page itself handles (its buttons and links over
// the board): with a page hit test installed, a left press and what follows
// it are held from the view until the page answers whether the point is
// one of its controls; then they go to the view in order, or, for a
// control, the press and everything up to its release never reach the view.
// An answer that has not come after 250 ms, or before the next press, is
// taken as "not a control".
//
// Frame order: drawBrowserOverlay (whole window, page texture), then the
// board drawn over it without clearing, then the swap.

#include "platform/browser/PagePixels.h"
#include "platform/browser/PageQuad.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

union SDL_Event;

namespace cocos2d {
class CCEGLView;
class CCLabelTTF;
class CCTexture2D;
} // namespace cocos2d

class PageSink;

class ClientOSRHandler {
public:
    using Clock = std::function<uint32_t()>;

    // clock: the millisecond clock (default SDL's).
    explicit ClientOSRHandler(Clock clock = {});
    ~ClientOSRHandler();
    ClientOSRHandler(const ClientOSRHandler&) = delete;
    ClientOSRHandler& operator=(const ClientOSRHandler&) = delete;

    // The one off-screen client while it lives, else null.
    static ClientOSRHandler* instance();

    // The page that input goes to; null: none (nothing is passed).
    void setPage(PageSink* page) { mPage = page; }
    // Where events go while the game view is shown (the view's own event
    // handling, CCEGLView::handleEvent).
    void setViewHandler(std::function<void(const SDL_Event&)> handler) {
        mViewHandler = std::move(handler);
    }
    // Asked on every right-button press and release.
    void setAllowRightMouse(std::function<bool()> allow) { mAllowRightMouse = std::move(allow); }
    // Asks the page whether the page pixel (x, y) is one of its own
    // controls; answer is called once with the reply, at once or later.
    using PageHitTest = std::function<void(int x, int y, std::function<void(bool control)> answer)>;
    void setPageHitTest(PageHitTest test) { mPageHitTest = std::move(test); }

    // One SDL event of the shell's queue.
    void handleEvent(const SDL_Event& event);

    void setGameViewShown(bool shown) { mGameViewShown = shown; }
    bool isGameViewShown() const { return mGameViewShown; }
    void setLoadingOverlayShown(bool shown) { mLoadingOverlayShown = shown; }
    bool isLoadingOverlayShown() const { return mLoadingOverlayShown; }
    void setFocusElement(const std::string& id) { mFocusElement = id; }

    // mLastInputTime = now.
    void noteUserActivity();
    // 0 under a minute of idleness, 1 under 5 minutes, 2 under an hour, 3.
    int getIdleTier();
    // While the game view shows: focuses mFocusElement in the page.
    void focusPageElement();
    // Arms the input token when more than 66 ms passed since the last
    // arming (the end of drawBrowserOverlay); also lets held events go to
    // the view once the page's answer is overdue.
    void rearmInputToken();

    // --- Drawing (needs a view; nothing is drawn or uploaded before) ---
    // Keeps the view and builds the page quad of the page size.
    void setPageGLView(cocos2d::CCEGLView* view);
    // (Re)creates the page texture of that size, white.
    void createBrowserTexture(int width, int height);
    // Takes a rectangle of the page as drawn anew; one of a page of another
    // size than the texture's, or reaching out of it, is skipped (false).
    // Uploaded at the next draw, with what else came since the last.
    bool takePaint(const PagePaint& paint);
    // The page's area painted since the last draw (page pixels from the
    // top-left; empty when nothing waits).
    PageRect pendingPaintRect() const { return mPaintPending ? mDirty : PageRect{}; }
    // Draws the page over the whole window, then re-arms the input token.
    void drawBrowserOverlay();
    // Builds the loading screen: image "../html/UI/LoadingScreen_Full.png"
    // of the resource root and the text in the header font, placed by the
    // board rectangle (page pixels from the top-left) and the layout mode.
    void showLoadingScreen(const std::string& text, const std::string& headerFont,
                           const PageRect& board, int layoutMode);
    // Draws the loading screen while mLoadingOverlayShown.
    void drawLoadingScreen();
    // Drops the loading screen's texture (also from the texture cache) and label.
    void releaseLoadingScreen();

    int pageWidth() const { return mPageWidth; }
    int pageHeight() const { return mPageHeight; }
    unsigned pageTexture() const { return mPageTexture; }
    const PageQuad& pageQuad() const { return mPageQuad; }
    const PageQuad& loadingQuad() const { return mLoadingQuad; }
    const PageQuad& loadingLabelQuad() const { return mLoadingLabelQuad; }
    // The loading screen's text (null without one).
    const cocos2d::CCLabelTTF* loadingLabel() const { return mLoadingLabel; }
    // The least font size the loading text shrinks to, to fit its box.
    static constexpr float cLoadingLabelSmallestSize = 16.0f;

private:
    uint32_t now() const;
    bool takeInputToken();
    void passToPage(const SDL_Event& event);
    void releaseDrawing();
    void mouseButton(int x, int y, int sdlButton, bool up);
    // The view's share of an event, through the held presses.
    void passToView(const SDL_Event& event);
    // The page answered the held press: to the view, or dropped up to its
    // release.
    void answerHeldPress(uint32_t press, bool control);
    void beginOverlayState();
    void endOverlayState();
    void drawQuad(const PageQuad& quad, unsigned texture);

    Clock mClock;
    PageSink* mPage = nullptr;
    std::function<void(const SDL_Event&)> mViewHandler;
    std::function<bool()> mAllowRightMouse;
    PageHitTest mPageHitTest;
    // The press waiting for the page's answer and the view's events after
    // it; presses are numbered so that a late answer finds its own.
    std::vector<SDL_Event> mHeldEvents;
    uint32_t mHeldPress = 0;
    uint32_t mPressCount = 0;
    uint32_t mHeldSince = 0;
    // A press the page handles: the view skips events up to its release.
    bool mSkipToRelease = false;

    bool mGameViewShown = false;
    bool mLoadingOverlayShown = false;
    bool mInputToken = false;
    int mWheelDelta = 0;
    bool mShiftDragActive = false;
    uint32_t mLastTokenTime = 0;
    uint32_t mLastInputTime = 0;
    int mIdleTier = 0;
    int mMouseX = 0;
    int mMouseY = 0;
    std::string mFocusElement;

    cocos2d::CCEGLView* mGLView = nullptr;
    int mPageWidth = -1;
    int mPageHeight = -1;
    unsigned mPageTexture = 0; // 0: none yet
    PageQuad mPageQuad{};
    PageQuad mLoadingQuad{};
    PageQuad mLoadingLabelQuad{};
    std::vector<uint8_t> mViewPixels; // the texture's rows, bottom row first
    bool mPaintPending = false;
    // The page's area painted since the last upload (the bounding box).
    PageRect mDirty{};
    cocos2d::CCTexture2D* mLoadingTexture = nullptr;
    cocos2d::CCLabelTTF* mLoadingLabel = nullptr;
};
