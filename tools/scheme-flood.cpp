// How long the main loop stops while pages flood the "tarnwick://" scheme,
// each flood measured on its own: a hostile page in the news frame (its
// requests of the scheme, of every kind below), and our own interface page
// loading many images of a 174 KB file with differing URLs, asking for
// many missing files, and making requests with 16 MB URLs. The opening of
// the news frame (a benign page) is measured as a case of its own, and each
// flood starts only once its page has loaded, so that a figure holds the
// flood alone. Each pass of the loop is one pump of the page; the program
// prints, for each case, the longest pass and how many took over 50 ms,
// beside the same figures of the quiet page (the floor) measured first in
// the same run. Run under xvfb-run -a; exits 2 when a flood had a pass over
// 50 ms.
//
//   scheme-flood [--requests N] [--big-requests N]

#include "platform/browser/OffscreenPage.h"

#include <httplib.h>
#include <zlib.h>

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

// The flood, in a page that waits for "go" (a message from its parent, or
// a call) and reports to its top frame when done.
const char* kFloodScript = R"JS(
function flood(kind, count, done) {
  var ended = 0, answered = 0;
  function one(ok) { if (ok) answered++; if (++ended === count) done(kind + ': ' + answered + ' of ' + count + ' loaded'); }
  if (count === 0) { done(kind + ': none'); return; }
  if (kind === 'big') {
    var url = 'tarnwick://app/flood.png?' + 'x'.repeat(16 << 20);
    for (var k = 0; k < count; k++) {
      try { var r = new XMLHttpRequest(); r.open('GET', url, false); r.send(null); one(r.status === 200); }
      catch (e) { one(false); }
    }
    return;
  }
  for (var i = 0; i < count; i++) {
    var image = new Image();
    image.onload = function () { one(true); };
    image.onerror = function () { one(false); };
    image.src = kind === 'missing' ? 'tarnwick://app/missing-' + i + '.png' : 'tarnwick://app/flood-' + i + '.png';
  }
}
)JS";

const char* kTopPage = R"HTML(<!DOCTYPE html>
<html><body>
<script>window.addEventListener('message', function (e) { window.report = String(e.data); });
FLOOD_SCRIPT</script>
NEWS_FRAME
</body></html>
)HTML";

// The news frame's page: says it is ready, floods on "go".
const char* kNewsPage = R"HTML(<!DOCTYPE html>
<html><body><script>
FLOOD_SCRIPT
var kinds = [['images', REQUESTS], ['missing', REQUESTS], ['big', BIG]], reports = [];
function next() {
  if (!kinds.length) { top.postMessage(reports.join(', '), '*'); return; }
  var k = kinds.shift();
  flood(k[0], k[1], function (r) { reports.push(r); next(); });
}
window.addEventListener('message', function (e) { if (e.data === 'go') next(); });
top.postMessage('ready', '*');
</script></body></html>
)HTML";

const char* kBenignNews = "<!DOCTYPE html><html><body><h1>News</h1><p>Nothing new.</p>"
                          "<script>top.postMessage('ready', '*');</script></body></html>";

// A PNG of 240 x 240 pixels of noise, stored without compression: about
// 174 KB that decode.
void writeNoisePng(const std::filesystem::path& path) {
    constexpr uint32_t kSide = 240;
    std::vector<uint8_t> rows;
    std::mt19937 random(7);
    for (uint32_t y = 0; y < kSide; ++y) {
        rows.push_back(0); // no filter
        for (uint32_t x = 0; x < kSide * 3; ++x)
            rows.push_back(uint8_t(random()));
    }
    std::vector<uint8_t> packed(compressBound(uLong(rows.size())));
    uLongf packedSize = uLongf(packed.size());
    compress2(packed.data(), &packedSize, rows.data(), uLong(rows.size()), 0);
    packed.resize(packedSize);
    std::string file = "\x89PNG\r\n\x1a\n";
    const auto chunk = [&file](const char* type, const std::vector<uint8_t>& data) {
        const auto be32 = [&file](uint32_t v) {
            for (int shift = 24; shift >= 0; shift -= 8)
                file.push_back(char(v >> shift));
        };
        be32(uint32_t(data.size()));
        std::string body(type, 4);
        body.append(data.begin(), data.end());
        file += body;
        be32(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
    };
    chunk("IHDR", {0, 0, 0, kSide, 0, 0, 0, kSide, 8, 2, 0, 0, 0});
    chunk("IDAT", packed);
    chunk("IEND", {});
    std::ofstream(path, std::ios::binary) << file;
}

void replace(std::string& text, const std::string& what, const std::string& with) {
    const size_t at = text.find(what);
    if (at != std::string::npos)
        text.replace(at, what.size(), with);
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

// Pumps until the top page's last message is other than "undefined" and
// not skip; returns it ("did not end" after the limit).
std::string awaitReport(OffscreenPage& page, const std::string& skip, std::chrono::seconds limit) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        for (int i = 0; i < 50; ++i)
            timedPump(page);
        const std::string report = evaluate(page, "String(window.report)");
        if (!report.empty() && report != "undefined" && report != skip)
            return report;
    }
    return "did not end";
}

void print(const char* name, const Passes& passes, const Passes& quiet, const std::string& report) {
    std::printf("%-34s %6ld passes, longest %7.1f ms, %4d over 50 ms (%.1f x the quiet "
                "page's longest)%s%s\n",
                name, passes.count, passes.longestMs, passes.over50,
                passes.longestMs / std::max(quiet.longestMs, 0.001), report.empty() ? "" : ": ",
                report.c_str());
}

} // namespace

int main(int argc, char** argv) {
    static constexpr char cUsage[] = "usage: scheme-flood [--requests N] [--big-requests N]\n";
    int requests = 3000;
    int bigRequests = 10;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--help") {
            std::fputs(cUsage, stdout);
            return 0;
        } else if (flag == "--requests" && i + 1 < argc) {
            requests = std::atoi(argv[++i]);
        } else if (flag == "--big-requests" && i + 1 < argc) {
            bigRequests = std::atoi(argv[++i]);
        } else {
            std::fputs(cUsage, stderr);
            return 2;
        }
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("scheme-flood-" + std::to_string(getpid()));
    fs::create_directories(folder / "html");
    fs::create_directories(folder / "data");
    writeNoisePng(folder / "html/flood.png");
    // Differing URLs of the one image (the scheme reads no query).
    for (int i = 0; i < requests; ++i)
        fs::create_symlink("flood.png", folder / ("html/flood-" + std::to_string(i) + ".png"));

    httplib::Server site;
    std::string news = kNewsPage;
    replace(news, "FLOOD_SCRIPT", kFloodScript);
    replace(news, "REQUESTS", std::to_string(requests));
    replace(news, "REQUESTS", std::to_string(requests));
    replace(news, "BIG", std::to_string(bigRequests));
    site.Get("/news.html", [&news](const httplib::Request&, httplib::Response& reply) {
        reply.set_content(news, "text/html");
    });
    site.Get("/benign.html", [](const httplib::Request&, httplib::Response& reply) {
        reply.set_content(kBenignNews, "text/html");
    });
    const int port = site.bind_to_any_port("127.0.0.1");
    std::thread siteThread([&site] { site.listen_after_bind(); });
    const std::string siteAddress = "http://127.0.0.1:" + std::to_string(port);
    // The news frame as the interface page has it.
    std::string top = kTopPage;
    replace(top, "FLOOD_SCRIPT", kFloodScript);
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
        gPasses = nullptr;
        print("quiet page", quiet, quiet, "");

        // The news screen opening on a benign page.
        Passes opening;
        gPasses = &opening;
        evaluate(page, "document.getElementById('NewsFrame').src = '" + siteAddress + "/benign.html'; 1");
        const std::string opened = awaitReport(page, "", std::chrono::seconds(30));
        pumpWhile(page, [] { return false; }, std::chrono::seconds(1));
        gPasses = nullptr;
        print("news frame opening (benign page)", opening, quiet, opened);

        // Our own page's floods, one kind at a time.
        const struct {
            const char* name;
            const char* kind;
            int count;
        } ours[] = {{"our page: images", "images", requests},
                    {"our page: missing files", "missing", requests},
                    {"our page: 16 MB URLs", "big", bigRequests}};
        for (const auto& flood : ours) {
            evaluate(page, "window.report = undefined; 1");
            Passes passes;
            gPasses = &passes;
            evaluate(page, std::string("flood('") + flood.kind + "', " + std::to_string(flood.count) +
                               ", function (r) { window.report = r; }); 1");
            const std::string report = awaitReport(page, "", std::chrono::seconds(300));
            gPasses = nullptr;
            print(flood.name, passes, quiet, report);
            status = passes.over50 == 0 ? status : 2;
        }

        // The hostile news page: loaded first, then its flood alone.
        evaluate(page, "window.report = undefined; document.getElementById('NewsFrame').src = '" +
                           siteAddress + "/news.html'; 1");
        awaitReport(page, "", std::chrono::seconds(30)); // "ready"
        Passes news;
        gPasses = &news;
        evaluate(page, "document.getElementById('NewsFrame').contentWindow.postMessage('go', '*'); 1");
        const std::string report = awaitReport(page, "ready", std::chrono::seconds(300));
        gPasses = nullptr;
        print("news frame: every kind", news, quiet, report);
        status = news.over50 == 0 ? status : 2;
    }
    site.stop();
    siteThread.join();
    fs::current_path(folder.parent_path());
    fs::remove_all(folder);
    return status;
}
