// The scheme's serving queue: each request of "tarnwick://" answered, a
// native call at once, a file streamed when its turn comes.

#include "platform/browser/OffscreenPage.h"
#include "platform/browser/OffscreenPage_internal.h"

#include "platform/browser/BridgeDispatcher.h"
#include "platform/browser/ClientHandler.h"
#include "platform/browser/PageUrlBound.h"
#include "platform/browser/RefusalLog.h"

#include <gio/gunixinputstream.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <utility>

namespace {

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

} // namespace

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

namespace {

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

} // namespace
