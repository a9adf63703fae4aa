#include "platform/browser/ClientHandler.h"
#include "platform/browser/BridgeDispatcher.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

struct SchemeCase {
    const char* url;
    bool served;
    const char* file;
    const char* mimeType;
    int status; // after reading the file
};

// The scheme's files live in a temporary current folder for the test.
class ClientHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        mOldFolder = std::filesystem::current_path();
        mFolder = std::filesystem::path(::testing::TempDir()) / ("scheme-folder-" + std::to_string(getpid()));
        std::filesystem::remove_all(mFolder);
        for (const char* file :
             {"data/a.png", "html/DATA/a.png", "html/UI/a.png", "html/a.js", "html/a.JS",
              "html/app/bridge/anything", "html/Page.html", "html/Page.css", "NanumGothic.ttf"})
            write(file, file);
        std::filesystem::create_directories(mFolder / "secret");
        write("secret/store", "keys");
        std::filesystem::current_path(mFolder);
    }
    void TearDown() override {
        std::filesystem::current_path(mOldFolder);
        std::filesystem::remove_all(mFolder);
        setBridgeDispatcher({});
    }
    void write(const std::string& name, const std::string& text) {
        std::filesystem::create_directories((mFolder / name).parent_path());
        std::ofstream(mFolder / name, std::ios::binary) << text;
    }

    std::filesystem::path mOldFolder;
    std::filesystem::path mFolder;
};

TEST_F(ClientHandlerTest, SchemeTableResolvesReadsAndRefuses) {
    const SchemeCase cases[] = {
        {"tarnwick://data/a.png", true, "data/a.png", "text/html", 200},
        {"tarnwick://DATA/a.png", true, "html/DATA/a.png", "text/html", 200},
        {"tarnwick://UI/a.png", true, "html/UI/a.png", "text/html", 200},
        {"TARNWICK://data/a.png", false, "", "", 200},
        {"file:///data/a.png", false, "", "", 200},
        {"tarnwick:/", false, "", "", 200},
        {"tarnwick://a.js", true, "html/a.js", "application/javascript", 200},
        {"tarnwick://a.JS", true, "html/a.JS", "text/html", 200},
        {"tarnwick://a.js?v=2", true, "html/a.js?v=2", "text/html", 404},
        {"tarnwick://", true, "html/", "text/html", 404},
        {"tarnwick://UI", true, "html/UI", "text/html", 404},
        {"tarnwick://data/../secret/store", true, "data/../secret/store", "text/html", 404},
        {"tarnwick://../secret/store", true, "html/../secret/store", "text/html", 404},
        {"tarnwick:///etc/passwd", true, "html//etc/passwd", "text/html", 404},
        {"tarnwick://data\\..\\secret\\store", true, "html/data\\..\\secret\\store", "text/html",
         404},
        {"tarnwick://data/missing.png", true, "data/missing.png", "text/html", 404},
        // The interface page's own address and the files it names.
        {"tarnwick://app/Page.html", true, "html/Page.html", "text/html", 200},
        {"tarnwick://app/Page.css", true, "html/Page.css", "text/css", 200},
        {"tarnwick://app/UI/a.png", true, "html/UI/a.png", "text/html", 200},
        {"tarnwick://app/NanumGothic.ttf", true, "NanumGothic.ttf", "text/html", 200},
        {"tarnwick://app/NanumGothicBold.ttf", true, "NanumGothicBold.ttf", "text/html", 404},
        {"tarnwick://NanumGothic.ttf", true, "html/NanumGothic.ttf", "text/html", 404},
        {"tarnwick://app/../a.js", true, "html/../a.js", "application/javascript", 404},
    };
    for (const SchemeCase& c : cases) {
        SCOPED_TRACE(c.url);
        SchemeRequest request = ClientHandler::OnBeforeResourceLoad(c.url);
        EXPECT_EQ(request.served, c.served);
        EXPECT_FALSE(request.bridge);
        if (!c.served)
            continue;
        EXPECT_EQ(request.file, c.file);
        EXPECT_EQ(request.mimeType, c.mimeType);
        std::string body;
        EXPECT_EQ(ClientHandler::readSchemeFile(request, body), c.status == 200);
        EXPECT_EQ(request.status, c.status);
        if (c.status == 200)
            EXPECT_EQ(body, c.file);
        else
            EXPECT_EQ(body, "");
    }
}

TEST_F(ClientHandlerTest, BridgePathReadsNoFileAndAnswersThroughTheDispatcher) {
    SchemeRequest request =
        ClientHandler::OnBeforeResourceLoad("tarnwick://app/bridge/anything?%5B1%2C%22x%22%5D");
    ASSERT_TRUE(request.bridge);
    EXPECT_EQ(request.file, "");
    EXPECT_EQ(request.function, "anything");
    EXPECT_EQ(request.arguments, "[1,\"x\"]");

    std::string seen;
    setBridgeDispatcher([&](const std::string& function,
                            const nlohmann::json& arguments) -> std::optional<nlohmann::json> {
        seen = function + arguments.dump();
        if (function == "nothing")
            return std::nullopt;
        return nlohmann::json{{"n", arguments[0].get<int>() + 1}};
    });
    EXPECT_EQ(answerBridgeCall("anything", request.arguments), R"({"value":{"n":2}})");
    EXPECT_EQ(seen, "anything[1,\"x\"]");
    EXPECT_EQ(answerBridgeCall("nothing", "[]"), "{}");

    seen.clear();
    for (const char* bad : {"", "[1,", "{\"a\":1}", "7"})
        EXPECT_EQ(answerBridgeCall("anything", bad), "{}") << bad;
    EXPECT_EQ(seen, "");
}

TEST_F(ClientHandlerTest, ALinkOutOfItsFolderIsNotFollowed) {
    namespace fs = std::filesystem;
    fs::create_symlink(mFolder / "secret/store", "html/evil.txt");
    fs::create_symlink("../secret/store", "data/evil.png");
    fs::create_symlink("/etc/hostname", "data/system.png");
    fs::create_symlink(mFolder / "secret", "html/secrets");
    fs::create_symlink("../data/a.png", "html/other-folder.png");
    fs::create_symlink("UI/a.png", "html/inside.png");
    fs::create_symlink(mFolder / "html/UI", "html/Art");
    const SchemeCase cases[] = {
        {"tarnwick://evil.txt", true, "html/evil.txt", "text/html", 404},
        {"tarnwick://app/evil.txt", true, "html/evil.txt", "text/html", 404},
        {"tarnwick://data/evil.png", true, "data/evil.png", "text/html", 404},
        {"tarnwick://data/system.png", true, "data/system.png", "text/html", 404},
        {"tarnwick://secrets/store", true, "html/secrets/store", "text/html", 404},
        {"tarnwick://other-folder.png", true, "html/other-folder.png", "text/html", 404},
        {"tarnwick://inside.png", true, "html/inside.png", "text/html", 200},
        {"tarnwick://Art/a.png", true, "html/Art/a.png", "text/html", 200},
    };
    for (const SchemeCase& c : cases) {
        SCOPED_TRACE(c.url);
        SchemeRequest request = ClientHandler::OnBeforeResourceLoad(c.url);
        EXPECT_EQ(request.file, c.file);
        std::string body;
        EXPECT_EQ(ClientHandler::readSchemeFile(request, body), c.status == 200);
        EXPECT_EQ(request.status, c.status);
        EXPECT_EQ(body, c.status == 200 ? "html/UI/a.png" : "");
    }
}

TEST_F(ClientHandlerTest, ThePageIsAddressedOnTheSchemeAndOnlyOurOriginsReadIt) {
    EXPECT_EQ(interfacePageAddress("GameLayoutLarge.html"), "tarnwick://app/GameLayoutLarge.html");
    EXPECT_EQ(ClientHandler::OnBeforeResourceLoad(interfacePageAddress("Page.html")).file,
              "html/Page.html");
    for (const char* origin : {"", "tarnwick://app", "tarnwick://data"})
        EXPECT_TRUE(ClientHandler::acceptsOrigin(origin)) << origin;
    for (const char* origin : {"null", "http://127.0.0.1:8080", "file://", "TARNWICK://app"})
        EXPECT_FALSE(ClientHandler::acceptsOrigin(origin)) << origin;
}

TEST_F(ClientHandlerTest, APageCallWithoutTheRunsSecretOrFromAnotherOriginIsRefused) {
    int calls = 0;
    setBridgeDispatcher([&](const std::string&,
                            const nlohmann::json&) -> std::optional<nlohmann::json> {
        ++calls;
        return nlohmann::json(7);
    });
    const std::string secret = bridgeSecret();
    ASSERT_EQ(secret.size(), 32u);
    EXPECT_NE(bridgeUserScript().find(secret), std::string::npos);
    std::string wrong = secret;
    wrong.back() = wrong.back() == '0' ? '1' : '0';

    struct RefusedCase {
        BridgeCall call;
        const char* log;
    };
    const RefusedCase refused[] = {
        {{"anything", "[]", "", ""}, "did not come from the interface page"},
        {{"anything", "[]", wrong, ""}, "did not come from the interface page"},
        {{"anything", "[]", secret.substr(1), ""}, "did not come from the interface page"},
        {{"anything", "[]", secret, "http://127.0.0.1:8080"}, "from another origin"},
        {{"anything", "[]", secret, "null"}, "from another origin"},
        {{"anything", "[]", secret, "tarnwick://data"}, "from another origin"},
        {{"any thing", "[]", secret, ""}, "function name is not a name"},
        {{"", "[]", secret, ""}, "function name is not a name"},
        {{"1st", "[]", secret, ""}, "function name is not a name"},
        {{std::string(65, 'a'), "[]", secret, ""}, "function name is not a name"},
    };
    for (const RefusedCase& c : refused) {
        SCOPED_TRACE(c.call.function + " / " + c.call.secret + " / " + c.call.origin);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(answerPageBridgeCall(c.call), "{}");
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(c.log), std::string::npos) << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_EQ(log.find(secret), std::string::npos) << log;
    }
    EXPECT_EQ(calls, 0);

    EXPECT_EQ(answerPageBridgeCall({"anything", "[]", secret, ""}), R"({"value":7})");
    EXPECT_EQ(answerPageBridgeCall({"anything", "[]", secret, "tarnwick://app"}), R"({"value":7})");
    EXPECT_EQ(calls, 2);
}

TEST(PopupPlacementTest, CentresA1024By768WindowTruncatingTowardZero) {
    const PopupPlacement narrow = ClientHandler::OnBeforePopup(100, 50, 1100, 650);
    EXPECT_EQ(narrow.x, 100 - 12);
    EXPECT_EQ(narrow.y, 50 - 84);
    EXPECT_EQ(narrow.width, 1024);
    EXPECT_EQ(narrow.height, 768);
    EXPECT_LT(ClientHandler::OnBeforePopup(0, 0, 1000, 768).x, 0);
    EXPECT_EQ(ClientHandler::OnBeforePopup(0, 0, 1025, 768).x, 0);
    EXPECT_EQ(ClientHandler::OnBeforePopup(0, 0, 1023, 767).x, 0); // -1 / 2 truncates to 0
    EXPECT_EQ(ClientHandler::OnBeforePopup(0, 0, 1434, 990).x, 205);
    EXPECT_EQ(ClientHandler::OnBeforePopup(0, 0, 1434, 990).y, 111);
}

} // namespace
