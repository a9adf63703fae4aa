// GameBoard: taking items off the units on the board for the rules, the
// selection of item auras, and the overlays shown while the board is
// touched.

#include "rules/grid/GameBoard.h"

#include "rules/action/ActionResultInfo.h"
#include "rules/action/CandidateAction.h"
#include "rules/entity/Entity.h"
#include "rules/game/Game.h"
#include "rules/links/CocosEntityLink.h"

#include "content/protos/ProtoEntity.h"

// Returns false when there is no executing action, and nothing is removed. Units of other players
// are skipped when player is not negative. A unit with no record yet gets one before the removal
// runs, and that new record is discarded when the removal changed nothing; a record that already
// existed is kept either way. The result is true when any unit changed.
template <class Removal> bool GameBoard::removeFromUnits(int32_t player, Removal removal) {
    CandidateAction* action = mGame != nullptr ? mGame->mExecutingAction : nullptr;
    if (action == nullptr)
        return false;
    bool changedAny = false;
    forEachUnit([&](Entity& unit) {
        if (player >= 0 && unit.mOwner != player)
            return;
        // The unit's record is kept only when the removal changed the unit.
        ActionResultInfo* result = action->findResult(unit.mId);
        const bool madeHere = result == nullptr;
        if (madeHere)
            result = action->getOrCreateResult(unit.mId);
        if (removal(unit))
            changedAny = true;
        else if (madeHere)
            action->discardResult(result);
    });
    return changedAny;
}

bool GameBoard::removeItemFromUnits(int32_t protoId, int32_t creatorId, int32_t player) {
    return removeFromUnits(player, [&](Entity& unit) {
        return unit.removeEquippedItemMatching(protoId, creatorId, false);
    });
}

bool GameBoard::removeItemsOfKind(int32_t creatorId) {
    return removeFromUnits(
        -1, [&](Entity& unit) { return unit.removeEquippedItemMatching(-1, creatorId, true); });
}

// The unit filter is -1, so every unit is visited; player goes only to each unit's buff test.
bool GameBoard::consumeEndOfTurnBuffs(int32_t player) {
    return removeFromUnits(-1, [&](Entity& unit) { return unit.consumeEndOfTurnBuff(player); });
}

// All matching items of each unit are handled, not just the first: any item made by creator whose
// buff has an aura type other than -1. Units without a view or an inventory are skipped.
void GameBoard::setAurasSelected(bool selected, int32_t creatorId) {
    forEachUnit([&](Entity& unit) {
        CocosEntityLink* view = unit.getEntityLink();
        if (view == nullptr || unit.mInventory == nullptr)
            return;
        for (int32_t i = 0; i < unit.mInventory->getSlotCount(); ++i) {
            const Entity* item = unit.mInventory->getEntityAtIndex(i);
            const ProtoEntity* proto = item != nullptr ? item->getProto() : nullptr;
            if (proto != nullptr && item->mCreatorEntityID == creatorId && proto->mBuffInfo &&
                proto->mBuffInfo->mAuraType != -1)
                view->setAuraSelected(proto->mBuffInfo->mAuraType, selected, 0.0f);
        }
    });
}

void GameBoard::showEntityOverlays() {
    forEachUnit([](Entity& unit) {
        CocosEntityLink* view = unit.getEntityLink();
        if (view == nullptr)
            return;
        view->updateHealthBar(0.0f);
        view->showHealthBar(0.1f);
        // Inventory slots with a negative id hold no item and get no sprite.
        for (int32_t i = 0; unit.mInventory != nullptr && i < unit.mInventory->getSlotCount(); ++i)
            if (const int32_t itemId = unit.mInventory->getEntityIdAtIndex(i); itemId >= 0)
                view->attachEquipmentSprite(itemId, true);
    });
}

void GameBoard::hideEntityOverlays() {
    forEachUnit([](Entity& unit) {
        if (CocosEntityLink* view = unit.getEntityLink()) {
            view->hideHealthBar(0.1f);
            view->hideEquipmentSprites();
        }
    });
}
