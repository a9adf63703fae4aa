#pragma once

// The steps of a tarnwick-demo run that drives the program as a person
// would. Each step is asked once a frame, just before the swap (so that a
// screenshot holds the frame just drawn), until it is done; a step that
// fails, or waits longer than it may (a minute unless given), ends the run as a failure,
// printed with what the step last saw (noteSeen). The program quits once no
// step is left.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class DemoScript {
public:
    enum class State { Waiting, Done, Failed };
    static constexpr uint32_t cStepWaitMs = 300000;
    using Step = std::function<State()>;

    // name: what the step does or waits for, printed when it fails;
    // waitMs: how long it may wait.
    void add(std::string name, Step step, uint32_t waitMs = cStepWaitMs);
    // The frame hook (setBeforeSwapHandler).
    void frame();
    // 0 once every step was done, else 1.
    int status() const;
    // After the program's loop: a run that ended before its steps did (a
    // SIGTERM, whose SDL_QUIT closes the program, from the bound of a
    // script that runs it) prints the step it was at and what that step last
    // saw; then status().
    int finish() const;

private:
    struct Entry {
        std::string name;
        Step step;
        uint32_t waitMs;
    };
    void end(bool failed);
    // The failure's line, then what the step last saw.
    static void reportFailure(const char* what, const std::string& step);

    std::vector<Entry> mSteps;
    size_t mNext = 0;
    uint32_t mStepStart = 0;
    bool mStarted = false;
    bool mEnded = false;
    bool mFailed = false;
};

// What the running step last saw (a page's answer, a row of the server's
// tables, the board's state), printed when the step fails or waits too
// long; each step starts with nothing seen.
void noteSeen(std::string seen);

// The whole window's picture as a PNG (drawn again when the frame was not).
bool saveWindow(const std::string& path);
// A step writing the window to the file (failing when it cannot).
DemoScript::Step screenshotStep(const std::filesystem::path& file);
