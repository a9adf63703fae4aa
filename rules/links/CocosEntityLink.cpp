/*
 * Gives every view operation of an entity a do-nothing body, so a subclass overrides only what it
 * shows: the node and delegate queries answer null, the hit test and the dual-wield check answer
 * false, and each setter ignores its arguments. The one piece of logic is premiumSquareAura, a
 * static map from a premium tile type to the aura that a unit standing on such a square shows.
 */
#include "rules/links/CocosEntityLink.h"

#include "rules/entity/Entity.h"

#include "content/protos/AuraType.h"
#include "content/settings/PremiumTileType.h"

// Only passes the owning Entity to CocosLink, which keeps it as mOwner; no other state is set up
// here.
CocosEntityLink::CocosEntityLink(Entity* owner) : CocosLink(owner) {}

cocos2d::CCNode* CocosEntityLink::getMainNode() const {
    // Null is a valid answer, so a caller must check it before touching the node.
    return nullptr;
}

cocos2d::CCTargetedTouchDelegate* CocosEntityLink::getTouchDelegate() {
    return nullptr;
}

bool CocosEntityLink::hitTestPuppet(const cocos2d::CCPoint& /*point*/) const {
    // False here, so a view without a puppet is never hit by a touch.
    return false;
}

void CocosEntityLink::applyEquipment(const ProtoEntity* /*item*/, bool /*animate*/) {}
void CocosEntityLink::removeEquipment(const ProtoEntity* /*item*/) {}
void CocosEntityLink::attachEquipmentSprite(int32_t /*itemId*/, bool /*fadeIn*/) {}
void CocosEntityLink::hideEquipmentSprites() {}
void CocosEntityLink::applyPremiumTileAura(const ActionResultInfo* /*result*/, float /*delay*/) {}
void CocosEntityLink::updatePremiumTileAura(const GridSlot& /*square*/, bool /*show*/,
                                            float /*delay*/, bool /*animate*/) {}
void CocosEntityLink::applyState(int32_t /*state*/) {}
void CocosEntityLink::showAura(int32_t /*aura*/, bool /*animate*/, float /*delay*/, bool /*flag*/) {
}
void CocosEntityLink::hideAura(int32_t /*aura*/, bool /*animate*/, float /*delay*/) {}
void CocosEntityLink::playAuraAbility(int32_t /*aura*/, float /*delay*/) {}
void CocosEntityLink::setAuraSelected(int32_t /*aura*/, bool /*selected*/, float /*delay*/) {}
void CocosEntityLink::setCharge(int32_t /*charge*/) {}
bool CocosEntityLink::isDualWielding() const {
    // False in this base view, so a view that draws no equipment never reports the dual-wield
    // mark.
    return false;
}
void CocosEntityLink::setCrystalDebuffLevel(int32_t /*level*/, bool /*animate*/, float /*delay*/) {}
void CocosEntityLink::setTargetMarker(int32_t /*kind*/) {}
cocos2d::CCNode* CocosEntityLink::getTargetMarkerNode() const {
    // Null, like getMainNode, when the view draws no marker.
    return nullptr;
}
void CocosEntityLink::setAllyAbilityMarker(bool /*show*/) {}
void CocosEntityLink::showLink(Entity* /*target*/, bool /*animated*/) {}
void CocosEntityLink::hideLink(Entity* /*target*/, bool /*animated*/) {}
void CocosEntityLink::updateHealthBar(float /*delay*/) {}
void CocosEntityLink::showHealthBar(float /*duration*/) {}
void CocosEntityLink::hideHealthBar(float /*duration*/) {}
void CocosEntityLink::showTooltipIndicator() {}
void CocosEntityLink::hideTooltipIndicator() {}
void CocosEntityLink::setHealthBarPercentage(float /*percent*/, bool /*animate*/, float /*delay*/) {
}
void CocosEntityLink::setHealthCategory(float /*fraction*/) {}
void CocosEntityLink::setTeamColorVisible(bool /*visible*/) {}
void CocosEntityLink::showPuppetUpgradeLevel(int32_t /*level*/, int32_t /*idleState*/,
                                             float /*blendTime*/) {}
void CocosEntityLink::rebuildEquipmentDisplay() {}

// Maps five premium tile types to their aura ids by a plain switch; any other value, including
// cPremiumTeleporter or an unknown type, falls to the default.
int32_t CocosEntityLink::premiumSquareAura(int32_t premiumType) {
    switch (premiumType) {
    case cPremiumPower:
        return cAuraPremiumSquarePower;
    case cPremiumDefense:
        return cAuraPremiumSquareDefense;
    case cPremiumVictoryDamageAdd:
        return cAuraPremiumSquareVictoryDamageAdd;
    case cPremiumVictoryDamageSubtract:
        return cAuraPremiumSquareVictoryDamageSubtract;
    case cPremiumResist:
        return cAuraPremiumSquareResist;
    default:
        // -1 lies outside the aura ids 0..19, so a caller can tell "no aura" from a real overlay.
        return -1;
    }
}
