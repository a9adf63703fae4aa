// How often a hostile news page ends the page's web process: the news
// frame, as the interface page has it, is loaded again and again for a
// while with a page whose hidden frames are redirected out of the web (to
// local files in several spellings and to our own scheme, by every
// redirect status, one of them a frame within a frame). Each load waits for
// all its frames; a web process that ends is counted, and the page is
// loaded anew as the program would. Prints the loads, the redirects the
// site gave and the crashes per minute. Run under xvfb-run -a; exits 2 when
// the web process ended at all.
//
//   news-crash-loop [--seconds N]

#include "platform/browser/OffscreenPage.h"

#include <httplib.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Where the hidden frames are sent, and by which status.
const char* const kTargets[][2] = {
    {"302", "file:///etc/hostname"}, {"301", "FILE:///etc/hostname"},
    {"303", "file:/etc/hostname"},   {"307", "file://localhost/etc/hostname"},
    {"308", " file:///etc/passwd"},  {"302", "tarnwick://app/News.html"},
};

std::string hostileNews() {
    std::string frames;
    for (const auto& target : kTargets)
        frames += "<iframe style=\"display:none\" onload=\"loaded()\" src=\"/redirect?code=" +
                  std::string(target[0]) + "&to=" + httplib::detail::encode_query_param(target[1]) +
                  "\"></iframe>";
    // A frame within a frame, redirected in its turn.
    frames +=
        "<iframe style=\"display:none\" onload=\"loaded()\" srcdoc=\"<iframe "
        "src='/redirect?code=302&amp;to=file%3A%2F%2F%2Fetc%2Fhostname'></iframe>\"></iframe>";
    return "<!DOCTYPE html><html><body>News<script>var left = " +
           std::to_string(std::size(kTargets) + 1) +
           "; function loaded() { if (--left === 0) top.postMessage('loaded', '*'); }</script>" +
           frames + "</body></html>";
}

} // namespace

int main(int argc, char** argv) {
    static constexpr char cUsage[] = "usage: news-crash-loop [--seconds N]\n";
    int seconds = 60;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--help") {
            std::fputs(cUsage, stdout);
            return 0;
        } else if (flag == "--seconds" && i + 1 < argc) {
            seconds = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fputs(cUsage, stderr);
            return 2;
        }
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
    namespace fs = std::filesystem;
    const fs::path folder =
        fs::temp_directory_path() / ("news-crash-loop-" + std::to_string(getpid()));
    fs::create_directories(folder / "html");

    httplib::Server site;
    std::atomic<long> redirects{0};
    const std::string news = hostileNews();
    site.Get("/news.html", [&news](const httplib::Request&, httplib::Response& reply) {
        reply.set_content(news, "text/html");
    });
    site.Get("/redirect", [&redirects](const httplib::Request& request, httplib::Response& reply) {
        ++redirects;
        reply.status = std::atoi(request.get_param_value("code").c_str());
        reply.set_header("Location", request.get_param_value("to"));
    });
    const int port = site.bind_to_any_port("127.0.0.1");
    std::thread siteThread([&site] { site.listen_after_bind(); });
    {
        // The interface page's news frame, alone in a page of ours.
        std::ifstream layout(TARNWICK_SOURCE_DIR "/html/GameLayoutLarge.html");
        const std::string text((std::istreambuf_iterator<char>(layout)), {});
        const size_t start = text.find("<iframe id=\"NewsFrame\"");
        if (start == std::string::npos) {
            std::fprintf(stderr, "news-crash-loop: no news frame in GameLayoutLarge.html\n");
            return 1;
        }
        std::ofstream(folder / "html/News.html")
            << "<!DOCTYPE html><html><body><script>window.addEventListener('message', function (e)"
               " { window.report = String(e.data); });</script>"
            << text.substr(start, text.find('>', start) + 1 - start) << "</iframe></body></html>";
    }
    fs::current_path(folder);
    if (!OffscreenPage::initToolkit()) {
        std::fprintf(stderr, "news-crash-loop: no X display (run under xvfb-run -a)\n");
        return 1;
    }
    long loads = 0;
    int crashes = 0;
    double elapsed = 0;
    {
        OffscreenPage page(800, 600);
        bool gone = false;
        page.setProcessGoneHandler([&](OffscreenPage::ProcessStop) {
            ++crashes;
            gone = true;
        });
        const auto pumpUntil = [&page](auto done, Clock::time_point end) {
            while (!done() && Clock::now() < end) {
                page.pump();
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        };
        const std::string address = "http://127.0.0.1:" + std::to_string(port) + "/news.html";
        const auto start = Clock::now();
        const auto end = start + std::chrono::seconds(seconds);
        while (Clock::now() < end) {
            gone = false;
            page.loadInterfacePage("News.html");
            pumpUntil([&page] { return !page.isLoading(); }, end);
            auto answer = std::make_shared<std::optional<std::string>>();
            page.evaluate("document.getElementById('NewsFrame').src = '" + address + "?" +
                              std::to_string(loads) + "'; 1",
                          [answer](const std::string& text) { *answer = text; });
            // The frames have all loaded, or the process ended on the way.
            std::string report;
            while (!gone && report != "loaded" && Clock::now() < end) {
                answer->reset();
                page.evaluate("String(window.report)",
                              [answer](const std::string& text) { *answer = text; });
                pumpUntil([&] { return gone || answer->has_value(); }, end);
                report = answer->value_or("");
            }
            loads += report == "loaded" ? 1 : 0;
        }
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    }
    site.stop();
    siteThread.join();
    fs::current_path(folder.parent_path());
    fs::remove_all(folder);
    std::printf("%ld news loads in %.1f s, %ld redirects out of the web given, %d web process "
                "ends: %.2f crashes per minute\n",
                loads, elapsed, redirects.load(), crashes, crashes * 60.0 / elapsed);
    return crashes == 0 ? 0 : 2;
}
