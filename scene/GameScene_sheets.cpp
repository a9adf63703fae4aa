// The civs' sprite sheets: an XML list of named rectangles in one image,
// registered with the sprite-frame cache while a game is shown.

#include "scene/GameScene.h"

#include "content/XMLHelper.h"
#include "content/settings/ProtoCiv.h"
#include "content/settings/SettingsManager.h"
#include "rules/game/Game.h"
#include "rules/game/Player.h"

#include "platform/engine/CCDirector.h"
#include "platform/engine/CCFileUtils.h"
#include "platform/render/CCSpriteFrameCache.h"
#include "platform/render/CCTexture2D.h"
#include "platform/render/CCTextureCache.h"

#include <string>

using namespace cocos2d;

namespace {

// Reads the civ's sheet ("-hd" in high definition); false when it does not.
bool readSheet(const ProtoCiv* civ, XMLHelper& holder, XmlNode*& root) {
    // A null civ makes both loading and unloading do nothing.
    if (civ == nullptr)
        return false;
    std::string name = civ->mSpriteSheet;
    // Any HD suffix is stripped before "-hd" is added, so the suffix is never doubled.
    CCFileUtils::ccRemoveHDSuffixFromFile(name);
    if (CCDirector::sharedDirector()->getIsHighDefinition())
        name += "-hd";
    return loadXmlFile(name, root, holder);
}

} // namespace

// Registers one frame per complete sprite entry, cut from the sheet's image. In high definition
// every coordinate is scaled by 0.5: x=100, w=64 become 50 and 32.
void GameScene::loadSpriteSheet(const ProtoCiv* civ) {
    XMLHelper holder;
    XmlNode* root = nullptr;
    if (!readSheet(civ, holder, root))
        return;
    std::string imagePath;
    if (!xmlAttrString(root, "imagePath", imagePath))
        return;
    CCFileUtils::ccRemoveHDSuffixFromFile(imagePath);
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(imagePath.c_str());
    if (texture == nullptr)
        return;
    const float scale = CCDirector::sharedDirector()->getIsHighDefinition() ? 0.5f : 1.0f;
    CCSpriteFrameCache* frames = CCSpriteFrameCache::sharedSpriteFrameCache();
    for (const XmlNode* sprite = root->first_node("sprite"); sprite != nullptr;
         sprite = sprite->next_sibling("sprite")) {
        std::string name;
        int32_t x = 0, y = 0, w = 0, h = 0;
        if (!xmlAttrString(sprite, "n", name) || !xmlAttrInt(sprite, "x", x) ||
            !xmlAttrInt(sprite, "y", y) || !xmlAttrInt(sprite, "w", w) ||
            !xmlAttrInt(sprite, "h", h))
            continue; // a sprite missing an attribute is skipped
        // A frame already cached under the name is reused and added again under that name. Only
        // otherwise is a new frame cut from this texture.
        CCSpriteFrame* frame = frames->spriteFrameByName(name);
        if (frame == nullptr)
            frame = CCSpriteFrame::frameWithTexture(
                texture,
                CCRect(float(x) * scale, float(y) * scale, float(w) * scale, float(h) * scale));
        frames->addSpriteFrame(frame, name);
    }
}

// Reads the same XML and removes only names present in the frame cache. The texture stays in the
// texture cache.
void GameScene::unloadSpriteSheet(const ProtoCiv* civ) {
    XMLHelper holder;
    XmlNode* root = nullptr;
    if (!readSheet(civ, holder, root))
        return;
    CCSpriteFrameCache* frames = CCSpriteFrameCache::sharedSpriteFrameCache();
    for (const XmlNode* sprite = root->first_node("sprite"); sprite != nullptr;
         sprite = sprite->next_sibling("sprite")) {
        std::string name;
        if (xmlAttrString(sprite, "n", name) && frames->spriteFrameByName(name) != nullptr)
            frames->removeSpriteFrameByName(name);
    }
}

void GameScene::unloadSpriteSheets() {
    const SettingsManager& settings = SettingsManager::instance();
    // mGame must be set. The other seat is 1 when the current player is 0, and 0 otherwise.
    const int32_t local = mGame->mCurrentPlayer;
    const Player* localPlayer = mGame->getPlayer(local);
    const Player* otherPlayer = mGame->getPlayer(local == 0 ? 1 : 0);
    const ProtoCiv* localCiv =
        localPlayer != nullptr ? settings.getCiv(localPlayer->mCivId) : nullptr;
    const ProtoCiv* otherCiv =
        otherPlayer != nullptr ? settings.getCiv(otherPlayer->mCivId) : nullptr;
    // A board that leaves after the next one was built (the shell opens a
    // game before the director swaps the scenes) keeps the sheets that one
    // shows.
    const Game* next =
        gGameScene != nullptr && gGameScene != this ? gGameScene->getGame() : nullptr;
    // True when either seat of the next shown game plays a civ with this civ's id.
    const auto shownNext = [next](const ProtoCiv* civ) {
        if (next == nullptr || civ == nullptr)
            return false;
        for (int32_t seat = 0; seat < 2; ++seat)
            if (const Player* player = next->getPlayer(seat); player && player->mCivId == civ->mId)
                return true;
        return false;
    };
    if (!shownNext(localCiv))
        unloadSpriteSheet(localCiv);
    // Example: both seats playing the same civ give one unload.
    if (localCiv != nullptr && otherCiv != nullptr && otherCiv->mId != localCiv->mId &&
        !shownNext(otherCiv))
        unloadSpriteSheet(otherCiv);
}
