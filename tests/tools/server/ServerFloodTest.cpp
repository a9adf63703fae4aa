// What one player piles up against a running server on 127.0.0.1: chat
// lines without end in a game, accounts by the hundred, password guesses.
// Each is bounded, and the players of other addresses (127.0.0.1 against an
// attacker's 127.0.0.2) are not held back by it.

#include "RawConnectionSupport.h"
#include "ServerTestSupport.h"
#include "ServiceClientSupport.h"

namespace {

class ServerFloodTest : public ServerFolderTest {
protected:
    void SetUp() override {
        ServerFolderTest::SetUp();
        mServer = startSeededServer(cAliceAndBobSeed);
        ASSERT_NE(mServer, nullptr);
    }
    // A login as the client signs it, from source: the reply's root/text.
    std::string login(const std::string& name, const std::string& password,
                      const char* source) const {
        std::string hash;
        computeRequestHash(name, password, 77, hash);
        const RawReply reply = rawExchange(
            mServer->port(),
            postText("Accounts/login", multipartBody({{"username", name},
                                                      {"password", password},
                                                      {"device", "device-01"},
                                                      {"ver", "1"},
                                                      {"t", "77"},
                                                      {"h", hash}})),
            source);
        const ServiceReplyText text = readReply(reply.body);
        return text.mRoot + "/" + text.mText;
    }
    std::string registration(const std::string& name, const char* source) const {
        const RawReply reply =
            rawExchange(mServer->port(),
                        postText("Accounts/registerWithNickname",
                                 multipartBody({{"reqUsername", name + "@example.org"},
                                                {"password", "pw-" + name},
                                                {"nickname", name},
                                                {"reqDevice", "device-01"},
                                                {"ver", "1"}})),
                        source);
        return readReply(reply.body).mRoot;
    }

    std::unique_ptr<LoopbackServer> mServer;
};

} // namespace

// A game keeps its 200 newest lines: Alice's 230 long lines leave Bob a
// chat of the last 200, newest first.
TEST_F(ServerFloodTest, AGameKeepsItsNewestChatLines) {
    ServiceClient alice(mServer->baseUrl());
    ServiceClient bob(mServer->baseUrl());
    ASSERT_TRUE(alice.login("alice", "pw"));
    ASSERT_TRUE(bob.login("bob", "pw"));
    for (int i = 0; i < 230; ++i) {
        std::string line = "line " + std::to_string(i) + " ";
        line.resize(1024, '&');
        ASSERT_EQ(alice.post("Chat/addGameChat", {{"gameid", "1"}, {"chat", line}}).mRoot,
                  "Success");
    }
    const std::unique_ptr<GameRecord> game =
        bob.post("Chat/getGameChats", {{"gameID", "1"}}).game("Bob");
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->mChats.size(), 200u);
    EXPECT_EQ(game->mChats.front()->mText.rfind("line 229 &", 0), 0u);
    EXPECT_EQ(game->mChats.back()->mText.rfind("line 30 &", 0), 0u);
    EXPECT_EQ(game->mChats.back()->mText.size(), 1024u);
}

// Password guesses from one address: ten wrong ones are answered as wrong,
// then every login from there is refused for a while, the right password
// too, while the same player logs in from another address; logins that
// succeed are not counted.
TEST_F(ServerFloodTest, PasswordGuessesFromOneAddressArePaced) {
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(login("bob", "pw", "127.0.0.3"), "LoginSuccess/") << i;
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(login("alice", "guess" + std::to_string(i), "127.0.0.2"),
                  "LoginError/InvalidPassword")
            << i;
    EXPECT_EQ(login("alice", "guess10", "127.0.0.2"), "LoginError/TooManyAttempts");
    EXPECT_EQ(login("alice", "pw", "127.0.0.2"), "LoginError/TooManyAttempts");
    EXPECT_EQ(login("alice", "pw", "127.0.0.1"), "LoginSuccess/");
    EXPECT_EQ(login("nobody", "pw", "127.0.0.1"), "LoginError/InvalidPassword");
}

// Registrations from one address: ten, then "RegisterError" (which the
// client shows as its failure to register) for a while, while another
// address registers.
TEST_F(ServerFloodTest, RegistrationsFromOneAddressArePaced) {
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(registration("flood" + std::to_string(i), "127.0.0.2"), "RegisterSuccess") << i;
    EXPECT_EQ(registration("flood10", "127.0.0.2"), "RegisterError");
    EXPECT_EQ(registration("carol", "127.0.0.1"), "RegisterSuccess");
    ServiceClient carol(mServer->baseUrl());
    EXPECT_TRUE(carol.login("carol@example.org", "pw-carol"));
    EXPECT_FALSE(ServiceClient(mServer->baseUrl()).login("flood10@example.org", "pw-flood10"));
}

// Password changes: made-up auth keys are refused after a short look-up,
// before anything is hashed, so they take nothing of the address's pace
// (a hash of a new password each); a known key's changes are paced, five
// at once from one address, then "RegisterError" (which the client shows
// as a failed change) for a while, while another address changes on.
TEST_F(ServerFloodTest, PasswordChangesCheckTheKeyFirstAndArePaced) {
    const auto change = [&](const std::string& key, const std::string& password,
                            const char* source) {
        const RawReply reply = rawExchange(mServer->port(),
                                           postText("Accounts/requestPasswordResetByLogin",
                                                    signedBody(key, {{"newpassword", password}})),
                                           source);
        const ServiceReplyText text = readReply(reply.body);
        return text.mRoot + "/" + text.mText;
    };
    ServiceClient alice(mServer->baseUrl());
    ASSERT_TRUE(alice.login("alice", "pw"));
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(change("made-up-key-" + std::to_string(i), "pw-new", "127.0.0.2"),
                  "Error/NotLoggedIn")
            << i;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(change(alice.authKey(), "pw-" + std::to_string(i), "127.0.0.2"),
                  "RegisterSuccess/")
            << i;
    EXPECT_EQ(change(alice.authKey(), "pw-late", "127.0.0.2"), "RegisterError/TooManyAttempts");
    EXPECT_EQ(change(alice.authKey(), "", "127.0.0.2"), "RegisterError/InvalidPassword");
    EXPECT_TRUE(ServiceClient(mServer->baseUrl()).login("alice", "pw-4"));
    ServiceClient bob(mServer->baseUrl());
    ASSERT_TRUE(bob.login("bob", "pw"));
    EXPECT_EQ(change(bob.authKey(), "pw-bob", "127.0.0.1"), "RegisterSuccess/");
    EXPECT_TRUE(ServiceClient(mServer->baseUrl()).login("bob", "pw-bob"));
}
