#pragma once

// The off-screen page: a WebKitGTK web view in a GtkOffscreenWindow of the
// page's size, with a transparent background, the interface page served by
// the "tarnwick://" scheme (file pages reach no other file), console
// messages and load errors kept quiet, and the call road's script at the
// start of the interface page's top frame only. The page is drawn by
// snapshots, each to the paint handler: one is asked for when the view was
// drawn anew (the offscreen window's damage) since the last, the previous
// one has arrived and the snapshot interval has passed, so an unchanged
// page costs nothing.
//
// Everything here runs on the main thread, one unit of GLib work a pass
// (pump), after which the game's GL context is made current again, since
// the toolkit may leave its own current. Page statements from other threads
// are queued (runPageStatement) and run at the next pump.
//
// Needs an X display (under Xvfb in tests); initToolkit says whether one
// could be opened.

#include "platform/browser/PageSink.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct _WebKitWebView;
struct _GtkWidget;

class OffscreenPage : public PageSink {
public:
    // A snapshot: cairo ARGB32 pixels (premultiplied), rows top first.
    using PaintHandler =
        std::function<void(const uint8_t* argb, int width, int height, int stride)>;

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
    // The last load that failed: its address and the engine's reason;
    // empty when none did.
    const std::string& loadFailure() const { return mLoadFailure; }
    // Snapshots go here; the first is asked for at once.
    void setPaintHandler(PaintHandler handler);
    // What the page does when its web process ends (a crash, the system
    // out of memory): the view stays, blank until loaded again.
    void setProcessGoneHandler(std::function<void()> handler) {
        mProcessGoneHandler = std::move(handler);
    }
    // Loads the page that was shown anew.
    void reload();
    // What the page closing itself does (default: an SDL quit event).
    void setCloseHandler(std::function<void()> handler) { mCloseHandler = std::move(handler); }
    // The screen rectangle popups of the page are centred over.
    void setPopupParent(int left, int top, int right, int bottom);

    // The GLib work that is ready (a bounded number of iterations), the
    // queued statements, a snapshot when one is due, then the game's GL
    // context made current again (when one is current to begin with).
    void pump();
    // Takes the page as drawn anew: a snapshot comes at the next pump that
    // may take one, changed or not.
    void invalidate() { mDamaged = true; }
    // The least time between two snapshots (0 at first).
    void setSnapshotInterval(uint32_t milliseconds) { mSnapshotIntervalMs = milliseconds; }
    // Snapshots asked for so far.
    int snapshotCount() const { return mSnapshots; }

    // PageSink: synthesised GDK events to the view; statements.
    void sendMouseMove(int x, int y) override;
    void sendMouseButton(int x, int y, MouseButton button, bool up) override;
    void sendMouseWheel(int x, int y, int delta) override;
    void sendKey(KeyType type, int key, int modifiers) override;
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
    void requestSnapshot();
    void finishSnapshot(void* surface);

    _WebKitWebView* mView = nullptr;
    _GtkWidget* mWindow = nullptr;
    void* mCancellable = nullptr; // GCancellable of pending snapshots
    PaintHandler mPaintHandler;
    std::function<void()> mCloseHandler;
    std::function<void()> mProcessGoneHandler;
    std::string mLoadFailure;
    bool mSnapshotPending = false;
    bool mDamaged = true; // drawn anew since the last snapshot was asked for
    int64_t mLastSnapshotUs = 0;
    uint32_t mSnapshotIntervalMs = 0;
    int mSnapshots = 0;
    int mPopupParent[4] = {0, 0, 0, 0};
    uint32_t mButtonsDown = 0; // GDK modifier bits of held buttons
};

// The off-screen page while it lives, else null.
OffscreenPage* getOSRBrowser();

// Runs a statement in the page: at once on the main thread, else at the
// next pump. With no page the statement is dropped.
void runPageStatement(const std::string& statement);
