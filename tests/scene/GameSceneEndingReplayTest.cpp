// The last turn of an online game on the shipped content, as each side sees
// it: the winner's attack takes the last of the loser's victory health on
// the winner's board, and the loser opens the finished game, whose replay
// plays that attack again. Once the replay is over, the loser's board shows
// every crystal as the winner's does: the one the attack destroyed lying
// destroyed (its knock-out played through), the others standing. The units
// differ, as they should: the winner's cheer, the loser's slump.

#include "FakeGamesList.h"
#include "ShippedGameTestSupport.h"
#include "../rules/SampleEndingSupport.h"

#include "scene/EntityView.h"

#include "puppet/PuppetInstance.h"
#include "rules/core/EntityState.h"
#include "rules/entity/AnimStateIds.h"
#include "rules/entity/Entity.h"
#include "rules/game/Game.h"
#include "rules/game/SelfPlay.h"
#include "rules/grid/GameBoard.h"

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int64_t cGameId = 91;

// The winner sends the turn; the list keeps it.
class EndingList : public FakeGamesList {
public:
    int submitTurn(int64_t, const uint8_t* state, int32_t size, int32_t&, int32_t, int32_t,
                   int32_t) override {
        mSent.assign(state, state + size);
        return 0;
    }
    std::vector<uint8_t> mSent;
};

// What a board shows of one entity on it.
struct Shown {
    int32_t state = -1; // the puppet's animation state
    int opacity = -1;
    bool visible = false;
    bool operator==(const Shown&) const = default;
};

std::string describe(const std::map<int32_t, Shown>& board) {
    std::ostringstream out;
    for (const auto& [id, shown] : board)
        out << id << ":" << shown.state << "/" << shown.opacity << "/" << shown.visible << " ";
    return out.str();
}

class GameSceneEndingReplayTest : public ShippedSceneTest {
protected:
    void TearDown() override {
        if (mBoardScene != nullptr)
            mBoardScene->setGame(nullptr);
        undoStack().clear();
        ShippedSceneTest::TearDown();
    }

    // The game as the opener opens a received game: mover is the local
    // player, the record names it with the list's nickname.
    void open(const std::vector<uint8_t>& blob, int32_t mover) {
        if (mGame != nullptr) {
            mBoardScene->setGame(nullptr);
            mGame->clearUndoStack();
            mGame->release();
        }
        mGame = new Game();
        mGame->mCurrentPlayer = mover;
        ASSERT_TRUE(
            mGame->loadFromBuffer(blob.data(), static_cast<int32_t>(blob.size()), cGameId, true));
        gCurrentGame = mGame;
        mBoardScene->setGame(mGame);
    }

    // Every crystal on the board with a view: what its view shows.
    std::map<int32_t, Shown> crystals() const {
        std::map<int32_t, Shown> shown;
        for (Entity* entity : mGame->mEntities) {
            if (entity == nullptr || entity->mGrid != mGame->mGameBoard ||
                !entity->isVictoryUnit())
                continue;
            const auto* view = dynamic_cast<const EntityView*>(entity->getEntityLink());
            cocos2d::CCNode* node = view != nullptr ? view->getMainNode() : nullptr;
            if (node == nullptr)
                continue;
            Shown& s = shown[entity->mId];
            if (auto* puppet = dynamic_cast<PuppetInstance*>(node)) {
                s.state = puppet->getCurrentState();
                s.opacity = puppet->getOpacity();
            }
            s.visible = node->getIsVisible();
        }
        return shown;
    }

    EndingList mList;
};

} // namespace

TEST_F(GameSceneEndingReplayTest, TheLosersReplayLeavesTheCrystalItDestroyedAsTheWinnerSawIt) {
    const SelfPlayEnding ending = firstSampleEnding();
    ASSERT_FALSE(ending.mBlob.empty());

    // Player 1 ("Bob") ends a turn without a drop.
    mList.add(cGameId, {"Ada", "Bob"}).mCurrentTurnPlayer = "Ada";
    Game* reply = new Game();
    reply->mCurrentPlayer = 1;
    reply->mFlags |= cGameLocal;
    ASSERT_TRUE(reply->loadFromBuffer(ending.mBlob.data(),
                                      static_cast<int32_t>(ending.mBlob.size()), -1, true));
    ASSERT_TRUE(reply->finishTurn(0));
    const std::vector<uint8_t> received = reply->saveToBuffer();
    reply->release();

    // The winner, player 0 ("Ada"): the crystal attack on the board, then
    // Submit.
    open(received, 0);
    ASSERT_NE(mGame, nullptr);
    const std::vector<SelfPlay::Drop> attacks = SelfPlay::crystalAttacks(*mGame);
    ASSERT_FALSE(attacks.empty());
    const SelfPlay::Drop& attack = attacks.front();
    const int32_t crystal = mGame->mGameBoard->getEntityIdAt(GridSlot(attack.mX, attack.mY));
    ASSERT_TRUE(
        mGame->dropEntity(attack.mEntityId, attack.mGridType, GridSlot(attack.mX, attack.mY)));
    run(6.0f, 1.0f / 20);
    ASSERT_EQ(mGame->getEntity(crystal)->mState, cStateKnockedOut);
    mBoardScene->onSubmitConfirmed(nullptr);
    run(4.0f, 1.0f / 20);
    ASSERT_TRUE(mGame->mGameOver);
    ASSERT_FALSE(mList.mSent.empty());
    const std::map<int32_t, Shown> winner = crystals();
    ASSERT_EQ(winner.size(), 2u) << describe(winner);
    ASSERT_EQ(winner.at(crystal).state, cAnimStateKnockedOutIdle) << describe(winner);

    // The loser, player 1 ("Bob"), opens the finished game: the winner's
    // turn replays when the board appears.
    mList.mNickname = "Bob";
    open(mList.mSent, 1);
    ASSERT_TRUE(mGame->mGameOver);
    mBoardScene->onViewDidAppear(false);
    ASSERT_TRUE(mGame->isReplaying());
    for (int frame = 0; frame < 600 && mGame->isReplaying(); ++frame)
        run(1.0f / 20, 1.0f / 20);
    ASSERT_FALSE(mGame->isReplaying());
    EXPECT_EQ(mGame->getEntity(crystal)->mState, cStateKnockedOut);
    EXPECT_EQ(mGame->getEntity(crystal)->mHealth, 0);
    // The knock-out the replay started plays through.
    run(4.0f, 1.0f / 20);
    const std::map<int32_t, Shown> loser = crystals();
    EXPECT_EQ(loser, winner) << "winner: " << describe(winner) << "\nloser: " << describe(loser);
}
