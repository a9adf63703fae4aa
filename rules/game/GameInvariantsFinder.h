#pragma once

// What the consistency checks of GameInvariants share: the finder that walks
// one game and collects its problems, and the helpers its checks use. Only
// the checks' files include it, each holding the checks of one subject:
// - GameInvariantsFinder.cpp: the run, the grids' roles, what the content
//   can do, the helpers;
// - GameInvariants_places.cpp: grids, slots, and each entity's place and
//   numbers;
// - GameInvariants_players.cpp: each player's points, score and rack, the
//   victory units, the game's end;
// - GameInvariants_counts.cpp: tile and entity counts, the saved names, the
//   turn's taunts and fades;
// - GameInvariants_items.cpp: what a unit carries, items and buffs;
// - GameInvariants_records.cpp: the turn's recorded actions.
// GameInvariants.cpp runs the finder for GameInvariants' operations.

#include "rules/game/GameBounds.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class BuffInfo;
class CandidateAction;
class Entity;
class EntityGrid;
class Game;
class Player;
class ProtoEntity;
class TileAllocation;
struct GridSlot;

namespace invariants {

// How a problem names an entity and a player.
std::string entityName(const Entity& entity);
std::string playerName(int32_t player);

// Animation states of a taunt ("Taunt", "Taunt2", "Taunt3").
inline constexpr int32_t cFirstTauntAnim = 31;
inline constexpr int32_t cLastTauntAnim = 33;

// The kinds of entity each place takes.
bool isItem(const ProtoEntity& proto);

// What a grid is in the game: which kind of place, and whose.
struct GridRole {
    enum Kind { cChest, cRack, cBoard, cGraveyard, cEquipment } kind;
    int32_t player;       // the owning player; -1 the shared chest, the board, equipment
    const Entity* holder; // the entity whose equipment it is
};

// Whether the proto is another civ's variant of a tile its owner's civ
// has: a tile drawn by a player becomes its civ's proto of the same class
// (Entity::applyCivVariant), so a player's tile is one its civ has or one
// of a class its civ has none of. In a puzzle or a local game tiles keep
// the protos the puzzle gives them.
bool isOfOtherCiv(const Game& game, const Entity& entity, const ProtoEntity& proto);

// Whether some civ's tiles include the proto.
bool isCivTile(const ProtoEntity& proto);

// Whether a player's entity of this proto in this kind of place is one of
// its civ's tiles: every tile in a rack or a chest, and on the board or in
// equipment those some civ has (units and items the rules make, such as a
// unit raised from the dead, are of no civ's tiles). Crystals belong to
// the board.
bool takesCiv(const ProtoEntity& proto, GridRole::Kind kind);

// What the content can do that the checks ask, worked out once per check.
struct Content {
    // A power sends units from the board back to their racks.
    bool mRespawns = false;
    // A crystal takes heals of every healer.
    bool mCrystalsHealable = false;
    // Items that give shields, and whether a crystal can take one.
    bool mShieldItems = false;
    bool mCrystalsTakeShields = false;
    // Protos the rules make in play (units raised on corpses, trains, the
    // items rules give): no chest holds them.
    std::unordered_set<int32_t> mMadeByRules;
    // Some of those are a civ's tiles too.
    bool mMakesTiles = false;
};

// The buffs the content's rules give, by who casts them: the debuffs an
// attack or a spotting mark puts on the other side; the buffs a heal, an
// ally's ability, a healing link or a unit's own turn end puts on its own
// side; the buffs a link carries to its target, of either side.
struct BuffMakers {
    std::unordered_set<int32_t> mOnEnemies;
    std::unordered_set<int32_t> mOnAllies;
    std::unordered_set<int32_t> mOnLinkTargets;
};

// What the checks work out of the content alone, worked out once for as
// long as it is kept: by one finder, or, while a ContentFactsScope stands,
// by every finder of the thread and by isCivTile and isOfOtherCiv (the
// content does not change under a game being checked).
struct ContentFacts {
    std::optional<Content> mContent;
    std::optional<BuffMakers> mBuffMakers;
    // Whether a proto (by its id in the game, and itself) is a chest tile.
    std::map<std::pair<int32_t, const ProtoEntity*>, bool> mChestTiles;
    // Whether some civ's tiles include the proto.
    std::unordered_map<const ProtoEntity*, bool> mCivTiles;
    // The ids of the tiles a civ's variants are chosen by, by its allocation.
    std::unordered_map<const TileAllocation*, std::vector<int32_t>> mVariantTiles;
    // GameBounds::allocationByClass of an allocation, most and fewest.
    std::map<std::pair<const TileAllocation*, bool>, std::map<std::string, int64_t>> mByClass;
};

// Lends the facts to the thread's finders while it stands.
class ContentFactsScope {
public:
    explicit ContentFactsScope(ContentFacts& facts);
    ~ContentFactsScope();
    ContentFactsScope(const ContentFactsScope&) = delete;
    ContentFactsScope& operator=(const ContentFactsScope&) = delete;

private:
    ContentFacts* mOuter;
};

// Collects the problems, stopping at the limit.
class Finder {
public:
    Finder(const Game& game, size_t limit);

    std::vector<std::string> run();

private:
    bool full() const { return mProblems.size() >= mLimit; }

    // GameInvariantsFinder.cpp
    void add(std::string problem);
    void collectGrids();
    const Content& content();

    // GameInvariants_places.cpp
    void checkSizes();
    void checkSlots();
    void checkPlace(const Entity& entity, const GridRole& role);
    void checkKind(const Entity& entity, const GridRole& role, const char* place);
    void checkGridForms();
    void checkEquipmentGrids();
    void checkCarriers(const Entity& entity);
    void checkEntity(const Entity& entity);
    int32_t mostShields(const Entity& entity);
    void checkOutOfPlay(const Entity& entity);
    bool killedOnBoard(const Entity& entity) const;
    const EntityGrid* placedOn(const Entity& entity) const;
    void checkValue(const Entity& entity, const char* what, int32_t value, int32_t low,
                    int32_t high);

    // GameInvariants_players.cpp
    void checkPlayer(const Player& player);
    void checkScore(const Player& player);
    void checkTurnPoints(const Player& player);
    void checkVictoryUnits();
    void checkEnd();
    bool crystalKnockedOutThisTurn(const Player& player) const;
    void checkRacks();
    void checkPointsLeft();

    // GameInvariants_counts.cpp
    void checkCounts();
    void checkClassCounts();
    bool isChestTile(int32_t protoId, const ProtoEntity& proto);
    const std::map<std::string, int64_t>& allocationByClass(const TileAllocation* allocation,
                                                            bool fewest);
    void checkProtoNames();
    void checkTurnLists();
    void checkListLengths();

    // GameInvariants_items.cpp
    void checkItems();
    const BuffMakers& buffMakers();
    void checkBuff(const Entity& buff, const ProtoEntity& proto, const Entity& holder);
    int32_t itemRaise(const Entity& entity);

    // GameInvariants_records.cpp
    void checkTurnRecords();
    void checkSquare(const GridSlot& slot, const char* what);
    void checkNumber(int32_t value, int32_t low, int32_t high, const char* what);
    void checkFraction(float value, float high, const char* what);
    void checkAction(const CandidateAction* action);
    bool revivesCrystals(const CandidateAction& action);
    void checkTarget(const CandidateAction* action);

    static constexpr int32_t cMostSubActionDepth = 4;
    static constexpr int32_t cMostRaise = 1 << 24;

    const Game& mGame;
    size_t mLimit;
    GameBounds mBounds;
    std::vector<std::string> mProblems;
    std::unordered_map<const EntityGrid*, GridRole> mRoles;
    std::vector<std::pair<const EntityGrid*, GridRole>> mGrids; // in the order collected
    std::unordered_map<int32_t, const EntityGrid*> mPlaced;
    std::optional<std::vector<const BuffInfo*>> mRaisers;
    ContentFacts mOwnFacts;
    ContentFacts* mFacts; // the scope's, else mOwnFacts
};

} // namespace invariants
