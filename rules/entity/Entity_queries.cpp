/*
 * Read-only queries on an entity: its proto, owner, board and items as the game holds them,
 * whether it is alive, on the board, a victory unit or draggable, and its health fraction, grid
 * distances, touch hit-test, attack streak and team colour. Most of them go through mGame and give
 * a neutral answer (null, false, 0, cFarAway or white) when the game or a looked-up object is
 * missing. Nothing here changes the entity; the rule files call these getters between their own
 * steps.
 */
#include "rules/entity/Entity.h"

#include "rules/action/ActionResultInfo.h"
#include "rules/action/CandidateAction.h"
#include "rules/game/Game.h"
#include "rules/game/Player.h"
#include "rules/grid/EntityGrid.h"
#include "rules/grid/GameBoard.h"
#include "rules/links/CocosEntityLink.h"
#include "rules/seams/GameRecord.h"
#include "rules/seams/SceneServices.h"

#include "content/BConfig.h"
#include "content/RegisteredOptions.h"
#include "content/protos/Database.h"
#include "content/settings/SettingsManager.h"

#include "platform/engine/CCNode.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using cocos2d::CCPoint;

ProtoEntity* Entity::getProto() const {
    return protoOf(mProtoId);
}

ProtoEntity* Entity::protoOf(int32_t protoId) const {
    // With no game the proto still resolves through the Database, so an entity outside a game
    // keeps its proto.
    return mGame != nullptr ? mGame->getProto(protoId) : Database::getProto(protoId);
}

Player* Entity::getOwner() const {
    return mGame != nullptr ? mGame->getPlayer(mOwner) : nullptr;
}

GameBoard* Entity::board() const {
    return mGame != nullptr ? mGame->mGameBoard : nullptr;
}

bool Entity::isOnBoard() const {
    // The null check matters: with no game board() is null too, and a null grid would otherwise
    // count as on the board.
    return mGrid != nullptr && mGrid == board();
}

// A snapshot of the occupied slots, with empty slots skipped; empty when there is no inventory, so
// callers may equip or remove while iterating it.
std::vector<Entity*> Entity::items() const {
    std::vector<Entity*> found;
    for (int32_t i = 0; mInventory != nullptr && i < mInventory->getSlotCount(); ++i)
        if (Entity* item = mInventory->getEntityAtIndex(i))
            found.push_back(item);
    return found;
}

ActionResultInfo* Entity::resultIn(CandidateAction* action) const {
    // A null action gives a null result, which callers take as nothing to record.
    return action != nullptr ? action->getOrCreateResult(mId) : nullptr;
}

bool Entity::isAlive() const {
    // Knocked-out and Dead are the only states that are not alive.
    return mState != cStateKnockedOut && mState != cStateDead;
}

bool Entity::isVictoryUnit() const {
    const Player* owner = getOwner();
    if (owner == nullptr)
        return false;
    const std::vector<int32_t>& ids = owner->mVictoryUnitIds;
    // Membership is by id in the owner's list; an entity without an owner is never a victory unit.
    return std::find(ids.begin(), ids.end(), mId) != ids.end();
}

bool Entity::canBeDragged() const {
    const ProtoEntity* proto = getProto();
    if (proto == nullptr || !proto->mSelectable || mGame == nullptr)
        return false;
    if (mOwner != mGame->mCurrentPlayer)
        return false;
    // A knocked-out unit stays draggable only when its proto lets it respawn.
    if (mState == cStateDead || (mState == cStateKnockedOut && !proto->mCanRespawn))
        return false;
    // A finished turn takes no more actions, also while its submit waits
    // for a retry.
    if (!mGame->isLocalTurn() || mGame->isReplaying() ||
        (mGame->mFlags & cGameTurnFinished) != 0)
        return false;
    return mState != cStateInTileChest && mState != cStateEquipped;
}

float Entity::getHealthFraction() const {
    const int32_t maxHealth = getMaxHealth();
    // A max health below 1 gives 0 instead of dividing by zero or a negative.
    if (maxHealth < 1)
        return 0.0f;
    return static_cast<float>(mHealth) / static_cast<float>(maxHealth);
}

bool Entity::isLowHealth(float fraction) const {
    // A negative fraction means the current one. At 50 of 200 health (0.25), a victory unit and
    // any other unit are both low; at 0.4 only a non-victory unit is.
    if (fraction < 0.0f)
        fraction = getHealthFraction();
    return fraction <= (isVictoryUnit() ? 0.25f : 0.5f);
}

int32_t Entity::distanceTo(int32_t otherId, bool manhattan) const {
    const Entity* other = mGame != nullptr ? mGame->getEntity(otherId) : nullptr;
    // Entities on different grids are cFarAway, however close their squares.
    if (other == nullptr || mGrid == nullptr || other->mGrid != mGrid)
        return cFarAway;
    const int32_t dx = std::abs(other->mSlot.x - mSlot.x);
    const int32_t dy = std::abs(other->mSlot.y - mSlot.y);
    // From (1,1) to (4,3): dx 3, dy 2, so 5 by Manhattan and 3 by the larger axis.
    return manhattan ? dx + dy : std::max(dx, dy);
}

bool Entity::containsPoint(const CCPoint& point) const {
    const cocos2d::CCNode* node = viewNode();
    if (node == nullptr)
        return false;
    const ProtoEntity* proto = getProto();
    // A puppet answers through its link's own hit-test; anything else is hit inside a rectangle of
    // the tile's half extents around the node's position.
    if (proto != nullptr && !proto->mPuppetName.empty())
        return getEntityLink()->hitTestPuppet(point);
    const cocos2d::CCSize half = sceneServices().tileTouchHalfExtents();
    const CCPoint& centre = node->getPosition();
    return std::fabs(point.x - centre.x) <= half.width &&
           std::fabs(point.y - centre.y) <= half.height;
}

int32_t Entity::countRepeatedAttacks() const {
    if (mGame == nullptr)
        return 0;
    const CandidateAction* executing = mGame->mExecutingAction;
    if (executing == nullptr)
        return 0; // nothing performed now: a tooltip's figures
    // The game records an action after executing it, so the one executing
    // now is usually not in the list yet: the run then ends at the list's end.
    const std::vector<CandidateAction*>& actions = mGame->mActions;
    // When the executing action is not listed, find gives end(), so the count runs back from the
    // last recorded action. Actions [move, attack by this unit, attack by this unit] give 2; a
    // null entry, another type or another source ends the run.
    const auto current = std::find(actions.begin(), actions.end(), executing);
    int32_t count = 0;
    for (auto it = current; it != actions.begin();) {
        --it;
        if (*it == nullptr || (*it)->mActionType != cActionAttack || (*it)->mSourceEntity != mId)
            break;
        ++count;
    }
    return count;
}

namespace {

// A colour option read as a byte, with its registered default.
uint8_t colorOption(int32_t id, int32_t fallback) {
    int32_t value = fallback;
    BConfig::instance().getInt(id, value);
    // The fallback is the starting value, and the result is clamped to 0..255 before the cast to a
    // byte.
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

} // namespace

cocos2d::ccColor3B Entity::getTeamColor() const {
    const bool home = mOwner == 0;
    // Owner 0 is home: a local game uses fixed blue for it and red for the other side.
    if (mGame != nullptr && mGame->isLocalGame())
        return home ? cocos2d::ccc3(50, 50, 235) : cocos2d::ccc3(235, 50, 50);
    const GameRecord* record = mGame != nullptr ? mGame->getGameRecord() : nullptr;
    const PlayerRecord* player = record != nullptr ? record->getPlayer(mOwner) : nullptr;
    if (player == nullptr)
        return cocos2d::ccWHITE;
    const SettingsManager& settings = SettingsManager::instance();
    // The player's record picks its colour from the home or away palette; when that palette has no
    // entry, the colour options are read, with the same blue and red as defaults.
    const PlayerColor* color =
        home ? settings.getHomeColor(player->mColor) : settings.getAwayColor(player->mColor);
    if (color != nullptr)
        return cocos2d::ccc3(color->mRed, color->mGreen, color->mBlue);
    if (home)
        return cocos2d::ccc3(colorOption(cOptPlayer1Red, 50), colorOption(cOptPlayer1Green, 50),
                             colorOption(cOptPlayer1Blue, 235));
    return cocos2d::ccc3(colorOption(cOptPlayer2Red, 235), colorOption(cOptPlayer2Green, 50),
                         colorOption(cOptPlayer2Blue, 50));
}
