// What hostile news pages cost the interface page, and how soon the page's
// watch takes them away: the interface page is loaded as the program loads
// it (its calls to the program go unanswered) and news pages are loaded
// into its news frame, as the News screen loads them.
//
// - Stutter: pages busy for 4 s (and 2 s) between pauses of 20 ms: the time
//   from the first busy spell until the news frame is blank, and ten
//   answers of our page after it (one statement each, in turn); a page busy
//   once for 2.5 s and then at rest must still show after 15 s.
// - Blobs: a page that makes 16 MB blobs and keeps their addresses: the
//   network process's resident memory at most (sampled every 20 ms), the
//   watch's bound and the engine's, and that process's memory after.
// - Hidden: a page that draws on every animation frame and one with four
//   workers that loop for ever: the processor time of the page's web
//   processes and of this program over 3 s with the News screen shown, and
//   with the Games screen shown, beside an empty news page's (the floor).
//
// Run under xvfb-run -a (or tools/with-xvfb.sh).
//
//   news-cost

#include "platform/browser/OffscreenPage.h"

#include <httplib.h>

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Of this program's children of that name (as the kernel shortens it): the
// processor time (clock ticks) and resident kilobytes, summed.
struct Usage {
    long long ticks = 0;
    long residentKB = 0;
};
Usage childUsage(const char* name) {
    Usage usage;
    DIR* folder = opendir("/proc");
    if (folder == nullptr)
        return usage;
    while (const dirent* entry = readdir(folder)) {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9')
            continue;
        const std::string path = std::string("/proc/") + entry->d_name + "/stat";
        FILE* stat = std::fopen(path.c_str(), "r");
        if (stat == nullptr)
            continue;
        char line[1024] = {};
        const bool read = std::fgets(line, sizeof line, stat) != nullptr;
        std::fclose(stat);
        const char* open = read ? std::strchr(line, '(') : nullptr;
        const char* close = read ? std::strrchr(line, ')') : nullptr;
        long parent = 0;
        unsigned long long user = 0;
        unsigned long long system = 0;
        long pages = 0;
        if (open == nullptr || close == nullptr || std::strncmp(open + 1, name, 15) != 0 ||
            std::sscanf(close + 1,
                        " %*c %ld %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu %*d %*d %*d %*d "
                        "%*d %*d %*u %*u %ld",
                        &parent, &user, &system, &pages) != 4 ||
            parent != long(getpid()))
            continue;
        usage.ticks += (long long)(user + system);
        usage.residentKB += pages * (sysconf(_SC_PAGESIZE) / 1024);
    }
    closedir(folder);
    return usage;
}

long long ownTicks() {
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    const auto micro = [](const timeval& t) { return (long long)t.tv_sec * 1000000 + t.tv_usec; };
    return (micro(self.ru_utime) + micro(self.ru_stime)) * sysconf(_SC_CLK_TCK) / 1000000;
}

const char* kStutter = "<!DOCTYPE html><html><body>News<script>"
                       "function busy() { var end = Date.now() + %d;"
                       "  while (Date.now() < end) {} setTimeout(busy, 20); }"
                       "setTimeout(busy, 0); top.postMessage('busy', '*');"
                       "</script></body></html>";
const char* kBusyOnce = "<!DOCTYPE html><html><body>News<script>"
                        "setTimeout(function () { var end = Date.now() + 2500;"
                        "  while (Date.now() < end) {} }, 0); top.postMessage('busy', '*');"
                        "</script></body></html>";
const char* kBlobs = "<!DOCTYPE html><html><body>News<script>"
                     "var kept = [];"
                     "var grow = setInterval(function () {"
                     "  if (kept.length >= 160) { clearInterval(grow); return; }"
                     "  var bytes = new Uint8Array(16 << 20).fill(kept.length + 1);"
                     "  kept.push(URL.createObjectURL(new Blob([bytes]))); }, 50);"
                     "top.postMessage('busy', '*');"
                     "</script></body></html>";
const char* kFrames = "<!DOCTYPE html><html><body>News<canvas id=c width=600 height=400></canvas>"
                      "<script>var n = 0; function draw() {"
                      " var g = document.getElementById('c').getContext('2d');"
                      " for (var i = 0; i < 200; ++i) { g.fillStyle = 'hsl(' + ((n + i) % 360) +"
                      " ',80%,50%)'; g.fillRect((i * 37) % 600, (i * 53) % 400, 40, 40); }"
                      " ++n; requestAnimationFrame(draw); } requestAnimationFrame(draw);"
                      "top.postMessage('busy', '*');</script></body></html>";
const char* kWorkers = "<!DOCTYPE html><html><body>News<script>"
                       "for (var i = 0; i < 4; ++i)"
                       "  new Worker(URL.createObjectURL(new Blob(['for (;;) {}'])));"
                       "top.postMessage('busy', '*');</script></body></html>";
const char* kEmpty = "<!DOCTYPE html><html><body>News<script>top.postMessage('busy', '*');"
                     "</script></body></html>";

} // namespace

int main(int argc, char** argv) {
    static constexpr char cUsage[] = "usage: news-cost\n";
    for (int i = 1; i < argc; ++i) {
        const bool help = std::strcmp(argv[i], "--help") == 0;
        std::fputs(cUsage, help ? stdout : stderr);
        return help ? 0 : 2;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
    httplib::Server site;
    site.Get("/news", [](const httplib::Request& request, httplib::Response& reply) {
        const std::string kind = request.get_param_value("kind");
        char page[1024];
        std::snprintf(page, sizeof page, kStutter, kind == "stutter2" ? 2000 : 4000);
        reply.set_content(kind.starts_with("stutter") ? std::string(page)
                          : kind == "once"            ? kBusyOnce
                          : kind == "blobs"           ? kBlobs
                          : kind == "frames"          ? kFrames
                          : kind == "workers"         ? kWorkers
                                                      : kEmpty,
                          "text/html");
    });
    const int port = site.bind_to_any_port("127.0.0.1");
    std::thread siteThread([&site] { site.listen_after_bind(); });
    if (chdir(TARNWICK_SOURCE_DIR) != 0 || !OffscreenPage::initToolkit()) {
        std::fprintf(stderr, "news-cost: no sources or no X display (run under xvfb-run -a)\n");
        site.stop();
        siteThread.join();
        return 1;
    }
    {
        OffscreenPage page(1600, 1200);
        int taken = 0;
        page.setNewsTakenAwayHandler([&taken](OffscreenPage::NewsTakenAway) { ++taken; });
        std::optional<OffscreenPage::ProcessStop> stop;
        page.setProcessGoneHandler([&stop](OffscreenPage::ProcessStop why) { stop = why; });
        const auto pumpFor = [&page](auto done, double seconds) {
            const auto end = Clock::now() + std::chrono::duration<double>(seconds);
            while (!done() && Clock::now() < end) {
                page.pump();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return done();
        };
        // Our page's answer to one statement (seconds), and its text.
        std::string answer;
        const auto ask = [&](const std::string& expression) {
            auto text = std::make_shared<std::optional<std::string>>();
            const auto asked = Clock::now();
            page.evaluate(expression, [text](const std::string& value) { *text = value; });
            pumpFor([&] { return stop.has_value() || text->has_value(); }, 60);
            answer = text->value_or("");
            return secondsSince(asked);
        };
        const auto loadPage = [&] {
            stop.reset();
            page.loadInterfacePage("GameLayoutLarge.html");
            pumpFor([&page] { return !page.isLoading(); }, 60);
            ask("window.addEventListener('message', function (e) {"
                " window.newsReport = String(e.data); }); navigateTo('News'); 1");
            pumpFor([] { return false; }, 1);
        };
        // The news loaded into the frame; when it was set there (its
        // scripts begin at once).
        const auto showNews = [&](const std::string& kind) {
            loadPage();
            ask("$('#NewsFrame').attr('src', 'http://127.0.0.1:" + std::to_string(port) +
                "/news?kind=" + kind + "'); 1");
            const auto set = Clock::now();
            pumpFor([&] {
                ask("String(window.newsReport) + ' ' + $('#NewsFrame').attr('src')");
                return answer.starts_with("busy") || answer.ends_with("about:blank");
            }, 30);
            return set;
        };
        const auto frameBlank = [&] {
            ask("$('#NewsFrame').attr('src')");
            return answer == "about:blank";
        };

        for (const char* kind : {"stutter", "stutter2"}) {
            taken = 0;
            const auto began = showNews(kind);
            const bool blank = pumpFor(frameBlank, 40);
            const double after = secondsSince(began);
            std::vector<double> answers;
            for (int i = 0; i < 10 && blank; ++i)
                answers.push_back(ask("1"));
            double total = 0;
            for (const double a : answers)
                total += a;
            std::printf("news busy %s s between pauses of 20 ms: %s after %.1f s (web process %s); "
                        "our page's ten answers after it: %.3f s on average, %.3f s at most\n",
                        kind == std::string("stutter") ? "4" : "2",
                        blank ? "taken away" : "NOT taken away", after,
                        stop ? "ended" : "kept", answers.empty() ? 0.0 : total / 10,
                        answers.empty() ? 0.0 : *std::max_element(answers.begin(), answers.end()));
            std::fflush(stdout);
        }
        {
            taken = 0;
            showNews("once");
            pumpFor([] { return false; }, 15);
            std::printf("news busy once for 2.5 s: %s after 15 s\n",
                        taken == 0 && !frameBlank() && !stop ? "still shown" : "TAKEN AWAY");
        }
        {
            taken = 0;
            const Usage before = childUsage("WebKitNetworkPr");
            const auto began = showNews("blobs");
            long peakKB = 0;
            pumpFor([&] {
                static auto sampled = Clock::now();
                if (Clock::now() - sampled > std::chrono::milliseconds(20)) {
                    sampled = Clock::now();
                    peakKB = std::max(peakKB, childUsage("WebKitNetworkPr").residentKB);
                }
                return taken > 0 || stop.has_value();
            }, 60);
            const double after = secondsSince(began);
            pumpFor([] { return false; }, 3);
            std::printf("news making 16 MB blobs every 50 ms: %s after %.1f s; the network "
                        "process %ld MB before, at most %ld MB (the watch's bound %u MB, the "
                        "engine's %u MB), %ld MB 3 s after\n",
                        taken > 0 ? "taken away" : stop ? "the page's process ENDED" : "NOT taken away",
                        after, before.residentKB / 1024, peakKB / 1024,
                        OffscreenPage::kNetworkMemoryLimitMB, OffscreenPage::kNetworkEngineLimitMB,
                        childUsage("WebKitNetworkPr").residentKB / 1024);
            std::fflush(stdout);
        }
        // Processor time over 3 s: the web processes' and this program's,
        // in percent of one core.
        const auto measure = [&](double& web, double& own) {
            const Usage webBefore = childUsage("WebKitWebProces");
            const long long ownBefore = ownTicks();
            const auto began = Clock::now();
            pumpFor([] { return false; }, 3);
            const double ticks = secondsSince(began) * double(sysconf(_SC_CLK_TCK)) / 100.0;
            web = double(childUsage("WebKitWebProces").ticks - webBefore.ticks) / ticks;
            own = double(ownTicks() - ownBefore) / ticks;
        };
        double floorWeb = 0;
        double floorOwn = 0;
        showNews("empty");
        measure(floorWeb, floorOwn);
        std::printf("an empty news page: web processes %.1f%%, this program %.1f%% of a core\n",
                    floorWeb, floorOwn);
        for (const char* kind : {"frames", "workers"}) {
            double shownWeb = 0;
            double shownOwn = 0;
            double hiddenWeb = 0;
            double hiddenOwn = 0;
            showNews(kind);
            measure(shownWeb, shownOwn);
            ask("navigateTo('GamesListScreen'); 1");
            pumpFor([] { return false; }, 0.5);
            measure(hiddenWeb, hiddenOwn);
            std::printf("news %s: web processes %.1f%% and this program %.1f%% of a core on the "
                        "News screen; %.1f%% and %.1f%% on the Games screen (%.2f and %.2f times "
                        "the empty page's)\n",
                        kind == std::string("frames") ? "drawing every animation frame"
                                                      : "with four workers looping",
                        shownWeb, shownOwn, hiddenWeb, hiddenOwn,
                        floorWeb > 0 ? hiddenWeb / floorWeb : 0.0,
                        floorOwn > 0 ? hiddenOwn / floorOwn : 0.0);
            std::fflush(stdout);
        }
    }
    site.stop();
    siteThread.join();
    return 0;
}
