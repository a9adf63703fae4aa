#include "platform/browser/PageProxy.h"

#include "rules/core/NoCase.h"

#include <httplib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

namespace {

// Headers of one hop, the proxy's own, and those the proxy sets itself: not
// passed on either way. (No Accept-Encoding either: the proxy asks the site
// for the encodings it decodes, and its server encodes what the engine
// accepts.)
bool passesHop(std::string_view name) {
    static constexpr std::array<std::string_view, 15> kHop = {"Connection",
                                                              "Keep-Alive",
                                                              "Proxy-Connection",
                                                              "Proxy-Authorization",
                                                              "Proxy-Authenticate",
                                                              "TE",
                                                              "Trailer",
                                                              "Transfer-Encoding",
                                                              "Upgrade",
                                                              "Content-Length",
                                                              "Accept-Encoding",
                                                              "REMOTE_ADDR",
                                                              "REMOTE_PORT",
                                                              "LOCAL_ADDR",
                                                              "LOCAL_PORT"};
    return std::none_of(kHop.begin(), kHop.end(),
                        [name](std::string_view hop) { return equalsNoCase(name, hop); });
}

constexpr int kConnectSeconds = 5;
constexpr int kReadSeconds = 20;
// More than the engine opens to one proxy at once, so that requests that
// hang until their deadline leave the page's others a thread.
constexpr size_t kThreads = 32;

// The encodings the upstream client decodes; any other is refused, never
// passed on for the proxy's server to encode once more.
bool isDecodedEncoding(std::string_view encoding) {
    return encoding.empty() || equalsNoCase(encoding, "identity") ||
           equalsNoCase(encoding, "gzip") || equalsNoCase(encoding, "deflate") ||
           equalsNoCase(encoding, "br");
}

} // namespace

bool isWebRedirect(std::string_view location) {
    // The engine drops the blanks and controls around an address, and tabs
    // and line ends anywhere in it.
    std::string text;
    for (const char c : location)
        if (c != '\t' && c != '\n' && c != '\r')
            text += c;
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    const auto first = std::find_if_not(text.begin(), text.end(), blank);
    text.erase(text.begin(), first);
    while (!text.empty() && blank(text.back()))
        text.pop_back();
    // A scheme is what comes before a colon ahead of any slash, question
    // mark or hash; without one the address is relative.
    const size_t end = text.find_first_of(":/\\?#");
    if (end == std::string::npos || text[end] != ':')
        return true;
    const std::string_view scheme = std::string_view(text).substr(0, end);
    return equalsNoCase(scheme, "http") || equalsNoCase(scheme, "https");
}

PageProxy::PageProxy(std::chrono::milliseconds wholeReplyTime)
    : mWholeReplyTime(wholeReplyTime), mServer(std::make_unique<httplib::Server>()) {
    mServer->new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
    mServer->set_payload_max_length(kMostProxiedReplyBytes);
    mServer->set_read_timeout(kReadSeconds, 0);
    mServer->set_write_timeout(kReadSeconds, 0);
    const auto handler = [this](const httplib::Request& request, httplib::Response& reply) {
        forward(request, reply);
    };
    mServer->Get(".*", handler);
    mServer->Post(".*", handler);
    mServer->Put(".*", handler);
    mServer->Patch(".*", handler);
    mServer->Delete(".*", handler);
    mServer->Options(".*", handler);
    mPort = mServer->bind_to_any_port("127.0.0.1");
    if (mPort <= 0) {
        std::fprintf(stderr, "page: the web proxy could not listen\n");
        mPort = 0;
        return;
    }
    mThread = std::thread([this] { mServer->listen_after_bind(); });
    mWatchThread = std::thread([this] { watchDeadlines(); });
}

PageProxy::~PageProxy() {
    {
        std::lock_guard<std::mutex> lock(mUpstreamMutex);
        mStopping = true;
        for (const auto& entry : mUpstreams)
            entry.first->stop();
    }
    mUpstreamsChanged.notify_all();
    mServer->stop();
    if (mThread.joinable())
        mThread.join();
    if (mWatchThread.joinable())
        mWatchThread.join();
}

void PageProxy::watchDeadlines() {
    std::unique_lock<std::mutex> lock(mUpstreamMutex);
    while (!mStopping) {
        const auto now = std::chrono::steady_clock::now();
        auto next = std::chrono::steady_clock::time_point::max();
        for (auto& [upstream, state] : mUpstreams) {
            if (state.cut)
                continue;
            if (state.deadline <= now) {
                // Ends the read or write under way, whether of the site's
                // headers or its body.
                upstream->stop();
                state.cut = true;
            } else {
                next = std::min(next, state.deadline);
            }
        }
        mUpstreamsChanged.wait_until(lock, next);
    }
}

void PageProxy::forward(const httplib::Request& request, httplib::Response& reply) {
    reply.status = 400;
    // Only what an engine sends a proxy: "http://authority/path?query".
    constexpr std::string_view kHttp = "http://";
    const std::string_view target = request.target;
    if (target.size() <= kHttp.size() || !equalsNoCase(target.substr(0, kHttp.size()), kHttp))
        return;
    const std::string_view rest = target.substr(kHttp.size());
    const size_t pathStart = rest.find_first_of("/?#");
    const std::string_view authority = rest.substr(0, pathStart);
    if (authority.empty() || authority.find_first_of("@ \\") != std::string_view::npos)
        return;
    std::string path(pathStart == std::string_view::npos ? "/" : rest.substr(pathStart));
    if (path.front() != '/')
        path.insert(path.begin(), '/');
    path.erase(std::min(path.find('#'), path.size()));

    httplib::Client upstream("http://" + std::string(authority));
    if (!upstream.is_valid())
        return;
    upstream.set_connection_timeout(kConnectSeconds, 0);
    upstream.set_read_timeout(kReadSeconds, 0);
    upstream.set_write_timeout(kReadSeconds, 0);
    upstream.set_decompress(true);
    upstream.set_follow_location(false);

    httplib::Request out;
    out.method = request.method;
    out.path = std::move(path);
    out.body = request.body;
    for (const auto& [name, value] : request.headers)
        if (passesHop(name))
            out.headers.emplace(name, value);
    std::string body;
    bool oversized = false;
    // The body as decoded: the bound holds for what the site's compression
    // unfolds to.
    out.content_receiver = [&body, &oversized](const char* data, size_t length, uint64_t,
                                               uint64_t) {
        if (body.size() + length > kMostProxiedReplyBytes) {
            oversized = true;
            return false;
        }
        body.append(data, length);
        return true;
    };

    {
        std::lock_guard<std::mutex> lock(mUpstreamMutex);
        if (mStopping) {
            reply.status = 503;
            return;
        }
        mUpstreams[&upstream] = {std::chrono::steady_clock::now() + mWholeReplyTime, false};
    }
    mUpstreamsChanged.notify_all();
    httplib::Response answer;
    httplib::Error error = httplib::Error::Success;
    const bool answered = upstream.send(out, answer, error);
    bool late = false;
    {
        std::lock_guard<std::mutex> lock(mUpstreamMutex);
        late = mUpstreams[&upstream].cut;
        mUpstreams.erase(&upstream);
    }
    if (late) {
        ++mLateReplies;
        reply.status = 504;
        return;
    }
    if (oversized)
        ++mOversizedReplies;
    if (!answered || oversized) {
        reply.status = 502;
        return;
    }
    if (!isDecodedEncoding(answer.get_header_value("Content-Encoding"))) {
        ++mUndecodableReplies;
        reply.status = 502;
        return;
    }
    // Whatever its status, a reply with a Location out of the web is not
    // the engine's to read.
    for (size_t i = 0; i < answer.get_header_value_count("Location"); ++i)
        if (!isWebRedirect(answer.get_header_value("Location", i))) {
            ++mRefusedRedirects;
            reply.status = 403;
            return;
        }
    reply.status = answer.status;
    // The body is passed on decoded: the site's encoding goes with it.
    for (const auto& [name, value] : answer.headers)
        if (passesHop(name) && !equalsNoCase(name, "Content-Encoding"))
            reply.headers.emplace(name, value);
    reply.body = std::move(body);
}
