// The page's web processes' memory and the memory bound: the interface page
// is loaded as the program loads it (its calls to the program go
// unanswered), and once it shows, the resident memory of its web process
// and of the spare one started on a blank document is printed (all of it,
// and its own: without the shared libraries and files). Then news
// pages that hold N megabytes in their scripts are loaded into its news
// frame, N halved between one that loads whole (the process still lives
// two measures of the bound after the page filled its memory) and one that
// is ended for passing the bound: prints the bound, the largest news page
// that still loads whole and the page's memory with it. Run under
// xvfb-run -a. The bound is the product's unless --bound gives one.
//
//   news-memory [--bound MB]

#include "platform/browser/OffscreenPage.h"

#include <httplib.h>

#include <dirent.h>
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

struct WebProcess {
    long pid = 0;
    unsigned long long started = 0; // clock ticks after boot
    long residentKB = 0;
    long ownKB = 0; // resident and its own (not shared libraries or files)
};

// This program's web processes, the oldest first.
std::vector<WebProcess> webProcesses() {
    std::vector<WebProcess> found;
    DIR* folder = opendir("/proc");
    if (folder == nullptr)
        return found;
    while (const dirent* entry = readdir(folder)) {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9')
            continue;
        const std::string base = std::string("/proc/") + entry->d_name;
        FILE* stat = std::fopen((base + "/stat").c_str(), "r");
        if (stat == nullptr)
            continue;
        char line[1024] = {};
        const bool read = std::fgets(line, sizeof line, stat) != nullptr;
        std::fclose(stat);
        const char* open = read ? std::strchr(line, '(') : nullptr;
        const char* close = read ? std::strrchr(line, ')') : nullptr;
        WebProcess process;
        long parent = 0;
        // pid (comm) state ppid ... starttime: field 22.
        if (open == nullptr || close == nullptr ||
            std::strncmp(open + 1, "WebKitWebProces", 15) != 0 ||
            std::sscanf(close + 1,
                        " %*c %ld %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d "
                        "%*d %llu",
                        &parent, &process.started) != 2 ||
            parent != long(getpid()))
            continue;
        process.pid = std::strtol(entry->d_name, nullptr, 10);
        if (FILE* status = std::fopen((base + "/status").c_str(), "r")) {
            while (std::fgets(line, sizeof line, status) != nullptr)
                if (std::sscanf(line, "VmRSS: %ld kB", &process.residentKB) != 1)
                    std::sscanf(line, "RssAnon: %ld kB", &process.ownKB);
            std::fclose(status);
        }
        found.push_back(process);
    }
    closedir(folder);
    std::sort(found.begin(), found.end(),
              [](const WebProcess& a, const WebProcess& b) { return a.started < b.started; });
    return found;
}

// A news page that fills megabytes of memory in its scripts, 16 at a time,
// and then says so to the page above it.
std::string fillingNews(int megabytes) {
    return "<!DOCTYPE html><html><body>News<script>var kept = [], left = " +
           std::to_string(megabytes) +
           "; function fill() { var n = Math.min(16, left); if (n > 0) {"
           " var a = new Uint8Array(n * 1048576); for (var i = 0; i < a.length; i += 4096)"
           " a[i] = 1; kept.push(a); left -= n; setTimeout(fill, 0); return; }"
           " top.postMessage('filled', '*'); } fill();</script></body></html>";
}

} // namespace

int main(int argc, char** argv) {
    static constexpr char cUsage[] = "usage: news-memory [--bound MB]\n";
    unsigned bound = OffscreenPage::kMemoryLimitMB;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--help") {
            std::fputs(cUsage, stdout);
            return 0;
        } else if (flag == "--bound" && i + 1 < argc) {
            bound = unsigned(std::max(64, std::atoi(argv[++i])));
        } else {
            std::fputs(cUsage, stderr);
            return 2;
        }
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
    httplib::Server site;
    site.Get("/news", [](const httplib::Request& request, httplib::Response& reply) {
        reply.set_content(fillingNews(std::atoi(request.get_param_value("mb").c_str())),
                          "text/html");
    });
    const int port = site.bind_to_any_port("127.0.0.1");
    std::thread siteThread([&site] { site.listen_after_bind(); });
    // The scheme's files are relative to the current folder.
    if (chdir(TARNWICK_SOURCE_DIR) != 0 || !OffscreenPage::initToolkit()) {
        std::fprintf(stderr, "news-memory: no sources or no X display (run under xvfb-run -a)\n");
        site.stop();
        siteThread.join();
        return 1;
    }
    OffscreenPage::setMemoryLimitForNewPages(bound);
    int status = 0;
    {
        OffscreenPage page(1600, 1200);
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
        const auto ask = [&](const std::string& expression) {
            auto answer = std::make_shared<std::optional<std::string>>();
            page.evaluate(expression, [answer](const std::string& text) { *answer = text; });
            pumpFor([&] { return stop.has_value() || answer->has_value(); }, 30);
            return answer->value_or("");
        };
        // The page shown, its spare started on its blank document.
        const auto loadPage = [&] {
            stop.reset();
            page.loadInterfacePage("GameLayoutLarge.html");
            pumpFor([&page] { return !page.isLoading(); }, 60);
            ask("window.addEventListener('message', function (e) {"
                " window.newsReport = String(e.data); }); 1");
            pumpFor([] { return webProcesses().size() >= 2; }, 30);
            pumpFor([] { return false; }, 2);
        };
        loadPage();
        std::vector<WebProcess> processes = webProcesses();
        if (processes.size() < 2) {
            std::fprintf(stderr, "news-memory: the page and its spare do not run\n");
            status = 1;
        } else {
            std::printf("the interface page's web process: %ld MB resident (%ld MB its own); the "
                        "spare web process on its blank document: %ld MB (%ld MB its own)\n",
                        processes.front().residentKB / 1024, processes.front().ownKB / 1024,
                        processes.back().residentKB / 1024, processes.back().ownKB / 1024);
        }
        // Whether a news page of megabytes loads whole: filled, and its
        // process still there two measures later.
        const auto loadsWhole = [&](int megabytes, long& residentMB) {
            ask("$('#NewsFrame').attr('src', 'http://127.0.0.1:" + std::to_string(port) +
                "/news?mb=" + std::to_string(megabytes) + "'); 1");
            const bool filled = pumpFor(
                [&] { return stop.has_value() || ask("String(window.newsReport)") == "filled"; },
                120);
            pumpFor([&stop] { return stop.has_value(); },
                    2 * OffscreenPage::kMemoryPollSeconds + 0.5);
            residentMB = 0;
            if (!stop.has_value() && !webProcesses().empty())
                residentMB = webProcesses().front().residentKB / 1024;
            const bool whole = filled && !stop.has_value();
            if (stop.has_value())
                pumpFor([] { return false; }, 1); // the spare takes the page's place
            loadPage();
            return whole;
        };
        int loads = 0;
        int ended = int(bound);
        long largestResident = 0;
        while (status == 0 && ended - loads > 32) {
            const int megabytes = (loads + ended) / 2;
            long resident = 0;
            const bool whole = loadsWhole(megabytes, resident);
            std::printf("a news page holding %d MB: %s\n", megabytes,
                        whole ? "loads whole" : "the process is ended");
            std::fflush(stdout);
            if (whole) {
                loads = megabytes;
                largestResident = resident;
            } else {
                ended = megabytes;
            }
        }
        if (status == 0)
            std::printf("memory bound %u MB (measured every %.0f s): the largest news page that "
                        "still loads whole holds %d MB (within 32 MB), the page's web process "
                        "then %ld MB resident\n",
                        bound, OffscreenPage::kMemoryPollSeconds, loads, largestResident);
    }
    site.stop();
    siteThread.join();
    return status;
}
