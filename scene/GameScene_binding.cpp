// Binding a game to the scene: the player banners, the names, the puzzle's
// script and dialog layer, and the HUD parts that follow the game's health.

#include "scene/GameScene.h"

#include "scene/widgets/Button.h"
#include "scene/widgets/HealthBar.h"

#include "content/FontNames.h"
#include "content/LocalizedStrings.h"
#include "content/settings/PlayerColor.h"
#include "content/settings/ProtoCiv.h"
#include "content/settings/ProtoPuzzle.h"
#include "content/settings/SettingsManager.h"
#include "rules/core/EntityState.h"
#include "rules/entity/Entity.h"
#include "rules/game/Game.h"
#include "rules/game/Player.h"
#include "rules/links/CocosEntityLink.h"
#include "rules/seams/GameRecord.h"
#include "rules/seams/GamesList.h"
#include "rules/seams/PuzzleScript.h"

#include "platform/engine/CCActionInterval.h"
#include "platform/engine/CCCallFunc.h"
#include "platform/engine/CCDirector.h"
#include "platform/engine/CCTouchDispatcher.h"
#include "platform/render/CCLabelBMFont.h"
#include "platform/render/CCLabelTTF.h"
#include "platform/engine/CCSequence.h"
#include "platform/render/CCTextureCache.h"

#include <boost/thread/recursive_mutex.hpp>

#include <cmath>
#include <cstdio>
#include <mutex>
#include <utility>

using cocos2d::CCAction;
using cocos2d::CCCallFuncND;
using cocos2d::CCDelayTime;
using cocos2d::CCLabelTTF;
using cocos2d::CCNode;
using cocos2d::CCPoint;
using cocos2d::CCSequence;
using cocos2d::CCSize;

namespace {

int32_t gGamesViewed = 0;

// The action that changes a banner's text when its hit lands.
constexpr int cHealthTextTag = 0x4854;

// The banners' rows, from the scene's top: the health bar, the health
// number on the bar, and the player's name under the bar. The large
// layout's banners have room for the bar as tall as its art (its top 4
// below the edge) and a name 16 high. In the smaller layouts the board's
// top row, and a unit standing on it, reach up to some 20 points under the
// edge, so the rows fit the thin band there (GameScene::compactTopBand),
// inside the frame of its 20-point art (2 points at either edge): a name
// reaching onto the frame's lower edge looks cut off.
struct BannerRows {
    float barTop;
    float barHeight;
    float nameHeight;
};
constexpr BannerRows cLargeRows{4.0f, 12.0f, 16.0f};
constexpr BannerRows cCompactRows{2.0f, 6.0f, 10.0f};

const BannerRows& bannerRows() {
    return GameScene::compactTopBand() ? cCompactRows : cLargeRows;
}

// The crossover civ's class avatars: a player of that civ showing one of
// them gets the civ's vanity layer on its units.
constexpr const char* cCrossoverClassAvatars[] = {"KX4_Knight", "KX4_Archer",  "KX4_Mage",
                                                  "KX4_Cleric", "KX4_Rogue",   "KX4_Brute",
                                                  "KX4_Ranger", "KX4_Warlock", "KX4_Engineer"};
GameScene::DialogManagerFactory gDialogManagerFactory;

// The player's share of its victory units' health; 0 without any.
float victoryHealthFraction(const Player& player) {
    const int32_t maximum = player.getVictoryMaxHealth();
    return maximum > 0 ? float(player.getVictoryHealth()) / float(maximum) : 0.0f;
}

void setColor(cocos2d::CCSprite* layer, const PlayerColor* color) {
    if (layer != nullptr && color != nullptr)
        layer->setColor(cocos2d::ccc3(color->mRed, color->mGreen, color->mBlue));
}

} // namespace

void GameScene::setDialogManagerFactory(DialogManagerFactory factory) {
    gDialogManagerFactory = std::move(factory);
}

int32_t GameScene::gamesViewed() {
    return gGamesViewed;
}

void GameScene::setGame(Game* game) {
    std::lock_guard<boost::recursive_mutex> lock(gameDataMutex());
    // The old game is forgotten before it is released: its destructor
    // unbinds a scene that still names it, which would release it again.
    if (Game* old = mGame) {
        old->releaseHold();
        mGame = nullptr;
        // A game replaced by another stops taking the touches its bind
        // registered (its views stay until it goes).
        if (old != game)
            cocos2d::CCTouchDispatcher::sharedDispatcher()->removeDelegate(old);
        old->release();
    }
    if (gGameScene != nullptr)
        if (auto* current = dynamic_cast<GameScene*>(gGameScene))
            current->clearEffects();
    if (game == nullptr)
        return;
    ++gGamesViewed;
    std::printf("GameScene::setGame -- gameID: %lld (total games viewed: %d)\n",
                static_cast<long long>(game->mGameID), gGamesViewed);
    mGame = game;
    game->retain();
    buildPlayerBanner();

    const SettingsManager& settings = SettingsManager::instance();
    const int32_t local = game->mCurrentPlayer;
    const Player* localPlayer = game->getPlayer(local);
    const Player* otherPlayer = game->getPlayer(local == 0 ? 1 : 0);
    ProtoCiv* localCiv = localPlayer != nullptr ? settings.getCiv(localPlayer->mCivId) : nullptr;
    ProtoCiv* otherCiv = otherPlayer != nullptr ? settings.getCiv(otherPlayer->mCivId) : nullptr;
    if (localCiv != nullptr) {
        loadSpriteSheet(localCiv);
        if (otherCiv != nullptr && otherCiv->mId != localCiv->mId)
            loadSpriteSheet(otherCiv);
    }
    chooseAvatar(0);
    chooseAvatar(1);
    game->linkAt(CCPoint(0, 0), true);

    if (game->isLocalGame()) {
        mLocalNameLabel->setString(localizedCString("You"));
        mOpponentNameLabel->setString(localizedCString("Opponent"));
        startPuzzleScript();
    } else {
        const GameRecord* record = gamesList().findGame(game->mGameID);
        if (record == nullptr)
            return; // no names, refresh, final placement nor replay
        const int32_t i = record->findPlayerIndex(gamesList().getNickname());
        if (const PlayerRecord* opponent = record->getPlayer(i == 0 ? 1 : 0))
            mOpponentNameLabel->setString(opponent->mName.c_str());
        if (const PlayerRecord* self = record->getPlayer(i))
            mLocalNameLabel->setString(self->mName.c_str());
    }

    if (localCiv != nullptr && mLocalProfileButton != nullptr)
        mLocalProfileButton->mSound = localCiv->mPlayerCardOpenSound;
    if (otherCiv != nullptr && mOpponentProfileButton != nullptr)
        mOpponentProfileButton->mSound = otherCiv->mPlayerCardOpenSound;

    refreshPlayerHealth();
    refreshTurnButtons();
    hideTurnMarkers();
    refreshCrystalDebuffs(0.0f);
    placeScoreTally(local);
    // The views stand at the model's state; an online game rewinds them at
    // once for the replay that follows when the scene appears.
    game->finishVisualsNow();
    if (!game->isLocalGame())
        game->rewindViews();
    mJustBound = true;
    // A finished game whose local player has left play opens with its
    // end effect built.
    const GameRecord* record = game->getGameRecord();
    const PlayerRecord* self = record != nullptr ? record->getPlayer(local) : nullptr;
    if (game->mGameOver && self != nullptr && self->mStatus == cGameInactive)
        playEndOfGameEffect(game->isCurrentPlayerWinner());
}

void GameScene::startPuzzleScript() {
    if (mPuzzleDialogManager != nullptr) {
        mPuzzleDialogManager->removeFromParentAndCleanup(true);
        mPuzzleDialogManager->release();
        mPuzzleDialogManager = nullptr;
    }
    delete mPuzzleScript;
    mPuzzleScript = nullptr;
    if (mGame->mPuzzleIndex < 0)
        return;
    const ProtoPuzzle* puzzle =
        SettingsManager::instance().getPuzzle(mGame->mPuzzleCategory, mGame->mPuzzleIndex);
    if (puzzle == nullptr || puzzle->mScript == nullptr)
        return;
    if (gDialogManagerFactory) {
        mPuzzleDialogManager = gDialogManagerFactory();
        if (mPuzzleDialogManager != nullptr) {
            mPuzzleDialogManager->retain();
            if (gGameScene != nullptr)
                gGameScene->getSceneNode()->addChild(mPuzzleDialogManager, cPuzzleDialogZOrder);
        }
    }
    mPuzzleScript = createPuzzleScript(*puzzle);
    if (mPuzzleScript != nullptr)
        mPuzzleScript->start();
}

void GameScene::dropPlayerBanner() {
    auto drop = [](auto*& node) {
        if (node == nullptr)
            return;
        node->removeFromParentAndCleanup(true);
        node->release();
        node = nullptr;
    };
    drop(mLocalNameLabel);
    drop(mOpponentNameLabel);
    drop(mLocalHealthLabel);
    drop(mOpponentHealthLabel);
    drop(mLocalHealthBar);
    drop(mOpponentHealthBar);
    drop(mLocalTurnMarker);
    drop(mOpponentTurnMarker);
    drop(mLocalProfileButton);
    drop(mOpponentProfileButton);
}

void GameScene::buildPlayerBanner() {
    dropPlayerBanner(); // a scene bound again builds its banners anew
    const CCSize win = cocos2d::CCDirector::sharedDirector()->getWinSize();
    const float w = win.width;
    const float h = win.height;
    const int32_t current = mGame->mCurrentPlayer; // bound before the banners are built
    // Each element's position on player 0's side (left) and player 1's.
    auto side = [current](bool local) { return local == (current != 1) ? 0 : 1; };

    const BannerRows& rows = bannerRows();
    const cocos2d::DropShadowInfo nameShadow(1.0f, 1.0f, 0.75f, 0.0f, 1.5f);
    for (bool local : {true, false}) {
        const int s = side(local);
        auto* name = cocos2d::CCLabelTTF::labelWithString(
            local ? "You" : "?", CCSize(84, rows.nameHeight),
            s == 0 ? cocos2d::CCTextAlignmentLeft : cocos2d::CCTextAlignmentRight,
            getDetailsFontName(), rows.nameHeight, rows.nameHeight / 2, &nameShadow);
        name->retain();
        const float nameY = h - rows.barTop - rows.barHeight - rows.nameHeight / 2;
        name->setPosition(s == 0 ? CCPoint(w / 2 - 105, nameY) : CCPoint(w / 2 + 106, nameY));
        name->setAnchorPoint(s == 0 ? CCPoint(0, 0.5f) : CCPoint(1, 0.5f));
        addChild(name, 6);
        (local ? mLocalNameLabel : mOpponentNameLabel) = name;
    }
    const cocos2d::DropShadowInfo healthShadow(0.9f, 1.7f, 0.75f, 0.0f, 0.5f);
    for (bool local : {true, false}) {
        const int s = side(local);
        auto* text =
            cocos2d::CCLabelTTF::labelWithString("100%", getHeaderFontName(), 22.0f, &healthShadow);
        text->retain();
        text->setColor(cocos2d::ccc3(240, 240, 240));
        // On the bar's inner end, clear of the VS badge, scaled down to the
        // bar's height: the name below keeps its row.
        const float height = text->getContentSize().height;
        if (height > rows.barHeight)
            text->setScale(rows.barHeight / height);
        const float textY = h - rows.barTop - rows.barHeight / 2;
        text->setPosition(s == 0 ? CCPoint(w / 2 - 25, textY) : CCPoint(w / 2 + 28, textY));
        text->setAnchorPoint(s == 0 ? CCPoint(1, 0.5f) : CCPoint(0, 0.5f));
        text->setOpacity(0);
        addChild(text, 8);
        (local ? mLocalHealthLabel : mOpponentHealthLabel) = text;
    }
    cocos2d::CCTexture2D* barTexture =
        cocos2d::CCTextureCache::sharedTextureCache()->addImage("UI/Health-MainBar.png");
    for (bool local : {true, false}) {
        const int s = side(local);
        auto* bar = new HealthBar();
        bar->init(barTexture, s == 0 ? CCPoint(0, 1) : CCPoint(1, 1), s == 0 ? 2 : 3);
        bar->mShowAlways = true;
        bar->setPosition(s == 0 ? CCPoint(w / 2 - 107, h - rows.barTop)
                                : CCPoint(w / 2 + 108, h - rows.barTop));
        bar->setScaleY(rows.barHeight / cLargeRows.barHeight);
        addChild(bar, 7);
        (local ? mLocalHealthBar : mOpponentHealthBar) = bar;
    }
    for (bool local : {true, false}) {
        const int s = side(local);
        auto* marker = cocos2d::CCLabelBMFont::labelOrEmpty("x1", "BigNotify.fnt");
        marker->retain();
        marker->setPosition(s == 0 ? CCPoint(w / 2 - 130, h - 29) : CCPoint(w / 2 + 120, h - 29));
        marker->setIsVisible(false);
        addChild(marker, 6);
        (local ? mLocalTurnMarker : mOpponentTurnMarker) = marker;
    }
    buildProfileButtons(w, h, current);
    setColor(mLocalBannerColor, mGame->getHomeColor());
    setColor(mOpponentBannerColor, mGame->getAwayColor());
}

void GameScene::buildProfileButtons(float w, float h, int32_t current) {
    const GameRecord* record = mGame->getGameRecord();
    if (record == nullptr)
        return;
    const bool large = layoutMode() == 2;
    const float scale = large ? 0.375f : 0.25f;
    for (int32_t player : {0, 1}) {
        const PlayerRecord* playerRecord = record->getPlayer(player);
        if (playerRecord == nullptr || playerRecord->mAvatar.empty())
            continue;
        const char* avatar = playerRecord->mAvatar.c_str();
        // In the thin band of the smaller layouts the avatar stands in its
        // middle.
        const float y = large ? h - 25 : h - cCompactBandHeight / 2;
        const CCPoint at = player == 0 ? CCPoint(w / 2 - (large ? 131 : 123), y)
                                       : CCPoint(w / 2 + (large ? 132 : 124), y);
        auto* button = new Button(avatar, avatar, avatar, at, "", "ArialRoundedMTBold", 14,
                                  Button::insets(2, 2, 2, 2));
        button->setTooltip(
            "UI/Avatars/Avatar_FirstGame.jpg", localizedCString("Profile"),
            localizedCString("Tap this to display the player's profile information."));
        button->setScaleX(player == 0 ? scale : -scale);
        button->setScaleY(scale);
        button->applyColorOverlay(player == 0 ? mGame->getHomeColor() : mGame->getAwayColor());
        button->mTapTarget = this;
        button->mTapSelector = player == current
                                   ? callfunc_selector(GameScene::showPlayerCard)
                                   : callfunc_selector(GameScene::showOpponentPlayerCard);
        addChild(button, 6);
        (player == current ? mLocalProfileButton : mOpponentProfileButton) = button;
    }
}

void GameScene::chooseAvatar(int32_t player) {
    if (player < 0 || player >= 2)
        return;
    bool found = false;
    const ProtoCiv* crossover = SettingsManager::instance().civForName("kx4a");
    const Player* owner = mGame->getPlayer(player);
    if (crossover != nullptr && owner != nullptr && owner->mCivId == crossover->mId &&
        mGame->mPuzzleCategory == -1 && mGame->mPuzzleIndex == -1) {
        const GameRecord* record = mGame->getGameRecord();
        const PlayerRecord* playerRecord = record != nullptr ? record->getPlayer(player) : nullptr;
        const std::string avatar = playerRecord != nullptr ? playerRecord->mAvatar : "";
        for (const char* id : cCrossoverClassAvatars)
            found = found || avatar.find(id) != std::string::npos;
        std::printf("Avatar: %s, match found: %s\n", avatar.c_str(), found ? "yes" : "no");
    }
    mClassAvatar[size_t(player)] = found;
}

void GameScene::setPlayerHealthText(cocos2d::CCLabelTTF* label, int32_t player, float fraction) {
    if (label == nullptr)
        return;
    const Player* owner = mGame != nullptr ? mGame->getPlayer(player) : nullptr;
    if (owner == nullptr) {
        label->setString("");
        return;
    }
    const SettingsManager& settings = SettingsManager::instance();
    const size_t banner = label == mLocalHealthLabel ? 0 : 1;
    std::string text;
    if (settings.mUseVictoryHealthPool && owner->getVictoryMaxHealth() > 0) {
        // The model changes at the drop; the text follows the bar.
        if (fraction < 0.0f)
            fraction = mShownHealth[banner] >= 0.0f ? mShownHealth[banner]
                                                    : victoryHealthFraction(*owner);
        int32_t percent = int32_t(std::floor(100.0f * fraction + 0.5f));
        if (fraction > 0.0f && percent == 0)
            percent = 1;
        text = std::to_string(percent) + "%";
    } else {
        text =
            std::to_string(settings.mSplitTileChest ? owner->countRemainingUnits() : owner->mScore);
    }
    label->setString(text.c_str());
}

void GameScene::setPlayerHealthText(int32_t player, int32_t label, float fraction) {
    setPlayerHealthText(label == 0 ? mLocalHealthLabel : mOpponentHealthLabel, player, fraction);
}

void GameScene::setPlayerHealth(int32_t player, float fraction, bool animate, float delay) {
    if (mGame == nullptr || mGame->getPlayer(player) == nullptr)
        return;
    const bool local = player == mGame->mCurrentPlayer;
    CCLabelTTF* label = local ? mLocalHealthLabel : mOpponentHealthLabel;
    const size_t banner = local ? 0 : 1;
    if (label != nullptr) {
        // The scene runs the change: the labels' own actions are their fades.
        const int tag = cHealthTextTag + int(banner);
        stopActionByTag(tag);
        if (animate && delay > 0.0f) {
            // The text changes as the bar does, when the hit lands.
            mPendingHealth[banner] = {player, fraction};
            CCAction* change = CCSequence::actionOneTwo(
                CCDelayTime::actionWithDuration(delay),
                CCCallFuncND::actionWithTarget(
                    this, callfuncND_selector(GameScene::showPendingHealthText),
                    reinterpret_cast<void*>(banner)));
            change->setTag(tag);
            runAction(change);
        } else {
            mShownHealth[banner] = fraction;
            setPlayerHealthText(label, player, fraction);
        }
    }
    if (HealthBar* bar = local ? mLocalHealthBar : mOpponentHealthBar)
        bar->setPercentage(fraction * 100.0f, animate, delay);
}

void GameScene::showPendingHealthText(CCNode* /*scene*/, void* which) {
    const size_t banner = reinterpret_cast<size_t>(which) == 0 ? 0 : 1;
    const auto [player, fraction] = mPendingHealth[banner];
    mShownHealth[banner] = fraction;
    setPlayerHealthText(banner == 0 ? mLocalHealthLabel : mOpponentHealthLabel, player, fraction);
}

void GameScene::refreshPlayerHealth() {
    if (mGame == nullptr)
        return;
    for (int32_t player : {0, 1})
        if (const Player* owner = mGame->getPlayer(player))
            setPlayerHealth(player, victoryHealthFraction(*owner), false, 0.0f);
}

void GameScene::hideTurnMarkers() {
    if (mGame == nullptr || mGame->getCurrentPlayer() == nullptr ||
        mGame->getPlayer(mGame->mCurrentPlayer == 0 ? 1 : 0) == nullptr)
        return;
    for (cocos2d::CCNode* marker : {mLocalTurnMarker, mOpponentTurnMarker})
        if (marker != nullptr)
            marker->setIsVisible(false);
}

void GameScene::refreshCrystalDebuffs(float delay) {
    if (mGame == nullptr)
        return;
    for (int32_t player : {1, 0})
        if (mGame->getPlayer(player) != nullptr)
            setCrystalDebuffLevels(player, mGame->countUnitsOnVictoryDamageSquares(1 - player),
                                   false, delay);
}

void GameScene::setCrystalDebuffLevels(int32_t player, int32_t level, bool animate, float delay) {
    const Player* owner = mGame != nullptr ? mGame->getPlayer(player) : nullptr;
    if (owner == nullptr)
        return;
    for (int32_t id : owner->mVictoryUnitIds) {
        const Entity* unit = mGame->getEntity(id);
        CocosEntityLink* view = unit != nullptr ? unit->getEntityLink() : nullptr;
        if (view == nullptr)
            continue;
        const bool down = unit->mState == cStateKnockedOut || unit->mState == cStateDead;
        view->setCrystalDebuffLevel(down ? 0 : level, animate, delay);
    }
}
