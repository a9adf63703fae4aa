/*
 * Runs the opponent bot: start() finds or creates its account and launches run(), which sleeps on
 * mWake until wake() or stop() changes the flags under mMutex. Each pass lists the games waiting
 * for the bot, and playGame plays one turn outside any transaction, then stores it in a second
 * transaction only if the stored game is still the one played on. mFailed, shared with forget()
 * under mMutex, holds games whose turn failed so that they are not retried.
 */
#include "tools/server/ServerBot.h"

#include "tools/server/ServerAccounts.h"
#include "tools/server/ServerRoutes.h"
#include "tools/server/ServerRulesChecks.h"

#include "rules/game/Game.h"
#include "rules/game/SelfPlay.h"
#include "rules/seams/GameRecord.h"

#include "content/settings/SettingsManager.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>
#include <vector>

namespace {

// Sixteen OpenSSL random bytes as 32 lowercase hex digits; a failing generator throws rather than
// return a predictable password.
std::string randomPassword() {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw ServerDatabaseError("no random bytes for a password");
    std::string password;
    for (const unsigned char byte : bytes) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", byte);
        password += digits;
    }
    return password;
}

} // namespace

ServerBot::ServerBot(ServerDatabase& database, std::string nickname)
    : mDatabase(database), mNickname(std::move(nickname)) {}

ServerBot::~ServerBot() {
    stop();
}

bool ServerBot::start(std::string& error) {
    try {
        mDatabase.transaction([&] {
            ServerAccounts accounts(mDatabase);
            // An existing account is kept, and mNickname takes its stored spelling, since
            // nicknames match ignoring case: "bot" finds "Bot".
            if (std::optional<ServerAccount> account = accounts.byNickname(mNickname)) {
                mNickname = account->mNickname;
                return;
            }
            ServerAccount account;
            account.mLogin = mNickname;
            account.mNickname = mNickname;
            account.mPassword = randomPassword();
            // A name that create() refuses throws, which rolls the transaction back and reaches
            // the catch below as the error text.
            const AccountRefusal refusal = accounts.create(account);
            if (refusal != AccountRefusal::None)
                throw ServerDatabaseError("the bot cannot be \"" + mNickname +
                                          "\": " + refusalText(refusal));
        });
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    {
        // Reset under the lock so that a start after a stop runs again; mWoken true makes the
        // thread's first pass look for games at once.
        const std::lock_guard lock(mMutex);
        mStopping = false;
        mWoken = true;
    }
    mThread = std::thread([this] { run(); });
    return true;
}

void ServerBot::stop() {
    {
        const std::lock_guard lock(mMutex);
        mStopping = true;
    }
    mWake.notify_all();
    // Join waits for a pass in progress to reach its next stop check, so stop can block for the
    // length of one turn.
    if (mThread.joinable())
        mThread.join();
}

void ServerBot::wake() {
    {
        const std::lock_guard lock(mMutex);
        mWoken = true;
    }
    mWake.notify_all();
}

void ServerBot::forget(int64_t gameId) {
    const std::lock_guard lock(mMutex);
    std::erase_if(mFailed, [gameId](const auto& failed) { return failed.first == gameId; });
}

std::string ServerBot::pickCiv(int64_t gameId) const {
    const auto& civs = SettingsManager::instance().mCivs;
    // Seeded from the game id alone, so accept() and a later playGame pick the same civ for a
    // game.
    RNG rng;
    rng.seed(static_cast<uint32_t>(gameId) * 2654435761u + 17u);
    // Drawn again while the draw names no civ, as the client's pick is.
    for (int attempt = 0; attempt < 64 && !civs.empty(); ++attempt) {
        // The bounds check rejects any draw past the end; after 64 failed draws the first non-null
        // civ is taken, or empty when there is none.
        const uint32_t index = rng.randInt(static_cast<uint32_t>(civs.size() - 1));
        if (index < civs.size() && civs[index] != nullptr)
            return civs[index]->mName;
    }
    for (const auto& civ : civs)
        if (civ != nullptr)
            return civ->mName;
    return {};
}

bool ServerBot::accept(ServerGame& game) {
    const int seat = seatOf(game, mNickname);
    if (seat < 0)
        return false;
    const std::string civ = pickCiv(game.mId);
    std::vector<uint8_t> state;
    // A throw and an empty state both count as a refusal; game is written only once the state is
    // in hand, so false leaves it unchanged.
    try {
        state = acceptedState(game, seat, civ);
    } catch (const std::exception&) {
        state.clear();
    }
    if (state.empty())
        return false;
    game.mPlayers[static_cast<size_t>(seat)].mCiv = civ;
    game.mState.assign(state.begin(), state.end());
    return true;
}

void ServerBot::run() {
    std::unique_lock lock(mMutex);
    while (!mStopping) {
        if (!mWoken) {
            mWake.wait(lock, [this] { return mStopping || mWoken; });
            continue;
        }
        mWoken = false;
        // Unlocked while playing, so wake() and stop() never wait for a turn; a wake during a pass
        // sets mWoken again and causes one more pass.
        lock.unlock();
        playWaitingGames();
        lock.lock();
    }
}

void ServerBot::playWaitingGames() {
    std::vector<int64_t> ids;
    try {
        mDatabase.transaction([&] { ids = ServerGames(mDatabase).waitingFor(mNickname); });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarnwick-server: the bot cannot read its games: %s\n", e.what());
        return;
    }
    for (const int64_t id : ids) {
        {
            const std::lock_guard lock(mMutex);
            if (mStopping)
                return;
        }
        try {
            playGame(id);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "tarnwick-server: the bot's turn in game %lld failed: %s\n",
                         static_cast<long long>(id), e.what());
            const std::lock_guard lock(mMutex);
            // The -1 mark makes playGame skip the game at every turn count until forget().
            mFailed.insert({id, -1});
        }
    }
}

void ServerBot::playGame(int64_t id) {
    std::optional<ServerGame> read;
    mDatabase.transaction([&] { read = ServerGames(mDatabase).find(id); });
    if (!read)
        return;
    {
        const std::lock_guard lock(mMutex);
        // A failure recorded at this turn count, or at every turn, skips the game; a later turn
        // count is tried anew.
        if (mFailed.contains({id, read->mTurnCount}) || mFailed.contains({id, -1}))
            return;
    }
    ServerGame game = std::move(*read);
    const int seat = seatOf(game, mNickname);
    if (seat < 0 || game.mPlayers.size() != 2)
        return;

    std::vector<uint8_t> blob;
    std::vector<uint8_t> next;
    std::string civ = game.mPlayers[static_cast<size_t>(seat)].mCiv;
    SelfPlayTurn turn;
    SelfPlayResult result;
    {
        // A stored state with no civ for the bot means its acceptance never completed, so it is
        // completed here with the same civ pickCiv gives.
        if (civ.empty() && !game.mState.empty()) {
            civ = pickCiv(game.mId);
            blob = acceptedState(game, seat, civ);
        } else {
            blob = game.mState.empty()
                       ? matchedGameState(game)
                       : std::vector<uint8_t>(game.mState.begin(), game.mState.end());
        }
        if (!blob.empty()) {
            SelfPlayOptions options;
            // The mask keeps the seed a non-negative int32: game 2 at turn 5 gives 2000011. gRng
            // takes the same seed, so a replay draws alike.
            options.mSeed =
                static_cast<int32_t>((game.mId * 1000003 + game.mTurnCount) & 0x7fffffff);
            gRng.seed(static_cast<uint32_t>(options.mSeed));
            SelfPlay play(options);
            next = play.playTurn(blob, seat, static_cast<int32_t>(game.mTurnCount), turn, result);
        }
    }
    if (next.empty()) {
        std::fprintf(stderr, "tarnwick-server: the bot cannot play game %lld: %s\n",
                     static_cast<long long>(id),
                     result.mProblems.empty() ? "the state does not load"
                                              : result.mProblems.front().c_str());
        const std::lock_guard lock(mMutex);
        mFailed.insert({id, game.mTurnCount});
        return;
    }

    // Re-read in a second transaction; if anything the turn was played on has changed, it returns
    // and the turn is dropped unstored.
    mDatabase.transaction([&] {
        ServerGames games(mDatabase);
        std::optional<ServerGame> now = games.find(id);
        // Played on what was stored: a game changed meanwhile keeps its change.
        if (!now || now->mTurnCount != game.mTurnCount || now->mState != game.mState ||
            now->mIsComplete || seatOf(*now, now->mCurrentTurnPlayer) != seat ||
            now->mPlayers.size() != 2 ||
            gameStatusFromString(now->mPlayers[static_cast<size_t>(seat)].mStatus) != cGameActive)
            return;
        ServerGamePlayer& bot = now->mPlayers[static_cast<size_t>(seat)];
        bot.mCiv = civ;
        now->mState.assign(next.begin(), next.end());
        passTurn(*now, seat, serverClock(mDatabase));
        // The end of the game is applied before store, so one write holds both the turn and the
        // result.
        if (result.mReason != 0 || turn.mGameOver)
            endGame(*now, result.mWinner, mNickname);
        games.store(*now);
    });
}
