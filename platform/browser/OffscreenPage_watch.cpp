// The watch on the page's web process. The news shares it with our page: a
// site's endless script would freeze the menus for good, and the engine
// itself notices only input or a load that went unanswered. So while a
// document shows, a ping (a statement of ours, in our own script world)
// goes to the process once a second; one left unanswered for the hang
// bound ends the process, and the page's process-gone handler hears that
// it hung. Time the program itself did not pump (a box of its own, a long
// load of a game) is not counted against the page, nor, once a ping is a
// second late, time the process did not run: on a machine with every core
// busy a page at work is slow, not hung, so the rest of the bound is
// counted in the processor time the web processes' main threads used.

#include "platform/browser/OffscreenPage.h"

#include <webkit2/webkit2.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int64_t kPingIntervalUs = 1'000'000;
// A pump this long after the last one: the program was away.
constexpr int64_t kPumpGapUs = 250'000;
constexpr const char* kWatchWorld = "tarnwick-input";
// How late a ping is before the processor time is counted, and how often
// that is read.
constexpr int64_t kLateUs = 1'000'000;
constexpr int64_t kCpuReadUs = 250'000;

// The processor time (microseconds) that the main threads of this
// program's web processes used so far; -1 when none is found.
int64_t webProcessorTimeUs() {
    const long parent = long(getpid());
    const long ticks = sysconf(_SC_CLK_TCK);
    DIR* folder = opendir("/proc");
    if (folder == nullptr || ticks <= 0) {
        if (folder != nullptr)
            closedir(folder);
        return -1;
    }
    int64_t total = -1;
    while (const dirent* entry = readdir(folder)) {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9')
            continue;
        char path[600];
        std::snprintf(path, sizeof path, "/proc/%s/stat", entry->d_name);
        FILE* file = std::fopen(path, "r");
        if (file == nullptr)
            continue;
        char line[1024];
        const bool read = std::fgets(line, sizeof line, file) != nullptr;
        std::fclose(file);
        // pid (comm) state ppid ... utime stime: fields 14 and 15.
        const char* open = read ? std::strchr(line, '(') : nullptr;
        const char* close = read ? std::strrchr(line, ')') : nullptr;
        if (open == nullptr || close == nullptr ||
            std::strncmp(open + 1, "WebKitWebProces", 15) != 0)
            continue;
        char state = 0;
        long ppid = 0;
        unsigned long long user = 0, system = 0;
        if (std::sscanf(close + 1,
                        " %c %ld %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &state, &ppid,
                        &user, &system) != 4 ||
            ppid != parent)
            continue;
        // The main thread's own time: the page's scripts run there, and a
        // thread of the process at other work (a collector, a copy of a
        // large blob) while it waits is no hang of the page.
        std::snprintf(path, sizeof path, "/proc/%s/task/%s/stat", entry->d_name, entry->d_name);
        file = std::fopen(path, "r");
        if (file == nullptr)
            continue;
        const bool threadRead = std::fgets(line, sizeof line, file) != nullptr;
        std::fclose(file);
        close = threadRead ? std::strrchr(line, ')') : nullptr;
        if (close == nullptr ||
            std::sscanf(close + 1, " %c %ld %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu",
                        &state, &ppid, &user, &system) != 4)
            continue;
        total = std::max<int64_t>(total, 0) + int64_t((user + system) * 1'000'000ULL / ticks);
    }
    closedir(folder);
    return total;
}

} // namespace

void OffscreenPage::watchProcess() {
    const int64_t now = g_get_monotonic_time();
    if (mLastPumpUs != 0 && now - mLastPumpUs > kPumpGapUs) {
        // The page's answer may be waiting behind the program's own pause.
        mPingSentUs += now - mLastPumpUs;
        mLastAnswerUs += now - mLastPumpUs;
    }
    mLastPumpUs = now;
    if (!mWatching)
        return;
    if (mPingOut) {
        if (now - mPingSentUs < kLateUs)
            return;
        if (mLateCpuUs == kNotRead) {
            mLateCpuUs = webProcessorTimeUs();
            mCpuReadUs = now;
            return;
        }
        if (mLateCpuUs < 0) { // no process found: the wall's time counts
            if (now - mPingSentUs > mHangBoundUs)
                endHungProcess();
            return;
        }
        if (now - mCpuReadUs < kCpuReadUs || now - mPingSentUs <= mHangBoundUs)
            return;
        mCpuReadUs = now;
        if (webProcessorTimeUs() - mLateCpuUs >= mHangBoundUs - kLateUs)
            endHungProcess();
        return;
    }
    if (now - mLastAnswerUs >= kPingIntervalUs)
        sendPing();
}

void OffscreenPage::sendPing() {
    struct Ping {
        OffscreenPage* page;
        uint64_t number;
    };
    mPingOut = true;
    mPingSentUs = g_get_monotonic_time();
    mLateCpuUs = kNotRead;
    const uint64_t number = ++mPingNumber;
    webkit_web_view_evaluate_javascript(
        mView, "0", 1, kWatchWorld, nullptr, G_CANCELLABLE(mCancellable),
        [](GObject* view, GAsyncResult* result, gpointer data) {
            const std::unique_ptr<Ping> ping(static_cast<Ping*>(data));
            GError* error = nullptr;
            JSCValue* value =
                webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
            if (value != nullptr)
                g_object_unref(value);
            if (error != nullptr) {
                const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
                g_error_free(error);
                if (cancelled)
                    return; // the page is gone
            }
            // Any answer, a script error among them, is the process's.
            OffscreenPage& page = *ping->page;
            if (ping->number != page.mPingNumber)
                return; // one sent before the process last ended
            page.mPingOut = false;
            page.mLastAnswerUs = g_get_monotonic_time();
        },
        new Ping{this, number});
}

void OffscreenPage::endHungProcess() {
    mWatching = false;
    mPingOut = false;
    ++mPingNumber; // its answer, should it come, counts for nothing
    mHung = true;
    std::fprintf(stderr, "page: ending the page's web process, which did not answer for %lld ms\n",
                 static_cast<long long>(mHangBoundUs / 1000));
    // Raises web-process-terminated, whose handler tells the owner.
    webkit_web_view_terminate_web_process(mView);
}
