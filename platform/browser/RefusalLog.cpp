/*
 * One static Window holds the burst state, and logRefusal uses it in order. First it closes a
 * window that has passed, then it opens one at this refusal's time if none is open, then it writes
 * the line or counts it. No window opens in quiet times, and a passed window is closed only by the
 * next refusal or a flush.
 */
#include "platform/browser/RefusalLog.h"

#include <chrono>
#include <cstdio>

namespace {

struct Window {
    std::function<uint64_t()> clock;
    bool open = false;
    uint64_t startMs = 0;
    int written = 0;
    uint64_t unwritten = 0;
};

Window& window() {
    static Window instance;
    return instance;
}

uint64_t now() {
    Window& w = window();
    if (w.clock)
        return w.clock();
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

// Closes a window that has passed, writing what it did not.
void closePassedWindow(uint64_t at) {
    Window& w = window();
    // With a window opened at 1000 ms, the eleventh refusal at 3000 is counted. A refusal at 6000
    // finds 5000 ms passed, writes the count, and opens a new window in which it is written.
    if (!w.open || at - w.startMs < kRefusalWindowMs)
        return;
    if (w.unwritten > 0)
        std::fprintf(stderr, "refused %llu more page requests in %llu s without a line each\n",
                     static_cast<unsigned long long>(w.unwritten),
                     static_cast<unsigned long long>(kRefusalWindowMs / 1000));
    // The fresh Window is built first, carrying the clock over, and is then assigned, so a test's
    // clock survives each close.
    w = Window{std::move(w.clock)};
}

} // namespace

void logRefusal(std::string_view line) {
    const uint64_t at = now();
    closePassedWindow(at);
    Window& w = window();
    if (!w.open) {
        w.open = true;
        w.startMs = at;
    }
    if (w.written >= kRefusalBurst) {
        ++w.unwritten;
        return;
    }
    ++w.written;
    std::fprintf(stderr, "%.*s\n", int(line.size()), line.data());
}

void flushRefusalLog() {
    closePassedWindow(now());
}

void setRefusalLogClock(std::function<uint64_t()> nowMs) {
    window().clock = std::move(nowMs);
}

void resetRefusalLog() {
    window() = Window{std::move(window().clock)};
}
