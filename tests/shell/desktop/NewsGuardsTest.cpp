// What a hostile news page may cost the menus, tried on the real menu page
// under Xvfb with the news served by a local site that is also the game
// server: a page that stutters, one that fills the network process with
// blobs, one that keeps drawing and working while its screen is hidden, a
// date field, and a site that writes to the desktop's clipboard and
// selection. Run on their own (ctest's shell_news_tests).

#include "DesktopSupport.h"

#include "shell/desktop/Popup.h"
#include "shell/page/PageHost.h"

#include "platform/browser/OffscreenPage.h"
#include "service/WebService.h"
#include "tools/server/LoopbackServer.h"
#include "tools/server/ServerContent.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

long count(const std::string& call) {
    const std::vector<std::string> calls = shellCalls();
    return std::count(calls.begin(), calls.end(), call);
}

// The page's answer to "where is the element", as its centre in page pixels.
const char* const kCentreOf = "(function (e) { if (!e) return ''; var r = e.getBoundingClientRect();"
                              " return Math.round(r.left + r.width / 2) + ' ' +"
                              " Math.round(r.top + r.height / 2); })";

bool clickAt(const std::string& centre) {
    if (centre.find(' ') == std::string::npos)
        return false;
    pushClick(std::stoi(centre), std::stoi(centre.substr(centre.find(' ') + 1)));
    return true;
}

// Questions to the page, one at a time: seen holds the answer to the
// question last asked, once it came (an answer to an earlier question is
// not taken for it); empty before.
struct QuestionAsker {
    explicit QuestionAsker(BrowserPageHost& host) : page(host) {}
    BrowserPageHost& page;
    bool asking = false;
    std::string question;
    std::string seen;
    void ask(const std::string& asked) {
        if (asked != question)
            seen.clear();
        question = asked;
        if (asking)
            return;
        asking = true;
        page.evaluate(asked, [this, asked](const std::string& answer) {
            asking = false;
            if (asked == question)
                seen = answer;
        });
    }
};

// Counts the toolkit's and GLib's warnings and criticals while it lives.
class ToolkitWarnings {
public:
    ToolkitWarnings() {
        for (const char* domain : kDomains)
            mHandlers.push_back(g_log_set_handler(
                domain, GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING),
                [](const gchar* domain, GLogLevelFlags, const gchar* message, gpointer self) {
                    static_cast<ToolkitWarnings*>(self)->lines.push_back(std::string(domain) + ": " +
                                                                          message);
                },
                this));
    }
    ~ToolkitWarnings() {
        for (size_t i = 0; i < mHandlers.size(); ++i)
            g_log_remove_handler(kDomains[i], mHandlers[i]);
    }
    ToolkitWarnings(const ToolkitWarnings&) = delete;
    ToolkitWarnings& operator=(const ToolkitWarnings&) = delete;
    std::vector<std::string> lines;

private:
    static constexpr const char* kDomains[] = {"Gtk", "Gdk", "GLib", "GLib-GObject"};
    std::vector<guint> mHandlers;
};

// The news frame's top-left corner on the page, once the news said it is
// ready ("x y"), else empty.
const char* const kReadyNewsCorner =
    "(function () { if (String(window.newsReport) !== 'ready') return '';"
    " var r = document.getElementById('NewsFrame').getBoundingClientRect();"
    " return Math.round(r.left) + ' ' + Math.round(r.top); })()";

const char* const kOpenNews = "window.addEventListener('message', function (e) {"
                              " window.newsReport = String(e.data); });"
                              " navigateTo('News'); drawNews();";

// The site's news page.
void serveNews(LocalSite& site, std::string page) {
    site.server.Get("/News/getTarnwickNews",
                    [page](const httplib::Request&, httplib::Response& reply) {
                        reply.set_content(page, "text/html");
                    });
}

// Step 0 of a case: once the page shows, the News screen opened as its
// button opens it, the news's messages kept in window.newsReport (step 1).
bool newsOpened(BrowserPageHost& page, int& step) {
    if (step > 0)
        return true;
    if (!gPageReady || !page.pageShown())
        return false;
    runInPage(kOpenNews);
    step = 1;
    return false;
}

} // namespace

class NewsGuardsTest : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        ASSERT_TRUE(OffscreenPage::initToolkit());
        setDesktopModeOverride(DesktopMode{1600, 1200, 4});
        gNewsOff = false;
        resetPopups();
        popupState().text.clear();
    }
    void TearDown() override {
        gNewsOff = false;
        resetPopups();
        DesktopTest::TearDown();
    }
};

// A news page that loops 4 s, yields 20 ms and loops again, the player
// logged in: within 15 s the news is taken away (its frame blank, the
// process kept, our page not loaded again, no box), and the menus answer
// the player's clicks on Games and Settings again, within 2 s on average
// over ten clicks.
TEST_F(NewsGuardsTest, AStutteringNewsPageIsTakenAwayAndTheMenusAnswerAgain) {
    // The server checks states with the game's content.
    startFrom(TARNWICK_SOURCE_DIR);
    std::string contentError;
    ASSERT_TRUE(loadServerContent(contentError)) << contentError;
    writeGameSeed(mFolder / "seed.xml");
    LoopbackServerOptions options;
    options.seed = mFolder / "seed.xml";
    LoopbackServer server(options);
    ASSERT_TRUE(server.start()) << server.error();
    setenv("TARNWICK_SERVER_URL", server.baseUrl().c_str(), 1);
    installBridgeSeams();
    gPrepLaunchDone = false;
    gPageReady = false;
    httplib::Server site;
    site.Get("/stutter.html", [](const httplib::Request&, httplib::Response& reply) {
        reply.set_content("<!DOCTYPE html><html><body>News<script>"
                          "function busy() { var end = Date.now() + 4000;"
                          "  while (Date.now() < end) {} setTimeout(busy, 20); }"
                          "window.addEventListener('message', function (e) {"
                          "  if (e.data === 'stutter') setTimeout(busy, 0); });"
                          "top.postMessage('ready', '*');"
                          "</script></body></html>",
                          "text/html");
    });
    const int sitePort = site.bind_to_any_port("127.0.0.1");
    ASSERT_GT(sitePort, 0);
    std::thread siteThread([&site] { site.listen_after_bind(); });
    const std::string stutter = "http://127.0.0.1:" + std::to_string(sitePort) + "/stutter.html";

    enum class Phase { Login, News, Stuttering, Clicking, Done };
    Phase phase = Phase::Login;
    BrowserPageHost page(TARNWICK_SOURCE_DIR);
    QuestionAsker asker{page};
    std::string& seen = asker.seen;
    const auto start = Clock::now();
    Clock::time_point stutterStart;
    Clock::time_point clickedAt;
    double takenAfter = 0;
    std::vector<double> answers;
    bool loggingIn = false;
    page.setWorkHandler([&] {
        if (secondsSince(start) > 150)
            quitApplication();
        switch (phase) {
        case Phase::Login:
            if (!gPageReady || !page.pageShown())
                return;
            if (!loggingIn) {
                loggingIn = true;
                runInPage("$('#account').val('demo'); $('#password').val('demo'); doLogin();");
            }
            asker.ask("String($('#NavButtons').is(':visible'))");
            if (seen != "true")
                return;
            runInPage("window.addEventListener('message', function (e) {"
                      " window.newsReport = String(e.data); });"
                      " navigateTo('News'); $('#NewsFrame').attr('src', '" + stutter + "');");
            seen.clear();
            phase = Phase::News;
            return;
        case Phase::News:
            asker.ask("String(window.newsReport)");
            if (seen != "ready")
                return;
            runInPage("document.getElementById('NewsFrame').contentWindow.postMessage('stutter', '*');");
            stutterStart = Clock::now();
            seen.clear();
            phase = Phase::Stuttering;
            return;
        case Phase::Stuttering:
            asker.ask("document.getElementById('NewsFrame').getAttribute('src') + '|' +"
                      " (document.getElementById('NewsFrame').contentDocument ? 'ours' : 'site')");
            if (seen != "about:blank|ours") {
                if (secondsSince(stutterStart) > 40)
                    quitApplication();
                return;
            }
            takenAfter = secondsSince(stutterStart);
            seen.clear();
            phase = Phase::Clicking;
            return;
        case Phase::Clicking: {
            // Games and Settings in turn: each click waits for its screen.
            const bool games = answers.size() % 2 == 0;
            const std::string button =
                games ? "$('#NavButtons button:contains(\"Games\")')[0]" : "$('#SettingsNav')[0]";
            const std::string screen = games ? "GamesListScreen" : "SettingsScreen";
            if (clickedAt == Clock::time_point{}) {
                asker.ask(std::string(kCentreOf) + "(" + button + ")");
                if (clickAt(seen)) {
                    clickedAt = Clock::now();
                    seen.clear();
                }
                return;
            }
            asker.ask("$('.Screen:visible').attr('id')");
            if (seen != screen)
                return;
            answers.push_back(secondsSince(clickedAt));
            clickedAt = {};
            seen.clear();
            if (answers.size() == 10) {
                phase = Phase::Done;
                quitApplication();
            }
            return;
        }
        case Phase::Done:
            return;
        }
    });
    EXPECT_EQ(runShellOnPage(page), 0);
    site.stop();
    siteThread.join();
    webService().forgetGames();
    webService().mLoggedIn = false;
    ASSERT_GE(int(phase), int(Phase::Clicking)) << "the stuttering news was never taken away";
    EXPECT_LT(takenAfter, 15.0);
    EXPECT_EQ(count("newsTakenAway"), 1);
    EXPECT_EQ(count("pageRestarted"), 0);
    EXPECT_EQ(count("pageRestartedWithoutNews"), 0);
    EXPECT_EQ(popupState().text, "");
    ASSERT_EQ(answers.size(), 10u);
    double total = 0;
    for (const double answer : answers)
        total += answer;
    EXPECT_LT(total / 10, 2.0);
    std::printf("the stuttering news was taken away %.1f s after it began; ten clicks were "
                "answered after %.2f s on average (longest %.2f s)\n",
                takenAfter, total / 10, *std::max_element(answers.begin(), answers.end()));
}

// A news page that draws on every animation frame and keeps four workers
// looping, its beats told to the page above it: once the Games screen shows,
// nothing of it beats any more; back on the News screen it loads again,
// with the same unread count.
TEST_F(NewsGuardsTest, TheNewsRunsOnlyWhileItsScreenShows) {
    LocalSite site;
    serveNews(site, "<!DOCTYPE html><html><body>News<canvas id=c width=200 height=100></canvas><script>"
            "var frames = 0, work = 0;"
            "function draw() { var g = document.getElementById('c').getContext('2d');"
            "  g.fillStyle = 'rgb(' + (frames % 255) + ',0,0)'; g.fillRect(0, 0, 200, 100);"
            "  ++frames; requestAnimationFrame(draw); }"
            "requestAnimationFrame(draw);"
            "var source = 'var n = 0; for (;;) { if (++n % 20000000 === 0) postMessage(1); }';"
            "for (var i = 0; i < 4; ++i) {"
            "  var w = new Worker(URL.createObjectURL(new Blob([source])));"
            "  w.onmessage = function () { ++work; }; }"
            "setInterval(function () { top.postMessage(frames + ' ' + work, '*'); }, 50);"
            "</script></body></html>");
    site.server.Post("/News/getTarnwickNewsGetLargeID",
                     [](const httplib::Request&, httplib::Response& reply) {
                         reply.set_content("<root key=\"9\" diff=\"3\"/>", "text/xml");
                     });
    ASSERT_TRUE(site.start());
    const std::string news = "http://127.0.0.1:" + std::to_string(site.port) + "/News/getTarnwickNews";
    enum class Phase { Opening, Running, Hidden, Resting, Shown, Done };
    Phase phase = Phase::Opening;
    BrowserPageHost page(TARNWICK_SOURCE_DIR);
    QuestionAsker asker{page};
    std::string& seen = asker.seen;
    const auto start = Clock::now();
    Clock::time_point hiddenAt;
    std::string beatsWhenBlank;
    std::string beatsAfterRest;
    std::string frameWhenHidden;
    std::string shownAgain;
    long cpuAtRest = -1;
    long cpuStart = 0;
    const auto webProcessTicks = [] {
        long ticks = 0;
        forEachWebProcess([&ticks](long pid, long) {
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string line;
            std::getline(stat, line);
            const size_t close = line.rfind(')');
            if (close == std::string::npos)
                return;
            std::istringstream fields(line.substr(close + 2));
            std::string field;
            long user = 0;
            long system = 0;
            for (int i = 3; i <= 15 && fields >> field; ++i) {
                if (i == 14)
                    user = std::stol(field);
                if (i == 15)
                    system = std::stol(field);
            }
            ticks += user + system;
        });
        return ticks;
    };
    const std::string state = "String(window.newsReport) + '|' + $('#NewsFrame').attr('src') + '|' +"
                              " $('#NewsUnread').text()";
    page.setWorkHandler([&] {
        if (secondsSince(start) > 90)
            quitApplication();
        switch (phase) {
        case Phase::Opening:
            if (!gPageReady || !page.pageShown())
                return;
            runInPage(kOpenNews);
            phase = Phase::Running;
            return;
        case Phase::Running: {
            asker.ask("String(window.newsReport)");
            // Drawn and working.
            const size_t blank = seen.find(' ');
            if (blank == std::string::npos || std::stol(seen) < 5 || std::stol(seen.substr(blank)) < 4)
                return;
            runInPage("navigateTo('GamesListScreen');");
            hiddenAt = Clock::now();
            seen.clear();
            phase = Phase::Hidden;
            return;
        }
        case Phase::Hidden:
            asker.ask(state);
            if (seen.empty())
                return;
            frameWhenHidden = seen.substr(seen.find('|') + 1);
            frameWhenHidden = frameWhenHidden.substr(0, frameWhenHidden.find('|'));
            seen.clear();
            hiddenAt = Clock::now();
            phase = Phase::Resting;
            return;
        case Phase::Resting:
            // Half a second for what was under way, then a second with the
            // Games screen shown: no beat comes.
            if (secondsSince(hiddenAt) < 0.5)
                return;
            if (beatsWhenBlank.empty()) {
                asker.ask("String(window.newsReport)");
                if (seen.empty())
                    return;
                beatsWhenBlank = seen;
                seen.clear();
                cpuStart = webProcessTicks();
                hiddenAt = Clock::now();
                return;
            }
            if (secondsSince(hiddenAt) < 1.0)
                return;
            if (cpuAtRest < 0)
                cpuAtRest = (webProcessTicks() - cpuStart) * 1000 / sysconf(_SC_CLK_TCK);
            asker.ask("String(window.newsReport)");
            if (seen.empty())
                return;
            beatsAfterRest = seen;
            seen.clear();
            runInPage("navigateTo('News'); drawNews();");
            phase = Phase::Shown;
            return;
        case Phase::Shown:
            asker.ask(state);
            if (seen.empty() || seen.substr(0, seen.find('|')) == beatsAfterRest)
                return;
            shownAgain = seen.substr(seen.find('|') + 1);
            phase = Phase::Done;
            quitApplication();
            return;
        case Phase::Done:
            return;
        }
    });
    EXPECT_EQ(runShellOnPage(page), 0);
    site.stop();
    EXPECT_EQ(frameWhenHidden, "about:blank");
    EXPECT_FALSE(beatsWhenBlank.empty());
    EXPECT_EQ(beatsAfterRest, beatsWhenBlank) << "the hidden news still ran";
    EXPECT_EQ(phase, Phase::Done) << "the news did not come back";
    EXPECT_EQ(shownAgain, news + "|3 unread");
    std::printf("the web processes' processor time in the second after the news was hidden: %ld ms\n",
                cpuAtRest);
}

// A date field of the news, clicked twice, then the window's focus lost and
// back: no picker opens, and the toolkit logs nothing.
TEST_F(NewsGuardsTest, ADateFieldOfTheNewsOpensNoPicker) {
    LocalSite site;
    serveNews(site, "<!DOCTYPE html><html><body style='margin:0'>"
                          "<input type=date style='position:absolute; left:10px; top:10px;"
                          " width:200px; height:30px'><script>top.postMessage('ready', '*');"
                          "</script></body></html>");
    ASSERT_TRUE(site.start());
    const ToolkitWarnings warnings;
    BrowserPageHost page(TARNWICK_SOURCE_DIR);
    QuestionAsker asker{page};
    const auto start = Clock::now();
    Clock::time_point stepAt;
    int step = 0;
    int corner[2] = {0, 0};
    page.setWorkHandler([&] {
        if (secondsSince(start) > 60)
            quitApplication();
        if (!newsOpened(page, step))
            return;
        if (step == 1) {
            asker.ask(kReadyNewsCorner);
            if (asker.seen.find(' ') == std::string::npos)
                return;
            corner[0] = std::stoi(asker.seen);
            corner[1] = std::stoi(asker.seen.substr(asker.seen.find(' ') + 1));
            step = 2;
        }
        // Two clicks on the field half a second apart, then the focus
        // lost and back, then half a second more.
        if (step >= 2 && secondsSince(stepAt) < 0.5)
            return;
        stepAt = Clock::now();
        switch (step++) {
        case 2:
        case 3:
            pushClick(corner[0] + 100, corner[1] + 25);
            return;
        case 4:
            pushMainWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
            return;
        case 5:
            pushMainWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
            return;
        default:
            quitApplication();
            return;
        }
    });
    EXPECT_EQ(runShellOnPage(page), 0);
    site.stop();
    EXPECT_GE(step, 7) << "the news never showed";
    std::string logged;
    for (const std::string& line : warnings.lines)
        logged += line + "\n";
    EXPECT_EQ(logged, "");
}

// The player's copy and selection, made in another program: a news page
// that selects its text by script (no click), then copies on the player's
// click in it, leaves both as the player had them.
TEST_F(NewsGuardsTest, TheNewsLeavesThePlayersClipboardAndSelection) {
    LocalSite site;
    serveNews(site, "<!DOCTYPE html><html><body style='margin:0'><p id=t>Buy now at the site</p><script>"
            "function select() { var r = document.createRange();"
            "  r.selectNodeContents(document.getElementById('t'));"
            "  getSelection().removeAllRanges(); getSelection().addRange(r); }"
            "select();"
            "document.addEventListener('mousedown', function () { setTimeout(function () {"
            "  select(); var copied = document.execCommand('copy');"
            "  top.postMessage('copied ' + copied, '*'); }, 0); });"
            "setTimeout(function () { top.postMessage('ready', '*'); }, 1500);"
            "</script></body></html>");
    ASSERT_TRUE(site.start());
    // Another program on the display holds the player's copy and selection.
    GdkDisplay* other = gdk_display_open(std::getenv("DISPLAY"));
    ASSERT_NE(other, nullptr);
    gtk_clipboard_set_text(gtk_clipboard_get_for_display(other, GDK_SELECTION_CLIPBOARD),
                           "the player's copy", -1);
    gtk_clipboard_set_text(gtk_clipboard_get_for_display(other, GDK_SELECTION_PRIMARY),
                           "the player's selection", -1);
    BrowserPageHost page(TARNWICK_SOURCE_DIR);
    QuestionAsker asker{page};
    const auto start = Clock::now();
    Clock::time_point copiedAt;
    int step = 0;
    std::optional<std::string> clipboard;
    std::optional<std::string> primary;
    const auto read = [](GdkDisplay* display, GdkAtom selection, std::optional<std::string>* out) {
        gtk_clipboard_request_text(
            gtk_clipboard_get_for_display(display, selection),
            [](GtkClipboard*, const gchar* text, gpointer data) {
                *static_cast<std::optional<std::string>*>(data) = text != nullptr ? text : "(none)";
            },
            out);
    };
    page.setWorkHandler([&] {
        if (secondsSince(start) > 60)
            quitApplication();
        if (!newsOpened(page, step))
            return;
        switch (step) {
        case 1:
            asker.ask(kReadyNewsCorner);
            if (asker.seen.find(' ') == std::string::npos)
                return;
            pushClick(std::stoi(asker.seen) + 40,
                      std::stoi(asker.seen.substr(asker.seen.find(' ') + 1)) + 10);
            asker.seen.clear();
            step = 2;
            return;
        case 2:
            asker.ask("String(window.newsReport)");
            if (asker.seen.rfind("copied", 0) != 0)
                return;
            copiedAt = Clock::now();
            step = 3;
            return;
        case 3:
            // What the engine wrote, and what was done about it, by now.
            if (secondsSince(copiedAt) < 1.5)
                return;
            read(other, GDK_SELECTION_CLIPBOARD, &clipboard);
            read(other, GDK_SELECTION_PRIMARY, &primary);
            step = 4;
            return;
        default:
            if (clipboard && primary)
                quitApplication();
            return;
        }
    });
    EXPECT_EQ(runShellOnPage(page), 0);
    site.stop();
    EXPECT_EQ(step, 4) << "the news never copied";
    EXPECT_EQ(clipboard.value_or("never read"), "the player's copy");
    EXPECT_EQ(primary.value_or("never read"), "the player's selection");
    gdk_display_close(other);
}

// A news page that makes 16 MB blobs and keeps their addresses, which the
// network process holds: the news is taken away before that process passes
// its bound (lowered here), and our page answers as before.
TEST_F(NewsGuardsTest, NewsThatFillsTheNetworkProcessIsTakenAwayBeforeItsBound) {
    constexpr unsigned kBoundMB = 320;
    LocalSite site;
    serveNews(site, "<!DOCTYPE html><html><body>News<script>"
                          "var kept = [];"
                          "var grow = setInterval(function () {"
                          "  if (kept.length >= 64) { clearInterval(grow); return; }"
                          "  var bytes = new Uint8Array(16 << 20).fill(kept.length + 1);"
                          "  kept.push(URL.createObjectURL(new Blob([bytes]))); }, 100);"
                          "top.postMessage('ready', '*');"
                          "</script></body></html>");
    ASSERT_TRUE(site.start());
    OffscreenPage::setNetworkMemoryLimitForNewPages(kBoundMB);
    BrowserPageHost page(TARNWICK_SOURCE_DIR);
    QuestionAsker asker{page};
    const auto start = Clock::now();
    auto lastSample = start;
    long peakMB = 0;
    int step = 0;
    std::string after;
    const auto networkMegabytes = [] {
        long kilobytes = 0;
        forEachWebProcess([&kilobytes](long, long resident) { kilobytes += resident; },
                          "WebKitNetworkPr");
        return kilobytes / 1024;
    };
    page.setWorkHandler([&] {
        if (secondsSince(start) > 60)
            quitApplication();
        if (Clock::now() - lastSample > std::chrono::milliseconds(20)) {
            lastSample = Clock::now();
            peakMB = std::max(peakMB, networkMegabytes());
        }
        if (!newsOpened(page, step))
            return;
        switch (step) {
        case 1:
            asker.ask("String(window.newsReport) + '|' + $('#NewsFrame').attr('src')");
            if (asker.seen != "ready|about:blank")
                return;
            asker.seen.clear();
            step = 2;
            return;
        default:
            // Our page still answers, and the network process is back down.
            asker.ask("$('.Screen:visible').attr('id')");
            if (asker.seen.empty())
                return;
            after = asker.seen;
            quitApplication();
            return;
        }
    });
    EXPECT_EQ(runShellOnPage(page), 0);
    OffscreenPage::setNetworkMemoryLimitForNewPages(0);
    site.stop();
    EXPECT_EQ(step, 2) << "the news was never taken away";
    EXPECT_EQ(after, "NewsScreen");
    EXPECT_EQ(count("newsTakenAway"), 1);
    EXPECT_EQ(count("pageRestarted") + count("pageRestartedWithoutNews"), 0);
    // Measured four times a second: up to two measures' growth past it.
    EXPECT_LT(peakMB, long(kBoundMB) + 200);
    std::printf("the network process: at most %ld MB (bound %u MB)\n", peakMB, kBoundMB);
}

// The network process ends (as the engine ends it beyond its own bound;
// here from outside) while the news shows: the engine says nothing of it,
// and the page comes back as after its web process's end, filled again and
// without the news, the player told.
TEST_F(NewsGuardsTest, AnEndedNetworkProcessBringsThePageBack) {
    LocalSite site;
    serveNews(site, "<!DOCTYPE html><html><body>News<script>top.postMessage('ready', '*');"
                          "</script></body></html>");
    ASSERT_TRUE(site.start());
    ReloadingPageHost page(TARNWICK_SOURCE_DIR);
    QuestionAsker asker{page};
    const auto start = Clock::now();
    int step = 0;
    long ended = 0;
    std::string after;
    page.setWorkHandler([&] {
        if (secondsSince(start) > 60)
            quitApplication();
        if (!newsOpened(page, step))
            return;
        switch (step) {
        case 1:
            asker.ask("String(window.newsReport)");
            if (asker.seen != "ready")
                return;
            // The newest: the page's.
            forEachWebProcess([&ended](long pid, long) { ended = std::max(ended, pid); },
                              "WebKitNetworkPr");
            if (ended == 0)
                return;
            page.awaitReload();
            kill(pid_t(ended), SIGKILL);
            step = 2;
            return;
        case 2:
            if (!gPageReady || !messageBoxShown())
                return;
            step = 3;
            return;
        default:
            asker.ask("$('#NewsFrame').attr('src') || 'none'");
            if (asker.seen.empty())
                return;
            after = asker.seen;
            quitApplication();
            return;
        }
    });
    EXPECT_EQ(runShellOnPage(page), 0);
    site.stop();
    EXPECT_EQ(step, 3) << "the page did not come back";
    EXPECT_EQ(count("pageRestartedWithoutNews"), 1);
    EXPECT_EQ(count("prepLaunch:refill"), 1);
    EXPECT_EQ(popupState().text, localizedString(cNewsMemoryText));
    // The news is not loaded again.
    EXPECT_EQ(after, "none");
}
