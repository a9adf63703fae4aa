// The view's and the window's signals: loads, failures, a closing page,
// damage, a web process that ended, a window a page would open.

#include "platform/browser/OffscreenPage.h"
#include "platform/browser/OffscreenPage_internal.h"
#include "platform/browser/OffscreenPage_news.h"

#include "platform/browser/ClientHandler.h"
#include "platform/browser/ExternalLink.h"
#include "platform/browser/RefusalLog.h"

#include <SDL2/SDL.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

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

// The window's damage, added to the page's.
void connectWindowDamage(_GtkWidget* window, OffscreenPage* page) {
    g_signal_connect(window, "damage-event", G_CALLBACK(OffscreenPage::Callbacks::damaged), page);
}
