#include "platform/browser/OffscreenPage.h"
#include "platform/browser/OffscreenPage_news.h"

#include "platform/browser/BridgeDispatcher.h"
#include "platform/browser/ClientHandler.h"
#include "platform/browser/ExternalLink.h"
#include "platform/browser/PageProxy.h"
#include "platform/browser/PageStorage.h"
#include "platform/browser/PageUrlBound.h"
#include "platform/browser/RefusalLog.h"
#include "platform/browser/SelectionKeeper.h"

#include <SDL2/SDL.h>
#include <gio/gunixinputstream.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

std::atomic<OffscreenPage*> gOSRBrowser{nullptr};
unsigned gMemoryLimitMB = 0; // 0: the default
std::thread::id gMainThread;
std::mutex gStatementMutex;
std::vector<std::string> gStatements; // from other threads, for the next pump
// The native calls of the page heard so far (main thread).
uint64_t gBridgeCalls = 0;

// Hands a request its answer: the stream's bytes, of that length.
void finishScheme(WebKitURISchemeRequest* request, GInputStream* stream, uint64_t length,
                  int status, const std::string& mimeType) {
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, gint64(length));
    webkit_uri_scheme_response_set_status(response, guint(status),
                                          status == 200 ? "OK" : "Not Found");
    // No Access-Control-Allow-Origin: no page of another origin may read a
    // reply of the scheme.
    webkit_uri_scheme_response_set_content_type(response, mimeType.c_str());
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

void finishScheme(WebKitURISchemeRequest* request, const std::string& body, int status,
                  const std::string& mimeType) {
    GBytes* bytes = g_bytes_new(body.data(), body.size());
    finishScheme(request, g_memory_input_stream_new_from_bytes(bytes), body.size(), status,
                 mimeType);
    g_bytes_unref(bytes);
}

// The engine reads each reply's stream on the main thread, a few kilobytes
// a time: a page asking for thousands of files at once gets them a few at a
// time, so that no pass of the loop reads thousands of streams. Requests
// wait their turn in order; a reply's turn ends when the engine lets go of
// its stream.
constexpr int kMostRepliesRead = 4;
int gRepliesRead = 0;
std::deque<WebKitURISchemeRequest*> gWaitingRequests;
guint gTurnSource = 0;

void answerFileRequest(WebKitURISchemeRequest* request);

gboolean giveTurns(gpointer) {
    gTurnSource = 0;
    while (gRepliesRead < kMostRepliesRead && !gWaitingRequests.empty()) {
        WebKitURISchemeRequest* request = gWaitingRequests.front();
        gWaitingRequests.pop_front();
        answerFileRequest(request);
        g_object_unref(request);
    }
    return G_SOURCE_REMOVE;
}

void scheduleTurns() {
    if (gTurnSource == 0 && !gWaitingRequests.empty())
        gTurnSource = g_idle_add(giveTurns, nullptr);
}

// A reply of a file (or its refusal) holds a turn until its stream goes.
void finishFileReply(WebKitURISchemeRequest* request, GInputStream* stream, uint64_t length,
                     int status, const std::string& mimeType) {
    ++gRepliesRead;
    g_object_weak_ref(
        G_OBJECT(stream),
        [](gpointer, GObject*) {
            --gRepliesRead;
            scheduleTurns();
        },
        nullptr);
    finishScheme(request, stream, length, status, mimeType);
}

// The requests still waiting when the page goes are answered with an error.
void dropWaitingRequests() {
    if (gTurnSource != 0)
        g_source_remove(gTurnSource);
    gTurnSource = 0;
    for (WebKitURISchemeRequest* request : gWaitingRequests) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, "the page went");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        g_object_unref(request);
    }
    gWaitingRequests.clear();
}

// Every request of the scheme: a file, a 404 or a native call. Only our
// page's window reaches here (the scheme is local, and no other window is
// ever made). A native call is answered at once (the page waits for it); a
// file waits its turn and is not read here but streamed, its reads done off
// the main thread.
void serveScheme(WebKitURISchemeRequest* request, gpointer) {
    // No more of a URL than the bound is looked at, nor copied.
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    SchemeRequest resolved = ClientHandler::OnBeforeResourceLoad(
        std::string_view(uri, strnlen(uri, kSchemeMaxUrlBytes + 1)));
    if (!resolved.bridge) {
        gWaitingRequests.push_back(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)));
        scheduleTurns();
        return;
    }
    ++gBridgeCalls;
    const OffscreenPage* page = gOSRBrowser;
    const bool otherWindow =
        page == nullptr || webkit_uri_scheme_request_get_web_view(request) != page->webView();
    std::string secret;
    std::string origin;
    if (SoupMessageHeaders* sent = webkit_uri_scheme_request_get_http_headers(request)) {
        if (const char* value = soup_message_headers_get_one(sent, kBridgeSecretHeader))
            secret = value;
        if (const char* value = soup_message_headers_get_one(sent, "Origin"))
            origin = value;
    }
    finishScheme(request,
                 answerPageBridgeCall(BridgeCall{std::move(resolved.function),
                                                 std::move(resolved.arguments), std::move(secret),
                                                 std::move(origin), resolved.oversized,
                                                 otherWindow}),
                 200, resolved.mimeType);
}

void answerFileRequest(WebKitURISchemeRequest* request) {
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    SchemeRequest resolved = ClientHandler::OnBeforeResourceLoad(
        std::string_view(uri, strnlen(uri, kSchemeMaxUrlBytes + 1)));
    const OffscreenPage* page = gOSRBrowser;
    const bool otherWindow =
        page == nullptr || webkit_uri_scheme_request_get_web_view(request) != page->webView();
    std::string origin;
    if (SoupMessageHeaders* sent = webkit_uri_scheme_request_get_http_headers(request))
        if (const char* value = soup_message_headers_get_one(sent, "Origin"))
            origin = value;
    int descriptor = -1;
    uint64_t size = 0;
    const size_t uriLength = strnlen(uri, kSchemeMaxUrlBytes + 1);
    if (uriLength > kSchemeMaxUrlBytes || std::string_view(uri, uriLength) == kRefusedUrlAddress)
        logRefusal("page: refused a request of an address over " +
                   std::to_string(kSchemeMaxUrlBytes) + " bytes");
    else if (otherWindow)
        logRefusal("scheme: refused a request from a window other than the interface page's");
    else if (!ClientHandler::acceptsOrigin(origin))
        logRefusal("scheme: refused a request from another origin");
    else
        descriptor = ClientHandler::openSchemeFile(resolved, size);
    if (descriptor < 0) {
        finishFileReply(request, g_memory_input_stream_new(), 0, 404, resolved.mimeType);
        return;
    }
    finishFileReply(request, g_unix_input_stream_new(descriptor, TRUE), size, 200,
                    resolved.mimeType);
}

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

// Plain-HTTP requests go through the page's proxy (its port, when it
// listens); the rest go direct.
void sendWebThroughProxy(WebKitWebsiteDataManager* manager, int proxyPort) {
    if (proxyPort == 0)
        return;
    const std::string address = "http://127.0.0.1:" + std::to_string(proxyPort);
    WebKitNetworkProxySettings* proxy = webkit_network_proxy_settings_new(nullptr, nullptr);
    webkit_network_proxy_settings_add_proxy_for_scheme(proxy, "http", address.c_str());
    webkit_website_data_manager_set_network_proxy_settings(manager,
                                                           WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
    webkit_network_proxy_settings_free(proxy);
}

// The page's engine: its data and cache in the page's own folder, with no
// room for a page to store anything there (no quota at all: the interface
// needs none), no disk cache, the scheme, no downloads, plain HTTP
// through the proxy, and a bound on its web process's memory.
WebKitWebContext* newPageContext(const PageStorage& storage, int proxyPort,
                                 unsigned memoryLimitMB) {
    const std::string data = storage.dataFolder();
    const std::string cache = storage.cacheFolder();
    boundNetworkProcess();
    WebKitWebsiteDataManager* manager =
        data.empty() ? webkit_website_data_manager_new_ephemeral()
                     : WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(
                           WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", data.c_str(),
                           "base-cache-directory", cache.c_str(), "origin-storage-ratio", 0.0,
                           "total-storage-ratio", 0.0, nullptr));
    sendWebThroughProxy(manager, proxyPort);
    // A page that grows without end (the news's scripts share the process
    // with our page) is ended once it passes the bound: measured every
    // second, not the engine's default half-minute; the caches are given
    // back from a third and a half of it, as the engine does by default.
    WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(memory, memoryLimitMB);
    webkit_memory_pressure_settings_set_conservative_threshold(memory, 0.33);
    webkit_memory_pressure_settings_set_strict_threshold(memory, 0.5);
    webkit_memory_pressure_settings_set_kill_threshold(memory, 1.0);
    webkit_memory_pressure_settings_set_poll_interval(memory, OffscreenPage::kMemoryPollSeconds);
    auto* context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager",
                                                    manager, "memory-pressure-settings", memory,
                                                    nullptr));
    webkit_memory_pressure_settings_free(memory);
    g_object_unref(manager);
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    webkit_web_context_register_uri_scheme(context, kSchemeName, serveScheme, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // Local: a page of any other scheme (the news, any site) cannot load
    // the scheme's URLs at all; its requests end in its own process and
    // cost the main loop nothing. Not CORS-enabled: no other origin reads a
    // reply of the scheme (the bridge's own checks stand behind both).
    webkit_security_manager_register_uri_scheme_as_local(security, kSchemeName);
    webkit_security_manager_register_uri_scheme_as_secure(security, kSchemeName);
    // Nothing a page links to is saved to the disk.
    g_signal_connect(context, "download-started",
                     G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, gpointer) {
                         webkit_download_cancel(download);
                         logRefusal("page: refused a download");
                     }),
                     nullptr);
    return context;
}

// What no page of ours uses: what a news page could fill the disk with,
// and the script road to the desktop's clipboard.
void turnOffUnusedFeatures(WebKitSettings* settings) {
    WebKitFeatureList* features = webkit_settings_get_all_features();
    for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
        WebKitFeature* feature = webkit_feature_list_get(features, i);
        const std::string_view name = webkit_feature_get_identifier(feature);
        if (name == "ServiceWorkers" || name == "CacheAPI" || name == "IndexedDBAPI" ||
            name == "AsyncClipboardAPI")
            webkit_settings_set_feature_enabled(settings, feature, FALSE);
    }
    webkit_feature_list_unref(features);
}

// A script run at the start of each document of our page, in the given
// frames of it; pages of any other address never get it.
void addPageScript(WebKitUserContentManager* content, const char* source,
                   WebKitUserContentInjectedFrames frames) {
    const std::string pattern = interfacePageAddress("*");
    const char* const allowed[] = {pattern.c_str(), nullptr};
    WebKitUserScript* script = webkit_user_script_new(
        source, frames, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowed, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}

// The interface page's top frame only: frames (the news) and pages of any
// other address get no native road.
void addBridgeScript(WebKitUserContentManager* content) {
    addPageScript(content, bridgeUserScript().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME);
}

// Every frame of our page: addresses beyond the bound never leave it.
void addUrlBoundScript(WebKitUserContentManager* content) {
    addPageScript(content, pageUrlBoundScript().c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES);
}

// The interface page's uncaught script errors (at most 8, each "message
// (file:line)"), kept where scriptErrors reads them; the page cannot
// replace the list.
constexpr const char* kScriptErrorRecorder = R"JS((function () {
  var errors = [];
  Object.defineProperty(window, '__pageScriptErrors', { value: errors });
  window.addEventListener('error', function (event) {
    if (!(event instanceof ErrorEvent) || errors.length >= 8)
      return;
    var file = String(event.filename || '').split('/').pop();
    errors.push(String(event.message) + ' (' + file + ':' + event.lineno + ')');
  });
})();)JS";

void addScriptErrorRecorder(WebKitUserContentManager* content) {
    addPageScript(content, kScriptErrorRecorder, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME);
}

// What WebKit compiles the content rules into, for the run: a folder of
// its own under the system's temporary folder, gone with the program.
class RuleFolder {
public:
    RuleFolder() : mPath(makeRunFolder("tarnwick-rules-")) {}
    ~RuleFolder() {
        std::error_code ignored;
        if (!mPath.empty())
            std::filesystem::remove_all(mPath, ignored);
    }
    RuleFolder(const RuleFolder&) = delete;
    RuleFolder& operator=(const RuleFolder&) = delete;
    const std::string& path() const { return mPath; }

private:
    std::string mPath;
};

// A frame of any page but ours (the news, a page it framed, a blank or
// data frame one of them made) never sends a request of the scheme: the
// rule blocks it in the page's own process, before it costs the main loop
// anything. (Local, the scheme is already beyond their images, scripts and
// frames; this takes their XMLHttpRequest and fetch too. A frame's own
// navigation is left to the local rule, so that our page's frames load.)
// Compiled once, waited for.
void addSchemeRule(WebKitUserContentManager* content) {
    static const char kRules[] = R"JSON([{
  "trigger": {"url-filter": "^tarnwick:",
              "resource-type": ["image", "style-sheet", "script", "font", "raw", "fetch",
                                "svg-document", "media", "popup", "ping", "websocket", "other"],
              "if-frame-url": ["^[a-su-z]", "^t[b-z]", "^ta[a-qs-z]", "^[^a-z]"]},
  "action": {"type": "block"}
}])JSON";
    static RuleFolder folder;
    static WebKitUserContentFilter* filter = [] {
        if (folder.path().empty())
            return static_cast<WebKitUserContentFilter*>(nullptr);
        WebKitUserContentFilterStore* store =
            webkit_user_content_filter_store_new(folder.path().c_str());
        GBytes* source = g_bytes_new_static(kRules, sizeof kRules - 1);
        struct Result {
            bool done = false;
            WebKitUserContentFilter* filter = nullptr;
        } result;
        webkit_user_content_filter_store_save(
            store, "tarnwick-scheme", source, nullptr,
            [](GObject* from, GAsyncResult* answer, gpointer data) {
                auto* out = static_cast<Result*>(data);
                GError* error = nullptr;
                out->filter = webkit_user_content_filter_store_save_finish(
                    WEBKIT_USER_CONTENT_FILTER_STORE(from), answer, &error);
                if (error != nullptr) {
                    std::fprintf(stderr, "page: the content rules did not compile (%s)\n",
                                 error->message);
                    g_error_free(error);
                }
                out->done = true;
            },
            &result);
        while (!result.done)
            g_main_context_iteration(nullptr, TRUE);
        g_bytes_unref(source);
        g_object_unref(store);
        return result.filter;
    }();
    if (filter != nullptr)
        webkit_user_content_manager_add_filter(content, filter);
}

} // namespace

struct OffscreenPage::Callbacks {
    static gboolean loadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer) {
        return TRUE; // the engine's own error page is not shown
    }
    static gboolean pageLoadFailed(WebKitWebView* view, WebKitLoadEvent, gchar* uri,
                                   GError* error, gpointer self) {
        if (view != static_cast<OffscreenPage*>(self)->mView)
            return TRUE; // the spare's
        // A load that another load or a reload replaced did not fail.
        if (error != nullptr &&
            g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED))
            return TRUE;
        static_cast<OffscreenPage*>(self)->mLoadFailure =
            std::string(uri != nullptr ? uri : "") + ": " +
            (error != nullptr ? error->message : "failed");
        return TRUE; // the engine's own error page is not shown
    }
    // A page the scheme (or a server) refused loads as an empty document:
    // its status is the failure.
    static void loadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
        auto* page = static_cast<OffscreenPage*>(self);
        if (view != page->mView) {
            // The spare's blank document: its process runs.
            if (view == page->mSpareView && event == WEBKIT_LOAD_FINISHED)
                page->mSpareReady = true;
            return;
        }
        if (event != WEBKIT_LOAD_COMMITTED)
            return;
        // A document shows: its process is watched from now on.
        if (!page->mWatching) {
            page->mWatching = true;
            page->mPingOut = false;
            page->mLastAnswerUs = g_get_monotonic_time();
        }
        // Should it hang, its next process is running already. Made now,
        // while the page draws anew anyway: a view joining the page's
        // settings has the page drawn whole again.
        page->makeSpareView();
        WebKitWebResource* resource = webkit_web_view_get_main_resource(view);
        WebKitURIResponse* response =
            resource != nullptr ? webkit_web_resource_get_response(resource) : nullptr;
        const guint status = response != nullptr ? webkit_uri_response_get_status_code(response) : 0;
        if (status < 400)
            return;
        const char* uri = webkit_web_resource_get_uri(resource);
        page->mLoadFailure = std::string(uri != nullptr ? uri : "") + ": " +
                             (status == 404 ? "not found" : "refused") + " (" +
                             std::to_string(status) + ")";
    }
    static void close(WebKitWebView* view, gpointer self) {
        auto* page = static_cast<OffscreenPage*>(self);
        if (view != page->mView)
            return;
        if (page->mCloseHandler) {
            page->mCloseHandler();
            return;
        }
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
    static gboolean damaged(GtkWidget*, GdkEvent* event, gpointer self) {
        const GdkRectangle& area = event->expose.area;
        static_cast<OffscreenPage*>(self)->addDamage(area.x, area.y, area.width, area.height);
        return FALSE;
    }
    static void processGone(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                            gpointer self) {
        auto* page = static_cast<OffscreenPage*>(self);
        if (view != page->mView) {
            if (view == page->mSpareView)
                page->mSpareGone = true; // dropped at the next pump
            return;
        }
        // Ended because the network process went (it is the engine's
        // last guard on that process's memory): as beyond the bound.
        const bool networkGone = std::exchange(page->mNewsWatch->networkGone, false);
        const ProcessStop stop = page->mHung ? ProcessStop::kHung
                                 : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT || networkGone
                                     ? ProcessStop::kOutOfMemory
                                     : ProcessStop::kCrashed;
        std::fprintf(stderr, "the page's web process ended (%s)\n",
                     stop == ProcessStop::kHung                ? "it did not answer"
                     : stop == ProcessStop::kOutOfMemory       ? "out of memory"
                     : reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed"
                                                               : "ended");
        page->mHung = false;
        page->mWatching = false;
        page->mPingOut = false;
        ++page->mPingNumber;
        page->mNewsWatch->forget();
        page->forgetInputInFlight();
        // The news's doing: the spare's process, started already, shows the
        // page from now on, once this signal of the view it replaces is
        // over (at the end of the pump, which tells the handler then). A
        // crash reloads in the view it had.
        if (stop != ProcessStop::kCrashed && page->mSpareReady && !page->mSpareGone) {
            page->mStopBeforeSwap = stop;
            return;
        }
        if (page->mProcessGoneHandler)
            page->mProcessGoneHandler(stop);
    }
    // No window but the page's own is ever made: it would share the page's
    // scripts, the native road's among them. A web address a page would
    // open in a window (a link of the news) opens in the desktop's browser
    // instead, one for each of the user's clicks; any other address opens
    // nowhere.
    static GtkWidget* create(WebKitWebView*, WebKitNavigationAction* action, gpointer self) {
        WebKitURIRequest* request = webkit_navigation_action_get_request(action);
        const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
        const std::string address =
            uri != nullptr ? std::string(uri, strnlen(uri, kSchemeMaxUrlBytes + 1)) : std::string();
        if (!isOpenableLink(address)) {
            logRefusal("page: refused a window of an address that is not http or https");
            return nullptr;
        }
        auto* page = static_cast<OffscreenPage*>(self);
        if (page->takeOutsideLink(webkit_navigation_action_is_user_gesture(action) != FALSE))
            openExternalLink(address);
        return nullptr;
    }
};

_WebKitWebView* OffscreenPage::newView(_WebKitSettings* settings,
                                       _WebKitUserContentManager* content) {
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", mContext,
                                              "settings", settings, "user-content-manager",
                                              content, nullptr));
    // Ours until a window holds it.
    g_object_ref_sink(view);
    const GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view, &clear);
    g_signal_connect(view, "load-failed", G_CALLBACK(Callbacks::pageLoadFailed), this);
    g_signal_connect(view, "load-changed", G_CALLBACK(Callbacks::loadChanged), this);
    g_signal_connect(view, "close", G_CALLBACK(Callbacks::close), this);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(Callbacks::processGone), this);
    g_signal_connect(view, "create", G_CALLBACK(Callbacks::create), this);
    refusePrompts(view);
    guardDrags(view);
    return view;
}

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
    g_signal_connect(mWindow, "damage-event", G_CALLBACK(Callbacks::damaged), this);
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
