// The end of a match: the full-screen effect of victory, challenge or
// tutorial completion, or defeat, with its text puppet, the taunt award of
// the game and the units cheering or slumping.

#include "scene/GameScene.h"

#include "scene/EntityView.h"
#include "scene/widgets/HeaderTextStyle.h"

#include "content/BConfig.h"
#include "content/FontNames.h"
#include "content/LocalizedStrings.h"
#include "content/RegisteredOptions.h"
#include "content/XMLHelper.h"
#include "content/protos/ProtoEntity.h"
#include "puppet/PuppetAnimAction.h"
#include "puppet/PuppetInstance.h"
#include "puppet/PuppetRegistry.h"
#include "rules/core/EntityState.h"
#include "rules/core/RNG.h"
#include "rules/entity/AnimStateIds.h"
#include "rules/entity/Entity.h"
#include "rules/game/Game.h"
#include "rules/game/Player.h"
#include "rules/grid/GameBoard.h"
#include "rules/grid/TileRack.h"

#include "platform/audio/SimpleAudioEngine.h"
#include "platform/engine/CCActionColor.h"
#include "platform/engine/CCActionEase.h"
#include "platform/engine/CCActionInterval.h"
#include "platform/engine/CCActionScale.h"
#include "platform/engine/CCDirector.h"
#include "platform/engine/CCSequence.h"
#include "platform/engine/CCSpawn.h"
#include "platform/render/CCLabelBMFont.h"
#include "platform/render/CCLabelTTF.h"

#include <string>
#include <vector>

using namespace cocos2d;

namespace {

// Animation state that every reacting unit owned by the winning side plays in
// showEndOfGameSummary; the other reacting units play the state their entity resolves from
// cAnimStateDefeated.
constexpr int32_t cAnimCheer = 41;
// Only entities whose proto has this mType, and which are not victory units, knocked out or dead,
// react at the end of a match.
constexpr int32_t cUnitKind = 0;
// Z of the effect puppet within the scene; Rematch and Next Game sit at 1001 and the Rematch
// overlay at 1002, so all three draw above it.
constexpr int cEffectZOrder = 1000;
constexpr int cEffectTextZOrder = 10;
constexpr int cAwardZOrder = 11000;

// Pairs an attachment name with the config option that may override its texture; loadTextEffect
// registers one attachment per entry.
struct TextEffect {
    const char* mName;
    int32_t mOption; // the option naming its texture
};
constexpr TextEffect cTextEffects[] = {
    {"VictoryFX_TextProgrammaticChallenge", cOptShortVictoryTexture},
    {"VictoryFX_TextProgrammatic", cOptLongVictoryTexture},
    {"DefeatedFX_DefeatedTextProgrammatic", cOptDefeatTexture},
};

// Returns the fallback unless getInt writes the option's value into the local copy.
int32_t intOption(int32_t id, int32_t fallback) {
    int32_t value = fallback;
    BConfig::instance().getInt(id, value);
    return value;
}

// The award's text as a label: styled text under "OnlyUseTTF", else the
// notice font.
CCNode* awardLabel(const std::string& text) {
    // With "OnlyUseTTF" set, the label is a 480 by 200 centred TTF box with the header shadow and
    // outline; otherwise it is a bitmap-font label tinted cyan.
    if (BConfig::instance().isSetById(cOptOnlyUseTTF)) {
        const DropShadowInfo shadow = headerTextShadow();
        const OutlineFillInfo outline = headerTextOutline(
            ccc4(195, 255, 255, 255), ccc4(155, 235, 235, 255), ccc4(125, 214, 214, 255));
        return CCLabelTTF::labelWithString(text.c_str(), CCSize(480, 200), CCTextAlignmentCenter,
                                           getHeaderFontName(), 30.0f, 16.0f, &shadow, &outline);
    }
    CCLabelBMFont* label = CCLabelBMFont::labelOrEmpty(text.c_str(), "BigNotify.fnt");
    label->setColor(ccc3(155, 255, 255));
    return label;
}

} // namespace

// Builds an in-memory Attachment element with name and textureName attributes for each table entry
// and hands it to PuppetRegistry::loadAttachment; playEndOfGameEffect calls this every time, so
// each call registers all the attachments again.
void GameScene::loadTextEffect() {
    for (const TextEffect& effect : cTextEffects) {
        // An option set without a value names the attachment itself.
        std::string texture = BConfig::instance().stringById(effect.mOption, effect.mName);
        if (texture.empty())
            texture = effect.mName;
        XMLHelper xml;
        rapidxml::xml_document<char>& document = xml.document();
        // The name attribute points at the static string in the table, but the texture is copied
        // into the document's pool with its terminator (size + 1), because the local std::string
        // is destroyed at the end of each iteration.
        XmlNode* element = document.allocate_node(rapidxml::node_element, "Attachment");
        element->append_attribute(document.allocate_attribute("name", effect.mName));
        element->append_attribute(document.allocate_attribute(
            "textureName", document.allocate_string(texture.c_str(), texture.size() + 1)));
        // The XMLHelper, and with it the element, lives only until the end of this iteration, so
        // the element is valid for the duration of this call.
        PuppetRegistry::loadAttachment(effect.mName, element);
    }
}

// Picks the effect and its text puppet: a tutorial outranks a challenge, and both matter only on
// victory, so victory=false with tutorial=true still gives the Defeated pair.
void GameScene::playEndOfGameEffect(bool victory, bool challenge, bool tutorial) {
    loadTextEffect();
    const char* effect = "Effects/Defeated01";
    const char* text = "Effects/DefeatedTextProgrammatic";
    if (victory && tutorial) {
        effect = "Effects/TutorialEnd01";
        text = "Effects/TutorialEndTextProgrammatic";
    } else if (victory && challenge) {
        effect = "Effects/VictoryChallenge01";
        text = "Effects/VictoryTextProgrammaticChallenge";
    } else if (victory) {
        effect = "Effects/Victory01";
        text = "Effects/VictoryTextProgrammatic";
    }
    // Returning here leaves any earlier effect in place, because dropEndOfGameEffect has not run
    // yet.
    const int32_t effectIndex = PuppetRegistry::loadPuppet(effect);
    if (effectIndex < 0)
        return; // no effect: the summary still makes the units react
    // Dropping before creating keeps repeated calls from stacking two effects in the scene.
    dropEndOfGameEffect();
    // Both are held by their parents: the effect by the scene, the text by
    // the effect.
    mEndEffectPuppet = PuppetInstance::create(effectIndex, ccc3(255, 255, 255));
    // The text is optional, but showEndOfGameSummary shows and plays the effect only when both
    // exist, so an effect without text stays hidden.
    const int32_t textIndex = PuppetRegistry::loadPuppet(text);
    if (textIndex >= 0)
        mEndEffectText = PuppetInstance::create(textIndex, ccc3(255, 255, 255));
    const CCSize win = CCDirector::sharedDirector()->getWinSize();
    mEndEffectPuppet->setPosition(CCPoint(win.width * 0.5f, win.height * 0.5f));
    if (mEndEffectText != nullptr)
        mEndEffectPuppet->addChild(mEndEffectText, cEffectTextZOrder);
    // Stays hidden until showEndOfGameSummary makes it visible and starts both animations.
    mEndEffectPuppet->setIsVisible(false);
    addChild(mEndEffectPuppet, cEffectZOrder);
}

// Removing the effect also removes its children, the text and any award label; both fields are
// cleared so the null checks elsewhere see no effect.
void GameScene::dropEndOfGameEffect() {
    if (mEndEffectPuppet != nullptr)
        mEndEffectPuppet->removeFromParentAndCleanup(true);
    mEndEffectPuppet = nullptr;
    mEndEffectText = nullptr;
}

// Needs a game with a current player. The order is: stop the music, build the effect if there is
// none, play it, add the award, then make the units react.
void GameScene::showEndOfGameSummary(bool victory, bool tutorial) {
    Game* game = mGame;
    const Player* current = game != nullptr ? game->getCurrentPlayer() : nullptr;
    if (current == nullptr)
        return;
    // A puzzle needs both a category and an index of at least zero; category 2 with index -1 is
    // not a puzzle. The puzzle flag is passed on as the challenge flag.
    const bool puzzle = game->mPuzzleCategory >= 0 && game->mPuzzleIndex >= 0;
    if (BConfig::instance().isSetById(cOptSound))
        CocosDenshion::SimpleAudioEngine::sharedEngine()->stopBackgroundMusic(false);
    // An effect built earlier, possibly with other flags, is reused as it is.
    if (mEndEffectPuppet == nullptr)
        playEndOfGameEffect(victory, puzzle, tutorial);
    if (mEndEffectPuppet != nullptr && mEndEffectText != nullptr) {
        // Stopping the effect's running actions first means a second summary restarts the
        // animation from its beginning.
        mEndEffectPuppet->stopAllActions();
        mEndEffectPuppet->setIsVisible(true);
        // Each puppet plays cAnimStatePlay once and then goes idle; each puppet is passed as the
        // target of its own action.
        for (PuppetInstance* puppet : {mEndEffectPuppet, mEndEffectText})
            puppet->runAction(PuppetAnimAction::actionWithAnim(cAnimStatePlay, false, 0.0f, -1.0f,
                                                               cAnimStateIdle, 0.0f, puppet));
    }

    // The taunt award of a counted game played online (a hot-seat game
    // earns none); its label needs the effect.
    if (game->mTurnCount >= intOption(cOptMinTurnsForCountedWin, 6) && !puzzle && !isHotSeat() &&
        mEndEffectPuppet != nullptr) {
        // Defaults: 2 taunts for a win and 1 for a loss.
        const int32_t count = victory ? intOption(cOptTauntRewardForWinning, 2)
                                      : intOption(cOptTauntRewardForLosing, 1);
        std::string text;
        // The singular string is used only for exactly 1; the count is passed to both forms.
        if (count == 1)
            formatLocalized(text, "You were awarded 1 taunt!", count);
        else
            formatLocalized(text, "You were awarded %d taunts!", count);
        CCNode* label = awardLabel(text);
        // Only a label that supports the RGBA protocol starts transparent, ready for the fade-in.
        if (CCRGBAProtocol* rgba = ccRGBAProtocolOf(label))
            rgba->setOpacity(0);
        // Because the label is a child of the effect, (0, 100) means 100 points above the effect's
        // centre, which is the middle of the window.
        label->setPosition(CCPoint(0, 100));
        label->setScale(0.5f);
        // After a 3.5 s pause, the label fades in over 0.25 s while it springs from half size to
        // full size over 0.7 s; the spawn ends when the longer action ends.
        label->runAction(CCSequence::actions(
            CCDelayTime::actionWithDuration(3.5f),
            CCSpawn::actions(CCFadeIn::actionWithDuration(0.25f),
                             CCEaseElasticOut::actionWithAction(
                                 CCScaleTo::actionWithDuration(0.7f, 1.0f), 0.2f))));
        mEndEffectPuppet->addChild(label, cAwardZOrder);
    }

    // The units of the board and of the current player's rack react.
    const int32_t winner = victory ? game->mCurrentPlayer : (game->mCurrentPlayer == 0 ? 1 : 0);
    // Slots are collected from the board first and then from the current player's rack; a negative
    // id yields no entity and is skipped.
    std::vector<int32_t> ids;
    for (const EntityGrid* grid : {static_cast<const EntityGrid*>(game->mGameBoard),
                                   static_cast<const EntityGrid*>(current->mTileRack)})
        if (grid != nullptr)
            ids.insert(ids.end(), grid->getSlots().begin(), grid->getSlots().end());
    for (int32_t id : ids) {
        Entity* entity = id >= 0 ? game->getEntity(id) : nullptr;
        auto* view =
            entity != nullptr ? dynamic_cast<EntityView*>(entity->getEntityLink()) : nullptr;
        PuppetInstance* puppet = view != nullptr ? view->puppet() : nullptr;
        const ProtoEntity* proto = entity != nullptr ? entity->getProto() : nullptr;
        if (puppet == nullptr || proto == nullptr || proto->mType != cUnitKind ||
            proto->mVictoryUnit || entity->mState == cStateKnockedOut ||
            entity->mState == cStateDead)
            continue;
        // The start position comes from the shared gRng, so each reacting unit advances that
        // generator.
        const float start = static_cast<float>(gRng.rand());
        const int32_t state = entity->mOwner == winner
                                  ? cAnimCheer
                                  : entity->resolveAnimationState(cAnimStateDefeated, false);
        // The reaction loops until another animation replaces it.
        puppet->playAnimation(state, start, true, PuppetInstance::cDefaultBlend);
    }
}
