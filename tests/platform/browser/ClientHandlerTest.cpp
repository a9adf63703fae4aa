/*
 * Checks how the custom scheme turns an address into a file and MIME type, how it reads that file,
 * the bridge path that answers through the dispatcher, and the checks on page calls: secret,
 * origin, window, function name and argument bounds. The fixture fills a temporary folder with
 * files whose content is their own relative name and makes it the current folder, so a read is
 * checked by comparing the body with the expected file name. In the shown cases, data/ addresses
 * map to data/, app/NanumGothic.ttf maps to the folder root, and other addresses map into html/.
 * TearDown restores the old folder and clears the dispatcher.
 */
#include "platform/browser/ClientHandler.h"
#include "platform/browser/BridgeDispatcher.h"
#include "platform/browser/RefusalLog.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

// When served is false the scheme did not take the address, and the other fields are not checked.
// A status of 200 means the file was read; 404 means it was resolved but refused or missing.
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
    // Removing the folder first clears anything left by an earlier run with the same pid.
    // secret/store lies outside both data/ and html/, so it is the target that the traversal and
    // link cases must never reach.
    void SetUp() override {
        mOldFolder = std::filesystem::current_path();
        mFolder = std::filesystem::path(::testing::TempDir()) / ("scheme-folder-" + std::to_string(getpid()));
        std::filesystem::remove_all(mFolder);
        for (const char* file :
             {"data/a.png", "html/DATA/a.png", "html/UI/a.png", "html/a.js", "html/a.JS",
              "html/app/bridge/anything", "html/Page.html", "html/Page.css", "NanumGothic.ttf",
              "data/page.html", "data/Game.cfg"})
            write(file, file);
        std::filesystem::create_directories(mFolder / "secret");
        write("secret/store", "keys");
        // The scheme resolves names against the current folder, so this switch is what points it
        // at the test files.
        std::filesystem::current_path(mFolder);
        resetRefusalLog();
    }
    void TearDown() override {
        std::filesystem::current_path(mOldFolder);
        std::filesystem::remove_all(mFolder);
        // Clearing the dispatcher drops lambdas that hold references to a finished test's locals,
        // such as calls or seen.
        setBridgeDispatcher({});
    }
    // Every call the dispatcher is asked adds one to calls and yields 1.
    static void countCalls(int& calls) {
        setBridgeDispatcher([&calls](const std::string&,
                                     const nlohmann::json&) -> std::optional<nlohmann::json> {
            ++calls;
            return nlohmann::json(1);
        });
    }
    void write(const std::string& name, const std::string& text) {
        std::filesystem::create_directories((mFolder / name).parent_path());
        std::ofstream(mFolder / name, std::ios::binary) << text;
    }

    std::filesystem::path mOldFolder;
    std::filesystem::path mFolder;
};

TEST_F(ClientHandlerTest, SchemeTableResolvesReadsAndRefuses) {
    // The scheme name is case-sensitive, and so is the data/ prefix: DATA/ goes to html/.
    // Extensions are matched case-sensitively, and a query stays part of the file name, so
    // a.js?v=2 resolves to a plain-text name that does not exist. Names with .., a leading slash
    // or backslashes keep their resolved form but are not read. Outside app/, an .html file is
    // plain text.
    const SchemeCase cases[] = {
        {"tarnwick://data/a.png", true, "data/a.png", "image/png", 200},
        {"tarnwick://DATA/a.png", true, "html/DATA/a.png", "image/png", 200},
        {"tarnwick://UI/a.png", true, "html/UI/a.png", "image/png", 200},
        {"TARNWICK://data/a.png", false, "", "", 200},
        {"file:///data/a.png", false, "", "", 200},
        {"tarnwick:/", false, "", "", 200},
        {"tarnwick://a.js", true, "html/a.js", "application/javascript", 200},
        {"tarnwick://a.JS", true, "html/a.JS", "text/plain", 200},
        {"tarnwick://a.js?v=2", true, "html/a.js?v=2", "text/plain", 404},
        {"tarnwick://", true, "html/", "text/plain", 404},
        {"tarnwick://UI", true, "html/UI", "text/plain", 404},
        {"tarnwick://data/../secret/store", true, "data/../secret/store", "text/plain", 404},
        {"tarnwick://../secret/store", true, "html/../secret/store", "text/plain", 404},
        {"tarnwick:///etc/passwd", true, "html//etc/passwd", "text/plain", 404},
        {"tarnwick://data\\..\\secret\\store", true, "html/data\\..\\secret\\store", "text/plain",
         404},
        {"tarnwick://data/missing.png", true, "data/missing.png", "image/png", 404},
        // Only our pages are documents; a type not listed is plain text.
        {"tarnwick://data/page.html", true, "data/page.html", "text/plain", 200},
        {"tarnwick://data/Game.cfg", true, "data/Game.cfg", "text/plain", 200},
        // The interface page's own address and the files it names.
        {"tarnwick://app/Page.html", true, "html/Page.html", "text/html", 200},
        {"tarnwick://app/Page.css", true, "html/Page.css", "text/css", 200},
        {"tarnwick://app/UI/a.png", true, "html/UI/a.png", "image/png", 200},
        {"tarnwick://app/NanumGothic.ttf", true, "NanumGothic.ttf", "font/ttf", 200},
        {"tarnwick://app/NanumGothicBold.ttf", true, "NanumGothicBold.ttf", "font/ttf", 404},
        {"tarnwick://NanumGothic.ttf", true, "html/NanumGothic.ttf", "font/ttf", 404},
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
        // readSchemeFile returns true exactly when it sets status 200, and leaves the body empty
        // whenever it refuses.
        EXPECT_EQ(ClientHandler::readSchemeFile(request, body), c.status == 200);
        EXPECT_EQ(request.status, c.status);
        if (c.status == 200)
            EXPECT_EQ(body, c.file);
        else
            EXPECT_EQ(body, "");
    }
}

TEST_F(ClientHandlerTest, BridgePathReadsNoFileAndAnswersThroughTheDispatcher) {
    // The part after app/bridge/ becomes the function name, and the percent-encoded query is
    // decoded into the JSON text of the arguments, here [1,"x"]; no file is named.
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
    // The dispatcher's result is wrapped as value: [1,"x"] gives n = 1 + 1 = 2. A nullopt answer
    // becomes an empty object.
    EXPECT_EQ(answerBridgeCall("anything", request.arguments), R"({"value":{"n":2}})");
    EXPECT_EQ(seen, "anything[1,\"x\"]");
    EXPECT_EQ(answerBridgeCall("nothing", "[]"), "{}");

    seen.clear();
    // Text that is not JSON, and JSON that is not an array, never reach the dispatcher, which is
    // why seen stays empty.
    for (const char* bad : {"", "[1,", "{\"a\":1}", "7"})
        EXPECT_EQ(answerBridgeCall("anything", bad), "{}") << bad;
    EXPECT_EQ(seen, "");
}

TEST_F(ClientHandlerTest, ALinkOutOfItsFolderIsNotFollowed) {
    namespace fs = std::filesystem;
    // Links that leave their folder, whether by absolute or relative paths, are set against links
    // inside html/ (a file and a folder) that lead to html/UI/a.png.
    fs::create_symlink(mFolder / "secret/store", "html/evil.txt");
    fs::create_symlink("../secret/store", "data/evil.png");
    fs::create_symlink("/etc/hostname", "data/system.png");
    fs::create_symlink(mFolder / "secret", "html/secrets");
    fs::create_symlink("../data/a.png", "html/other-folder.png");
    fs::create_symlink("UI/a.png", "html/inside.png");
    fs::create_symlink(mFolder / "html/UI", "html/Art");
    // Hard links: no path check can tell where their other names lie.
    fs::create_hard_link("secret/store", "data/linked.png");
    fs::create_hard_link("secret/store", "html/linked.css");
    // The root font is replaced with a link to the secret, so the one name the scheme serves from
    // the root is tested too.
    fs::remove("NanumGothic.ttf");
    fs::create_symlink(mFolder / "secret/store", "NanumGothic.ttf");
    fs::create_hard_link("secret/store", "NanumGothicBold.ttf");
    const SchemeCase cases[] = {
        {"tarnwick://evil.txt", true, "html/evil.txt", "text/plain", 404},
        {"tarnwick://app/evil.txt", true, "html/evil.txt", "text/plain", 404},
        {"tarnwick://data/evil.png", true, "data/evil.png", "image/png", 404},
        {"tarnwick://data/system.png", true, "data/system.png", "image/png", 404},
        {"tarnwick://secrets/store", true, "html/secrets/store", "text/plain", 404},
        {"tarnwick://other-folder.png", true, "html/other-folder.png", "image/png", 404},
        {"tarnwick://data/linked.png", true, "data/linked.png", "image/png", 404},
        {"tarnwick://linked.css", true, "html/linked.css", "text/css", 404},
        {"tarnwick://app/NanumGothic.ttf", true, "NanumGothic.ttf", "font/ttf", 404},
        {"tarnwick://app/NanumGothicBold.ttf", true, "NanumGothicBold.ttf", "font/ttf", 404},
        {"tarnwick://inside.png", true, "html/inside.png", "image/png", 200},
        {"tarnwick://Art/a.png", true, "html/Art/a.png", "image/png", 200},
    };
    for (const SchemeCase& c : cases) {
        SCOPED_TRACE(c.url);
        SchemeRequest request = ClientHandler::OnBeforeResourceLoad(c.url);
        EXPECT_EQ(request.file, c.file);
        EXPECT_EQ(request.mimeType, c.mimeType);
        std::string body;
        EXPECT_EQ(ClientHandler::readSchemeFile(request, body), c.status == 200);
        EXPECT_EQ(request.status, c.status);
        // Both links that are served lead to html/UI/a.png, whose content is that name.
        EXPECT_EQ(body, c.status == 200 ? "html/UI/a.png" : "");
    }
}

TEST_F(ClientHandlerTest, AFileBeyondTheBoundAndAnOverlongAddressAreNotServed) {
    namespace fs = std::filesystem;
    // Each round truncates the file and then grows it to the size, so exactly kSchemeMaxFileBytes
    // is read in full and one byte more yields an empty body.
    for (const uint64_t size : {kSchemeMaxFileBytes, kSchemeMaxFileBytes + 1}) {
        SCOPED_TRACE(size);
        write("data/big.png", "");
        fs::resize_file("data/big.png", size);
        SchemeRequest request = ClientHandler::OnBeforeResourceLoad("tarnwick://data/big.png");
        std::string body;
        EXPECT_EQ(ClientHandler::readSchemeFile(request, body), size <= kSchemeMaxFileBytes);
        EXPECT_EQ(body.size(), size <= kSchemeMaxFileBytes ? size : 0);
    }
    // A fifo would never end: only regular files are read.
    ASSERT_EQ(mkfifo("data/pipe.png", 0600), 0);
    SchemeRequest pipe = ClientHandler::OnBeforeResourceLoad("tarnwick://data/pipe.png");
    std::string body;
    EXPECT_FALSE(ClientHandler::readSchemeFile(pipe, body));

    // An address longer than any call of ours names no file.
    SchemeRequest overlong = ClientHandler::OnBeforeResourceLoad(
        "tarnwick://data/a.png?" + std::string(kSchemeMaxUrlBytes, 'x'));
    // The address is refused while it is being resolved, with status 404 and no file, before any
    // read is attempted.
    EXPECT_EQ(overlong.status, 404);
    EXPECT_EQ(overlong.file, "");
    EXPECT_FALSE(ClientHandler::readSchemeFile(overlong, body));
}

TEST_F(ClientHandlerTest, ThePageIsAddressedOnTheSchemeAndOnlyOurOriginsReadIt) {
    EXPECT_EQ(interfacePageAddress("GameLayoutLarge.html"), "tarnwick://app/GameLayoutLarge.html");
    EXPECT_EQ(ClientHandler::OnBeforeResourceLoad(interfacePageAddress("Page.html")).file,
              "html/Page.html");
    for (const char* origin : {"", "tarnwick://app"})
        EXPECT_TRUE(ClientHandler::acceptsOrigin(origin)) << origin;
    for (const char* origin : {"null", "http://127.0.0.1:8080", "file://", "TARNWICK://app",
                               "tarnwick://data", "tarnwick://app.evil", "tarnwick://"})
        EXPECT_FALSE(ClientHandler::acceptsOrigin(origin)) << origin;
}

TEST_F(ClientHandlerTest, APageCallWithoutTheRunsSecretOrFromAnotherOriginIsRefused) {
    int calls = 0;
    countCalls(calls);
    const std::string secret = bridgeSecret();
    // The run's secret is 32 characters and appears in the user script given to the page.
    ASSERT_EQ(secret.size(), 32u);
    EXPECT_NE(bridgeUserScript().find(secret), std::string::npos);
    std::string wrong = secret;
    // Flipping the last character between 0 and 1 gives a secret of the right length that differs
    // by one character.
    wrong.back() = wrong.back() == '0' ? '1' : '0';

    struct RefusedCase {
        BridgeCall call;
        const char* log;
    };
    // The fields are function, arguments, secret, origin, oversized and otherWindow. A name with a
    // space, an empty name, a leading digit, or 65 characters is not accepted as a function name.
    const RefusedCase refused[] = {
        {{"anything", "[]", "", ""}, "did not come from the interface page"},
        {{"anything", "[]", wrong, ""}, "did not come from the interface page"},
        {{"anything", "[]", secret.substr(1), ""}, "did not come from the interface page"},
        {{"anything", "[]", secret, "http://127.0.0.1:8080"}, "from another origin"},
        {{"anything", "[]", secret, "null"}, "from another origin"},
        {{"anything", "[]", secret, "tarnwick://data"}, "from another origin"},
        {{"anything", "[]", secret, "", false, true}, "from a window other than"},
        {{"anything", "[]", secret, "tarnwick://app", false, true}, "from a window other than"},
        {{"any thing", "[]", secret, ""}, "function name is not a name"},
        {{"", "[]", secret, ""}, "function name is not a name"},
        {{"1st", "[]", secret, ""}, "function name is not a name"},
        {{std::string(65, 'a'), "[]", secret, ""}, "function name is not a name"},
    };
    for (const RefusedCase& c : refused) {
        SCOPED_TRACE(c.call.function + " / " + c.call.secret + " / " + c.call.origin);
        // Each refusal must log exactly one line to stderr that names its reason and never
        // contains the secret.
        resetRefusalLog();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(answerPageBridgeCall(c.call), "{}");
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(c.log), std::string::npos) << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_EQ(log.find(secret), std::string::npos) << log;
    }
    EXPECT_EQ(calls, 0);

    EXPECT_EQ(answerPageBridgeCall({"anything", "[]", secret, ""}), R"({"value":1})");
    EXPECT_EQ(answerPageBridgeCall({"anything", "[]", secret, "tarnwick://app"}), R"({"value":1})");
    EXPECT_EQ(calls, 2);
}

TEST_F(ClientHandlerTest, ACallBeyondTheRoadsBoundsIsRefusedBeforeItIsRead) {
    int calls = 0;
    countCalls(calls);
    // text(n) is one JSON string of n characters; nested(d) puts 1 inside d arrays, so wrapping it
    // in the argument array adds one more level.
    const auto text = [](size_t bytes) { return nlohmann::json(std::string(bytes, 'x')); };
    const auto nested = [](int depth) {
        nlohmann::json value = 1;
        for (int i = 0; i < depth; ++i)
            value = nlohmann::json::array({value});
        return value;
    };
    const auto array = nlohmann::json::array;
    const auto object = nlohmann::json::object;
    // Each bound is tested at its limit and one step past it. The object case is one level deeper
    // still, and its long key is accepted, because the text bound applies to values and not to
    // keys.
    const struct {
        const char* name;
        nlohmann::json arguments;
        bool accepted;
    } cases[] = {
        // Each list of arguments is spelled as an array: braces around one
        // value copy it under one compiler and wrap it under another.
        {"the longest text", array({text(kBridgeMaxTextArgument)}), true},
        {"a longer text", array({text(kBridgeMaxTextArgument + 1)}), false},
        {"a megabyte", array({text(1 << 20)}), false},
        {"the most arguments", nlohmann::json(std::vector<int>(kBridgeMaxArguments, 1)), true},
        {"one more", nlohmann::json(std::vector<int>(kBridgeMaxArguments + 1, 1)), false},
        {"the deepest value", array({nested(kBridgeMaxNesting - 1)}), true},
        {"a deeper one", array({nested(kBridgeMaxNesting)}), false},
        {"deep inside an object", array({object({{"a", nested(kBridgeMaxNesting)}})}), false},
        {"a long text as a key",
         array({object({{std::string(kBridgeMaxTextArgument + 1, 'k'), 1}})}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        calls = 0;
        ::testing::internal::CaptureStderr();
        const std::string reply = answerBridgeCall("displayError", c.arguments.dump());
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(calls, c.accepted ? 1 : 0);
        EXPECT_EQ(reply, c.accepted ? R"({"value":1})" : "{}");
        // A refused call logs one fixed line naming the function, and an accepted call logs
        // nothing.
        EXPECT_EQ(log, c.accepted ? ""
                                  : "bridge: refused a call of displayError: its arguments are "
                                    "beyond the bounds\n");
    }

    // Through the scheme: a megabyte is not even decoded.
    calls = 0;
    const std::string encoded(1 << 20, 'x');
    // A megabyte query is only flagged as oversized while the address is resolved; its arguments
    // stay empty, and the page call is refused with the same line.
    SchemeRequest request = ClientHandler::OnBeforeResourceLoad(
        "tarnwick://app/bridge/displayError?%5B%22" + encoded + "%22%5D");
    EXPECT_TRUE(request.bridge);
    EXPECT_TRUE(request.oversized);
    EXPECT_EQ(request.arguments, "");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(answerPageBridgeCall({request.function, request.arguments, bridgeSecret(), "",
                                    request.oversized}),
              "{}");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "bridge: refused a call of displayError: its arguments are beyond the bounds\n");
    EXPECT_EQ(calls, 0);
    // A query of exactly kBridgeMaxArgumentsQuery bytes is still within the bound.
    EXPECT_FALSE(ClientHandler::OnBeforeResourceLoad(
                     "tarnwick://app/bridge/displayError?" +
                     std::string(kBridgeMaxArgumentsQuery, 'x'))
                     .oversized);

    // Sixteen megabytes, and the mark the page's road sends in their place:
    // refused with the function's name, nothing of the rest decoded.
    for (const std::string& query : {std::string(16 << 20, 'x'), std::string("!")}) {
        // Both the sixteen-megabyte query and the single ! mark are flagged as oversized, with the
        // function name kept and the arguments left empty.
        SchemeRequest big =
            ClientHandler::OnBeforeResourceLoad("tarnwick://app/bridge/displayError?" + query);
        EXPECT_TRUE(big.oversized);
        EXPECT_EQ(big.function, "displayError");
        EXPECT_EQ(big.arguments, "");
    }
}

} // namespace
