#include "platform/browser/OffscreenPage.h"
#include "platform/browser/OffscreenPage_internal.h"
#include "platform/browser/OffscreenPage_news.h"

#include "platform/browser/ClientHandler.h"
#include "platform/browser/PageProxy.h"
#include "platform/browser/PageStorage.h"
#include "platform/browser/RefusalLog.h"
#include "platform/browser/SelectionKeeper.h"

#include <SDL2/SDL.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

std::atomic<OffscreenPage*> gOSRBrowser{nullptr};
// The native calls of the page heard so far (main thread).
uint64_t gBridgeCalls = 0;

namespace {

unsigned gMemoryLimitMB = 0; // 0: the default
std::thread::id gMainThread;
std::mutex gStatementMutex;
std::vector<std::string> gStatements; // from other threads, for the next pump

// The game's GL context, made current again after toolkit work that may
// have made its own current behind SDL's back (SDL skips a make-current
// of the context it believes current, hence the detour through none).
class GLContextKeeper {
public:
    GLContextKeeper() : mWindow(SDL_GL_GetCurrentWindow()), mContext(SDL_GL_GetCurrentContext()) {}
    ~GLContextKeeper() {
        if (mNeeded && mWindow && mContext) {
            SDL_GL_MakeCurrent(mWindow, nullptr);
            SDL_GL_MakeCurrent(mWindow, mContext);
        }
    }
    GLContextKeeper(const GLContextKeeper&) = delete;
    GLContextKeeper& operator=(const GLContextKeeper&) = delete;
    // The toolkit did not run: the context is still the game's.
    void dismiss() { mNeeded = false; }

private:
    SDL_Window* mWindow;
    SDL_GLContext mContext;
    bool mNeeded = true;
};

} // namespace

void OffscreenPage::setMemoryLimitForNewPages(unsigned megabytes) {
    gMemoryLimitMB = megabytes;
}

bool OffscreenPage::initToolkit() {
    static const bool started = [] {
        // An off-screen page has no accessibility tree to export; without
        // this GTK opens a D-Bus session for it.
        setenv("NO_AT_BRIDGE", "1", 0);
        // Nor any settings to keep: GIO's default store would write to the
        // user's cache folder.
        setenv("GSETTINGS_BACKEND", "memory", 0);
        return gtk_init_check(nullptr, nullptr) != FALSE;
    }();
    return started;
}

OffscreenPage::OffscreenPage(int width, int height) {
    const GLContextKeeper keeper;
    gMainThread = std::this_thread::get_id();
    mNewsWatch = std::make_unique<NewsWatch>();
    mStorage = std::make_unique<PageStorage>();
    mProxy = std::make_unique<PageProxy>();
    WebKitWebContext* context =
        newPageContext(*mStorage, mProxy->port(),
                       gMemoryLimitMB != 0 ? gMemoryLimitMB : kMemoryLimitMB);
    mContext = context;

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    addUrlBoundScript(content);
    addBridgeScript(content);
    addScriptErrorRecorder(content);
    addSchemeRule(content);
    watchInputArrival(content);

    // The page comes from the scheme, and no file page is ever loaded. The
    // engine keeps the pages of a local scheme apart file by file unless
    // file pages may reach files; ours are one origin (its frames and the
    // requests of its own files among them), so they may. A page of any
    // other scheme still reaches no file and no URL of ours.
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_allow_file_access_from_file_urls(settings, TRUE);
    webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, FALSE);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    // Rendered on the processor: the pixels come back to the game's texture
    // anyway, and only software rendering tells the view which part of the
    // page changed (composited frames damage all of it).
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    turnOffUnusedFeatures(settings);
    // No page of ours takes the full screen; a site's element that took it
    // would lie over all of our menus.
    webkit_settings_set_enable_fullscreen(settings, FALSE);

    mView = newView(settings, content);
    g_object_unref(settings);
    g_object_unref(content);
    guardSelectionAndDrags();

    mWindow = gtk_offscreen_window_new();
    connectWindowDamage(mWindow, this);
    gtk_container_add(GTK_CONTAINER(mWindow), GTK_WIDGET(mView));
    g_object_unref(mView); // the window's
    mCancellable = g_cancellable_new();
    mDamage = cairo_region_create();
    setViewSize(width, height);
    gtk_widget_show_all(mWindow);
    gOSRBrowser = this;
}

OffscreenPage::~OffscreenPage() {
    const GLContextKeeper keeper;
    gOSRBrowser = nullptr;
    mPaintHandler = nullptr;
    {
        std::lock_guard<std::mutex> lock(gStatementMutex);
        gStatements.clear();
    }
    g_cancellable_cancel(G_CANCELLABLE(mCancellable));
    dropWaitingRequests();
    mSpareGone = true;
    dropRetiredViews();
    gtk_widget_destroy(mWindow);
    // Let the cancelled evaluations and the view's teardown finish.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    g_object_unref(mCancellable);
    // The engine's processes end with its context; the page's folder goes
    // after them.
    g_object_unref(mContext);
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    mProxy.reset();
    mStorage.reset();
    cairo_region_destroy(mDamage);
    if (mCanvas)
        cairo_surface_destroy(mCanvas);
}

void OffscreenPage::armOutsideLink() {
    mOutsideLinkArmed = true;
    mOutsideRefusalLogged = false;
}

bool OffscreenPage::takeOutsideLink(bool userGesture) {
    if (userGesture && mOutsideLinkArmed) {
        mOutsideLinkArmed = false;
        return true;
    }
    if (!mOutsideRefusalLogged) {
        mOutsideRefusalLogged = true;
        logRefusal(userGesture ? "page: refused the further windows of one click"
                               : "page: refused a window no click asked for");
    }
    return false;
}

void OffscreenPage::load(const std::string& url) {
    mAddressBeforeSwap.clear();
    webkit_web_view_load_uri(mView, url.c_str());
}

void OffscreenPage::loadInterfacePage(const std::string& page) {
    load(interfacePageAddress(page));
}

void OffscreenPage::reload() {
    invalidate();
    if (!mAddressBeforeSwap.empty()) {
        load(mAddressBeforeSwap);
        return;
    }
    webkit_web_view_reload(mView);
}

bool OffscreenPage::isLoading() const {
    return webkit_web_view_is_loading(mView);
}

void OffscreenPage::setPaintHandler(PaintHandler handler) {
    mPaintHandler = std::move(handler);
    invalidate();
}

void OffscreenPage::setViewSize(int width, int height) {
    invalidate();
    gtk_widget_set_size_request(GTK_WIDGET(mView), width, height);
    if (mSpareView != nullptr)
        gtk_widget_set_size_request(GTK_WIDGET(mSpareView), width, height);
    gtk_window_resize(GTK_WINDOW(mWindow), width, height);
}

void OffscreenPage::invalidate() {
    // Beyond any view's size: the paint clips it to the view's.
    addDamage(0, 0, 1 << 15, 1 << 15);
}

void OffscreenPage::addDamage(int x, int y, int width, int height) {
    const cairo_rectangle_int_t area{x, y, width, height};
    cairo_region_union_rectangle(mDamage, &area);
}

void OffscreenPage::paintDamage() {
    GtkWidget* view = GTK_WIDGET(mView);
    if (!gtk_widget_is_drawable(view))
        return; // kept until the view can draw
    // A size change not laid out yet is laid out first: the view draws
    // only at the size it was given.
    gtk_container_check_resize(GTK_CONTAINER(mWindow));
    const int width = gtk_widget_get_allocated_width(view);
    const int height = gtk_widget_get_allocated_height(view);
    const cairo_rectangle_int_t whole{0, 0, width, height};
    cairo_region_intersect_rectangle(mDamage, &whole);
    if (cairo_region_is_empty(mDamage))
        return;
    if (mCanvas == nullptr || cairo_image_surface_get_width(mCanvas) != width ||
        cairo_image_surface_get_height(mCanvas) != height) {
        if (mCanvas)
            cairo_surface_destroy(mCanvas);
        mCanvas = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    }
    // A few rectangles are painted apart; many as the one that holds them.
    constexpr int kMostRectangles = 8;
    std::vector<cairo_rectangle_int_t> areas;
    const int count = cairo_region_num_rectangles(mDamage);
    if (count > kMostRectangles) {
        areas.resize(1);
        cairo_region_get_extents(mDamage, &areas[0]);
    } else {
        areas.resize(size_t(count));
        for (int i = 0; i < count; ++i)
            cairo_region_get_rectangle(mDamage, i, &areas[size_t(i)]);
    }
    cairo_region_destroy(mDamage);
    mDamage = cairo_region_create();
    mLastPaintUs = g_get_monotonic_time();
    const int settled = mSettledWanted;
    mSettledWanted = 0;

    cairo_t* cr = cairo_create(mCanvas);
    for (const cairo_rectangle_int_t& area : areas) {
        cairo_rectangle(cr, area.x, area.y, area.width, area.height);
        cairo_clip(cr);
        // The page over nothing: its transparent parts stay so.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        gtk_widget_draw(view, cr);
        cairo_reset_clip(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(mCanvas);
    const uint8_t* pixels = cairo_image_surface_get_data(mCanvas);
    const int stride = cairo_image_surface_get_stride(mCanvas);
    for (const cairo_rectangle_int_t& area : areas)
        mPaintHandler(PagePaint{pixels + size_t(area.y) * size_t(stride) + size_t(area.x) * 4,
                                stride, PageRect{area.x, area.y, area.width, area.height}, width,
                                height});
    mSettledPaints += settled;
}

void OffscreenPage::requestSettledPaint() {
    // A frame the page rendered reaches the view before any later message
    // of the page, this reply among them. The promise runs in a world of its
    // own, out of reach of the page's scripts.
    static const char kTwoFrames[] =
        "return new Promise(function (done) {"
        "  requestAnimationFrame(function () { requestAnimationFrame(function () {"
        "    done(1); }); }); });";
    struct Ask {
        OffscreenPage* page;
        uint64_t token;
    };
    const uint64_t token = mNextSettledToken++;
    mSettledAsks.push_back(SettledAsk{token, g_get_monotonic_time()});
    webkit_web_view_call_async_javascript_function(
        mView, kTwoFrames, gssize(sizeof kTwoFrames - 1), nullptr, "tarnwick-paint", nullptr,
        G_CANCELLABLE(mCancellable),
        [](GObject* view, GAsyncResult* result, gpointer data) {
            const std::unique_ptr<Ask> ask(static_cast<Ask*>(data));
            GError* error = nullptr;
            JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
                WEBKIT_WEB_VIEW(view), result, &error);
            if (value)
                g_object_unref(value);
            if (error) {
                const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
                g_error_free(error);
                if (cancelled)
                    return; // the page is gone
            }
            ask->page->settle(ask->token);
        },
        new Ask{this, token});
}

void OffscreenPage::settle(uint64_t token) {
    const auto ask = std::find_if(mSettledAsks.begin(), mSettledAsks.end(),
                                  [token](const SettledAsk& a) { return a.token == token; });
    if (ask == mSettledAsks.end())
        return; // settled by its deadline already
    mSettledAsks.erase(ask);
    ++mSettledWanted;
    invalidate();
}

void OffscreenPage::pump() {
    GLContextKeeper keeper;
    // What is ready now, not what comes while working through it, and no
    // more than a few milliseconds of it: a page busy with many requests
    // has the rest done in the next passes.
    constexpr int64_t kWorkBudgetUs = 8000;
    constexpr int kMostDispatched = 64;
    // A page's scripts that call us one call after another (a document
    // filling in its texts as it loads, a screen shown) wait on each answer,
    // their process doing nothing else meanwhile, and the next call comes a
    // millisecond or two after it: while calls keep coming no more than
    // kCallGapUs apart, the pass goes on serving them up to kCallBurstUs,
    // instead of keeping the page waiting a frame for each (a page loaded
    // anew after its process ended makes a hundred such calls before it is
    // back). Files do not extend a pass: a page given its many images
    // sooner would only be kept at work the longer without answering.
    constexpr int64_t kCallGapUs = 5000;
    constexpr int64_t kCallBurstUs = 30000;
    constexpr int kMostDispatchedInBurst = 1024;
    const int64_t workStart = g_get_monotonic_time();
    // While a document loads, its requests and calls come one after the
    // other, each waiting for our answer to the one before: the rest of the
    // budget waits for the next, so that a frame serves several of them
    // (after a restart the page is back the sooner).
    const bool loading = webkit_web_view_is_loading(mView) != FALSE;
    uint64_t callsHeard = gBridgeCalls;
    int64_t lastCallUs = workStart - kCallGapUs;
    int dispatched = 0;
    for (;;) {
        const int64_t now = g_get_monotonic_time();
        const bool calling = now - lastCallUs < kCallGapUs;
        if (now - workStart >= (calling ? kCallBurstUs : kWorkBudgetUs) ||
            dispatched >= (calling ? kMostDispatchedInBurst : kMostDispatched))
            break;
        if (g_main_context_iteration(nullptr, FALSE) != FALSE) {
            ++dispatched;
            if (gBridgeCalls != callsHeard) {
                callsHeard = gBridgeCalls;
                lastCallUs = g_get_monotonic_time();
            }
        } else if (loading || calling) {
            g_usleep(250);
        } else {
            break;
        }
    }
    // Making the context current again is a GL call of its own: a pass
    // with no page work (a window at rest) does without.
    if (dispatched == 0)
        keeper.dismiss();
    std::vector<std::string> statements;
    {
        std::lock_guard<std::mutex> lock(gStatementMutex);
        statements.swap(gStatements);
    }
    for (const std::string& statement : statements)
        runScript(statement);
    releaseHeldInput();
    dropRetiredViews();
    watchProcess();
    if (const std::optional<ProcessStop> stop = std::exchange(mStopBeforeSwap, std::nullopt)) {
        takeSpareView();
        if (mProcessGoneHandler)
            mProcessGoneHandler(*stop);
    }
    for (uint64_t refused = mProxy->takeRefusedRedirects(); refused > 0; --refused)
        logRefusal("page: refused a site's redirect to an address that is not http or https");
    for (uint64_t refused = mProxy->takeOversizedReplies(); refused > 0; --refused)
        logRefusal("page: refused a site's reply larger than the bound");
    for (uint64_t refused = mProxy->takeLateReplies(); refused > 0; --refused)
        logRefusal("page: cut off a site's reply that took longer than the bound");
    for (uint64_t refused = mProxy->takeUndecodableReplies(); refused > 0; --refused)
        logRefusal("page: refused a site's reply in an encoding it cannot decode");
    flushRefusalLog();
    // A page that renders no frames, or whose document went (a load, a
    // reload), never answers: its settled paints are due by their deadline.
    constexpr int64_t kSettleDeadlineUs = 2'000'000;
    const int64_t now = g_get_monotonic_time();
    while (!mSettledAsks.empty() && now - mSettledAsks.front().askedUs > kSettleDeadlineUs)
        settle(mSettledAsks.front().token);
    if (mPaintHandler && !cairo_region_is_empty(mDamage) &&
        now - mLastPaintUs >= int64_t(mPaintIntervalMs) * 1000)
        paintDamage();
}

void OffscreenPage::runScript(const std::string& statement) {
    webkit_web_view_evaluate_javascript(mView, statement.c_str(), gssize(statement.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
}

void OffscreenPage::evaluate(const std::string& expression,
                             std::function<void(const std::string&)> done) {
    using Done = std::function<void(const std::string&)>;
    webkit_web_view_evaluate_javascript(
        mView, expression.c_str(), gssize(expression.size()), nullptr, nullptr,
        G_CANCELLABLE(mCancellable),
        [](GObject* view, GAsyncResult* result, gpointer data) {
            const std::unique_ptr<Done> done(static_cast<Done*>(data));
            GError* error = nullptr;
            JSCValue* value =
                webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
            std::string text;
            if (value) {
                char* chars = jsc_value_to_string(value);
                text = chars;
                g_free(chars);
                g_object_unref(value);
            } else {
                const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
                text = std::string("error: ") + error->message;
                g_error_free(error);
                if (cancelled)
                    return; // the page is gone
            }
            (*done)(text);
        },
        new Done(std::move(done)));
}

void OffscreenPage::scriptErrors(std::function<void(const std::string&)> done) {
    evaluate("(function (e) { return !e || !e.length ? '' : e[0] + (e.length > 1 ? ' (and ' + "
             "(e.length - 1) + ' more after it)' : ''); })(window.__pageScriptErrors)",
             std::move(done));
}

OffscreenPage* getOSRBrowser() {
    return gOSRBrowser;
}

void runPageStatement(const std::string& statement) {
    OffscreenPage* page = gOSRBrowser;
    if (!page)
        return;
    if (std::this_thread::get_id() == gMainThread) {
        page->runScript(statement);
        return;
    }
    std::lock_guard<std::mutex> lock(gStatementMutex);
    gStatements.push_back(statement);
}
