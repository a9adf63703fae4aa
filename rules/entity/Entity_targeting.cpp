// Entity: where an entity may go on the board, what an item may be equipped
// on, and whom a unit may attack, heal or help. Squares outside the board,
// missing entities and missing proto parts answer false.

#include "rules/entity/Entity.h"

#include "rules/game/Game.h"
#include "rules/grid/EntityGrid.h"
#include "rules/grid/GameBoard.h"
#include "rules/links/CocosEntityLink.h"

#include "content/protos/Database.h"
#include "content/settings/ProtoGameBoard.h"
#include "content/settings/SettingsManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Whether other's owner fits a deploy relation seen from owner.
bool fitsRelation(int32_t relation, int32_t owner, const Entity& other) {
    // Ally needs the same owner and enemy a different one; any other relation value accepts every
    // entity, whoever owns it.
    if (relation == cDeployRelationAlly)
        return other.mOwner == owner;
    if (relation == cDeployRelationEnemy)
        return other.mOwner != owner;
    return true;
}

// A square counts only when the layout has a premium-tile entry there of teleporter type; a null
// layout gives false.
bool isTeleporter(const ProtoGameBoard* layout, const GridSlot& square) {
    const PremiumTileEntry* entry =
        layout != nullptr ? layout->mPremiumTiles->getEntryAt(square.x, square.y) : nullptr;
    return entry != nullptr && entry->mType == cPremiumTeleporter;
}

// Shots pass a square when the turn from attacker->square to square->target
// is below this (45 degrees).
constexpr float cBlockerAngle = 0.7853985f;
// The starting best angle in collectChain, larger than any angle angleBetween returns (at most
// pi).
constexpr float cFullTurn = 6.2831855f;

// Gives -1, 0 or 1, so a straight line of squares is walked one square at a time; for example dx =
// -3 gives -1.
int32_t sign(int32_t v) {
    return (v > 0) - (v < 0);
}

// The angle between two directions; 0 when either has no length.
float angleBetween(float ax, float ay, float bx, float by) {
    // The dot product divided by both lengths is the cosine, and the clamp keeps rounding just
    // past ±1 out of acos. Example: (2,1) and (1,0) give 2 / 2.236 = 0.894, about 0.46 rad.
    const float lengths = std::sqrt(ax * ax + ay * ay) * std::sqrt(bx * bx + by * by);
    if (lengths <= 0.0f)
        return 0.0f;
    return std::acos(std::clamp((ax * bx + ay * by) / lengths, -1.0f, 1.0f));
}

// The proto id is looked up by name on every call.
bool carriesSpottingBuff(const Entity& entity) {
    return entity.hasEquippedProto(Database::getProtoIdByName("spottingBuff"));
}

// Whether the stealth of the target's buffs (carried, or its own) hides it
// at that distance.
bool isHiddenFrom(const Entity& target, int32_t distance) {
    // Untargettable hides the target at any distance, but the at-range effect hides it only beyond
    // distance 1, so an adjacent attacker still sees it. Both the buffs the entity carries and its
    // proto's own buff info count.
    if (target.carriesBuffEffect(cBuffUntargettable))
        return true;
    if (distance > 1 && target.carriesBuffEffect(cBuffUntargettableAtRange))
        return true;
    const ProtoEntity* proto = target.getProto();
    const BuffInfo* own = proto != nullptr ? proto->mBuffInfo.get() : nullptr;
    return own != nullptr && (own->hasEffectOfType(cBuffUntargettable) ||
                              (distance > 1 && own->hasEffectOfType(cBuffUntargettableAtRange)));
}

// A structure is recognised only by its proto's class name string.
bool isStructure(const ProtoEntity* proto) {
    return proto != nullptr && proto->mClassName == "Structure";
}

bool isKnockedOut(const Entity& entity) {
    return entity.mState == cStateKnockedOut;
}

// Health at or above the maximum counts as full.
bool isFullHealth(const Entity& entity) {
    return entity.mHealth >= entity.getMaxHealth();
}

} // namespace

bool Entity::canMoveTo(const GridSlot& square) const {
    GameBoard* gameBoard = board();
    // Only an entity deployed to the game board moves, and only to a square that lies on the
    // board.
    if (mState != cStateDeployedToGameBoard || gameBoard == nullptr ||
        gameBoard->indexOfCoords(square) < 0)
        return false;
    const int32_t movement = getMovement();
    // Reach is the Manhattan distance: from (2,3) to (4,2) is 2 + 1 = 3, within a movement of 3.
    const int32_t distance = std::abs(square.x - mSlot.x) + std::abs(square.y - mSlot.y);
    bool inReach = distance <= movement;
    // Beyond normal reach, a move from one teleporter square to another is allowed at any
    // distance, but only for an entity with movement above 0.
    if (!inReach && movement > 0) {
        const ProtoGameBoard* layout = gameBoard->getProtoGameBoard();
        inReach = isTeleporter(layout, mSlot) && isTeleporter(layout, square);
    }
    // 1 - mOwner is the opposing seat, so neither player may step into the other's deploy zone.
    if (!inReach || gameBoard->isInDeployZone(1 - mOwner, square))
        return false;
    const int32_t occupant = gameBoard->getEntityIdAt(square);
    // An empty square (negative id) can be entered, and so can one whose occupant is stompable.
    return occupant < 0 || isStompable(occupant);
}

// The state and mCanStomp flag checked belong to the other entity, not to this one; an unknown id
// or a missing proto gives false.
bool Entity::isStompable(int32_t id) const {
    const Entity* other = mGame != nullptr ? mGame->getEntity(id) : nullptr;
    const ProtoEntity* proto = other != nullptr ? other->getProto() : nullptr;
    return proto != nullptr && other->mState == cStateKnockedOut && proto->mCanStomp;
}

bool Entity::canEquip(const Entity* target) const {
    const ProtoEntity* proto = getProto();
    const ProtoEntity* targetProto = target != nullptr ? target->getProto() : nullptr;
    // Only gear and buff entities equip, and only onto a target that has both a proto and an
    // inventory.
    if (targetProto == nullptr || target->mInventory == nullptr || proto == nullptr ||
        (proto->mType != cEntityGear && proto->mType != cEntityBuff))
        return false;
    // A target whose proto is not equippable still takes this item when the item's proto sets the
    // override flag.
    if (!targetProto->mEquippable && !proto->mOverrideEquippableFlag)
        return false;
    if (const DeployInfo* deploy = proto->mDeployInfo.get()) {
        // An ally item needs the same owner, and one marked mDamaged also needs the target below
        // maximum health. An enemy item needs a different owner.
        if (deploy->mRelation == cDeployRelationAlly &&
            (target->mOwner != mOwner ||
             (deploy->mDamaged && target->mHealth >= target->getMaxHealth())))
            return false;
        if (deploy->mRelation == cDeployRelationEnemy && target->mOwner == mOwner)
            return false;
    }
    if (!target->hasEquipRoomFor(mProtoId))
        return false;
    // A dead target takes only items that can revive.
    if (!target->isAlive() && !proto->mCanRevive)
        return false;
    // Even after every other check passes, only units answer true.
    return targetProto->mType == cEntityUnit;
}

bool Entity::canDeployAt(const GridSlot& square) const {
    GameBoard* gameBoard = board();
    const ProtoEntity* proto = getProto();
    if (gameBoard == nullptr || proto == nullptr || gameBoard->indexOfCoords(square) < 0)
        return false;
    // getEntity returns null for a negative id, so an empty square skips this block.
    if (const Entity* occupant = mGame->getEntity(gameBoard->getEntityIdAt(square))) {
        // A proto naming a state (not -1) may deploy onto an occupant in that state unless it is a
        // victory unit; this answers true before any zone or remote check.
        if (proto->mDeployToEntityState != -1 && occupant->mState == proto->mDeployToEntityState &&
            !occupant->isVictoryUnit())
            return true;
        const ProtoEntity* occupantProto = occupant->getProto();
        // Otherwise a living occupant blocks the square unless its proto allows deploying onto it;
        // a knocked-out one does not block.
        if (occupant->mState != cStateKnockedOut &&
            (occupantProto == nullptr || !occupantProto->mCanBeDeployedTo))
            return false;
    }
    const DeployInfo* deploy = proto->mDeployInfo.get();
    const int32_t kind = deploy != nullptr ? deploy->mTargetKind : -1;
    // Deploy-zone items use the current player's zone, not mOwner's.
    if (kind == cDeployToDeployZone)
        return gameBoard->isInDeployZone(mGame->mCurrentPlayer, square);
    // No deploy info (kind -1), or any kind other than these two, answers true.
    if (kind != cDeployRemote)
        return true;
    // A remote deploy is refused unless it is a structure remote deploy.
    if (!deploy->mStructureRemoteDeploy)
        return false;
    // A remote structure goes next to a victory unit (or a "kx4a-vostrel")
    // of the right side.
    const int32_t anchorProto = Database::getProtoIdByName("kx4a-vostrel");
    std::vector<int32_t> ids;
    gameBoard->getEntityIdsInRange(ids, square, 1, true, GridSlot(0, 0));
    for (const int32_t id : ids) {
        const Entity* near = mGame->getEntity(id);
        if (near != nullptr && fitsRelation(deploy->mRelation, mOwner, *near) &&
            (near->isVictoryUnit() || (anchorProto >= 0 && near->mProtoId == anchorProto)))
            return true;
    }
    return false;
}

bool Entity::canCastPowerAt(const GridSlot& square) const {
    GameBoard* gameBoard = board();
    const ProtoEntity* proto = getProto();
    if (gameBoard == nullptr || proto == nullptr || gameBoard->indexOfCoords(square) < 0)
        return false;
    const DeployInfo* deploy = proto->mDeployInfo.get();
    // Only unit-targeted powers look at the occupant; any other power may be cast on any square of
    // the board.
    if (deploy == nullptr || deploy->mTargetKind != cDeployToUnit)
        return true;
    const Entity* target = mGame->getEntity(gameBoard->getEntityIdAt(square));
    if (target == nullptr || !fitsRelation(deploy->mRelation, mOwner, *target))
        return false;
    // A power meant for victory units also accepts a non-victory target that carries the spotting
    // buff, but only when the override flag is set.
    if (deploy->mVictoryUnit && !target->isVictoryUnit() &&
        !(deploy->mAllowVictoryUnitSpotOverride && carriesSpottingBuff(*target)))
        return false;
    if (deploy->mLivingTargetsOnly && !target->isAlive())
        return false;
    // The living-only and dead-only flags each narrow the target, so with both set no target
    // passes.
    return !(deploy->mDeadTargetsOnly && target->isAlive());
}

bool Entity::canAttack(int32_t targetId, bool* outBlocked) const {
    const ProtoEntity* proto = getProto();
    const ProtoAttackInfo* attack = proto != nullptr ? proto->mAttackInfo.get() : nullptr;
    const Entity* target = mGame != nullptr ? mGame->getEntity(targetId) : nullptr;
    if (attack == nullptr || target == nullptr || mCharge < attack->mChargeCost)
        return false;
    // A dead target can be attacked only when it is stompable.
    if (!target->isAlive() && !isStompable(targetId))
        return false;

    // Sides: corpse users may reach their own dead, others only enemies.
    const bool ally = target->mOwner == mOwner;
    const int32_t distance = distanceTo(targetId, true);
    // Raise-dead, soul-leech and corpse-explosion attackers may hit living enemies and dead
    // entities of either side, but never a living ally and never a dead victory unit.
    if (proto->mRaiseDeadProto >= 0 || proto->mSoulLeech || attack->mCorpseExplosion > 0.0f) {
        if (ally && target->isAlive())
            return false;
        if (!target->isAlive() && target->isVictoryUnit())
            return false;
    } else {
        if (ally)
            return false;
        // Other attackers hit a dead enemy only when it is knocked out, adjacent, and standing in
        // this entity's opponent's deploy zone.
        if (!target->isAlive()) {
            GameBoard* board = this->board();
            if (target->mState != cStateKnockedOut || distance != 1 || board == nullptr ||
                !board->isInDeployZone(1 - mOwner, target->mSlot))
                return false;
        }
    }

    if (!proto->mCanTargetStealthedUnits && isHiddenFrom(*target, distance))
        return false;

    const bool sameGrid = mGrid != nullptr && target->mGrid == mGrid;
    const int32_t dx = target->mSlot.x - mSlot.x;
    const int32_t dy = target->mSlot.y - mSlot.y;
    const int32_t range = getRange();
    // Out of range, the target may still be reached through the spotter buff, intercept, spotting
    // range, or a straight row or column with the bonus range. Example: range 2 and mBonusRangeX 1
    // reach a target at dx = 3, dy = 0 on the same grid.
    if (distance > range) {
        bool reached = attack->mUsesSpotter && carriesSpottingBuff(*target);
        if (!reached) {
            int32_t blocker = -1;
            // *outBlocked is set here even when a later check below still reaches the target; this
            // function only ever sets it to true.
            reached = canIntercept(targetId, blocker);
            if (!reached && blocker >= 0 && outBlocked != nullptr)
                *outBlocked = true;
        }
        reached = reached || canSpotTarget(targetId);
        reached = reached || (sameGrid && dy == 0 && std::abs(dx) <= range + proto->mBonusRangeX);
        reached = reached || (sameGrid && dx == 0 && std::abs(dy) <= range + proto->mBonusRangeY);
        if (!reached)
            return false;
    }

    const SettingsManager& settings = SettingsManager::instance();
    // Restricted targeting allows only straight lines on one grid. With blocking on, any living
    // entity of either side on a square strictly between the two stops the shot.
    if (settings.mRestrictedTargeting) {
        if (!sameGrid || (dx != 0 && dy != 0))
            return false;
        if (settings.mRangedAttackBlocking) {
            const GridSlot step(sign(dx), sign(dy));
            // The walk ends on the target's square, which it reaches exactly because dx or dy is 0
            // here.
            for (GridSlot at(mSlot.x + step.x, mSlot.y + step.y); at != target->mSlot;
                 at = GridSlot(at.x + step.x, at.y + step.y)) {
                const Entity* between = mGame->getEntity(mGrid->getEntityIdAt(at));
                if (between != nullptr && between->isAlive())
                    return false;
            }
        }
    }

    // Attacks with a pierce multiplier above 0, and attacks that ignore blockers, skip this check.
    if (settings.mRangedAttackBlockingVersion2 && attack->mPierceMultiplier <= 0.0f &&
        !attack->mIgnoresBlockers) {
        Entity* blocker = nullptr;
        if (findBlocker(target->mSlot, blocker)) {
            if (outBlocked != nullptr)
                *outBlocked = true;
            return false;
        }
    }
    return true;
}

bool Entity::canIntercept(int32_t targetId, int32_t& outBlocker) const {
    const ProtoEntity* proto = getProto();
    const ProtoAttackInfo* attack = proto != nullptr ? proto->mAttackInfo.get() : nullptr;
    const Entity* target = mGame != nullptr ? mGame->getEntity(targetId) : nullptr;
    if (attack == nullptr || attack->mIntercept <= 0 || target == nullptr || mGrid == nullptr ||
        target->mGrid != mGrid)
        return false;
    const int32_t distance = distanceTo(targetId, true);
    // Intercept covers only the band beyond normal range up to mIntercept, along this entity's own
    // row. Example: range 2 and intercept 4 allow a target 4 squares away on the row.
    if (distance <= getRange() || distance > attack->mIntercept || target->mSlot.y != mSlot.y)
        return false;
    // The square the charge ends on, beside the target on this side.
    const GridSlot before(target->mSlot.x + (mSlot.x < target->mSlot.x ? -1 : 1), mSlot.y);
    const int32_t occupant = mGrid->getEntityIdAt(before);
    const Entity* standing = mGame->getEntity(occupant);
    // A living occupant of the landing square is reported through outBlocker; an empty square or a
    // dead occupant lets the charge through.
    if (standing != nullptr && standing->isAlive()) {
        outBlocker = occupant;
        return false;
    }
    return true;
}

bool Entity::canSpotTarget(int32_t targetId) const {
    const ProtoEntity* proto = getProto();
    const ProtoAttackInfo* attack = proto != nullptr ? proto->mAttackInfo.get() : nullptr;
    const Entity* target = mGame != nullptr ? mGame->getEntity(targetId) : nullptr;
    if (attack == nullptr || target == nullptr)
        return false;
    const int32_t distance = distanceTo(targetId, true);
    // Like intercept, spotting applies only beyond normal range, up to mSpotTargetRange.
    if (distance <= getRange() || distance > attack->mSpotTargetRange)
        return false;
    return carriesSpottingBuff(*target);
}

// Scans the rectangle spanned by the two squares row by row, skipping both ends. Example: attacker
// (0,0), target (3,1), living enemy at (1,0): the vectors (1,0) and (2,1) meet at about 0.46 rad,
// under 45 degrees, so that enemy blocks.
bool Entity::findBlocker(const GridSlot& targetSlot, Entity*& outBlocker) const {
    if (mGame == nullptr || mGrid == nullptr)
        return false;
    bool found = false;
    const int32_t fromY = std::min(mSlot.y, targetSlot.y);
    const int32_t toY = std::max(mSlot.y, targetSlot.y);
    const int32_t fromX = std::min(mSlot.x, targetSlot.x);
    const int32_t toX = std::max(mSlot.x, targetSlot.x);
    for (int32_t y = fromY; y <= toY; ++y) {
        for (int32_t x = fromX; x <= toX; ++x) {
            const GridSlot at(x, y);
            if (at == mSlot || at == targetSlot)
                continue;
            Entity* standing = mGame->getEntity(mGrid->getEntityIdAt(at));
            // The attacker's own side never blocks, and neither does a dead or untargettable
            // entity.
            if (standing == nullptr || !standing->isAlive() || standing->mOwner == mOwner ||
                standing->carriesBuffEffect(cBuffUntargettable))
                continue;
            const float angle = angleBetween(
                static_cast<float>(x - mSlot.x), static_cast<float>(y - mSlot.y),
                static_cast<float>(targetSlot.x - x), static_cast<float>(targetSlot.y - y));
            if (angle >= cBlockerAngle)
                continue;
            // The first of a row; a later row's find replaces it.
            outBlocker = standing;
            found = true;
            break;
        }
    }
    return found;
}

bool Entity::canHeal(int32_t targetId, bool checkRange, bool checkChain) const {
    const ProtoEntity* proto = getProto();
    const Entity* target = mGame != nullptr ? mGame->getEntity(targetId) : nullptr;
    // Healing needs the heal flag and another entity with the same owner; an entity never heals
    // itself here.
    if (proto == nullptr || !proto->mCanHeal || target == nullptr || target == this ||
        target->mOwner != mOwner)
        return false;
    const ProtoEntity* targetProto = target->getProto();
    if (targetProto == nullptr)
        return false;
    const bool structure = isStructure(targetProto);
    if (proto->mHealStructuresOnly && !structure)
        return false;
    // An unhealable target still passes when it is a victory unit and crystal healing is allowed,
    // or when a structures-only healer targets a structure.
    if (!targetProto->mHealable && !(target->isVictoryUnit() && proto->mAllowCrystalHealing) &&
        !(proto->mHealStructuresOnly && structure))
        return false;
    if (!target->isAlive() && !proto->mCanRevive)
        return false;

    // A damaged target counts as needing healing only when getRoleBonus is above 0.
    const bool needsHealing = !isFullHealth(*target) && getRoleBonus() > 0.0f;
    // A healer that attaches a proto may still target a full-health unit that does not yet carry
    // that proto.
    const bool attachable =
        proto->mHealAttachProto >= 0 && !target->hasEquippedProto(proto->mHealAttachProto);
    if (!needsHealing && !proto->mAllowFullHealthTarget && !attachable)
        return false;
    if (!proto->mAllowFullHealthLinkedTarget && targetId == mOngoingTargetEntityID && !needsHealing)
        return false;

    const ProtoAttackInfo* attack = proto->mAttackInfo.get();
    // collectChain drops a full-health last link, so for a chain-only healer a full-health lone
    // target leaves the chain empty and fails here.
    if (checkChain && attack != nullptr && attack->mChainHealOnly && proto->mHealAttachProto < 0) {
        std::vector<int32_t> chain;
        if (collectChain(chain, target, attack->mChainJumps) < 1)
            return false;
    }
    // The scaled range is truncated: range 3 × 1.5 = 4.5 gives 4.
    if (checkRange &&
        distanceTo(targetId, true) >
            static_cast<int32_t>(static_cast<float>(getRange()) * proto->mHealRangeMultiplier))
        return false;
    // Health must exceed 100 by at least one drain. Health 150 with drain 40 gives 50 / 40 = 1.25,
    // truncated to 1, so it passes; health 130 gives 0.75, truncated to 0, so it fails.
    if (proto->mHealingDrain > 0.0f &&
        static_cast<int32_t>(static_cast<float>(mHealth - 100) / proto->mHealingDrain) < 1)
        return false;
    return true;
}

int32_t Entity::collectChain(std::vector<int32_t>& chain, const Entity* current,
                             int32_t jumpsLeft) const {
    if (current == nullptr || mGame == nullptr)
        return static_cast<int32_t>(chain.size());
    // The chain heals when current is on this entity's side and damages otherwise.
    const bool healChain = current->mOwner == mOwner;
    chain.push_back(current->mId);

    const ProtoEntity* proto = getProto();
    const ProtoAttackInfo* attack = proto != nullptr ? proto->mAttackInfo.get() : nullptr;
    // The chain stops with no attack info, a radius below 1, no jumps left or no grid; a damage
    // chain also stops at a dead target or one carrying the terminate-AOE buff. Current has
    // already been appended either way.
    const bool ends = attack == nullptr || attack->mChainRadius < 1 || jumpsLeft < 1 ||
                      (!healChain && current->carriesBuffEffect(cBuffTerminateAOE)) ||
                      (!healChain && !current->isAlive()) || current->mGrid == nullptr;
    if (!ends) {
        std::vector<int32_t> candidates;
        current->mGrid->getEntityIdsInRange(candidates, current->mSlot, attack->mChainRadius,
                                            attack->mAOEUsesGridDistance, GridSlot(0, 0));
        // Directions are measured against the line from this entity to the
        // chain's first target.
        const Entity* first = mGame->getEntity(chain.front());
        const float lineX = static_cast<float>(first->mSlot.x - mSlot.x);
        const float lineY = static_cast<float>(first->mSlot.y - mSlot.y);
        const Entity* best = nullptr;
        // Any candidate nearer than 1000 squares is taken first.
        int32_t bestDistance = 1000;
        float bestAngle = cFullTurn;
        for (const int32_t id : candidates) {
            const Entity* candidate = mGame->getEntity(id);
            // Candidates must share current's owner and not already be in the chain, which also
            // keeps the chain from looping.
            if (candidate == nullptr || candidate == current ||
                candidate->mOwner != current->mOwner ||
                std::find(chain.begin(), chain.end(), id) != chain.end())
                continue;
            // canHeal is called without its chain check, so it cannot call back into collectChain.
            if (healChain ? !canHeal(id, false, false) : !candidate->isAlive())
                continue;
            const int32_t distance = std::abs(candidate->mSlot.x - current->mSlot.x) +
                                     std::abs(candidate->mSlot.y - current->mSlot.y);
            const float angle = angleBetween(
                lineX, lineY, static_cast<float>(candidate->mSlot.x - current->mSlot.x),
                static_cast<float>(candidate->mSlot.y - current->mSlot.y));
            bool take = false;
            // In a heal chain, a damaged candidate beats a full-health best and a knocked-out
            // candidate beats a best that is not knocked out. The reverse cases are never taken,
            // even when nearer.
            if (healChain && best != nullptr &&
                ((isFullHealth(*best) && !isFullHealth(*candidate)) ||
                 (isKnockedOut(*candidate) && !isKnockedOut(*best)))) {
                take = true; // a more urgent patient
            } else if (healChain && best != nullptr &&
                       ((isFullHealth(*candidate) && !isFullHealth(*best)) ||
                        (candidate->isAlive() && isKnockedOut(*best)))) {
                take = false;
            } else if (distance < bestDistance) {
                take = true;
            } else {
                // On equal distance, the smaller angle from the first-target line wins, and a
                // later candidate wins an exact tie.
                take = distance == bestDistance && angle <= bestAngle;
            }
            if (take) {
                best = candidate;
                bestDistance = distance;
                bestAngle = angle;
            }
        }
        if (best != nullptr)
            collectChain(chain, best, jumpsLeft - 1);
    }
    // Each level of the recursion checks the last link again, so trailing full-health links fall
    // away: [damaged A, full B, full C] becomes [A]. A full-health link followed by a damaged one
    // stays.
    if (healChain && !chain.empty()) {
        const Entity* last = mGame->getEntity(chain.back());
        if (last != nullptr && isFullHealth(*last))
            chain.pop_back();
    }
    return static_cast<int32_t>(chain.size());
}

bool Entity::canUseAllyAbility(int32_t targetId) const {
    const ProtoEntity* proto = getProto();
    const AllyAbilityInfo* ability = proto != nullptr ? proto->mAllyAbility.get() : nullptr;
    const Entity* target = mGame != nullptr ? mGame->getEntity(targetId) : nullptr;
    if (ability == nullptr || target == nullptr || target == this || target->mOwner != mOwner)
        return false;
    // -1 means no state is required.
    if (ability->mRequiredTargetState != -1 && target->mState != ability->mRequiredTargetState)
        return false;
    if (ability->mSwapWithAlly) {
        const ProtoEntity* targetProto = target->getProto();
        if (targetProto == nullptr || !targetProto->mCanTeleportWith)
            return false;
    }
    // The ability's own cost is checked against charge, and its range is the unit's range plus the
    // modifier.
    return mCharge >= ability->mCost &&
           distanceTo(targetId, true) <= getRange() + ability->mRangeModifier;
}

int32_t Entity::getAttackHighlightKind(const Entity* target) const {
    const ProtoEntity* proto = getProto();
    const ProtoAttackInfo* attack = proto != nullptr ? proto->mAttackInfo.get() : nullptr;
    if (attack == nullptr || target == nullptr)
        return 0;
    const int32_t distance = distanceTo(target->mId, true);
    // 4 marks a target reached through the intercept band or spotting, checked before any other
    // kind.
    if ((distance > getRange() && distance <= attack->mIntercept) || canSpotTarget(target->mId))
        return 4;
    const bool knockedOut = target->mState == cStateKnockedOut;
    const bool low = target->isLowHealth(-1.0f);
    // 1 marks a bonus: cutdown against a target that is not low, execute against a low one, or a
    // corpse use (explosion or raise-dead) against a knocked-out target. Everything else gives 0.
    if ((attack->mCutdownBonus > 0 && !low) || (attack->mExecute && low) ||
        (attack->mCorpseExplosion > 0.0f && knockedOut) ||
        (proto->mRaiseDeadProto >= 0 && knockedOut))
        return 1;
    return 0;
}
