// tarnwick-cli endgame SEED CIV1 CIV2 PLAYER1 PLAYER2: self-plays games of
// CIV1 (seat 0, PLAYER1) against CIV2 (seat 1, PLAYER2) from SEED on, one
// seed after the other, until one reaches a moment where the game is a few
// clicks from its end (SelfPlay::findEnding): PLAYER2 to move, and whatever
// single drop PLAYER2 makes, PLAYER1's first crystal attack wins. Prints that
// game as a <Game> element of tarnwick-server's seed, its id the seed that
// played it (the id a client would have set the game up from), so that two
// people can play its last turns.
#include "tools/cli/CliCommand.h"

#include "content/settings/SettingsManager.h"
#include "rules/game/SelfPlay.h"
#include "scene/sound/SoundPlayback.h"
#include "service/GameRecordReader.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Seeds tried before giving up: an ending shows up in most games.
constexpr int32_t cSeedsTried = 40;

// A nickname as the server takes it: letters, digits, '-' and '_'.
bool nicknameArgument(std::string_view name) {
    return !name.empty() && name.size() <= 32 &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_';
           });
}

} // namespace

int runEndGame(const CliArguments& arguments) {
    int32_t seed = 0;
    if (arguments.size() != 5 || !numberArgument(arguments[0], seed) || seed < 1 ||
        !nicknameArgument(arguments[3]) || !nicknameArgument(arguments[4]) ||
        arguments[3] == arguments[4])
        return usage();
    if (!loadGameData())
        return 1;
    muteAudioForGood();
    SelfPlayOptions options;
    for (size_t i = 0; i < 2; ++i)
        if (!civArgument(arguments[1 + i], options.mCivs[i]))
            return 1;
    for (int32_t n = 0; n < cSeedsTried && seed + n > 0; ++n) {
        options.mSeed = seed + n;
        SelfPlay game(options);
        const SelfPlayEnding ending = game.findEnding();
        if (ending.mBlob.empty())
            continue;
        std::string state = encodeBase64(std::string_view(
            reinterpret_cast<const char*>(ending.mBlob.data()), ending.mBlob.size()));
        std::erase(state, '\n');
        const SettingsManager& settings = SettingsManager::instance();
        std::printf("<Game id=\"%d\" created=\"2026-01-01 12:00:00\" "
                    "lastTurn=\"2026-01-01 12:30:00\" creator=\"%.*s\" method=\"MATCHMADE\" "
                    "turnPlayer=\"%.*s\" turns=\"%d\" matchmade=\"1\" state=\"%s\">\n",
                    options.mSeed, int(arguments[3].size()), arguments[3].data(),
                    int(arguments[4].size()), arguments[4].data(), ending.mTurnCount - 1,
                    state.c_str());
        for (size_t i = 0; i < 2; ++i)
            std::printf("  <Player name=\"%.*s\" civ=\"%s\"/>\n", int(arguments[3 + i].size()),
                        arguments[3 + i].data(),
                        settings.getCiv(options.mCivs[i])->mName.c_str());
        std::printf("</Game>\n");
        return 0;
    }
    std::fprintf(stderr, "no game from seed %d on came within one attack of its end\n", seed);
    return 1;
}
