// Replies that break in transit, from a small server of raw sockets on
// loopback: a body shorter than its announced length, and a reply that
// stalls after its status line until the client gives up. Neither is a
// reply: each request answers its own code for no reply, and nothing the
// client holds changes (the clock offset, the login, the endpoint versions,
// the listed games and their states).

#include "LoopbackTestSupport.h"

#include "content/BConfig.h"
#include "content/RegisteredOptions.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Answers every request on its own connection: the status line, then either
// the body with a length announced 100 bytes longer and the connection
// closed, or nothing more until the client closes.
class RawReplyServer {
public:
    RawReplyServer() {
        mListener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(mListener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(mListener, 8) != 0 ||
            ::getsockname(mListener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        mPort = ntohs(address.sin_port);
        mThread = std::thread([this] { serve(); });
    }
    ~RawReplyServer() {
        mStopping = true;
        if (mThread.joinable())
            mThread.join();
        ::close(mListener);
    }

    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(mPort) + "/"; }
    // The body of every later reply, cut short; or a stall when stall is set.
    void reply(std::string body, bool stall) {
        const std::lock_guard lock(mMutex);
        mBody = std::move(body);
        mStall = stall;
    }

private:
    // Waits for fd to be readable; false when the server stops first.
    bool readable(int fd) const {
        while (!mStopping) {
            pollfd entry{fd, POLLIN, 0};
            if (::poll(&entry, 1, 20) > 0)
                return true;
        }
        return false;
    }
    // Reads the request's head and its announced body.
    void readRequest(int fd) const {
        std::string head;
        char buffer[4096];
        size_t end = std::string::npos;
        while ((end = head.find("\r\n\r\n")) == std::string::npos) {
            if (!readable(fd))
                return;
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0)
                return;
            head.append(buffer, static_cast<size_t>(got));
        }
        size_t body = 0;
        const size_t field = head.find("Content-Length: ");
        if (field != std::string::npos && field < end)
            body = std::stoul(head.substr(field + 16));
        size_t have = head.size() - end - 4;
        while (have < body && readable(fd)) {
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0)
                return;
            have += static_cast<size_t>(got);
        }
    }
    void serve() {
        while (readable(mListener)) {
            const int fd = ::accept(mListener, nullptr, nullptr);
            if (fd < 0)
                continue;
            readRequest(fd);
            std::string body;
            bool stall = false;
            {
                const std::lock_guard lock(mMutex);
                body = mBody;
                stall = mStall;
            }
            std::string out = "HTTP/1.1 200 OK\r\n";
            if (!stall)
                out += "Content-Type: text/xml\r\nContent-Length: " +
                       std::to_string(body.size() + 100) + "\r\n\r\n" + body;
            ::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
            if (stall) {
                // Until the client closes its end.
                char byte = 0;
                while (readable(fd) && ::recv(fd, &byte, 1, 0) > 0) {
                }
            }
            ::close(fd);
        }
    }

    int mListener = -1;
    int mPort = 0;
    std::thread mThread;
    std::atomic<bool> mStopping{false};
    std::mutex mMutex;
    std::string mBody;
    bool mStall = false;
};

// Lists game 5 of alice against bob, alice to move, holding "held state".
void listHeldGame(WebService& client) {
    client.setNickname("alice");
    auto record = aliceAgainstBob(5, true);
    const std::string held = "held state";
    record->setState(reinterpret_cast<const uint8_t*>(held.data()),
                     static_cast<int32_t>(held.size()));
    client.insertGame(std::move(record));
}

// The listed game 5's state and turn player, as held.
std::string heldState(WebService& client) {
    return client.withGame(5, [](GameRecord* record) {
        if (record == nullptr || record->mStateData == nullptr)
            return std::string("none");
        return std::string(reinterpret_cast<const char*>(record->mStateData.get()),
                           static_cast<size_t>(record->mStateSize)) +
               "/" + record->mCurrentTurnPlayer;
    });
}

class BrokenReplyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ServerRequest::setDefaultTimeout(300ms);
        mStore.setStoredUsername("alice");
        mStore.setStoredPassword("pw");
        mClient.setSecureStorage(&mStore);
        mClient.setClock([] { return cTestClock; });
        mClient.setDeviceIdProvider([] { return std::string("device-01"); });
        mClient.setBaseUrls(mServer.baseUrl(), mServer.baseUrl(), mServer.baseUrl(),
                            mServer.baseUrl());
        mClient.setAuthKey("auth-key-01");
        listHeldGame(mClient);
    }
    void TearDown() override {
        ServerRequest::setDefaultTimeout(ServerRequest::cDefaultTimeout);
        BConfig::instance().unset("SubmitTurnVersion");
    }

    std::string held() { return heldState(mClient); }

    RawReplyServer mServer;
    BSecureStorage mStore;
    WebService mClient;
};

const std::string cGameReply =
    "<Game id=\"5\" current_turn_player=\"bob\" play_taunt=\"0\" turn_count=\"9\">"
    "<players><player name=\"alice\" status=\"active\"/><player name=\"bob\" "
    "status=\"active\"/></players><state>bmV3IHN0YXRl</state></Game>";

} // namespace

// Each request with the reply it would take whole, cut short and stalled:
// its code for no reply, and the client's holdings as they were.
TEST_F(BrokenReplyTest, AReplyCutShortOrStalledIsNoReply) {
    const std::vector<uint8_t> state = {1, 2, 3};
    const struct {
        const char* name;
        std::string body;
        std::function<int()> request;
        int noReply;
    } rows[] = {
        {"getTime", "<root t=\"1000\"/>", [&] { return mClient.getTime(); }, 2},
        {"login",
         "<LoginSuccess r=\"7\" n=\"alice\" a=\"new-key\" home=\"1\" away=\"2\" "
         "avatar=\"AVATAR_COUNCIL_FREE|0\" t=\"1000\"/>",
         [&] { return mClient.login(); }, 99},
        {"registerWithNickname", "<RegisterSuccess a=\"new-key\"/>",
         [&] { return mClient.registerWithNickname("ann", "pw", "Ann"); }, 99},
        {"getVersions", "<root protocol=\"1039\" lowerGame=\"1\" upperGame=\"2000\"/>",
         [&] { return mClient.getVersions(); }, 99},
        {"createGame", cGameReply,
         [&] {
             int64_t id = 0;
             return mClient.createGame("bob", "orcs", state.data(), 3, id);
         },
         1},
        {"getUserRecordByNickname",
         "<player nickname=\"bob\" home_color=\"1\" away_color=\"2\" avatar=\"X|0\"/>",
         [&] {
             std::string nickname, avatar;
             int32_t home = 0, away = 0;
             return mClient.getUserRecordByNickname("bob", nickname, home, away, avatar);
         },
         1},
        {"getMyWinStatsByCiv", "<player><civs/></player>",
         [&] {
             std::vector<int64_t> wins;
             return mClient.getMyWinStatsByCiv(wins);
         },
         1},
        {"getGameState", cGameReply, [&] { return mClient.getGameState(5); }, 2},
        {"submitTurn", cGameReply,
         [&] {
             int32_t taunt = 0;
             return mClient.submitTurn(5, state.data(), 3, taunt, 4, -1, -1);
         },
         2},
        // The option text cut short is a failed fetch, not half an option table.
        {"fetchServerConfig", "SubmitTurnVersion 3\nCreateGameVersion 4\n",
         [&] { return mClient.fetchServerConfig(); }, 1},
    };
    for (const bool stall : {false, true}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (stall ? ", stalled" : ", cut short"));
            mServer.reply(row.body, stall);
            EXPECT_EQ(row.request(), row.noReply);
            EXPECT_EQ(mClient.serverTimeOffset(), 0);
            EXPECT_FALSE(mClient.isLoggedIn());
            EXPECT_EQ(mClient.authKey(), "auth-key-01");
            EXPECT_EQ(mClient.endpoint(Endpoint::SubmitTurn).mVersion, 2);
            EXPECT_EQ(mClient.endpoint(Endpoint::CreateGame).mVersion, 1);
            EXPECT_EQ(held(), "held state/alice");
            EXPECT_TRUE(mClient.withGame(9, [](GameRecord* record) { return record == nullptr; }));
        }
    }
}

// A state that is not base64 text is a reply that does not read: refused
// before the record is touched, so the held state stays and the game stays
// listed.
using BadStateReplyTest = LoopbackTest;

TEST_F(BadStateReplyTest, AStateThatIsNotBase64LeavesTheHeldStateAlone) {
    listHeldGame(mClient);
    for (const char* text : {"bmV3!!IHN0YXRl", "bmV3IHN0YXRl====", "bm=V3", "bmV3I", "\xc3\xa9"}) {
        SCOPED_TRACE(text);
        script(Endpoint::GetGameState,
               {200, std::string("<Game id=\"5\" current_turn_player=\"bob\"><state>") + text +
                         "</state></Game>"});
        EXPECT_EQ(mClient.getGameState(5), 2);
        EXPECT_EQ(heldState(mClient), "held state/alice");
    }
    // Line breaks, padding and an unpadded end read.
    for (const char* text : {"bmV3IHN0\nYXRl\n", "bmV3IHN0YXQ=", "bmV3IHN0YXQ"}) {
        SCOPED_TRACE(text);
        script(Endpoint::GetGameState,
               {200, std::string("<Game id=\"5\" current_turn_player=\"bob\"><state>") + text +
                         "</state></Game>"});
        EXPECT_EQ(mClient.getGameState(5), 0);
        EXPECT_EQ(heldState(mClient).substr(0, 7), "new sta");
    }
}
