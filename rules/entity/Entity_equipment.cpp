// Entity: taking gear and buffs off a unit, the buffs an action, a move or
// a turn's end uses up, and the questions about what a unit carries. A
// removed item goes to its owner's graveyard (or, without one, out of every
// grid, Dead) and the executing action notes it; a buff that consumes all
// others takes every other item of its proto off its owner's units.

#include "rules/entity/Entity.h"

#include "rules/action/ActionResultInfo.h"
#include "rules/action/CandidateAction.h"
#include "rules/game/Game.h"
#include "rules/game/Player.h"
#include "rules/grid/EntityGrid.h"
#include "rules/grid/GameBoard.h"
#include "rules/grid/Graveyard.h"
#include "rules/links/CocosEntityLink.h"

#include "content/protos/Database.h"

#include "platform/engine/CCNode.h"

#include <algorithm>

namespace {

// The buff part of an item that is a buff; null otherwise.
const BuffInfo* buffOf(const Entity& item) {
    const ProtoEntity* proto = item.getProto();
    return proto != nullptr && proto->mType == cEntityBuff ? proto->mBuffInfo.get() : nullptr;
}

} // namespace

// Returns false when the item is not in this unit's equipment grid, so a second removal of the
// same item does nothing.
bool Entity::removeEquippedItem(int32_t itemId) {
    Entity* item = mGame != nullptr ? mGame->getEntity(itemId) : nullptr;
    if (item == nullptr || mInventory == nullptr)
        return false;
    const std::vector<int32_t>& slots = mInventory->getSlots();
    if (std::find(slots.begin(), slots.end(), itemId) == slots.end())
        return false;
    ActionResultInfo* result = resultIn(mGame->mExecutingAction);
    const Player* owner = item->getOwner();
    Graveyard* graveyard = owner != nullptr ? owner->mGraveyard : nullptr;
    // If the move into the graveyard fails, the same fallback is taken as when there is no
    // graveyard.
    if (graveyard == nullptr || !mInventory->moveEntityToFirstFree(itemId, graveyard)) {
        // Without a graveyard (a game saved before players had one) the item
        // leaves every grid as a killed entity does: Dead, in no slot.
        mInventory->removeEntity(itemId);
        item->changeState(cStateDead);
    }

    const ProtoEntity* proto = item->getProto();
    // Only an item whose proto has hit points pulls health back down. For example, a unit at 120
    // of a raised 120 drops to the new maximum of 100.
    if (proto != nullptr && proto->mHitPoints > 0 && mHealth > getMaxHealth())
        setHealth(getMaxHealth());
    if (const CocosEntityLink* view = item->getEntityLink())
        if (cocos2d::CCNode* node = view->getMainNode())
            node->setIsVisible(false);
    if (result != nullptr)
        result->mDestroyedGearProtoID = item->mProtoId;
    // A -1 creator matches items from any caster, so every item of this proto on the owner's units
    // comes off.
    if (proto != nullptr && proto->mBuffInfo && proto->mBuffInfo->mConsumesAllOthers)
        if (GameBoard* gameBoard = board())
            gameBoard->removeItemFromUnits(item->mProtoId, -1, item->mOwner);
    return true;
}

// A negative protoId or creatorId matches any value. Only the first matching item is removed, and
// its removal result is returned.
bool Entity::removeEquippedItemMatching(int32_t protoId, int32_t creatorId,
                                        bool onlyDiesWithCaster) {
    for (const Entity* item : items()) {
        if ((protoId >= 0 && item->mProtoId != protoId) ||
            (creatorId >= 0 && item->mCreatorEntityID != creatorId))
            continue;
        if (onlyDiesWithCaster) {
            const ProtoEntity* proto = item->getProto();
            if (proto == nullptr || !proto->mBuffInfo || !proto->mBuffInfo->mDiesWithCaster)
                continue;
        }
        return removeEquippedItem(item->mId);
    }
    return false;
}

bool Entity::resetEquipment() {
    bool removed = false;
    // The call comes before the "||" so that every item is removed even after one removal has
    // already succeeded.
    for (const Entity* item : items())
        removed = removeEquippedItem(item->mId) || removed;
    return removed;
}

// At most one item is removed per call. 1 - player assumes players 0 and 1: for example, when
// player 0 ends a turn, an EndOfEnemyTurn buff owned by player 1 goes.
bool Entity::consumeEndOfTurnBuff(int32_t player) {
    for (const Entity* item : items()) {
        const BuffInfo* buff = buffOf(*item);
        if (buff == nullptr)
            continue;
        if ((item->mOwner == player && buff->mConsumeType == cConsumeEndOfTurn) ||
            (item->mOwner == 1 - player && buff->mConsumeType == cConsumeEndOfEnemyTurn))
            return removeEquippedItem(item->mId);
    }
    return false;
}

// Removes every equipped buff whose consume type is in the list, not just the first one.
void Entity::consumeBuffs(std::initializer_list<int32_t> consumeTypes) {
    for (const Entity* item : items()) {
        const BuffInfo* buff = buffOf(*item);
        if (buff != nullptr && item->mState == cStateEquipped &&
            std::find(consumeTypes.begin(), consumeTypes.end(), buff->mConsumeType) !=
                consumeTypes.end())
            removeEquippedItem(item->mId);
    }
}

// Any action uses up the "or" types as well; only a power-using action also takes
// cConsumePowerUsingAction buffs.
void Entity::consumeActionBuffs(bool usedPower) {
    if (usedPower)
        consumeBuffs({cConsumeAction, cConsumeActionOrMove, cConsumeActionOrDamage,
                      cConsumeActionOrMoveOrDamage, cConsumePowerUsingAction});
    else
        consumeBuffs({cConsumeAction, cConsumeActionOrMove, cConsumeActionOrDamage,
                      cConsumeActionOrMoveOrDamage});
}

void Entity::consumeMoveBuffs() {
    consumeBuffs({cConsumeMove, cConsumeActionOrMove, cConsumeActionOrMoveOrDamage});
}

// A negative id, such as a name that resolved to nothing, never matches. Only items in the
// Equipped state count.
bool Entity::hasEquippedProto(int32_t protoId) const {
    if (protoId < 0)
        return false;
    const std::vector<Entity*> carried = items();
    return std::any_of(carried.begin(), carried.end(), [protoId](const Entity* item) {
        return item->mProtoId == protoId && item->mState == cStateEquipped;
    });
}

// Unlike hasEquippedProto, any carried buff counts here, whatever its state.
bool Entity::carriesBuffEffect(int32_t effectType) const {
    for (const Entity* item : items()) {
        const BuffInfo* buff = buffOf(*item);
        if (buff != nullptr && buff->hasEffectOfType(effectType))
            return true;
    }
    return false;
}

bool Entity::hasEquipRoomFor(int32_t protoId) const {
    const ProtoEntity* proto = protoOf(protoId);
    const ProtoEntity* own = getProto();
    if (proto == nullptr || own == nullptr)
        return false;
    // An item of the same proto, or gear of the same class, needs
    // ReplaceEquip or MultiEquip.
    const bool classesCount = proto->mType == cEntityGear && !own->mIgnoresEquipClassRestrictions;
    for (const Entity* item : items()) {
        const ProtoEntity* itemProto = item->getProto();
        if (item->mState != cStateEquipped || itemProto == nullptr)
            continue;
        // For example, a second helm-class gear piece clashes with an equipped helm unless it has
        // ReplaceEquip or MultiEquip, or the unit ignores class restrictions.
        const bool clash = item->mProtoId == protoId ||
                           (classesCount && itemProto->mClassName == proto->mClassName);
        if (clash && !proto->mReplaceEquip && !proto->mMultiEquip)
            return false;
    }
    return true;
}

// Returns the proto id, not the entity id, of the first carried item of that class whatever its
// state, or -1 if none matches.
int32_t Entity::findEquippedByClass(const std::string& className) const {
    for (const Entity* item : items()) {
        const ProtoEntity* proto = item->getProto();
        if (proto != nullptr && proto->mClassName == className)
            return item->mProtoId;
    }
    return -1;
}

int32_t Entity::getFirstGearProto() const {
    for (const Entity* item : items()) {
        const ProtoEntity* proto = item->getProto();
        // Gear only: buffs, and items whose equip category is -1, are passed over.
        if (proto != nullptr && proto->mType != cEntityBuff && proto->mEquipCategory != -1)
            return item->mProtoId;
    }
    return -1;
}

Entity* Entity::getBloodrageBuffItem() const {
    // When "bloodrageBuff" resolves to no proto, the id check fails for every item and null is
    // returned.
    const int32_t bloodrage = Database::getProtoIdByName("bloodrageBuff");
    for (Entity* item : items())
        if (bloodrage >= 0 && item->mProtoId == bloodrage && item->mState == cStateEquipped)
            return item;
    return nullptr;
}

bool Entity::hasBloodrageBuff() const {
    return getBloodrageBuffItem() != nullptr;
}
