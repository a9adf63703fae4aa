// The sample content's impact effect groups load whole from the data folder:
// a particle system and a puppet that plays "Play" each, and the sample
// unit whose ability spawns one.

#include "PuppetTestSupport.h"

#include "platform/render/CCParticleSystemQuad.h"
#include "puppet/EffectGroup.h"
#include "puppet/PuppetAnim.h"
#include "puppet/PuppetTag.h"

namespace {

class SampleEffectGroupsTest : public SamplePuppetTest {
protected:
    // Clears the effect groups the case loaded before the base teardown clears the puppet registry
    // and the resource paths, so no group carries over into the next case.
    void TearDown() override {
        EffectGroup::clearRegistry();
        SamplePuppetTest::TearDown();
    }
};

TEST_F(SampleEffectGroupsTest, ImpactGroupsHaveAParticleAndAPlayingPuppet) {
    // Each of the six sample impact groups must hold exactly two entries in a fixed order: a
    // particle system at index 0 and a puppet at index 1.
    for (const char* name : {"Effects/FX-Impact01", "Effects/FX-ImpactBig01",
                             "Effects/FX-ImpactMagic01", "Effects/FX-ImpactMagicBig01",
                             "Effects/FX-ImpactRanged01", "Effects/FX-ImpactRangedBig01"}) {
        // load gives a handle; get turns it into the group and is expected to give null when the
        // group did not load, which the assertion below reports by name.
        const EffectGroup* group = EffectGroup::get(EffectGroup::load(name));
        ASSERT_NE(group, nullptr) << name;
        ASSERT_EQ(group->mEntries.size(), 2u) << name;
        const auto& particle = group->mEntries[0];
        EXPECT_EQ(particle.mKind, EffectGroup::cParticle);
        // A particle system built on the stack only checks that the entry's file initialises from
        // the sample data folder; it is dropped at the end of each pass.
        cocos2d::CCParticleSystemQuad system;
        EXPECT_TRUE(system.initWithFile(particle.mFilename)) << particle.mFilename;
        const PuppetDefinition* puppet = PuppetRegistry::getPuppet(group->mEntries[1].mPuppet);
        ASSERT_NE(puppet, nullptr) << name;
        const PuppetAnim* play = puppet->getAnimForState(animStateFromName("Play"));
        ASSERT_NE(play, nullptr) << name;
        EXPECT_GT(play->mLength, 0.1f);
        // The torso slot must be filled and its default attachment must be found among the shared
        // attachments that SamplePuppetTest registers in its setup.
        ASSERT_NE(puppet->mParts[puppetPartSlotFromName("Torso")], nullptr);
        EXPECT_NE(PuppetRegistry::getAttachment(
                      puppet->mParts[puppetPartSlotFromName("Torso")]->mDefaultAttachment),
                  nullptr)
            << name;
    }
}

TEST_F(SampleEffectGroupsTest, TheClericsAbilitySpawnsAGroup) {
    const PuppetDefinition* cleric =
        PuppetRegistry::getPuppet(PuppetRegistry::loadPuppet("Civ/Humans/Cleric"));
    ASSERT_NE(cleric, nullptr);
    // mAnimEntries is indexed by the state value that animStateFromName gives, so an unfilled
    // state reads as null.
    const auto& entry = cleric->mAnimEntries[animStateFromName("Ability")];
    ASSERT_NE(entry, nullptr);
    std::vector<const PuppetTag*> tags;
    // getTagsOfType fills the vector with the entry's tags of that type; the ability must carry
    // exactly one effect-group spawn.
    entry->getTagsOfType(cTagSpawnEffectGroup, tags);
    ASSERT_EQ(tags.size(), 1u);
    // Loading the same name a second time must give the very handle the tag stored, so a second
    // load reuses the group already registered.
    EXPECT_EQ(static_cast<const PuppetTagSpawnEffectGroup*>(tags[0])->mEffectGroup,
              EffectGroup::load("Effects/FX-ImpactMagic01"));
    // The handle must also be non-negative, so the equality above cannot pass merely because two
    // failed loads gave the same value.
    EXPECT_GE(EffectGroup::load("Effects/FX-ImpactMagic01"), 0);
}

} // namespace
