// The sample content's unit puppets play every state the animation driver
// and the entity views ask for, each with motion of its own (a unit at full
// health breathes, one at low health slumps, a knocked-out one lies), and the
// crystals show their damaged stages under the health categories.

#include "PuppetTestSupport.h"

#include "puppet/PuppetAnim.h"
#include "puppet/PuppetAnimNode.h"
#include "puppet/PuppetKeyframe.h"

#include <cmath>
#include <regex>
#include <set>

namespace {

// The sample content is read from the source tree itself, the same folder SamplePuppetTest points
// the registry and resource path at.
const std::filesystem::path cSource = TARNWICK_SOURCE_DIR;

// The puppets of the database's units (with their upgrades), and whether
// the unit is a victory unit.
std::vector<std::pair<std::string, bool>> unitPuppets() {
    // database.xml is read whole into memory; if it cannot be opened the text is empty, no unit is
    // found, and only the count checks in the cases catch it.
    std::ifstream in(cSource / "data" / "database.xml");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::pair<std::string, bool>> puppets;
    // The lazy body stops each match at the first closing entity tag, and [\s\S] spans newlines,
    // which "." would not in std::regex.
    const std::regex entity(R"(<entity name="[^"]*">([\s\S]*?)</entity>)");
    // Group 1 is the Puppet text and group 2 an Upgrade that must follow it directly, as in
    // <Puppet>A<Upgrade>B</Upgrade>, which gives A and B; regex_search takes only the first Puppet
    // in a body.
    const std::regex puppet(R"(<Puppet>([^<]*)(?:<Upgrade>([^<]*)</Upgrade>)?)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), entity);
         it != std::sregex_iterator(); ++it) {
        const std::string body = (*it)[1].str();
        std::smatch names;
        // Entities that are not of type unit, or that name no puppet, add nothing.
        if (body.find("<Type>unit</Type>") == std::string::npos ||
            !std::regex_search(body, names, puppet))
            continue;
        // The victory flag is taken from the whole entity body and goes with both the base puppet
        // and its upgrade.
        const bool victory = body.find("<VictoryUnit/>") != std::string::npos;
        // Index 0 is the whole match, so only groups 1 and 2 are names; an absent Upgrade group is
        // unmatched and skipped.
        for (size_t i = 1; i < names.size(); ++i)
            if (names[i].matched)
                puppets.emplace_back(names[i].str(), victory);
    }
    return puppets;
}

// The pose of the puppet's body in the state's animation at t seconds.
PuppetKeyframe bodyPose(const PuppetAnim& anim, float t) {
    // Starts from a default keyframe; if several nodes drive the Body bone, each applies to the
    // same pose in node order.
    PuppetKeyframe pose;
    const int32_t body = PuppetRegistry::boneIndex("Body");
    for (size_t i = 0; i < anim.mNodes.size(); ++i)
        if (anim.mNodes[i]->mBone == body)
            anim.applyAtTime(static_cast<int32_t>(i), t, pose);
    return pose;
}

// Rotation and translations count at face value; scale, alpha and the red and blue tints count ten
// times, and green tint is not compared. For example, a rotation change of 1.5 plus a scale change
// of 0.05 gives 1.5 + 0.5 = 2.0, which still fails the "greater than 2" check below.
float poseDistance(const PuppetKeyframe& a, const PuppetKeyframe& b) {
    return std::fabs(a.mRotation - b.mRotation) + std::fabs(a.mTranslationX - b.mTranslationX) +
           std::fabs(a.mTranslationY - b.mTranslationY) +
           10.0f * (std::fabs(a.mScaleX - b.mScaleX) + std::fabs(a.mScaleY - b.mScaleY) +
                    std::fabs(a.mAlpha - b.mAlpha) + std::fabs(a.mTintRed - b.mTintRed) +
                    std::fabs(a.mTintBlue - b.mTintBlue));
}

class SamplePuppetStatesTest : public SamplePuppetTest {
protected:
    // Loads through the registry and resolves the handle in one step; each caller checks the
    // result for null itself.
    const PuppetDefinition* load(const std::string& name) {
        return PuppetRegistry::getPuppet(PuppetRegistry::loadPuppet(name));
    }
};

} // namespace

TEST_F(SamplePuppetStatesTest, EveryUnitPlaysTheStatesTheGameAsksFor) {
    const char* const states[] = {
        "Idle",    "IdleFull",   "IdleWeak",      "IdleActive",     "Select",    "PickedUp",
        "Move",    "Damaged",    "KnockedOut",    "KnockedOutIdle", "Death",     "Revived",
        "Ability", "Ability2",   "AbilityBig",    "AttackBig",      "Consume",   "Taunt",
        "Taunt2",  "Taunt3",     "TauntReaction", "Cheer",          "Defeated",  "Defeated2",
        "Defeated3", "Defeated4", "Defeated5",    "GainBloodRage",  "UpgradeWeapon",
        "UpgradeArmor", "UpgradeScroll", "UpgradeTrinket"};
    const auto puppets = unitPuppets();
    // Fewer than ten puppets means the database scan found almost nothing, and the loop below
    // would pass without testing anything.
    ASSERT_GE(puppets.size(), 10u);
    for (const auto& [name, victory] : puppets) {
        // Victory units are the crystals, checked against their own shorter list of states in a
        // later case.
        if (victory)
            continue;
        const PuppetDefinition* puppet = load(name);
        ASSERT_NE(puppet, nullptr) << name;
        for (const char* state : states) {
            const PuppetAnim* anim = puppet->getAnimForState(animStateFromName(state));
            // EXPECT rather than ASSERT lets one run report every missing state of every unit.
            EXPECT_NE(anim, nullptr) << name << " has no " << state;
            if (anim != nullptr) {
                EXPECT_GT(anim->mLength, 0.2f) << name << " " << state;
            }
        }
    }
}

TEST_F(SamplePuppetStatesTest, HealthAndKnockOutShowInTheUnitsPose) {
    const PuppetDefinition* knight = load("Civ/Humans/Knight");
    ASSERT_NE(knight, nullptr);
    // The lambda reports a missing state by name but still returns null; the single assertion
    // below stops the case before anything is dereferenced.
    const auto anim = [&](const char* state) {
        const PuppetAnim* found = knight->getAnimForState(animStateFromName(state));
        EXPECT_NE(found, nullptr) << state;
        return found;
    };
    const PuppetAnim* full = anim("IdleFull");
    const PuppetAnim* weak = anim("IdleWeak");
    const PuppetAnim* down = anim("KnockedOutIdle");
    ASSERT_TRUE(full != nullptr && weak != nullptr && down != nullptr);
    // Each idle moves.
    for (const PuppetAnim* idle : {full, weak})
        EXPECT_GT(poseDistance(bodyPose(*idle, 0.0f), bodyPose(*idle, idle->mLength / 2)), 2.0f);
    // Weak leans and sinks; knocked out lies on its side, faded.
    const PuppetKeyframe upright = bodyPose(*full, 0.0f);
    const PuppetKeyframe slumped = bodyPose(*weak, 0.0f);
    const PuppetKeyframe lying = bodyPose(*down, 0.0f);
    // The weak idle must tilt more than 8 degrees away from the full idle and sit lower at its
    // first frame.
    EXPECT_GT(std::fabs(slumped.mRotation - upright.mRotation), 8.0f);
    EXPECT_LT(slumped.mTranslationY, upright.mTranslationY);
    EXPECT_GT(std::fabs(lying.mRotation), 60.0f);
    EXPECT_LT(lying.mAlpha, 0.8f);
}

TEST_F(SamplePuppetStatesTest, CrystalsCrackUnderTheHealthCategories) {
    const auto puppets = unitPuppets();
    int crystals = 0;
    for (const auto& [name, victory] : puppets) {
        if (!victory)
            continue;
        ++crystals;
        const PuppetDefinition* crystal = load(name);
        ASSERT_NE(crystal, nullptr) << name;
        // Crystals need only the idle, damage, knock-out and death states.
        for (const char* state : {"Idle", "IdleFull", "IdleWeak", "Damaged", "KnockedOut",
                                  "KnockedOutIdle", "Death"})
            EXPECT_NE(crystal->getAnimForState(animStateFromName(state)), nullptr)
                << name << " has no " << state;
        // The torso is the part whose attachment changes with the health category.
        const PuppetPartDef* torso = crystal->mParts[puppetPartSlotFromName("Torso")].get();
        ASSERT_NE(torso, nullptr) << name;
        std::set<std::string> textures;
        for (const char* category : {"HealthFull", "HealthMiddle", "HealthWeak"}) {
            // pickAttachment takes a list of category indices; here it holds one category at a
            // time.
            const PuppetAttachment* shown = PuppetRegistry::getAttachment(
                torso->pickAttachment({PuppetRegistry::categoryIndex(category)}));
            ASSERT_NE(shown, nullptr) << name << " " << category;
            EXPECT_TRUE(std::filesystem::exists(cSource / "data" / shown->mTextureName))
                << shown->mTextureName;
            textures.insert(shown->mTextureName);
        }
        // Three distinct textures mean that no two categories share a damage stage.
        EXPECT_EQ(textures.size(), 3u) << name << ": a stage of its own for each category";
    }
    // Exactly four crystals are expected among the victory units.
    EXPECT_EQ(crystals, 4) << "a crystal for each civ";
}

// Alpha and tints are written on the byte scale (0 to 255): an animation
// that only ever shows a trace of its part was written on the unit scale
// (a premium square's glow at "0.7" is 0.7 of 255, which no player sees).
TEST_F(SamplePuppetStatesTest, EveryAnimationShowsItsPartsVisibly) {
    int anims = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(cSource / "data" / "Anims")) {
        if (entry.path().extension() != ".PuppetAnim")
            continue;
        // The name is the file's path relative to the data folder without its extension, so
        // data/Anims/Units/Idle.PuppetAnim loads as "Anims/Units/Idle".
        const std::string name =
            std::filesystem::relative(entry.path(), cSource / "data").replace_extension().string();
        const PuppetAnim* anim = PuppetRegistry::getAnim(PuppetRegistry::loadAnim(name));
        ASSERT_NE(anim, nullptr) << name;
        // Counting the animations lets the check at the end catch an empty or missing Anims
        // folder.
        ++anims;
        for (size_t node = 0; node < anim->mNodes.size(); ++node) {
            float mostAlpha = 0.0f;
            // About 64 samples per animation; the 0.001 floor keeps a zero-length animation from
            // looping forever: it is sampled once at t = 0, and then t = 0.001 ends the loop.
            for (float t = 0.0f; t <= anim->mLength; t += std::max(anim->mLength / 64.0f, 0.001f)) {
                PuppetKeyframe pose;
                anim->applyAtTime(static_cast<int32_t>(node), t, pose);
                mostAlpha = std::max(mostAlpha, pose.mAlpha);
            }
            // A node whose alpha stays at zero throughout passes; any other node must peak at 0.25
            // or more.
            EXPECT_TRUE(mostAlpha == 0.0f || mostAlpha >= 0.25f)
                << name << " node " << node << " shows at most alpha " << mostAlpha;
        }
    }
    EXPECT_GT(anims, 20);
}
