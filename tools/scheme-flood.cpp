// How long the main loop stops while a hostile page in a frame of ours
// floods the "tarnwick://" scheme: 10,000 image requests of a 177 KB file
// with differing URLs, then ten synchronous requests with 16 MB URLs. The
// page comes from a loopback site of this program, in a frame of an
// interface page served by the scheme, in a frame made as the interface
// page makes its news frame. Each pass of
// the loop is one pump of the page; the program prints the longest pass and
// how many took over 50 ms, beside the same figures of the quiet page (the
// floor) measured first in the same run. Run under xvfb-run -a.
//
//   scheme-flood [--requests N] [--big-requests N]

#include "platform/browser/OffscreenPage.h"

#include <httplib.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const char* kTopPage = R"HTML(<!DOCTYPE html>
<html><body>
<script>window.addEventListener('message', function (e) { window.report = String(e.data); });</script>
NEWS_FRAME
</body></html>
)HTML";

const char* kFloodPage = R"HTML(<!DOCTYPE html>
<html><body><script>
var requests = REQUESTS, bigRequests = BIG, ended = 0, loaded = 0, bigAnswered = 0;
function big() {
  var url = 'tarnwick://app/flood.png?' + 'x'.repeat(16 << 20);
  for (var k = 0; k < bigRequests; k++) {
    try {
      var r = new XMLHttpRequest();
      r.open('GET', url, false);
      r.send(null);
      if (r.status === 200) bigAnswered++;
    } catch (e) {}
  }
  top.postMessage('images loaded ' + loaded + ' of ' + requests + ', big requests answered ' +
                  bigAnswered + ' of ' + bigRequests, '*');
}
function one() { if (++ended === requests) big(); }
if (requests === 0) big();
for (var i = 0; i < requests; i++) {
  var image = new Image();
  image.onload = function () { loaded++; one(); };
  image.onerror = one;
  image.src = 'tarnwick://app/flood.png?n=' + i;
}
</script></body></html>
)HTML";

void replace(std::string& text, const std::string& what, const std::string& with) {
    text.replace(text.find(what), what.size(), with);
}

struct Passes {
    double longestMs = 0;
    int over50 = 0;
    long count = 0;
    void add(double ms) {
        longestMs = std::max(longestMs, ms);
        over50 += ms > 50 ? 1 : 0;
        ++count;
    }
};

// Every pass is timed into the current figures.
Passes* gPasses = nullptr;

void timedPump(OffscreenPage& page) {
    const auto start = Clock::now();
    page.pump();
    if (gPasses)
        gPasses->add(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    std::this_thread::sleep_for(std::chrono::microseconds(500));
}

// Pumps the page until done() or the limit.
template <typename Done>
void pumpWhile(OffscreenPage& page, Done done, std::chrono::seconds limit) {
    const auto end = Clock::now() + limit;
    while (!done() && Clock::now() < end)
        timedPump(page);
}

// The expression's value as text; empty when the page gave none in time.
std::string evaluate(OffscreenPage& page, const std::string& expression,
                     std::chrono::seconds limit = std::chrono::seconds(60)) {
    auto result = std::make_shared<std::optional<std::string>>();
    page.evaluate(expression, [result](const std::string& text) { *result = text; });
    pumpWhile(page, [&result] { return result->has_value(); }, limit);
    return result->value_or("");
}

} // namespace

int main(int argc, char** argv) {
    int requests = 10000;
    int bigRequests = 10;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--requests")
            requests = std::atoi(argv[i + 1]);
        else if (flag == "--big-requests")
            bigRequests = std::atoi(argv[i + 1]);
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("scheme-flood-" + std::to_string(getpid()));
    fs::create_directories(folder / "html");
    fs::create_directories(folder / "data");
    {
        std::vector<char> bytes(177 * 1024);
        std::mt19937 random(7);
        for (char& byte : bytes)
            byte = char(random());
        std::ofstream(folder / "html/flood.png", std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }

    httplib::Server site;
    std::string flood = kFloodPage;
    replace(flood, "REQUESTS", std::to_string(requests));
    replace(flood, "BIG", std::to_string(bigRequests));
    site.Get("/news.html", [&flood](const httplib::Request&, httplib::Response& reply) {
        reply.set_content(flood, "text/html");
    });
    const int port = site.bind_to_any_port("127.0.0.1");
    std::thread siteThread([&site] { site.listen_after_bind(); });
    // The news frame as the interface page has it.
    std::string top = kTopPage;
    {
        std::ifstream layout(TARNWICK_SOURCE_DIR "/html/GameLayoutLarge.html");
        const std::string text((std::istreambuf_iterator<char>(layout)), {});
        const size_t start = text.find("<iframe id=\"NewsFrame\"");
        const size_t end = text.find('>', start);
        if (start == std::string::npos || end == std::string::npos) {
            std::fprintf(stderr, "scheme-flood: no news frame in GameLayoutLarge.html\n");
            return 1;
        }
        replace(top, "NEWS_FRAME", text.substr(start, end - start) + "></iframe>");
    }
    std::ofstream(folder / "html/Flood.html") << top;
    fs::current_path(folder);

    if (!OffscreenPage::initToolkit()) {
        std::fprintf(stderr, "scheme-flood: no X display (run under xvfb-run -a)\n");
        return 1;
    }
    int status = 0;
    {
        OffscreenPage page(800, 600);
        page.loadInterfacePage("Flood.html");
        pumpWhile(page, [&page] { return !page.isLoading(); }, std::chrono::seconds(10));
        // Settled first: the first layout and paint are no part of the floor.
        pumpWhile(page, [] { return false; }, std::chrono::seconds(1));
        Passes quiet;
        gPasses = &quiet;
        pumpWhile(page, [] { return false; }, std::chrono::seconds(2));

        Passes flooded;
        gPasses = &flooded;
        const auto start = Clock::now();
        evaluate(page, "document.getElementById('NewsFrame').src = 'http://127.0.0.1:" +
                           std::to_string(port) + "/news.html'; 1");
        std::string report = "undefined";
        while ((report == "undefined" || report.empty()) &&
               Clock::now() - start < std::chrono::seconds(300)) {
            for (int i = 0; i < 200; ++i)
                timedPump(page);
            report = evaluate(page, "String(window.report)");
        }
        gPasses = nullptr;
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("flood of %d requests and %d of 16 MB from a framed page (%.1f s): %s\n",
                    requests, bigRequests, seconds,
                    report == "undefined" || report.empty() ? "did not end" : report.c_str());
        std::printf("quiet page: %ld passes, longest %.1f ms, %d over 50 ms\n", quiet.count,
                    quiet.longestMs, quiet.over50);
        std::printf("flooded:    %ld passes, longest %.1f ms, %d over 50 ms (%.1f x the quiet "
                    "page's longest)\n",
                    flooded.count, flooded.longestMs, flooded.over50,
                    flooded.longestMs / std::max(quiet.longestMs, 0.001));
        status = flooded.over50 == 0 ? 0 : 2;
    }
    site.stop();
    siteThread.join();
    fs::current_path(folder.parent_path());
    fs::remove_all(folder);
    return status;
}
