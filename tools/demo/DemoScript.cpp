/*
 * Runs an ordered list of named steps, one pass per frame, and turns their outcome into the
 * program's exit status. frame() asks the current step for its state: Done moves on to the next
 * step within the same frame, Waiting returns until the next frame unless the step's own wait has
 * run out, and Failed ends the run. However the run ends, end() asks the application to quit.
 * gSeen is set through noteSeen, cleared whenever a step starts, and printed with any failure.
 */
#include "DemoScript.h"

#include "shell/app/MainLoop.h"

#include "platform/engine/CCApplication.h"
#include "platform/render/CCImage.h"

#include <GLES/gl.h>
#include <SDL.h>

#include <algorithm>
#include <cstdio>

namespace {

std::string gSeen;

} // namespace

void noteSeen(std::string seen) {
    gSeen = std::move(seen);
}

void DemoScript::reportFailure(const char* what, const std::string& step) {
    std::fprintf(stderr, "tarnwick-demo: %s %s\n", what, step.c_str());
    std::fprintf(stderr, "tarnwick-demo: the step last saw: %s\n",
                 gSeen.empty() ? "nothing it noted" : gSeen.c_str());
}

void DemoScript::add(std::string name, Step step, uint32_t waitMs) {
    mSteps.push_back({std::move(name), std::move(step), waitMs});
}

void DemoScript::frame() {
    if (mEnded)
        return;
    // The time is read once per frame, so every step reached in this pass starts its clock at the
    // same moment.
    const uint32_t now = SDL_GetTicks();
    if (!mStarted) {
        mStarted = true;
        mStepStart = now;
        gSeen.clear();
    }
    while (mNext < mSteps.size()) {
        const Entry& entry = mSteps[mNext];
        const State state = entry.step();
        if (state == State::Failed) {
            reportFailure("failed:", entry.name);
            end(true);
            return;
        }
        if (state == State::Waiting) {
            // The wait is measured from when this step became current, not from the start of the
            // run; unsigned subtraction keeps the difference right even if the tick count wraps.
            if (now - mStepStart > entry.waitMs) {
                reportFailure("waited too long for", entry.name);
                end(true);
            }
            return;
        }
        ++mNext;
        mStepStart = now;
        gSeen.clear();
    }
    // Reached only when every step is Done. An empty script therefore ends as a success on its
    // first frame.
    end(false);
}

void DemoScript::end(bool failed) {
    mEnded = true;
    mFailed = failed;
    quitApplication();
}

int DemoScript::status() const {
    // A run that never ended (for example, one quit from outside) counts as a failure, as does one
    // that failed.
    return mEnded && !mFailed ? 0 : 1;
}

int DemoScript::finish() const {
    if (!mEnded && mNext < mSteps.size())
        reportFailure(mStarted ? "ended before it was done:" : "ended before its first frame:",
                      mSteps[mNext].name);
    return status();
}

bool saveWindow(const std::string& path) {
    // A frame with nothing new is not drawn: its picture is drawn again to
    // be read.
    redrawForReadback();
    int board[4];
    int width = 0;
    int height = 0;
    cocos2d::CCApplication::getSceneDims(board[0], board[1], board[2], board[3], width, height);
    // Four bytes (RGBA) for each pixel of the scene's width by height.
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    glViewport(0, 0, width, height);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    std::vector<uint8_t> rows(pixels.size());
    const size_t row = size_t(width) * 4;
    for (int y = 0; y < height; ++y) // GL rows run from the bottom
        std::copy(pixels.begin() + ptrdiff_t(size_t(y) * row),
                  pixels.begin() + ptrdiff_t(size_t(y + 1) * row),
                  rows.begin() + ptrdiff_t(size_t(height - 1 - y) * row));
    // Sets every alpha byte to opaque so the PNG shows the colours as drawn, whatever alpha the
    // framebuffer holds.
    for (size_t i = 3; i < rows.size(); i += 4)
        rows[i] = 255;
    cocos2d::CCImage image;
    return image.initWithRawData(std::move(rows), width, height, false) && image.saveToFile(path);
}

DemoScript::Step screenshotStep(const std::filesystem::path& file) {
    // The path is captured by value, so the step still works after the caller's path is gone.
    return [file] {
        if (!saveWindow(file.string())) {
            std::fprintf(stderr, "could not write %s\n", file.c_str());
            return DemoScript::State::Failed;
        }
        std::printf("wrote %s\n", file.c_str());
        std::fflush(stdout);
        return DemoScript::State::Done;
    };
}
