// The game requests: creating, matching, accepting, fetching, submitting and
// settling games, another player's record and the local player's wins.

#include "service/WebService.h"

#include "service/GameRecordReader.h"
#include "service/ServerRequest.h"
#include "service/ServiceReply.h"

#include "rules/game/Game.h"

#include "content/AvatarPack.h"
#include "content/settings/SettingsManager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <optional>
#include <string_view>

// Sends signed game requests for one player and folds each reply into the shared list of game
// records. Each request is built from the stamp for its endpoint, given its form fields and
// signature, and performed, and its reply root is noted before the reply is read. Replies that
// carry a Game element go through adoptGame, which reads them into a listed or new record under
// the game lock. The per-game helpers read one record through withGame. Most methods return small
// integer codes with 0 for success; every submit stops early with 2 once gGameInitFailed is set,
// and several calls refresh the list afterwards with getGameList.
std::atomic<bool> gGameInitFailed{false};

namespace {

using GameLock = std::lock_guard<boost::recursive_mutex>;

// Views the caller's bytes as text for base64 encoding without copying them; size must not be
// negative, which the callers ensure by rejecting sizes of zero or less.
std::string_view asText(const uint8_t* bytes, int32_t size) {
    return {reinterpret_cast<const char*>(bytes), static_cast<size_t>(size)};
}

// The submit forms send -1 as "none".
void addSubmitStatus(ServerRequest& request, int32_t status) {
    // Any value other than -1 is sent by the name gameStatusToString gives it.
    if (status == -1)
        request.addFormStatusNone();
    else
        request.addFormString("status", gameStatusToString(status));
}

// The version of the state a change was built on; none is sent while the
// service reported none.
void addStateVersion(ServerRequest& request, int64_t version) {
    // heldStateVersion yields 0 for a game that is not listed, so such a game sends no
    // stateVersion field.
    if (version > 0)
        request.addFormInt64("stateVersion", version);
}

// A negative substatus is not sent.
void addSubstatus(ServerRequest& request, int32_t substatus) {
    if (substatus >= 0)
        request.addFormString("substatus", playerSubstatusToString(substatus));
}

// The first child element of element; null when it has none.
const XmlNode* firstChildElement(const XmlNode* element) {
    // Text, comment and other non-element nodes ahead of the first element are skipped; element
    // itself must not be null.
    const XmlNode* child = element->first_node();
    while (child != nullptr && child->type() != rapidxml::node_element)
        child = child->next_sibling();
    return child;
}

} // namespace

// Returns true only when the element was read into a record that is now listed.
bool WebService::adoptGame(int64_t gameId, const XmlNode* element) {
    const std::string name = nickname();
    // Held across the lookup and the read: the games-list worker may
    // otherwise delete the record in between.
    const GameLock lock(gameDataMutex());
    // A state that is no base64 text is a reply that does not read: the
    // listed record, and the state it holds, stay as they are.
    if (!gameStatesAreBase64(element))
        return false;
    if (GameRecord* listed = findGame(gameId)) {
        if (parseGameRecord(*listed, element, name))
            return true;
        // A listed record that fails to read is removed, so the list keeps no partly read record.
        removeGame(gameId);
        return false;
    }
    // A game not yet listed is read into a fresh record, which is discarded on a failed read and
    // otherwise inserted by its last turn time.
    auto record = std::make_unique<GameRecord>();
    if (!parseGameRecord(*record, element, name))
        return false;
    insertGame(std::move(record));
    return true;
}

WebService::ReturnedGame WebService::adoptReturnedGame(const XmlNode& element, int64_t& gameId) {
    // gameId is written only when the id attribute reads; on NoId the caller's value is left as it
    // was, and the callers preset it to -1.
    int64_t id = -1;
    if (!replyAttributeDecimal(element, "id", id))
        return ReturnedGame::NoId;
    gameId = id;
    return adoptGame(id, &element) ? ReturnedGame::Listed : ReturnedGame::Unread;
}

// 0 stands for no version, and addStateVersion then sends none.
int64_t WebService::heldStateVersion(int64_t gameId) {
    return withGame(gameId, [](const GameRecord* record) {
        return record != nullptr ? record->mStateDataVersion : int64_t{0};
    });
}

// Sent as the iscomplete form field: 1 only for a listed record marked complete, 0 when it is not
// complete or not listed.
int32_t WebService::isCompleteFlag(int64_t gameId) {
    return withGame(gameId, [](const GameRecord* record) {
        return record != nullptr && record->mIsComplete ? 1 : 0;
    });
}

// Codes: 0 the game was created and listed, 1 bad input or an unreadable or unexpected reply, 2
// not logged in, 3 duplicate player, 4 invalid player or turn player, 5 too many running games.
// gameId stays -1 unless a Game reply carried a readable id.
int WebService::createGame(const std::string& opponent, const std::string& civName,
                           const uint8_t* state, int32_t stateSize, int64_t& gameId) {
    gameId = -1;
    if (state == nullptr || stateSize <= 0)
        return 1;
    // The limit is checked locally first: games waiting on either player count as running, and
    // reaching kMaxRunningGames returns 5 without sending any request.
    if (countGamesInState(cOpponentsTurn) + countGamesInState(cMyTurn) >= kMaxRunningGames)
        return 5;

    const RequestStamp stamp = this->stamp(Endpoint::CreateGame);
    ServerRequest request(stamp.mUrl);
    stamp.addIdentity(request);
    request.addFormString("invAccount", opponent);
    request.addFormString("civName", civName);
    request.addFormInt("wasRematch", 0);
    request.addFormInt64("rematchGameID", 0);
    request.addFormInt64("clientBuildVersion", kClientBuildVersion);
    request.addFormString("creationMethod", creationMethodNames()[0]);
    stamp.addSignature(request);
    // The base64 state field is appended after the signature step, as in the other requests that
    // carry a state.
    request.addFormString("state", encodeBase64(asText(state, stateSize)));
    const PerformedRequest performed(request);
    const ServiceReply& reply = performed.reply;
    noteReply(stamp, reply.root());

    // A Game reply whose id reads but whose game does not still returns 1, with gameId already set
    // to that id.
    if (reply.rootIs("Game"))
        return adoptReturnedGame(*reply.root(), gameId) == ReturnedGame::Listed ? 0 : 1;
    if (!reply.rootIs("Error"))
        return 1;
    // The first matching error text gives the code, and any other text falls through to 1.
    const struct {
        const char* text;
        int code;
    } errors[] = {{"InvalidCurrentTurnPlayer", 4},
                  {"InvalidPlayer", 4},
                  {"NotLoggedIn", 2},
                  {"DuplicatePlayer", 3},
                  {"TooManyGamesAlready", 5}};
    for (const auto& error : errors)
        if (reply.rootTextIs(error.text))
            return error.code;
    return 1;
}

// Codes: 0 queued, 1 matched at once with the game listed, 2 any other or unreadable reply, 3 not
// logged in, 4 already queued.
int WebService::matchmake(const std::string& civName, int64_t& gameId) {
    gameId = -1;
    const RequestStamp stamp = this->stamp(Endpoint::Matchmake);
    ServerRequest request(stamp.mUrl);
    stamp.addSignedField(request, "civName", civName);
    const PerformedRequest performed(request);
    const ServiceReply& reply = performed.reply;
    noteReply(stamp, reply.root());

    // Without a usable id nothing was matched: 1 would open no game.
    if (reply.rootIs("Game"))
        return adoptReturnedGame(*reply.root(), gameId) == ReturnedGame::Listed ? 1 : 2;
    if (reply.rootIs("Success"))
        return reply.rootTextIs("Queued") ? 0 : 2;
    if (reply.rootIs("Error")) {
        if (reply.rootTextIs("NotLoggedIn"))
            return 3;
        if (reply.rootTextIs("AlreadyQueued"))
            return 4;
    }
    return 2;
}

// Returns 2 when no state is given, cStaleStateResult on a StaleState error, notLoggedInResult's
// code for any other non-Success reply, and 0 on Success.
int WebService::matchAccepted(const std::string& civName, int64_t gameId, const uint8_t* state,
                              int32_t stateSize) {
    if (state == nullptr || stateSize <= 0)
        return 2;
    const RequestStamp stamp = this->stamp(Endpoint::MatchAccepted);
    ServerRequest request(stamp.mUrl);
    stamp.addIdentity(request);
    request.addFormString("civName", civName);
    request.addFormInt64("gameid", gameId);
    addStateVersion(request, heldStateVersion(gameId));
    stamp.addSignature(request);
    request.addFormString("state", encodeBase64(asText(state, stateSize)));
    const PerformedRequest performed(request);
    const ServiceReply& reply = performed.reply;
    noteReply(stamp, reply.root());
    if (reply.rootIs("Error") && reply.rootTextIs("StaleState"))
        return cStaleStateResult;
    if (!reply.rootIs("Success"))
        return reply.notLoggedInResult("Success");
    int64_t version = 0;
    // A positive state_version moves the record on while mStateVersion never goes down. With
    // mStateVersion 7 and a reply of 5, mStateVersion stays 7 and mStateDataVersion becomes 5. A
    // missing or unreadable attribute leaves the record as it is and still returns 0.
    if (reply.attribute("state_version") != nullptr &&
        replyAttributeDecimal(*reply.root(), "state_version", version) && version > 0)
        withGame(gameId, [version](GameRecord* record) {
            if (record != nullptr) {
                record->mStateVersion = std::max(record->mStateVersion, version);
                record->mStateDataVersion = version;
            }
        });
    return 0;
}

int WebService::getGameState(int64_t gameId) {
    // Times the whole round trip for the printed log line.
    const auto start = std::chrono::steady_clock::now();
    const RequestStamp stamp = this->stamp(Endpoint::GetGameState);
    ServerRequest request(stamp.mUrl);
    request.addFormInt64("gameid", gameId);
    stamp.addIdentity(request);
    stamp.addSignature(request);
    const PerformedRequest performed(request);
    const ServiceReply& reply = performed.reply;
    noteReply(stamp, reply.root());

    if (!reply.rootIs("Game"))
        return reply.notLoggedInResult("Game");
    // A Game reply that adoptGame cannot read returns 2.
    if (!adoptGame(gameId, reply.root()))
        return 2;
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    std::printf("retrieved game in %0.3f sec\n", elapsed.count());
    return 0;
}

// tauntRequest goes out in the form and comes back as the reply's play_taunt, or 0 when the reply
// has none. Codes: 0 stored; 2 for bad input, gGameInitFailed, a reply without id or turn player,
// or an unreadable play_taunt; cStaleStateResult on a stale state; otherwise notLoggedInResult's
// code.
int WebService::submitTurn(int64_t gameId, const uint8_t* state, int32_t stateSize,
                           int32_t& tauntRequest, int32_t turnCount, int32_t status,
                           int32_t substatus) {
    if (state == nullptr || stateSize <= 0 || gGameInitFailed)
        return 2;
    const RequestStamp stamp = this->stamp(Endpoint::SubmitTurn);
    ServerRequest request(stamp.mUrl);
    stamp.addIdentity(request);
    request.addFormInt64("gameid", gameId);
    request.addFormInt("tauntRequest", tauntRequest);
    request.addFormInt64("clientBuildVersion", kClientBuildVersion);
    request.addFormInt("currentTurnCount", turnCount);
    addStateVersion(request, heldStateVersion(gameId));
    stamp.addSignature(request);
    request.addFormString("state", encodeBase64(asText(state, stateSize)));
    addSubmitStatus(request, status);
    addSubstatus(request, substatus);
    request.addFormInt("iscomplete", isCompleteFlag(gameId));
    const PerformedRequest performed(request);
    const ServiceReply& reply = performed.reply;
    noteReply(stamp, reply.root());

    if (reply.rootIs("Error") && reply.rootTextIs("StaleState"))
        return cStaleStateResult;
    if (!reply.rootIs("Game"))
        return reply.notLoggedInResult("Game");
    // Without a readable id and a current_turn_player attribute nothing is stored and 2 is
    // returned.
    int64_t id = -1;
    if (!replyAttributeDecimal(*reply.root(), "id", id) ||
        reply.attribute("current_turn_player") == nullptr)
        return 2;
    const std::string name = nickname();
    int64_t version = 0;
    // version stays 0 when the game is not listed at this point.
    withGame(gameId, [&](GameRecord* record) {
        if (record == nullptr)
            return;
        // The element's read may fail part way: the record still holds the
        // turn the service took.
        parseGameRecord(*record, reply.root(), name);
        // The record keeps the bytes just sent, and its data version becomes the state version
        // that was just read into it.
        record->setState(state, stateSize);
        record->mStateDataVersion = version = record->mStateVersion;
    });
    // The turn is stored: a reply without "play_taunt" asks for no taunt.
    int32_t playTaunt = 0;
    // An unreadable play_taunt returns 2 even though the record already holds the turn, and
    // tauntRequest is left unchanged.
    if (reply.attribute("play_taunt") != nullptr &&
        !replyAttributeDecimal(*reply.root(), "play_taunt", playTaunt))
        return 2;
    tauntRequest = playTaunt;
    // The refresh may rebuild the record, so the state is checked again afterwards.
    getGameList();
    // The board shows the state just sent: the refresh, which lists the
    // game without it, leaves it the record.
    withGame(gameId, [&](GameRecord* record) {
        // Only a record without state data gets the sent bytes back; a record the refresh gave a
        // state keeps that state.
        if (record != nullptr && record->mStateData == nullptr) {
            record->setState(state, stateSize);
            record->mStateDataVersion = version;
        }
    });
    return 0;
}

int WebService::submitServerTurn(int64_t gameId, const ServerTurn& turn, int32_t status,
                                 int32_t substatus) {
    if (gGameInitFailed)
        return 2;
    // An exception from toArchive becomes code 2 with a printed message, and no request goes out.
    std::string archive;
    try {
        archive = turn.toArchive();
    } catch (const std::exception& error) {
        std::printf("submitServerTurn: the turn record was not written: %s\n", error.what());
        return 2;
    }
    return submitServerTurnArchive(gameId, archive, status, substatus);
}

// Codes: 0 accepted, 2 when gGameInitFailed is set, otherwise notLoggedInResult's code for a
// non-Success reply.
int WebService::submitServerTurnArchive(int64_t gameId, const std::string& archive,
                                        int32_t status, int32_t substatus) {
    if (gGameInitFailed)
        return 2;
    const RequestStamp stamp = this->stamp(Endpoint::SubmitTurn);
    ServerRequest request(stamp.mUrl);
    stamp.addIdentity(request);
    stamp.addSignature(request);
    request.addFormInt64("gameID", gameId);
    addSubmitStatus(request, status);
    addSubstatus(request, substatus);
    request.addFormString("serverTurn", encodeBase64(archive));
    const PerformedRequest performed(request);
    const ServiceReply& reply = performed.reply;
    noteReply(stamp, reply.root());

    if (!reply.rootIs("Success"))
        return reply.notLoggedInResult("Success");
    // A game that is not listed is left alone, and the code is 0 either way.
    withGame(gameId, [](GameRecord* record) {
        // Not the local player's turn until the next refresh says so.
        if (PlayerRecord* local = record != nullptr ? record->getLocalPlayer() : nullptr)
            local->mStatus = cGameNoStatus;
    });
    return 0;
}

// Any non-Success reply returns 2, not-logged-in included. On success a deleted game leaves the
// list and the list is then refreshed.
int WebService::updatePlayerStatus(int64_t gameId, int32_t status, int32_t substatus) {
    const RequestStamp stamp = this->stamp(Endpoint::UpdatePlayerStatus);
    ServerRequest request(stamp.mUrl);
    stamp.addIdentity(request);
    request.addFormInt64("gameid", gameId);
    request.addFormString("status", gameStatusToString(status));
    stamp.addSignature(request);
    addSubstatus(request, substatus);
    request.addFormInt("iscomplete", isCompleteFlag(gameId));
    const PerformedRequest performed(request);
    noteReply(stamp, performed.reply.root());
    if (!performed.reply.rootIs("Success"))
        return 2;
    if (status == cGameDeleted)
        removeGame(gameId);
    getGameList();
    return 0;
}

// Codes: 0 when all four outputs read, 2 for an unknown account, 1 for any other reply or a
// missing attribute. On 1, the outputs read before the missing attribute are already written.
int WebService::getUserRecordByNickname(const std::string& accountName, std::string& outNickname,
                                        int32_t& outHomeColor, int32_t& outAwayColor,
                                        std::string& outAvatar) {
    const RequestStamp stamp = this->stamp(Endpoint::GetUserRecordByNickname);
    ServerRequest request(stamp.mUrl);
    stamp.addSignedField(request, "invAccount", accountName);
    const PerformedRequest performed(request);
    const ServiceReply& reply = performed.reply;
    noteReply(stamp, reply.root());

    if (reply.rootIs("Error") && reply.rootTextIs("InvalidPlayer"))
        return 2;
    if (!reply.rootIs("player"))
        return 1;
    const XmlNode& root = *reply.root();
    if (!xmlAttrString(&root, "nickname", outNickname) ||
        !replyAttributeDecimal(root, "home_color", outHomeColor) ||
        !replyAttributeDecimal(root, "away_color", outAwayColor))
        return 1;
    const char* avatar = reply.attribute("avatar");
    if (avatar == nullptr)
        return 1;
    outAvatar = parseAvatarString(avatar);
    return 0;
}

// wins is sized to the configured civilization count and zeroed first, so it stays all zero on
// code 1 or when the player element has no child element.
int WebService::getMyWinStatsByCiv(std::vector<int64_t>& wins) {
    const SettingsManager& settings = SettingsManager::instance();
    wins.assign(settings.mCivs.size(), 0);
    const RequestStamp stamp = this->stamp(Endpoint::GetMyWinStatsByCiv);
    ServerRequest request(stamp.mUrl);
    stamp.addIdentity(request);
    stamp.addSignature(request);
    const PerformedRequest performed(request);
    const ServiceReply& reply = performed.reply;
    noteReply(stamp, reply.root());

    if (!reply.rootIs("player"))
        return 1;
    const XmlNode* list = firstChildElement(reply.root());
    if (list == nullptr)
        return 0;
    // Civ entries come from the player's first child element. A name that maps to no index in
    // range is skipped, an unreadable wins count stores 0, and a name listed twice keeps its last
    // count.
    for (const XmlNode* civ = list->first_node("civ"); civ != nullptr;
         civ = civ->next_sibling("civ")) {
        std::string name;
        xmlAttrString(civ, "name", name);
        const int32_t index = settings.civIndexForName(name);
        if (index < 0 || static_cast<size_t>(index) >= wins.size())
            continue;
        int64_t count = 0;
        if (!replyAttributeDecimal(*civ, "wins", count))
            count = 0;
        wins[static_cast<size_t>(index)] = count;
    }
    return 0;
}

// Returns true when it acted on the game, either for an unseen loss or for a resigned opponent
// while the local player is active. Returns false when the game is not listed or needs neither.
bool WebService::followUpGameStatus(int64_t gameId) {
    struct Seen {
        int32_t localStatus = cGameNoStatus;
        int32_t localSubstatus = cSubstatusUnknown;
        int32_t opponentSubstatus = cSubstatusUnknown;
    };
    // Statuses are copied out through withGame. A missing player keeps the defaults, so with no
    // local player the status is cGameNoStatus and the win branch is not taken.
    const std::optional<Seen> seen = withGame(gameId, [](const GameRecord* record) {
        std::optional<Seen> players;
        if (record == nullptr)
            return players;
        players.emplace();
        if (const PlayerRecord* local = record->getLocalPlayer()) {
            players->localStatus = local->mStatus;
            players->localSubstatus = local->mSubstatus;
        }
        if (const PlayerRecord* opponent = record->getOpponent())
            players->opponentSubstatus = opponent->mSubstatus;
        return players;
    });
    if (!seen)
        return false;

    // An unseen loss is marked inactive and lost, and the game is refetched; no statistics are
    // recorded on this path.
    if (seen->localSubstatus == cSubstatusLostNotSeen) {
        updatePlayerStatus(gameId, cGameInactive, cSubstatusLost);
        getGameState(gameId);
        return true;
    }
    if (seen->opponentSubstatus != cSubstatusResigned || seen->localStatus != cGameActive)
        return false;

    // Statistics are recorded only when the win update succeeded; a failed update still refetches
    // the game and returns true.
    const int updated = updatePlayerStatus(gameId, cGameInactive, cSubstatusWon);
    getGameState(gameId);
    if (updated != 0)
        return true;
    const std::string name = nickname();
    // The record is the game's while it loads (its players and the
    // matchmade flag feed the statistics).
    const GameLock lock(gameDataMutex());
    const GameRecord* record = findGame(gameId);
    if (record == nullptr || record->mStateData == nullptr || record->mStateSize <= 0)
        return true;
    // The stored state is loaded into a new Game whose current player is the local player's index.
    // End-of-game statistics are recorded only if the load succeeds, and the Game is released
    // either way.
    Game* game = new Game();
    game->mCurrentPlayer = record->findPlayerIndex(name);
    if (game->loadFromBuffer(record->mStateData.get(), record->mStateSize, gameId, true))
        game->recordEndOfGameStats();
    game->release();
    return true;
}
