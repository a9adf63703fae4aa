// tarnwick-cli fuzzseeds DIR: writes the seeds of the game-state fuzz target
// (tests/fuzz/corpus/game_blob_fuzzer) into DIR, every one a state real play
// reaches: self-played games that seat every civ in both seats, each saved
// at its first two turns, midway and its last two (finished, when the rules
// ended it before the turn cap); a puzzle's game (the humans against
// themselves) new and a turn in; bare archives of an early turn with players
// of older class versions and of a game midway. A seed that does not load,
// or that the player to move cannot open, is left out with a line.
// tarnwick-cli fuzzseeds --count DIR counts the files of DIR that load and
// that the player to move opens, as the fuzz target first tries each input;
// exit code 1 unless every one opens.
#include "tools/cli/CliCommand.h"

#include "content/settings/SettingsManager.h"
#include "rules/archive/GameArchive.h"
#include "rules/game/Game.h"
#include "rules/game/SelfPlay.h"
#include "scene/sound/SoundPlayback.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The player whose turn a state of that turn count is: turn 1 is player 0's.
int32_t moverOf(int32_t turnCount) {
    return static_cast<int32_t>(((int64_t{turnCount} - 1) % 2 + 2) % 2);
}

// Whether the bytes load as the fuzz target first loads them, and whether
// the player to move then opens them.
struct Opening {
    bool mLoads = false;
    bool mOpens = false;
};

Opening tryOpening(const std::vector<uint8_t>& bytes) {
    Opening opening;
    const auto size = static_cast<int32_t>(bytes.size());
    Game* game = new Game();
    opening.mLoads = game->loadFromBuffer(bytes.data(), size, 1, false);
    const int32_t mover = moverOf(game->mTurnCount);
    game->release();
    if (opening.mLoads) {
        Game* opened = new Game();
        opened->mCurrentPlayer = mover;
        opening.mOpens = opened->loadFromBuffer(bytes.data(), size, 1, false);
        opened->release();
    }
    return opening;
}

// The bare archive of a stored state, each listed class written at the
// version given; empty when the state does not load.
std::vector<uint8_t>
archiveOf(const std::vector<uint8_t>& blob,
          std::initializer_list<std::pair<ArchiveClass, unsigned>> versions) {
    Game* game = new Game();
    std::vector<uint8_t> bytes;
    if (game->loadFromBuffer(blob.data(), static_cast<int32_t>(blob.size()), 1, false)) {
        ArchiveSink sink(bytes);
        GameOArchive ar(sink);
        for (const auto& [archiveClass, version] : versions)
            ar.setClassVersion(archiveClass, version);
        ar << *game;
    }
    game->release();
    return bytes;
}

class SeedWriter {
public:
    explicit SeedWriter(std::filesystem::path folder) : mFolder(std::move(folder)) {}

    void write(const std::string& name, const std::vector<uint8_t>& bytes) {
        if (bytes.empty() || !tryOpening(bytes).mOpens) {
            std::printf("left out %s: it does not open for the player to move\n", name.c_str());
            ++mLeftOut;
            return;
        }
        std::ofstream out(mFolder / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::printf("cannot write %s\n", (mFolder / name).string().c_str());
            mFailed = true;
            return;
        }
        ++mWritten;
    }

    int32_t mWritten = 0;
    int32_t mLeftOut = 0;
    bool mFailed = false;

private:
    std::filesystem::path mFolder;
};

// One self-played game: its states as each player to move receives them,
// the first one the set-up's, the last the one it ended in, and whether the
// rules ended it (rather than the turn cap).
struct PlayedGame {
    std::vector<std::vector<uint8_t>> mStates;
    bool mFinished = false;
};

PlayedGame play(int32_t seed, const std::array<int32_t, 2>& civs) {
    PlayedGame played;
    Game* game = new Game();
    if (SelfPlay::setUpNewGame(*game, seed, civs))
        played.mStates.push_back(game->saveToBuffer());
    game->release();
    if (played.mStates.empty())
        return played;
    SelfPlayOptions options;
    options.mSeed = seed;
    options.mCivs = civs;
    SelfPlay selfPlay(options);
    selfPlay.mCheckSavedTurn = [&played](const std::vector<uint8_t>& blob, int64_t,
                                         int32_t) -> std::string {
        played.mStates.push_back(blob);
        return {};
    };
    const SelfPlayResult result = selfPlay.run();
    for (const std::string& problem : result.mProblems)
        std::printf("seed %d: %s\n", seed, problem.c_str());
    played.mFinished = result.mProblems.empty() && (result.mWinner >= 0 || result.mReason != 0);
    return played;
}

std::string civName(int32_t civId) {
    const ProtoCiv* civ = SettingsManager::instance().getCiv(civId);
    return civ != nullptr ? civ->mName : std::to_string(civId);
}

int countSeeds(const std::filesystem::path& folder) {
    std::error_code error;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    if (error) {
        std::fprintf(stderr, "cannot read %s\n", folder.string().c_str());
        return 1;
    }
    std::sort(files.begin(), files.end());
    int32_t loads = 0;
    int32_t opens = 0;
    for (const std::filesystem::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
        const Opening opening = tryOpening(bytes);
        loads += opening.mLoads ? 1 : 0;
        opens += opening.mOpens ? 1 : 0;
        std::printf("%s: %s\n", file.filename().string().c_str(),
                    opening.mOpens   ? "opens for the player to move"
                    : opening.mLoads ? "loads, refused to the player to move"
                                     : "refused");
    }
    std::printf("%zu files: %d load, %d open for the player to move\n", files.size(), loads,
                opens);
    return !files.empty() && static_cast<size_t>(opens) == files.size() ? 0 : 1;
}

} // namespace

int runFuzzSeeds(const CliArguments& arguments) {
    const bool count = arguments.size() == 2 && arguments[0] == "--count";
    if (!count && (arguments.size() != 1 || arguments[0].starts_with("-")))
        return usage();
    const std::filesystem::path folder(arguments.back());
    if (!loadGameData())
        return 1;
    muteAudioForGood();
    if (count)
        return countSeeds(folder);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "cannot make %s\n", folder.string().c_str());
        return 1;
    }

    std::vector<int32_t> civIds;
    for (const auto& civ : SettingsManager::instance().mCivs)
        if (civ != nullptr)
            civIds.push_back(civ->mId);
    if (civIds.empty()) {
        std::fprintf(stderr, "the content has no civs\n");
        return 1;
    }
    SeedWriter writer(folder);
    // Game n seats civs n and n + 1: every civ plays from both seats.
    std::vector<uint8_t> early;
    std::vector<uint8_t> midway;
    for (size_t n = 0; n < civIds.size(); ++n) {
        const std::array<int32_t, 2> civs = {civIds[n], civIds[(n + 1) % civIds.size()]};
        const int32_t seed = static_cast<int32_t>(n) + 1;
        const PlayedGame game = play(seed, civs);
        if (game.mStates.empty()) {
            std::printf("seed %d: the game could not be set up\n", seed);
            ++writer.mLeftOut;
            continue;
        }
        const std::string name = civName(civs[0]) + "-" + civName(civs[1]) + "-turn-";
        // A state's index is its turn count less 1: the first two turns,
        // midway and the last two, so that each player is to move in each.
        const size_t last = game.mStates.size() - 1;
        std::vector<size_t> picks = {0, std::min<size_t>(1, last), last / 2,
                                     last > 0 ? last - 1 : last, last};
        std::sort(picks.begin(), picks.end());
        picks.erase(std::unique(picks.begin(), picks.end()), picks.end());
        for (const size_t index : picks)
            writer.write(std::string(index == last && game.mFinished ? "finished-" : "selfplay-") +
                             name + std::to_string(index + 1) + ".blob",
                         game.mStates[index]);
        if (n == 0) {
            early = game.mStates[std::min<size_t>(2, last)];
            midway = game.mStates[last / 2];
        }
    }

    // A puzzle's game: the humans on both sides, set up as a puzzle starts,
    // then a turn played.
    int32_t humans = -1;
    if (SettingsManager::instance().civIDForName("humans", humans)) {
        Game* game = new Game();
        game->mFlags |= cGameLocal;
        std::vector<uint8_t> state;
        if (game->init(7) && game->setUpFirstState(0, humans) && game->setUpFirstState(1, humans))
            state = game->saveToBuffer();
        game->release();
        writer.write("puzzle-humans-turn-1.blob", state);
        if (!state.empty()) {
            SelfPlayOptions options;
            options.mSeed = 7;
            SelfPlay selfPlay(options);
            SelfPlayTurn turn;
            SelfPlayResult result;
            writer.write("puzzle-humans-turn-2.blob", selfPlay.playTurn(state, 0, 1, turn, result));
        }
    }

    // Older players: before graveyards, victory units and civs; and the
    // bare archive of a game midway.
    for (const unsigned version : {0u, 3u, 4u, 6u})
        writer.write("player-version-" + std::to_string(version) + ".archive",
                     archiveOf(early, {{cArchivePlayer, version}}));
    writer.write("midway.archive", archiveOf(midway, {}));

    std::printf("%d seeds written, %d left out\n", writer.mWritten, writer.mLeftOut);
    return writer.mFailed ? 1 : 0;
}
