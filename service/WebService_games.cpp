// The list of the player's games: ordered insertion, lookup by id, counts
// by the local player's state, removal, and the refresh from
// Game/getGameList with its hash and the protected record of the game on
// screen.

#include "service/WebService.h"

#include "service/GameRecordReader.h"
#include "service/ListNotifications.h"
#include "service/ServerRequest.h"
#include "service/ServiceReply.h"

#include "content/BConfig.h"
#include "content/RegisteredOptions.h"

#include <algorithm>
#include <cassert>
#include <optional>

namespace {

using GameLock = std::lock_guard<boost::recursive_mutex>;

// True while the option is set that lets readGameList keep the protected game's record across a
// refresh.
bool protectAsyncGame() {
    return BConfig::instance().isSetById(cOptProtectAsyncGame);
}

} // namespace

// Keeps mGames ordered by ascending mLastTurnTime. The record goes before the first one with an
// equal or later time, so with times 5 and 9 a new 9 lands between them, ahead of the older 9. A
// null record is ignored.
void WebService::insertGame(std::unique_ptr<GameRecord> record) {
    if (record == nullptr)
        return;
    const GameLock lock(gameDataMutex());
    const int64_t time = record->mLastTurnTime;
    const auto at = std::find_if(mGames.begin(), mGames.end(), [time](const auto& listed) {
        return listed->mLastTurnTime >= time;
    });
    mGames.insert(at, std::move(record));
}

GameRecord* WebService::findGame(int64_t gameId) {
    // The returned pointer is valid only while the caller holds the lock; the recursive mutex lets
    // this lock be taken again here.
    assert(gameDataMutexHeldHere() && "findGame needs the game lock: use withGame");
    const GameLock lock(gameDataMutex());
    for (const std::unique_ptr<GameRecord>& record : mGames)
        if (record->mGameID == gameId)
            return record.get();
    return nullptr;
}

void WebService::removeGame(int64_t gameId) {
    const GameLock lock(gameDataMutex());
    // purgeGameFromAll runs even when the game is not in mGames.
    purgeGameFromAll(gameId);
    const auto found = std::find_if(mGames.begin(), mGames.end(), [gameId](const auto& listed) {
        return listed->mGameID == gameId;
    });
    if (found != mGames.end())
        mGames.erase(found);
}

void WebService::clearGames(int64_t keepId) {
    const GameLock lock(gameDataMutex());
    // 0 keeps nothing: it is the id of no protected game.
    const bool protect = keepId != 0 && protectAsyncGame();
    // When protection applies, the record with keepId moves into mUnlistedGame instead of being
    // freed, replacing any record held there before. Every other listed record is freed.
    for (std::unique_ptr<GameRecord>& record : mGames)
        if (protect && record->mGameID == keepId && mUnlistedGame.get() != record.get())
            mUnlistedGame = std::move(record);
    mGames.clear();
}

// Unlike clearGames, this also drops the protected record and the hash, so the next refresh sends
// no earlier hash.
void WebService::forgetGames() {
    const GameLock lock(gameDataMutex());
    mGames.clear();
    mUnlistedGame.reset();
    mGamesHash.clear();
}

// Counts by the local player's state in each record, matched through the current nickname.
int32_t WebService::countGamesInState(LocalGameState state) {
    const std::string name = nickname();
    const GameLock lock(gameDataMutex());
    return static_cast<int32_t>(
        std::count_if(mGames.begin(), mGames.end(), [&](const auto& record) {
            return record->getLocalPlayerGameState(name) == state;
        }));
}

// n is zero-based: n of 0 gives the first record in that state in mLastTurnTime order, and null
// comes back when fewer records match.
GameRecord* WebService::findNthGameInState(int32_t n, LocalGameState state) {
    assert(gameDataMutexHeldHere() && "findNthGameInState needs the game lock");
    const std::string name = nickname();
    const GameLock lock(gameDataMutex());
    for (const std::unique_ptr<GameRecord>& record : mGames)
        if (record->getLocalPlayerGameState(name) == state && n-- == 0)
            return record.get();
    return nullptr;
}

// The protected record survives only while its game is the one on screen; any other id frees it.
void WebService::gameOnScreenChanged(int64_t gameId) {
    const GameLock lock(gameDataMutex());
    if (mUnlistedGame != nullptr && mUnlistedGame->mGameID != gameId)
        mUnlistedGame.reset();
}

// Called from readGameList under the game lock. The kept object takes the fresh record's contents
// and is reinserted by its new time, so that object, not the fresh one, ends up listed. If kept is
// neither unlisted nor listed, nothing changes.
void WebService::relistProtected(GameRecord* kept, const GameRecord& fresh) {
    std::unique_ptr<GameRecord> owned;
    if (mUnlistedGame.get() == kept) {
        owned = std::move(mUnlistedGame);
    } else {
        // Still listed (the reply did not clear the list): taken out so that
        // it is listed once, at the place of its new time.
        const auto found = std::find_if(mGames.begin(), mGames.end(), [kept](const auto& listed) {
            return listed.get() == kept;
        });
        if (found == mGames.end())
            return;
        owned = std::move(*found);
        mGames.erase(found);
    }
    owned->copyFrom(&fresh);
    insertGame(std::move(owned));
}

// The hash is copied under the lock, but the request runs without it. The ticket numbers this
// poll, so readGameList can drop its reply when a later poll was already read.
int WebService::getGameList() {
    std::string sentHash;
    {
        const GameLock lock(gameDataMutex());
        sentHash = mGamesHash;
    }
    const uint64_t ticket = ++mListTickets;
    const RequestStamp stamp = this->stamp(Endpoint::GetGameList);
    ServerRequest request(stamp.mUrl);
    stamp.addSignedField(request, "gameshash", sentHash);
    const bool delivered = request();
    const ServiceReply reply(request, delivered);
    noteReply(stamp, reply.root());
    return readGameList(reply.root(), ticket);
}

// A ticket of 0 skips the ordering check. Codes: cReplyError for not logged in, cReplySuccess once
// a Games element was read, and cReplyOther for a missing reply, any other error, an unexpected
// root or a stale ticket.
int WebService::readGameList(const XmlNode* root, uint64_t ticket) {
    if (root == nullptr)
        return cReplyOther;
    if (xmlNameEquals(root, "Error"))
        return xmlValueEquals(root, "NotLoggedIn") ? cReplyError : cReplyOther;
    if (!xmlNameEquals(root, "Games"))
        return cReplyOther;

    const int64_t protectedId = mProtectedGameId.load();
    const bool protect = protectAsyncGame();
    const std::string name = nickname();
    std::string oldHash;
    std::string newHash;
    {
        const GameLock lock(gameDataMutex());
        if (ticket != 0) {
            // A poll sent before a refresh already read (a turn's, a status
            // change's) would list the games as they were before it.
            if (ticket < mListTicketRead)
                return cReplyOther;
            mListTicketRead = ticket;
        }
        oldHash = mGamesHash;
        // The protected record's state bytes and data version are copied before the list is
        // cleared, to be put back on its relisted record.
        GameRecord* kept = protectedId != 0 ? findGame(protectedId) : nullptr;
        std::optional<std::vector<uint8_t>> keptState;
        const int64_t keptVersion = kept != nullptr ? kept->mStateDataVersion : 0;
        if (kept != nullptr && kept->mStateData != nullptr)
            keptState.emplace(kept->mStateData.get(), kept->mStateData.get() + kept->mStateSize);

        const XmlNode* first = root->first_node();
        while (first != nullptr && first->type() != rapidxml::node_element)
            first = first->next_sibling();
        // The list is rebuilt only when the first child element is a Game. A Games element without
        // one leaves the old records listed, though its hash is still taken.
        if (first != nullptr && xmlNameEquals(first, "Game"))
            clearGames(protect ? protectedId : 0);
        if (const XmlAttribute* hash = xmlFindAttribute(root, "hash"))
            mGamesHash.assign(hash->value(), hash->value_size());

        for (const XmlNode* child = root->first_node("Game"); child != nullptr;
             child = child->next_sibling("Game")) {
            auto record = std::make_unique<GameRecord>();
            // A Game that does not read is skipped.
            if (!parseGameRecord(*record, child, name))
                continue;
            // The protected game reuses the kept record through relistProtected. kept is then
            // nulled, so a second Game with the same id is inserted as a new record.
            if (protect && kept != nullptr && record->mGameID == protectedId) {
                relistProtected(kept, *record);
                kept = nullptr;
                continue;
            }
            insertGame(std::move(record));
        }

        // The saved state goes back on whichever record now has the protected id, so that game
        // keeps the state it had before the refresh.
        if (keptState) {
            if (GameRecord* listed = findGame(protectedId)) {
                listed->setState(keptState->data(), static_cast<int32_t>(keptState->size()));
                listed->mStateDataVersion = keptVersion;
            }
        }
        newHash = mGamesHash;
    }
    // Listeners learn whether the games hash changed with this refresh.
    postListNotification(oldHash == newHash ? "AsyncGamesListUpdatedAndUnchanged"
                                            : "AsyncGamesListUpdated");
    return cReplySuccess;
}
