// The news's watch. The news shares our page's web process, and the
// network process with it: a site that stutters (busy for seconds, a pause,
// busy again) never trips the hang bound, yet our menus wait for every
// pause, one answer after another; and a site can fill the network process
// (blobs it keeps) where the web process's bound never sees it.
//
// So the time our page's pings wait, once late (beyond kNewsLateUs), while
// a frame not ours is loaded is summed over a sliding window; when it passes a share
// of the window, and when the network process's resident memory (read
// through /proc four times a second) passes the watch's bound, the frames
// not ours are taken away from our own script world at the next turn the
// page gives: each sent to a blank document (its scripts, timers, workers
// and blobs end with it), with no process ended and no reload of our page;
// the owner hears it and leaves the news out. A page that gives no turn at
// all is the hang bound's (OffscreenPage_watch.cpp). The engine's own bound
// on the network process stands above the watch's, the last guard; and
// since the engine tells nothing when that process ends, a network process
// that went while the page lives has the page's web process ended too, so
// that the page comes back whole as after that process's end.

#include "platform/browser/OffscreenPage_news.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

namespace {

constexpr const char* kNewsWorld = "tarnwick-input";
// How late a ping is before its lateness counts (as the hang watch's).
constexpr int64_t kNewsLateUs = 250'000;
constexpr int64_t kNetworkSearchUs = 1'000'000;

// Whether a frame element of our page holds a document not ours: one whose
// document our page cannot reach (another origin, an opaque one) or whose
// address is neither our scheme nor a blank one.
#define TARNWICK_FRAME_NOT_OURS                                                                   \
    "function notOurs(f) { try { var d = f.contentDocument; if (d) { var p = d.location.protocol;" \
    " return p !== 'tarnwick:' && p !== 'about:'; } } catch (e) {} return true; }"                \
    " var frames = document.querySelectorAll('iframe, frame, object, embed');"

// Replaces each frame not ours by a copy of its element on a blank document
// (an object or embed goes): the frame's document ends at once, where a
// load of the blank document would wait its turn behind the site's timers;
// answers how many.
constexpr const char* kTakeNewsAway =
    "(function () { " TARNWICK_FRAME_NOT_OURS
    " var taken = 0; for (var i = 0; i < frames.length; ++i) { var f = frames[i];"
    " if (!notOurs(f)) continue; ++taken;"
    " if (f.tagName !== 'IFRAME' && f.tagName !== 'FRAME') { f.remove(); continue; }"
    " var blank = f.cloneNode(false); blank.setAttribute('src', 'about:blank'); f.replaceWith(blank); }"
    " return taken; })()";

// The process's resident kilobytes, when it is a network process of this
// program started no sooner than notBefore (clock ticks after boot).
bool networkProcessResident(long pid, unsigned long long notBefore, long& residentKB) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    const std::string fields = procStatFields(path, "WebKitNetworkPr");
    long ppid = 0;
    unsigned long long started = 0;
    long pages = 0;
    // pid (comm) state ppid ... starttime (22) vsize rss (24).
    if (fields.empty() ||
        std::sscanf(fields.c_str(),
                    " %*c %ld %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d "
                    "%llu %*u %ld",
                    &ppid, &started, &pages) != 3 ||
        ppid != long(getpid()) || started < notBefore)
        return false;
    residentKB = pages * (sysconf(_SC_PAGESIZE) / 1024);
    return true;
}

// The newest network process of this program started no sooner than
// notBefore; 0 when none runs.
long findNetworkProcess(unsigned long long notBefore) {
    DIR* folder = opendir("/proc");
    if (folder == nullptr)
        return 0;
    long found = 0;
    while (const dirent* entry = readdir(folder)) {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9')
            continue;
        const long pid = std::strtol(entry->d_name, nullptr, 10);
        long resident = 0;
        if (networkProcessResident(pid, notBefore, resident))
            found = std::max(found, pid);
    }
    closedir(folder);
    return found;
}

// Clock ticks since boot, as /proc gives a process's start.
unsigned long long ticksSinceBoot() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const long ticks = sysconf(_SC_CLK_TCK);
    const unsigned long long since =
        (unsigned long long)now.tv_sec * (unsigned long long)ticks +
        (unsigned long long)now.tv_nsec * (unsigned long long)ticks / 1'000'000'000ULL;
    return since > 1 ? since - 1 : 0;
}

unsigned gNetworkLimitMB = 0; // 0: the default

} // namespace

bool evaluatedNumber(GObject* view, GAsyncResult* result, int& number) {
    GError* error = nullptr;
    JSCValue* value =
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
    number = value != nullptr && jsc_value_is_number(value) ? jsc_value_to_int32(value) : 0;
    if (value != nullptr)
        g_object_unref(value);
    if (error == nullptr)
        return true;
    const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    g_error_free(error);
    return !cancelled;
}

std::string procStatFields(const char* path, const char* name) {
    FILE* file = std::fopen(path, "r");
    if (file == nullptr)
        return {};
    char line[1024];
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    // pid (name) state ppid ...: the name may hold blanks and parentheses.
    const char* open = read ? std::strchr(line, '(') : nullptr;
    const char* close = read ? std::strrchr(line, ')') : nullptr;
    if (open == nullptr || close == nullptr || close < open ||
        std::strncmp(open + 1, name, std::min<size_t>(std::strlen(name), 15)) != 0)
        return {};
    return close + 1;
}

const char* const kNewsPing =
    "(function () { " TARNWICK_FRAME_NOT_OURS
    " for (var i = 0; i < frames.length; ++i) if (notOurs(frames[i])) return 1; return 0; })()";

#undef TARNWICK_FRAME_NOT_OURS

void boundNetworkProcess() {
    WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(memory, OffscreenPage::kNetworkEngineLimitMB);
    webkit_memory_pressure_settings_set_conservative_threshold(memory, 0.33);
    webkit_memory_pressure_settings_set_strict_threshold(memory, 0.5);
    webkit_memory_pressure_settings_set_kill_threshold(memory, 1.0);
    webkit_memory_pressure_settings_set_poll_interval(memory, OffscreenPage::kMemoryPollSeconds);
    webkit_website_data_manager_set_memory_pressure_settings(memory);
    webkit_memory_pressure_settings_free(memory);
}

OffscreenPage::NewsWatch::NewsWatch()
    : notBeforeTicks(ticksSinceBoot()),
      networkLimitMB(gNetworkLimitMB != 0 ? gNetworkLimitMB : kNetworkMemoryLimitMB) {}

void OffscreenPage::NewsWatch::forget() {
    late.clear();
    lateUs = 0;
    framesNotOurs = false;
    takingAway = false;
    ++takeAwayNumber; // an answer still on its way counts for nothing
}

void OffscreenPage::setNetworkMemoryLimitForNewPages(unsigned megabytes) {
    gNetworkLimitMB = megabytes;
}

void OffscreenPage::noteFramesNotOurs(bool loaded) {
    mNewsWatch->framesNotOurs = loaded;
}

void OffscreenPage::watchNews(int64_t now, int64_t sincePump) {
    NewsWatch& watch = *mNewsWatch;
    // The window follows the hang bound (a test that lets a page work for
    // minutes lets it keep our page waiting as long).
    const int64_t window = mHangBoundUs * int64_t(kStutterWindowMs) / int64_t(kHangBoundMs);
    while (!watch.late.empty() && now - watch.late.front().first > window) {
        watch.lateUs -= watch.late.front().second;
        watch.late.pop_front();
    }
    // A ping late while a frame not ours is loaded counts its whole wait,
    // from when it was sent (less the program's own pauses).
    if (watch.countedPing != mPingNumber) {
        watch.countedPing = mPingNumber;
        watch.countedUs = 0;
    }
    const int64_t waited = now - mPingSentUs;
    if (mWatching && mPingOut && watch.framesNotOurs && sincePump > 0 && waited >= kNewsLateUs &&
        waited > watch.countedUs) {
        watch.late.emplace_back(now, waited - watch.countedUs);
        watch.lateUs += waited - watch.countedUs;
        watch.countedUs = waited;
    }
    if (double(watch.lateUs) > kStutterShare * double(window))
        takeNewsAway(NewsTakenAway::kStuttered);
    watchNetworkProcess(now);
}

void OffscreenPage::takeNewsAway(NewsTakenAway why) {
    NewsWatch& watch = *mNewsWatch;
    if (watch.takingAway || !mWatching)
        return;
    watch.takingAway = true;
    struct Taking {
        OffscreenPage* page;
        uint64_t number;
        NewsTakenAway why;
    };
    webkit_web_view_evaluate_javascript(
        mView, kTakeNewsAway, -1, kNewsWorld, nullptr, G_CANCELLABLE(mCancellable),
        [](GObject* view, GAsyncResult* result, gpointer data) {
            const std::unique_ptr<Taking> taking(static_cast<Taking*>(data));
            int taken = 0;
            if (!evaluatedNumber(view, result, taken))
                return; // the page is gone
            OffscreenPage& page = *taking->page;
            NewsWatch& watch = *page.mNewsWatch;
            if (taking->number != watch.takeAwayNumber)
                return; // sent before the page's process last ended
            watch.takingAway = false;
            watch.late.clear();
            watch.lateUs = 0;
            if (taken <= 0)
                return;
            watch.framesNotOurs = false;
            std::fprintf(stderr, "page: took the news away (%s)\n",
                         taking->why == NewsTakenAway::kStuttered
                             ? "it kept the menus waiting"
                             : "the network process passed its memory bound");
            if (page.mNewsTakenAwayHandler)
                page.mNewsTakenAwayHandler(taking->why);
        },
        new Taking{this, watch.takeAwayNumber, why});
}

void OffscreenPage::watchNetworkProcess(int64_t now) {
    NewsWatch& watch = *mNewsWatch;
    if (now - watch.networkPolledUs < int64_t(kNetworkPollMs) * 1000)
        return;
    watch.networkPolledUs = now;
    if (watch.networkPid == 0) {
        if (now - watch.networkSearchedUs < kNetworkSearchUs)
            return;
        watch.networkSearchedUs = now;
        watch.networkPid = findNetworkProcess(watch.notBeforeTicks);
        return;
    }
    long residentKB = 0;
    if (!networkProcessResident(watch.networkPid, watch.notBeforeTicks, residentKB)) {
        // It went: the page's own process goes too (once), and the page
        // comes back as after that process's end.
        watch.networkPid = 0;
        watch.networkSearchedUs = now;
        if (!mWatching || watch.networkGone)
            return;
        std::fprintf(stderr, "page: the network process ended; the page's web process is ended "
                             "too, so that the page comes back\n");
        watch.networkGone = true;
        mWatching = false;
        mPingOut = false;
        ++mPingNumber;
        webkit_web_view_terminate_web_process(mView);
        return;
    }
    if (residentKB / 1024 > long(watch.networkLimitMB))
        takeNewsAway(NewsTakenAway::kNetworkMemory);
}
