// The watch on the page's web process. The news shares it with our page: a
// site's endless script would freeze the menus for good, and the engine
// itself notices only input or a load that went unanswered. So while a
// document shows, a ping (a statement of ours, in our own script world)
// goes to the process a few times a second. A page that does not answer is
// not hung for that alone: its main thread may wait for another process (a
// blob handed to the network process, a request). What only a page at work
// in its scripts does is keep its main thread, where they run, at work
// without coming back to answer: once a ping is late, the watch counts the
// time that thread ran, and the time it waited for a processor while it
// was ready to run nearly throughout (on a machine with every core busy a
// page at work gets a share of one, and its hang would otherwise take
// several times the bound to be seen; a thread that waits on anything else
// is woken now and then, and its waits for a processor are not counted),
// and a process whose main thread spent the hang bound so (less the
// lateness, which is not measured) without answering is ended and the
// page's process-gone handler hears that it hung. A main thread held without work (a script waiting on
// requests, one after another) is ended once it has not answered for
// kStuckTimes the hang bound. Time the program itself did not pump (a box
// of its own, a long load of a game) is not counted against the page.

#include "platform/browser/OffscreenPage.h"
#include "platform/browser/OffscreenPage_news.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

namespace {

constexpr int64_t kPingIntervalUs = 250'000;
// A pump this long after the last one: the program was away.
constexpr int64_t kPumpGapUs = 250'000;
constexpr const char* kWatchWorld = "tarnwick-input";
// How late a ping is before the main thread's time at work is counted, and
// how often that is read.
constexpr int64_t kLateUs = 250'000;
constexpr int64_t kCpuReadUs = 100'000;
// A ping unanswered this many hang bounds (a minute by default) ends the
// process whatever its time at work.
constexpr int64_t kStuckTimes = 12;

// The time (microseconds) the main thread of the process pid ran and waited
// for a processor, when it is a web process of this program (false
// otherwise). Where the kernel keeps no scheduler statistics, its processor
// time, and no wait.
bool mainThreadTimes(long pid, int64_t& ranUs, int64_t& waitedUs) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/task/%ld/stat", pid, pid);
    const std::string fields = procStatFields(path, "WebKitWebProces");
    // pid (comm) state ppid ... utime stime: fields 14 and 15.
    char state = 0;
    long ppid = 0;
    unsigned long long user = 0;
    unsigned long long system = 0;
    const long ticks = sysconf(_SC_CLK_TCK);
    if (fields.empty() || ticks <= 0 ||
        std::sscanf(fields.c_str(), " %c %ld %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &state,
                    &ppid, &user, &system) != 4 ||
        ppid != long(getpid()))
        return false;
    // On a processor, and waiting in its run queue (nanoseconds).
    std::snprintf(path, sizeof path, "/proc/%ld/task/%ld/schedstat", pid, pid);
    if (FILE* stats = std::fopen(path, "r")) {
        unsigned long long ran = 0;
        unsigned long long waited = 0;
        const bool known = std::fscanf(stats, "%llu %llu", &ran, &waited) == 2;
        std::fclose(stats);
        if (known) {
            ranUs = int64_t(ran / 1000ULL);
            waitedUs = int64_t(waited / 1000ULL);
            return true;
        }
    }
    ranUs = int64_t((user + system) * 1'000'000ULL / (unsigned long long)ticks);
    waitedUs = 0;
    return true;
}

} // namespace

void OffscreenPage::readWebProcessTimes() {
    // The processes found before, while they live; else a look at all. Over
    // each read a thread's processor time counts, and its wait for a
    // processor too when it was ready to run nearly all the while: a script
    // at work (a thread that waits on anything else is woken now and then,
    // and on a busy machine each wake waits its turn for a processor).
    const int64_t now = g_get_monotonic_time();
    const int64_t span = now - mCpuReadUs;
    mCpuReadUs = now;
    mProcessTimes.erase(std::remove_if(mProcessTimes.begin(), mProcessTimes.end(),
                                       [span](ProcessTime& process) {
                                           int64_t ran = 0;
                                           int64_t waited = 0;
                                           if (!mainThreadTimes(process.pid, ran, waited))
                                               return true;
                                           const int64_t work = ran - process.ranUs;
                                           const int64_t ready = work + waited - process.waitedUs;
                                           process.spentUs += ready * 10 >= span * 9 ? ready : work;
                                           process.ranUs = ran;
                                           process.waitedUs = waited;
                                           return false;
                                       }),
                        mProcessTimes.end());
    if (!mProcessTimes.empty())
        return;
    DIR* folder = opendir("/proc");
    if (folder == nullptr)
        return;
    while (const dirent* entry = readdir(folder)) {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9')
            continue;
        const long pid = std::strtol(entry->d_name, nullptr, 10);
        int64_t ran = 0;
        int64_t waited = 0;
        if (mainThreadTimes(pid, ran, waited))
            mProcessTimes.push_back({pid, ran, waited, 0});
    }
    closedir(folder);
}

void OffscreenPage::watchProcess() {
    const int64_t now = g_get_monotonic_time();
    const int64_t sincePump = mLastPumpUs != 0 ? now - mLastPumpUs : 0;
    if (sincePump > kPumpGapUs) {
        // The page's answer may be waiting behind the program's own pause.
        mPingSentUs += sincePump;
        mLastAnswerUs += sincePump;
    }
    mLastPumpUs = now;
    watchNews(now, sincePump > kPumpGapUs ? 0 : sincePump);
    if (!mWatching)
        return;
    if (!mPingOut) {
        if (now - mLastAnswerUs >= kPingIntervalUs)
            sendPing();
        return;
    }
    if (now - mPingSentUs < kLateUs)
        return;
    if (now - mPingSentUs >= (mLongestWaitUs > 0 ? mLongestWaitUs : kStuckTimes * mHangBoundUs)) {
        endHungProcess();
        return;
    }
    if (!mTimesRead) {
        // The time from here on: each process's own start.
        mTimesRead = true;
        mCpuReadUs = now;
        mProcessTimes.clear();
        readWebProcessTimes();
        return;
    }
    if (now - mCpuReadUs < kCpuReadUs)
        return;
    readWebProcessTimes();
    if (mProcessTimes.empty()) { // no process to read: the wall's time counts
        if (now - mPingSentUs >= mHangBoundUs)
            endHungProcess();
        return;
    }
    // The page's own process is the one at work; another (one starting, one
    // ending) counts for nothing beside it.
    int64_t spent = 0;
    for (const ProcessTime& process : mProcessTimes)
        spent = std::max(spent, process.spentUs);
    if (spent >= mHangBoundUs - kLateUs)
        endHungProcess();
}

void OffscreenPage::sendPing() {
    struct Ping {
        OffscreenPage* page;
        uint64_t number;
    };
    mPingOut = true;
    mPingSentUs = g_get_monotonic_time();
    mTimesRead = false;
    const uint64_t number = ++mPingNumber;
    // Its answer also says whether a frame not ours is loaded.
    webkit_web_view_evaluate_javascript(
        mView, kNewsPing, -1, kWatchWorld, nullptr, G_CANCELLABLE(mCancellable),
        [](GObject* view, GAsyncResult* result, gpointer data) {
            const std::unique_ptr<Ping> ping(static_cast<Ping*>(data));
            int framesNotOurs = 0;
            if (!evaluatedNumber(view, result, framesNotOurs))
                return; // the page is gone
            // Any answer, a script error among them, is the process's.
            OffscreenPage& page = *ping->page;
            if (ping->number != page.mPingNumber)
                return; // one sent before the process last ended
            page.noteFramesNotOurs(framesNotOurs == 1);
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

void OffscreenPage::makeSpareView() {
    if (mSpareView != nullptr)
        return;
    mSpareView = newView(webkit_web_view_get_settings(mView),
                         webkit_web_view_get_user_content_manager(mView));
    int width = 0;
    int height = 0;
    gtk_widget_get_size_request(GTK_WIDGET(mView), &width, &height);
    gtk_widget_set_size_request(GTK_WIDGET(mSpareView), width, height);
    // A blank document starts its process; loading the page in it later
    // keeps that process.
    webkit_web_view_load_uri(mSpareView, "about:blank");
}

bool OffscreenPage::takeSpareView() {
    // One still loading its blank document would let that load replace the
    // page's.
    if (mSpareView == nullptr || !mSpareReady || mSpareGone)
        return false;
    mSpareReady = false;
    ++mSpareViewsTaken;
    GtkWidget* old = GTK_WIDGET(mView);
    const bool focused = gtk_widget_is_focus(old) != FALSE;
    const char* address = webkit_web_view_get_uri(mView);
    // Ours until the next pump destroys it.
    g_object_ref(old);
    gtk_container_remove(GTK_CONTAINER(mWindow), old);
    mRetiredViews.push_back(mView);
    mView = std::exchange(mSpareView, nullptr);
    gtk_container_add(GTK_CONTAINER(mWindow), GTK_WIDGET(mView));
    g_object_unref(mView); // the window's
    gtk_widget_show(GTK_WIDGET(mView));
    if (focused)
        sendFocus(true);
    mAddressBeforeSwap = address != nullptr ? address : "";
    invalidate();
    return true;
}

void OffscreenPage::dropRetiredViews() {
    for (WebKitWebView* view : mRetiredViews) {
        gtk_widget_destroy(GTK_WIDGET(view));
        g_object_unref(view);
    }
    mRetiredViews.clear();
    if (mSpareGone && mSpareView != nullptr) {
        gtk_widget_destroy(GTK_WIDGET(mSpareView));
        g_object_unref(mSpareView);
        mSpareView = nullptr;
        mSpareReady = false;
    }
    mSpareGone = false;
}
