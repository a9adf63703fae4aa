#pragma once

// The rules' checks the server runs on the states every player sends (a
// submitted turn, a new game's state, an acceptance) and on the states it
// stores, and the states the rules build for the server: a matched game's
// first state and the bot's acceptance. Each plays the rules on the content
// the process loaded (ServerContent); without content (a server started for
// tests of its routes) the checks pass and nothing is built. Any thread may
// run them: the rules keep what play touches for each thread.

#include "tools/server/ServerGames.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
std::string checkSubmittedTurn(std::string_view previous, std::string_view submitted, int32_t mover,
                               int32_t taunt);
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

// The stored blob of game with the first state of the player at seat, of
// that civ, added, as the player accepting an invitation builds it; empty
// when it does not load.
std::vector<uint8_t> acceptedState(const ServerGame& game, int seat, const std::string& civ);
// The first state of a matched game that has none, as the player to move
// first builds it: seeded by the id's low 32 bits, the first states of the
// player at firstSeat and then of the other.
std::vector<uint8_t> matchedGameState(const ServerGame& game, int firstSeat = 0);
