// What a unit wears on the shipped content, in games played for some turns by
// self-play and opened as the board program opens them: every aura shown on
// a unit of the board is centred on the unit's body, not on the square in
// front of it (the view hangs an aura from the bottom edge of the puppet's
// box, lifted by the aura's own height, so the sample puppets and the
// settings must agree on where that edge is); and a unit at half health or
// less, and only such a unit, shows its wound.

#include "ShippedGameTestSupport.h"

#include "scene/EntityView.h"

#include "puppet/PuppetInstance.h"
#include "rules/entity/Entity.h"
#include "rules/game/Game.h"
#include "rules/game/SelfPlay.h"
#include "rules/grid/GameBoard.h"

#include "platform/render/CCSprite.h"

#include <cmath>
#include <string>

using namespace cocos2d;

namespace {

constexpr int32_t cTorsoSlot = 4;
constexpr int32_t cKnockedOutAura = 1;

class EntityViewAuraPlacementTest : public ShippedSceneTest {
protected:
    void SetUp() override {
        ShippedSceneTest::SetUp();
        // As the program's game-data load does, before any puppet.
        ASSERT_TRUE(PuppetRegistry::loadAttachmentsFile("Attachments"));
    }
    void TearDown() override {
        if (mBoardScene != nullptr)
            mBoardScene->setGame(nullptr);
        ShippedSceneTest::TearDown();
    }

    // The game of that seed after that many self-played turns, opened by
    // the player to move as a local game and shown on the scene.
    void open(int32_t seed, int32_t turns) {
        const SettingsManager& settings = SettingsManager::instance();
        Game* fresh = new Game();
        const std::array<int32_t, 2> civs = {settings.mCivs[0]->mId, settings.mCivs[1]->mId};
        ASSERT_TRUE(SelfPlay::setUpNewGame(*fresh, seed, civs));
        std::vector<uint8_t> blob = fresh->saveToBuffer();
        fresh->release();
        SelfPlayOptions options;
        options.mSeed = seed;
        options.mCivs = civs;
        SelfPlay player(options);
        int32_t mover = 0;
        for (int32_t turn = 1; turn <= turns;) {
            SelfPlayTurn played;
            SelfPlayResult result;
            std::vector<uint8_t> next = player.playTurn(blob, mover, turn, played, result);
            ASSERT_FALSE(next.empty()) << "turn " << turn;
            blob = std::move(next);
            mover = (played.mNextTurn - 1) % 2;
            turn = played.mNextTurn;
            ASSERT_FALSE(played.mGameOver || result.mReason != 0) << "turn " << turn;
        }
        mGame = new Game();
        mGame->mFlags |= cGameLocal;
        mGame->mCurrentPlayer = mover;
        ASSERT_TRUE(mGame->loadFromBuffer(blob.data(), static_cast<int32_t>(blob.size()), -1, true));
        gCurrentGame = mGame;
        mBoardScene->setGame(mGame);
        // The auras spring in and the idles settle.
        for (int frame = 0; frame < 60; ++frame)
            director()->tick(1.0f / 60.0f);
    }
};

// The centre of a node's box in the scene.
CCPoint centreOf(const CCNode& node) {
    const CCSize size = node.getContentSize();
    return node.convertToWorldSpace(CCPoint(size.width / 2, size.height / 2));
}

} // namespace

TEST_F(EntityViewAuraPlacementTest, EveryAuraOnABoardUnitIsCentredOnItsBody) {
    // Games under way with buffs and premium squares; in the second a
    // grenadier lies knocked out in its ring.
    struct Case {
        int32_t seed, turns;
    };
    int32_t checked = 0;
    int32_t knockedOut = 0;
    for (const Case& c : {Case{1, 36}, Case{2, 44}}) {
        open(c.seed, c.turns);
        if (HasFatalFailure())
            return;
        const GameBoard* board = mGame->mGameBoard;
        for (int32_t index = 0; index < board->getSlotCount(); ++index) {
            const Entity* unit = mGame->getEntity(board->getEntityIdAtIndex(index));
            const auto* view =
                unit != nullptr ? dynamic_cast<const EntityView*>(unit->getEntityLink()) : nullptr;
            const auto* puppet =
                view != nullptr ? dynamic_cast<const PuppetInstance*>(view->getMainNode()) : nullptr;
            if (puppet == nullptr)
                continue;
            const CCSprite* body = nullptr;
            for (const PuppetPartInstance* part : puppet->getParts())
                if (part->mPartSlot == cTorsoSlot)
                    body = part->mSprite;
            ASSERT_NE(body, nullptr) << unit->getProto()->mName;
            const CCPoint centre = centreOf(*body);
            for (int32_t aura = 0; aura < EntityView::cAuraCount; ++aura) {
                if (!view->isAuraShown(aura) || view->getAura(aura) == nullptr)
                    continue;
                // The ring's centre: the overlay puppet's own origin.
                const CCPoint at = view->getAura(aura)->convertToWorldSpace(CCPoint(0, 0));
                // A square is 50 points deep: a ring a row off is far outside.
                EXPECT_LT(std::hypot(at.x - centre.x, at.y - centre.y), 12.0f)
                    << "aura " << aura << " of the " << unit->getProto()->mName << " at ("
                    << unit->mSlot.x << ", " << unit->mSlot.y << "), seed " << c.seed << ": ("
                    << at.x << ", " << at.y << ") against the body at (" << centre.x << ", "
                    << centre.y << ")";
                ++checked;
                knockedOut += aura == cKnockedOutAura ? 1 : 0;
            }
        }
        mBoardScene->setGame(nullptr);
        gCurrentGame = nullptr;
        mGame->release();
        mGame = nullptr;
    }
    EXPECT_GE(checked, 4);
    EXPECT_GE(knockedOut, 1);
}

TEST_F(EntityViewAuraPlacementTest, OnlyABadlyHurtUnitShowsItsWound) {
    // After 44 turns of seed 2 one grenadier is hurt and one knocked out.
    open(2, 44);
    if (HasFatalFailure())
        return;
    constexpr int32_t cWoundSlot = 11; // the part slot "01"
    int32_t wounded = 0;
    int32_t whole = 0;
    const GameBoard* board = mGame->mGameBoard;
    for (int32_t index = 0; index < board->getSlotCount(); ++index) {
        const Entity* unit = mGame->getEntity(board->getEntityIdAtIndex(index));
        const auto* view =
            unit != nullptr ? dynamic_cast<const EntityView*>(unit->getEntityLink()) : nullptr;
        const auto* puppet =
            view != nullptr ? dynamic_cast<const PuppetInstance*>(view->getMainNode()) : nullptr;
        if (puppet == nullptr || unit->isVictoryUnit())
            continue;
        bool shown = false;
        for (const PuppetPartInstance* part : puppet->getParts())
            shown = shown || (part->mPartSlot == cWoundSlot && part->mSprite != nullptr &&
                              part->mSprite->getIsVisible() && part->mSprite->getOpacity() > 0);
        const bool hurt = static_cast<int32_t>(unit->getHealthFraction() * 100.0f) <= 50;
        EXPECT_EQ(shown, hurt) << "the " << unit->getProto()->mName << " at (" << unit->mSlot.x
                               << ", " << unit->mSlot.y << ") at "
                               << unit->getHealthFraction() * 100.0f << " %";
        (hurt ? wounded : whole) += 1;
    }
    EXPECT_GE(wounded, 2);
    EXPECT_GE(whole, 4);
}
