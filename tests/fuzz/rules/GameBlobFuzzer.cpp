// Fuzzes Game::loadFromBuffer with blobs and bare archives over the shipped
// content. A game that loads must be one the rules could have reached
// (GameInvariants), must save, and its blob must load again. Opened by the
// player to move (a state only the other player's turn reaches is refused
// then), its recorded turn is replayed with the headless views to its end
// and must leave the game as it was; it is then played on as the server's
// bot plays a state a player sent: a drop undone again, then a turn of a few
// random drops checked after each and finished (SelfPlay::playTurn), whose
// blob must load.

#include "rules/game/Game.h"
#include "rules/game/GameInvariants.h"
#include "rules/game/SelfPlay.h"
#include "tools/scenefakes/HeadlessReplay.h"

#include "content/DataPath.h"
#include "content/RegisteredOptions.h"
#include "content/protos/Database.h"
#include "content/settings/SettingsManager.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

[[noreturn]] void broken(const std::string& what) {
    std::fprintf(stderr, "accepted game breaks: %s\n", what.c_str());
    std::abort();
}

void checkSound(const Game& game, const char* when) {
    const std::vector<std::string> problems = GameInvariants::problems(game);
    if (!problems.empty())
        broken(std::string(when) + ": " + problems.front());
}

// One drop of the player to move, then an undo: the game is as it was.
void dropAndUndo(const uint8_t* data, int32_t size, int32_t mover) {
    Game* game = new Game();
    game->mCurrentPlayer = mover;
    game->mFlags |= cGameLocal; // the mover's turn without a games list
    if (game->loadFromBuffer(data, size, 1, true) && game->getCurrentPlayer() != nullptr) {
        const std::vector<uint8_t> before = game->saveToBuffer();
        const std::vector<SelfPlay::Drop> drops = SelfPlay::legalDrops(*game);
        for (const SelfPlay::Drop& drop : drops) {
            if (!game->dropEntity(drop.mEntityId, drop.mGridType, GridSlot(drop.mX, drop.mY)))
                continue;
            checkSound(*game, "after a drop");
            game->undo(false);
            if (game->saveToBuffer() != before)
                broken("an undo does not restore the game");
            break;
        }
    }
    game->release();
    undoStack().clear();
}

// Whether the player to move can open the game: a game some of whose
// states only the turn of the other player reaches (its crystals knocked
// out before the turn end decides) is refused to the one to move.
bool opensFor(const uint8_t* data, size_t size, int32_t mover) {
    Game* game = new Game();
    game->mCurrentPlayer = mover;
    const bool opened = game->loadFromBuffer(data, static_cast<int32_t>(size), 1, false);
    game->release();
    return opened;
}

// The recorded turn replayed with the headless views, to its end and
// skipped halfway: it ends by itself and changes nothing.
void replay(const uint8_t* data, size_t size, int32_t mover) {
    const std::vector<uint8_t> blob(data, data + size);
    HeadlessReplayOptions options;
    options.mOpener = mover;
    options.mGameId = 1;
    const HeadlessReplayResult whole = HeadlessReplay::run(blob, options);
    if (!whole.problem().empty())
        broken("replayed: " + whole.problem());
    if (whole.mReplayed && whole.mTicks > 1) {
        options.mSkipAtTick = whole.mTicks / 2;
        const HeadlessReplayResult skipped = HeadlessReplay::run(blob, options);
        if (!skipped.problem().empty())
            broken("skipped: " + skipped.problem());
    }
    undoStack().clear();
}

// A turn of the player to move as the bot plays it.
void playTurn(const uint8_t* data, size_t size, int32_t mover, int32_t turnCount) {
    SelfPlayOptions options;
    options.mSeed = static_cast<int32_t>(size);
    options.mMaxActionsPerTurn = 3;
    options.mCheckInvariants = true;
    SelfPlay play(options);
    SelfPlayTurn turn;
    SelfPlayResult result;
    const std::vector<uint8_t> blob(data, data + size);
    const std::vector<uint8_t> next = play.playTurn(blob, mover, turnCount, turn, result);
    if (next.empty()) {
        // A state no one can move in may not finish; a state that loaded
        // loads again, and a rule that breaks the game may not happen.
        for (const std::string& problem : result.mProblems)
            if (problem.find("does not finish") == std::string::npos)
                broken(problem);
        return;
    }
    Game* again = new Game();
    if (!again->loadFromBuffer(next.data(), static_cast<int32_t>(next.size()), 1, false))
        broken("the played turn does not load");
    again->release();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    setBaseFolder(TARNWICK_SOURCE_DIR);
    if (registeredOptionCount() != cRegisteredOptionCount || !Database::init() ||
        !SettingsManager::instance().init())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        return 0;
    Game* game = new Game();
    if (game->loadFromBuffer(data, static_cast<int32_t>(size), 1, true)) {
        checkSound(*game, "after the load");
        const std::vector<uint8_t> saved = game->saveToBuffer();
        Game* again = new Game();
        if (!again->loadFromBuffer(saved.data(), static_cast<int32_t>(saved.size()), 1, false))
            std::abort();
        again->release();
        // Turn 1 is player 0's; the turn passes at every turn end.
        const int32_t turnCount = game->mTurnCount;
        const auto mover = static_cast<int32_t>(((int64_t{turnCount} - 1) % 2 + 2) % 2);
        game->release();
        game = nullptr;
        undoStack().clear();
        if (opensFor(data, size, mover)) {
            replay(data, size, mover);
            dropAndUndo(data, static_cast<int32_t>(size), mover);
            playTurn(data, size, mover, turnCount);
        }
    }
    if (game != nullptr)
        game->release();
    undoStack().clear();
    return 0;
}
