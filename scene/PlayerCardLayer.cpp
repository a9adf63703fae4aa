/*
 * Builds a modal card for one player and shows it over the game scene. The constructor picks the
 * player from the scene's game through modelPlayer. It then lays out the name, separators, avatar
 * (buildAvatar), civ line and button (buildCiv), and the reinforcements and round counters as
 * children of the retained background sprite. Finally it animates the card and a full-window fade
 * in. The cancel button calls dismiss, which animates both out and schedules removeSelf; the civ
 * button calls onTeamDetails with the civ id that buildCiv stored.
 */
#include "scene/PlayerCardLayer.h"

#include "content/FontNames.h"
#include "content/LocalizedStrings.h"
#include "content/settings/ProtoCiv.h"
#include "content/settings/SettingsManager.h"
#include "rules/game/Game.h"
#include "rules/game/Player.h"
#include "rules/grid/TileChest.h"
#include "rules/grid/TileRack.h"
#include "rules/seams/GameRecord.h"
#include "rules/seams/GameSceneInterface.h"
#include "scene/ShellServices.h"
#include "scene/views/ImagePaths.h"
#include "scene/widgets/Button.h"
#include "scene/widgets/ModalTouch.h"

#include "platform/engine/CCActionColor.h"
#include "platform/engine/CCActionEase.h"
#include "platform/engine/CCActionInterval.h"
#include "platform/engine/CCActionScale.h"
#include "platform/engine/CCCallFunc.h"
#include "platform/engine/CCDirector.h"
#include "platform/engine/CCSequence.h"
#include "platform/engine/CCSpawn.h"
#include "platform/render/CCLabelBMFont.h"
#include "platform/render/CCLabelTTF.h"
#include "platform/render/CCSprite.h"

#include <string>

using namespace cocos2d;

namespace {

// The player the card shows: the current one for the local record, else
// the other seat; null when the game does not hold it.
const Player* modelPlayer(const Game* game, bool local) {
    if (game == nullptr)
        return nullptr;
    const int32_t current = game->mCurrentPlayer;
    // Any current index other than 0 makes the other seat 0; e.g. current 1, not local, gives 0,
    // and current 0 gives 1.
    const int32_t index = local ? current : (current == 0 ? 1 : 0);
    // Rejects a negative current index and a game holding too few players, e.g. a one-player game
    // asked for the other seat.
    if (index < 0 || index >= static_cast<int32_t>(game->mPlayers.size()))
        return nullptr;
    return game->mPlayers[size_t(index)];
}

// The tiles still to play: the player's own chest (none when the chest is
// shared) and its rack.
int32_t reinforcements(const Player& player) {
    // Adds both counts, e.g. 12 tiles in the chest and 5 on the rack give 17; a missing chest or
    // rack adds nothing.
    int32_t count = 0;
    if (player.mTileChest != nullptr)
        count += player.mTileChest->getEntityCount();
    if (player.mTileRack != nullptr)
        count += player.mTileRack->getEntityCount();
    return count;
}

// A details-font caption in a box, centred, without shadow.
void addCaption(CCNode* parent, const char* text, const CCSize& box, const CCPoint& position) {
    CCLabelTTF* label = CCLabelTTF::labelWithString(text, box, CCTextAlignmentCenter,
                                                    getDetailsFontName(), 14.0f, 8.0f);
    label->setPosition(position);
    parent->addChild(label, 1);
}

// A sprite of the image at a point of the parent, at z 1.
CCSprite* addSprite(CCNode* parent, const char* image, const CCPoint& position) {
    CCSprite* sprite = CCSprite::spriteWithFile(image);
    sprite->setPosition(position);
    parent->addChild(sprite, 1);
    return sprite;
}

// A number in "number.fnt" at z 2.
CCLabelBMFont* addNumber(CCNode* parent, const std::string& text, const CCPoint& position) {
    CCLabelBMFont* label = CCLabelBMFont::labelOrEmpty(text.c_str(), "number.fnt");
    label->setPosition(position);
    parent->addChild(label, 2);
    return label;
}

// A card button with no label; the tap calls the card.
Button* addButton(CCNode* parent, const char* normal, const char* pressed, const CCPoint& position,
                  PlayerCardLayer* card, SEL_CallFunc tap, const char* sound) {
    auto* button = new Button(normal, normal, pressed, position, "", getHeaderFontName(), 16,
                              Button::defaultInsets());
    button->mTapTarget = card;
    button->mTapSelector = tap;
    button->mSound = sound;
    parent->addChild(button, 1);
    // new leaves one reference and addChild takes a second; releasing here leaves the parent as
    // sole owner, so the returned pointer lives only as long as the button stays in the parent.
    button->release();
    return button;
}

} // namespace

PlayerCardLayer::PlayerCardLayer(const PlayerRecord& record) : mPlayerName(record.mName) {
    autorelease(); // the scene it is added to owns it
    init();
    const CCSize win = CCDirector::sharedDirector()->getWinSize();
    const float w = win.width;
    const float h = win.height;
    // No scene or no game makes player null, and every use below checks it first.
    const Game* game = gGameScene != nullptr ? gGameScene->getGame() : nullptr;
    const Player* player = modelPlayer(game, record.mIsLocal);

    setContentSize(win);
    mCardBackground = CCSprite::spriteWithFile("UI/PlayerCardBackground.png");
    mCardBackground->setPosition(CCPoint(w / 2, h / 2));
    // The extra retain keeps the background until the destructor removes it; everything added to
    // bg below is placed in the background's own coordinates.
    mCardBackground->retain();
    addChild(mCardBackground, -10);
    CCSprite* bg = mCardBackground;
    const float bgWidth = bg->getContentSize().width;

    mCancelButton =
        addButton(bg, "UI_CancelButton.png", "UI_CancelButton_Pressed.png", CCPoint(188, 178), this,
                  callfunc_selector(PlayerCardLayer::dismiss), "sound/UI_PlayerCard_Dismiss.mp3");

    const DropShadowInfo nameShadow(1.0f, 1.0f, 0.85f, 0.0f, 3.0f);
    CCLabelTTF* name =
        CCLabelTTF::labelWithString(record.mName.c_str(), CCSize(130, 27), CCTextAlignmentCenter,
                                    getDetailsFontName(), 26.0f, 12.0f, &nameShadow);
    name->setPosition(CCPoint(bgWidth / 2, 182));
    bg->addChild(name, 1);

    addSprite(bg, "HelpTooltip_Separator.png", CCPoint(bgWidth / 2, 166));
    addSprite(bg, "HelpTooltip_Separator.png", CCPoint(bgWidth / 2, 70));

    // -1 stands for a player the game does not hold, which buildAvatar draws unflipped and without
    // colour.
    buildAvatar(record, player != nullptr ? player->mIndex : -1);
    buildCiv(record);

    addSprite(bg, "Chest01.png", CCPoint(30, 27))->setScale(0.75f);
    addSprite(bg, "UI/PlayerCardNumberBox.png", CCPoint(70, 27));
    // Without a player the label gets an empty string, not 0.
    mReinforcements =
        addNumber(bg, player != nullptr ? std::to_string(reinforcements(*player)) : std::string(),
                  CCPoint(70, 27));
    addCaption(bg, localizedCString("Reinforcements:"), CCSize(84, 18), CCPoint(70, 55));

    addSprite(bg, "UI/RoundIcon.png", CCPoint(135, 27));
    addSprite(bg, "UI/PlayerCardNumberBox.png", CCPoint(170, 27));
    mRound = addNumber(bg, game != nullptr ? std::to_string(game->mTurnCount) : std::string(),
                       CCPoint(170, 27));
    addCaption(bg, localizedCString("Round #:"), CCSize(68, 18), CCPoint(170, 55));

    // At z -11 the fade sits under the background at -10, and it takes 0.25 s against the card's
    // 0.15 s.
    mFade = retainedFullScreenFade();
    mFade->runAction(CCFadeIn::actionWithDuration(0.25f));
    addChild(mFade, -11);

    // The card starts at 75% size and transparent, then grows to full size while fading in over
    // 0.15 s, both eased out at rate 2.
    bg->setScale(0.75f);
    bg->setOpacity(0);
    bg->runAction(CCSpawn::actionOneTwo(
        CCEaseOut::actionWithAction(CCScaleTo::actionWithDuration(0.15f, 1.0f), 2.0f),
        CCEaseOut::actionWithAction(CCFadeIn::actionWithDuration(0.15f), 2.0f)));
}

void PlayerCardLayer::buildAvatar(const PlayerRecord& record, int32_t playerIndex) {
    mAvatar = addSprite(mCardBackground, record.mAvatar.c_str(), CCPoint(57, 118));
    mAvatar->setScale(0.7f);
    // Seat 1 draws the avatar mirrored; seat 0 and a missing player (-1) draw it as is.
    const bool flipped = playerIndex == 1;
    mAvatar->setFlipX(flipped);
    std::string colourPath;
    // The tint needs a known seat and a separate colour image for this avatar; otherwise the
    // avatar stays plain.
    if (playerIndex < 0 || !findColorImagePath(record.mAvatar, colourPath))
        return;
    const SettingsManager& settings = SettingsManager::instance();
    // Seat 0 takes the home entry for the record's colour, every other seat the away entry.
    const PlayerColor* colour = playerIndex == 0 ? settings.getHomeColor(record.mColor)
                                                 : settings.getAwayColor(record.mColor);
    if (colour == nullptr)
        return;
    CCSprite* layer = CCSprite::spriteWithFile(colourPath);
    const CCSize size = mAvatar->getContentSize();
    // Centred in the avatar's own coordinates and flipped like it, so the colour layer lines up
    // with the avatar and shares its 0.7 scale as its child.
    layer->setPosition(CCPoint(size.width / 2, size.height / 2));
    layer->setColor(ccc3(colour->mRed, colour->mGreen, colour->mBlue));
    layer->setFlipX(flipped);
    mAvatar->addChild(layer);
}

void PlayerCardLayer::buildCiv(const PlayerRecord& record) {
    const SettingsManager& settings = SettingsManager::instance();
    // A failed lookup leaves -1, which also makes onTeamDetails do nothing.
    if (!settings.civIDForName(record.mCivName, mCivId))
        mCivId = -1;
    const ProtoCiv* civ = mCivId >= 0 ? settings.getCiv(mCivId) : nullptr;
    if (civ == nullptr)
        return;
    std::string team;
    formatLocalized(team, "Team: %S", civ->mDisplayName);
    CCLabelTTF* label = CCLabelTTF::labelWithString(
        team.c_str(), CCSize(101, 18), CCTextAlignmentCenter, getDetailsFontName(), 14.0f, 8.0f);
    label->setPosition(CCPoint(153, 145));
    mCardBackground->addChild(label, 1);

    mCivButton = addButton(
        mCardBackground, "UI/BuyButton.png", "UI/BuyButtonPressed.png", CCPoint(152, 107), this,
        callfunc_selector(PlayerCardLayer::onTeamDetails), "sound/UI_Game_UI_Select_Generic.mp3");
    // A civ with an emblem but no card emblem shows none.
    if (!civ->mEmblemImage.empty() && !civ->mPlayerCardEmblemImage.empty())
        mCivButton->addChild(CCSprite::spriteWithFile(civ->mPlayerCardEmblemImage), 1);
}

PlayerCardLayer::~PlayerCardLayer() {
    // The background is taken off the layer before its extra reference is dropped; the fade only
    // loses the reference the constructor took.
    if (mCardBackground != nullptr) {
        mCardBackground->removeFromParentAndCleanup(true);
        ccSafeRelease(mCardBackground);
    }
    ccSafeRelease(mFade);
}

void PlayerCardLayer::onEnter() {
    // Registers the layer for touches while it is on stage; onExit undoes it, so the two must stay
    // paired.
    enterWithTouches(this, this, 0);
}

void PlayerCardLayer::onExit() {
    exitWithTouches(this, this);
}

void PlayerCardLayer::dismiss() {
    // The card shrinks to 90% over 0.15 s and fades out sooner, in 0.1 s.
    mCardBackground->runAction(CCSpawn::actionOneTwo(CCScaleTo::actionWithDuration(0.15f, 0.9f),
                                                     CCFadeOut::actionWithDuration(0.1f)));
    mFade->runAction(CCFadeTo::actionWithDuration(0.15f, 0));
    // The 0.2 s delay outlasts both 0.15 s animations, so removal, which frees the layer, comes
    // after they end.
    runAction(CCSequence::actionOneTwo(
        CCDelayTime::actionWithDuration(0.2f),
        CCCallFunc::actionWithTarget(this, callfunc_selector(PlayerCardLayer::removeSelf))));
}

void PlayerCardLayer::removeSelf() {
    removeFromParentAndCleanup(true);
}

void PlayerCardLayer::onTeamDetails() {
    if (mCivId >= 0)
        shellServices().showTeamDetailsFromBoard(mCivId);
}

bool PlayerCardLayer::ccTouchBegan(CCTouch* /*touch*/, CCEvent* /*event*/) {
    // Returning true claims each touch that reaches the layer, so nothing beneath the card reacts
    // to it.
    return true;
}

void PlayerCardLayer::ccTouchMoved(CCTouch* /*touch*/, CCEvent* /*event*/) {}
void PlayerCardLayer::ccTouchEnded(CCTouch* /*touch*/, CCEvent* /*event*/) {}
