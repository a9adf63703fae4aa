/*
 * Builds the on-screen view of a tile chest. When a scene exists, attach offsets and truncates the
 * grid position, loads a door puppet chosen by the current player's civ, and adds it to the scene.
 * It then hangs a tile-count label on the door, raises the label until it lies inside the scene,
 * and registers the link as a tooltip target. Until attach builds the label, or when the owner is
 * not a TileChest, updateCountLabel does nothing. The destructor releases the label and drops the
 * door that mNode aliases.
 */
#include "rules/links/CocosTileChestLink.h"

#include "rules/action/PlaybackEffects.h"
#include "rules/grid/TileChest.h"
#include "rules/links/CurrentCiv.h"
#include "rules/seams/HelpTooltip.h"
#include "rules/seams/SceneServices.h"

#include "content/FontNames.h"
#include "content/LocalizedStrings.h"
#include "puppet/PuppetInstance.h"
#include "puppet/PuppetRegistry.h"

#include "platform/render/CCLabelTTF.h"

#include <cmath>
#include <string>

using namespace cocos2d;

namespace {

constexpr int cDoorZOrder = 200;
constexpr int cCounterZOrder = 200;
// The counter's place on the door, and the least room it keeps below it
// inside the scene.
const CCPoint cCounterOffset(-5.0f, -15.0f);
constexpr float cCounterMargin = 3.0f;

} // namespace

CocosTileChestLink::CocosTileChestLink(TileChest* owner) : CocosEntityGridLink(owner) {
    mCellSize = CCSize(46.0f, 55.0f);
}

CocosTileChestLink::~CocosTileChestLink() {
    ccSafeRelease(mCountLabel);
    dropNode(mDoor);
    mNode = nullptr;
}

bool CocosTileChestLink::attach(const CCPoint& position, const CCSize& size) {
    // Any other owner type is refused before anything is built or registered.
    if (dynamic_cast<TileChest*>(mOwner) == nullptr)
        return false;
    // With no scene the view keeps the position it was given.
    CCNode* scene = sceneNode();
    if (scene == nullptr)
        return CocosEntityGridLink::attach(position, size);
    // trunc cuts toward zero: a position of (100.7, 80.4) puts the grid at (78, 48).
    const CCPoint gridAt(std::trunc(position.x - 22.0f), std::trunc(position.y - 32.0f));
    if (!CocosEntityGridLink::attach(gridAt, size))
        return false;
    const char* door =
        currentPlayerIsKx4a() ? playback_effects::cChestDoorKx4 : playback_effects::cChestDoor;
    mDoor = PuppetInstance::create(PuppetRegistry::loadPuppet(door));
    // This retain is balanced by dropNode in the destructor.
    mDoor->retain();
    mDoor->playAnimation(0, 0.0f, true, PuppetInstance::cDefaultBlend);
    mDoor->setPosition(position);
    scene->addChild(mDoor, cDoorZOrder);
    mNode = mDoor;

    // The label's first text is overwritten by updateCountLabel once the label hangs on the door.
    mCountLabel = CCLabelTTF::labelWithString("99", getHeaderFontName(), 19.0f);
    mCountLabel->retain();
    mCountLabel->setColor(ccc3(25, 25, 25));
    mCountLabel->setPosition(cCounterOffset);
    // As a child of the door, the counter's offset is in door space, and it moves with the door.
    mDoor->addChild(mCountLabel, cCounterZOrder);
    updateCountLabel();
    // A door low in its corner would put the count partly below the
    // scene's edge: the count rises until it is whole inside.
    const float bottom =
        scene->convertToNodeSpace(mCountLabel->convertToWorldSpace(CCPointZero)).y;
    if (bottom < cCounterMargin)
        mCountLabel->setPosition(
            CCPoint(cCounterOffset.x, cCounterOffset.y + cCounterMargin - bottom));

    mTooltipKind = 1;
    showTooltipIndicator();
    // Only the scene path registers a tooltip, after the door and counter exist.
    sceneServices().addTooltipTarget(this);
    return true;
}

void CocosTileChestLink::updateCountLabel() {
    const auto* chest = dynamic_cast<TileChest*>(mOwner);
    if (mCountLabel != nullptr && chest != nullptr)
        mCountLabel->setString(std::to_string(chest->getEntityCount()).c_str());
}

CCPoint CocosTileChestLink::getTooltipPosition() const {
    // For example, a position of (78, 48) gives a tooltip at (93, 68).
    return CCPoint(mPosition.x + 15.0f, mPosition.y + 20.0f);
}

void CocosTileChestLink::buildTooltip(CCNode* layer) {
    buildHelpTooltip(layer, "UI/Avatars/Avatar_Chest.png", localizedCString("Tarnwick Door"), "",
                     localizedCString("This contains all of the units, equipment, consumables, "
                                      "and spells that your team will use in battle."));
}
