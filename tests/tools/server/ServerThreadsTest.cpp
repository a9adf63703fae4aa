// The server's checks run side by side on its workers: while Alice and Bob,
// and Carol and Dave, play two honest games to their end, Eve sends her
// turn that casts a typhoon (a push), with her score raised by 5, from 16
// connections over and over. Each copy is played again and refused; the
// server stays up, refuses none of the honest turns and stores each game
// as its players sent it.

#include "../../rules/ForgedTurnSupport.h"
#include "RawConnectionSupport.h"
#include "ServerBotTestSupport.h"
#include "ServerTestSupport.h"
#include "ServiceClientSupport.h"
#include "SignedInPlayersSupport.h"

#include "tools/server/LoopbackServer.h"
#include "tools/server/ServerGames.h"

#include "rules/action/CandidateAction.h"
#include "rules/game/Player.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace {

constexpr const char* cSixAccountsSeed = "<ServerSeed>"
                              "<Account login='alice' password='pw' nickname='Alice'/>"
                              "<Account login='bob' password='pw' nickname='Bob'/>"
                              "<Account login='carol' password='pw' nickname='Carol'/>"
                              "<Account login='dave' password='pw' nickname='Dave'/>"
                              "<Account login='eve' password='pw' nickname='Eve'/>"
                              "<Account login='frank' password='pw' nickname='Frank'/>"
                              "</ServerSeed>";

constexpr int32_t cForgers = 16;

// A game self-played from set-up (orcs at seat 0, humans at seat 1): the
// creator's and the acceptor's first states, then each turn's sent state.
struct SelfPlayedGame {
    std::vector<uint8_t> mCreated;
    std::vector<uint8_t> mAccepted;
    std::vector<std::vector<uint8_t>> mTurns;
    // The seat the rules name the winner after the last turn.
    int32_t mWinner = -1;
};

SelfPlayedGame gameFirstStates(int32_t seed) {
    SelfPlayedGame game;
    game.mCreated = firstState(seed, {{0, "orcs"}});
    game.mAccepted = acceptance(game.mCreated, 1, "humans");
    return game;
}

// Played to the rules' winner.
SelfPlayedGame gameToItsEnd(int32_t seed) {
    SelfPlayedGame game = gameFirstStates(seed);
    std::vector<uint8_t> state = game.mAccepted;
    for (int32_t turns = 0; turns < 600 && !state.empty(); ++turns) {
        std::pair<int32_t, int32_t> winner;
        state = playedTurn(state, turns % 2, seed * 1000 + turns, turns, &winner);
        game.mTurns.push_back(state);
        if (winner.second != 0 && winner.first >= 0) {
            game.mWinner = winner.first;
            return game;
        }
    }
    ADD_FAILURE() << "seed " << seed << ": no winner in 600 turns";
    return game;
}

bool castsTyphoon(const std::vector<uint8_t>& blob) {
    Game* game = new Game();
    bool casts = false;
    if (game->loadFromBuffer(blob.data(), static_cast<int32_t>(blob.size()), 1, false))
        for (const CandidateAction* action : game->mActions) {
            const Entity* source = game->getEntity(action->mSourceEntity);
            casts = casts || (action->mActionType == cActionCastPower && source != nullptr &&
                              source->getProto() != nullptr &&
                              source->getProto()->mName == "typhoon");
        }
    game->release();
    return casts;
}

// Turns played until one of them casts a typhoon: the turns before it in
// mTurns, that turn last.
SelfPlayedGame typhoonGame(int32_t seed) {
    SelfPlayedGame game = gameFirstStates(seed);
    std::vector<uint8_t> state = game.mAccepted;
    for (int32_t turns = 0; turns < 80 && !state.empty(); ++turns) {
        for (int32_t tries = 1; tries <= 8; ++tries) {
            std::vector<uint8_t> next = playedTurn(state, turns % 2, tries * 100 + turns, turns);
            if (!next.empty() && castsTyphoon(next)) {
                game.mTurns.push_back(std::move(next));
                return game;
            }
        }
        state = playedTurn(state, turns % 2, turns + 1, turns);
        game.mTurns.push_back(state);
    }
    ADD_FAILURE() << "seed " << seed << ": no typhoon in 80 turns";
    return {};
}

FormFields turnFieldsOf(int64_t id, const std::vector<uint8_t>& state) {
    return {{"gameid", std::to_string(id)},
            {"tauntRequest", "0"},
            {"clientBuildVersion", "1039"},
            {"currentTurnCount", std::to_string(turnCountOf(state))}};
}

class ServerThreadsTest : public SignedInPlayersTest {
protected:
    void SetUp() override {
        ServerFolderTest::SetUp();
        startSignedIn(cSixAccountsSeed, {"alice", "bob", "carol", "dave", "eve", "frank"});
    }
    // The game of creator (seat 0) against acceptor (seat 1, by nickname)
    // with the game's first states; its id, or -1.
    int64_t startGame(const std::string& creator, const std::string& acceptor,
                      const SelfPlayedGame& game) {
        const auto nickname = [](std::string login) {
            login[0] = static_cast<char>(login[0] - 'a' + 'A');
            return login;
        };
        const std::unique_ptr<GameRecord> record =
            as(creator)
                .post("Game/createGame", createGameFields(nickname(acceptor), "orcs"),
                      {{"state", base64(game.mCreated)}})
                .game(nickname(creator));
        if (record == nullptr)
            return -1;
        const ServiceReplyText reply =
            as(acceptor).post("Game/matchAccepted",
                              {{"civName", "humans"}, {"gameid", std::to_string(record->mGameID)}},
                              {{"state", base64(game.mAccepted)}});
        return reply.mRoot == "Success" ? record->mGameID : -1;
    }
    // Submits turn k of the game as its mover (seats alternate from 0) does:
    // the deciding turn as won or lost. The reply's root.
    std::string submit(const std::string (&seats)[2], int64_t id, const SelfPlayedGame& game,
                       size_t k) {
        const std::vector<uint8_t>& state = game.mTurns[k];
        const int32_t mover = static_cast<int32_t>(k % 2);
        FormFields fields = {{"state", base64(state)}, {"status", "none"}, {"iscomplete", "0"}};
        if (k + 1 == game.mTurns.size() && game.mWinner >= 0)
            fields = {{"state", base64(state)},
                      {"status", "inactive"},
                      {"substatus", game.mWinner == mover ? "won" : "lost"},
                      {"iscomplete", "0"}};
        return as(seats[mover]).post("Game/submitTurn", turnFieldsOf(id, state), fields).mRoot;
    }
};

} // namespace

TEST_F(ServerThreadsTest, APushTurnSentFromSixteenConnectionsLeavesTwoHonestGamesWhole) {
    // Two of the shorter games the seeds give (61 and 78 turns).
    const SelfPlayedGame first = gameToItsEnd(45);
    const SelfPlayedGame second = gameToItsEnd(57);
    const SelfPlayedGame pushed = typhoonGame(33);
    ASSERT_GE(first.mWinner, 0);
    ASSERT_GE(second.mWinner, 0);
    ASSERT_FALSE(pushed.mTurns.empty());

    const std::string firstSeats[2] = {"alice", "bob"};
    const std::string secondSeats[2] = {"carol", "dave"};
    const std::string pushSeats[2] = {"eve", "frank"};
    const int64_t firstId = startGame("alice", "bob", first);
    const int64_t secondId = startGame("carol", "dave", second);
    const int64_t pushId = startGame("eve", "frank", pushed);
    ASSERT_GT(firstId, 0);
    ASSERT_GT(secondId, 0);
    ASSERT_GT(pushId, 0);
    const size_t push = pushed.mTurns.size() - 1;
    for (size_t k = 0; k < push; ++k)
        ASSERT_EQ(submit(pushSeats, pushId, pushed, k), "Game") << "turn " << k + 1;
    const std::string received = stored(pushId)->mState;

    // The typhoon's turn with the mover's score raised by 5, signed by its
    // mover, as one request.
    const int32_t mover = static_cast<int32_t>(push % 2);
    const std::vector<uint8_t> forged =
        editedState(pushed.mTurns[push], mover, [&](Game& game) {
            game.mPlayers[static_cast<size_t>(mover)]->mScore += 5;
        });
    ASSERT_FALSE(forged.empty());
    std::string hash;
    const std::string key = as(pushSeats[mover]).authKey();
    computeRequestHash("device-01", key, 1234, hash);
    RawFields fields = {{"device", "device-01"}, {"authKey", key}};
    for (const auto& [name, value] : turnFieldsOf(pushId, forged))
        fields.emplace_back(name, value);
    fields.insert(fields.end(), {{"ver", "1"},
                                 {"t", "1234"},
                                 {"h", hash},
                                 {"state", base64(forged)},
                                 {"status", "none"},
                                 {"iscomplete", "0"}});
    const std::string request = postText("Game/submitTurn", multipartBody(fields));

    // The forgers send from their own address until both games ended.
    std::atomic<bool> ended{false};
    std::atomic<int32_t> refused{0};
    std::mutex otherMutex;
    std::map<std::string, int32_t> other;
    std::vector<std::thread> forgers;
    for (int32_t c = 0; c < cForgers; ++c)
        forgers.emplace_back([&] {
            do {
                const RawReply reply = rawExchange(mServer->port(), request, "127.0.0.2");
                const ServiceReplyText text = readReply(reply.body);
                if (text.mRoot == "Error" && text.mText == "InvalidTurn") {
                    ++refused;
                } else {
                    const std::lock_guard<std::mutex> lock(otherMutex);
                    ++other[std::to_string(reply.status) + " " + text.mRoot + "/" + text.mText];
                }
            } while (!ended);
        });
    std::vector<std::string> honest[2];
    std::thread firstPlayers([&] {
        for (size_t k = 0; k < first.mTurns.size(); ++k)
            honest[0].push_back(submit(firstSeats, firstId, first, k));
    });
    std::thread secondPlayers([&] {
        for (size_t k = 0; k < second.mTurns.size(); ++k)
            honest[1].push_back(submit(secondSeats, secondId, second, k));
    });
    firstPlayers.join();
    secondPlayers.join();
    ended = true;
    for (std::thread& forger : forgers)
        forger.join();

    for (size_t k = 0; k < honest[0].size(); ++k)
        EXPECT_EQ(honest[0][k], "Game") << "Alice and Bob's turn " << k + 1;
    for (size_t k = 0; k < honest[1].size(); ++k)
        EXPECT_EQ(honest[1][k], "Game") << "Carol and Dave's turn " << k + 1;
    EXPECT_EQ(stored(firstId)->mState,
              std::string(first.mTurns.back().begin(), first.mTurns.back().end()));
    EXPECT_EQ(stored(secondId)->mState,
              std::string(second.mTurns.back().begin(), second.mTurns.back().end()));
    EXPECT_TRUE(stored(firstId)->mIsComplete);
    EXPECT_TRUE(stored(secondId)->mIsComplete);

    // Every copy that was answered was refused, none stored; the server is
    // up and takes the real turn.
    EXPECT_GE(refused.load(), cForgers);
    for (const auto& [answer, count] : other)
        ADD_FAILURE() << count << " copies answered " << answer;
    EXPECT_EQ(stored(pushId)->mState, received);
    EXPECT_EQ(submit(pushSeats, pushId, pushed, push), "Game");
    std::printf("%zu and %zu honest turns; the typhoon on turn %zu; %d forged copies refused\n",
                first.mTurns.size(), second.mTurns.size(), push + 1, refused.load());
}
