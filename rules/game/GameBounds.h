#pragma once

// The largest values the rules can give the numbers of a game, worked out
// from the content (protos and their items) and the settings: what a saved
// game's numbers are checked against. Content that is not loaded (a game
// built by hand) bounds nothing beyond the rules' own constants.

#include <cstdint>
#include <map>
#include <string>

class Game;
class TileAllocation;

struct GameBounds {
    // Worked out for the game's content, settings and size.
    static GameBounds of(const Game& game);

    // Action points a player starts a turn with at most (the first turn's
    // and a puzzle's included).
    int32_t mTurnActionPoints = 0;
    // The highest health and maximum-health bonus any entity can have.
    int32_t mHealth = 0;
    int32_t mHealthBonus = 0;
    // The highest attack or heal power a record can hold.
    int32_t mPower = 0;
    int32_t mShields = 0;
    int32_t mCharge = 0;
    // Every square coordinate a record names is below this (the board's
    // sides, the rack's width, a list grid's length).
    int32_t mSquare = 0;
    // The turns a unit stays knocked out at most.
    int32_t mKnockedOutTurns = 0;
    // The most score a player gains in one of its turns (its units' award
    // on score squares at the turn's start, what its actions and the
    // sub-actions they set off score, what the turn's end scores), and what
    // every train the game made scored, each at the highest multiplier the
    // board's squares give. Without scoring settings, the rules' constant.
    int64_t mTurnScore = 0;
    int64_t mTrainScore = 0;

    // The most score a player can hold once turnCount turns have begun:
    // every other turn is its, and it may have moved first.
    int64_t mostScore(int32_t turnCount) const;

    // The entities one turn's play makes at most: per action a train, a
    // unit raised and an item for each square of the board.
    int64_t mTurnEntities = 0;
    // The most entities the game holds once turnCount turns have begun: the
    // tiles the allocations fill its chests with, the pieces its board
    // places and what the turns make; -1 where nothing bounds them (a local
    // game or a puzzle, content without allocations). Asks only what the
    // saved state holds before its entities (players, chests, board).
    int64_t mostEntities(const Game& game, int32_t turnCount) const;
    // The same for a state its reader knows only by its horizon, bounded
    // also by the state it follows when that one is held.
    int64_t mostEntities(const Game& game, const struct StateHorizon& horizon) const;
    // The most tiles an allocation puts in a chest: every copy of a single
    // entry, and of a random entry's tiles the "choose" with the most copies.
    static int64_t allocationSize(const TileAllocation* allocation);
    // The most tiles of each class an allocation puts in a chest: every copy
    // of a single entry, and of a random entry the most its "choose" can
    // keep of the class. A tile drawn takes its player's variant of the same
    // class, so the class is what a tile keeps from the chest to the end.
    // With fewest set: the least, what its single entries give (the chest
    // keeps every tile it was filled with, drawn or not).
    static std::map<std::string, int64_t> allocationByClass(const TileAllocation* allocation,
                                                            bool fewest = false);

    // The archive (the blob's raw size) a game of the content holds at
    // most, whatever its civs and board: what a read is bounded by before
    // the blob is inflated. Without content loaded, cMaxArchiveBytes.
    //
    // What the archive writes of one item at most (boost's binary archive:
    // 4-byte words, 8-byte list counts, a class id and an object id before
    // each object reached through a pointer). An entity: its sixteen words,
    // its slot, its game's and grid's references and its equipment grid of
    // Entity::cInventoryWidth slots and flags, some 210 bytes, and the slot
    // a list grid (a chest, a graveyard) gives it. A record: an action's 26
    // fields, some 130 bytes, or a result's 31 with its four flag runs at
    // their lengths in play (20, 20, 2 and 2), some 190. A taunt: two words;
    // a fade: a word and a slot; each with its ids.
    static constexpr int64_t cEntityArchiveBytes = 256;
    static constexpr int64_t cRecordArchiveBytes = 256;
    static constexpr int64_t cTauntArchiveBytes = 16;
    static constexpr int64_t cFadeArchiveBytes = 24;
    static constexpr int64_t cMaxArchiveBytes = int64_t{64} << 20;
    // A first state (a new game, an accepted invitation): every tile the
    // allocations of two civs put in chests, every piece a board places,
    // the proto names, the grids and the generator.
    static int64_t mostFirstStateBytes();
    // What one turn adds at most. Its actions are at most what its points
    // pay for and a stomp per square; each makes at most a train, a unit
    // raised and an item for each square (mTurnEntities), and records at
    // most as many results and sub-actions (one for each entity on the
    // board, its source and its target). The turn's records replace the
    // last turn's, and so do its taunts (one for each of the mover's units
    // on the board) and its fades (one for each unit knocked out there);
    // the grids keep their sizes but for a list grid's slot per entity;
    // the proto names, the generator and the players' lists keep theirs.
    static int64_t mostTurnBytes();
    // A state once turnCount turns have begun.
    static int64_t mostArchiveBytes(int32_t turnCount);
    // A state at most turns turns after one of heldBytes.
    static int64_t mostArchiveBytesAfter(int64_t heldBytes, int32_t turns);

    // The longest list a state the horizon allows holds before its
    // entities are read (a grid's slots, a player's victory units): every
    // entity the content's set-up and the turns make, each square of the
    // board; -1 without content (the bytes left bound it).
    static int64_t mostListLength(const struct StateHorizon& horizon);
    // After the entities: a taunt, a fade, a result or a sub-action for
    // each entity or square (an older game's list of squares), twice, and
    // a margin.
    static int64_t mostListLengthAfterEntities(size_t entities);
    // Proto names travel across content versions: a game saved under
    // content of far more protos still loads.
    static int64_t mostProtoNames();

    // A game longer than this was not played: a turn a minute for two
    // years.
    static constexpr int32_t cMaxTurnCount = 1 << 20;
    // Scores stay far below this.
    static constexpr int32_t cMaxScore = 1 << 24;
};

// What the reader of a saved state knows of it before reading it: the
// highest turn count it can have reached (the service's count and the turns
// played since), and, when the reader holds the state it follows, that
// state's entities and the turns between the two. Entities only grow in
// number (a refused item leaves the game at once), so the state read holds
// no more than the held one and what those turns make.
struct StateHorizon {
    int32_t mTurnCount = GameBounds::cMaxTurnCount;
    int64_t mHeldEntities = -1; // no state held
    int32_t mTurnsAfterHeld = 0;
    // The held state's archive bytes; -1 when not known.
    int64_t mHeldArchiveBytes = -1;
    // Whether the state is a first one (no turn played on it).
    bool mFirstState = false;

    // The most archive bytes the state can hold.
    int64_t mostArchiveBytes() const;
};
