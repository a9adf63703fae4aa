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
// own equipment however deep; an entity in no slot left play as the rules
// take entities out (a unit killed at health 0 where it lay knocked out,
// naming that board square, never a crystal; a spent
// power or train; an item taken off where its player has no graveyard).
// Health is a multiple of 5, not below 0 and at most the maximum plus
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
// unit that takes them, a player's tiles of its civ, carried items too) and
// each grid has its kind's flags and owner (a crystal never in a chest or a
// rack, unless a power of the content sends units back to their racks); a
// unit's items are ones it
// could equip one after the other (one per proto, gear one per class,
// unless an item replaces or multiplies), and each buff one a rule puts
// there: a tile on a unit its relation allows, a rule's buff the holder's
// player's from a caster of the side that rule serves (a heal's or an
// ally's of its own side, an attack's debuff of the other), a caster's own
// only on its link's target, and a rule's buff always names its caster
// (only games saved before buffs named one have none); shields only on a
// unit that can take an item that gives them (none on a crystal that takes
// no such item, none on a tile in a chest or a rack); an entity's last
// change of grid at a turn the game has had; a unit knocked out on the
// board for fewer turns than its player's turn end takes it away after; no
// record reviving a crystal but of a reviver that heals crystals; an
// attack, a heal, an ally's ability and an equip aimed at an entity other
// than the dropped one; a player's victory units are the
// crystals the board placed for it, each on its square while it stands;
// the chests and racks hold no more tiles than the allocations gave, the
// game no more tiles than those (but units raised on corpses), no more
// tiles of a class, wherever they are, than its chest's allocation can
// give of it (a drawn tile keeps its class), and no more
// entities than play makes by its turn; the game is over exactly when the
// rules' winner test names a winner, and a player is left without victory
// health only when a recorded action of the turn knocked its crystal out
// (by the player whose turn it is, in a game not over); the turn's records
// are one player's, cost no more than the turn's points and its stomps,
// touch each entity once per action and nest no deeper than the board
// gives rise to, so every replay ends by itself; the player the game is
// opened for has its turn's points, or what its own recorded actions left
// of them, and the player who made the recorded actions what they left
// until the other player's turn end gives it a turn's points again (then
// it is the player to move, seat 0 at odd turn counts); each
// player has a full rack while its chest has tiles, but the player to move
// once its turn has actions (the live game, or undo reloading a snapshot of
// the turn); the saved name table names each proto once; a player's score
// is no more than its turns so far can give (GameBounds::mostScore); a
// taunt or a fade names an entity once, and without victory pools the
// victory units are no more than the crystals the board placed.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class Game;
struct PreplacedEntity;
namespace invariants {
struct ContentFacts;
}

class GameInvariants {
public:
    GameInvariants();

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

    // The pieces the board's layout placed with a victory pool, in the
    // layout's order (set-up lists each player's victory units so).
    static std::vector<const PreplacedEntity*> victoryPieces(const Game& game);
    // Whether a tile of the player (in its rack, a chest, or a civ's tile on
    // the board or carried) is another civ's variant of one its civ has.
    static bool holdsOtherCivTiles(const Game& game, int32_t player);

private:
    std::map<int32_t, std::vector<int32_t>> mItems;
    std::set<int32_t> mMayExceedMaxHealth;
    // What the checks work out of the content, kept from check to check:
    // the content does not change under the game one checker follows.
    std::shared_ptr<invariants::ContentFacts> mFacts;
};
