// Fuzzes the three puppet file formats with one input read as each: a puppet
// definition file with its tags, loaded through the registry (its
// attachments, animations, nested puppets and effect groups come from the
// puppet test fixtures, cycles among them) and built into a live instance
// that plays every state; an attachment with its text style; and an
// animation whose every node is evaluated at times inside, outside and
// beyond its frames. The registries are emptied between inputs.

#include "content/DataPath.h"
#include "content/XMLHelper.h"
#include "platform/engine/CCAutoreleasePool.h"
#include "platform/engine/CCDirector.h"
#include "platform/engine/CCFileUtils.h"
#include "platform/engine/CCScene.h"
#include "puppet/EffectGroup.h"
#include "puppet/PuppetAnim.h"
#include "puppet/PuppetAttachment.h"
#include "puppet/PuppetDefinition.h"
#include "puppet/PuppetInstance.h"
#include "puppet/PuppetRegistry.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

namespace {

void readAll(const PuppetDefinition& puppet) {
    const std::vector<int32_t> active = {PuppetRegistry::categoryIndex("weapon"),
                                         PuppetRegistry::categoryIndex("Charge")};
    for (const auto& part : puppet.mParts)
        if (part)
            part->pickAttachment(active);
    std::vector<const PuppetTag*> tags;
    for (int32_t state = -1; state <= cAnimStateCount; ++state)
        puppet.getAnimForState(state);
    for (const auto& entry : puppet.mAnimEntries) {
        if (!entry)
            continue;
        for (int32_t type = -1; type <= cTagAbility; ++type)
            entry->getTagsOfType(type, tags);
        entry->collectTagsInWindow(0.0f, 0.5f, tags);
        entry->collectTagsInWindow(0.9f, 0.2f, tags);
        for (const auto& tag : entry->mTags)
            if (tag->getType() == cTagOverrideAttachment)
                static_cast<const PuppetTagOverrideAttachment&>(*tag).pickAttachment(active);
    }
}

// Image sprites only: a text attachment's label is the engine's drawing.
void readAll(const PuppetAttachment& attachment) {
    if (!attachment.mTextStyle)
        attachment.createSprite(nullptr);
    attachment.createColorSprite();
    attachment.getTexture();
}

void readAll(const PuppetAnim& anim) {
    constexpr float cInfinity = std::numeric_limits<float>::infinity();
    const float times[] = {-1.0f, 0.0f, 0.004f, 0.5f, anim.mLength, anim.mLength + 1.0f,
                           cInfinity, -cInfinity, std::numeric_limits<float>::quiet_NaN()};
    PuppetKeyframe pose;
    for (int32_t node = -1; node <= static_cast<int32_t>(anim.mNodes.size()); ++node)
        for (float t : times)
            anim.applyAtTime(node, t, pose);
}

// The puppet built and played: every state in turn, with the categories
// that swap attachments switched on and off and a fade out and in.
void play(int32_t index) {
    using namespace cocos2d;
    CCScene* scene = CCScene::node();
    CCDirector::sharedDirector()->runWithScene(scene);
    PuppetInstance* node = PuppetInstance::create(index, ccc3(200, 40, 40));
    scene->addChild(node);
    const int32_t charge = PuppetRegistry::categoryIndex("Charge");
    for (int32_t state = 0; state < cAnimStateCount; ++state) {
        node->playAnimation(state, 0.0f, state % 2 == 0, state % 3 == 0 ? 0.15f : 0.0f);
        node->update(0.2f);
        CCDirector::sharedDirector()->tick(0.3f);
        if (state % 4 == 0)
            node->addCategory(charge);
        else if (state % 4 == 2)
            node->removeCategory(charge);
        node->setHealthCategory(state * 10);
    }
    node->setOpacity(0);
    node->setOpacity(90);
    node->hitTest(CCPoint(1, 1));
    node->getBonePosition(-1, PuppetRegistry::boneIndex("Body"), -1.0f, true);
    CCDirector::sharedDirector()->purgeDirector();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static XMLHelper* const holder = [] {
        setBaseFolder(TARNWICK_FIXTURES_DIR "/puppet");
        cocos2d::CCFileUtils::setResourcePath(TARNWICK_FIXTURES_DIR "/puppet/data");
        return new XMLHelper(); // 64 KB pool: not on the stack
    }();
    holder->setText(std::string_view(reinterpret_cast<const char*>(data), size));
    XmlNode* root = nullptr;
    if (holder->parse(root) && root) {
        const int32_t index = PuppetRegistry::loadPuppet("Fuzz/Input", root);
        if (const PuppetDefinition* puppet = PuppetRegistry::getPuppet(index)) {
            readAll(*puppet);
            play(index);
        }

        PuppetAttachment attachment;
        attachment.load(root);
        readAll(attachment);

        PuppetAnim anim;
        anim.loadNodes(root);
        readAll(anim);
    }
    cocos2d::CCPoolManager::sharedPoolManager()->finalize();
    EffectGroup::clearRegistry();
    PuppetRegistry::clear();
    holder->clear();
    return 0;
}
