// Content that names itself: puppets and effect groups loading one another
// in a circle, puppets nested in themselves (directly, through another
// puppet, or only under a replacement category) and nesting deeper than the
// instance builds, and chains of files loading one another deeper than the
// registry loads. Each is refused with one line naming the chain, and the
// rest of the content still loads and plays. The files are in
// tests/fixtures/puppet/data/Cycles.

#include "PuppetTestSupport.h"

#include "platform/engine/CCScene.h"
#include "puppet/AnimState.h"
#include "puppet/EffectGroup.h"
#include "puppet/PuppetInstance.h"
#include "puppet/PuppetTag.h"

using namespace cocos2d;

namespace {

class PuppetCycleTest : public PuppetTest {
protected:
    void TearDown() override {
        for (PuppetInstance* node : mNodes) {
            node->cleanup();
            node->release();
        }
        mNodes.clear();
        CCDirector::sharedDirector()->purgeDirector();
        CCPoolManager::sharedPoolManager()->finalize();
        EffectGroup::clearRegistry();
        PuppetTest::TearDown();
    }

    // A retained instance of the puppet, released at the end of the test.
    PuppetInstance* instance(int32_t index) {
        PuppetInstance* node = PuppetInstance::create(index);
        node->retain();
        mNodes.push_back(node);
        return node;
    }

    // The group index of the first SpawnEffectGroup tag of a state.
    static int32_t spawnedGroup(int32_t puppet, const char* state) {
        const PuppetDefinition* definition = PuppetRegistry::getPuppet(puppet);
        const PuppetAnimEntry* entry =
            definition ? definition->mAnimEntries[animStateFromName(state)].get() : nullptr;
        if (!entry)
            return -2;
        std::vector<const PuppetTag*> tags;
        entry->getTagsOfType(cTagSpawnEffectGroup, tags);
        return tags.empty() ? -2 : static_cast<const PuppetTagSpawnEffectGroup*>(tags[0])->mEffectGroup;
    }

    // How many puppets deep the instance's first nesting part goes.
    static int32_t nestingDepth(const PuppetInstance* node) {
        for (const PuppetPartInstance* part : node->getParts())
            if (part->mNestedPuppet)
                return 1 + nestingDepth(part->mNestedPuppet);
        return 0;
    }

    std::vector<PuppetInstance*> mNodes;
};

TEST_F(PuppetCycleTest, APuppetAndAGroupNamingEachOtherLoadWithTheInnerLoadRefused) {
    testing::internal::CaptureStdout();
    const int32_t caller = PuppetRegistry::loadPuppet("Cycles/Caller");
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_GE(caller, 0);
    EXPECT_EQ(log, "WARNING: content names itself, not loaded: Cycles/Caller.Puppet -> "
                   "Cycles/Back.EffectGroup -> Cycles/Caller.Puppet\n");
    const int32_t back = spawnedGroup(caller, "Idle");
    ASSERT_GE(back, 0);
    ASSERT_EQ(EffectGroup::get(back)->mEntries.size(), 2u);
    EXPECT_EQ(EffectGroup::get(back)->mEntries[1].mPuppet, -1) << "the refused inner load";
    EXPECT_EQ(PuppetRegistry::loadPuppet("Cycles/Caller"), caller) << "registered once";

    // Loaded group first: the group's puppet loads, its tag's group is refused.
    testing::internal::CaptureStdout();
    const int32_t loop = EffectGroup::load("Cycles/Loop");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "WARNING: content names itself, not loaded: Cycles/Loop.EffectGroup -> "
              "Cycles/Spawner.Puppet -> Cycles/Loop.EffectGroup\n");
    ASSERT_GE(loop, 0);
    const int32_t spawner = EffectGroup::get(loop)->mEntries[0].mPuppet;
    ASSERT_GE(spawner, 0);
    EXPECT_EQ(spawnedGroup(spawner, "Play"), -1);

    // Both play their tags once and spawn what loaded.
    CCScene* scene = CCScene::node();
    CCDirector::sharedDirector()->runWithScene(scene);
    PuppetInstance* node = instance(caller);
    scene->addChild(node);
    node->playAnimation(animStateFromName("Idle"), 0.0f, false, 0.0f);
    node->update(0.1f);
    EffectGroup::spawn(EffectGroup::get(loop), scene, CCPoint(0, 0), 0, 0.0f, false,
                       ccc3(255, 255, 255));
    for (int i = 0; i < 5; ++i)
        CCDirector::sharedDirector()->tick(0.1f);
    EXPECT_LE(scene->getChildrenCount(), 3u);
}

TEST_F(PuppetCycleTest, AChainOfDistinctFilesStopsLoadingAtItsDepthWithOneLine) {
    // 20,000 files, each puppet spawning a group that holds the next puppet:
    // the loads nest only so deep, and the line names the chain up to the
    // file refused.
    constexpr int32_t cPuppets = 10000;
    for (int32_t i = 0; i < cPuppets; ++i) {
        const std::string next = "Chain/P" + std::to_string(i + 1);
        writeData("Chain/P" + std::to_string(i) + ".Puppet",
                  "<Puppet><Part type=\"Torso\" bone=\"Body\" defaultAttachment=\"Art/Shield\"/>"
                  "<Anim type=\"Idle\" name=\"Anims/Idle\"><Tag Type=\"SpawnEffectGroup\" "
                  "Time=\"0\" Filename=\"Chain/G" +
                      std::to_string(i) + "\" Bone=\"Body\"/></Anim></Puppet>");
        writeData("Chain/G" + std::to_string(i) + ".EffectGroup",
                  "<Group><Puppet Filename=\"" + next + "\"/></Group>");
    }
    constexpr int32_t cDepth = int32_t(PuppetRegistry::cMaxLoadDepth);
    std::string chain;
    for (int32_t i = 0; i < cDepth / 2; ++i)
        chain += "Chain/P" + std::to_string(i) + ".Puppet -> Chain/G" + std::to_string(i) +
                 ".EffectGroup -> ";
    chain += "Chain/P" + std::to_string(cDepth / 2) + ".Puppet";

    testing::internal::CaptureStdout();
    const int32_t first = PuppetRegistry::loadPuppet("Chain/P0");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "WARNING: content nested too deeply, not loaded: " + chain + "\n");
    ASSERT_GE(first, 0);
    // Every file above the refused one loaded; the last group holds no puppet.
    int32_t group = spawnedGroup(first, "Idle");
    for (int32_t i = 0; i < cDepth / 2 - 1; ++i) {
        ASSERT_GE(group, 0) << i;
        const int32_t puppet = EffectGroup::get(group)->mEntries[0].mPuppet;
        ASSERT_GE(puppet, 0) << i;
        group = spawnedGroup(puppet, "Idle");
    }
    ASSERT_GE(group, 0);
    EXPECT_EQ(EffectGroup::get(group)->mEntries[0].mPuppet, -1);
    // The refused file loads when asked for at the top, one depth further.
    testing::internal::CaptureStdout();
    EXPECT_GE(PuppetRegistry::loadPuppet("Chain/P" + std::to_string(cDepth / 2)), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Chain/P" + std::to_string(cDepth) +
                                                          ".Puppet\n"),
              std::string::npos);
}

TEST_F(PuppetCycleTest, PuppetsNestedInThemselvesAreBuiltWithoutTheCycle) {
    struct Row {
        const char* puppet;
        const char* chain;
        int32_t depth; // puppets nested under the top one
    };
    const Row rows[] = {
        {"Cycles/SelfNested", "puppet nested in itself, not built: Cycles/SelfNested -> "
                              "Cycles/SelfNested",
         0},
        {"Cycles/NestA", "puppet nested in itself, not built: Cycles/NestA -> Cycles/NestB -> "
                         "Cycles/NestA",
         1},
        {"Cycles/Deep1", "puppets nested too deeply, not built: Cycles/Deep1 -> Cycles/Deep2 -> "
                         "Cycles/Deep3 -> Cycles/Deep4 -> Cycles/Deep5 -> Cycles/Deep6 -> "
                         "Cycles/Deep7 -> Cycles/Deep8 -> Cycles/Deep9",
         int32_t(PuppetInstance::cMaxNesting) - 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.puppet);
        const int32_t index = PuppetRegistry::loadPuppet(row.puppet);
        ASSERT_GE(index, 0);
        testing::internal::CaptureStdout();
        PuppetInstance* node = instance(index);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "WARNING: " + std::string(row.chain) + "\n");
        EXPECT_EQ(nestingDepth(node), row.depth);
        node->setOpacity(0);
        node->setOpacity(255);
    }
}

TEST_F(PuppetCycleTest, AReplacementShowingItsOwnPuppetIsRefusedWhenItsCategoryComesOn) {
    PuppetInstance* node = instance(PuppetRegistry::loadPuppet("Cycles/Charged"));
    const size_t parts = node->getParts().size();
    testing::internal::CaptureStdout();
    node->addCategory(PuppetRegistry::categoryIndex("Charge"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "WARNING: puppet nested in itself, not built: Cycles/Charged -> Cycles/Charged\n");
    EXPECT_EQ(nestingDepth(node), 0);
    node->removeCategory(PuppetRegistry::categoryIndex("Charge"));
    EXPECT_EQ(node->getParts().size(), parts);
}

} // namespace
