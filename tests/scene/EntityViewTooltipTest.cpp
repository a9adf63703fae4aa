// The help panel a tile's view builds on the tooltip background: rows and
// their places in the background's own space, the raised and lowered
// colours, the header's fallbacks, and the kinds that show less.

#include "EntityViewTestSupport.h"

#include "platform/render/CCLabelTTF.h"
#include "platform/render/CCProgressTimer.h"
#include "platform/render/CCSprite.h"
#include "platform/render/CCTextureCache.h"

#include <cmath>

using namespace cocos2d;

namespace {

// Loaded over the base database in SetUp, so only these protos exist in these tests. Brute
// declares the full set of stats and a portrait, sentry has power but no range or movement, and
// wisp has neither. Rage doubles Power, curse halves Power and takes 1 from Defense, sword is gear
// with a class, and bolt is a projectile.
constexpr const char* cTooltipDatabase = R"(<Database>
  <entity name="brute"><Type>unit</Type><Hitpoints>800</Hitpoints><Power>100</Power>
    <Defense>20</Defense><Resist>10</Resist><MoveRange>2</MoveRange><MaxRange>1</MaxRange>
    <DamageType>physical</DamageType><Class>Warrior</Class><Portrait>Portraits/Brute.png</Portrait><Art>Units/Archer.png</Art></entity>
  <entity name="wisp"><Type>unit</Type><Hitpoints>800</Hitpoints><Art>Units/Archer.png</Art></entity>
  <entity name="sentry"><Type>unit</Type><Hitpoints>800</Hitpoints><Power>50</Power>
    <Art>Units/Archer.png</Art></entity>
  <entity name="rage"><Type>buff</Type><Art>Units/Sword.png</Art><BuffInfo>
    <Effect type="modifyStat" target="Power" relativity="multiply">2</Effect></BuffInfo></entity>
  <entity name="curse"><Type>buff</Type><Art>Units/Sword.png</Art><BuffInfo>
    <Effect type="modifyStat" target="Power" relativity="multiply">0.5</Effect>
    <Effect type="modifyStat" target="Defense" relativity="absolute">-1</Effect></BuffInfo></entity>
  <entity name="sword"><Type>gear</Type><Art>Units/Sword.png</Art><Class>Blade</Class></entity>
  <entity name="bolt"><Type>projectile</Type><Art>Units/Sword.png</Art></entity>
</Database>)";

// The background's size. Expected y values are written as H minus an offset from the top because
// the panel places rows in the background's own space, where y grows upward.
constexpr float W = 300.0f;
constexpr float H = 260.0f;

class EntityViewTooltipTest : public EntityViewTest {
protected:
    void SetUp() override {
        EntityViewTest::SetUp();
        // Replaces the fixture's protos entirely, so names like knight no longer resolve in these
        // tests.
        loadProtos(cTooltipDatabase);
        writeSolidPng("Portraits/Brute.png", 256, 256, {90, 90, 200, 255});
        // The background image is written at exactly W x H so positions derived from its size
        // match the constants above.
        writeSolidPng("HelpTooltip_BG.png", int(W), int(H), {40, 40, 40, 255});
        writeSolidPng("HelpTooltip_HPBar.png", 100, 10, {0, 220, 0, 255});
        writeSolidPng("HelpTooltip_Separator.png", 150, 4, {200, 200, 200, 255});
        writeSolidPng("TooltipIcon_RangeTile.png", 10, 10, {200, 0, 0, 255});
        writeSolidPng("TooltipIcon_MovementTile.png", 10, 10, {0, 0, 200, 255});
        mBackground = CCSprite::spriteWithFile("HelpTooltip_BG.png");
        // The background is never added to a scene, so this retain keeps it alive across the test;
        // ccSafeRelease in TearDown balances it.
        mBackground->retain();
    }
    void TearDown() override {
        ccSafeRelease(mBackground);
        EntityViewTest::TearDown();
    }

    // The panel of a new entity on the board, built into the background.
    Entity* build(const char* name, const std::vector<const char*>& items = {}) {
        // Each call takes the next column of row 2, so several builds in one test never share a
        // board square.
        Entity* made = make(name, 0, GridSlot(mNextColumn++, 2));
        for (const char* item : items)
            made->equip(mGame->createEntity(proto(item), 0), nullptr);
        EntityView* shown = link(made);
        EXPECT_NE(shown, nullptr);
        if (shown != nullptr)
            shown->buildTooltip(mBackground);
        return made;
    }
    CCLabelTTF* label(const std::string& text) const {
        // Returns the first label whose text matches exactly, or null when none does.
        for (CCNode* child : *mBackground->getChildren())
            if (auto* found = dynamic_cast<CCLabelTTF*>(child); found && found->getString() == text)
                return found;
        return nullptr;
    }
    int32_t labelCount() const {
        int32_t count = 0;
        for (CCNode* child : *mBackground->getChildren())
            count += dynamic_cast<CCLabelTTF*>(child) != nullptr;
        return count;
    }
    std::vector<CCSprite*> sprites(const char* image) const {
        // Sprites are matched by the cached texture for the image. A label is excluded because a
        // label is also a sprite. An image that was never loaded has no cached texture, and then
        // nothing matches.
        CCTexture2D* texture = CCTextureCache::sharedTextureCache()->textureForKey(image);
        std::vector<CCSprite*> found;
        for (CCNode* child : *mBackground->getChildren())
            if (auto* sprite = dynamic_cast<CCSprite*>(child);
                sprite && texture && sprite->getTexture() == texture &&
                dynamic_cast<CCLabelTTF*>(child) == nullptr)
                found.push_back(sprite);
        return found;
    }
    static bool sameColour(const ccColor3B& a, const ccColor3B& b) {
        return a.r == b.r && a.g == b.g && a.b == b.b;
    }

    CCSprite* mBackground = nullptr;
    int32_t mNextColumn = 0;
};

const ccColor3B cWhite{255, 255, 255};

} // namespace

// Each case clears the panel and builds one unit, checking which rows appear and how far the lower
// rows move up when rows above them are missing.
TEST_F(EntityViewTooltipTest, UnitRowsMoveUpForMissingPowerAndRange) {
    struct Case {
        const char* name;
        const char* power;  // null: no power row
        float defenseY;     // offset from the top
        int32_t rangeTiles; // -1: no range block
        int32_t moveTiles;
        float helpY;
    };
    // Traced: sentry's defence at 107 and help at 127 are 20 apart. Wisp lacks the power row, so
    // both move up 20 to 87 and 107. Brute adds the range block, so its help drops from 127 to
    // 159.
    for (const Case& c :
         // The range block is two lines tall: the help starts 32 below it.
         {Case{"brute", "100 Physical", 107, 1, 2, 159},
          Case{"sentry", "50 Magical", 107, -1, 0, 127}, Case{"wisp", nullptr, 87, -1, 0, 107}}) {
        SCOPED_TRACE(c.name);
        // Children from the previous case are removed so lookups see only this build.
        mBackground->removeAllChildrenWithCleanup(true);
        // Short help is set on the proto so that the help row exists and its y can be checked.
        Database::getProto(proto(c.name))->mShortHelp = "Help.";
        build(c.name);
        CCLabelTTF* power = c.power ? label(c.power) : nullptr;
        EXPECT_EQ(power != nullptr, c.power != nullptr);
        if (power != nullptr) {
            EXPECT_FLOAT_EQ(power->getPosition().y, H - 87);
            EXPECT_FLOAT_EQ(power->getPosition().x, 45);
        }
        // Brute declares Defense 20; the others declare none and show 0%.
        CCLabelTTF* defense = label(c.name == std::string("brute") ? "20%" : "0%");
        ASSERT_NE(defense, nullptr);
        EXPECT_FLOAT_EQ(defense->getPosition().y, H - c.defenseY);
        // An unmodified stat is drawn in white.
        EXPECT_TRUE(sameColour(defense->getColor(), cWhite));
        EXPECT_EQ(label("Range:") != nullptr, c.rangeTiles >= 0);
        // The range block shows one tile per point of MaxRange; a case without a block expects
        // zero sprites.
        EXPECT_EQ(sprites("TooltipIcon_RangeTile.png").size(), size_t(std::max(c.rangeTiles, 0)));
        EXPECT_EQ(sprites("TooltipIcon_MovementTile.png").size(), size_t(c.moveTiles));
        CCLabelTTF* help = label("Help.");
        ASSERT_NE(help, nullptr);
        EXPECT_FLOAT_EQ(help->getPosition().y, H - c.helpY);
    }
}

TEST_F(EntityViewTooltipTest, HealthBarAndTheRangeAndMovementTilesInARow) {
    Entity* brute = make("brute", 0);
    brute->mHealth = 650;
    link(brute)->buildTooltip(mBackground);
    ASSERT_NE(label("650/800"), nullptr);
    EXPECT_EQ(label("650/800")->getZOrder(), 3);
    CCProgressTimer* bar = nullptr;
    for (CCNode* child : *mBackground->getChildren())
        if (auto* found = dynamic_cast<CCProgressTimer*>(child))
            bar = found;
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getType(), kCCProgressTimerTypeHorizontalBarLR);
    // 650 / 800 = 0.8125, so the bar fills 81.25 percent.
    EXPECT_NEAR(bar->getPercentage(), 81.25f, 0.01f);
    // 45 is the panel's left stat column; the bar image is 100 wide, and the bar is placed at 45 +
    // 50 = 95.
    EXPECT_FLOAT_EQ(bar->getPosition().x, 45 + 50);
    // The health text sits at 95 + 100 + 15 = 210, a full bar width and 15 more past the bar's x.
    EXPECT_FLOAT_EQ(label("650/800")->getPosition().x, 95 + 100 + 15);

    // Range at the caption's line + 8.5, movement 17 below; tiles side by
    // side from x 93, the number 5 past the last.
    const float yc = H - (127 + 10);
    const std::vector<CCSprite*> moves = sprites("TooltipIcon_MovementTile.png");
    ASSERT_EQ(moves.size(), 2u);
    // 10-wide tiles step by 10 (93, then 103), and the count label sits at 103 + 10 + 5 = 118.
    EXPECT_FLOAT_EQ(moves[0]->getPosition().x, 93);
    EXPECT_FLOAT_EQ(moves[1]->getPosition().x, 103);
    EXPECT_FLOAT_EQ(moves[1]->getPosition().y, yc + 8.5f - 17);
    EXPECT_FLOAT_EQ(sprites("TooltipIcon_RangeTile.png")[0]->getPosition().y, yc + 8.5f);
    ASSERT_NE(label("2"), nullptr);
    EXPECT_FLOAT_EQ(label("2")->getPosition().x, 118);
}

TEST_F(EntityViewTooltipTest, BuffedValuesAreGreenAndDebuffedRed) {
    struct Case {
        const char* item;
        const char* power;
        const char* defense;
        ccColor3B powerColour;
        ccColor3B defenseColour;
    };
    // Rage doubles Power 100 to 200 in green and leaves Defense white. Curse halves Power to 50
    // and takes Defense from 20 to 19, both in red.
    for (const Case& c : {Case{"rage", "200 Physical", "20%", {50, 255, 50}, cWhite},
                          Case{"curse", "50 Physical", "19%", {255, 100, 100}, {255, 100, 100}}}) {
        SCOPED_TRACE(c.item);
        mBackground->removeAllChildrenWithCleanup(true);
        build("brute", {c.item});
        ASSERT_NE(label(c.power), nullptr);
        EXPECT_TRUE(sameColour(label(c.power)->getColor(), c.powerColour));
        ASSERT_NE(label(c.defense), nullptr);
        EXPECT_TRUE(sameColour(label(c.defense)->getColor(), c.defenseColour));
    }
}

TEST_F(EntityViewTooltipTest, HeaderFallsBackToFiftyAndTheRawClass) {
    ProtoEntity* brute = Database::getProto(proto("brute"));
    brute->mDisplayName = "Brute";
    build("brute");
    // A 256-wide portrait at 0.3906 puts the column at 100.
    ASSERT_NE(label("Brute"), nullptr);
    // The name is centred between the portrait column plus 7 and the right edge: (100 + 7 + 300) /
    // 2 = 203.5.
    EXPECT_NEAR(label("Brute")->getPosition().x, (100 + 7 + W) / 2, 0.01f);
    ASSERT_NE(label("Warrior"), nullptr) << "an empty class display name shows the raw class";
    EXPECT_FLOAT_EQ(label("Warrior")->getPosition().y, H - 37);
    ASSERT_EQ(sprites("HelpTooltip_Separator.png").size(), 1u);
    // The 150-wide separator starts at the same 107 and is centred half its width further on, at
    // 182.
    EXPECT_NEAR(sprites("HelpTooltip_Separator.png")[0]->getPosition().x, 100 + 7 + 75, 0.01f);

    mBackground->removeAllChildrenWithCleanup(true);
    Database::getProto(proto("wisp"))->mDisplayName = "Wisp";
    Database::getProto(proto("wisp"))->mClassDisplayName = "Spirit";
    build("wisp");
    ASSERT_NE(label("Wisp"), nullptr);
    // Wisp has no portrait, so the column falls back to 50: (50 + 7 + 300) / 2 = 178.5.
    EXPECT_FLOAT_EQ(label("Wisp")->getPosition().x, (50 + 7 + W) / 2);
    // Once a class display name is set, it is shown even though wisp declares no raw class.
    EXPECT_NE(label("Spirit"), nullptr);
}

TEST_F(EntityViewTooltipTest, GearShowsItsHelpAProjectileOnlyTheHeader) {
    Database::getProto(proto("sword"))->mShortHelp = "Cuts.";
    build("sword");
    ASSERT_NE(label("Cuts."), nullptr);
    EXPECT_FLOAT_EQ(label("Cuts.")->getPosition().y, H - 67);
    EXPECT_EQ(label("Cuts.")->getAlignment(), CCImage::kAlignTopLeft);
    // Gear gets no health bar and no stat rows, only these three labels.
    EXPECT_EQ(labelCount(), 3) << "name, class and help";
    EXPECT_EQ(sprites("HelpTooltip_HPBar.png").size(), 0u);

    mBackground->removeAllChildrenWithCleanup(true);
    build("bolt");
    // A projectile gets no help row, even though its proto exists.
    EXPECT_EQ(labelCount(), 2) << "name and class";

    mBackground->removeAllChildrenWithCleanup(true);
    Entity* lost = make("brute", 0);
    EntityView* shown = link(lost);
    ASSERT_NE(shown, nullptr);
    // After linking, the proto id is changed to one with no proto, so buildTooltip has nothing to
    // describe.
    lost->mProtoId = 9999; // names no proto
    shown->buildTooltip(mBackground);
    // Both the unknown proto and a null background leave the background with no children, as the
    // check below confirms.
    shown->buildTooltip(nullptr);
    EXPECT_EQ(mBackground->getChildrenCount(), 0u);
}
