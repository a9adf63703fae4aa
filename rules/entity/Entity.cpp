/*
 * Builds and rebuilds an entity from its proto, keeps the game's touch targets in step with its
 * state, and connects it to its view. init sets the id, proto, owner and fresh stats. setProto
 * reruns init and, when the entity has a view, rebuilds that view at its old position. Touch
 * events, z-order, target markers and positional sounds all go through the CocosEntityLink found
 * in mLink, and each does nothing when there is no such view.
 */
#include "rules/entity/Entity.h"

#include "rules/game/Game.h"
#include "rules/grid/EntityGrid.h"
#include "rules/links/CocosEntityLink.h"
#include "rules/seams/SceneServices.h"

#include "content/protos/Database.h"
#include "content/settings/SettingsManager.h"
#include "scene/sound/SoundPlayback.h"

#include "platform/engine/CCNode.h"

using cocos2d::CCEvent;
using cocos2d::CCPoint;
using cocos2d::CCTouch;

Entity::Entity(Game* game) : mGame(game) {}

// The equipment grid is freed first, then the view. The looping sound is stopped only when one was
// started (id 0 or more), and the ponder sound only while this entity has it flagged as playing
// and a game exists.
Entity::~Entity() {
    delete mInventory;
    mInventory = nullptr;
    unlink();
    if (mLoopSoundId >= 0)
        stopSoundEffect(mLoopSoundId);
    if (mPonderLoopPlaying != 0 && mGame != nullptr)
        mGame->stopPonderSound();
}

// A missing proto returns false before any field is written, so a failed init leaves the entity
// unchanged. Charge starts full, at the proto's maximum.
bool Entity::init(int32_t id, int32_t protoId, int32_t owner) {
    const ProtoEntity* proto = protoOf(protoId);
    if (proto == nullptr)
        return false;
    mId = id;
    mProtoId = protoId;
    mOwner = owner;
    mHealth = proto->mHitPoints;
    mKnockedOutTurns = 0;
    mShields = 0;
    mCharge = proto->mMaxCharge;
    // A second init (a proto change) reuses the equipment grid, emptied:
    // items that were in it still point at it.
    if (mInventory == nullptr)
        mInventory = new EntityGrid(owner, mGame);
    mInventory->setSize(cInventoryWidth, 1);
    return true;
}

void Entity::setProto(int32_t protoId) {
    if (protoId == mProtoId || protoOf(protoId) == nullptr)
        return;
    if (!hasLink()) {
        init(mId, protoId, mOwner);
        return;
    }
    // The position is read before unlink, because the view and its node go with it. Without a main
    // node, the link's own view position is used, and linkAt puts the new view there.
    const cocos2d::CCNode* node = viewNode();
    const CCPoint position = node != nullptr ? node->getPosition() : getViewPosition();
    unlink();
    init(mId, protoId, mOwner);
    linkAt(position);
}

// Draggability is checked before and after the change, so the game gains or loses this touch
// target only on a real transition. A state that keeps it draggable, or not draggable, changes
// nothing there. Without a view or a game, only mState changes.
void Entity::changeState(EntityState state) {
    const bool couldDrag = canBeDragged();
    mState = state;
    if (!hasLink() || mGame == nullptr)
        return;
    const bool canDrag = canBeDragged();
    if (canDrag && !couldDrag)
        mGame->addTouchTarget(this);
    else if (!canDrag && couldDrag)
        mGame->removeTouchTarget(this);
}

// Without a view delegate the touch is not claimed.
bool Entity::ccTouchBegan(CCTouch* touch, CCEvent* event) {
    cocos2d::CCTargetedTouchDelegate* delegate = viewTouchDelegate();
    return delegate != nullptr && delegate->ccTouchBegan(touch, event);
}

void Entity::ccTouchMoved(CCTouch* touch, CCEvent* event) {
    if (cocos2d::CCTargetedTouchDelegate* delegate = viewTouchDelegate())
        delegate->ccTouchMoved(touch, event);
}

void Entity::ccTouchEnded(CCTouch* touch, CCEvent* event) {
    if (cocos2d::CCTargetedTouchDelegate* delegate = viewTouchDelegate())
        delegate->ccTouchEnded(touch, event);
}

void Entity::ccTouchCancelled(CCTouch* touch, CCEvent* event) {
    if (cocos2d::CCTargetedTouchDelegate* delegate = viewTouchDelegate())
        delegate->ccTouchCancelled(touch, event);
}

void Entity::createLink() {
    mLink = sceneServices().createEntityLink(this);
}

void Entity::setViewZOrder(int zOrder) {
    cocos2d::CCNode* node = viewNode();
    if (node != nullptr && node->getParent() != nullptr)
        node->getParent()->reorderChild(node, zOrder);
}

void Entity::refreshView() {
    if (mGrid != nullptr)
        setViewZOrder(mGrid->zOrderForCoords(mSlot));
}

void Entity::setTargetMarker(int32_t kind) {
    if (CocosEntityLink* view = getEntityLink())
        view->setTargetMarker(kind);
}

// Null when mLink is absent or is a link of another kind.
CocosEntityLink* Entity::getEntityLink() const {
    return dynamic_cast<CocosEntityLink*>(mLink);
}

cocos2d::CCNode* Entity::getPuppet() const {
    const ProtoEntity* proto = getProto();
    if (proto == nullptr || proto->mPuppetHandle < 0)
        return nullptr;
    return viewNode();
}

cocos2d::CCNode* Entity::viewNode() const {
    const CocosEntityLink* view = getEntityLink();
    return view != nullptr ? view->getMainNode() : nullptr;
}

cocos2d::CCTargetedTouchDelegate* Entity::viewTouchDelegate() const {
    CocosEntityLink* view = getEntityLink();
    return view != nullptr ? view->getTouchDelegate() : nullptr;
}

void Entity::playEffectSound(const std::string& name) {
    if (const cocos2d::CCNode* node = viewNode())
        playSoundEffectPanned(name, node->getPosition(), nullptr, false);
    else
        playSoundEffect(name, nullptr, false);
}

void Entity::applyCivVariant(int32_t civId) {
    // A puzzle deals exactly the tiles its author chose; a two-seat game on
    // one screen deals each civ its own, as an online game does.
    if (mGame == nullptr ||
        (mGame->isLocalGame() && mGame->mPuzzleCategory >= 0 && mGame->mPuzzleIndex >= 0))
        return;
    const ProtoEntity* own = getProto();
    const ProtoCiv* civ = SettingsManager::instance().getCiv(civId);
    if (own == nullptr || civ == nullptr || !civ->mTileAllocation)
        return;
    // The civ's fixed tiles, up to its first random entry: the entity keeps
    // a proto the civ has, else takes the civ's last one of its class.
    int32_t variant = -1;
    // Example: the entries are fixed protos A and B, both of class X, then a random entry. An
    // entity of class X with proto C ends as B, the last of its class. One with proto A keeps A.
    // Names that resolve to no proto are skipped.
    for (const auto& entry : civ->mTileAllocation->mEntries) {
        if (entry->mType == TileAllocationEntry::cRandomChoice)
            break;
        for (const auto& tile : entry->mTiles) {
            const int32_t protoId = Database::getProtoIdByName(tile->mName);
            const ProtoEntity* proto = protoOf(protoId);
            if (proto == nullptr)
                continue;
            if (protoId == mProtoId)
                return;
            if (proto->mClassName == own->mClassName)
                variant = protoId;
        }
    }
    if (variant >= 0)
        setProto(variant);
}
