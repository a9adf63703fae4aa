/*
 * Holds the shell's process-wide flags, the main window pointer, a replaceable millisecond clock,
 * a call record and the table of seams. Start-up, the loop and the quit note their steps through
 * recordShellCall, which does nothing unless recording was turned on. The seam table is built
 * lazily on first use with recording defaults, and other parts replace single entries in it
 * through shellSeams.
 */
#include "shell/app/ShellState.h"

#include <SDL.h>

#include <mutex>

std::atomic<bool> gAppRunning{true};
bool gAppMinimized = false;
bool gPrepLaunchDone = false;
bool gNewsOff = false;
bool gPageReady = false;
SDL_Window* gMainWindow = nullptr;

namespace {

std::mutex gRecordMutex;
std::vector<std::string> gRecord;
std::atomic<bool> gRecording{false};
std::function<uint32_t()> gMillisecondClock;

void showMainWindowIfMade() {
    if (gMainWindow != nullptr)
        SDL_ShowWindow(gMainWindow);
}

// Each default notes its name; the two splash seams also show the main window when it has been
// made.
ShellSeams recordingSeams() {
    ShellSeams seams;
    seams.requestStatsAndLeaderboards = [] { recordShellCall("seam:requestStatsAndLeaderboards"); };
    seams.loadPrivateFonts = [] { recordShellCall("seam:loadPrivateFonts"); };
    seams.registerBridge = [] { recordShellCall("seam:registerBridge"); };
    seams.showSplashScreen = [] {
        recordShellCall("seam:showSplashScreen");
        showMainWindowIfMade();
    };
    seams.bridgeUpdate = [] { recordShellCall("seam:bridgeUpdate"); };
    // Reports no bridge work due, so the loop at rest never wakes for the bridge.
    seams.bridgeWorkDue = [] { return UINT32_MAX; };
    seams.removeTrayIcon = [] { recordShellCall("seam:removeTrayIcon"); };
    seams.buildVersionText = [] {
        recordShellCall("seam:buildVersionText");
        return std::string();
    };
    seams.closeSplashScreen = [] {
        recordShellCall("seam:closeSplashScreen");
        showMainWindowIfMade();
    };
    seams.setTrayIcon = [](bool newTurn) {
        recordShellCall(newTurn ? "seam:setTrayIcon(true)" : "seam:setTrayIcon(false)");
    };
    seams.resetWaitingGamesCount = [] { recordShellCall("seam:resetWaitingGamesCount"); };
    seams.restorePageSession = [] { recordShellCall("seam:restorePageSession"); };
    return seams;
}

ShellSeams& seamStorage() {
    // A function-local static, so the defaults exist before any caller installs its own seams.
    static ShellSeams seams = recordingSeams();
    return seams;
}

} // namespace

void setShellCallRecording(bool on) {
    gRecording = on;
}

void recordShellCall(std::string_view name) {
    // Tested before the lock, so a run with recording off never takes the mutex.
    if (!gRecording)
        return;
    std::lock_guard lock(gRecordMutex);
    gRecord.emplace_back(name);
}

std::vector<std::string> shellCalls() {
    std::lock_guard lock(gRecordMutex);
    // Returns a copy taken under the lock, so callers read it while other threads go on recording.
    return gRecord;
}

void clearShellCalls() {
    std::lock_guard lock(gRecordMutex);
    gRecord.clear();
}

uint32_t shellMilliseconds() {
    if (gMillisecondClock)
        return gMillisecondClock();
    // SDL's 64-bit ticks cut to 32 bits wrap about every 49.7 days; callers compare with unsigned
    // differences.
    return static_cast<uint32_t>(SDL_GetTicks64());
}

void setShellMillisecondClock(std::function<uint32_t()> clock) {
    gMillisecondClock = std::move(clock);
}

ShellSeams& shellSeams() {
    return seamStorage();
}

void resetShellSeams() {
    // Replaces the whole table, dropping every seam installed since.
    seamStorage() = recordingSeams();
}
