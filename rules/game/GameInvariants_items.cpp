// The checks of what a unit carries: its items and buffs, and how far an
// item raises its health.

#include "rules/game/GameInvariantsFinder.h"

#include "rules/entity/Entity.h"
#include "rules/game/Game.h"
#include "rules/game/Player.h"
#include "rules/grid/EntityGrid.h"

#include "content/protos/BuffInfo.h"
#include "content/protos/Database.h"
#include "content/protos/DeployInfo.h"
#include "content/protos/ProtoEntity.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace invariants {

// A unit's items are ones it could equip one after the other: an item
// of the same proto, or gear of the same class (unless the unit ignores
// classes), only when the item replaces or multiplies; gear only its
// own player's; an item of a civ's tiles of its owner's civ; another
// player's buff only one that player could put on an enemy.
void Finder::checkItems() {
    for (const Entity* holder : mGame.mEntities) {
        const EntityGrid* items = holder->mInventory;
        const ProtoEntity* holderProto = holder->getProto();
        if (items == nullptr || holderProto == nullptr || items->getEntityCount() < 1)
            continue;
        std::vector<const Entity*> held;
        for (int32_t id : items->getSlots())
            if (const Entity* item = mGame.getEntity(id); item != nullptr && item->getProto())
                held.push_back(item);
        for (size_t i = 0; i < held.size(); ++i) {
            const ProtoEntity& a = *held[i]->getProto();
            for (size_t j = i + 1; j < held.size(); ++j) {
                const ProtoEntity& b = *held[j]->getProto();
                const bool sameProto = held[i]->mProtoId == held[j]->mProtoId;
                const bool sameClass = a.mType == cEntityGear && b.mType == cEntityGear &&
                                       !holderProto->mIgnoresEquipClassRestrictions &&
                                       a.mClassName == b.mClassName;
                const bool allowed = a.mMultiEquip || b.mMultiEquip ||
                                     (!sameProto && (a.mReplaceEquip || b.mReplaceEquip));
                if ((sameProto || sameClass) && !allowed)
                    add(entityName(*holder) + " carries " + a.mName + " and " + b.mName);
            }
            if (a.mType == cEntityBuff)
                checkBuff(*held[i], a, *holder);
        }
    }
}

const BuffMakers& Finder::buffMakers() {
    if (mFacts->mBuffMakers)
        return *mFacts->mBuffMakers;
    BuffMakers& makers = mFacts->mBuffMakers.emplace();
    // A spotting attack marks whatever its blast reaches.
    const int32_t spotting = Database::getProtoIdByName("spottingBuff");
    makers.mOnEnemies.insert(spotting);
    makers.mOnAllies.insert(spotting);
    for (int32_t id = 0; id < Database::protoCount(); ++id) {
        const ProtoEntity* proto = Database::getProto(id);
        if (proto == nullptr)
            continue;
        if (proto->mAttackInfo)
            makers.mOnEnemies.insert(proto->mAttackInfo->mAttachProto);
        makers.mOnAllies.insert(proto->mHealAttachProto);
        makers.mOnAllies.insert(proto->mLinkedFullHealthAttachProto);
        makers.mOnAllies.insert(proto->mAutoAttachProto);
        if (proto->mAllyAbility)
            makers.mOnAllies.insert(proto->mAllyAbility->mAttachProto);
        const BuffInfo* buff = proto->mBuffInfo.get();
        if (buff == nullptr)
            continue;
        if (buff->mEquipWithOngoingBegin)
            makers.mOnLinkTargets.insert(id);
        for (const auto& effect : buff->mEffects)
            if (effect && effect->mType == cBuffAttachProtoToLinkedUnits)
                makers.mOnLinkTargets.insert(effect->mAttachProto);
    }
    // A link's buffs go to the linking unit's side as well.
    makers.mOnAllies.insert(makers.mOnLinkTargets.begin(), makers.mOnLinkTargets.end());
    return makers;
}

// The buff sits on the holder as a rule puts it there. A tile is
// dropped by its player on a unit its relation allows. A buff a rule
// makes names its caster (a unit, a power, or an item linking it): it
// is the holder's player's, from a caster of the side the rule serves,
// or, on a link's target, the caster's own. (Games saved before buffs
// named their caster keep the holder's player.)
void Finder::checkBuff(const Entity& buff, const ProtoEntity& proto, const Entity& holder) {
    const Entity* caster = mGame.getEntity(buff.mCreatorEntityID);
    const bool ownSide = buff.mOwner == holder.mOwner;
    bool fits = ownSide;
    if (caster == nullptr && isCivTile(proto)) {
        const DeployInfo* deploy = proto.mDeployInfo.get();
        const int32_t relation = deploy != nullptr ? deploy->mRelation : cDeployRelationAny;
        fits = relation == cDeployRelationAny || (relation == cDeployRelationAlly) == ownSide;
    } else if (caster == nullptr) {
        // Every rule names the caster of the buff it gives; only a game
        // saved before buffs named one (an entity without its health
        // fraction, read from before version 7) has none.
        fits = ownSide && buff.mSavedHealthFraction < 0.0f;
    } else {
        const BuffMakers& makers = buffMakers();
        if (!ownSide)
            fits = caster->mOwner == buff.mOwner && makers.mOnLinkTargets.contains(buff.mProtoId);
        else if (caster->mOwner == holder.mOwner)
            fits = makers.mOnAllies.contains(buff.mProtoId);
        else
            fits = makers.mOnEnemies.contains(buff.mProtoId);
    }
    if (fits)
        return;
    add(entityName(buff) + " (" + proto.mName + ") of player " + std::to_string(buff.mOwner) +
        (caster != nullptr ? " cast by player " + std::to_string(caster->mOwner) : "") +
        " is on a unit of player " + std::to_string(holder.mOwner));
}

// The most one item of the game raises the entity's maximum health by:
// what its health may stand above the maximum once the item has gone.
int32_t Finder::itemRaise(const Entity& entity) {
    const ProtoEntity* proto = entity.getProto();
    if (proto == nullptr)
        return 0;
    if (!mRaisers) {
        mRaisers.emplace();
        for (const Entity* other : mGame.mEntities) {
            const ProtoEntity* item = other->getProto();
            const BuffInfo* buff = item != nullptr ? item->mBuffInfo.get() : nullptr;
            if (buff == nullptr ||
                std::find(mRaisers->begin(), mRaisers->end(), buff) != mRaisers->end())
                continue;
            float probe = 1000.0f;
            buff->applyStatEffects(cBuffModifyStat, cStatMaxHitpoints, probe, 1.0f);
            if (probe != 1000.0f)
                mRaisers->push_back(buff);
        }
    }
    int32_t most = 0;
    for (const BuffInfo* buff : *mRaisers) {
        float raised = static_cast<float>(proto->mHitPoints);
        buff->applyStatEffects(cBuffModifyStat, cStatMaxHitpoints, raised, 1.0f);
        const double gain = std::floor(static_cast<double>(raised)) - proto->mHitPoints;
        if (gain > most)
            most = gain > cMostRaise ? cMostRaise : static_cast<int32_t>(gain);
    }
    return most;
}

} // namespace invariants
