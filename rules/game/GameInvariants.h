#pragma once

// The consistency of a game with its rules: what every game the rules can
// reach holds, checked in one place. Every read of a saved game runs
// problems() and is refused on the first one (a saved game comes from the
// network), and self-play runs check() after every action, so a rule that
// breaks one shows up there.
//
// Each entity id lies in at most one slot of all grids (equipment
// included), names that grid and slot, and is in the state and of the owner
// its grid allows: a chest holds tiles in the chest, a rack and a graveyard
// only their player's tiles and dead units, the board deployed or
// knocked-out units, equipment equipped items, no entity carried inside its
// own equipment however deep; an entity in no slot is dead or has no state
// yet. Health is a multiple of 5, not below 0 and at most the maximum plus
// what the content's items can raise it by (an item that leaves the unit
// leaves that much above the new maximum); the upgrade level is within the
// rules' range; action points are not negative; the proto id names a proto
// of the content or a saved name the content no longer has. The board and
// the racks have the settings' sizes, and the board layout is one of the
// settings' or none (-1: a local or puzzle game). What older class versions
// leave (a player with no graveyard or chest of its own) is no problem.
//
// Beyond these: every number is within what the rules, settings and protos
// produce (GameBounds), recorded actions included; each kind of entity is
// only where play puts it (units on the board, items in the equipment of a
// unit that takes them, a player's tiles of its civ) and each grid has its
// kind's flags and owner; a player's victory units are the crystals the
// board placed for it; the game is over only with a winner, and a player
// is left without victory health in a game not over only during the turn
// that took it (by the player whose turn it is, when the game has one);
// the saved name table names each proto once.

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class Game;

class GameInvariants {
public:
    // The problems of the game, one line each, at most limit of them; empty
    // when the game is one the rules could have reached.
    static std::vector<std::string> problems(const Game& game, size_t limit = SIZE_MAX);

    // problems(), with health above the maximum allowed only after an item
    // left the unit (or when first seen so) and until its next change of
    // health, and the blob
    // loaded into a fresh game (no current player) saving to the same
    // bytes. It remembers the units' items from one check to the next, so
    // one checker follows one game, and checks are to follow every action.
    std::vector<std::string> check(const Game& game);

private:
    std::map<int32_t, std::vector<int32_t>> mItems;
    std::set<int32_t> mMayExceedMaxHealth;
};
