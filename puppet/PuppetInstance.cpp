/*
 * Drives a live puppet node from creation to drawing. build makes an autoreleased instance and
 * setPuppet builds its parts through rebuild; after that the engine calls update every tick.
 * update advances the current animation time, wraps or clamps it, ages the cross-fade source,
 * fires the tags crossed since the last tick, and then has poseParts write each part's sprite and
 * nested puppet from the evaluated bone poses. playAnimation and changePuppet reset the time and
 * the cross-fade state, then pose at once through update(0). The colour, opacity and tint setters
 * store the instance value and push it onto the parts built so far, and a category or override
 * change calls rebuild.
 */
#include "puppet/PuppetInstance.h"

#include "platform/audio/SimpleAudioEngine.h"
#include "platform/engine/CCDirector.h"
#include "platform/render/CCSprite.h"
#include "puppet/PuppetAnim.h"
#include "puppet/PuppetAttachment.h"
#include "puppet/PuppetDefinition.h"
#include "puppet/PuppetRegistry.h"
#include "scene/sound/SoundPlayback.h"
#include "scene/views/AlphaMask.h"

#include <algorithm>
#include <cmath>

using namespace cocos2d;

namespace {

// The pose of a part's bone in an animation at a time; the default pose when
// the animation has no node of that bone.
void evaluateBone(const PuppetAnim* anim, int32_t bone, float time, PuppetKeyframe& out) {
    // Resetting first means a null animation, or a bone with no node, yields the default pose
    // rather than values left in a keyframe reused from the previous part.
    out = PuppetKeyframe();
    if (!anim)
        return;
    // Linear scan where the first node of the bone wins; applyAtTime takes that node's index, not
    // the bone id.
    for (size_t i = 0; i < anim->mNodes.size(); ++i) {
        if (anim->mNodes[i]->mBone == bone) {
            anim->applyAtTime(static_cast<int32_t>(i), time, out);
            return;
        }
    }
}

float unitClamp(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}

// Clamps and then truncates: 0.5 gives 127.5, cast to 127; 1.3 gives 255; a negative value gives
// 0.
uint8_t unitToByte(float value) {
    return static_cast<uint8_t>(unitClamp(value) * 255.0f);
}

} // namespace

PuppetInstance::PuppetInstance() {
    setIsRelativeAnchorPoint(true);
}

PuppetInstance::~PuppetInstance() {
    freeParts();
    // Whatever the option says now: a loop left running would play for ever
    // once sound is switched back on.
    for (const uint32_t id : mLoopingSounds)
        CocosDenshion::SimpleAudioEngine::sharedEngine()->stopEffect(id);
    mLoopingSounds.clear();
}

// The empty chain means there are no outer puppets for createNested to check against.
PuppetInstance* PuppetInstance::create(int32_t puppetIndex, const ccColor3B& playerColour) {
    return build(puppetIndex, playerColour, {});
}

PuppetInstance* PuppetInstance::build(int32_t puppetIndex, const ccColor3B& playerColour,
                                      std::vector<int32_t> nestedIn) {
    auto* instance = new PuppetInstance();
    // Set before setPuppet, because its rebuild creates nested parts and checks this chain for
    // cycles and depth.
    instance->mNestedIn = std::move(nestedIn);
    instance->mPlayerColour = playerColour;
    instance->setPuppet(puppetIndex);
    // After autorelease the caller must retain the node, for example by adding it as a child, to
    // keep it alive.
    instance->scheduleUpdateWithPriority(1);
    instance->autorelease();
    return instance;
}

bool PuppetInstance::setPuppet(int32_t index) {
    // The index is kept even when unloaded; getPuppet then returns null, nothing is built and the
    // content size keeps its previous value.
    mPuppetIndex = index;
    const PuppetDefinition* definition = getPuppet();
    if (!definition)
        return false;
    rebuild();
    setContentSize(CCSize(definition->mSizeX, definition->mSizeY));
    return true;
}

const PuppetDefinition* PuppetInstance::getPuppet() const {
    return PuppetRegistry::getPuppet(mPuppetIndex);
}

void PuppetInstance::changePuppet(int32_t index) {
    if (index == mPuppetIndex)
        return;
    // The time is read before freeParts and setPuppet and turned into a fraction of the new
    // animation: 1.5 s against a new length of 1.0 s clamps to 1, the end.
    const float time = mCurrentTime;
    // Parts are freed first because rebuild keeps any part whose slot and attachment index already
    // match, and it only visits the slots of the new definition.
    freeParts();
    setPuppet(index);
    // Resume at the same time into the new animation.
    float fraction = 0.0f;
    if (const PuppetDefinition* definition = getPuppet()) {
        const PuppetAnim* anim = definition->getAnimForState(mCurrentState);
        if (anim && anim->mLength > 0.0f)
            fraction = unitClamp(time / anim->mLength);
    }
    // The state and loop mode carry over, and categories and overrides stay as they were, already
    // applied by the rebuild above.
    playAnimation(mCurrentState, fraction, mLoop, cDefaultBlend);
}

void PuppetInstance::playAnimation(int32_t state, float startFraction, bool loop, float blend) {
    const PuppetDefinition* definition = getPuppet();
    if (!definition)
        return;
    // The source is whatever plays now, with its own time and loop mode; when nothing plays,
    // mCurrentAnim is -1, getAnim finds nothing and no cross-fade is drawn.
    if (blend > 0.0f) {
        mBlendFromAnim = mCurrentAnim;
        mBlendFromTime = mCurrentTime;
        mBlendFromLoop = mLoop;
        mBlendDuration = blend;
        mBlendRemaining = blend;
    } else {
        mBlendFromAnim = -1;
    }
    mCurrentAnim = -1;
    // A state out of range, or one without an entry, leaves mCurrentAnim at -1, so update holds
    // the time at 0 and parts take the default pose.
    if (state >= 0 && state < cAnimStateCount && definition->mAnimEntries[state])
        mCurrentAnim = definition->mAnimEntries[state]->mAnim;
    mCurrentState = state;
    mLoop = loop;
    const PuppetAnim* anim = PuppetRegistry::getAnim(mCurrentAnim);
    // A start fraction of 0.5 on a 2 s animation starts at 1.0 s.
    mCurrentTime = startFraction * (anim ? anim->mLength : 0.0f);
    // Overrides started by the previous animation's tags are dropped before update(0) poses the
    // parts, so the first frame drawn already shows the new pose.
    clearAnimOverrides();
    update(0.0f);
}

void PuppetInstance::update(ccTime dt) {
    const float previous = mCurrentTime;
    mCurrentTime += dt;
    bool wrapped = false;
    const PuppetAnim* anim = PuppetRegistry::getAnim(mCurrentAnim);
    // A missing or near-zero-length animation holds the time at 0, which also keeps the fmod below
    // from dividing by such a length.
    if (!anim || anim->mLength < 0.01f) {
        mCurrentTime = 0.0f;
    } else if (mCurrentTime > anim->mLength) {
        if (!mLoop) {
            mCurrentTime = anim->mLength;
        } else {
            // Wrap example: length 2, time 1.9 and dt 0.3 give 2.2, then 0.2. Tags fire from 1.9
            // to 2.1, the extra 0.1 taking in tags placed exactly at the length. Then the
            // overrides of the finished pass are cleared and tags fire from 0 to 0.2.
            mCurrentTime = std::fmod(mCurrentTime, anim->mLength);
            wrapped = true;
            fireTags(previous, anim->mLength + 0.1f);
            clearAnimOverrides();
            fireTags(0.0f, mCurrentTime);
        }
    }

    // The cross-fade source ages by the same dt and wraps or clamps by its own loop mode; once the
    // remaining time reaches 0 it is dropped and isBlending turns false.
    if (const PuppetAnim* from = PuppetRegistry::getAnim(mBlendFromAnim)) {
        mBlendRemaining -= dt;
        if (mBlendRemaining > 0.0f) {
            mBlendFromTime += dt;
            if (from->mLength < 0.01f)
                mBlendFromTime = 0.0f;
            else if (mBlendFromTime > from->mLength)
                mBlendFromTime =
                    mBlendFromLoop ? std::fmod(mBlendFromTime, from->mLength) : from->mLength;
        } else {
            mBlendFromAnim = -1;
        }
    }

    if (!wrapped)
        fireTags(previous, mCurrentTime);
    // Parts are posed every tick, even with no animation, in which case each one gets the default
    // pose.
    poseParts();
}

void PuppetInstance::poseParts() {
    const PuppetDefinition* definition = getPuppet();
    if (!definition)
        return;
    const PuppetAnim* anim = PuppetRegistry::getAnim(mCurrentAnim);
    const PuppetAnim* from = PuppetRegistry::getAnim(mBlendFromAnim);
    const float contentScale = CCDirector::sharedDirector()->getContentScaleFactor();
    PuppetKeyframe k;
    PuppetKeyframe p;
    // k and p are reused across parts; evaluateBone resets them for each part.
    for (PuppetPartInstance* part : mParts) {
        const PuppetAttachment* attachment = PuppetRegistry::getAttachment(part->mAttachment);
        if (!attachment)
            continue;
        evaluateBone(anim, part->mBone, mCurrentTime, k);
        // The weight w falls from 1 to 0 over the fade: with a duration of 0.15 and 0.05
        // remaining, w is about 0.33, so each value is two-thirds new pose and one-third old.
        if (from && mBlendDuration > 0.0f) {
            evaluateBone(from, part->mBone, mBlendFromTime, p);
            const float w = mBlendRemaining / mBlendDuration;
            auto mix = [w](float& now, float old) { now = now * (1.0f - w) + old * w; };
            mix(k.mRotation, p.mRotation);
            mix(k.mTranslationX, p.mTranslationX);
            mix(k.mTranslationY, p.mTranslationY);
            mix(k.mScaleX, p.mScaleX);
            mix(k.mScaleY, p.mScaleY);
            mix(k.mAlpha, p.mAlpha);
            mix(k.mTintRed, p.mTintRed);
            mix(k.mTintGreen, p.mTintGreen);
            mix(k.mTintBlue, p.mTintBlue);
        }

        const PuppetKeyframe& a = attachment->mBaseTransform;
        const float t = k.mRotation * 0.0174533f;
        const float cosT = std::cos(t);
        const float sinT = std::sin(t);
        // The attachment's base offset is rotated by the bone rotation and added to the bone
        // translation, then multiplied by the definition scale and shifted back by the corner
        // offset.
        const CCPoint position((a.mTranslationX * cosT + k.mTranslationX + a.mTranslationY * sinT) *
                                       definition->mScaleX -
                                   definition->mCornerOffsetX,
                               (k.mTranslationY - a.mTranslationX * sinT + a.mTranslationY * cosT) *
                                       definition->mScaleY -
                                   definition->mCornerOffsetY);
        // The part's base rotation is subtracted from the bone's; each scale multiplies the
        // attachment, keyframe and definition factors.
        const float rotation = k.mRotation - a.mRotation;
        const float scaleX = a.mScaleX * k.mScaleX * definition->mScaleX;
        const float scaleY = a.mScaleY * k.mScaleY * definition->mScaleY;
        // The anchor is the attachment's base translation in content-scaled units.
        const CCPoint anchor(a.mTranslationX * contentScale, a.mTranslationY * contentScale);
        // A part's sprite and nested puppet receive the same transform; either may be null.
        for (CCNode* node :
             {static_cast<CCNode*>(part->mSprite), static_cast<CCNode*>(part->mNestedPuppet)}) {
            if (!node)
                continue;
            node->setScaleAnchorPoint(anchor);
            node->setRotation(rotation);
            node->setPosition(position);
            node->setScaleX(scaleX);
            node->setScaleY(scaleY);
        }

        // Each channel is the keyframe tint plus the instance tint scaled by cByteToUnit, summed
        // and clamped to 0..1 before becoming a byte.
        const ccColor3B tint = ccc3(unitToByte(k.mTintRed + mTint.r * cByteToUnit),
                                    unitToByte(k.mTintGreen + mTint.g * cByteToUnit),
                                    unitToByte(k.mTintBlue + mTint.b * cByteToUnit));
        // The colour sprite gets the same tint; its colour is left alone.
        if (part->mSprite)
            part->mSprite->setTintColor(tint);
        if (part->mColorSprite)
            part->mColorSprite->setTintColor(tint);

        // Instance opacity is scaled by the keyframe alpha and by cByteToUnit, then clamped and
        // truncated to a byte.
        const uint8_t opacity = unitToByte(mOpacity * k.mAlpha * cByteToUnit);
        if (part->mSprite)
            part->mSprite->setOpacity(opacity);
        if (part->mNestedPuppet)
            showNested(*part->mNestedPuppet, opacity);
    }
}

CCPoint PuppetInstance::getBonePosition(int32_t state, int32_t bone, float time,
                                        bool relativeToCorner) const {
    const PuppetDefinition* definition = getPuppet();
    // A negative time means now, and now is read from the current animation even when another
    // state is asked for.
    if (time < 0.0f)
        time = mCurrentTime;
    const PuppetAnim* anim = nullptr;
    if (state == -1)
        anim = PuppetRegistry::getAnim(mCurrentAnim);
    else if (definition)
        anim = definition->getAnimForState(state);
    if (!anim || bone < 0)
        return CCPoint(0, 0);
    PuppetKeyframe pose;
    evaluateBone(anim, bone, time, pose);
    // Only the bone's translation: neither the definition scale nor the attachment offsets that
    // poseParts applies are included.
    CCPoint result(pose.mTranslationX, pose.mTranslationY);
    // Subtracting the corner offset matches the offset poseParts subtracts from part positions.
    if (relativeToCorner && definition) {
        result.x -= definition->mCornerOffsetX;
        result.y -= definition->mCornerOffsetY;
    }
    return result;
}

bool PuppetInstance::hitTest(const CCPoint& point) const {
    // Parts are tried in mParts order, which rebuild reshuffles, not in drawing order; the first
    // hit ends the search.
    for (const PuppetPartInstance* part : mParts) {
        if (part->mSprite) {
            const PuppetAttachment* attachment = PuppetRegistry::getAttachment(part->mAttachment);
            const AlphaMask* mask =
                attachment ? AlphaMask::maskAtIndex(attachment->mClickMask) : nullptr;
            if (AlphaMask::hitTest(point, part->mSprite, mask))
                return true;
        }
        // A nested puppet tests its own parts recursively.
        if (part->mNestedPuppet && part->mNestedPuppet->hitTest(point))
            return true;
    }
    return false;
}

void PuppetInstance::addCategory(int32_t id) {
    // Adding a category already present does nothing and causes no rebuild.
    if (hasCategory(id))
        return;
    mCategories.push_back(id);
    // rebuild replaces only the parts whose chosen attachment changed.
    rebuild();
}

void PuppetInstance::removeCategory(int32_t id) {
    const auto found = std::find(mCategories.begin(), mCategories.end(), id);
    if (found == mCategories.end())
        return;
    mCategories.erase(found);
    rebuild();
}

bool PuppetInstance::hasCategory(int32_t id) const {
    return std::find(mCategories.begin(), mCategories.end(), id) != mCategories.end();
}

void PuppetInstance::setHealthCategory(int32_t healthPercent) {
    // Looked up on each call: clearing the registry renumbers categories.
    const int32_t full = PuppetRegistry::categoryIndex("HealthFull");
    const int32_t middle = PuppetRegistry::categoryIndex("HealthMiddle");
    const int32_t weak = PuppetRegistry::categoryIndex("HealthWeak");
    // 100 gives full, 75 gives middle, and 50 or less gives weak.
    const int32_t wanted = healthPercent >= 100 ? full : (healthPercent > 50 ? middle : weak);
    // Already in the wanted band: no removals and no rebuilds.
    if (hasCategory(wanted))
        return;
    // Each removal rebuilds only when that category was present, and addCategory then rebuilds
    // once more.
    for (const int32_t id : {full, middle, weak})
        if (id != wanted)
            removeCategory(id);
    addCategory(wanted);
}

int32_t PuppetInstance::addOverride(int32_t partSlot, int32_t attachment) {
    // wantedAttachment scans from the back, so the newest override of a slot wins; the index
    // returned is the one to pass to clearOverride.
    mOverrides.emplace_back(partSlot, attachment);
    rebuild();
    return static_cast<int32_t>(mOverrides.size()) - 1;
}

void PuppetInstance::clearOverride(int32_t overrideIndex) {
    if (overrideIndex < 0 || overrideIndex >= static_cast<int32_t>(mOverrides.size()))
        return;
    // A cleared entry is marked rather than erased, so indices handed out for later entries stay
    // valid; trailing marked entries are then popped. With [A, B, C], clearing 1 gives [A, -1, C],
    // and then clearing 2 pops C and the marked B, leaving [A].
    mOverrides[overrideIndex].first = -1;
    while (!mOverrides.empty() && mOverrides.back().first == -1)
        mOverrides.pop_back();
    // Rebuilds even when only a middle entry was marked, so that slot falls back to an earlier
    // override or its category pick.
    rebuild();
}

void PuppetInstance::clearAnimOverrides() {
    // The list is taken and left empty before the overrides are cleared; each clearOverride
    // rebuilds on its own.
    const std::vector<int32_t> started = std::move(mAnimOverrides);
    mAnimOverrides.clear();
    for (const int32_t index : started)
        clearOverride(index);
}

void PuppetInstance::stopSounds() {
    // With sound off nothing is stopped; the ids stay in mLoopingSounds either way, and the
    // destructor stops them whatever the option says.
    if (!isSoundEnabled())
        return;
    auto* engine = CocosDenshion::SimpleAudioEngine::sharedEngine();
    for (const uint32_t id : mLoopingSounds)
        engine->stopEffect(id);
}

std::string PuppetInstance::getDynamicText(std::string_view key) const {
    // A missing key gives an empty string and adds no entry, unlike the operator[] in
    // setDynamicText.
    const auto found = mDynamicTexts.find(std::string(key));
    return found == mDynamicTexts.end() ? std::string() : found->second;
}

void PuppetInstance::setDynamicText(std::string_view key, std::string_view text) {
    mDynamicTexts[std::string(key)] = std::string(text);
}

void PuppetInstance::setColor(const ccColor3B& colour) {
    // Only each part's mSprite takes the colour, so a colour sprite that is a child keeps the
    // player colour set in makePart; new parts get mColour in rebuild.
    mColour = colour;
    for (PuppetPartInstance* part : mParts)
        if (part->mSprite)
            part->mSprite->setColor(colour);
}

void PuppetInstance::setOpacity(uint8_t opacity) {
    // Sprites take the raw opacity now; the next poseParts replaces it with the opacity scaled by
    // the keyframe alpha.
    mOpacity = opacity;
    for (PuppetPartInstance* part : mParts)
        applyOpacity(*part);
}

void PuppetInstance::setTintColor(const ccColor3B& tint) {
    // The raw tint goes on the sprites now; the next poseParts adds each keyframe's tint to it.
    mTint = tint;
    for (PuppetPartInstance* part : mParts) {
        if (part->mSprite)
            part->mSprite->setTintColor(tint);
        if (part->mColorSprite)
            part->mColorSprite->setTintColor(tint);
    }
}

void PuppetInstance::setScale(float scale) {
    // CCNode::setScale sets both axes unsigned, then setScaleX puts the flip sign back on x. When
    // flipped, setScale(2) stores x as -2 and y as 2, and getScale reports 2.
    CCNode::setScale(scale);
    setScaleX(scale);
}

void PuppetInstance::setScaleX(float scaleX) {
    CCNode::setScaleX(mFlipX ? -scaleX : scaleX);
}

void PuppetInstance::setFlipX(bool flip) {
    // The magnitude of the stored x scale is kept and only its sign follows the new flip: a stored
    // -2 with flip turned off becomes 2.
    const float scaleX = std::fabs(CCNode::getScaleX());
    mFlipX = flip;
    setScaleX(scaleX);
}

void PuppetInstance::applyOpacity(PuppetPartInstance& part) const {
    // Raw instance opacity without keyframe alpha; poseParts refines it on the next tick.
    if (part.mSprite)
        part.mSprite->setOpacity(mOpacity);
    if (part.mNestedPuppet)
        showNested(*part.mNestedPuppet, mOpacity);
}

void PuppetInstance::showNested(PuppetInstance& nested, uint8_t opacity) {
    // Hidden at 0, whole above it: a nested puppet is never partly faded.
    const uint8_t shown = opacity == 0 ? 0 : 255;
    // Written only on change, because setOpacity walks every part of the nested puppet and
    // poseParts calls this each tick.
    if (nested.getOpacity() != shown)
        nested.setOpacity(shown);
}
