// The heads-up display that init builds once, before a game is bound; it is
// placed from the window size at that moment and mostly starts hidden.

#include "scene/GameScene.h"

#include "scene/sound/SoundPlayback.h"
#include "scene/views/ImagePaths.h"
#include "scene/widgets/Button.h"

#include "content/BConfig.h"
#include "content/FontNames.h"
#include "content/LocalizedStrings.h"
#include "content/Preferences.h"
#include "content/RegisteredOptions.h"
#include "content/settings/SettingsManager.h"
#include "puppet/AnimState.h"
#include "puppet/PuppetInstance.h"
#include "puppet/PuppetRegistry.h"

#include "platform/engine/CCDirector.h"
#include "platform/render/CCLabelBMFont.h"
#include "platform/render/CCLabelTTF.h"
#include "platform/render/CCSprite.h"
#include "platform/render/CCSpriteFrameCache.h"
#include "platform/render/CCTexture2D.h"
#include "platform/render/CCTextureCache.h"

#include <algorithm>
#include <cstdio>

using cocos2d::CCLabelBMFont;
using cocos2d::CCPoint;
using cocos2d::CCSize;
using cocos2d::CCSprite;

namespace {

// Font for the labels of the Submit, Settings, Next Game and replay-skip buttons and for the score
// tally.
constexpr const char* cButtonFont = "ArialRoundedMTBold";
constexpr const char* cPushSound = "sound/Generic_Push_Button.mp3";

// A sprite of the image (empty when it is missing), retained.
CCSprite* retainedSprite(const std::string& file) {
    // Each caller gets one extra reference, so the sprite outlives removal from its parent.
    CCSprite* sprite = CCSprite::spriteWithFile(file);
    sprite->retain();
    return sprite;
}

// A turn button the scene holds: added at its z, hidden and enabled.
void addHiddenButton(cocos2d::CCNode* scene, Button* button, int z) {
    // The button is added, enabled and set to its released look, but stays hidden until the game
    // shows it.
    scene->addChild(button, z);
    button->setEnabled(true);
    button->showReleased();
    button->setIsVisible(false);
}

} // namespace

// Builds the HUD from the window size at this moment. If gGameScene is already set, init only
// prints a message and replaces it.
bool GameScene::init() {
    if (!CCLayer::init())
        return false;
    if (gGameScene != nullptr)
        std::printf("**> gGameScene not NULL! Bad.\n");
    gGameScene = this;
    setSoundSceneNode(this);

    const CCSize win = cocos2d::CCDirector::sharedDirector()->getWinSize();
    // buildGems adds its gems to mActionPointsButton, so buildButtons must run first.
    buildButtons(win.width, win.height);
    buildBanners(win.width, win.height);
    buildFlyouts();
    buildGems();
    buildReticleFrames();

    // At scale 100 and opacity 0, the flash covers the whole window and stays invisible until its
    // opacity is raised.
    mResetFlash = retainedSprite("ResetFlash.png");
    mResetFlash->setPosition(CCPoint(win.width * 0.5f, win.height * 0.5f));
    mResetFlash->setScale(100.0f);
    mResetFlash->setOpacity(0);
    addChild(mResetFlash, cResetFlashZOrder);

    mReplayBar = retainedSprite("Replay_ReplayBar.png");
    mReplayBar->setPosition(CCPoint(245, 25));
    mReplayBar->setIsVisible(false);
    addChild(mReplayBar, 1000);

    // The skip button calls the same onActionPointsTap handler as the action-points button.
    mReplaySkipButton =
        new Button("UI_FFButton.png", "UI_FFButton.png", "UI_FFButton_Pressed.png", CCPoint(76, 26),
                   "", cButtonFont, 14, Button::insets(0, 0, 0, 0));
    mReplaySkipButton->mSound = cPushSound;
    mReplaySkipButton->mTapTarget = this;
    mReplaySkipButton->mTapSelector = callfunc_selector(GameScene::onActionPointsTap);
    mReplaySkipButton->setIsVisible(false);
    addChild(mReplaySkipButton, 1);

    // The tally starts left of the top centre; placeScoreTally later moves it.
    mScoreTallyBackground = retainedSprite("ScoreTallyBG.png");
    mScoreTallyBackground->setPosition(CCPoint(win.width * 0.5f - 112.0f, win.height - 30.0f));
    mScoreTallyBackground->setOpacity(0);
    addChild(mScoreTallyBackground, 1);
    // The label is sized from the "+99" text and is retained like the sprites.
    mScoreTallyLabel = cocos2d::CCLabelTTF::labelWithString(
        "+99", CCSize(40, 20), cocos2d::CCTextAlignmentCenter, cButtonFont, 14.0f);
    mScoreTallyLabel->retain();
    mScoreTallyLabel->setColor(cocos2d::ccc3(255, 255, 127));
    const CCSize tally = mScoreTallyBackground->getContentSize();
    // Centred in the background's own coordinates, because it is the background's child.
    mScoreTallyLabel->setPosition(CCPoint(tally.width * 0.5f, tally.height * 0.5f));
    mScoreTallyBackground->addChild(mScoreTallyLabel, 1);
    // Hidden until a score of the turn counts (onScoreFlyoutDone).
    mScoreTallyBackground->setIsVisible(false);

    // addImage may return null, so each texture is retained only when present.
    cocos2d::CCTextureCache* textures = cocos2d::CCTextureCache::sharedTextureCache();
    mHealthGreenTexture = textures->addImage("HP_Green.png");
    if (mHealthGreenTexture != nullptr)
        mHealthGreenTexture->retain();
    mHealthRedTexture = textures->addImage("HP_Red.png");
    if (mHealthRedTexture != nullptr)
        mHealthRedTexture->retain();

    buildTestPuppet();
    // Both members start at -1.
    mPendingPuzzle = {-1, -1};
    return true;
}

// Submit and Next Game share the bottom-right spot (w - 41, 25), and Rematch sits 40 points above
// them unless the top band is compact.
void GameScene::buildButtons(float w, float h) {
    mSubmitButton =
        new Button("UI_SubmitButton.png", "UI_SubmitButtonDis.png", "UI_SubmitButton_Pressed.png",
                   CCPoint(w - 41, 25), "", cButtonFont, 14, Button::insets(0, 0, 0, 0));
    mSubmitButton->mHitScale = 0.5f;
    mSubmitButton->mSound = "sound/UI_Front_End_Begin_Battle.mp3";
    mSubmitButton->mTapTarget = this;
    mSubmitButton->mTapSelector = callfunc_selector(GameScene::onSubmitButton);
    mSubmitButton->setTooltip(
        "UI/Avatars/Avatar_Submit.png", localizedCString("Submit Turn"),
        localizedCString("Tap this when you are ready to confirm your turn and send it to "
                         "your opponent."));
    addHiddenButton(this, mSubmitButton, 1);
    // The overlay copies Submit's position and draws above it, at z 5 against the button's 1.
    mSubmitOverlay = retainedSprite("UI_SubmitButtonOverlay.png");
    mSubmitOverlay->setPosition(mSubmitButton->getPosition());
    mSubmitOverlay->setIsVisible(false);
    addChild(mSubmitOverlay, 5);

    mSettingsButton = new Button("UI_SettingsButton.png", "UI_SettingsButton.png",
                                 "UI_SettingsButton_Pressed.png", CCPoint(64, h - 18), "",
                                 cButtonFont, 14, Button::insets(0, 0, 0, 0));
    // Shrinks the button to one point under the band height: with a band of 30 and art 40 tall,
    // the scale is 29/40 = 0.725. The button is never enlarged.
    if (compactTopBand()) {
        // Within the thin band, clear of a unit on the board's corner square.
        const float height = mSettingsButton->getSprite()->getContentSize().height;
        if (height > cCompactBandHeight - 1.0f)
            mSettingsButton->setScale((cCompactBandHeight - 1.0f) / height);
        mSettingsButton->setPosition(CCPoint(64, h - cCompactBandHeight / 2));
    }
    mSettingsButton->mHitScale = 0.5f;
    mSettingsButton->mSound = cPushSound;
    mSettingsButton->mTapTarget = this;
    mSettingsButton->mTapSelector = callfunc_selector(GameScene::onSettingsButton);
    mSettingsButton->setTooltip(
        "UI/Avatars/Avatar_Settings.png", localizedCString("Settings"),
        localizedCString("Tap to open a menu with various in-game options."));
    // Unlike the turn buttons, Settings is added visible.
    addChild(mSettingsButton, 1);

    const cocos2d::ccColor3B labelColor = cocos2d::ccc3(210, 220, 210);
    mRematchButton =
        new Button("UI/RematchButton.png", "UI/RematchButton.png", "UI/RematchButton_Pressed.png",
                   CCPoint(w - 41, 65), localizedCString("Rematch"), getHeaderFontName(), 32,
                   Button::insets(1, 4, 1, 4));
    mRematchButton->mSound = cPushSound;
    mRematchButton->mTapTarget = this;
    mRematchButton->mTapSelector = callfunc_selector(GameScene::onRematchButton);
    if (cocos2d::CCLabelTTF* label = mRematchButton->getLabel())
        label->setColor(labelColor);
    if (compactTopBand()) {
        // Above Submit the board's front row reaches down to the bottom
        // strip here: Rematch stands in the thin top band instead, across
        // from Settings and as tall as it, clear of the banners.
        const float height = mRematchButton->getSprite()->getContentSize().height;
        if (height > cCompactBandHeight - 1.0f)
            mRematchButton->setScale((cCompactBandHeight - 1.0f) / height);
        mRematchButton->setPosition(CCPoint(w - 64, h - cCompactBandHeight / 2));
    }
    addHiddenButton(this, mRematchButton, 1001);
    mRematchOverlay = retainedSprite("RematchButton01Overlay.png");
    mRematchOverlay->setPosition(mRematchButton->getPosition());
    // The overlay copies Rematch's scale so it still fits after the compact-band shrink.
    mRematchOverlay->setScale(mRematchButton->getScale());
    mRematchOverlay->setIsVisible(false);
    addChild(mRematchOverlay, 1002);

    mNextGameButton = new Button("UI/NextGameButton.png", "UI/NextGameButton.png",
                                 "UI/NextGameButton_Pressed.png", CCPoint(w - 41, 25),
                                 localizedCString("Next\nGame"), getHeaderFontName(), 32,
                                 Button::insets(4, 7, 4, 7));
    mNextGameButton->mSound = cPushSound;
    mNextGameButton->mTapTarget = this;
    mNextGameButton->mTapSelector = callfunc_selector(GameScene::onNextGameButton);
    if (cocos2d::CCLabelTTF* label = mNextGameButton->getLabel())
        label->setColor(labelColor);
    addHiddenButton(this, mNextGameButton, 1001);

    // Starts with no next game, and its status marked not ok.
    mNextGameId = -1;
    mNextGameStatusOk = false;

    // This button has no image of its own; the gems and the arrow are added as its children.
    mActionPointsButton = new Button(CCPoint(75, 26));
    mActionPointsButton->mSound = cPushSound;
    mActionPointsButton->mTapTarget = this;
    mActionPointsButton->mTapSelector = callfunc_selector(GameScene::onActionPointsTap);
    mActionPointsButton->mHoldTarget = this;
    mActionPointsButton->mHoldSelector = callfunc_selector(GameScene::onActionPointsHeld);
    // Called only after the button exists, because the refresh returns early while it is null.
    refreshActionPointsTooltip();
    addChild(mActionPointsButton, 1);
    mActionPointsArrow = retainedSprite("ActionPoints_Arrow.png");
    mActionPointsArrow->setPosition(CCPoint(-16.0f, 2.5f));
    mActionPointsArrow->setOpacity(0);
    mActionPointsButton->addChild(mActionPointsArrow, 2);
}

// If the "Vellix_PartialUndo" preference cannot be read, the flag stays false and the tooltip
// describes a full reset of the turn.
void GameScene::refreshActionPointsTooltip() {
    if (mActionPointsButton == nullptr)
        return;
    bool partialUndo = false;
    if (!prefGetBool("Vellix_PartialUndo", partialUndo))
        partialUndo = false;
    mActionPointsButton->setTooltip(
        "UI/Avatars/Avatar_Undo.png", localizedCString("Action Points"),
        localizedCString(partialUndo ? "Shows how many actions you have left for this turn. Tap "
                                       "to rewind one action!"
                                     : "Shows how many actions you have left for this turn. Tap "
                                       "this to Reset your turn!"));
}

// Layout mode 2 uses the iPad art. The banners meet at the centre: the local one is anchored at
// its right edge and flipped, the opponent's at its left edge.
void GameScene::buildBanners(float w, float h) {
    const std::string image =
        layoutMode() == 2 ? "UI/PlayerBanner-iPad.png" : "UI/PlayerBanner.png";
    mLocalBanner = retainedSprite(image);
    // The smaller layouts' banners hang from the top edge (their art is as
    // tall as the thin band); the large layout's stand at h - 20.
    const float art = mLocalBanner->getContentSize().height;
    // Example with h = 320 on a compact layout: 30-tall art gives 305; art of zero height falls
    // back to the middle of the thin band.
    const float bannerY = !compactTopBand() ? h - 20.0f
                          : art > 0.0f      ? h - art / 2
                                            : h - cCompactBandHeight / 2;
    mLocalBanner->setPosition(CCPoint(w * 0.5f, bannerY));
    mLocalBanner->setAnchorPoint(CCPoint(1.0f, 0.5f));
    mLocalBanner->setFlipX(true);
    addChild(mLocalBanner, 5);
    mOpponentBanner = retainedSprite(image);
    mOpponentBanner->setPosition(CCPoint(w * 0.5f, bannerY));
    mOpponentBanner->setAnchorPoint(CCPoint(0.0f, 0.5f));
    addChild(mOpponentBanner, 5);

    std::string colorImage;
    // Without a colour image, no colour overlays are created.
    if (findColorImagePath(image, colorImage)) {
        mLocalBannerColor = retainedSprite(colorImage);
        // Anchored at (0, 0) and placed at (0, 0), each overlay covers its banner from the corner.
        // The local overlay is flipped like its banner and tinted blue; the opponent's is tinted
        // red.
        mLocalBannerColor->setAnchorPoint(CCPoint(0, 0));
        mLocalBannerColor->setPosition(CCPoint(0, 0));
        mLocalBannerColor->setFlipX(true);
        mLocalBannerColor->setColor(cocos2d::ccc3(50, 50, 235));
        mLocalBanner->addChild(mLocalBannerColor);
        mOpponentBannerColor = retainedSprite(colorImage);
        mOpponentBannerColor->setAnchorPoint(CCPoint(0, 0));
        mOpponentBannerColor->setPosition(CCPoint(0, 0));
        mOpponentBannerColor->setColor(cocos2d::ccc3(234, 50, 50));
        mOpponentBanner->addChild(mOpponentBannerColor);
    }

    mVsBadge = retainedSprite("VsBadge.png");
    mVsBadge->setPosition(CCPoint(w * 0.5f, h - 16.0f));
    if (compactTopBand()) {
        // As tall as the thin band, in its middle.
        const float badge = mVsBadge->getContentSize().height;
        // The badge only ever shrinks to the band height; it is never enlarged.
        if (badge > cCompactBandHeight)
            mVsBadge->setScale(cCompactBandHeight / badge);
        mVsBadge->setPosition(CCPoint(w * 0.5f, h - cCompactBandHeight / 2));
    }
    addChild(mVsBadge, 6);
}

// Side 0 gives x = 128 and any other side x = 353, keeping the current y; the large-layout branch
// replaces both.
void GameScene::placeScoreTally(int32_t side) {
    if (mScoreTallyBackground == nullptr)
        return;
    const CCSize win = cocos2d::CCDirector::sharedDirector()->getWinSize();
    CCPoint at(side == 0 ? 128.0f : 353.0f, mScoreTallyBackground->getPosition().y);
    // The large layout's top band has a free corner across from Settings,
    // past the end of the right banner's body (the avatars and the turn
    // markers take the banners' outer ends): the tally stands there for
    // either player, as tall as Settings. The small and medium layouts
    // never show it.
    const float height = mScoreTallyBackground->getContentSize().height;
    // The Settings button and a non-zero tally height are both required, since the height is a
    // divisor.
    if (!compactTopBand() && mSettingsButton != nullptr && height > 0.0f) {
        const CCPoint settings = mSettingsButton->getPosition();
        const float tall = mSettingsButton->getSprite()->getContentSize().height *
                           mSettingsButton->getScale();
        mScoreTallyBackground->setScale(std::min(1.0f, tall / height));
        // Mirrors Settings across the window: with a width of 1024 and Settings at x = 64, the
        // tally stands at x = 960.
        at = CCPoint(win.width - settings.x, settings.y);
    }
    mScoreTallyBackground->setPosition(at);
}

// Returns the lowest of the base value and the bottom edges of both banners and the badge: a base
// of 280 and a banner bottom at 270 give 270.
float GameScene::topBandBottom() {
    float bottom = GameSceneInterface::topBandBottom();
    for (CCSprite* part : {mLocalBanner, mOpponentBanner, mVsBadge})
        if (part != nullptr)
            bottom = std::min(bottom, part->boundingBox().origin.y);
    return bottom;
}

// Fills both pools index by index, then every score flyout. The initial text is picked by
// comparing the entry pointer: damage entries get "+300" and healing entries "-300".
void GameScene::buildFlyouts() {
    for (int32_t i = 0; i < FlyoutPool<CCLabelBMFont*>::cSize; ++i) {
        const std::pair<CCLabelBMFont**, const char*> kinds[] = {
            {&mDamageFlyouts.mEntries[size_t(i)], "damageflyout.fnt"},
            {&mHealingFlyouts.mEntries[size_t(i)], "healingflyout.fnt"}};
        for (const auto& [entry, font] : kinds) {
            CCLabelBMFont* label = CCLabelBMFont::labelOrEmpty(
                entry == &mDamageFlyouts.mEntries[size_t(i)] ? "+300" : "-300", font);
            label->retain();
            // Each label is parked at (300, 300), hidden and transparent, until it is used.
            label->setPosition(CCPoint(300, 300));
            label->setOpacity(0);
            label->setScale(0.6f);
            label->setIsVisible(false);
            addChild(label, cFlyoutZOrder);
            *entry = label;
        }
    }
    for (ScoreFlyout*& flyout : mScoreFlyouts.mEntries) {
        // Each flyout is a heap-allocated holder for a retained sprite and a label child placed at
        // the sprite's right edge.
        flyout = new ScoreFlyout();
        flyout->mSprite = retainedSprite("ScoreTile_Effect.png");
        flyout->mSprite->setPosition(CCPoint(300, 300));
        flyout->mSprite->setAnchorPoint(CCPoint(0.75f, 0.5f));
        flyout->mSprite->setOpacity(0);
        flyout->mSprite->setIsVisible(false);
        addChild(flyout->mSprite, cFlyoutZOrder);
        flyout->mLabel = CCLabelBMFont::labelOrEmpty("x1", "scoreflyout.fnt");
        flyout->mLabel->setPosition(CCPoint(flyout->mSprite->getContentSize().width,
                                            flyout->mLabel->getContentSize().height * 0.5f));
        flyout->mSprite->addChild(flyout->mLabel);
    }
    // All three pools start at their first entry.
    mDamageFlyouts.mIndex = 0;
    mHealingFlyouts.mIndex = 0;
    mScoreFlyouts.mIndex = 0;
}

// Adds one gem per action point from SettingsManager. The angle is -91 - 72·i, so gem 0 sits at
// -91 and gem 1 at -163.
void GameScene::buildGems() {
    const int32_t count = SettingsManager::instance().mActionPointsPerTurn;
    for (int32_t i = 0; i < count; ++i) {
        CCSprite* gem = retainedSprite("ActionPoints_Gem.png");
        gem->setAnchorPoint(CCPoint(0, 0));
        gem->setPosition(CCPoint(0, 0));
        gem->setRotation(-91.0f - 72.0f * float(i));
        mActionPointsButton->addChild(gem, 3);
        mActionPointGems.push_back(gem);
    }
}

// The loop runs over mReticleFrames and reads cFrames at the same index, so each frame slot is
// paired with the image and cache name at that position.
void GameScene::buildReticleFrames() {
    static constexpr std::pair<const char*, const char*> cFrames[] = {
        {"AttackReticle.png", "attackReticle"},
        {"AttackReticle2.png", "attackReticle2"},
        {"NO_Symbol.png", "attackBlockedReticle"},
        {"HealReticle.png", "healReticle"},
        {"AllyReticle01_OutsideRing.png", "abilityReticle"}};
    for (size_t i = 0; i < mReticleFrames.size(); ++i) {
        cocos2d::CCTexture2D* texture =
            cocos2d::CCTextureCache::sharedTextureCache()->addImage(cFrames[i].first);
        if (texture == nullptr)
            continue; // a missing image registers no frame
        const CCSize size = texture->getContentSize();
        cocos2d::CCSpriteFrame* frame = cocos2d::CCSpriteFrame::frameWithTexture(
            texture, cocos2d::CCRect(0, 0, size.width, size.height));
        // The frame is retained and also registered in the shared sprite-frame cache under its
        // name.
        frame->retain();
        mReticleFrames[i] = frame;
        cocos2d::CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(frame,
                                                                              cFrames[i].second);
    }
}

// Does nothing unless the test-puppet option is set; the puppet is then placed at (100, 100) above
// most of the HUD.
void GameScene::buildTestPuppet() {
    const BConfig& config = BConfig::instance();
    if (!config.isSetById(cOptTestPuppet))
        return;
    const int32_t index = PuppetRegistry::loadPuppet(config.stringById(cOptTestPuppet, ""));
    PuppetInstance* puppet = PuppetInstance::create(index, cocos2d::ccc3(255, 255, 255));
    int32_t state = 0;
    if (config.isSetById(cOptTestPuppetAnim))
        state = animStateFromName(config.stringById(cOptTestPuppetAnim, ""));
    // A negative result from animStateFromName falls back to state 0.
    if (state < 0)
        state = 0;
    puppet->playAnimation(state, 0.0f, true, PuppetInstance::cDefaultBlend);
    puppet->setPosition(CCPoint(100, 100));
    addChild(puppet, 1000);
}
