// The page's user scripts (the native road, the address bound, the script
// error recorder) and the content rule that keeps other frames off the
// scheme.

#include "platform/browser/OffscreenPage_internal.h"

#include "platform/browser/BridgeDispatcher.h"
#include "platform/browser/ClientHandler.h"
#include "platform/browser/PageStorage.h"
#include "platform/browser/PageUrlBound.h"

#include <webkit2/webkit2.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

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

} // namespace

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

namespace {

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

} // namespace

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
