// The rules on several threads at once, as the server runs them: turns
// checked (TurnReplayCheck::checkTurn), new games set up
// (Game::setUpFirstState) and the bot's turns played (SelfPlay::playTurn)
// side by side on eight threads for several rounds, each answer the same as
// on one thread. The corpus is self-played on the content of
// tests/fixtures/rules/threads, whose items and powers reach every piece of
// scratch state the rules keep while they play: casts that push (the gust)
// and share their damage out as health (the siphon), damage sent on to a
// ward's giver, marks given to a tethered unit and its target, cleanses
// that take items off.

#include "ActionsTestSupport.h"

#include "rules/action/CandidateAction.h"
#include "rules/core/RNG.h"
#include "rules/game/SelfPlay.h"
#include "rules/game/StandInGamesList.h"
#include "rules/game/TurnReplayCheck.h"

#include "scene/sound/SoundPlayback.h"

#include "puppet/EffectGroup.h"
#include "puppet/PuppetRegistry.h"

#include "platform/engine/CCAutoreleasePool.h"
#include "platform/engine/CCDirector.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

inline const std::string cThreadsFixture = std::string(TARNWICK_FIXTURES_DIR) + "/rules/threads";

constexpr int32_t cThreads = 8;
constexpr int32_t cRounds = 2;

// One self-played turn: the state its mover received, the state it sent.
struct CorpusTurn {
    std::vector<uint8_t> mReceived;
    std::vector<uint8_t> mSent;
    int32_t mMover = 0;
    int32_t mTurnCount = 0;
    // The bot's seed for playing the turn again.
    int32_t mSeed = 0;
};

// What each job answers; compared whole with the one-thread answer.
struct Answer {
    // A check's refusal, or what stopped the bot's turn.
    std::string mCheck;
    std::vector<uint8_t> mBlob;
    int32_t mWinner = -1;
    int32_t mReason = 0;
    bool operator==(const Answer&) const = default;
};

std::vector<uint8_t> setUpState(int32_t seed) {
    StandInGamesList games;
    games.startTurn(0, 1);
    Game* game = new Game();
    std::vector<uint8_t> blob;
    if (SelfPlay::setUpNewGame(*game, seed, {0, 1}))
        blob = game->saveToBuffer();
    game->release();
    return blob;
}

std::vector<uint8_t> botTurn(const CorpusTurn& turn, int32_t& winner, int32_t& reason,
                             std::string* problems = nullptr) {
    SelfPlayOptions options;
    options.mSeed = turn.mSeed;
    options.mCivs = {0, 1};
    gRng.seed(static_cast<uint32_t>(turn.mSeed));
    SelfPlay play(options);
    SelfPlayTurn figures;
    SelfPlayResult result;
    std::vector<uint8_t> next =
        play.playTurn(turn.mReceived, turn.mMover, turn.mTurnCount, figures, result);
    winner = result.mWinner;
    reason = result.mReason;
    for (const std::string& problem : result.mProblems)
        if (problems != nullptr)
            problems->append(problem).append("; ");
    return next;
}

// The roads of the rules' scratch state a turn took, read off the actions
// it sent: the names of the protos that cast, used an ability or were
// equipped, and "warded hit" for an attack while a ward is carried.
std::set<std::string> roadsOf(const CorpusTurn& turn) {
    std::set<std::string> roads;
    StandInGamesList games;
    games.startTurn(turn.mMover, turn.mTurnCount);
    Game* game = new Game();
    game->mCurrentPlayer = turn.mMover;
    if (game->loadFromBuffer(turn.mSent.data(), static_cast<int32_t>(turn.mSent.size()),
                             StandInGamesList::cGameId, false)) {
        bool warded = false;
        bool marked = false;
        for (const Entity* entity : game->mEntities) {
            const ProtoEntity* proto = entity != nullptr ? entity->getProto() : nullptr;
            if (proto != nullptr && entity->mState == cStateEquipped) {
                warded = warded || proto->mName == "ward";
                marked = marked || proto->mName == "mark";
            }
        }
        std::vector<const CandidateAction*> actions(game->mActions.begin(), game->mActions.end());
        for (size_t i = 0; i < actions.size(); ++i) {
            const CandidateAction* action = actions[i];
            for (const CandidateAction* sub : action->mSubActions)
                actions.push_back(sub);
            const Entity* source = game->getEntity(action->mSourceEntity);
            const ProtoEntity* proto = source != nullptr ? source->getProto() : nullptr;
            if (proto == nullptr)
                continue;
            const int32_t type = action->mActionType;
            if (type == cActionCastPower || type == cActionAllyAbility || type == cActionEquip)
                roads.insert(proto->mName);
            if (type == cActionAttack && warded)
                roads.insert("warded hit");
            if (type == cActionEquip && proto->mName == "link" && marked)
                roads.insert("marks given");
        }
    }
    game->release();
    return roads;
}

} // namespace

class RulesThreadsTest : public ActionsGameTest {
protected:
    RulesThreadsTest() : ActionsGameTest(cThreadsFixture) {}

    // Turns of self-played games that took the roads, a few of each.
    std::vector<CorpusTurn> corpus(std::map<std::string, int32_t>& taken) {
        const std::set<std::string> wanted = {"gust",  "siphon",     "guardian",   "link",
                                              "cleanse", "warded hit", "marks given"};
        constexpr int32_t cPerRoad = 4;
        std::vector<CorpusTurn> turns;
        for (int32_t seed = 1; seed <= 40 && turns.size() < 36; ++seed) {
            std::vector<uint8_t> blob = setUpState(seed);
            for (int32_t count = 1; count <= 30 && !blob.empty(); ++count) {
                CorpusTurn turn{blob, {}, (count - 1) % 2, count, seed * 1000 + count};
                int32_t winner = -1;
                int32_t reason = 0;
                turn.mSent = botTurn(turn, winner, reason);
                if (turn.mSent.empty())
                    break;
                bool keep = false;
                for (const std::string& road : roadsOf(turn))
                    if (wanted.count(road) != 0 && taken[road] < cPerRoad) {
                        ++taken[road];
                        keep = true;
                    }
                blob = turn.mSent;
                if (keep)
                    turns.push_back(std::move(turn));
                if (reason != 0)
                    break;
            }
        }
        return turns;
    }
};

namespace {

// Jobs: 0 .. n-1 check corpus turn k, n .. 2n-1 play it again as the bot,
// then the set-ups of a few seeds.
constexpr int32_t cSetUps = 8;

Answer runJob(const std::vector<CorpusTurn>& turns, size_t job) {
    const size_t n = turns.size();
    Answer answer;
    if (job < n) {
        const CorpusTurn& turn = turns[job];
        answer.mCheck = TurnReplayCheck::checkTurn(turn.mReceived, turn.mSent, turn.mMover, -1);
    } else if (job < 2 * n) {
        answer.mBlob = botTurn(turns[job - n], answer.mWinner, answer.mReason, &answer.mCheck);
    } else {
        answer.mBlob = setUpState(static_cast<int32_t>(job - 2 * n) + 1);
    }
    return answer;
}

} // namespace

TEST_F(RulesThreadsTest, ChecksBotTurnsAndSetUpsOnEightThreadsAnswerAsOnOne) {
    std::map<std::string, int32_t> taken;
    const std::vector<CorpusTurn> turns = corpus(taken);
    for (const char* road :
         {"gust", "siphon", "guardian", "link", "cleanse", "warded hit", "marks given"})
        EXPECT_GT(taken[road], 0) << "no self-played turn took the road " << road;

    const size_t jobs = 2 * turns.size() + cSetUps;
    std::vector<Answer> alone(jobs);
    for (size_t job = 0; job < jobs; ++job) {
        alone[job] = runJob(turns, job);
        if (job < turns.size())
            ASSERT_EQ(alone[job].mCheck, "") << "turn " << job << " is refused on one thread";
        else
            ASSERT_FALSE(alone[job].mBlob.empty()) << "job " << job;
    }

    // What the client fills on first use on its main thread, and no check,
    // set-up or bot turn may reach from another: the director (and its
    // scheduler), the autorelease pool, the puppets and the effect groups.
    const bool director = cocos2d::CCDirector::hasSharedDirector();
    cocos2d::CCAutoreleasePool* pool = cocos2d::CCPoolManager::sharedPoolManager()->getCurrentPool();
    const size_t pooled = pool->count();

    // Each round, every job runs once on each thread: the threads take the
    // next run from a shared counter, and the runs of one job are
    // consecutive, so that the eight threads play the same turn (its casts,
    // intakes and attaches) at nearly the same moment. The second round
    // walks the jobs the other way, in other pairings.
    const size_t runs = jobs * static_cast<size_t>(cThreads);
    for (int32_t round = 0; round < cRounds; ++round) {
        std::vector<std::vector<Answer>> together(jobs, std::vector<Answer>(cThreads));
        std::atomic<size_t> next{0};
        std::vector<std::thread> threads;
        for (int32_t t = 0; t < cThreads; ++t)
            threads.emplace_back([&] {
                for (size_t k = next++; k < runs; k = next++) {
                    const size_t step = round % 2 == 0 ? k : runs - 1 - k;
                    const size_t job = step / static_cast<size_t>(cThreads);
                    together[job][step % static_cast<size_t>(cThreads)] = runJob(turns, job);
                }
            });
        for (std::thread& thread : threads)
            thread.join();
        for (size_t job = 0; job < jobs; ++job)
            for (const Answer& answer : together[job])
                EXPECT_TRUE(answer == alone[job])
                    << "round " << round << ", job " << job << " (" << turns.size()
                    << " turns): \"" << answer.mCheck << "\", a blob of " << answer.mBlob.size()
                    << " bytes against " << alone[job].mBlob.size();
    }
    EXPECT_EQ(cocos2d::CCDirector::hasSharedDirector(), director);
    EXPECT_EQ(cocos2d::CCPoolManager::sharedPoolManager()->getCurrentPool(), pool);
    EXPECT_EQ(pool->count(), pooled);
    EXPECT_EQ(PuppetRegistry::puppetCount(), 0);
    EXPECT_EQ(EffectGroup::get(0), nullptr);
    std::printf("%zu turns, %zu runs a round, %d rounds on %d threads; turns by road:",
                turns.size(), runs, cRounds, cThreads);
    for (const auto& [road, count] : taken)
        std::printf(" %s %d", road.c_str(), count);
    std::printf("\n");
}

// A thread other than the one that made the audio engine never plays a
// sound: its switch starts off.
TEST_F(RulesThreadsTest, OnlyTheAudioEnginesThreadStartsWithSoundOn) {
    EXPECT_TRUE(gSoundsEnabled);
    bool workerSounds = true;
    std::thread([&] { workerSounds = gSoundsEnabled; }).join();
    EXPECT_FALSE(workerSounds);
}
