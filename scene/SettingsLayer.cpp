/*
 * Builds the in-game settings menu and routes its taps. The constructor chooses the items from the
 * current game and the game scene, and keeps the two switch labels it rewrites later. It lays the
 * items out in one column. Every callback returns early once mClosing is set. Replay and Close
 * fade the layer out through fadeAway, while Resign, Delete and Rematch go through handOver, which
 * removes the layer and then calls the scene.
 */
#include "scene/SettingsLayer.h"

#include "content/FontNames.h"
#include "content/LocalizedStrings.h"
#include "content/Preferences.h"
#include "rules/game/Game.h"
#include "rules/seams/GameRecord.h"
#include "scene/GameScene.h"
#include "scene/sound/SoundPlayback.h"
#include "scene/widgets/ModalTouch.h"

#include "platform/engine/CCActionColor.h"
#include "platform/engine/CCCallFunc.h"
#include "platform/engine/CCMenu.h"
#include "platform/engine/CCMenuItem.h"
#include "platform/engine/CCSequence.h"
#include "platform/render/CCLabelTTF.h"
#include "platform/render/CCSprite.h"

#include <vector>

using namespace cocos2d;

namespace {

constexpr const char* cPushSound = "sound/Generic_Push_Button.mp3";

// Whether the menu offers Resign: a running game with a record whose
// player at the current index is still active.
bool canResign(const Game* game) {
    if (game == nullptr || game->mGameOver)
        return false;
    const GameRecord* record = game->getGameRecord();
    // The current index picks the record's player; a missing record or player means no Resign.
    const PlayerRecord* player =
        record != nullptr ? record->getPlayer(game->mCurrentPlayer) : nullptr;
    return player != nullptr && player->mStatus == cGameActive;
}

// A tutorial or challenge: a game of the program's own, with no record on
// the service to delete and nobody to ask for a rematch.
bool isPuzzle(const Game* game) {
    // -1 in both puzzle fields marks an ordinary game; either one set makes it a puzzle.
    return game != nullptr && (game->mPuzzleCategory != -1 || game->mPuzzleIndex != -1);
}

bool partialUndoOn() {
    bool on = false;
    // A failed read, such as an absent key, counts as off; a successful read still needs the
    // stored value to be true.
    return prefGetBool(SettingsLayer::cPartialUndoKey, on) && on;
}

// The game scene the layer hands its operations to; null without one.
GameScene* boardScene() {
    // Null when there is no scene or it is another type of scene.
    return dynamic_cast<GameScene*>(gGameScene);
}

} // namespace

SettingsLayer::SettingsLayer() {
    autorelease(); // the scene it is added to owns it
    initWithColor(ccc4(255, 255, 255, 255));
    setBlendFunc(ccBlendFunc{kCCBlendZero, kCCBlendOne});

    // stored, when set, receives the item's label so a callback can rewrite its text.
    struct Entry {
        const char* text;
        SEL_MenuHandler callback;
        CCLabelTTF** stored;
    };
    std::vector<Entry> entries;
    const Game* game = gCurrentGame;
    entries.push_back({game != nullptr && game->canUndo() ? "Replay (Resets Actions)" : "Replay",
                       menu_selector(SettingsLayer::onReplay), nullptr});
    const GameScene* scene = boardScene();
    // Hot seat counts only when the scene shows the current game: a finished one offers Rematch, a
    // running one Resign.
    if (scene != nullptr && scene->getGame() == game && scene->isHotSeat()) {
        // Two seats on one screen: nothing on a service to delete.
        if (game->mGameOver)
            entries.push_back({"Rematch", menu_selector(SettingsLayer::onRematch), nullptr});
        else
            entries.push_back({"Resign", menu_selector(SettingsLayer::onResign), nullptr});
    } else if (canResign(game)) {
        entries.push_back({"Resign", menu_selector(SettingsLayer::onResign), nullptr});
    } else if (!isPuzzle(game)) {
        entries.push_back({"Delete", menu_selector(SettingsLayer::onDelete), nullptr});
        entries.push_back({"Rematch", menu_selector(SettingsLayer::onRematch), nullptr});
    }
    // A running online game with an active current player gives Replay, Resign, Sound, Partial
    // Undo, Close; a finished online game gives Replay, Delete, Rematch and the same last three.
    entries.push_back({isSoundEnabled() ? "Sound: ON" : "Sound: OFF",
                       menu_selector(SettingsLayer::onToggleSound), &mSoundLabel});
    // Written as OFF here; updatePartialUndoLabel after the loop sets it from the preference.
    entries.push_back({"Partial Undo: OFF", menu_selector(SettingsLayer::onTogglePartialUndo),
                       &mPartialUndoLabel});
    entries.push_back({"Close", menu_selector(SettingsLayer::onClose), nullptr});

    // new gives the array one reference, which is released once the menu holds the items.
    auto* items = new CCMutableArray<CCMenuItem*>();
    for (const Entry& entry : entries) {
        CCMenuItemSprite* item = CCMenuItemSprite::itemFromNormalSprite(
            CCSprite::spriteWithFile("UI/Button-280.png"),
            CCSprite::spriteWithFile("UI/Button-280-Glow.png"), this, entry.callback);
        CCLabelTTF* label =
            CCLabelTTF::labelWithString(localizedCString(entry.text), CCSize(254, 26),
                                        CCTextAlignmentCenter, getHeaderFontName(), 26.0f, 10.0f);
        const CCSize size = item->getContentSize();
        label->setPosition(CCPoint(size.width / 2, size.height / 2 - 1));
        // Stored labels get an extra retain so the members outlive nothing they point to before
        // the destructor releases them.
        if (entry.stored != nullptr) {
            *entry.stored = label;
            label->retain();
            item->addChild(label, 1);
        } else {
            item->addChild(label, 10);
        }
        items->addObject(item);
    }
    updatePartialUndoLabel();
    mMenu = CCMenu::menuWithItemArray(items);
    items->release();
    // Negative padding overlaps neighbouring buttons by 3 points.
    mMenu->alignItemsVerticallyWithPadding(-3.0f);
    addChild(mMenu);

    runAction(CCFadeIn::actionWithDuration(0.15f));

    mFade = retainedFullScreenFade();
    // At z -10 the fade lies beneath the menu.
    addChild(mFade, -10);
}

SettingsLayer::~SettingsLayer() {
    ccSafeRelease(mSoundLabel);
    ccSafeRelease(mPartialUndoLabel);
    if (mFade != nullptr) {
        mFade->removeFromParentAndCleanup(true);
        ccSafeRelease(mFade);
    }
}

void SettingsLayer::onEnter() {
    enterWithTouches(this, this, 0);
}

void SettingsLayer::onExit() {
    exitWithTouches(this, this);
}

bool SettingsLayer::ccTouchBegan(CCTouch* /*touch*/, CCEvent* /*event*/) {
    return true;
}

void SettingsLayer::ccTouchMoved(CCTouch* /*touch*/, CCEvent* /*event*/) {}
void SettingsLayer::ccTouchEnded(CCTouch* /*touch*/, CCEvent* /*event*/) {}

void SettingsLayer::clickSound() {
    int32_t id = 0;
    // The id the call writes is not kept.
    playSoundEffect(cPushSound, &id, false);
}

void SettingsLayer::fadeAway() {
    // Set before the fade starts, so every callback ignores taps while the layer is still on
    // screen.
    mClosing = true;
    runAction(CCSequence::actionOneTwo(
        CCFadeOut::actionWithDuration(0.15f),
        CCCallFunc::actionWithTarget(this, callfunc_selector(SettingsLayer::removeSelf))));
}

void SettingsLayer::removeSelf() {
    removeFromParentAndCleanup(true);
}

void SettingsLayer::onReplay(CCObject* /*sender*/) {
    if (mClosing)
        return;
    clickSound();
    fadeAway();
    // The replay starts during the fade; the layer is removed 0.15 s later.
    if (gCurrentGame != nullptr)
        gCurrentGame->startReplay();
}

void SettingsLayer::handOver(void (GameScene::*operation)()) {
    if (mClosing)
        return;
    clickSound();
    // Looked up before removeSelf, because after it only locals may be used.
    GameScene* scene = boardScene();
    removeSelf(); // the scene's reference goes: the layer must not be used after this
    if (scene != nullptr)
        (scene->*operation)();
}

void SettingsLayer::onResign(CCObject* /*sender*/) {
    handOver(&GameScene::onResignButton);
}

void SettingsLayer::onDelete(CCObject* /*sender*/) {
    handOver(&GameScene::onDeleteButton);
}

void SettingsLayer::onRematch(CCObject* /*sender*/) {
    handOver(&GameScene::onRematchButton);
}

void SettingsLayer::onToggleSound(CCObject* /*sender*/) {
    if (mClosing)
        return;
    toggleSound();
    clickSound();
    mSoundLabel->setString(localizedCString(isSoundEnabled() ? "Sound: ON" : "Sound: OFF"));
}

void SettingsLayer::onTogglePartialUndo(CCObject* /*sender*/) {
    if (mClosing)
        return;
    // Stores the inverse of the current value; with nothing stored the first tap turns it on.
    prefSetBool(cPartialUndoKey, !partialUndoOn());
    clickSound();
    updatePartialUndoLabel();
    // Refreshes the tooltip so it follows the new setting at once.
    if (GameScene* scene = boardScene())
        scene->refreshActionPointsTooltip();
}

void SettingsLayer::updatePartialUndoLabel() {
    if (mPartialUndoLabel != nullptr)
        mPartialUndoLabel->setString(
            localizedCString(partialUndoOn() ? "Partial Undo: ON" : "Partial Undo: OFF"));
}

void SettingsLayer::onClose(CCObject* /*sender*/) {
    if (mClosing)
        return;
    clickSound();
    fadeAway();
}
