#include "rules/game/GameBounds.h"

#include "rules/entity/Entity.h"
#include "rules/game/Game.h"
#include "rules/grid/GameBoard.h"

#include "content/Preferences.h"
#include "content/protos/BuffInfo.h"
#include "content/protos/Database.h"
#include "content/protos/ProtoEntity.h"
#include "content/settings/SettingsManager.h"

#include <algorithm>
#include <cmath>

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

} // namespace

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
    return bounds;
}
