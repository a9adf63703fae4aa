// tarnwick-board: a local hot-seat game of two sample civs on the game scene,
// standing in for the shell. Run from the folder holding "data" and
// "vellix" (or with --root pointing at it).
//
// Usage: tarnwick-board [--root DIR] [--seed N] [--civs CIV1 CIV2] [--turns N]
//                       [--layout small|medium|large] [--screenshot FILE [--frames N]]
// The mouse drags tiles (or taps to lift and drop them), GO (after its
// confirmation) or N passes the turn, even an empty one, Settings offers
// Resign and, once the game is over, Rematch; F1 starts the tooltip mode and
// Esc puts a lifted tile back, closes the Settings menu or cancels a question (Resign, GO); --help
// lists them. The end of the
// game is shown to the seat that lost, then (GO or N) to the winner. With --turns N the game is
// shown after N turns of random legal drops (as tarnwick-cli selfplay plays them). --layout picks
// the game scene's layout (large by default). With --screenshot
// the board renders offscreen (no display
// needed), runs N frames of 1/60 s (default 60), writes the last as a PNG
// and exits.

#include "tools/board/BoardApplication.h"
#include "tools/cli/CliCommand.h"

#include "content/DataPath.h"
#include "content/LocalizedStrings.h"
#include "content/StartupOptions.h"
#include "content/settings/SettingsManager.h"
#include "platform/steam/SteamClient.h"
#include "scene/widgets/TooltipManager.h"

#include "platform/render/CCEGLView.h"
#include "platform/render/CCSpriteFrameCache.h"
#include "platform/render/CCTextureCache.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace cocos2d;

constexpr const char* cUsage =
    "usage: tarnwick-board [--root DIR] [--seed N] [--civs CIV1 CIV2] [--turns N] "
    "[--layout small|medium|large] [--screenshot FILE [--frames N]]\n";

int usage() {
    std::fputs(cUsage, stderr);
    return 2;
}

int help() {
    std::fputs(cUsage, stdout);
    std::fputs("\nA local hot-seat game of two civs on the game scene.\n"
               "  mouse  drag a tile or unit, or tap it to lift it and tap a square to drop it\n"
               "  GO, N  end the turn (GO asks first) and pass it to the other player;\n"
               "         at the end of the game, show it to the winner\n"
               "  Settings  Resign while the game runs, Rematch once it is over\n"
               "  F1     tooltip mode: the next tap explains what it touches\n"
               "  Esc    put a lifted tile back, close the Settings menu, or cancel\n"
               "         the question on top (Resign, GO)\n"
               "\n  --root DIR         the folder holding data and vellix\n"
               "  --seed N           the new game's seed (default 1)\n"
               "  --civs CIV1 CIV2   the two players' civs\n"
               "  --turns N          show the game after N self-played turns\n"
               "  --layout L         the scene's layout: small (480 x 320), medium (960 x 640)\n"
               "                     or large (1024 x 768, the default)\n"
               "  --screenshot FILE  render offscreen, write the last of --frames N frames "
               "(default 60) as a PNG and exit\n",
               stdout);
    return 0;
}

namespace {

// Runs the frames of a screenshot on a clock of 1/60 s a frame, then
// writes the last one.
int runScreenshot(BoardApplication& app, int32_t frames, const std::string& file) {
    double now = 0.0;
    app.setClock([&now] { return now; });
    for (int32_t frame = 0; frame < frames; ++frame) {
        now += 1.0 / 60.0;
        if (app.checkRunTick())
            app.drawFrame();
    }
    if (!app.view()->saveScreenshot(file)) {
        std::fprintf(stderr, "could not write %s\n", file.c_str());
        return 1;
    }
    std::printf("wrote %s\n", file.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    int32_t seed = 1;
    int32_t frames = 60;
    int32_t turns = 0;
    std::string screenshot;
    std::string civNames[2];
    int32_t layout = 2;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h")
            return help();
        if (arg == "--root" && i + 1 < argc)
            setBaseFolder(argv[++i]);
        else if (arg == "--seed" && i + 1 < argc && numberArgument(argv[i + 1], seed))
            ++i;
        else if (arg == "--frames" && i + 1 < argc && numberArgument(argv[i + 1], frames))
            ++i;
        else if (arg == "--turns" && i + 1 < argc && numberArgument(argv[i + 1], turns))
            ++i;
        else if (arg == "--layout" && i + 1 < argc) {
            const std::string_view name = argv[++i];
            layout = name == "small" ? 0 : name == "medium" ? 1 : name == "large" ? 2 : -1;
            if (layout < 0)
                return usage();
        } else if (arg == "--screenshot" && i + 1 < argc)
            screenshot = argv[++i];
        else if (arg == "--civs" && i + 2 < argc) {
            civNames[0] = argv[++i];
            civNames[1] = argv[++i];
        } else
            return usage();
    }
    if (!screenshot.empty())
        setenv("SDL_VIDEODRIVER", "offscreen", 0);

    setupLanguageAndPaths(SteamClient::currentGameLanguage());
    loadLocalizableStrings();
    if (!loadGameData(screenshot.empty()))
        return 1;
    const SettingsManager& settings = SettingsManager::instance();
    std::array<int32_t, 2> civs{-1, -1};
    for (size_t i = 0; i < 2; ++i) {
        if (!civNames[i].empty()) {
            if (!civArgument(civNames[i], civs[i]))
                return 1;
        } else if (i < settings.mCivs.size()) {
            civs[i] = settings.mCivs[i]->mId;
        }
    }

    int status = 0;
    {
        BoardApplication app(seed, civs, turns);
        app.setLayoutMode(layout);
        if (!app.runStart(nullptr, app.layout().width, app.layout().height))
            status = 1;
        else if (!screenshot.empty())
            status = runScreenshot(app, frames, screenshot);
        else
            while (app.runFrame()) {
            }
    }
    gTooltipManager.purge();
    CCSpriteFrameCache::purgeSharedSpriteFrameCache();
    CCTextureCache::purgeSharedTextureCache();
    return status;
}
