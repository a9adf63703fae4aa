// tarnwick-cli serverplay URL LOGIN1 PASSWORD1 LOGIN2 PASSWORD2 [SEED [GAMES]]
// [--max-turns N]: two accounts play whole games against each other on a
// running tarnwick-server through the game service's client, every turn made
// as players make them (self-play with undos, resets and rack placings). The
// first creates each game with its first state, the second accepts it with
// its own, then each submits its turns, the one that decides the game with
// its result. The server plays every submitted turn again: a refused submit
// ends the game and the run's exit code is 1. Game n seats the content's
// civs n and n + 1.
#include "tools/cli/CliCommand.h"

#include "content/settings/ProtoCiv.h"
#include "content/settings/SettingsManager.h"
#include "rules/core/RNG.h"
#include "rules/game/Game.h"
#include "rules/game/SelfPlay.h"
#include "rules/game/StandInGamesList.h"
#include "rules/seams/GameRecord.h"
#include "scene/sound/SoundPlayback.h"
#include "service/BSecureStorage.h"
#include "service/WebService.h"

#include <array>
#include <chrono>
#include <climits>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// One account's client of the server.
struct Seat {
    BSecureStorage mStore;
    WebService mClient;
};

std::vector<uint8_t> stateOf(WebService& client, int64_t id) {
    return client.withGame(id, [](const GameRecord* record) {
        return record != nullptr && record->mStateData != nullptr
                   ? std::vector<uint8_t>(record->mStateData.get(),
                                          record->mStateData.get() + record->mStateSize)
                   : std::vector<uint8_t>();
    });
}

// A first state as a client builds it: the invitation's (seat 0) from a
// seed, or the acceptance's (seat 1) on the state the invitation holds.
std::vector<uint8_t> firstState(int32_t seed, const std::vector<uint8_t>& invitation,
                                int32_t seat, int32_t civ) {
    const StandInGamesList games;
    Game* game = new Game();
    game->mCurrentPlayer = seat;
    bool made = false;
    if (invitation.empty()) {
        gRng.seed(static_cast<uint32_t>(seed));
        made = game->init(seed) && game->setUpFirstState(0, civ);
    } else {
        made = game->loadFromBuffer(invitation.data(), static_cast<int32_t>(invitation.size()),
                                    StandInGamesList::cGameId, false) &&
               game->setUpFirstState(seat, civ);
    }
    std::vector<uint8_t> blob = made ? game->saveToBuffer() : std::vector<uint8_t>();
    game->release();
    return blob;
}

} // namespace

int runServerPlay(const CliArguments& arguments) {
    if (arguments.size() < 5)
        return usage();
    const std::string url(arguments[0]);
    int32_t firstSeed = 1;
    int32_t games = 1;
    int32_t maxTurns = 200;
    std::vector<int32_t> numbers;
    for (size_t i = 5; i < arguments.size(); ++i) {
        int32_t number = 0;
        if (arguments[i] == "--max-turns" && i + 1 < arguments.size()) {
            if (!numberArgument(arguments[++i], maxTurns))
                return usage();
        } else if (numbers.size() < 2 && numberArgument(arguments[i], number)) {
            numbers.push_back(number);
        } else {
            return usage();
        }
    }
    if (!numbers.empty())
        firstSeed = numbers[0];
    if (numbers.size() == 2)
        games = numbers[1];
    if (games < 1 || games - 1 > INT32_MAX - firstSeed)
        return usage();
    if (!loadGameData())
        return 1;
    muteAudioForGood();

    std::array<std::unique_ptr<Seat>, 2> seats;
    for (size_t i = 0; i < 2; ++i) {
        seats[i] = std::make_unique<Seat>();
        WebService& client = seats[i]->mClient;
        client.setSecureStorage(&seats[i]->mStore);
        client.setBaseUrls(url, url, url, url);
        client.setStoredUsername(arguments[1 + 2 * i]);
        client.setStoredPassword(arguments[2 + 2 * i]);
        if (client.login() != 0) {
            std::fprintf(stderr, "%.*s cannot log in at %s\n",
                         static_cast<int>(arguments[1 + 2 * i].size()),
                         arguments[1 + 2 * i].data(), url.c_str());
            return 1;
        }
    }
    std::vector<const ProtoCiv*> civs;
    for (const auto& civ : SettingsManager::instance().mCivs)
        if (civ != nullptr)
            civs.push_back(civ.get());
    if (civs.empty())
        return 1;

    int64_t submitted = 0;
    int64_t refused = 0;
    int32_t decided = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int32_t n = 0; n < games; ++n) {
        const int32_t seed = firstSeed + n;
        const std::array<const ProtoCiv*, 2> civ = {civs[size_t(n) % civs.size()],
                                                    civs[size_t(n + 1) % civs.size()]};
        WebService& creator = seats[0]->mClient;
        WebService& invited = seats[1]->mClient;
        const std::vector<uint8_t> invitation = firstState(seed, {}, 0, civ[0]->mId);
        int64_t id = -1;
        if (invitation.empty() ||
            creator.createGame(invited.nickname(), civ[0]->mName, invitation.data(),
                               static_cast<int32_t>(invitation.size()), id) != 0) {
            std::printf("game %d (seed %d): not created\n", n, seed);
            ++refused;
            continue;
        }
        const std::vector<uint8_t> accepted = firstState(seed, invitation, 1, civ[1]->mId);
        if (invited.getGameState(id) != 0 ||
            invited.matchAccepted(civ[1]->mName, id, accepted.data(),
                                  static_cast<int32_t>(accepted.size())) != 0) {
            std::printf("game %d (seed %d): not accepted\n", n, seed);
            ++refused;
            continue;
        }
        std::string outcome = "no winner at the turn cap";
        for (int32_t turns = 0; turns < maxTurns; ++turns) {
            const int32_t mover = turns % 2;
            WebService& client = seats[size_t(mover)]->mClient;
            if (client.getGameState(id) != 0) {
                outcome = "the state was not fetched";
                ++refused;
                break;
            }
            SelfPlayOptions options;
            options.mSeed = seed * 1000 + turns;
            options.mLikePlayers = true;
            SelfPlay play(options);
            SelfPlayTurn turn;
            SelfPlayResult result;
            const std::vector<uint8_t> next =
                play.playTurn(stateOf(client, id), mover, turns, turn, result);
            if (next.empty()) {
                outcome = "the turn could not be played";
                ++refused;
                break;
            }
            const bool over = result.mReason != 0 || turn.mGameOver;
            int32_t status = -1;
            int32_t substatus = -1;
            if (over && result.mWinner >= 0) {
                status = cGameInactive;
                substatus = result.mWinner == mover ? cSubstatusWon : cSubstatusLost;
            }
            int32_t taunt = 0;
            ++submitted;
            if (client.submitTurn(id, next.data(), static_cast<int32_t>(next.size()), taunt,
                                  turn.mNextTurn, status, substatus) != 0) {
                outcome = "turn " + std::to_string(turns + 1) + " refused";
                ++refused;
                break;
            }
            if (over) {
                outcome = result.mWinner >= 0 ? "player " + std::to_string(result.mWinner) + " won"
                                              : "no side has units left";
                ++decided;
                break;
            }
        }
        std::printf("game %d (seed %d, game %lld): %s\n", n, seed, static_cast<long long>(id),
                    outcome.c_str());
        std::fflush(stdout);
        // Settled for both, so that the running games stay under the
        // limit: a loss seen, or a game at the cap resigned and won.
        for (const int32_t substatus : {cSubstatusLost, cSubstatusResigned, cSubstatusWon})
            for (const auto& seat : seats)
                seat->mClient.updatePlayerStatus(id, cGameInactive, substatus);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d games (%d decided): %lld turns submitted, %lld refused, %.1f s\n", games,
                decided, static_cast<long long>(submitted), static_cast<long long>(refused),
                seconds);
    return refused == 0 ? 0 : 1;
}
