#include "rules/game/GameBounds.h"

#include "rules/action/CandidateAction.h"
#include "rules/core/RNG.h"
#include "rules/entity/Entity.h"
#include "rules/game/Game.h"
#include "rules/game/Player.h"
#include "rules/grid/GameBoard.h"

#include "content/Preferences.h"
#include "content/protos/BuffInfo.h"
#include "content/protos/Database.h"
#include "content/protos/ProtoAttackInfo.h"
#include "content/protos/ProtoEntity.h"
#include "content/settings/PremiumTileInfo.h"
#include "content/settings/PremiumTileType.h"
#include "content/settings/ProtoCiv.h"
#include "content/settings/ProtoGameBoard.h"
#include "content/settings/ScoringInfo.h"
#include "content/settings/SettingsManager.h"
#include "content/settings/TileAllocation.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// What one effect of a buff adds to a stat starting at base.
int32_t gainOf(const BuffInfo& buff, int32_t effect, int32_t stat, int32_t base) {
    float value = static_cast<float>(base);
    buff.applyStatEffects(effect, stat, value, 1.0f);
    const double gain = std::floor(static_cast<double>(value)) - base;
    return gain > 0.0 ? static_cast<int32_t>(std::min(gain, double{1 << 24})) : 0;
}

// A sum that saturates far below overflow.
int32_t add(int64_t a, int64_t b) {
    return static_cast<int32_t>(std::min<int64_t>(a + b, int64_t{1} << 28));
}

// What every square of one kind on the board adds together, each at least 0.
int64_t premiumSum(const PremiumTileInfo* squares, int32_t type) {
    const ProtoPremiumTile* kind = SettingsManager::instance().premiumTileKind(type);
    if (squares == nullptr || kind == nullptr)
        return 0;
    return int64_t{squares->countOfType(type)} * std::max(kind->mAmount, 0);
}

// The most entities one heal reaches: its area, or its chain and the first
// target, or the one target.
int64_t mostPatients(int64_t squares) {
    int64_t most = 1;
    for (int32_t id = 0; id < Database::protoCount(); ++id) {
        const ProtoEntity* proto = Database::getProto(id);
        if (proto == nullptr)
            continue;
        const int64_t radius = std::clamp(proto->mAOERadius, 0, 1 << 12);
        most = std::max(most, (2 * radius + 1) * (2 * radius + 1));
        if (proto->mAttackInfo)
            most = std::max<int64_t>(most,
                                     std::clamp(proto->mAttackInfo->mChainJumps, 0, 1 << 12) + 1);
    }
    return std::min(most, squares);
}

// Works out the score bounds of GameBounds. A record (an action or a
// sub-action) scores at most for a deploy, an equip, its damage (twice: an
// attack and an ability), each entity it heals or revives, and each entity
// on the board it knocks out. A turn holds the actions its points pay for,
// each setting off a sub-action for every link and auto-attached item of
// the game's entities, the actions that cost nothing where a scoring drop
// can, and its end; every train is a record of its own, made once.
void boundScore(const Game& game, GameBounds& bounds) {
    const SettingsManager& settings = SettingsManager::instance();
    const ScoringInfo* scoring = settings.mScoringInfo.get();
    if (scoring == nullptr) {
        bounds.mTurnScore = GameBounds::cMaxScore;
        return;
    }
    const GameBoard* board = game.mGameBoard;
    const int64_t squares =
        std::max<int64_t>(board != nullptr ? board->getSlotCount()
                                           : int64_t{settings.mBoardWidth} * settings.mBoardHeight,
                          1);
    const auto gain = [](int32_t points) { return int64_t{std::max(points, 0)}; };
    const int64_t record =
        gain(scoring->mDeploy) + gain(scoring->mEquip) + 2 * gain(scoring->mDamage) +
        mostPatients(squares) * std::max(gain(scoring->mHeal), gain(scoring->mRevive)) +
        squares * gain(scoring->mKnockout);

    bool stompPoints = false;
    bool freeDrops = false;
    for (int32_t id = 0; id < Database::protoCount(); ++id) {
        if (const ProtoEntity* proto = Database::getProto(id)) {
            stompPoints = stompPoints || proto->mAPForStomp;
            freeDrops = freeDrops || proto->mDeployCost < 1;
        }
    }
    for (int32_t type : {cActionDeploy, cActionAttack, cActionHeal, cActionEquip, cActionUseItem,
                         cActionCastPower, cActionAllyAbility})
        freeDrops = freeDrops || settings.mDefaultActionCost[static_cast<size_t>(type)] < 1;
    const int64_t paid = bounds.mTurnActionPoints + (stompPoints ? squares : 0);

    // Entities only grow in number: those of the game now are every one
    // that ever set a sub-action off.
    int64_t linkers = 0;
    int64_t trains = 0;
    for (const Entity* entity : game.mEntities) {
        const ProtoEntity* proto = entity->getProto();
        if (proto == nullptr)
            continue;
        if (proto->mOngoingAttack || proto->mOngoingHeal || proto->mAutoAttachProto >= 0)
            ++linkers;
        if (proto->mName == cTrainHazardProto)
            ++trains;
    }
    const int64_t records = paid * (1 + 2 * linkers) + (freeDrops ? 2 * squares : 0) + 1;

    const PremiumTileInfo* premium = board != nullptr ? board->getPremiumSquares() : nullptr;
    const int64_t multiplier = 1 + premiumSum(premium, cPremiumScoreMultiplier);
    const int64_t award = premiumSum(premium, cPremiumScore);
    const auto capped = [](int64_t value) { return std::min<int64_t>(value, int64_t{1} << 40); };
    bounds.mTurnScore = capped(multiplier * (award + records * record));
    bounds.mTrainScore = capped(multiplier * trains * record);
}

} // namespace

// The most tiles an allocation puts in a chest: every copy of a single
// entry, and of a random entry's tiles the "choose" with the most copies.
int64_t GameBounds::allocationSize(const TileAllocation* allocation) {
    int64_t size = 0;
    if (allocation == nullptr)
        return size;
    for (const auto& entry : allocation->mEntries) {
        std::vector<int32_t> counts;
        for (const auto& tile : entry->mTiles)
            counts.push_back(std::max(tile->mCount, 0));
        std::sort(counts.begin(), counts.end(), std::greater<>());
        const size_t kept =
            entry->mType == TileAllocationEntry::cRandomChoice
                ? std::min(counts.size(), static_cast<size_t>(std::max(entry->mChoose, 0)))
                : counts.size();
        for (size_t i = 0; i < kept; ++i)
            size += counts[i];
    }
    return size;
}

std::map<std::string, int64_t> GameBounds::allocationByClass(const TileAllocation* allocation,
                                                             bool fewest) {
    std::map<std::string, int64_t> most;
    if (allocation == nullptr)
        return most;
    for (const auto& entry : allocation->mEntries) {
        std::map<std::string, std::vector<int64_t>> counts;
        for (const auto& tile : entry->mTiles)
            if (const ProtoEntity* proto =
                    Database::getProto(Database::getProtoIdByName(tile->mName)))
                counts[proto->mClassName.str()].push_back(std::max(tile->mCount, 0));
        const bool random = entry->mType == TileAllocationEntry::cRandomChoice;
        if (random && fewest)
            continue;
        for (auto& [className, copies] : counts) {
            std::sort(copies.begin(), copies.end(), std::greater<>());
            const size_t kept =
                random ? std::min(copies.size(), static_cast<size_t>(std::max(entry->mChoose, 0)))
                       : copies.size();
            for (size_t i = 0; i < kept; ++i)
                most[className] += copies[i];
        }
    }
    return most;
}

int64_t GameBounds::mostEntities(const Game& game, int32_t turnCount) const {
    if (game.isLocalGame() || game.mPuzzleIndex >= 0)
        return -1;
    // Set-up fills the shared chest from the first civ's allocation, or
    // each player's own chest from its civ's.
    const SettingsManager& settings = SettingsManager::instance();
    int64_t allocated = 0;
    if (!settings.mSplitTileChest) {
        const ProtoCiv* civ = settings.getCiv(0);
        allocated = civ != nullptr ? allocationSize(civ->mTileAllocation.get()) : 0;
    } else {
        for (const Player* player : game.mPlayers) {
            const ProtoCiv* civ = player != nullptr ? settings.getCiv(player->mCivId) : nullptr;
            allocated += civ != nullptr ? allocationSize(civ->mTileAllocation.get()) : 0;
        }
    }
    if (allocated == 0)
        return -1;
    const GameBoard* board = game.mGameBoard;
    const ProtoGameBoard* layout = board != nullptr ? board->getProtoGameBoard() : nullptr;
    const int64_t pieces = layout != nullptr ? static_cast<int64_t>(layout->mPreplaced.size()) : 0;
    return allocated + pieces + int64_t{std::max(turnCount, 0)} * mTurnEntities;
}

int64_t GameBounds::mostEntities(const Game& game, const StateHorizon& horizon) const {
    int64_t most = mostEntities(game, horizon.mTurnCount);
    if (most >= 0 && horizon.mHeldEntities >= 0)
        most = std::min(most, horizon.mHeldEntities +
                                  int64_t{std::max(horizon.mTurnsAfterHeld, 0)} * mTurnEntities);
    return most;
}

namespace {

int64_t cappedBytes(int64_t bytes) {
    return std::clamp<int64_t>(bytes, 0, GameBounds::cMaxArchiveBytes);
}

bool contentLoaded() {
    return Database::protoCount() > 0 && !SettingsManager::instance().mCivs.empty();
}

int64_t contentSquares() {
    const SettingsManager& settings = SettingsManager::instance();
    return std::max<int64_t>(int64_t{std::max(settings.mBoardWidth, 0)} *
                                 std::max(settings.mBoardHeight, 0),
                             1);
}

// Lists no game's content makes shorter: an equipment grid's slots, a
// record's flags.
constexpr int64_t cShortList = 64;
// The generator's saved words (its state and the count left): an array
// every game holds whatever its content, read right after the entities while
// the bound of the lists before them still holds, so that the content of a
// small board (5 x 3: 357) does not refuse every state that holds one.
constexpr int64_t cGeneratorWords = RNG::cStateWords + 1;

// What the content's set-up puts in a game at most: two chests of the
// largest allocation and the pieces of the fullest board.
int64_t mostSetUpEntities() {
    const SettingsManager& settings = SettingsManager::instance();
    int64_t tiles = 0;
    for (const auto& civ : settings.mCivs)
        if (civ != nullptr)
            tiles = std::max(tiles, GameBounds::allocationSize(civ->mTileAllocation.get()));
    int64_t pieces = 0;
    for (const auto& board : settings.mGameBoards)
        if (board != nullptr)
            pieces = std::max(pieces, static_cast<int64_t>(board->mPreplaced.size()));
    return 2 * tiles + pieces;
}

int64_t contentTurnEntities() {
    const SettingsManager& settings = SettingsManager::instance();
    int32_t firstTurn = settings.mActionPointsPerTurn;
    prefGetInt("Vellix_FirstTurnAP", firstTurn);
    const int64_t points = std::max({settings.mActionPointsPerTurn, firstTurn, 5});
    const int64_t squares = contentSquares();
    return (points + squares) * (squares + 2);
}

} // namespace

int64_t GameBounds::mostFirstStateBytes() {
    if (!contentLoaded())
        return cMaxArchiveBytes;
    const SettingsManager& settings = SettingsManager::instance();
    // Each name with its id and length; names of other content are held
    // by the archive's own generous bound, not by this one.
    int64_t names = 0;
    for (int32_t id = 0; id < Database::protoCount(); ++id)
        if (const ProtoEntity* proto = Database::getProto(id))
            names += static_cast<int64_t>(proto->mName.size()) + 16;
    // The grids' slots (the board, two racks), the generator, the headers.
    const int64_t fixed = 16 * (contentSquares() + 2 * std::max(settings.mTileRackWidth, 1)) +
                          (int64_t{64} << 10);
    return cappedBytes(mostSetUpEntities() * cEntityArchiveBytes + names + fixed);
}

int64_t GameBounds::mostTurnBytes() {
    if (!contentLoaded())
        return cMaxArchiveBytes;
    // As mTurnEntities: per action a train, a unit raised and an item for
    // each square, and a record for each; a taunt and a fade per square.
    return cappedBytes(contentTurnEntities() * (cEntityArchiveBytes + cRecordArchiveBytes) +
                       contentSquares() * (cTauntArchiveBytes + cFadeArchiveBytes));
}

int64_t GameBounds::mostArchiveBytes(int32_t turnCount) {
    return cappedBytes(mostFirstStateBytes() + int64_t{std::max(turnCount, 0)} * mostTurnBytes());
}

int64_t GameBounds::mostArchiveBytesAfter(int64_t heldBytes, int32_t turns) {
    return cappedBytes(std::max<int64_t>(heldBytes, 0) +
                       int64_t{std::max(turns, 0)} * mostTurnBytes());
}

int64_t GameBounds::mostListLength(const StateHorizon& horizon) {
    if (!contentLoaded())
        return -1;
    const int64_t perTurn = contentTurnEntities();
    const int64_t turns = horizon.mFirstState ? 1 : std::max(horizon.mTurnCount, 0);
    int64_t most = mostSetUpEntities() + std::min<int64_t>(turns, int64_t{1} << 24) * perTurn;
    if (horizon.mHeldEntities >= 0)
        most = std::min(most, horizon.mHeldEntities +
                                  int64_t{std::max(horizon.mTurnsAfterHeld, 0)} * perTurn);
    return std::max({most, contentSquares(), cShortList, cGeneratorWords});
}

int64_t GameBounds::mostListLengthAfterEntities(size_t entities) {
    return 2 * (static_cast<int64_t>(std::min<size_t>(entities, size_t{1} << 40)) +
                contentSquares()) +
           cShortList;
}

int64_t GameBounds::mostProtoNames() {
    return std::max<int64_t>(16 * int64_t{Database::protoCount()}, 8192);
}

int64_t StateHorizon::mostArchiveBytes() const {
    if (mFirstState)
        return GameBounds::mostFirstStateBytes();
    int64_t most = GameBounds::mostArchiveBytes(mTurnCount);
    if (mHeldArchiveBytes >= 0)
        most = std::min(most, GameBounds::mostArchiveBytesAfter(mHeldArchiveBytes, mTurnsAfterHeld));
    return most;
}

int64_t GameBounds::mostScore(int32_t turnCount) const {
    const int64_t turns = (std::max<int64_t>(turnCount, 0) + 1) / 2;
    return std::min<int64_t>(turns * mTurnScore + mTrainScore, int64_t{1} << 62);
}

GameBounds GameBounds::of(const Game& game) {
    GameBounds bounds;
    const SettingsManager& settings = SettingsManager::instance();
    int32_t firstTurn = settings.mActionPointsPerTurn;
    prefGetInt("Vellix_FirstTurnAP", firstTurn);
    // A puzzle's first turn has 5.
    bounds.mTurnActionPoints = std::max({settings.mActionPointsPerTurn, firstTurn, 5});

    int32_t hitPoints = 0;
    int32_t power = 0;
    int32_t charge = 0;
    int32_t healthRaise = 0;
    int32_t powerRaise = 0;
    int32_t shieldRaise = 0;
    int32_t chargeRaise = 0;
    bool soulLeech = false;
    bool sharedLeech = false;
    for (int32_t id = 0; id < Database::protoCount(); ++id) {
        const ProtoEntity* proto = Database::getProto(id);
        if (proto == nullptr)
            continue;
        hitPoints = std::max(hitPoints, proto->mHitPoints);
        power = std::max(power, proto->mPower);
        charge = std::max(charge, proto->mMaxCharge);
        soulLeech = soulLeech || proto->mSoulLeech;
        sharedLeech = sharedLeech || (proto->mSoulLeech && proto->mTransferToAllies > 0.0f);
    }
    for (int32_t id = 0; id < Database::protoCount(); ++id) {
        const ProtoEntity* proto = Database::getProto(id);
        const BuffInfo* buff = proto != nullptr ? proto->mBuffInfo.get() : nullptr;
        if (buff == nullptr)
            continue;
        healthRaise = std::max(healthRaise, gainOf(*buff, cBuffModifyStat, cStatMaxHitpoints,
                                                   hitPoints));
        powerRaise = std::max(powerRaise, gainOf(*buff, cBuffModifyStat, cStatPower, power));
        shieldRaise = std::max(shieldRaise, gainOf(*buff, cBuffAddShields, cStatShields, 0));
        chargeRaise = std::max(chargeRaise, gainOf(*buff, cBuffHeal, cStatCharge, charge));
        chargeRaise = std::max(chargeRaise, gainOf(*buff, cBuffModifyStat, cStatCharge, charge));
    }
    const int32_t items = Entity::cInventoryWidth;
    // A soul-leeching unit gains 150 for each upgrade level; a power that
    // shares what it leeches adds to its allies' bonus cast after cast,
    // bounded by the health the rules can take from units.
    bounds.mHealthBonus = soulLeech ? 150 * Entity::cMaxUpgradeLevel : 0;
    if (sharedLeech)
        bounds.mHealthBonus = add(int64_t{hitPoints} * 64, 0);
    bounds.mHealth = add(add(hitPoints, bounds.mHealthBonus), int64_t{items} * healthRaise);
    // Bonuses of role, team, premium squares and big attacks multiply a
    // unit's power; 16 times what its items give it is far above them all.
    bounds.mPower = add(int64_t{16} * add(power, int64_t{items} * powerRaise), 0);
    // Shields stand in for health: no more than a unit's health, or what
    // its items give.
    bounds.mShields = std::max(add(int64_t{items} * shieldRaise, 0), bounds.mHealth);
    bounds.mCharge = add(charge, int64_t{items} * chargeRaise);
    bounds.mKnockedOutTurns = std::max(settings.mKnockoutDeathThreshold, 0);

    int32_t square = std::max(settings.mTileRackWidth, 1);
    if (const GameBoard* board = game.mGameBoard)
        square = std::max({square, board->getWidth(), board->getHeight()});
    // A list grid holds each entity once at most.
    bounds.mSquare = add(std::max(square, static_cast<int32_t>(game.mEntities.size())), 1);
    boundScore(game, bounds);
    const int64_t squares =
        game.mGameBoard != nullptr ? game.mGameBoard->getSlotCount()
                                   : int64_t{settings.mBoardWidth} * settings.mBoardHeight;
    bounds.mTurnEntities = (bounds.mTurnActionPoints + squares) * (squares + 2);
    return bounds;
}
