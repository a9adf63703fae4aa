#pragma once

// Headless self-play: whole games played in memory by random legal drops,
// the program's end-to-end check of the rules.
//
// A game is set up for two civs from a seed as a new online game is (both
// racks filled units first) and saved. Each turn loads the last blob into a
// fresh Game whose current player is the player to move, as the opener
// does, under a stand-in game record that names that player the active
// "current_turn_player"; the player makes random drops that the game
// accepts (Place and Return are not drops the game accepts) until none it
// can afford is left, finishes the turn and saves the game as the opponent
// would receive it. The game ends when getWinner decides or at the turn cap.
// Drops are chosen with a generator seeded from the seed, so one seed plays
// one game. The optional invariant checks run after every action; the
// optional turn check plays every finished turn again (TurnReplayCheck).

#include "rules/core/EntityState.h"
#include "rules/core/RNG.h"
#include "rules/game/GameInvariants.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Game;

struct SelfPlayOptions {
    int32_t mSeed = 1;
    // Civ ids of players 0 and 1.
    std::array<int32_t, 2> mCivs = {0, 0};
    // The last turn played when no one has won.
    int32_t mMaxTurns = 200;
    // Drops one turn may make at most (a guard against free actions); with
    // mLikePlayers, undos, resets and placings count too.
    int32_t mMaxActionsPerTurn = 100;
    bool mCheckInvariants = false;
    // Turns made as players make them: now and then an action undone, the
    // turn reset, or a rack tile placed on a free square of the rack.
    bool mLikePlayers = false;
    // Every finished turn is played again by TurnReplayCheck from the state
    // its mover received; a refusal is a problem that stops the game.
    bool mCheckTurns = false;
};

// One finished turn.
struct SelfPlayTurn {
    int32_t mTurn = 0;
    int32_t mPlayer = 0;
    // Accepted drops by ActionType.
    std::array<int32_t, cActionTypeCount> mActions{};
    // Moves from one Teleporter square to another, and trains the drops
    // sent (a unit arriving on a SendTrain square).
    int32_t mTeleports = 0;
    int32_t mTrains = 0;
    int32_t mActionPointsLeft = 0;
    std::array<int32_t, 2> mScore{};
    std::array<int32_t, 2> mVictoryHealth{};
    std::array<int32_t, 2> mUnitsLeft{};
    // The game's turn count after the turn, and whether it is over.
    int32_t mNextTurn = 0;
    bool mGameOver = false;
};

struct SelfPlayResult {
    bool mSetUp = false;
    int32_t mWinner = -1;
    // 1 victory health, 2 attrition (Game::getWinner); attrition with no
    // winner is a draw.
    int32_t mReason = 0;
    int32_t mTurns = 0;
    int32_t mActions = 0;
    // Over all turns: accepted drops by ActionType, teleports and trains.
    std::array<int32_t, cActionTypeCount> mActionsByType{};
    int32_t mTeleports = 0;
    int32_t mTrains = 0;
    // With mLikePlayers: actions undone, turns reset, rack tiles placed.
    int32_t mUndos = 0;
    int32_t mResets = 0;
    int32_t mPlacings = 0;
    // With mCheckTurns: turns played again and passed; for the checked turn
    // of the most actions, its actions, the check's time and the time of
    // saving its state (Game::saveToBuffer), in seconds.
    int32_t mCheckedTurns = 0;
    int32_t mLongestCheckedActions = -1;
    double mLongestCheckSeconds = 0.0;
    double mLongestSaveSeconds = 0.0;
    // With mCheckTurns: the most a checked turn grew the archive (the
    // blob's raw size) by, in bytes.
    int64_t mLargestArchiveGrowth = 0;
    bool mTurnCap = false;
    // A turn stopped by mMaxActionsPerTurn.
    bool mActionCap = false;
    std::vector<std::string> mProblems;
    // The game as the last turn left it.
    std::vector<uint8_t> mFinalBlob;
};

// A game one attack away from its end, as findEnding leaves it.
struct SelfPlayEnding {
    // The game as player 1 receives it, player 1 to move; empty when the
    // game played ended, or reached the turn cap, without such a moment.
    std::vector<uint8_t> mBlob;
    // The game's turn count in that state (the turns passed plus 1).
    int32_t mTurnCount = 0;
};

class SelfPlay {
public:
    // A drop the game would accept: the entity, the grid type and square it
    // goes to, and its ActionType.
    struct Drop {
        int32_t mEntityId;
        int32_t mGridType;
        int32_t mX;
        int32_t mY;
        int32_t mKind;
    };

    explicit SelfPlay(SelfPlayOptions options);

    // Sets a game up from a seed as a new online game is: Game::init, then
    // the first states of players 0 and 1 (Game::setUpFirstState). The seed
    // also seeds the cosmetic generator, which picks the random entries of
    // the tile allocations. False when a step refuses.
    static bool setUpNewGame(Game& game, int32_t seed, const std::array<int32_t, 2>& civs);

    // Plays one game to its end or the turn cap.
    SelfPlayResult run();

    // Plays one turn of mover on a stored game, as run() plays each: blob
    // loaded as the opener does under a stand-in record naming mover the
    // turn player (its turn count recordTurns), random drops the game
    // accepts, the turn finished. The new blob; empty when the blob does
    // not load, a check fails or the turn does not finish (result's
    // problems say which). turn gets the turn's figures, result its actions
    // and caps, and the winner and reason as Game::getWinner gives them.
    std::vector<uint8_t> playTurn(const std::vector<uint8_t>& blob, int32_t mover,
                                  int32_t recordTurns, SelfPlayTurn& turn, SelfPlayResult& result);

    // Every drop the game's current player could make now and afford
    // (Place, Return and Use Item left out).
    static std::vector<Drop> legalDrops(Game& game);

    // The legal drops of the current player that attack a victory unit
    // (a crystal) of the other player, in legalDrops' order.
    static std::vector<Drop> crystalAttacks(Game& game);

    // Plays as run() does and stops at the first turn end that leaves
    // player 1 to move in a game that player 0 then wins with one action:
    // whichever single drop player 1 makes before ending its turn, taunting
    // or not, player 0's first crystal attack takes the last of player 1's
    // victory health. A game whose end is a few clicks away for two people
    // playing it.
    SelfPlayEnding findEnding();

    // Called after every finished turn.
    std::function<void(const SelfPlayTurn&)> mOnTurn;
    // Called with the blob of every finished turn as the opponent receives
    // it (the games list names the opponent the player to move, the record
    // has the game id given); a non-empty answer is a problem that stops
    // the game.
    std::function<std::string(const std::vector<uint8_t>& blob, int64_t gameId, int32_t opener)>
        mCheckSavedTurn;

private:
    // The new game's blob; empty when it cannot be set up.
    std::vector<uint8_t> setUpGame();
    // Counts the teleport and the trains of the game's last action.
    static void countRoads(const Game& game, SelfPlayTurn& turn);
    // Makes the drops of the game's current player; false when the game
    // stopped (a problem was found).
    bool playDrops(Game& game, SelfPlayTurn& turn, SelfPlayResult& result);
    // With mLikePlayers, now and then what a player does besides a drop: an
    // undo, a reset, a rack tile placed. True when it did one.
    bool actLikePlayer(Game& game, SelfPlayResult& result);
    // Whether blob (player 1 to move at turnCount) is an ending findEnding
    // looks for.
    static bool endsAfterAnyReply(const std::vector<uint8_t>& blob, int32_t turnCount);
    // What player 0's first crystal attack does once player 1 made reply
    // (none: no drop) on blob and ended its turn, taunting or not.
    enum class ReplyOutcome { Win, NoWin, Refused };
    static ReplyOutcome winAfterReply(const std::vector<uint8_t>& blob, int32_t turnCount,
                                      const Drop* reply, int32_t taunt);

    SelfPlayOptions mOptions;
    RNG mRng;
    GameInvariants mInvariants;
};
