/*
 * Tests a puppet instance through its public calls: playing states with their start time, loop and
 * cross-fade, tag firing, pose maths, categories and overrides, nested puppets, hit testing, sound
 * and spawn tags, changing puppet, animation actions and effect groups. SetUp writes one image,
 * three attachments that differ only by name, and three constant animations into the data folder.
 * It also installs a recording audio backend, so sound tags show up as call strings read through
 * takeCalls. Each test builds puppets with the puppet helper and keeps them alive through
 * instance. TearDown releases those instances first, then tears down the director, the pool, the
 * effect-group registry and the audio engine.
 */
#include "PuppetTestSupport.h"

#include "content/BConfig.h"
#include "content/RegisteredOptions.h"
#include "platform/audio/RecordingAudioBackend.h"
#include "platform/audio/SimpleAudioEngine.h"
#include "platform/engine/CCActionInstant.h"
#include "platform/engine/CCScene.h"
#include "platform/engine/CCSequence.h"
#include "platform/render/CCLabelTTF.h"
#include "platform/render/CCParticleSystemQuad.h"
#include "platform/render/CCSprite.h"
#include "puppet/EffectGroup.h"
#include "puppet/PuppetAnimAction.h"
#include "puppet/PuppetInstance.h"
#include "rules/core/RNG.h"
#include "scene/sound/SoundPlayback.h"

using namespace cocos2d;

namespace {

// Idle is used as state 0 directly; the other states are looked up by name once, when the file's
// statics are initialised.
constexpr int32_t cIdle = 0;
const int32_t cAttack = animStateFromName("Attack");
const int32_t cMove = animStateFromName("Move");

class PuppetInstanceTest : public PuppetTest {
protected:
    void SetUp() override {
        PuppetTest::SetUp();
        ASSERT_EQ(registeredOptionCount(), cRegisteredOptionCount);
        // Ownership of the backend passes to the audio engine; the fixture keeps only a raw
        // pointer, which it uses between here and the end() call in TearDown.
        auto backend = std::make_unique<CocosDenshion::RecordingAudioBackend>();
        mRecord = backend.get();
        CocosDenshion::SimpleAudioEngine::sharedEngine()->setBackend(std::move(backend));
        // Both the global flag and the defined "Sound" option are set so that sound tags reach the
        // backend; SoundAndSpawnTags unsets the option to show that stopping a loop does not
        // depend on it.
        gSoundsEnabled = true;
        BConfig::instance().defineById(cOptSound);
        // All three attachments share one texture, so a test can tell them apart only by their
        // attachment index.
        writeImage("Art/Box.png");
        writeData("Art/Box.PuppetAttachment", R"(<Attachment textureName="Art/Box.png"/>)");
        writeData("Art/Other.PuppetAttachment", R"(<Attachment textureName="Art/Box.png"/>)");
        writeData("Art/Third.PuppetAttachment", R"(<Attachment textureName="Art/Box.png"/>)");
        // Constant poses, so that every time shows the same frame.
        writeData("Anims/Still.PuppetAnim",
                  R"(<a><node name="Body"><frame time="0"/><frame time="1"/></node></a>)");
        // Turn holds rotation 90 and translationX 20 at every time; the sprite shows the
        // translation halved, so a full Turn pose reads as rotation 90 at x 10.
        writeData("Anims/Turn.PuppetAnim",
                  R"(<a><node name="Body"><frame time="0" rotation="90" translationX="20"/>
                     <frame time="1" rotation="90" translationX="20"/></node></a>)");
        // Blink's last frame is at 0.005 s, below the 0.01 s under which an animation's time holds
        // at 0.
        writeData("Anims/Blink.PuppetAnim",
                  R"(<a><node name="Body"><frame time="0"/><frame time="0.005"/></node></a>)");
        // A fixed seed makes any random draw repeat from run to run.
        gRng.seed(7);
    }
    void TearDown() override {
        // The instances go first, while the director still exists, so that each deleter's
        // cleanup() can detach from the scheduler before the director is purged and the pool frees
        // autoreleased objects.
        mNodes.clear();
        CCDirector::sharedDirector()->purgeDirector();
        CCPoolManager::sharedPoolManager()->finalize();
        // Clearing the group registry keeps group indices and cached loads from carrying over into
        // the next test.
        EffectGroup::clearRegistry();
        CocosDenshion::SimpleAudioEngine::end();
        BConfig::instance().unsetById(cOptSound);
        PuppetTest::TearDown();
    }

    // A puppet of one "Body" part in the torso slot with the given extra
    // children; its index.
    int32_t puppet(std::string_view name, std::string_view children) {
        // The part carries a replacement that shows Art/Third under the "weapon" category; the
        // extra children go after the part, inside the puppet element.
        writeData(std::string(name) + ".Puppet",
                  "<Puppet><Part type=\"Torso\" bone=\"Body\" defaultAttachment=\"Art/Box\">"
                  "<Replacement category=\"weapon\" attachment=\"Art/Third\"/></Part>" +
                      std::string(children) + "</Puppet>");
        // The registry keeps the first load of a name, so writing a file again under a name that
        // is already loaded does not change the returned puppet; tests therefore use a new name
        // per puppet.
        return PuppetRegistry::loadPuppet(name);
    }
    // A retained instance released at the end of the test.
    PuppetInstance* instance(int32_t index) {
        // The retain keeps the node alive after the autorelease pool is finalised; the matching
        // release happens in the deleter.
        PuppetInstance* node = PuppetInstance::create(index);
        node->retain();
        // A lambda that captures nothing converts to the plain function pointer that the vector's
        // element type needs.
        mNodes.emplace_back(node, [](PuppetInstance* n) {
            n->cleanup(); // the scheduler lets go of it
            n->release();
        });
        return node;
    }
    static CCSprite* sprite(const PuppetInstance* node, size_t part = 0) {
        // Yields null for a part index past the end; a part's sprite can also be a CCLabelTTF when
        // its attachment shows text.
        return part < node->getParts().size() ? node->getParts()[part]->mSprite : nullptr;
    }
    // The audio calls since the last look, with the data folder left out.
    std::vector<std::string> takeCalls() {
        // The calls are copied and then cleared, so each call to this helper returns only what
        // happened since the previous one; the first match of the absolute data folder is cut,
        // giving strings such as "playEffect 1 sound/start.wav loop=0".
        auto calls = mRecord->calls();
        mRecord->clear();
        const std::string folder = (mFolder / "data").string() + "/";
        for (std::string& call : calls)
            if (const auto at = call.find(folder); at != std::string::npos)
                call.erase(at, folder.size());
        return calls;
    }

    // A running scene that the director's ticks drive.
    static CCScene* runScene() {
        CCScene* scene = CCScene::node();
        CCDirector::sharedDirector()->runWithScene(scene);
        // The zero tick lets the director take up the scene without advancing any time, so actions
        // and schedules start from time zero.
        CCDirector::sharedDirector()->tick(0);
        return scene;
    }
    static void tick(float dt, int n = 1) {
        // Runs n ticks of dt each; for example, tick(0.1f, 10) advances one second.
        for (int i = 0; i < n; ++i)
            CCDirector::sharedDirector()->tick(dt);
    }

    CocosDenshion::RecordingAudioBackend* mRecord = nullptr;
    std::vector<std::unique_ptr<PuppetInstance, void (*)(PuppetInstance*)>> mNodes;
};

TEST_F(PuppetInstanceTest, StatesWithoutAnimationHoldTimeZeroAndShowTheBaseTransform) {
    // This overwrites the attachment written in SetUp before anything loads it, giving the part a
    // base pose of rotation 30 and translationX 8.
    writeData("Art/Box.PuppetAttachment",
              R"(<Attachment textureName="Art/Box.png" rotation="30" translationX="8"/>)");
    const int32_t index = puppet("Units/One", R"(<Anim type="Idle" name="Anims/Turn"/>)");
    // Only Idle has an animation: 52 is past any defined state, 5 has none here, and -1 is no
    // state at all.
    for (const int32_t state : {52, 5, -1}) {
        PuppetInstance* node = instance(index);
        node->playAnimation(state, 0.5f, true, 0.0f);
        node->update(0.3f);
        EXPECT_EQ(node->getCurrentAnim(), -1) << state;
        EXPECT_FLOAT_EQ(node->getCurrentTime(), 0.0f) << state;
        ASSERT_NE(sprite(node), nullptr);
        // With no animation, the sprite shows the attachment's base pose: rotation 30 reads as
        // -30, and translationX 8 reads as x 4.
        EXPECT_FLOAT_EQ(sprite(node)->getRotation(), -30.0f) << state;
        EXPECT_FLOAT_EQ(sprite(node)->getPosition().x, 4.0f) << state;
    }
}

TEST_F(PuppetInstanceTest, CrossFadesLinearlyOverTheBlend) {
    const int32_t index = puppet("Units/Two", R"(<Anim type="Idle" name="Anims/Still"/>
        <Anim type="Attack" name="Anims/Turn"/><Anim type="Move" name="Anims/Still"/>)");
    PuppetInstance* node = instance(index);
    node->playAnimation(cIdle, 0, true, 0.0f);
    node->playAnimation(cAttack, 0, true, 0.0f);
    EXPECT_FALSE(node->isBlending()) << "blend 0 cuts";
    EXPECT_NEAR(sprite(node)->getRotation(), 90.0f, 1e-3);

    node->playAnimation(cIdle, 0, true, 0.0f);
    // With a 0.4 s blend, the pose moves linearly from the old pose to the new one over that time.
    node->playAnimation(cAttack, 0, true, 0.4f);
    EXPECT_FLOAT_EQ(sprite(node)->getRotation(), 0.0f) << "all old pose at the start";
    node->update(0.2f);
    // After 0.2 s of the 0.4 s fade, the weight is 0.5: 0.5 × 90 = 45 degrees and 0.5 × 10 = x 5.
    EXPECT_NEAR(sprite(node)->getRotation(), 45.0f, 1e-3) << "halfway at b/2";
    EXPECT_NEAR(sprite(node)->getPosition().x, 5.0f, 1e-3);
    node->update(0.2f);
    EXPECT_FALSE(node->isBlending());
    EXPECT_NEAR(sprite(node)->getRotation(), 90.0f, 1e-3);

    // A second start during a fade fades from the animation current then.
    node->playAnimation(cIdle, 0, true, 0.4f);
    node->update(0.2f);                        // 45 degrees, fading from Turn
    // The new fade starts from Idle's own pose (Still, 0 degrees); the half-blended 45 degrees
    // shown a moment earlier is dropped, not frozen.
    node->playAnimation(cMove, 0, true, 0.4f); // Still again
    EXPECT_NEAR(sprite(node)->getRotation(), 0.0f, 1e-3)
        << "fades from Idle (0), not from the older Turn";
}

TEST_F(PuppetInstanceTest, TimeWrapsClampsOrHolds) {
    const int32_t index = puppet("Units/Three", R"(<Anim type="Idle" name="Anims/Blink"/>
        <Anim type="Attack" name="Anims/Still"/>)");
    PuppetInstance* node = instance(index);
    // Blink is shorter than 0.01 s, so its time stays 0 however far update moves it.
    node->playAnimation(cIdle, 0, true, 0.0f);
    node->update(0.003f);
    EXPECT_FLOAT_EQ(node->getCurrentTime(), 0.0f) << "shorter than 0.01 s holds 0";
    // Still is 1 s long, so a start fraction of 0.5 and a time of 0.5 s coincide.
    node->playAnimation(cAttack, 0.5f, false, 0.0f);
    EXPECT_FLOAT_EQ(node->getCurrentTime(), 0.5f);
    // Without loop, 0.5 + 0.75 = 1.25 clamps to the length of 1.
    node->update(0.75f);
    EXPECT_FLOAT_EQ(node->getCurrentTime(), 1.0f) << "no loop: the last pose holds";
    node->playAnimation(cAttack, 0.5f, true, 0.0f);
    // With loop, 0.5 + 0.75 = 1.25 wraps to 0.25.
    node->update(0.75f);
    EXPECT_NEAR(node->getCurrentTime(), 0.25f, 1e-5);
}

TEST_F(PuppetInstanceTest, TagsFireOnceWithoutLoopAndAgainAfterAWrap) {
    writeData("Anims/Long.PuppetAnim",
              R"(<a><node name="Body"><frame time="0"/><frame time="1"/></node>
                 <node name="Hand"><frame time="0"/><frame time="1"/></node></a>)");
    // Long is 1 s long; the tag at 1.05 lies past its end and fires only when the time wraps. None
    // of these sounds is positional, so none of them is followed by a setEffectPan call.
    const int32_t index = puppet("Units/Four", R"(<Anim type="Attack" name="Anims/Long">
        <Tag Type="OverrideAttachment" Time="0.5" Part="Torso" Attachment="Art/Other"/>
        <Tag Type="PlaySound" Time="0.95" Filename="sound/end.wav" positional="false"/>
        <Tag Type="PlaySound" Time="1.05" Filename="sound/late.wav" positional="false"/>
        <Tag Type="PlaySound" Time="0.1" Filename="sound/start.wav" positional="false"/>
        </Anim>)");
    const int32_t other = PuppetRegistry::loadAttachment("Art/Other");
    PuppetInstance* node = instance(index);
    node->playAnimation(cAttack, 0, false, 0.0f);
    // The first 0.6 s passes the tags at 0.1 and 0.5; the next update clamps at 1 and passes 0.95;
    // the third update passes nothing, and the tag at 1.05 never fires without loop.
    node->update(0.6f);
    EXPECT_EQ(node->getParts()[0]->mAttachment, other) << "the override rebuilt the part";
    node->update(0.6f);
    node->update(0.6f);
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"playEffect 1 sound/start.wav loop=0",
                                                     "playEffect 2 sound/end.wav loop=0"}));

    // Restarting the animation drops the override that was set during the previous play.
    node->playAnimation(cAttack, 0.8f, true, 0.0f);
    EXPECT_NE(node->getParts()[0]->mAttachment, other) << "a new start drops the override";
    node->update(0.35f); // 0.8 -> 1.15 wraps to 0.15
    // Going from 0.8 past the end fires 0.95 and then 1.05 before the wrap, then 0.1 after it; the
    // effect ids continue from 2.
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"playEffect 3 sound/end.wav loop=0",
                                                     "playEffect 4 sound/late.wav loop=0",
                                                     "playEffect 5 sound/start.wav loop=0"}));
    // Time 0.15 + 0.4 = 0.55 passes the override tag at 0.5 again.
    node->update(0.4f);
    EXPECT_EQ(node->getParts()[0]->mAttachment, other);
    node->update(0.6f); // wraps: the override goes
    EXPECT_NE(node->getParts()[0]->mAttachment, other);
}

// One pose case: the attachment, key-frame and puppet XML to write, the content scale to set, and
// the sprite's expected position, rotation, scale and scale anchor.
struct PoseCase {
    const char* name;
    const char* base;  // attachment attributes
    const char* frame; // key-frame attributes
    const char* sizes; // puppet children
    float contentScale;
    float x, y, rotation, scaleX, scaleY, anchorX, anchorY;
};

TEST_F(PuppetInstanceTest, PoseMaths) {
    // Two traces: in "key frame only", translation (10, -6) shows halved as (5, -3). In "base
    // rotated by the frame", the frame's rotation 90 minus the base's 10 gives 80; the base
    // translation (4, 2) halves to (2, 1), which is the scale anchor, and turned 90 degrees
    // clockwise becomes the position (1, -2).
    const PoseCase cases[] = {
        {"identity", "", "", "", 1, 0, 0, 0, 1, 1, 0, 0},
        {"key frame only", "", R"(translationX="10" translationY="-6" rotation="30" scaleX="2")",
         "", 1, 5, -3, 30, 2, 1, 0, 0},
        {"base rotated by the frame", R"(translationX="4" translationY="2" rotation="10")",
         R"(rotation="90")", "", 1, 1, -2, 80, 1, 1, 2, 1},
        {"definition scale and corner", R"(translationX="4" scaleX="3")",
         R"(translationY="8" scaleY="2")",
         "<ScaleX>2</ScaleX><ScaleY>0.5</ScaleY><CornerOffsetX>2</CornerOffsetX>"
         "<CornerOffsetY>4</CornerOffsetY>",
         1, 3, 0, 0, 6, 1, 2, 0},
        {"content scale 2", R"(translationX="4" translationY="-2")", "", "", 2, 2, -1, 0, 1, 1, 4,
         -2},
    };
    int n = 0;
    for (const PoseCase& c : cases) {
        // Each case gets its own file names, because the registry would otherwise return the
        // puppet loaded for an earlier case.
        const std::string suffix = std::to_string(n++);
        // The factor is set in every case, so no case inherits the previous case's value.
        CCDirector::sharedDirector()->setContentScaleFactor(c.contentScale);
        writeData("Art/Pose" + suffix + ".PuppetAttachment",
                  std::string("<Attachment textureName=\"Art/Box.png\" ") + c.base + "/>");
        writeData("Anims/Pose" + suffix + ".PuppetAnim",
                  std::string("<a><node name=\"Body\"><frame time=\"0\" ") + c.frame +
                      "/><frame time=\"1\" " + c.frame + "/></node></a>");
        writeData("Units/Pose" + suffix + ".Puppet",
                  "<Puppet><Part type=\"Torso\" bone=\"Body\" defaultAttachment=\"Art/Pose" +
                      suffix + "\"/><Anim type=\"Idle\" name=\"Anims/Pose" + suffix + "\"/>" +
                      c.sizes + "</Puppet>");
        PuppetInstance* node = instance(PuppetRegistry::loadPuppet("Units/Pose" + suffix));
        node->playAnimation(cIdle, 0, true, 0.0f);
        CCSprite* part = sprite(node);
        ASSERT_NE(part, nullptr) << c.name;
        EXPECT_NEAR(part->getPosition().x, c.x, 1e-3) << c.name;
        EXPECT_NEAR(part->getPosition().y, c.y, 1e-3) << c.name;
        EXPECT_NEAR(part->getRotation(), c.rotation, 1e-3) << c.name;
        EXPECT_NEAR(part->getScaleX(), c.scaleX, 1e-4) << c.name;
        EXPECT_NEAR(part->getScaleY(), c.scaleY, 1e-4) << c.name;
        EXPECT_NEAR(part->getScaleAnchorPoint().x, c.anchorX, 1e-4) << c.name;
        EXPECT_NEAR(part->getScaleAnchorPoint().y, c.anchorY, 1e-4) << c.name;
    }
}

TEST_F(PuppetInstanceTest, HealthCategoriesSwitchAttachments) {
    const struct {
        int percent;
        const char* category;
    } cases[] = {{50, "HealthWeak"},  {51, "HealthMiddle"}, {99, "HealthMiddle"},
                 {100, "HealthFull"}, {150, "HealthFull"},  {0, "HealthWeak"}};
    PuppetInstance* node = instance(puppet("Units/Health", ""));
    for (const auto& c : cases) {
        node->setHealthCategory(c.percent);
        for (const char* name : {"HealthWeak", "HealthMiddle", "HealthFull"})
            EXPECT_EQ(node->hasCategory(PuppetRegistry::categoryIndex(name)),
                      std::string(name) == c.category)
                << c.percent << " " << name;
    }
    const int32_t weapon = PuppetRegistry::categoryIndex("weapon");
    // The "weapon" category turns on the replacement that the puppet helper writes into every
    // part; removing the category restores the default attachment.
    node->addCategory(weapon);
    EXPECT_EQ(node->getParts()[0]->mAttachment, PuppetRegistry::loadAttachment("Art/Third"));
    node->removeCategory(weapon);
    EXPECT_EQ(node->getParts()[0]->mAttachment, PuppetRegistry::loadAttachment("Art/Box"));
}

TEST_F(PuppetInstanceTest, BonePositions) {
    PuppetInstance* node = instance(puppet("Units/Bones", R"(<Anim type="Idle" name="Anims/Turn"/>
        <CornerOffsetX>6</CornerOffsetX><CornerOffsetY>-4</CornerOffsetY>)"));
    const int32_t body = PuppetRegistry::boneIndex("Body");
    const int32_t tail = PuppetRegistry::boneIndex("Tail");
    // With nothing playing and no state given, the bone sits at the origin.
    EXPECT_EQ(node->getBonePosition(-1, body, -1, false), CCPoint(0, 0)) << "nothing playing";
    // Idle is sampled at time 0.5 without being played: Turn's translationX 20 reads as x 10.
    EXPECT_EQ(node->getBonePosition(cIdle, body, 0.5f, false), CCPoint(10, 0));
    node->playAnimation(cIdle, 0, true, 0.0f);
    // Passing true takes off half the corner offset (6, -4): (10, 0) becomes (7, 2).
    EXPECT_EQ(node->getBonePosition(-1, body, -1, true), CCPoint(7, 2));
    EXPECT_EQ(node->getBonePosition(-1, tail, -1, false), CCPoint(0, 0));
    // Tail has no animation node, so it is at the origin, and the flag moves it by the same half
    // corner offset, to (-3, 2).
    EXPECT_EQ(node->getBonePosition(-1, tail, -1, true), CCPoint(-3, 2));
    // An unknown bone index gives the origin even with the flag set.
    EXPECT_EQ(node->getBonePosition(-1, -1, -1, true), CCPoint(0, 0));
}

TEST_F(PuppetInstanceTest, NestedPuppetsShowOrHideButNeverFade) {
    const int32_t inner = puppet("Units/Inner", R"(<Anim type="Idle" name="Anims/Still"/>)");
    // An attachment that names a puppet makes the part hold a nested instance of that puppet,
    // which starts in Idle and is a child of the outer node.
    writeData("Art/Holder.PuppetAttachment", R"(<Attachment puppetName="Units/Inner"/>)");
    writeData("Units/Outer.Puppet", R"(<Puppet><Part type="Torso" bone="Body"
        defaultAttachment="Art/Holder"/></Puppet>)");
    PuppetInstance* node = instance(PuppetRegistry::loadPuppet("Units/Outer"));
    ASSERT_EQ(node->getParts().size(), 1u);
    PuppetInstance* nested = node->getParts()[0]->mNestedPuppet;
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->getPuppetIndex(), inner);
    EXPECT_EQ(nested->getCurrentState(), cIdle);
    EXPECT_EQ(nested->getParent(), node);
    // The nested puppet's opacity is only ever 0 or 255: any parent opacity above 0, even 1 or
    // 128, shows it whole.
    node->setOpacity(1);
    EXPECT_EQ(nested->getOpacity(), 255);
    node->setOpacity(0);
    EXPECT_EQ(nested->getOpacity(), 0);
    node->setOpacity(128);
    EXPECT_EQ(nested->getOpacity(), 255) << "shown again when the parent fades in";

    // Key-framed alpha: hidden at 0, whole again above it.
    writeData("Anims/Fade.PuppetAnim", R"(<a><node name="Body"><frame time="0" alpha="0"/>
        <frame time="1" alpha="0"/><frame time="2" alpha="100"/><frame time="3" alpha="100"/>
        </node></a>)");
    writeData("Units/Fading.Puppet", R"(<Puppet><Part type="Torso" bone="Body"
        defaultAttachment="Art/Holder"/><Anim type="Idle" name="Anims/Fade"/></Puppet>)");
    PuppetInstance* fading = instance(PuppetRegistry::loadPuppet("Units/Fading"));
    PuppetInstance* inside = fading->getParts()[0]->mNestedPuppet;
    ASSERT_NE(inside, nullptr);
    fading->playAnimation(cIdle, 0, false, 0.0f);
    // At 0.5 s the key-framed alpha is 0, which hides the nested puppet; at 2.5 s the alpha is
    // 100, which shows it at 255.
    fading->update(0.5f);
    EXPECT_EQ(inside->getOpacity(), 0);
    fading->update(2.0f);
    EXPECT_EQ(inside->getOpacity(), 255);
}

TEST_F(PuppetInstanceTest, NewestOverrideWinsAndClearingRestoresTheOlder) {
    PuppetInstance* node = instance(puppet("Units/Over", ""));
    const int32_t torso = puppetPartSlotFromName("Torso");
    const int32_t other = PuppetRegistry::loadAttachment("Art/Other");
    const int32_t third = PuppetRegistry::loadAttachment("Art/Third");
    // Overrides on a slot form a stack: the most recent one shows, and clearing it brings back the
    // one below.
    const int32_t first = node->addOverride(torso, other);
    const int32_t second = node->addOverride(torso, third);
    EXPECT_EQ(node->getParts()[0]->mAttachment, third);
    node->clearOverride(second);
    EXPECT_EQ(node->getParts()[0]->mAttachment, other);
    node->clearOverride(first);
    EXPECT_EQ(node->getParts()[0]->mAttachment, PuppetRegistry::loadAttachment("Art/Box"));
    // An id that names no override leaves the parts unchanged.
    node->clearOverride(7); // out of range: nothing
    EXPECT_EQ(node->getParts().size(), 1u);
}

TEST_F(PuppetInstanceTest, FlipColourAndDynamicText) {
    PuppetInstance* node = instance(puppet("Units/Flip", ""));
    node->setScaleX(2.0f);
    // The mirror lives in the node's transform, not in its stored scale, so getScaleX keeps the
    // set value while the matrix's a term is negated; later setScaleX and setScale calls keep the
    // mirror.
    node->setFlipX(true);
    // The mirror is the node's own: its scale reads as set.
    EXPECT_FLOAT_EQ(node->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(node->nodeToParentTransform().a, -2.0f);
    EXPECT_TRUE(node->isFlipX());
    node->setScaleX(3.0f);
    EXPECT_FLOAT_EQ(node->getScaleX(), 3.0f);
    EXPECT_FLOAT_EQ(node->nodeToParentTransform().a, -3.0f);
    node->setScale(1.5f);
    EXPECT_FLOAT_EQ(node->nodeToParentTransform().a, -1.5f) << "setScale keeps the mirror";
    node->setFlipX(false);
    EXPECT_FLOAT_EQ(node->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(node->nodeToParentTransform().a, 1.5f);

    EXPECT_EQ(ccRGBAProtocolOf(node), node->getRGBAProtocol());
    // Colour and tint pass through to the part's sprite.
    node->setColor(ccc3(10, 20, 30));
    EXPECT_EQ(sprite(node)->getColor().g, 20);
    node->setTintColor(ccc3(5, 6, 7));
    EXPECT_EQ(sprite(node)->getTintColor().b, 7);

    writeData("Art/Label.PuppetAttachment",
              R"(<Attachment><text><key type="dynamic">Damage</key></text></Attachment>)");
    // The text is stored before any label part exists; the label built when the override applies
    // picks up the stored value.
    node->setDynamicText("Damage", "-12");
    node->addOverride(puppetPartSlotFromName("Torso"), PuppetRegistry::loadAttachment("Art/Label"));
    auto* label = dynamic_cast<CCLabelTTF*>(sprite(node));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(std::string(label->getString()), "-12");
}

TEST_F(PuppetInstanceTest, HitTestUsesTheClickMaskThenTheNestedPuppet) {
    writeData("Art/Masked.PuppetAttachment",
              R"(<Attachment textureName="Art/Box.png" clickMaskName="Art/Box.png"/>)");
    writeData("Art/Holder.PuppetAttachment", R"(<Attachment puppetName="Units/Inner"/>)");
    writeData("Units/Inner.Puppet", R"(<Puppet><Part type="Torso" bone="Body"
        defaultAttachment="Art/Masked"/></Puppet>)");
    writeData("Units/Hit.Puppet", R"(<Puppet><Part type="Torso" bone="Body"
        defaultAttachment="Art/Masked"/><Part type="Head" bone="Head"
        defaultAttachment="Art/Holder"/></Puppet>)");
    PuppetInstance* node = instance(PuppetRegistry::loadPuppet("Units/Hit"));
    // A zero update poses the parts without moving time, so hit tests see placed sprites.
    node->update(0);
    // The 4 x 4 part is centred on the origin: x -2..-0 opaque, 0..2 clear.
    EXPECT_TRUE(node->hitTest(CCPoint(-1, 0)));
    EXPECT_FALSE(node->hitTest(CCPoint(1, 0)));
    ASSERT_EQ(node->getParts().size(), 2u);
    // Moving the nested puppet to x 10 puts its opaque left half at 8 to 10, so 9 hits and 11
    // misses.
    for (PuppetPartInstance* part : node->getParts())
        if (part->mNestedPuppet)
            part->mNestedPuppet->setPosition(CCPoint(10, 0));
    EXPECT_TRUE(node->hitTest(CCPoint(9, 0))) << "the nested puppet's part";
    EXPECT_FALSE(node->hitTest(CCPoint(11, 0)));
}

TEST_F(PuppetInstanceTest, SoundAndSpawnTags) {
    writeData("Effects/Boom.EffectGroup",
              R"(<G><Particle Filename="Spark.plist" OffsetX="1"/></G>)");
    const int32_t index = puppet("Units/Tags", R"(<Anim type="Attack" name="Anims/Turn">
        <Tag Type="PlaySound" Time="0.1" Filename="sound/hit.wav"/>
        <Tag Type="PlaySound" Time="0.2" Filename="sound/hum.wav" positional="false" loop="true"/>
        <Tag Type="SpawnParticle" Time="0.3" Filename="Spark.plist" Bone="Body"
             OffsetX="3" OffsetY="4"/>
        <Tag Type="SpawnEffectGroup" Time="0.4" Filename="Effects/Boom" Bone="Body"/>
        </Anim>)");
    PuppetInstance* node = instance(index);
    // The hit sound is positional by default, which is why its play is followed by a setEffectPan
    // call; the hum sound is not positional, so it gets no pan call, and because it loops it is
    // listed as looping sound 2.
    node->setPosition(CCPoint(240, 0));
    node->playAnimation(cAttack, 0, false, 0.0f);
    node->update(0.25f);
    EXPECT_EQ(takeCalls(),
              (std::vector<std::string>{"playEffect 1 sound/hit.wav loop=0", "setEffectPan 1 0",
                                        "playEffect 2 sound/hum.wav loop=1"}));
    EXPECT_EQ(node->getLoopingSounds(), std::vector<uint32_t>{2});
    const size_t before = node->getChildrenCount();
    // At 0.35 s the particle tag fires at the Body bone: Turn's x 10 plus the offset (3, 4) gives
    // (13, 4), on z 1000.
    node->update(0.1f);
    ASSERT_EQ(node->getChildrenCount(), before + 1);
    CCNode* particle = node->getChildren()->getObjectAtIndex(node->getChildrenCount() - 1);
    EXPECT_NE(dynamic_cast<CCParticleSystemQuad*>(particle), nullptr);
    EXPECT_EQ(particle->getZOrder(), 1000);
    EXPECT_EQ(particle->getPosition(), CCPoint(13, 4));
    // At 0.45 s the group spawns; its particle sits at the Body bone's x 10 plus the group's
    // OffsetX 1, giving (11, 0).
    node->update(0.1f);
    ASSERT_EQ(node->getChildrenCount(), before + 2) << "the group's particle";
    CCNode* group = node->getChildren()->getObjectAtIndex(node->getChildrenCount() - 1);
    EXPECT_EQ(group->getPosition(), CCPoint(11, 0));

    // Destruction stops the loop even with "Sound" unset.
    BConfig::instance().unsetById(cOptSound);
    // The calls made so far are drained so that only the calls from destruction remain to be
    // checked.
    takeCalls();
    // Destroying the instance and finalising the pool stops the looping effect 2, even though the
    // "Sound" option is now unset.
    mNodes.clear();
    CCPoolManager::sharedPoolManager()->finalize();
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"stopEffect 2"}));
}

TEST_F(PuppetInstanceTest, ChangePuppetResumesAtTheSameTime) {
    writeData("Anims/Two.PuppetAnim",
              R"(<a><node name="Body"><frame time="0"/><frame time="2"/></node></a>)");
    const int32_t first = puppet("Units/First", R"(<Anim type="Idle" name="Anims/Still"/>)");
    const int32_t second = puppet("Units/Second", R"(<Anim type="Idle" name="Anims/Two"/>)");
    PuppetInstance* node = instance(first);
    node->playAnimation(cIdle, 0, true, 0.0f);
    node->update(0.6f);
    // The new puppet keeps the 0.6 s already played, even though its animation is 2 s long, and it
    // blends into its pose.
    node->changePuppet(second);
    EXPECT_EQ(node->getPuppetIndex(), second);
    EXPECT_NEAR(node->getCurrentTime(), 0.6f, 1e-5);
    EXPECT_TRUE(node->isBlending());
    EXPECT_EQ(node->getParts().size(), 1u);

    PuppetInstance* empty = instance(-1);
    EXPECT_EQ(empty->getParts().size(), 0u) << "an unloaded index is an empty instance";
    // An instance built from -1 has no parts, and playing a state on it leaves its state at -1.
    empty->playAnimation(cIdle, 0, true, 0.15f);
    empty->update(1.0f);
    EXPECT_EQ(empty->getCurrentState(), -1);
}

TEST_F(PuppetInstanceTest, AnimActionsRunInSequencesAndFallBackToTheirNextState) {
    const int32_t index = puppet("Units/Act", R"(<Anim type="Idle" name="Anims/Still"/>
        <Anim type="Attack" name="Anims/Turn"/>)");
    CCScene* scene = runScene();
    PuppetInstance* node = instance(index);
    scene->addChild(node);
    // The puppet has no Move animation, so this action has zero length and the sequence goes
    // straight on to the next action.
    auto* missing = PuppetAnimAction::actionWithAnim(cMove, true, 0, -1, -1, 0, node);
    EXPECT_FLOAT_EQ(missing->getDuration(), 0.0f) << "the puppet lacks the state";
    auto* attack = PuppetAnimAction::actionWithAnim(cAttack, false, 0.25f, -1, cIdle, 0, node);
    EXPECT_FLOAT_EQ(attack->getDuration(), 1.0f) << "the animation's length";
    // The copy is made before anything runs, and is checked at the end to show that every setting
    // was carried over.
    auto* copy = static_cast<PuppetAnimAction*>(attack->copy());
    node->runAction(CCSequence::actions(missing, attack));
    tick(0.01f);
    EXPECT_EQ(node->getCurrentState(), cAttack) << "the zero-length action went on at once";
    EXPECT_FALSE(node->isLooping());
    // The attack starts at fraction 0.25 of its 1 s length; after a 0.01 s tick its time is 0.26.
    EXPECT_NEAR(node->getCurrentTime(), 0.26f, 1e-4);
    // One second of ticks ends the attack; its next state, Idle, then plays looping with the
    // default blend.
    tick(0.1f, 10);
    EXPECT_EQ(node->getCurrentState(), cIdle);
    EXPECT_TRUE(node->isLooping()) << "the follow-up state loops";
    EXPECT_FLOAT_EQ(node->getBlendDuration(), PuppetInstance::cDefaultBlend);

    // The short form has no node, so its duration is 0 and it has no next state.
    auto* shortForm = PuppetAnimAction::actionWithAnim(cAttack, true, 0.4f);
    EXPECT_FLOAT_EQ(shortForm->getDuration(), 0.0f);
    EXPECT_EQ(shortForm->getNextState(), -1);
    EXPECT_FLOAT_EQ(shortForm->getStartFraction(), 0.0f);

    EXPECT_EQ(copy->getState(), cAttack);
    EXPECT_FLOAT_EQ(copy->getStartFraction(), 0.25f);
    EXPECT_EQ(copy->getNextState(), cIdle);
    EXPECT_FLOAT_EQ(copy->getNextStartFraction(), 0.0f);
    EXPECT_FLOAT_EQ(copy->getBlend(), 0.0f);
    EXPECT_FALSE(copy->getLoop());
    EXPECT_FLOAT_EQ(copy->getDuration(), 1.0f);
    // Balances the reference that copy() returned.
    copy->release();
}

TEST_F(PuppetInstanceTest, EffectGroupsReadTheirEntries) {
    writeData("Units/Spark.Puppet", "<Puppet/>");
    writeData("Effects/Mixed.EffectGroup", R"(<Group>
        <Particle OffsetX="3"/>
        <Particle Filename="A.plist" OffsetX="2.5" OffsetY="x"/>
        <Particle Filename="B.plist" OffsetY="-4"/>
        <Sound Filename="C.wav"/>
        <Puppet Filename="Units/Spark"/>
        <Puppet Filename="Units/Missing"/>
        </Group>)");
    const int32_t index = EffectGroup::load("Effects/Mixed");
    ASSERT_GE(index, 0);
    const EffectGroup* group = EffectGroup::get(index);
    ASSERT_NE(group, nullptr);
    // Four entries are kept: the particle without a Filename and the Sound element are dropped,
    // and an OffsetY that does not parse reads as 0.
    ASSERT_EQ(group->mEntries.size(), 4u);
    EXPECT_EQ(group->mEntries[0].mFilename, "A.plist");
    EXPECT_EQ(group->mEntries[0].mOffset, CCPoint(2.5f, 0));
    EXPECT_EQ(group->mEntries[1].mOffset, CCPoint(0, -4));
    EXPECT_EQ(group->mEntries[2].mKind, EffectGroup::cPuppet);
    EXPECT_EQ(group->mEntries[2].mPuppet, PuppetRegistry::loadPuppet("Units/Spark"));
    EXPECT_EQ(group->mEntries[3].mPuppet, -1) << "kept though its puppet failed";

    // With the file removed, loading the name again still returns the cached index, which shows
    // the file is read only once.
    std::filesystem::remove(dataFile("Effects/Mixed.EffectGroup"));
    EXPECT_EQ(EffectGroup::load("Effects/Mixed"), index) << "read once";
    EXPECT_EQ(EffectGroup::load("Effects/Missing"), -1);
    EXPECT_EQ(EffectGroup::get(-1), nullptr);
    // This is the index one past the only group loaded in this test.
    EXPECT_EQ(EffectGroup::get(index + 1), nullptr);
}

TEST_F(PuppetInstanceTest, EffectGroupsSpawnParticlesAtOnceAndPuppetsAfterTheDelay) {
    writeData("Anims/Play.PuppetAnim",
              R"(<a><node name="Body"><frame time="0"/><frame time="0.5"/></node></a>)");
    puppet("Units/Pop", R"(<Anim type="Play" name="Anims/Play"/>
        <Anim type="Ability" name="Anims/Play"/>)");
    writeData("Effects/Pop.EffectGroup", R"(<Group><Particle Filename="None.plist" OffsetX="1"/>
        <Puppet Filename="Units/Pop"/></Group>)");
    const EffectGroup* group = EffectGroup::get(EffectGroup::load("Effects/Pop"));
    ASSERT_NE(group, nullptr);
    CCScene* scene = runScene();
    for (const bool ability : {false, true}) {
        // A fresh parent is used on each pass and removed at the end, so the child counts start
        // from zero each time.
        CCNode* parent = CCNode::node();
        scene->addChild(parent);
        EffectGroup::spawn(group, parent, CCPoint(5, 6), 7, 0.5f, ability, ccc3(255, 0, 0));
        // Spawning with a null parent adds nothing anywhere; the parent still holds only the two
        // children from the call above.
        EffectGroup::spawn(group, nullptr, CCPoint(5, 6), 7, 0.5f, ability, ccc3(255, 0, 0));
        ASSERT_EQ(parent->getChildrenCount(), 2u);
        CCNode* particle = parent->getChildren()->getObjectAtIndex(0);
        auto* puppetNode =
            dynamic_cast<PuppetInstance*>(parent->getChildren()->getObjectAtIndex(1));
        ASSERT_NE(puppetNode, nullptr);
        // The particle is placed at the spawn point plus OffsetX 1, on the given z order; the
        // puppet is placed at the spawn point itself.
        EXPECT_EQ(particle->getPosition(), CCPoint(6, 6));
        EXPECT_EQ(particle->getZOrder(), 7);
        EXPECT_EQ(puppetNode->getPosition(), CCPoint(5, 6));
        // Within the 0.5 s delay the puppet stays hidden; by 0.55 s it is shown, playing Play, or
        // Ability when the ability flag is set, without loop.
        tick(0.25f);
        EXPECT_FALSE(puppetNode->getIsVisible());
        tick(0.3f);
        EXPECT_EQ(parent->getChildrenCount(), 1u) << "the unreadable particle file removed itself";
        EXPECT_TRUE(puppetNode->getIsVisible());
        EXPECT_EQ(puppetNode->getCurrentState(), animStateFromName(ability ? "Ability" : "Play"));
        EXPECT_FALSE(puppetNode->isLooping());
        scene->removeChild(parent, true);
    }
}

} // namespace
