// Building, choosing and destroying the parts of a live puppet.

#include "puppet/PuppetInstance.h"

#include "platform/render/CCSprite.h"
#include "puppet/PuppetAttachment.h"
#include "puppet/PuppetDefinition.h"
#include "puppet/PuppetRegistry.h"
#include "rules/core/RNG.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

using namespace cocos2d;

PuppetPartInstance* PuppetInstance::makePart(int32_t attachmentIndex, int32_t bone,
                                             int32_t partSlot) {
    // An unloaded attachment gives null and no part, and rebuild then leaves the slot empty for
    // this pass.
    const PuppetAttachment* attachment = PuppetRegistry::getAttachment(attachmentIndex);
    if (!attachment)
        return nullptr;
    auto* part = new PuppetPartInstance();
    part->mAttachment = attachmentIndex;
    part->mBone = bone;
    part->mPartSlot = partSlot;
    // The colour sprite is tinted with the player colour and retained by the part.
    if (CCSprite* colourSprite = attachment->createColorSprite()) {
        colourSprite->setColor(mPlayerColour);
        colourSprite->retain();
        part->mColorSprite = colourSprite;
    }
    // An image that is not a CCSprite counts as none.
    auto* sprite = dynamic_cast<CCSprite*>(attachment->createSprite(this));
    // With both images, the colour sprite becomes a child centred on the main sprite. With only
    // the colour sprite, it also serves as mSprite and is retained a second time, so the two
    // releases in destroyPart balance.
    if (sprite && part->mColorSprite) {
        sprite->addChild(part->mColorSprite);
        const CCSize& size = sprite->getContentSize();
        part->mColorSprite->setPosition(CCPoint(size.width * 0.5f, size.height * 0.5f));
    } else if (!sprite) {
        sprite = part->mColorSprite;
    }
    if (sprite) {
        sprite->retain();
        part->mSprite = sprite;
    }
    // A failed load or a refused nesting leaves the part without a nested puppet, and rebuild
    // drops the part if it has no sprite either.
    if (!attachment->mPuppetName.empty()) {
        const int32_t nested = PuppetRegistry::loadPuppet(attachment->mPuppetName);
        if (nested >= 0)
            if ((part->mNestedPuppet = createNested(nested)))
                part->mNestedPuppet->retain();
    }
    return part;
}

PuppetInstance* PuppetInstance::createNested(int32_t index) const {
    // Refused when the puppet is this one or any outer one, or when the chain would grow too deep:
    // with cMaxNesting at 8, an instance with 7 outer puppets refuses because 7 + 1 >= 8.
    const bool cycle = index == mPuppetIndex ||
                       std::find(mNestedIn.begin(), mNestedIn.end(), index) != mNestedIn.end();
    if (cycle || mNestedIn.size() + 1 >= cMaxNesting) {
        // The chain reads outermost first, for example A -> B -> A for a cycle.
        std::string chain;
        for (int32_t outer : mNestedIn)
            chain.append(PuppetRegistry::puppetName(outer)).append(" -> ");
        chain.append(PuppetRegistry::puppetName(mPuppetIndex))
            .append(" -> ")
            .append(PuppetRegistry::puppetName(index));
        // Once per chain: parts are built again at every change of category.
        static std::set<std::string> told;
        if (told.insert(chain).second)
            std::printf("WARNING: %s, not built: %s\n",
                        cycle ? "puppet nested in itself" : "puppets nested too deeply",
                        chain.c_str());
        return nullptr;
    }
    // The child's chain is this instance's chain plus this puppet, and the child gets a white
    // player colour.
    std::vector<int32_t> nestedIn = mNestedIn;
    nestedIn.push_back(mPuppetIndex);
    return build(index, ccc3(255, 255, 255), std::move(nestedIn));
}

void PuppetInstance::destroyPart(PuppetPartInstance* part) {
    if (!part)
        return;
    // The separate colour reference is released first; removing the sprite from its parent takes a
    // colour sprite child with it.
    if (part->mColorSprite)
        part->mColorSprite->release();
    if (part->mSprite) {
        part->mSprite->removeFromParentAndCleanup(true);
        part->mSprite->release();
    }
    if (part->mNestedPuppet) {
        part->mNestedPuppet->removeFromParentAndCleanup(true);
        part->mNestedPuppet->release();
    }
    delete part;
}

void PuppetInstance::freeParts() {
    for (PuppetPartInstance* part : mParts)
        destroyPart(part);
    mParts.clear();
}

int32_t PuppetInstance::wantedAttachment(int32_t partSlot) const {
    // The newest override of the slot wins; otherwise the definition's part picks an attachment by
    // the active categories. This dereferences the definition, so callers must make sure one is
    // loaded, as rebuild does.
    for (auto entry = mOverrides.rbegin(); entry != mOverrides.rend(); ++entry)
        if (entry->first == partSlot)
            return entry->second;
    const PuppetDefinition* definition = getPuppet();
    return definition->mParts[partSlot]->pickAttachment(mCategories);
}

void PuppetInstance::rebuild() {
    const PuppetDefinition* definition = getPuppet();
    if (!definition)
        return;
    // Only slots of the current definition are visited, and a slot with no part definition is
    // skipped.
    for (size_t slot = 0; slot < definition->mParts.size(); ++slot) {
        const PuppetPartDef* partDef = definition->mParts[slot].get();
        if (!partDef)
            continue;
        const auto partSlot = static_cast<int32_t>(slot);
        const int32_t wanted = wantedAttachment(partSlot);
        const auto built = std::find_if(mParts.begin(), mParts.end(), [partSlot](auto* part) {
            return part->mPartSlot == partSlot;
        });
        CCPoint position(0, 0);
        if (built != mParts.end()) {
            PuppetPartInstance* old = *built;
            // A part already showing the wanted attachment is kept as it is.
            if (old->mAttachment == wanted)
                continue;
            // A replacement starts where the old part stood, so it does not jump before the next
            // pose.
            if (old->mSprite)
                position = old->mSprite->getPosition();
            else if (old->mNestedPuppet)
                position = old->mNestedPuppet->getPosition();
            *built = mParts.back();
            mParts.pop_back();
            destroyPart(old);
        }
        // An attachment of -1 leaves the slot empty.
        if (wanted == -1)
            continue;
        PuppetPartInstance* part = makePart(wanted, partDef->mBone, partSlot);
        // A part with neither a sprite nor a nested puppet is discarded.
        if (!part || (!part->mSprite && !part->mNestedPuppet)) {
            destroyPart(part);
            continue;
        }
        // A new part takes the instance's current opacity, colour and tint before joining the
        // scene at the slot's draw order.
        applyOpacity(*part);
        if (part->mSprite) {
            part->mSprite->setColor(mColour);
            part->mSprite->setTintColor(mTint);
            part->mSprite->setPosition(position);
            addChild(part->mSprite, partDef->mOrder);
        }
        if (part->mColorSprite)
            part->mColorSprite->setTintColor(mTint);
        mParts.push_back(part);
        if (part->mNestedPuppet) {
            part->mNestedPuppet->setPosition(position);
            addChild(part->mNestedPuppet, partDef->mOrder);
            // The nested puppet loops state 0 from a start fraction drawn from gRng.
            part->mNestedPuppet->playAnimation(0, static_cast<float>(gRng.rand()), true,
                                               cDefaultBlend);
        }
    }
}
