// The server in-process: malformed forms, signature checks, the clock from
// the database.

#include "ServerTestSupport.h"

#include "tools/server/LoopbackServer.h"

#include "service/RequestHash.h"
#include "service/ServerRequest.h"

#include "content/settings/SettingsManager.h"

#include <curl/curl.h>

using namespace std::chrono_literals;

class LoopbackServerTest : public ServerFolderTest {};

TEST_F(LoopbackServerTest, AMalformedFormGets400AndTheServerKeepsRunning) {
    LoopbackServer server(withoutContent());
    ASSERT_TRUE(server.start()) << server.error();
    const std::string url = server.baseUrl() + "Accounts/getTime";
    // A multipart body whose boundary never appears, and a plain body.
    for (const char* type : {"Content-Type: multipart/form-data; boundary=XYZ",
                             "Content-Type: application/octet-stream"}) {
        CURL* curl = curl_easy_init();
        curl_slist* headers = curl_slist_append(nullptr, type);
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        // The boundary XYZ never appears in this body, so the multipart form cannot be split;
        // under octet-stream the same bytes are not a form at all.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "--ABC\r\nbroken");
        // "*" exempts every host from proxying, so a proxy set in the environment cannot take the
        // loopback request.
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
        // Returning s * n tells curl every byte was taken, so the reply is dropped instead of
        // printed; the unary + turns the captureless lambda into the plain function pointer curl's
        // variadic setter needs.
        curl_easy_setopt(
            curl, CURLOPT_WRITEFUNCTION, +[](char*, size_t s, size_t n, void*) { return s * n; });
        curl_easy_perform(curl);
        long status = 0;
        // The status stays 0 if no response arrived, which fails the check below.
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        EXPECT_EQ(status, 400) << type;
        curl_slist_free_all(headers);
        curl_easy_cleanup(curl);
    }
    // A well-formed request after the two bad ones shows the server still answers.
    ServerRequest request(url);
    EXPECT_TRUE(request());
}

TEST_F(LoopbackServerTest, TheLoginIsSignedWithUserNameAndPassword) {
    LoopbackServer server(withoutContent());
    ASSERT_TRUE(server.start()) << server.error();
    const auto login = [&](const char* signedPassword) {
        std::string hash;
        // The hash covers the user name, the given password and the time 77 that is also sent as
        // "t"; only "secret" matches the password in the form.
        computeRequestHash("alice", signedPassword, 77, hash);
        ServerRequest request(server.baseUrl() + "Accounts/login");
        request.addFormString("username", "alice");
        request.addFormString("password", "secret");
        request.addFormString("device", "device-01");
        request.addFormInt("ver", 1);
        request.addFormInt("t", 77);
        request.addFormString("h", hash);
        request();
        return request.getResponseString();
    };
    // The right signature passes the check to the accounts (which know no
    // alice).
    EXPECT_EQ(login("secret"), "<LoginError>InvalidPassword</LoginError>");
    // A mismatched signature is refused before the accounts are asked.
    EXPECT_EQ(login("other"), "<Error>InvalidHash</Error>");
}

TEST_F(LoopbackServerTest, TheClockFollowsTheStoredOffset) {
    LoopbackServerOptions options;
    options.startWithoutContent = true;
    // The stored offset puts the server's clock 100000 seconds behind the system clock.
    options.seed = writeSeed("seed.xml", clockSeed(-100000));
    LoopbackServer server(options);
    ASSERT_TRUE(server.start()) << server.error();
    ServerRequest request(server.baseUrl() + "Accounts/getTime");
    ASSERT_TRUE(request());
    const std::string reply = request.getResponseString();
    // rfind from position 0 only tests that the reply starts with the prefix.
    ASSERT_EQ(reply.rfind("<root t=\"", 0), 0u) << reply;
    // Skips the 9 characters of the prefix; stoll stops at the closing quote.
    const int64_t t = std::stoll(reply.substr(9));
    const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    // Five seconds covers the time between the server's reply and this reading.
    EXPECT_NEAR(static_cast<double>(t), static_cast<double>(now - 100000), 5.0);
}

TEST_F(LoopbackServerTest, ABusyPortIsReported) {
    LoopbackServer first(withoutContent());
    ASSERT_TRUE(first.start()) << first.error();
    LoopbackServerOptions options;
    options.startWithoutContent = true;
    // The first server still holds this port, so the second cannot bind it.
    options.port = first.port();
    LoopbackServer second(options);
    EXPECT_FALSE(second.start());
    EXPECT_NE(second.error().find(std::to_string(first.port())), std::string::npos);
}

// A server that could not check a state stores none: without game content in
// the process it does not start, unless a test of the framing asks for it.
TEST_F(LoopbackServerTest, AServerWithoutContentDoesNotStart) {
    // Precondition: no content loaded in this process, or the server would start.
    ASSERT_FALSE(SettingsManager::instance().mInitialized);
    LoopbackServer server;
    EXPECT_FALSE(server.start());
    EXPECT_NE(server.error().find("content"), std::string::npos) << server.error();
    // The port stays 0 when start fails.
    EXPECT_EQ(server.port(), 0);
}
