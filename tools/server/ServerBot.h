#pragma once

// The opponent bot: an account of the loopback server that plays its side of
// its games with the rules' self-play. A thread of its own looks for the
// unfinished games in which the bot is active and to move whenever the
// server wakes it (after every committed request) and once at start; for
// each it plays one turn on the stored blob, stores the new blob and hands
// the turn back, and when the turn decides the game it ends it (the bot's
// loss Lost, the other player's LostNotSeen). A game that changed meanwhile
// is left as it is; a turn that cannot be played is reported once on
// standard error and not tried again.
//
// A game created against the bot is accepted at once, inside the request:
// the bot takes a random civ and completes the first state as a player
// accepting an invitation does. The bot's choices come from generators
// seeded by the game id and turn count, so a game replays alike.
//
// The rules keep what play touches (the current game and scene, the
// cosmetic generator, the undo stack, the statistics, the sound switch) for
// each thread, and read the content only: the bot's turns and every
// request's checks run side by side, none waiting on another's.

#include "tools/server/ServerDatabase.h"
#include "tools/server/ServerGames.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

class ServerBot {
public:
    ServerBot(ServerDatabase& database, std::string nickname);
    ServerBot(const ServerBot&) = delete;
    ServerBot& operator=(const ServerBot&) = delete;
    ~ServerBot();

    // Finds the bot's account by its nickname, creating one (with a random
    // password) when there is none, and starts the thread. False with a
    // message when the name cannot be an account's.
    bool start(std::string& error);
    void stop();
    // Asks the thread to look for games waiting for the bot.
    void wake();
    // Forgets a removed game: a turn of it that could not be played.
    void forget(int64_t gameId);
    // The nickname as the bot's account has it.
    const std::string& nickname() const { return mNickname; }

    // A random civ name for the bot in that game; empty when the settings
    // hold no civ.
    std::string pickCiv(int64_t gameId) const;
    // Accepts game, whose state its creator set up: the bot's civ and its
    // first state on the blob. False (game unchanged) when the blob does not
    // load or the bot is not in the game.
    bool accept(ServerGame& game);

private:
    void run();
    void playWaitingGames();
    void playGame(int64_t id);

    ServerDatabase& mDatabase;
    std::string mNickname;
    std::thread mThread;
    std::mutex mMutex;
    std::condition_variable mWake;
    bool mWoken = true;
    bool mStopping = false;
    // Games (id, turn count) whose turn could not be played; under mMutex.
    std::set<std::pair<int64_t, int64_t>> mFailed;
};

// The most archive bytes a sent state may hold, known before it is decoded
// or inflated: a turn played on previous (the stored state, or the first
// state built for a matched game), or, when
// firstStateAdded, previous with one player's first state added (previous
// empty: a new game's first state). From the content (GameBounds).
int64_t mostSentArchiveBytes(std::string_view previous, bool firstStateAdded);
// The archive bytes a sent state declares (its header's raw size; 0 for
// one too short to hold a header); -1 when above most. Read without
// inflating it.
int64_t sentArchiveBytes(std::string_view sent, int64_t most);

// The winner that the rules name in a game's state blob, opened with the
// player who just moved (mover) to move: its seat, -1 while the game goes
// on, -2 when the blob does not load (or the process has no content).
int32_t stateWinner(std::string_view blob, int32_t mover);

// The rules' check of a turn (TurnReplayCheck::checkTurn): the turn mover
// played on previous, with the taunt request, played again must end in
// submitted. Empty when it does, or when the process has no content to play
// it with; else what differs.
std::string checkSubmittedTurn(std::string_view previous, std::string_view submitted,
                               int32_t mover, int32_t taunt);
// The first state of a matched game that has none, as the client of the
// player at seat mover builds it on opening the game (the game's id seeding
// both generators, the mover's first state, then the other's); empty
// without content.
std::string matchedFirstState(const ServerGame& game, int mover);
// The rules' check of an acceptance (TurnReplayCheck::checkAcceptance):
// accepted is stored with the first state of the player at seat, of that
// civ, added. Empty when it passes or the process has no content.
std::string checkAcceptance(std::string_view stored, std::string_view accepted, int32_t seat,
                            const std::string& civ);
// The rules' check of a new game's state as its creator sends it, of that
// civ (TurnReplayCheck::checkNewGame); empty when it passes or the process
// has no content.
std::string checkNewGame(std::string_view state, const std::string& civ);
