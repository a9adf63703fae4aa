#pragma once

// The off-screen page: a WebKitGTK web view in a GtkOffscreenWindow of the
// page's size, with a transparent background, the interface page served by
// the "tarnwick://" scheme (file pages reach no other file), console
// messages and load errors kept quiet, and the call road's script and a
// recorder of uncaught script errors at the start of the interface page's
// top frame only. The page is rendered in
// software (its pixels are read back anyway), and what of it the view drew
// anew (the offscreen window's damage) is drawn again into a page-sized
// canvas and handed to the paint handler, one rectangle at a time, no more
// often than the paint interval allows: a blinking caret costs its own few
// pixels and an unchanged page costs nothing.
//
// Everything here runs on the main thread, one unit of GLib work a pass
// (pump), after which the game's GL context is made current again, since
// the toolkit may leave its own current. Page statements from other threads
// are queued (runPageStatement) and run at the next pump.
//
// Input reaches the page in the order the player made it, a press never
// before the keys typed ahead of it, nor keys before a press
// (OffscreenPage_input.cpp). No page opens a dialog, a menu or a window of
// the engine's: password requests, file and colour choosers, context and
// drop-down menus, script dialogs, printing, permission requests,
// notifications and the full screen are refused, one log line each
// (OffscreenPage_prompts.cpp).
//
// A frame not ours (the news, what it frames) gets the keyboard only after
// the player clicked in it, writes nothing to the desktop's clipboard or
// selection, and drags nothing out of the page (OffscreenPage_guards.cpp).
// The web process is watched: one whose main thread spends the hang bound
// at work (on a processor or waiting for one) without answering, or that
// outgrows kMemoryLimitMB, is ended, and the page's process-gone handler
// says why; a spare view started meanwhile then shows the page
// (OffscreenPage_watch.cpp).
//
// The scheme's requests are served in turns (OffscreenPage_scheme.cpp);
// the page's web context and settings (OffscreenPage_context.cpp), its user
// scripts (OffscreenPage_scripts.cpp) and the view's signals
// (OffscreenPage_callbacks.cpp) have files of their own.
//
// Needs an X display (under Xvfb in tests); initToolkit says whether one
// could be opened.

#include "platform/browser/PagePixels.h"
#include "platform/browser/PageSink.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class PageProxy;
class PageStorage;
class SelectionKeeper;
struct _WebKitSettings;
struct _WebKitUserContentManager;
struct _WebKitWebContext;
struct _WebKitWebView;
struct _GtkWidget;
struct _cairo_region;
struct _cairo_surface;

class OffscreenPage : public PageSink {
public:
    // Why the page's web process ended.
    enum class ProcessStop {
        kCrashed,     // a crash, or ended from outside
        kOutOfMemory, // it grew beyond the memory bound and was ended
        kHung,        // it stopped answering and was ended
    };
    // The web process's memory bound: beyond it (measured every
    // kMemoryPollSeconds) the engine ends the process.
    static constexpr unsigned kMemoryLimitMB = 2048;
    static constexpr double kMemoryPollSeconds = 1.0;
    // How long the web process's main thread may be at work (on a
    // processor or waiting for one) without answering a ping before the
    // process is ended, by default.
    static constexpr uint32_t kHangBoundMs = 5000;
    // Why the frames not ours (the news) were taken away, the page itself
    // left as it was.
    enum class NewsTakenAway {
        kStuttered,     // our page's pings were late too long in the window
        kNetworkMemory, // the network process grew beyond its bound
    };
    // The window over which our page's late pings' waits are summed (by
    // default; it follows the hang bound), and the share of it that, waited
    // while a frame not ours is loaded, takes the news away (a page busy
    // once for 2.5 s waits less).
    static constexpr uint32_t kStutterWindowMs = 10000;
    static constexpr double kStutterShare = 0.3;
    // The network process's memory: beyond the watch's bound (resident,
    // measured every kNetworkPollMs) the news is taken away; the engine's
    // own bound on it stands above, the last guard.
    static constexpr unsigned kNetworkMemoryLimitMB = 1024;
    static constexpr unsigned kNetworkEngineLimitMB = 1536;
    static constexpr uint32_t kNetworkPollMs = 250;

    // A rectangle of the page as drawn now; its pixels are valid during
    // the call only.
    using PaintHandler = std::function<void(const PagePaint& paint)>;

    // Starts GTK once; false when there is no display.
    static bool initToolkit();

    OffscreenPage(int width, int height);
    ~OffscreenPage() override;
    OffscreenPage(const OffscreenPage&) = delete;
    OffscreenPage& operator=(const OffscreenPage&) = delete;

    // Loads a URL.
    void load(const std::string& url);
    // Loads the interface page "html/" + page of the current folder from
    // its address on the scheme (interfacePageAddress).
    void loadInterfacePage(const std::string& page);
    bool isLoading() const;
    // The last load that failed, or whose page was refused (a status of 400
    // or more): its address and the engine's reason or the status; empty
    // when none did. A load that another replaced did not fail.
    const std::string& loadFailure() const { return mLoadFailure; }
    // The first uncaught script error of the interface page's document so
    // far ("message (file:line)", and how many more came after it), given to
    // done at a later pump; empty for none.
    void scriptErrors(std::function<void(const std::string&)> done);
    // Paints go here; the whole page is painted at the next pump.
    void setPaintHandler(PaintHandler handler);
    // What the page does when its web process ends (a crash, the memory
    // bound, a hang): the view stays, blank until loaded again.
    void setProcessGoneHandler(std::function<void(ProcessStop)> handler) {
        mProcessGoneHandler = std::move(handler);
    }
    // What the page does once the news was taken away (the shell leaves it
    // out until the next start).
    void setNewsTakenAwayHandler(std::function<void(NewsTakenAway)> handler) {
        mNewsTakenAwayHandler = std::move(handler);
    }
    // How long the web process's main thread may be at work without
    // answering a ping before the process is ended (kHangBoundMs
    // unless a test changes it).
    void setHangBound(uint32_t milliseconds) { mHangBoundUs = int64_t(milliseconds) * 1000; }
    // How long a ping may wait unanswered before the process is ended
    // whatever its time at work (twelve hang bounds unless a test sets it;
    // 0 restores that).
    void setLongestWait(uint32_t milliseconds) { mLongestWaitUs = int64_t(milliseconds) * 1000; }
    // How often a spare view, its process started ahead, took the page's
    // place.
    int spareViewsTaken() const { return mSpareViewsTaken; }
    // The memory bound of pages made from now on (kMemoryLimitMB unless a
    // test lowers it); 0 restores the default.
    static void setMemoryLimitForNewPages(unsigned megabytes);
    // The watch's bound on the network process's memory for pages made
    // from now on (kNetworkMemoryLimitMB unless a test lowers it); 0
    // restores the default.
    static void setNetworkMemoryLimitForNewPages(unsigned megabytes);
    // Loads the page that was shown anew.
    void reload();
    // What the page closing itself does (default: an SDL quit event).
    void setCloseHandler(std::function<void()> handler) { mCloseHandler = std::move(handler); }

    // The GLib work that is ready (a bounded number of iterations, a few
    // milliseconds of them at most), the
    // queued statements, the paint of what was drawn anew when one is due,
    // then the game's GL context made current again (when one is current
    // to begin with and the toolkit had work).
    void pump();
    // Takes the whole page as drawn anew: it is painted at the next pump
    // that may paint, changed or not.
    void invalidate();
    // Asks for a paint of the whole page that holds everything the page did
    // before this call: once the page has rendered two more frames (the
    // view then holds the first of them), or after two seconds when it
    // renders none or its document goes (a load, a reload), the page is
    // invalidated, and the paint that follows counts for settledPaintCount
    // (once for each request it answers), whether the handler took it or
    // not. Only a page with a paint handler paints.
    void requestSettledPaint();
    int settledPaintCount() const { return mSettledPaints; }
    // The least time between two paints (0 at first).
    void setPaintInterval(uint32_t milliseconds) { mPaintIntervalMs = milliseconds; }

    // PageSink: synthesised GDK events to the view; statements.
    void sendMouseMove(int x, int y) override;
    void sendMouseButton(int x, int y, MouseButton button, bool up) override;
    void sendMouseWheel(int x, int y, int delta) override;
    void sendKey(KeyType type, int key, int modifiers, bool repeat) override;
    void sendText(const std::string& text) override;
    void sendFocus(bool focused) override;
    void sendCaptureLost() override;
    void setViewSize(int width, int height) override;
    void runScript(const std::string& statement) override;
    // Evaluates an expression in the page's main frame; done gets its value
    // as text ("error: " and the message when it threw) at a later pump,
    // never once the page is gone.
    void evaluate(const std::string& expression, std::function<void(const std::string&)> done);

    _WebKitWebView* webView() const { return mView; }

    struct Callbacks;

private:
    // A press of the user's (a button, Return, keypad Enter, Space): the
    // next window a user's gesture of the page would open may go to the
    // desktop's browser.
    void armOutsideLink();
    // Whether the window a page would open for that navigation may go to
    // the desktop's browser: only one of a user's gesture, and only the
    // first since the last press. Each press's first refusal is logged.
    bool takeOutsideLink(bool userGesture);

    // Every request of the view's page for a dialog, a menu or a window of
    // the engine's is refused.
    static void refusePrompts(_WebKitWebView* view);

    // The order of the player's input (OffscreenPage_input.cpp). Key events
    // and button events are told by the page as they arrive; the rest is
    // not counted.
    enum class InputKind { kOther, kKey, kButton };
    struct HeldInput {
        InputKind kind;
        int events; // counted events it hands the view
        std::function<void()> deliver;
    };
    // The script that tells of the page's input, and its handler.
    void watchInputArrival(_WebKitUserContentManager* content);
    // What the script told: 0 a key, 1 a press in a frame of ours, 2 a
    // press in a frame not ours, 3 a release; 11 a copy or cut refused,
    // 12 a frame not ours selected text, 13 a selection of ours, 14 a
    // drag refused, 15 a date or time picker refused, 16 a copy or cut of
    // ours, 17 a document not ours started.
    void noteInputArrived(int what);
    // A key down a frame not ours was refused (its name, as the page
    // names it): the keyboard goes back to our page and a character goes
    // there again.
    void noteKeyRefused(const std::string& key);
    // Before a key: the keyboard back in our page when a frame not ours
    // took it without the player's click in it.
    void keepKeyboardInOurPage();

    // Frames not ours leave the desktop's clipboard and selection as the
    // player had them, open no date or time picker, and drag nothing out of
    // the view (OffscreenPage_guards.cpp).
    void guardSelectionAndDrags();
    static void guardDrags(_WebKitWebView* view);
    void noteSelection(bool ours);

    // A view of the page's settings and scripts, its handlers connected,
    // in no window yet; the caller holds its one reference
    // (OffscreenPage_callbacks.cpp).
    _WebKitWebView* newView(_WebKitSettings* settings, _WebKitUserContentManager* content);
    // The spare view (OffscreenPage_watch.cpp): made, with a web process of
    // its own started by a blank document, once the page shows one; when the
    // page's process is ended as hung or beyond its memory, the spare takes
    // the page's place, so that the page loads again without waiting for a
    // process to start.
    void makeSpareView();
    bool takeSpareView();
    // Destroys the views that left the window and a spare whose process
    // went (outside their own signals).
    void dropRetiredViews();

    // The web process's watch (OffscreenPage_watch.cpp): a ping in our
    // world four times a second while a document is shown; one unanswered
    // for the hang bound ends the process.
    void watchProcess();
    void readWebProcessTimes();
    void sendPing();
    void endHungProcess();
    // The news's watch (OffscreenPage_news.cpp): our page's late pings over
    // the sliding window, and the network process's memory; either takes
    // the frames not ours away from our script world at the page's next
    // turn. A document not ours tells when it starts, and the ping's answer
    // says whether such a frame is still loaded; a
    // network process that ended has the page come back as after its web
    // process's end.
    struct NewsWatch;
    void watchNews(int64_t now, int64_t sincePump);
    void noteFramesNotOurs(bool loaded);
    void takeNewsAway(NewsTakenAway why);
    void watchNetworkProcess(int64_t now);
    // What was sent counts as arrived (the page's process went, or the
    // wait gave up on it).
    void forgetInputInFlight();
    // Whether input of that kind must wait for the other kind sent before it.
    bool mustWait(InputKind kind) const;
    // Hands the input to the view now, or behind what waits.
    void submitInput(InputKind kind, int events, std::function<void()> deliver);
    void deliverInput(InputKind kind, int events, const std::function<void()>& deliver);
    // Hands on the waiting input that may go (at each pump).
    void releaseHeldInput();

    // Adds a rectangle of the view (x, y, width, height) to what is painted next.
    void addDamage(int x, int y, int width, int height);
    // Draws what was drawn anew into the canvas and hands it over.
    void paintDamage();
    // The settled paint of that token is due (once; a late answer is not).
    void settle(uint64_t token);

    std::unique_ptr<PageStorage> mStorage; // the page's own folder
    std::unique_ptr<PageProxy> mProxy;     // its road to plain-HTTP sites
    _WebKitWebContext* mContext = nullptr;
    _WebKitWebView* mView = nullptr;
    _GtkWidget* mWindow = nullptr;
    _WebKitWebView* mSpareView = nullptr; // ours (one reference), in no window
    bool mSpareReady = false;             // its blank document loaded
    int mSpareViewsTaken = 0;
    bool mSpareGone = false;              // its process ended
    // The page's process ended while a spare was ready: the spare takes its
    // place at the end of the pump, and the handler hears why.
    std::optional<ProcessStop> mStopBeforeSwap;
    std::vector<_WebKitWebView*> mRetiredViews; // ours, out of the window
    // The address the page showed when a spare took its place: a reload
    // loads it (the spare never showed it).
    std::string mAddressBeforeSwap;
    void* mCancellable = nullptr; // GCancellable of pending evaluations
    PaintHandler mPaintHandler;
    std::function<void()> mCloseHandler;
    std::function<void(ProcessStop)> mProcessGoneHandler;
    std::function<void(NewsTakenAway)> mNewsTakenAwayHandler;
    std::unique_ptr<NewsWatch> mNewsWatch;
    std::string mLoadFailure;
    _cairo_region* mDamage = nullptr;  // drawn anew since the last paint
    _cairo_surface* mCanvas = nullptr; // page-sized, ARGB32; made on first paint
    int64_t mLastPaintUs = 0;
    uint32_t mPaintIntervalMs = 0;
    int mSettledWanted = 0; // settled paints whose frames came, not painted yet
    int mSettledPaints = 0;
    // Settled paints asked for whose frames have not come: each one's token
    // and when it was asked (monotonic microseconds).
    struct SettledAsk {
        uint64_t token;
        int64_t askedUs;
    };
    std::vector<SettledAsk> mSettledAsks;
    uint64_t mNextSettledToken = 0;
    uint32_t mButtonsDown = 0; // GDK modifier bits of held buttons
    bool mOutsideLinkArmed = false;   // a press came, no window of it yet
    bool mOutsideRefusalLogged = false; // since the last press
    std::deque<HeldInput> mHeldInput;   // in the order made
    InputKind mLastInputKind = InputKind::kOther; // of the last counted input sent
    uint64_t mInputSent = 0; // counted events handed to the view
    uint64_t mInputSeen = 0; // of those, the ones the page told of
    int64_t mInputWaitStartUs = 0; // the wait began or the page last told
    bool mLastPressForeign = false; // the player's last press was in a frame not ours
    bool mSpaceDown = false;        // Space went down; its text may arm the link
    // What the player holds on the desktop's clipboard and selection.
    std::unique_ptr<SelectionKeeper> mClipboardKeeper;
    std::unique_ptr<SelectionKeeper> mPrimaryKeeper;
    // The watch: a document shows (the process lives), a ping is out since
    // mPingSentUs, the last answer or start, the last pump.
    bool mWatching = false;
    bool mPingOut = false;
    bool mHung = false; // the process is being ended for a hang
    uint64_t mPingNumber = 0;
    int64_t mPingSentUs = 0;
    int64_t mLastAnswerUs = 0;
    int64_t mLastPumpUs = 0;
    int64_t mHangBoundUs = int64_t(kHangBoundMs) * 1000;
    int64_t mLongestWaitUs = 0; // 0: kStuckTimes hang bounds
    // The web processes' main threads since the ping was late: their time
    // on a processor and waiting for one when last read, and the time at
    // work counted (microseconds).
    struct ProcessTime {
        long pid;
        int64_t ranUs;
        int64_t waitedUs;
        int64_t spentUs;
    };
    std::vector<ProcessTime> mProcessTimes;
    bool mTimesRead = false;
    int64_t mCpuReadUs = 0;
};

// The off-screen page while it lives, else null.
OffscreenPage* getOSRBrowser();

// Runs a statement in the page: at once on the main thread, else at the
// next pump. With no page the statement is dropped.
void runPageStatement(const std::string& statement);
