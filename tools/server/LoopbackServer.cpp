#include "tools/server/LoopbackServer.h"

#include "tools/server/BoundedServer.h"
#include "tools/server/ConnectionStream.h"
#include "tools/server/ServerAccounts.h"
#include "tools/server/ServerSeed.h"

#include "service/RequestHash.h"

#include "content/settings/SettingsManager.h"

#include <httplib.h>
#include <malloc.h>
#include <sys/socket.h>

#include <charconv>
#include <functional>
#include <optional>
#include <utility>
#include <set>

namespace {

// A body's bytes at most.
constexpr size_t cMaxBodyBytes = 64u << 20;

// The parts of a form at most: the client's forms have a dozen.
constexpr size_t cMaxFormParts = 64;

// Bytes of request bodies held at once by all requests, and by one peer
// address (ConnectionLoop counts them as they arrive).
constexpr size_t cBodyBudget = 256u << 20;
constexpr size_t cBodyBudgetPerAddress = 80u << 20;
// Bytes of replies held until they are taken, all and by one address: every
// reply over cOwnReplyBytes counts (a reply of a large state not read by its
// client, or many smaller ones).
constexpr size_t cReplyBudget = 256u << 20;
constexpr size_t cReplyBudgetPerAddress = 128u << 20;
constexpr size_t cOwnReplyBytes = 64u << 10;

// A path's length at most: the longest the service has is 44 bytes. Routing
// matches the path by a regular expression, whose matching takes stack in
// proportion to the path's length.
constexpr size_t cMaxPathBytes = 256;

// Blocks of this size or more are mapped alone and given back to the
// system when freed. Smaller ones come from the allocator's arenas and are
// used again: mapping and unmapping a block takes the process's one
// address-space lock, and each page of a fresh block faults once, so
// requests of a few hundred kilobytes mapped alone, sent without pause from
// many addresses, made every other request's own page faults wait (an
// honest turn's submit took seconds).
constexpr int cMappedBlockBytes = 4 << 20;

// Has the allocator give back what a request's large blocks held once they
// are freed. glibc raises its threshold for mapping a block alone up to
// 32 MB once such a block is freed; larger blocks then come from the arena
// of the thread that asks, which keeps them after they are freed, and with a
// worker per arena the server would keep the largest request each worker
// ever served: the budgets bound what requests hold at once, not what the
// process keeps.
void giveBackLargeBlocks() {
    mallopt(M_MMAP_THRESHOLD, cMappedBlockBytes);
    mallopt(M_TRIM_THRESHOLD, 4 * cMappedBlockBytes);
}

} // namespace

// What one request's reply holds of the budget of long replies: what a
// route reserves before it reads what a long reply is built from, then the
// reply's own size until its client has taken it. A reply of cOwnReplyBytes
// or less holds nothing.
class ReplyReservation {
public:
    ReplyReservation(ByteBudget& budget, std::string address)
        : mBudget(budget), mAddress(std::move(address)) {}
    ReplyReservation(const ReplyReservation&) = delete;
    ReplyReservation& operator=(const ReplyReservation&) = delete;
    ~ReplyReservation() { mBudget.release(mAddress, mHeld); }

    // Holds at least bytes; false when the budget has not that much left.
    bool hold(size_t bytes) {
        if (bytes <= cOwnReplyBytes || bytes <= mHeld)
            return true;
        if (!mBudget.reserve(mAddress, bytes - mHeld))
            return false;
        mHeld = bytes;
        return true;
    }
    // Holds what a built reply of bytes holds until it is taken, giving
    // back what was reserved beyond it; false when the budget has not that
    // much left.
    bool settle(size_t bytes) {
        const size_t target = bytes > cOwnReplyBytes ? bytes : 0;
        if (target > mHeld)
            return hold(target);
        mBudget.release(mAddress, mHeld - target);
        mHeld = target;
        return true;
    }
    // What is held, now the caller's to give back.
    size_t handOver() { return std::exchange(mHeld, 0); }

private:
    ByteBudget& mBudget;
    std::string mAddress;
    size_t mHeld = 0;
};

namespace {

// The methods the service takes: a form is posted, a few paths are read
// with a plain GET.
bool isServedMethod(const std::string& method) {
    return method == "GET" || method == "POST";
}

// A signed request's "h" matches its identity texts and "t": the user name
// and password at login, the device id and auth key otherwise.
bool signatureMatches(const ReceivedRequest& request, const std::string& hash) {
    const std::string* time = request.field("t");
    int32_t t = 0;
    if (time == nullptr ||
        std::from_chars(time->data(), time->data() + time->size(), t).ptr !=
            time->data() + time->size() ||
        time->empty())
        return false;
    const bool login = request.path == "/Accounts/login";
    const std::string* first = request.field(login ? "username" : "device");
    const std::string* second = request.field(login ? "password" : "authKey");
    std::string expected;
    computeRequestHash(first != nullptr ? *first : std::string(),
                       second != nullptr ? *second : std::string(), t, expected);
    return expected == hash;
}

// The paths the client sends without a signature: the server clock,
// registration, the password reset, the version check, the news and the
// option text.
bool isOpenPath(std::string_view path) {
    static const std::set<std::string, std::less<>> open = {
        "Accounts/getTime",           "Accounts/registerWithNickname",
        "Accounts/requestPasswordReset", "Version/getTarnwickVersions",
        "News/getTarnwickNews",       "News/getTarnwickNewsGetLargeID",
        "News/getTarnwickGameGuide",  "Server.cfg"};
    return open.contains(path);
}

// The paths whose handlers only read: they run in a read snapshot of their
// own, beside a writer, and take no lock that a write holds (the games-list
// poll above all, which every client sends every half minute).
bool readsOnly(std::string_view path) {
    return path == "Game/getGameList" || path == "Game/getGameState" ||
           path == "Accounts/getTime";
}

} // namespace

LoopbackServer::LoopbackServer(LoopbackServerOptions options)
    : mOptions(std::move(options)), mBodies(cBodyBudget, cBodyBudgetPerAddress),
      mReplies(cReplyBudget, cReplyBudgetPerAddress) {
    addServerRoutes(mRoutes);
}

LoopbackServer::~LoopbackServer() {
    stop();
}

bool LoopbackServer::start() {
    mError.clear();
    if (!SettingsManager::instance().mInitialized && !mOptions.startWithoutContent) {
        mError = "no game content is loaded to check states with";
        return false;
    }
    const std::filesystem::path seed = mOptions.seed;
    if (!mDatabase.open(mOptions.database, mError, [&seed](ServerDatabase& database) {
            if (!seed.empty())
                applyServerSeed(database, seed);
        }))
        return false;
    // The server refuses the turn record submit: an option text that would
    // have the client send it is refused here, not handed out.
    std::string optionText;
    mDatabase.transaction([&] { optionText = mDatabase.setting("serverConfig"); });
    if (selectsTurnRecords(optionText)) {
        mError = "the setting serverConfig sets SubmitTurnVersion above 2, which selects the "
                 "turn record submit that this server refuses";
        mDatabase.close();
        return false;
    }
    mCivs = mOptions.civs;
    if (mCivs.empty())
        for (const auto& civ : SettingsManager::instance().mCivs)
            if (civ != nullptr)
                mCivs.push_back(civ->mName);
    if (!mOptions.bot.empty()) {
        mBot = std::make_unique<ServerBot>(mDatabase, mOptions.bot);
        if (!mBot->start(mError)) {
            mBot.reset();
            return false;
        }
    }

    giveBackLargeBlocks();
    ConnectionLimits limits = mOptions.limits;
    limits.maxBodyBytes = cMaxBodyBytes;
    std::function<void()> widenBacklog;
    if (!mOptions.tlsCertificate.empty() || !mOptions.tlsKey.empty()) {
        auto secure = std::make_unique<BoundedServer<httplib::SSLServer>>(
            limits, mBodies, mOptions.tlsCertificate.c_str(), mOptions.tlsKey.c_str());
        if (!secure->is_valid()) {
            mError = "cannot use the certificate " + mOptions.tlsCertificate.string() +
                     " with the key " + mOptions.tlsKey.string();
            return false;
        }
        widenBacklog = [server = secure.get()] { server->widenBacklog(); };
        mServer = std::move(secure);
    } else {
        auto plain = std::make_unique<BoundedServer<httplib::Server>>(limits, mBodies);
        widenBacklog = [server = plain.get()] { server->widenBacklog(); };
        mServer = std::move(plain);
    }
    mServer->set_payload_max_length(cMaxBodyBytes);
    // httplib's default also sets SO_REUSEPORT, which lets a second server
    // share a busy port unnoticed.
    mServer->set_socket_options([](int sock) {
        const int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // Any other method is refused before its body is read (the connection
    // loop reads none for it), and the connection closed after the reply,
    // so that the body is dropped unread. A path longer than any of the
    // service's is unknown before it is routed.
    mServer->set_pre_routing_handler(
        [](const httplib::Request& request, httplib::Response& response) {
            if (isServedMethod(request.method) && request.path.size() > cMaxPathBytes) {
                response.status = 404;
                response.set_content(xmlReply("Error", {}, "UnknownPath"), "text/xml");
                return httplib::Server::HandlerResponse::Handled;
            }
            if (isServedMethod(request.method))
                return httplib::Server::HandlerResponse::Unhandled;
            response.status = 405;
            response.set_header("Allow", "GET, POST");
            response.set_header("Connection", "close");
            response.set_content(xmlReply("Error", {}, "MethodNotAllowed"), "text/xml");
            closeAfterReply();
            return httplib::Server::HandlerResponse::Handled;
        });
    mServer->Get(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
        handle(request, response, nullptr);
    });
    mServer->Post(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response,
                                   const httplib::ContentReader& content) {
        handle(request, response, &content);
    });

    if (mOptions.port == 0)
        mPort = mServer->bind_to_any_port(mOptions.host);
    else
        mPort = mServer->bind_to_port(mOptions.host, mOptions.port) ? mOptions.port : -1;
    if (mPort <= 0) {
        mError = "cannot listen on " + mOptions.host + ":" + std::to_string(mOptions.port);
        mServer.reset();
        return false;
    }
    widenBacklog();
    {
        const std::lock_guard lock(mMutex);
        mStopping = false;
    }
    mListener = std::thread([this] { mServer->listen_after_bind(); });
    // httplib 0.11 has no wait_until_ready.
    while (!mServer->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void LoopbackServer::stop() {
    {
        const std::lock_guard lock(mMutex);
        mStopping = true;
    }
    mChanged.notify_all();
    if (mServer)
        mServer->stop();
    if (mListener.joinable())
        mListener.join();
    mServer.reset();
    mBot.reset();
}

std::string LoopbackServer::baseUrl() const {
    const bool secure = !mOptions.tlsCertificate.empty();
    return std::string(secure ? "https://" : "http://") + mOptions.host + ":" +
           std::to_string(mPort) + "/";
}

void LoopbackServer::script(const std::string& path, ScriptedReply reply) {
    const std::lock_guard lock(mMutex);
    mScripted[path].push_back(std::move(reply));
}

std::vector<ReceivedRequest> LoopbackServer::requests() const {
    const std::lock_guard lock(mMutex);
    return mRequests;
}

bool LoopbackServer::waitForRequests(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mMutex);
    return mChanged.wait_for(lock, timeout, [&] { return mRequestCount >= count; });
}

bool LoopbackServer::waitOrStop(std::chrono::milliseconds delay) {
    std::unique_lock lock(mMutex);
    return !mChanged.wait_for(lock, delay, [this] { return mStopping; });
}

void LoopbackServer::handle(const httplib::Request& request, httplib::Response& response,
                            const httplib::ContentReader* content) {
    ReceivedRequest received;
    received.method = request.method;
    received.path = request.path;
    received.peer = addressOf(request.remote_addr);
    for (const auto& [name, value] : request.headers)
        received.headers.emplace_back(name, value);

    if (content != nullptr) {
        const auto refuse = [&response](int status, std::string_view text) {
            response.status = status;
            response.set_content(xmlReply("Error", {}, text), "text/xml");
        };
        // A body over the cap, or one there was no room for, was not read
        // (whole): it is refused, and the connection closed.
        const RequestCut cut = requestCut();
        const uint64_t declared = request.get_header_value<uint64_t>("Content-Length");
        if (declared > cMaxBodyBytes || cut != RequestCut::None) {
            const bool tooLarge = declared > cMaxBodyBytes || cut == RequestCut::TooLarge;
            refuse(tooLarge ? 413 : 503, tooLarge ? "RequestTooLarge" : "ServerBusy");
            response.set_header("Connection", "close");
            closeAfterReply();
            return;
        }
        bool wellFormed = request.is_multipart_form_data();
        if (wellFormed) {
            wellFormed = (*content)(
                [&](const httplib::MultipartFormData& part) {
                    if (received.parts.size() >= cMaxFormParts)
                        return false;
                    received.parts.push_back({part.name, {}});
                    return true;
                },
                [&](const char* data, size_t length) {
                    if (received.parts.empty())
                        return false;
                    received.parts.back().value.append(data, length);
                    return true;
                });
        }
        if (!wellFormed) {
            refuse(400, "MalformedForm");
            return;
        }
    }

    // A reply scripted for the path goes to the requests in the order they
    // are recorded (a signed request only when its signature holds), so a
    // test that saw a request arrive knows which script it took.
    const std::string* signature = received.field("h");
    const bool signedWell = signature == nullptr || signatureMatches(received, *signature);
    std::optional<ScriptedReply> scripted;
    {
        const std::lock_guard lock(mMutex);
        ++mRequestCount;
        if (mOptions.keepRequests)
            mRequests.push_back(received);
        const auto queue = mScripted.find(std::string_view(received.path).substr(1));
        if (signedWell && queue != mScripted.end() && !queue->second.empty()) {
            scripted = std::move(queue->second.front());
            queue->second.pop_front();
        }
    }
    mChanged.notify_all();

    bool dropped = false;
    ReplyReservation replyHeld(mReplies, received.peer);
    ServerReply reply = signedWell ? answer(received, std::move(scripted), dropped, replyHeld)
                                   : errorReply("InvalidHash");
    if (dropped) {
        dropWithoutReply();
        return;
    }
    // A long reply is held until it has been taken: its bytes count against
    // the budget of replies until then.
    if (!replyHeld.settle(reply.body.size())) {
        reply = busyReply();
        replyHeld.settle(reply.body.size());
    }
    if (const size_t held = replyHeld.handOver(); held > 0)
        afterReply([this, peer = received.peer, held] { mReplies.release(peer, held); });
    response.status = reply.status;
    response.body = std::move(reply.body);
    replyBodyMayBeTaken(response.body);
    response.set_header("Content-Type", reply.contentType);
}

ServerReply LoopbackServer::answer(const ReceivedRequest& request,
                                   std::optional<ScriptedReply> scripted, bool& dropped,
                                   ReplyReservation& replies) {
    const std::string_view path = std::string_view(request.path).substr(1);
    if (scripted) {
        if (scripted->delay.count() > 0 && !waitOrStop(scripted->delay)) {
            dropped = true;
            return {};
        }
        dropped = scripted->dropConnection;
        return {scripted->status, std::move(scripted->body)};
    }

    const auto route = mRoutes.find(path);
    if (route == mRoutes.end())
        return {404, xmlReply("Error", {}, "UnknownPath")};
    if (const std::string* hash = request.field("h");
        (hash == nullptr || hash->empty()) && !isOpenPath(path))
        return errorReply("InvalidHash");
    // Password guesses and new accounts are paced per address, before the
    // slow hash of a password is made.
    const bool login = path == "Accounts/login";
    if (login && !mFailedLogins.take(request.peer))
        return {200, xmlReply("LoginError", {}, "TooManyAttempts")};
    if (path == "Accounts/registerWithNickname" && !mRegistrations.take(request.peer))
        return {200, xmlReply("RegisterError", {}, "TooManyAttempts")};
    ServerReply reply;
    try {
        // A new password is hashed only for a known auth key, and paced.
        const PreparedPassword password = preparePassword(
            request, mDatabase, [&] { return mPasswordChanges.take(request.peer); });
        if (login && password.mMatches)
            mFailedLogins.giveBack(request.peer);
        if (password.mPaced)
            return {200, xmlReply("RegisterError", {}, "TooManyAttempts")};
        const auto reserve = [&replies](size_t bytes) { return replies.hold(bytes); };
        if (readsOnly(path)) {
            mDatabase.readSnapshot([&](ServerDatabase& reader) {
                RouteContext context{request, reader, mBot.get(), &mCivs, &password, reserve};
                reply = route->second(context);
            });
        } else {
            RouteContext context{request, mDatabase, mBot.get(), &mCivs, &password, reserve};
            mDatabase.transaction([&] { reply = route->second(context); });
            // Read, then work without the lock, then write in a second
            // transaction (which checks that nothing moved meanwhile).
            while (reply.outside) {
                const auto then = std::exchange(reply.outside, nullptr)();
                mDatabase.transaction([&] { reply = then(context); });
            }
        }
    } catch (const std::exception& e) {
        return {500, xmlReply("Error", {}, e.what())};
    }
    if (mBot)
        mBot->wake();
    if (reply.finish) {
        const auto finish = std::move(reply.finish);
        reply.finish = nullptr;
        try {
            finish(reply);
        } catch (const std::exception& e) {
            return {500, xmlReply("Error", {}, e.what())};
        }
    }
    return reply;
}
