/*
 * Builds and drives the board's on-screen pieces. attach runs the grid base's attach, adds the
 * art, builds the vertex grid and then, only when a scene node exists, adds one hidden overlay per
 * slot, the premium squares' overlays, puppets and teleporter effects, the range arrows and the
 * deploy markers. Every node is retained when made and kept in a member vector that the destructor
 * drops. Premium puppets and teleporter effects are also indexed by slot index in maps, so
 * per-slot requests find them without a scan. Highlight, arrow and teleporter calls stop a node's
 * running actions before starting new ones, so repeated calls during a drag replace animations
 * rather than stack them.
 */
#include "rules/links/CocosGameBoardLink.h"

#include "rules/action/PlaybackEffects.h"
#include "rules/entity/Entity.h"
#include "rules/grid/GameBoard.h"
#include "rules/links/SlotOverlaySprite.h"
#include "rules/seams/SceneServices.h"

#include "content/settings/DeployZone.h"
#include "content/settings/PremiumTileInfo.h"
#include "content/settings/ProtoGameBoard.h"
#include "content/settings/ProtoPremiumTile.h"
#include "content/settings/SettingsManager.h"
#include "puppet/PuppetAnimAction.h"
#include "puppet/PuppetInstance.h"
#include "puppet/PuppetRegistry.h"

#include "platform/engine/CCActionColor.h"
#include "platform/engine/CCActionEase.h"
#include "platform/engine/CCActionInstant.h"
#include "platform/engine/CCActionInterval.h"
#include "platform/engine/CCActionScale.h"
#include "platform/engine/CCDirector.h"
#include "platform/engine/CCRepeat.h"
#include "platform/engine/CCSequence.h"
#include "platform/engine/CCSpawn.h"
#include "platform/render/CCSprite.h"
#include "platform/render/CCTextureCache.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

using namespace cocos2d;

namespace {

// Draw order within the scene: the art under everything, slot highlights one step above premium
// overlays and deploy markers, and arrows and teleporter effects on top.
constexpr int cArtZOrder = -10;
constexpr int cSlotOverlayZOrder = 9;
constexpr int cPremiumOverlayZOrder = 8;
constexpr int cDeployMarkerZOrder = 8;
constexpr int cRangeArrowZOrder = 200;
constexpr int cTeleporterZOrder = 300;
// The board scene's large layout (the 1434 x 990 window) draws the art unshifted.
constexpr int32_t cLargeLayout = 2;
// The layout whose premium squares use their crossover art.
constexpr int32_t cCrossoverBoard = 5;
// Puppet animation states: cIdleState is looped, and cPlayState is played once by
// playPremiumPuppet, which then returns to idle.
constexpr int32_t cIdleState = 0;
constexpr int32_t cPlayState = 30;
// The endless pulse of a highlight: enough repetitions for any drag.
constexpr unsigned cPulseRepetitions = 1000;

// The squares' puppets and arrows sit below the slot's centre by these.
constexpr float cPuppetDrop = 14.0f;
// Premium overlays anchor their tooltip this far below the slot centre.
constexpr float cTooltipDrop = 12.0f;

// Retains before adding, so each node is kept alive by this link as well as by the scene; the
// destructor's dropNodes calls are the matching step.
void retainAndAdd(CCNode* scene, CCNode* node, int z) {
    node->retain();
    scene->addChild(node, z);
}

} // namespace

CocosGameBoardLink::CocosGameBoardLink(GameBoard* owner) : CocosEntityGridLink(owner) {
    // Fixed cell size in points; showRangeArrows divides by its width to turn an on-screen
    // distance into an arrow scale.
    mCellSize = CCSize(52.222f, 50.0f);
    // Read once at construction, so a later change to the setting does not reach this view.
    mFarScale = SettingsManager::instance().mBoardMaxDistanceWidthScale;
}

CocosGameBoardLink::~CocosGameBoardLink() {
    // Each list below holds nodes retained by this link; mNode, the art sprite set in addArt, is
    // dropped last.
    dropNodes(mSlotOverlays);
    dropNodes(mPremiumOverlays);
    dropNodes(mDeployMarkers);
    dropNodes(mRangeArrows);
    dropNodes(mTeleportEffects);
    dropNodes(mPremiumPuppets);
    dropNode(mNode);
}

GameBoard* CocosGameBoardLink::board() const {
    // mOwner is held as the base delegate type, so this cast yields null for an owner that is not
    // a GameBoard; several public methods check that null before use.
    return dynamic_cast<GameBoard*>(mOwner);
}

CCPoint CocosGameBoardLink::getCellOffset() const {
    const GameBoard* owner = board();
    const ProtoGameBoard* layout = owner != nullptr ? owner->getProtoGameBoard() : nullptr;
    if (layout == nullptr)
        return CCPoint(0.0f, 0.0f);
    return CCPoint(layout->mGridOffset.x, layout->mGridOffset.y);
}

bool CocosGameBoardLink::attach(const CCPoint& position, const CCSize& size) {
    // Nothing is built when the base attach fails, and the failure is passed on.
    if (!CocosEntityGridLink::attach(position, size))
        return false;
    CCNode* scene = sceneNode();
    if (scene != nullptr)
        addArt(scene);
    // The vertex grid is built with or without a scene, unlike the nodes that follow it.
    buildVertexGrid();
    // Without a scene the attach still succeeds but every node list stays empty, so highlight,
    // arrow and teleporter requests find nothing to act on.
    if (scene == nullptr)
        return true;
    addSlotOverlays(scene);
    addPremiumSquares(scene);
    addRangeArrows(scene);
    addDeployMarkers(scene);
    return true;
}

void CocosGameBoardLink::addArt(CCNode* scene) {
    const ProtoGameBoard* layout = board()->getProtoGameBoard();
    CCSprite* art = CCSprite::spriteWithFile(layout != nullptr ? layout->mArt : std::string());
    const CCSize window = CCDirector::sharedDirector()->getWinSize();
    CCPoint at(window.width / 2, window.height / 2);
    // Every layout but the large one moves the art by (-1, -3) points; with an 800 x 600 window it
    // sits at (399, 297) instead of (400, 300).
    if (sceneServices().layoutMode() != cLargeLayout)
        at = ccpAdd(at, CCPoint(-1.0f, -3.0f));
    art->setPosition(at);
    retainAndAdd(scene, art, cArtZOrder);
    // The art becomes this link's main node.
    mNode = art;
}

SlotOverlaySprite* CocosGameBoardLink::addOverlay(CCNode* scene, SlotOverlaySprite* overlay,
                                                  int32_t x, int32_t y, int z) {
    std::array<float, 12> quad{};
    // The overlay is shaped by the slot's corner quad rather than by its position, which is why it
    // is anchored at, and placed on, the origin.
    getSlotCorners(x, y, quad);
    overlay->setSlotQuad(quad);
    overlay->setAnchorPoint(CCPoint(0.0f, 0.0f));
    overlay->setPosition(CCPoint(0.0f, 0.0f));
    retainAndAdd(scene, overlay, z);
    return overlay;
}

void CocosGameBoardLink::addSlotOverlays(CCNode* scene) {
    GameBoard* owner = board();
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage("MovementGrid.png");
    // One overlay per slot in slot-index order, so mSlotOverlays[indexOfCoords(slot)] is that
    // slot's overlay, as highlightSlot relies on.
    for (int32_t i = 0; i < owner->getSlotCount(); ++i) {
        const GridSlot slot = owner->coordsOfIndex(i);
        SlotOverlaySprite* overlay = SlotOverlaySprite::spriteWithTexture(texture);
        // Starts transparent and hidden; highlightSlot makes it visible and fades it in.
        overlay->setOpacity(0);
        overlay->setIsVisible(false);
        mSlotOverlays.push_back(addOverlay(scene, overlay, slot.x, slot.y, cSlotOverlayZOrder));
    }
}

void CocosGameBoardLink::addPremiumSquares(CCNode* scene) {
    GameBoard* owner = board();
    const ProtoGameBoard* layout = owner->getProtoGameBoard();
    if (layout == nullptr)
        return;
    for (const auto& entry : layout->mPremiumTiles->mEntries) {
        const ProtoPremiumTile* kind = SettingsManager::instance().premiumTileKind(entry->mType);
        // Entries whose type the settings do not know are skipped entirely, with no overlay,
        // puppet or effect.
        if (kind == nullptr)
            continue;
        const GridSlot slot(entry->mX, entry->mY);
        const CCPoint centre = owner->pointForCoords(slot, true);
        const int32_t slotIndex = owner->indexOfCoords(slot);
        if (!kind->mGridSlotOverlay.empty()) {
            // The crossover art is used only on layout cCrossoverBoard and only when the kind
            // provides it; every other case uses the normal overlay.
            const bool crossover = owner->getProtoIndex() == cCrossoverBoard &&
                                   !kind->mCrossoverGridSlotOverlay.empty();
            SlotOverlaySprite* overlay = SlotOverlaySprite::spriteWithFile(
                crossover ? kind->mCrossoverGridSlotOverlay : kind->mGridSlotOverlay);
            addOverlay(scene, overlay, slot.x, slot.y, cPremiumOverlayZOrder);
            overlay->mTooltipKind = 1;
            // For example a slot centre at (300, 200) anchors the tooltip at (300, 188).
            overlay->mTooltipAnchor = CCPoint(centre.x, centre.y - cTooltipDrop);
            overlay->mPremiumType = entry->mType;
            overlay->showTooltipIndicator();
            sceneServices().addTooltipTarget(overlay);
            mPremiumOverlays.push_back(overlay);
        }
        if (!kind->mPuppet.empty()) {
            PuppetInstance* puppet =
                PuppetInstance::create(PuppetRegistry::loadPuppet(kind->mPuppet));
            // The puppet takes the z-order of its slot rather than a fixed constant.
            retainAndAdd(scene, puppet, owner->zOrderForCoords(slot));
            puppet->setPosition(CCPoint(centre.x, centre.y - cPuppetDrop));
            puppet->runAction(PuppetAnimAction::actionWithAnim(cIdleState, true, 0.0f));
            // The size is read before push_back, so it is the new puppet's index; a second entry
            // on the same slot overwrites the map, so premiumPuppetAt finds the later puppet while
            // both stay in the vector.
            mPremiumPuppetBySlot[slotIndex] = mPremiumPuppets.size();
            mPremiumPuppets.push_back(puppet);
        }
        if (entry->mType == cPremiumTeleporter) {
            PuppetInstance* effect =
                PuppetInstance::create(PuppetRegistry::loadPuppet(playback_effects::cTeleport));
            retainAndAdd(scene, effect, cTeleporterZOrder);
            effect->setPosition(CCPoint(centre.x, centre.y - cPuppetDrop));
            // Teleporter effects stay hidden until showTeleporterEffect shows them.
            effect->setIsVisible(false);
            mTeleportBySlot[slotIndex] = mTeleportEffects.size();
            mTeleportEffects.push_back(effect);
        }
    }
}

void CocosGameBoardLink::addRangeArrows(CCNode* scene) {
    // Without restricted targeting no arrows exist, and showRangeArrows stops at its size check.
    if (!SettingsManager::instance().mRestrictedTargeting)
        return;
    // One arrow per step of showRangeArrows, in its order: +x, -y, -x, +y.
    for (int i = 0; i < 4; ++i) {
        CCSprite* arrow = CCSprite::spriteWithFile("RangedAttackArrow.png");
        arrow->setOpacity(0);
        // Anchored at its left edge, mid-height, so scaling along x stretches the arrow out from
        // the unit.
        arrow->setAnchorPoint(CCPoint(0.0f, 0.5f));
        arrow->setScale(1.5f);
        retainAndAdd(scene, arrow, cRangeArrowZOrder);
        mRangeArrows.push_back(arrow);
    }
}

void CocosGameBoardLink::addDeployMarkers(CCNode* scene) {
    GameBoard* owner = board();
    const ProtoGameBoard* layout = owner->getProtoGameBoard();
    if (layout == nullptr || layout->mDeployZone == nullptr)
        return;
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage("DeployZone01.png");
    // Each deploy tile gets a marker and a horizontally flipped copy on the same row at column
    // width - 1 - x; on a board 9 wide, a tile at x 1 is mirrored at x 7, so mDeployMarkers holds
    // two markers per tile.
    for (const DeployTile& tile : layout->mDeployZone->mTiles) {
        SlotOverlaySprite* marker = SlotOverlaySprite::spriteWithTexture(texture);
        mDeployMarkers.push_back(addOverlay(scene, marker, tile.x, tile.y, cDeployMarkerZOrder));
        SlotOverlaySprite* mirrored = SlotOverlaySprite::spriteWithTexture(texture);
        mirrored->setFlipX(true);
        mDeployMarkers.push_back(addOverlay(scene, mirrored, owner->getWidth() - 1 - tile.x, tile.y,
                                            cDeployMarkerZOrder));
    }
}

void CocosGameBoardLink::highlightSlot(const GridSlot& slot, const ccColor3B& color) {
    const GameBoard* owner = board();
    // Slots off the board are ignored, which lets highlightSlots pass any rectangle.
    if (owner == nullptr || slot.x < 0 || slot.y < 0 || slot.x >= owner->getWidth() ||
        slot.y >= owner->getHeight())
        return;
    const auto index = static_cast<size_t>(owner->indexOfCoords(slot));
    // Guards the case where attach had no scene and built no overlays.
    if (index >= mSlotOverlays.size())
        return;
    SlotOverlaySprite* overlay = mSlotOverlays[index];
    overlay->setColor(color);
    overlay->setIsVisible(true);
    // Stopping first restarts the pulse when a slot is highlighted again.
    overlay->stopAllActions();
    // A fade to full opacity over 0.175 s, then swings between 170 and 255 every 0.7 s; 1000
    // repetitions of the 1.4 s pulse last about 23 minutes.
    CCActionInterval* pulse = CCSequence::actionOneTwo(CCFadeTo::actionWithDuration(0.7f, 170),
                                                       CCFadeTo::actionWithDuration(0.7f, 255));
    overlay->runAction(
        CCSequence::actionOneTwo(CCFadeTo::actionWithDuration(0.175f, 255),
                                 CCRepeat::actionWithAction(pulse, cPulseRepetitions)));
}

void CocosGameBoardLink::hideSlotHighlights() {
    for (SlotOverlaySprite* overlay : mSlotOverlays) {
        overlay->stopAllActions();
        // Fades out over 0.125 s and then hides the overlay, so it stops drawing; highlightSlot
        // makes it visible again.
        overlay->runAction(
            CCSequence::actionOneTwo(CCFadeTo::actionWithDuration(0.125f, 0), CCHide::action()));
    }
}

void CocosGameBoardLink::showRangeArrows(const Entity* unit) {
    GameBoard* owner = board();
    // All four arrows must exist, meaning restricted targeting and a scene, and the unit must be
    // alive.
    if (mRangeArrows.size() != 4 || owner == nullptr || unit == nullptr || !unit->isAlive())
        return;
    const CCPoint origin = owner->pointForCoords(unit->mSlot, true);
    const int32_t range = unit->getRange();
    const std::array<GridSlot, 4> steps = {GridSlot(range, 0), GridSlot(0, -range),
                                           GridSlot(-range, 0), GridSlot(0, range)};
    for (size_t i = 0; i < 4; ++i) {
        GridSlot target(unit->mSlot.x + steps[i].x, unit->mSlot.y + steps[i].y);
        // Clamping keeps each target on the board, so an arrow near an edge is shorter than the
        // unit's range.
        owner->clampCoords(target);
        const CCPoint end = owner->pointForCoords(target, true);
        const float dx = end.x - origin.x;
        const float dy = end.y - origin.y;
        const float distance = std::hypot(dx, dy);
        // The scale is the distance in cell widths times a factor that shrinks by 0.025 per row of
        // y step; an end point 104.444 points away gives 1.42 * 104.444 / 52.222 = 2.84 for step
        // (2, 0) and 1.37 * 2 = 2.74 for step (0, 2).
        const float length =
            ((1.42f - static_cast<float>(steps[i].y) * 0.025f) * distance) / mCellSize.width;
        CCSprite* arrow = mRangeArrows[i];
        arrow->stopAllActions();
        // The engine's rotation is in degrees, clockwise, hence the negated atan2 converted from
        // radians.
        arrow->setRotation(-std::atan2(dy, dx) * 180.0f / std::numbers::pi_v<float>);
        arrow->setPosition(origin);
        // Starts at 80% of its length and eases to full length over 0.25 s while fading in over
        // 0.2 s; the y scale stays at the 1.5 set in addRangeArrows.
        arrow->setScaleX(0.8f * length);
        arrow->runAction(CCSpawn::actionOneTwo(
            CCEaseInOut::actionWithAction(CCScaleTo::actionWithDuration(0.25f, length, 1.5f), 2.0f),
            CCFadeTo::actionWithDuration(0.2f, 255)));
    }
}

void CocosGameBoardLink::hideRangeArrows() {
    for (CCSprite* arrow : mRangeArrows) {
        arrow->stopAllActions();
        // Halves the x scale while fading out over 0.15 s; the arrows stay in the scene,
        // transparent.
        arrow->runAction(CCSpawn::actionOneTwo(CCScaleBy::actionWithDuration(0.15f, 0.5f, 1.0f),
                                               CCFadeTo::actionWithDuration(0.15f, 0)));
    }
}

PuppetInstance* CocosGameBoardLink::premiumPuppetAt(const GridSlot& slot) const {
    const GameBoard* owner = board();
    if (owner == nullptr)
        return nullptr;
    // A slot with no puppet has no map entry and yields null.
    const auto found = mPremiumPuppetBySlot.find(owner->indexOfCoords(slot));
    return found != mPremiumPuppetBySlot.end() ? mPremiumPuppets[found->second] : nullptr;
}

PuppetInstance* CocosGameBoardLink::teleportEffectAt(const GridSlot& slot) const {
    const GameBoard* owner = board();
    if (owner == nullptr)
        return nullptr;
    const auto found = mTeleportBySlot.find(owner->indexOfCoords(slot));
    return found != mTeleportBySlot.end() ? mTeleportEffects[found->second] : nullptr;
}

void CocosGameBoardLink::showTeleporterEffect(const GridSlot& slot, float delay) {
    PuppetInstance* effect = teleportEffectAt(slot);
    if (effect == nullptr)
        return;
    effect->stopAllActions();
    // Waits, shows the effect, restarts its idle loop and fades it in over 0.2 s.
    effect->runAction(CCSequence::actions(CCDelayTime::actionWithDuration(delay), CCShow::action(),
                                          PuppetAnimAction::actionWithAnim(cIdleState, true, 0.0f),
                                          CCFadeIn::actionWithDuration(0.2f)));
}

void CocosGameBoardLink::hideTeleporterEffect(const GridSlot& slot, float delay) {
    PuppetInstance* effect = teleportEffectAt(slot);
    if (effect == nullptr)
        return;
    effect->stopAllActions();
    // Waits, fades out over 0.2 s, resets the idle loop and hides the effect, so the next show
    // starts from a hidden node.
    effect->runAction(CCSequence::actions(
        CCDelayTime::actionWithDuration(delay), CCFadeOut::actionWithDuration(0.2f),
        PuppetAnimAction::actionWithAnim(cIdleState, true, 0.0f), CCHide::action()));
}

void CocosGameBoardLink::hideTeleporterEffects() {
    const GameBoard* owner = board();
    if (owner == nullptr)
        return;
    // Walks only the slots that have a teleporter effect.
    for (const auto& [slotIndex, position] : mTeleportBySlot)
        hideTeleporterEffect(owner->coordsOfIndex(slotIndex), 0.0f);
}

void CocosGameBoardLink::playPremiumPuppet(const GridSlot& slot, float delay) {
    PuppetInstance* puppet = premiumPuppetAt(slot);
    if (puppet == nullptr)
        return;
    // After "Play" the square goes back to its idle loop.
    puppet->runAction(CCSequence::actionOneTwo(
        CCDelayTime::actionWithDuration(delay),
        PuppetAnimAction::actionWithAnim(cPlayState, false, 0.0f, -1.0f, cIdleState,
                                         PuppetInstance::cDefaultBlend, puppet)));
}

void CocosGameBoardLink::highlightSlots(const GridSlot& from, const GridSlot& to,
                                        const ccColor3B& color) {
    // The corners may come in any order; from (3, 1) to (1, 2) highlights x 1..3 on rows 1..2, six
    // slots in all.
    for (int32_t y = std::min(from.y, to.y); y <= std::max(from.y, to.y); ++y)
        for (int32_t x = std::min(from.x, to.x); x <= std::max(from.x, to.x); ++x)
            highlightSlot(GridSlot(x, y), color);
}
