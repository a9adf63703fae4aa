/*
 * Builds and tears down the scene view of one rules entity. attach picks the main node from the
 * entity's proto: a puppet when the registry has one, otherwise sprite-sheet animations, otherwise
 * a single sprite. Units then get overlays such as the health bar, target marker, victory debuff
 * puppets, auras, link beam and upgraded puppet; gear, buffs and powers get aura overlays. The
 * main node joins the scene's node when there is one and is retained by attach. The destructor
 * removes and releases it along with overlays, animations, the tooltip indicator and any drag
 * tooltip showing this entity. Entities of owner 1 get mirrored art.
 */
#include "scene/EntityView.h"

#include "scene/GameScene.h"
#include "scene/widgets/HealingBeamSprite.h"
#include "scene/widgets/HealthBar.h"
#include "scene/widgets/TooltipManager.h"

#include "content/protos/Database.h"
#include "content/protos/ProtoEntity.h"
#include "content/settings/SettingsManager.h"
#include "puppet/PuppetInstance.h"
#include "puppet/PuppetRegistry.h"
#include "rules/core/RNG.h"
#include "rules/entity/AnimStateIds.h"
#include "rules/entity/Entity.h"
#include "rules/game/Game.h"
#include "rules/game/Player.h"
#include "rules/grid/EntityGrid.h"
#include "rules/grid/GameBoard.h"
#include "rules/grid/TileRack.h"
#include "rules/seams/GameRecord.h"

#include "platform/engine/CCAnimation.h"
#include "platform/engine/CCMutableArray.h"
#include "platform/engine/CCSpriteFrame.h"
#include "platform/render/CCSprite.h"
#include "platform/render/CCSpriteFrameCache.h"
#include "platform/render/CCTexture2D.h"
#include "platform/render/CCTextureCache.h"

#include <string>

using cocos2d::CCNode;
using cocos2d::CCPoint;
using cocos2d::CCSize;
using cocos2d::CCSprite;

namespace {

// The running game scene with its members; null without one.
GameScene* currentScene() {
    // This is null both when there is no scene and when the current scene is of another type.
    return dynamic_cast<GameScene*>(gGameScene);
}

// Adds a node to the scene's node (when there is a scene), at z or at its own z.
void addToScene(CCNode* node, const int* zOrder) {
    // With no scene, or a scene that has no node, the node is left without a parent.
    CCNode* scene = gGameScene != nullptr ? gGameScene->getSceneNode() : nullptr;
    if (scene == nullptr || node == nullptr)
        return;
    if (zOrder != nullptr)
        scene->addChild(node, *zOrder);
    else
        scene->addChild(node);
}

// Removes a node from its parent with clean-up and releases it; null is skipped.
template <class T> void dropNode(T*& node) {
    // The pointer is taken by reference so the caller's field is cleared. The node must be one the
    // owner retained, since it is released here.
    if (node == nullptr)
        return;
    node->removeFromParentAndCleanup(true);
    node->release();
    node = nullptr;
}

// An empty, autoreleased sprite: no texture, white, centred anchor.
CCSprite* bareSprite() {
    auto* sprite = new CCSprite();
    sprite->init();
    // The sprite is autoreleased, so it survives only if someone retains it, as attach does for
    // the main node.
    sprite->autorelease();
    return sprite;
}

// The sheet file of the second team: the first "Blue" becomes "Red".
std::string secondTeamSheet(std::string file) {
    const size_t blue = file.find("Blue");
    // Only the first "Blue" is replaced, so "UnitsBlue.png" becomes "UnitsRed.png". A name without
    // "Blue" comes back unchanged.
    if (blue != std::string::npos)
        file.replace(blue, 4, "Red");
    return file;
}

// The puppet tier of a unit: its upgrade level, its items that upgrade the
// puppet and a held bloodrage buff.
int32_t puppetTier(const Entity& entity) {
    // For example, upgrade level 1, a bloodrage buff and two upgrading items give a tier of 4.
    // Items without a proto or buff info add nothing.
    int32_t tier = entity.mPuppetUpgradeLevel + (entity.hasBloodrageBuff() ? 1 : 0);
    if (entity.mInventory == nullptr)
        return tier;
    for (int32_t i = 0; i < entity.mInventory->getSlotCount(); ++i) {
        const Entity* item = entity.mInventory->getEntityAtIndex(i);
        const ProtoEntity* proto = item != nullptr ? item->getProto() : nullptr;
        if (proto != nullptr && proto->mBuffInfo && proto->mBuffInfo->mUpgradesPuppet)
            ++tier;
    }
    return tier;
}

} // namespace

EntityView::EntityView(Entity* owner) : CocosEntityLink(owner) {}

Entity* EntityView::entity() const {
    // The result is null when the link's owner is not an Entity, and the callers below then skip
    // their work.
    return dynamic_cast<Entity*>(getOwner());
}

PuppetInstance* EntityView::puppet() const {
    // This is non-null only when buildPuppet made the main node; sprite views get null, so
    // puppet-only steps skip them.
    return dynamic_cast<PuppetInstance*>(mNode);
}

bool EntityView::hasLoadedPuppet() const {
    const Entity* owner = entity();
    const ProtoEntity* proto = owner != nullptr ? owner->getProto() : nullptr;
    return puppet() != nullptr && proto != nullptr &&
           PuppetRegistry::getPuppet(proto->mPuppetHandle) != nullptr;
}

CCPoint EntityView::overAnchor(float y) const {
    const CCPoint anchor = mNode->getAnchorPoint();
    // The result is in the main node's own space. For example, a node 80 wide with anchor x 0.5
    // gives (40, y). The main node must already exist.
    return CCPoint(anchor.x * mNode->getContentSize().width, y);
}

bool EntityView::ownerIsKnown(const Entity& entity) const {
    const Game* game = entity.mGame;
    if (game == nullptr)
        return false;
    // Local games always know their owners; other games need the game record to list a player at
    // the owner's index.
    if (game->isLocalGame())
        return true;
    const GameRecord* record = game->getGameRecord();
    return record != nullptr && record->getPlayer(entity.mOwner) != nullptr;
}

bool EntityView::attach(const CCPoint& position, const CCSize& size) {
    Entity* owner = entity();
    if (owner == nullptr)
        return false;
    // The base link is attached first, even when this method later returns false.
    CocosEntityLink::attach(position, size);
    ProtoEntity* proto = owner->getProto();
    if (proto == nullptr) {
        // Without a proto no node is built here; the entity is only refreshed, and attaching
        // counts as a success.
        owner->refreshView();
        return true;
    }
    // An entity with no game, or an owner missing from the game record, fails after the base
    // attach.
    if (!ownerIsKnown(*owner))
        return false;
    const bool secondTeam = owner->mOwner == 1;
    if (proto->mPuppetHandle < 0 && !proto->mPuppetName.empty())
        proto->mPuppetHandle = PuppetRegistry::loadPuppet(proto->mPuppetName);

    if (PuppetRegistry::getPuppet(proto->mPuppetHandle) != nullptr) {
        if (!buildPuppet(*owner, *proto, secondTeam))
            return false;
    } else if (proto->mAtlas && !proto->mAtlas->mImage.empty()) {
        buildSpriteSheetAnimations(*proto->mAtlas, secondTeam);
        const ProtoPoint anchor = proto->mAnchorPoint;
        // The anchor is mirrored for the flipped art. For example, (0.3, 0) becomes (0.7, 0),
        // which keeps the art over the same point.
        mNode->setAnchorPoint(secondTeam ? CCPoint(1.0f - anchor.x, anchor.y)
                                         : CCPoint(anchor.x, anchor.y));
        if (secondTeam)
            static_cast<CCSprite*>(mNode)->setFlipX(true);
    } else {
        buildSprite(*proto, secondTeam);
    }

    if (proto->mType == cEntityUnit)
        buildUnitParts(*owner, *proto, secondTeam);
    else if (proto->mType == cEntityGear || proto->mType == cEntityBuff ||
             proto->mType == cEntityPower)
        createAuraOverlays();

    // The position is set after the overlays are built and before equipment is applied.
    mNode->setPosition(position);
    if (EntityGrid* items = owner->mInventory)
        for (int32_t i = 0; i < items->getSlotCount(); ++i)
            if (const Entity* item = items->getEntityAtIndex(i))
                applyEquipment(item->getProto(), false);
    registerTooltip(*owner, *proto);
    // This retain is released in the destructor; the nodes built above are autoreleased.
    mNode->retain();
    if (owner->canBeDragged() && owner->mGame != nullptr)
        owner->mGame->addTouchTarget(owner);
    owner->refreshView();
    return true;
}

bool EntityView::buildPuppet(Entity& entity, ProtoEntity& proto, bool secondTeam) {
    int32_t handle = proto.mPuppetHandle;
    if (entity.mPuppetUpgradeLevel > 0)
        handle = proto.getUpgradePuppetHandle(entity.mPuppetUpgradeLevel - 1);
    else if (entity.hasBloodrageBuff())
        handle = proto.getUpgradePuppetHandle(0);
    PuppetInstance* node = PuppetInstance::create(handle, entity.getTeamColor());
    if (node == nullptr)
        return false;
    mNode = node;
    const int32_t idle = entity.resolveAnimationState(cAnimStateIdle, false);
    // Every puppet build draws one value from the shared gRng and passes it as a float.
    node->playAnimation(idle, static_cast<float>(gRng.rand()), true, PuppetInstance::cDefaultBlend);
    if (secondTeam)
        node->setFlipX(true);
    addToScene(node, nullptr);
    node->setAnchorPoint(CCPoint(proto.mAnchorPoint.x, proto.mAnchorPoint.y));
    // Owner 0 gets the first player's category, and every other owner index, including negatives,
    // gets the second player's.
    node->addCategory(PuppetRegistry::categoryIndex(entity.mOwner == 0 ? "Player1" : "Player2"));
    setHealthCategory(entity.getHealthFraction());
    // The crossover team's vanity layer, for a player whose avatar is one of
    // its class avatars.
    const ProtoCiv* crossover = SettingsManager::instance().civForName("kx4a");
    const Player* player = entity.getOwner();
    const GameScene* scene = currentScene();
    // All of these must hold: a civ by that name exists, it is the owner's civ, the owner index is
    // 0 or 1 so it can index mClassAvatar, and the scene marks that player's class avatar.
    if (crossover != nullptr && player != nullptr && crossover->mId == player->mCivId &&
        (entity.mOwner == 0 || entity.mOwner == 1) && scene != nullptr &&
        scene->mClassAvatar[static_cast<size_t>(entity.mOwner)])
        node->addCategory(PuppetRegistry::categoryIndex("kx4vanity"));
    return true;
}

void EntityView::buildSprite(const ProtoEntity& proto, bool secondTeam) {
    // The second team uses mArt2 when it is set and falls back to mArt otherwise.
    const ProtoText image = secondTeam && !proto.mArt2.empty() ? proto.mArt2 : proto.mArt;
    CCSprite* sprite = image.empty() ? bareSprite() : CCSprite::spriteWithFile(image.str());
    mNode = sprite;
    const ProtoPoint anchor = proto.mAnchorPoint;
    if (secondTeam) {
        sprite->setAnchorPoint(CCPoint(1.0f - anchor.x, anchor.y));
        sprite->setFlipX(true);
    } else {
        sprite->setAnchorPoint(CCPoint(anchor.x, anchor.y));
    }
    const int zOrder = 1;
    // Unlike the other main nodes, a plain sprite is added at z 1.
    addToScene(sprite, &zOrder);
}

void EntityView::buildSpriteSheetAnimations(const AtlasInfo& atlas, bool secondTeam) {
    if (atlas.mImage.empty())
        return;
    const std::string file = secondTeam ? secondTeamSheet(atlas.mImage) : atlas.mImage;
    cocos2d::CCTexture2D* texture = cocos2d::CCTextureCache::sharedTextureCache()->addImage(file);
    const float cellWidth = static_cast<float>(atlas.mCellDimX);
    const float cellHeight = static_cast<float>(atlas.mCellDimY);
    const int32_t perRow = atlas.mCellsPerRow;
    const int32_t count =
        perRow > 0 && atlas.mCellsPerColumn > 0 ? perRow * atlas.mCellsPerColumn : 0;
    std::vector<cocos2d::CCSpriteFrame*> frames;
    frames.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        // Cells run row by row. With 4 per row, cell 5 is column 1, row 1, so its rect starts at
        // (mCellDimX, mCellDimY).
        const int32_t column = i % perRow;
        const int32_t row = i / perRow;
        cocos2d::CCSpriteFrame* frame = cocos2d::CCSpriteFrame::frameWithTexture(
            texture,
            cocos2d::CCRect(static_cast<float>(atlas.mCellDimX * column),
                            static_cast<float>(atlas.mCellDimY * row), cellWidth, cellHeight));
        frames.push_back(frame);
        cocos2d::CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(
            frame, file + "_frame_" + std::to_string(i));
    }
    if (count > 0)
        for (int32_t s = 0; s < cStateCount; ++s) {
            cocos2d::CCAnimation* animation = cocos2d::CCAnimation::animation();
            animation->setName("anim " + std::to_string(s));
            animation->addFrame(frames[static_cast<size_t>(s % count)]);
            animation->retain();
            mAnimations[static_cast<size_t>(s)] = animation;
        }
    // A sheet without cells gives a bare sprite rather than one of no frame.
    CCSprite* sprite =
        frames.empty() ? bareSprite() : CCSprite::spriteWithSpriteFrame(frames.front());
    mNode = sprite;
    addToScene(sprite, nullptr);
}

void EntityView::buildUnitParts(Entity& entity, ProtoEntity& proto, bool secondTeam) {
    GameScene* scene = currentScene();
    const CCSize size = mNode->getContentSize();
    const CCPoint anchor = mNode->getAnchorPoint();
    // The health bar, only over a texture that loaded; a bar that cannot be
    // built is dropped.
    const bool current = entity.mGame != nullptr && entity.mOwner == entity.mGame->mCurrentPlayer;
    cocos2d::CCTexture2D* texture = scene == nullptr ? nullptr
                                    : current        ? scene->mHealthGreenTexture
                                                     : scene->mHealthRedTexture;
    if (texture != nullptr) {
        mHealthBar = new HealthBar();
        if (mHealthBar->init(texture, CCPoint(0.5f, 0.5f), secondTeam ? 3 : 2)) {
            mHealthBar->setPosition(
                CCPoint(anchor.x * size.width, anchor.y * size.height + cHealthBarHeight));
            mNode->addChild(mHealthBar, cOverlayZOrder);
            updateHealthBar(0.0f);
            mHealthBar->stopAllActions();
            // The bar is filled at once and then left hidden and fully transparent, with no
            // running actions.
            mHealthBar->setOpacity(0);
            mHealthBar->setIsVisible(false);
        } else {
            // The failed bar is released here, dropping the reference taken by new.
            mHealthBar->release();
            mHealthBar = nullptr;
        }
    }
    // The target marker, only from a reticle frame the scene has.
    if (scene != nullptr && scene->mReticleFrames[0] != nullptr) {
        mTargetMarker = CCSprite::spriteWithSpriteFrame(scene->mReticleFrames[0]);
        mTargetMarker->setPosition(
            CCPoint(anchor.x * size.width, anchor.y * size.height + cTargetMarkerHeight));
        // The marker from spriteWithSpriteFrame is autoreleased; this retain is what dropNode
        // releases in the destructor.
        mTargetMarker->retain();
        mTargetMarker->setOpacity(0);
        mTargetMarker->setIsVisible(false);
        mNode->addChild(mTargetMarker, cOverlayZOrder);
    }
    setCharge(entity.mCharge);
    if (proto.mVictoryUnit) {
        buildCrystalDebuffPuppets();
        const bool down = entity.mState == cStateKnockedOut || entity.mState == cStateDead;
        // A victory unit that is knocked out or dead starts at debuff level 3; otherwise it starts
        // at 0.
        setCrystalDebuffLevel(down ? 3 : 0, false, 0.0f);
    }
    createAuraOverlays();
    applyState(entity.mState);
    // The premium-tile and buff auras show only for living units on the game board, not on a rack.
    if (entity.isAlive() && entity.mGame != nullptr && entity.mGrid != nullptr &&
        entity.mGrid == entity.mGame->mGameBoard) {
        updatePremiumTileAura(entity.mSlot, true, 0.0f, false);
        if (proto.mBuffInfo && proto.mBuffInfo->mAuraType != -1)
            showAura(proto.mBuffInfo->mAuraType, true, 0.0f, true);
    }
    if (entity.mOngoingTargetEntityID != -1 && entity.mGame != nullptr)
        showLink(entity.mGame->getEntity(entity.mOngoingTargetEntityID), false);
    const int32_t tier = puppetTier(entity);
    PuppetInstance* node = puppet();
    // This tier also counts items, unlike buildPuppet's choice. For example, tier 2 with 3 upgrade
    // names switches to upgrade handle 1, while tier 0 or a tier past the names keeps the current
    // puppet.
    if (node != nullptr && tier > 0 &&
        tier <= static_cast<int32_t>(proto.mUpgradePuppetNames.size()))
        node->changePuppet(proto.getUpgradePuppetHandle(tier - 1));
}

void EntityView::buildCrystalDebuffPuppets() {
    const struct {
        const char* name;
        int zOrder;
        PuppetInstance** field;
    } parts[] = {{"Effects/CrystalDebuffFront01", 10, &mCrystalDebuffFront},
                 {"Effects/CrystalDebuff01", -10, &mCrystalDebuffBack}};
    for (const auto& part : parts) {
        PuppetInstance* debuff = PuppetInstance::create(PuppetRegistry::loadPuppet(part.name),
                                                        cocos2d::ccc3(255, 255, 255));
        // Both parts sit at the anchor's x at y 0, retained and hidden until a debuff level shows
        // them.
        debuff->setPosition(overAnchor(0.0f));
        debuff->retain();
        debuff->setIsVisible(false);
        mNode->addChild(debuff, part.zOrder);
        *part.field = debuff;
    }
}

void EntityView::registerTooltip(const Entity& entity, const ProtoEntity& proto) {
    const Game* game = entity.mGame;
    if (game == nullptr || entity.mGrid == nullptr)
        return;
    const Player* owner = game->getPlayer(entity.mOwner < 0 ? game->mCurrentPlayer : entity.mOwner);
    const bool onBoard = entity.mGrid == game->mGameBoard;
    const bool onOwnRack = owner != nullptr && entity.mGrid == owner->mTileRack;
    // Only entities on the board, or on their owner's rack, get an indicator and a place in the
    // tooltip manager. A negative owner falls back to the current player's rack.
    if (!onBoard && !onOwnRack)
        return;
    // Victory units use indicator kind 2 and every other entity kind 0.
    mTooltipKind = proto.mVictoryUnit ? 2 : 0;
    TooltipProtocol::showTooltipIndicator();
    gTooltipManager.addTarget(this);
}

CCPoint EntityView::getPosition() const {
    // Before a main node exists the link's own position is used.
    return mNode != nullptr ? mNode->getPosition() : CocosEntityLink::getPosition();
}

CCPoint EntityView::getTooltipPosition() const {
    const CCPoint at = getPosition();
    const Entity* owner = entity();
    const ProtoEntity* proto = owner != nullptr ? owner->getProto() : nullptr;
    if (proto != nullptr && proto->mVictoryUnit)
        return at;
    // Other entities shift the tooltip point 15 units right, and the hit test follows it. A node
    // at (200, 100) gives (215, 100), which is hit for x from 195 to 235.
    return CCPoint(at.x + 15.0f, at.y);
}

CCPoint EntityView::getTooltipIndicatorPosition() const {
    // The indicator stays on the node itself, without the 15-unit shift.
    return getPosition();
}

void EntityView::forgetDragTooltip(GameScene& scene) const {
    const Entity* owner = entity();
    // A drag tooltip that belongs to another entity is left alone.
    if (owner == nullptr || scene.mDragTooltipEntity != owner)
        return;
    scene.mDragTooltipEntity = nullptr;
    if (scene.mDragTooltip != nullptr) {
        scene.mDragTooltip->removeFromParentAndCleanup(true);
        scene.mDragTooltip->release();
        scene.mDragTooltip = nullptr;
    }
}

EntityView::~EntityView() {
    Entity* owner = entity();
    // The entity's own game drops it from its touch targets (not whichever
    // game is shown now).
    if (owner != nullptr && owner->mGame != nullptr)
        owner->mGame->removeTouchTarget(owner);
    if (mHealthBar != nullptr) {
        mHealthBar->removeFromParentAndCleanup(true);
        mHealthBar->release();
        mHealthBar = nullptr;
    }
    dropNode(mTargetMarker);
    dropNode(mLinkBeam);
    dropNode(mLinkBeam2);
    if (mNode != nullptr) {
        // The node is detached only when it has a parent, since without a scene it was never
        // added.
        if (mNode->getParent() != nullptr)
            mNode->removeFromParentAndCleanup(true);
        mNode->release();
        mNode = nullptr;
    }
    for (cocos2d::CCAnimation*& animation : mAnimations)
        cocos2d::ccSafeRelease(animation);
    if (GameScene* scene = currentScene()) {
        // The indicator is torn down here only while a GameScene is current.
        if (mTooltipIndicator != nullptr) {
            if (mTooltipIndicator->getParent() != nullptr)
                mTooltipIndicator->removeFromParentAndCleanup(true);
            cocos2d::ccSafeRelease(mTooltipIndicator);
        }
        // A drag tooltip must not outlive the view it shows.
        forgetDragTooltip(*scene);
    }
    gTooltipManager.removeTarget(this);
    // The views of the entity's inventory items are unlinked as well, so they go along with the
    // holder's view.
    if (owner != nullptr && owner->mInventory != nullptr)
        for (int32_t i = 0; i < owner->mInventory->getSlotCount(); ++i)
            if (Entity* item = owner->mInventory->getEntityAtIndex(i))
                item->unlink();
    cocos2d::ccSafeRelease(mCrystalDebuffFront);
    cocos2d::ccSafeRelease(mCrystalDebuffBack);
    for (PuppetInstance*& aura : mAuras)
        cocos2d::ccSafeRelease(aura);
}
