#pragma once

// The news's watch of the off-screen page (OffscreenPage_news.cpp), shared
// with the page's other parts: its state, the ping that asks whether a
// frame not ours is loaded, and the engine's own bound on the network
// process, set before the first data manager is made.

#include "platform/browser/OffscreenPage.h"

#include <cstdint>
#include <deque>
#include <string>
#include <utility>

struct OffscreenPage::NewsWatch {
    // Our page's late pings while a frame not ours was loaded: when and for
    // how long (microseconds), over the last window, and their sum.
    std::deque<std::pair<int64_t, int64_t>> late;
    int64_t lateUs = 0;
    // Of the ping out (its number), the wait counted so far.
    uint64_t countedPing = 0;
    int64_t countedUs = 0;
    // The last answered ping found a frame not ours loaded.
    bool framesNotOurs = false;
    // A take-away is on its way to the page (its number), not answered yet.
    bool takingAway = false;
    uint64_t takeAwayNumber = 0;
    // The network process: its id (0 while not found), when it was last
    // measured and last looked for, the watch's bound, and whether the
    // page's process is being ended because it went.
    long networkPid = 0;
    int64_t networkPolledUs = 0;
    int64_t networkSearchedUs = 0;
    unsigned long long notBeforeTicks = 0; // processes started before the page are not its
    unsigned networkLimitMB = 0;
    bool networkGone = false;

    NewsWatch();
    // Nothing sent is waited for any more (the page's process went).
    void forget();
};

// The ping's expression: 1 when a frame not ours is loaded in our page, else 0.
extern const char* const kNewsPing;

// The engine's bound on the network process's memory (kNetworkEngineLimitMB,
// measured every second), for the data managers made from now on.
void boundNetworkProcess();

// The number an evaluation answered (0 for none or another value, a script
// error among them); false when it was cancelled (the page went).
bool evaluatedNumber(struct _GObject* view, struct _GAsyncResult* result, int& number);

// The fields of a /proc stat file (a process's or one of its tasks') after
// its name, when that name begins with name (the kernel keeps 15 bytes of
// it); empty when the file cannot be read or the name differs.
std::string procStatFields(const char* path, const char* name);
