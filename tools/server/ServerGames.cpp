/*
 * Keeps the loopback server's games in the tables games, game_players, game_states, game_chats,
 * game_turns and game_submits, and turns them into the service's XML replies. ServerGames reads
 * through select, which loads each game's row, then its players in seat order, then its state from
 * game_states only when asked. store writes the row with an upsert, rewrites the player rows and
 * writes the state only when the game holds one, raising the state version when size, digest or
 * turn count differ. Free functions build the "Game" element, hash a games list, find a route's
 * game and move turns and results in memory, which a handler must then store.
 */
#include "tools/server/ServerGames.h"

#include "tools/server/ServerAccounts.h"
#include "tools/server/ServerRoutes.h"

#include "service/GameRecordReader.h"
#include "service/RequestHash.h"

#include "rules/core/NoCase.h"
#include "rules/seams/GameRecord.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

namespace {

// The columns of a game's row; its state stands in the table game_states,
// which only the requests that need it read.
constexpr const char* cGameColumns =
    "id, creation_time, last_turn_time, creation_player, creation_method, "
    "current_turn_player, turn_count, was_matchmade, is_complete, state_size, state_digest, "
    "state_version";
// The games in which the named player sits and has not deleted the game.
constexpr const char* cSeatedPlayer =
    "id IN (SELECT game_id FROM game_players WHERE name = ? AND lower(status) <> 'deleted')";
// The order here is the order of the column indices read in playersOf and of the bind indices 3 to
// 12 in store; a column added here must be added at the same place in both.
constexpr const char* cPlayerColumns =
    "name, status, substatus, civ, avatar, home_color, away_color, new_chat_count, "
    "play_taunt, build_version";

// Rows come ordered by seat, and store writes each player's vector index as its seat, so after a
// round trip a player's index is its seat again, as seatOf and passTurn expect.
std::vector<ServerGamePlayer> playersOf(ServerDatabase& database, int64_t gameId) {
    std::vector<ServerGamePlayer> players;
    SqlStatement query = database.prepare(std::string("SELECT ") + cPlayerColumns +
                                          " FROM game_players WHERE game_id = ? ORDER BY seat");
    query.bind(1, gameId);
    while (query.step()) {
        ServerGamePlayer player;
        player.mName = query.columnText(0);
        player.mStatus = query.columnText(1);
        player.mSubstatus = query.columnText(2);
        player.mCiv = query.columnText(3);
        player.mAvatar = query.columnText(4);
        player.mHomeColor = query.columnInt64(5);
        player.mAwayColor = query.columnInt64(6);
        player.mNewChatCount = query.columnInt64(7);
        player.mPlayTaunt = query.columnInt64(8);
        player.mBuildVersion = query.columnInt64(9);
        players.push_back(std::move(player));
    }
    return players;
}

using Attributes = std::vector<std::pair<std::string, std::string>>;

// xmlReply gives a self-closing element; with inner text its last two bytes are cut and inner is
// wrapped, so "<players/>" with inner "<player .../>" becomes "<players><player .../></players>".
// With empty inner the element stays self-closing.
std::string element(std::string_view name, const Attributes& attributes, std::string_view inner) {
    std::string out = xmlReply(name, attributes);
    if (inner.empty())
        return out;
    out.resize(out.size() - 2); // "/>"
    out += '>';
    out += inner;
    out += "</";
    out += name;
    out += '>';
    return out;
}

// The attribute order is also the field order that gamesHash hashes. A game with no turn yet sends
// an empty last_turn_datetime; is_complete goes out as true or false, was_matchmade as its number.
Attributes gameAttributes(const ServerGame& game) {
    Attributes attributes = {
        {"id", std::to_string(game.mId)},
        {"creation_datetime", formatServerTime(game.mCreationTime)},
        {"last_turn_datetime", game.mLastTurnTime ? formatServerTime(*game.mLastTurnTime) : ""},
        {"creation_player", game.mCreationPlayer},
        {"creation_method", game.mCreationMethod},
        {"current_turn_player", game.mCurrentTurnPlayer},
        {"turn_count", std::to_string(game.mTurnCount)},
        {"was_matchmade", std::to_string(game.mWasMatchmade)},
        {"is_complete", game.mIsComplete ? "true" : "false"},
        {"state_version", std::to_string(game.mStateVersion)}};
    return attributes;
}

// The stored civ and build version go out under the service's names civ_name and build_ver.
Attributes playerAttributes(const ServerGamePlayer& player) {
    return {{"name", player.mName},
            {"status", player.mStatus},
            {"substatus", player.mSubstatus},
            {"civ_name", player.mCiv},
            {"avatar", player.mAvatar},
            {"home_color", std::to_string(player.mHomeColor)},
            {"away_color", std::to_string(player.mAwayColor)},
            {"new_chat_count", std::to_string(player.mNewChatCount)},
            {"play_taunt", std::to_string(player.mPlayTaunt)},
            {"build_ver", std::to_string(player.mBuildVersion)}};
}

} // namespace

// Size and digest are refreshed only for a game holding its state; a digest given to setState
// beforehand is kept instead of hashing here.
void ServerGames::store(ServerGame& game) {
    if (game.mHasState) {
        game.mStateSize = static_cast<int64_t>(game.mState.size());
        if (!game.mDigestKnown)
            game.mStateDigest = stateDigest(game.mState);
    }
    // The stored row decides the version: none gives 1; a changed turn count, or for a game with
    // its state a changed size or digest, gives the stored one plus 1; else it stays. Example:
    // stored version 4 at turn 7, game at turn 8 becomes 5.
    SqlStatement before = mDatabase.prepare(
        "SELECT state_size, state_digest, turn_count, state_version FROM games WHERE id = ?");
    before.bind(1, game.mId);
    if (!before.step())
        game.mStateVersion = 1;
    else if ((game.mHasState && (before.columnInt64(0) != game.mStateSize ||
                                 before.columnText(1) != game.mStateDigest)) ||
             before.columnInt64(2) != game.mTurnCount)
        game.mStateVersion = before.columnInt64(3) + 1;
    else
        game.mStateVersion = before.columnInt64(3);
    // Every player row is deleted and written anew, so a seat dropped or reordered in memory
    // leaves no stale row.
    mDatabase.prepare("DELETE FROM game_players WHERE game_id = ?").bind(1, game.mId).step();
    // A game read without its state keeps the stored one (a new game has
    // its state).
    const std::string stateUpdate =
        game.mHasState ? ", state_size = excluded.state_size, state_digest = excluded.state_digest"
                       : "";
    // On conflict the stored row takes the new values; state_size and state_digest are overwritten
    // only when the game holds its state, so a game read without it keeps its stored ones.
    SqlStatement insert = mDatabase.prepare(
        std::string("INSERT INTO games (") + cGameColumns +
        ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (id) DO UPDATE SET "
        "creation_time = excluded.creation_time, last_turn_time = excluded.last_turn_time, "
        "creation_player = excluded.creation_player, creation_method = "
        "excluded.creation_method, current_turn_player = excluded.current_turn_player, "
        "turn_count = excluded.turn_count, was_matchmade = excluded.was_matchmade, "
        "is_complete = excluded.is_complete, state_version = excluded.state_version" +
        stateUpdate);
    // Parameter 3 is left unbound when there was no turn yet, which SQLite takes as NULL; select
    // tells that NULL apart from a time of 0.
    insert.bind(1, game.mId).bind(2, game.mCreationTime);
    if (game.mLastTurnTime)
        insert.bind(3, *game.mLastTurnTime);
    insert.bind(4, game.mCreationPlayer)
        .bind(5, game.mCreationMethod)
        .bind(6, game.mCurrentTurnPlayer)
        .bind(7, game.mTurnCount)
        .bind(8, game.mWasMatchmade)
        .bind(9, game.mIsComplete ? 1 : 0)
        .bind(10, game.mStateSize)
        .bind(11, game.mStateDigest)
        .bind(12, game.mStateVersion)
        .step();
    // Only a game holding its state touches game_states; an empty state deletes its row, so
    // stateOf then reads empty.
    if (game.mHasState) {
        // An empty state is no row.
        if (game.mState.empty())
            mDatabase.prepare("DELETE FROM game_states WHERE game_id = ?").bind(1, game.mId).step();
        else
            mDatabase
                .prepare("INSERT INTO game_states (game_id, state) VALUES (?, ?) "
                         "ON CONFLICT (game_id) DO UPDATE SET state = excluded.state")
                .bind(1, game.mId)
                .bindBlob(2, game.mState)
                .step();
    }
    // The seat written is the player's index in mPlayers.
    for (size_t seat = 0; seat < game.mPlayers.size(); ++seat) {
        const ServerGamePlayer& player = game.mPlayers[seat];
        mDatabase
            .prepare(std::string("INSERT INTO game_players (game_id, seat, ") + cPlayerColumns +
                     ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .bind(1, game.mId)
            .bind(2, static_cast<int64_t>(seat))
            .bind(3, player.mName)
            .bind(4, player.mStatus)
            .bind(5, player.mSubstatus)
            .bind(6, player.mCiv)
            .bind(7, player.mAvatar)
            .bind(8, player.mHomeColor)
            .bind(9, player.mAwayColor)
            .bind(10, player.mNewChatCount)
            .bind(11, player.mPlayTaunt)
            .bind(12, player.mBuildVersion)
            .step();
    }
}

// The extra column 12 tells a NULL last_turn_time from 0. Parameters bind in order: id first when
// not negative, then nickname. Example: findFor binds id at 1 and nickname at 2; forPlayer passes
// -1 and binds nickname at 1.
std::vector<ServerGame> ServerGames::select(std::string_view where, int64_t id,
                                            std::string_view nickname, bool withState) {
    std::vector<ServerGame> games;
    SqlStatement query = mDatabase.prepare(std::string("SELECT ") + cGameColumns +
                                           ", last_turn_time IS NULL FROM games WHERE " +
                                           std::string(where));
    int index = 1;
    if (id >= 0)
        query.bind(index++, id);
    if (!nickname.empty())
        query.bind(index, nickname);
    // Games are collected first; players and states are read only after the games query has run to
    // its end.
    while (query.step()) {
        ServerGame game;
        game.mId = query.columnInt64(0);
        game.mCreationTime = query.columnInt64(1);
        if (query.columnInt64(12) == 0)
            game.mLastTurnTime = query.columnInt64(2);
        game.mCreationPlayer = query.columnText(3);
        game.mCreationMethod = query.columnText(4);
        game.mCurrentTurnPlayer = query.columnText(5);
        game.mTurnCount = query.columnInt64(6);
        game.mWasMatchmade = query.columnInt64(7);
        game.mIsComplete = query.columnInt64(8) != 0;
        game.mStateSize = query.columnInt64(9);
        game.mStateDigest = query.columnText(10);
        game.mStateVersion = query.columnInt64(11);
        // A game read without its state keeps mHasState false, so storing it leaves the stored
        // state alone.
        game.mHasState = withState;
        games.push_back(std::move(game));
    }
    for (ServerGame& game : games) {
        game.mPlayers = playersOf(mDatabase, game.mId);
        if (withState)
            game.mState = stateOf(game.mId);
    }
    return games;
}

// The nickname fills the only parameter, as the id is -1.
std::vector<ServerGame> ServerGames::forPlayer(std::string_view nickname) {
    return select(std::string(cSeatedPlayer) + " ORDER BY id", -1, nickname, false);
}

// No player filter: any game of that id, with its state.
std::optional<ServerGame> ServerGames::find(int64_t id) {
    std::vector<ServerGame> games = select("id = ?", id, {}, true);
    if (games.empty())
        return std::nullopt;
    return std::move(games.front());
}

// An empty nickname would leave the second parameter unbound, so none is answered at once.
std::optional<ServerGame> ServerGames::findFor(int64_t id, std::string_view nickname,
                                               bool withState) {
    if (nickname.empty())
        return std::nullopt;
    std::vector<ServerGame> games =
        select(std::string("id = ? AND ") + cSeatedPlayer, id, nickname, withState);
    if (games.empty())
        return std::nullopt;
    return std::move(games.front());
}

// The next id is one past both the highest stored id and the lastGameId setting, and the setting
// records it. Example: stored ids up to 12, setting 15 after removals, gives 16, and the setting
// becomes 16.
int64_t ServerGames::newId() {
    SqlStatement query = mDatabase.prepare("SELECT COALESCE(MAX(id), 0) FROM games");
    int64_t last = query.step() ? query.columnInt64(0) : 0;
    last = std::max<int64_t>(
        last, std::strtoll(mDatabase.setting("lastGameId", "0").c_str(), nullptr, 10));
    const int64_t id = last + 1;
    mDatabase.setSetting("lastGameId", std::to_string(id));
    return id;
}

// A count of 0 or more sets one seat; a negative count adds one at every other seat, as for a line
// sent by the player at seat.
void ServerGames::setChatCount(int64_t id, int seat, int64_t count) {
    if (count >= 0)
        mDatabase
            .prepare("UPDATE game_players SET new_chat_count = ? WHERE game_id = ? AND seat = ?")
            .bind(1, count)
            .bind(2, id)
            .bind(3, static_cast<int64_t>(seat))
            .step();
    else
        mDatabase
            .prepare("UPDATE game_players SET new_chat_count = new_chat_count + 1 "
                     "WHERE game_id = ? AND seat <> ?")
            .bind(1, id)
            .bind(2, static_cast<int64_t>(seat))
            .step();
}

// Every row keyed by the game goes, in each table, with the games row last.
void ServerGames::remove(int64_t id) {
    for (const char* sql :
         {"DELETE FROM game_chats WHERE game_id = ?", "DELETE FROM game_turns WHERE game_id = ?",
          "DELETE FROM game_states WHERE game_id = ?",
          "DELETE FROM game_submits WHERE game_id = ?",
          "DELETE FROM game_players WHERE game_id = ?", "DELETE FROM games WHERE id = ?"})
        mDatabase.prepare(sql).bind(1, id).step();
}

// Status is compared lowercased, so "Active" counts as well as "active".
int64_t ServerGames::countActive(std::string_view nickname) {
    SqlStatement query = mDatabase.prepare(
        "SELECT COUNT(*) FROM game_players WHERE name = ? AND lower(status) = 'active'");
    query.bind(1, nickname);
    return query.step() ? query.columnInt64(0) : 0;
}

// ?1 serves twice: the seat's name and, ignoring case, the creator to exclude, so a game the
// player created never counts among invitations it holds.
int64_t ServerGames::countInvitationsHeld(std::string_view nickname) {
    SqlStatement query = mDatabase.prepare(
        "SELECT COUNT(*) FROM games JOIN game_players ON game_players.game_id = games.id "
        "WHERE game_players.name = ?1 AND game_players.civ = '' AND "
        "lower(game_players.status) = 'active' AND games.is_complete = 0 AND "
        "games.creation_player <> ?1 COLLATE NOCASE");
    query.bind(1, nickname);
    return query.step() ? query.columnInt64(0) : 0;
}

// ?1 is the creator, ?2 the invitee; any matching open, civ-less, active seat is enough.
bool ServerGames::hasInvitation(std::string_view creator, std::string_view invitee) {
    SqlStatement query = mDatabase.prepare(
        "SELECT COUNT(*) FROM games JOIN game_players ON game_players.game_id = games.id "
        "WHERE game_players.name = ?2 AND game_players.civ = '' AND "
        "lower(game_players.status) = 'active' AND games.is_complete = 0 AND "
        "games.creation_player = ?1 COLLATE NOCASE");
    query.bind(1, creator).bind(2, invitee);
    return query.step() && query.columnInt64(0) > 0;
}

// The current turn player is compared ignoring case; ids come in ascending order.
std::vector<int64_t> ServerGames::waitingFor(std::string_view nickname) {
    std::vector<int64_t> ids;
    SqlStatement query = mDatabase.prepare(
        "SELECT games.id FROM games JOIN game_players ON game_players.game_id = games.id "
        "WHERE game_players.name = ?1 AND lower(game_players.status) = 'active' AND "
        "games.is_complete = 0 AND games.current_turn_player = ?1 COLLATE NOCASE "
        "ORDER BY games.id");
    query.bind(1, nickname);
    while (query.step())
        ids.push_back(query.columnInt64(0));
    return ids;
}

// After the insert, the subquery finds the row at offset cMaxChatLines counting newest first; it
// and older rows go. Example: ids 1 to 201 give id 1, leaving 200. With 200 lines or fewer the
// subquery yields NULL and nothing is deleted.
void ServerGames::addChat(int64_t id, const ServerChat& chat) {
    mDatabase
        .prepare("INSERT INTO game_chats (game_id, sender, text, sent_time) VALUES (?, ?, ?, ?)")
        .bind(1, id)
        .bind(2, chat.mFrom)
        .bind(3, chat.mText)
        .bind(4, chat.mSentTime)
        .step();
    mDatabase
        .prepare("DELETE FROM game_chats WHERE game_id = ?1 AND id <= (SELECT id FROM game_chats "
                 "WHERE game_id = ?1 ORDER BY id DESC LIMIT 1 OFFSET ?2)")
        .bind(1, id)
        .bind(2, cMaxChatLines)
        .step();
}

// The limit matches what addChat keeps.
std::vector<ServerChat> ServerGames::chats(int64_t id) {
    std::vector<ServerChat> lines;
    // Newest first: the client walks the lines from the last to the first
    // and appends each under the one before.
    SqlStatement query = mDatabase.prepare(
        "SELECT sender, text, sent_time FROM game_chats WHERE game_id = ? ORDER BY id DESC "
        "LIMIT ?");
    query.bind(1, id).bind(2, cMaxChatLines);
    while (query.step())
        lines.push_back({query.columnText(0), query.columnText(1), query.columnInt64(2)});
    return lines;
}

// INSERT OR REPLACE replaces any row that clashes with the table's key instead of failing; the
// record goes in as a blob.
void ServerGames::addTurnRecord(int64_t id, int64_t turn, std::string_view player,
                                std::string_view bytes) {
    mDatabase
        .prepare("INSERT OR REPLACE INTO game_turns (game_id, turn, player, record) "
                 "VALUES (?, ?, ?, ?)")
        .bind(1, id)
        .bind(2, turn)
        .bind(3, player)
        .bindBlob(4, bytes)
        .step();
}

// Records come back in turn order; columnText returns a blob's bytes.
std::vector<std::string> ServerGames::turnRecords(int64_t id) {
    std::vector<std::string> records;
    SqlStatement query =
        mDatabase.prepare("SELECT record FROM game_turns WHERE game_id = ? ORDER BY turn");
    query.bind(1, id);
    while (query.step())
        records.push_back(query.columnText(0));
    return records;
}

// Without a stored row the default submit comes back, its turn count 0.
ServerSubmit ServerGames::lastSubmit(int64_t id) {
    ServerSubmit submit;
    SqlStatement query = mDatabase.prepare(
        "SELECT turn_count, player, digest FROM game_submits WHERE game_id = ?");
    query.bind(1, id);
    if (query.step()) {
        submit.mTurnCount = query.columnInt64(0);
        submit.mPlayer = query.columnText(1);
        submit.mDigest = query.columnText(2);
    }
    return submit;
}

// INSERT OR REPLACE replaces a clashing row rather than failing.
void ServerGames::setLastSubmit(int64_t id, const ServerSubmit& submit) {
    mDatabase
        .prepare("INSERT OR REPLACE INTO game_submits (game_id, turn_count, player, digest) "
                 "VALUES (?, ?, ?, ?)")
        .bind(1, id)
        .bind(2, submit.mTurnCount)
        .bind(3, submit.mPlayer)
        .bind(4, submit.mDigest)
        .step();
}

// The states themselves are not hashed, only their size and digest, so a list read without states
// still hashes the same.
std::string gamesHash(const std::vector<ServerGame>& games) {
    // Every field with its length, so that no two lists read alike.
    std::string text;
    // With the length in front, "ab" then "c" gives "2:ab1:c" and "a" then "bc" gives "1:a2:bc",
    // which differ; ';' closes each game.
    const auto add = [&text](std::string_view field) {
        text += std::to_string(field.size());
        text += ':';
        text += field;
    };
    for (const ServerGame& game : games) {
        for (const auto& [name, value] : gameAttributes(game))
            add(value);
        add(std::to_string(game.mStateSize));
        add(game.mStateDigest);
        for (const ServerGamePlayer& player : game.mPlayers)
            for (const auto& [name, value] : playerAttributes(player))
                add(value);
        text += ';';
    }
    return sha256Hex(text);
}

// An empty state has an empty digest, as fillStateDigests leaves for empty states.
std::string stateDigest(std::string_view state) {
    return state.empty() ? std::string() : sha256Hex(state);
}

// The states stood in the games' rows when this step ran.
void fillStateDigests(ServerDatabase& database) {
    // Digests are collected in full before any update, so no update runs while the select steps
    // over the same table; only rows with a non-empty state and no digest are touched.
    std::vector<std::pair<int64_t, std::string>> digests;
    SqlStatement query =
        database.prepare("SELECT id, state FROM games WHERE state_digest = '' AND state <> x''");
    while (query.step())
        digests.emplace_back(query.columnInt64(0), stateDigest(query.columnText(1)));
    for (const auto& [id, digest] : digests)
        database.prepare("UPDATE games SET state_digest = ? WHERE id = ?")
            .bind(1, digest)
            .bind(2, id)
            .step();
}

// Players go inside "players"; chats, when given, inside "chats" after them; extra attributes
// follow the game's own.
std::string gameElement(const ServerGame& game, bool withState,
                        const std::vector<ServerChat>* chats, const Attributes& extra) {
    std::string players;
    for (const ServerGamePlayer& player : game.mPlayers)
        players += xmlReply("player", playerAttributes(player));
    std::string inner = element("players", {}, players);
    if (chats != nullptr) {
        std::string lines;
        for (const ServerChat& chat : *chats)
            lines += xmlReply(
                "chat", {{"from", chat.mFrom}, {"sent_datetime", formatServerTime(chat.mSentTime)}},
                chat.mText);
        inner += "<chats>" + lines + "</chats>";
    }
    Attributes attributes = gameAttributes(game);
    attributes.insert(attributes.end(), extra.begin(), extra.end());
    // Without a state to send the element is built plainly.
    if (!withState || game.mState.empty())
        return element("Game", attributes, inner);
    // The state's text is most of the reply: written in place, once, so
    // that building the reply holds the state and its text and no more.
    constexpr std::string_view cClose = "</state></Game>";
    // The element is built whole, its "</Game>" cut off, then "<state>", the base64 text and both
    // closing tags appended.
    std::string out = element("Game", attributes, inner);
    out.resize(out.size() - std::string_view("</Game>").size());
    // stateReplyBytes counts the state itself, which isn't in this string, so its size is taken
    // off the reservation.
    out.reserve(out.size() + stateReplyBytes(static_cast<int64_t>(game.mState.size())) -
                game.mState.size());
    out += "<state>";
    appendBase64(out, game.mState);
    out += cClose;
    return out;
}

// A negative size counts as 0, giving 2 + cElementBytes. Example: 300 bytes give 300 + 400 + 5 + 2
// + 65536 = 66243.
size_t stateReplyBytes(int64_t stateSize) {
    const auto size = static_cast<size_t>(std::max<int64_t>(stateSize, 0));
    return size + (size + 2) / 3 * 4 + size / 54 + 2 + cElementBytes;
}

// readBlob yields empty when the game has no state row.
std::string ServerGames::stateOf(int64_t id) {
    // The game's id is the row's rowid; read in place, the state is held
    // once, not in SQLite's copy and ours.
    return mDatabase.readBlob("game_states", "state", id);
}

// The id field must parse and the player must sit in the game; otherwise none, with seat -1
// whenever a game id was read.
std::optional<ServerGame> requestedGame(const RouteContext& context, std::string_view field,
                                        std::string_view nickname, int& seat, bool withState) {
    int64_t id = 0;
    if (!gameIdField(context, field, id))
        return std::nullopt;
    std::optional<ServerGame> game =
        ServerGames(context.database).findFor(id, nickname, withState);
    // findFor already checks the player is seated; seatOf finds the index the handler is given.
    seat = game ? seatOf(*game, nickname) : -1;
    if (seat < 0)
        return std::nullopt;
    return game;
}

// The field name and handler are moved into the route; each request looks its game up anew.
RouteHandler forGame(std::string field, GameHandler handler, bool withState) {
    return forAccount([field = std::move(field), handler = std::move(handler), withState](
                          RouteContext& context, ServerAccounts&, const ServerAccount& account) {
        int seat = -1;
        std::optional<ServerGame> game =
            requestedGame(context, field, account.mNickname, seat, withState);
        // A missing or non-numeric id, an unknown game and a game the player isn't in all get the
        // same error.
        if (!game)
            return errorReply("InvalidGameID");
        return handler(context, account, *game, seat);
    });
}

// Status and substatus keep ServerGamePlayer's defaults, active and none.
ServerGamePlayer newSeat(const ServerAccount& account, std::string civ) {
    ServerGamePlayer player;
    player.mName = account.mNickname;
    player.mCiv = std::move(civ);
    player.mAvatar = account.mAvatar;
    player.mHomeColor = account.mHomeColor;
    player.mAwayColor = account.mAwayColor;
    return player;
}

// Names compare ignoring ASCII case; the first match wins.
int seatOf(const ServerGame& game, std::string_view nickname) {
    for (size_t seat = 0; seat < game.mPlayers.size(); ++seat) {
        const std::string& name = game.mPlayers[seat].mName;
        if (equalsNoCase(name, nickname))
            return static_cast<int>(seat);
    }
    return -1;
}

// Only a two-player game hands the turn over: seat 0 passes to seat 1 and any other seat to seat
// 0. Other games keep the current player, but the count and time still move.
void passTurn(ServerGame& game, int seat, int64_t now) {
    if (game.mPlayers.size() == 2)
        game.mCurrentTurnPlayer = game.mPlayers[seat == 0 ? 1 : 0].mName;
    ++game.mTurnCount;
    game.mLastTurnTime = now;
}

// Each seat's inactivity is read before its status is changed. With no winner every seat becomes
// Inactive and substatuses stay as they were.
void endGame(ServerGame& game, int winner, std::string_view bot) {
    game.mIsComplete = true;
    for (size_t seat = 0; seat < game.mPlayers.size(); ++seat) {
        ServerGamePlayer& player = game.mPlayers[seat];
        const bool inactive = gameStatusFromString(player.mStatus) == cGameInactive;
        if (winner < 0) {
            player.mStatus = gameStatusToString(cGameInactive);
        } else if (static_cast<int>(seat) == winner) {
            player.mStatus = gameStatusToString(cGameInactive);
            player.mSubstatus = playerSubstatusToString(cSubstatusWon);
        } else if (inactive || seatOf(game, bot) == static_cast<int>(seat)) {
            player.mStatus = gameStatusToString(cGameInactive);
            player.mSubstatus = playerSubstatusToString(cSubstatusLost);
        } else {
            player.mSubstatus = playerSubstatusToString(cSubstatusLostNotSeen);
        }
    }
}

// The time is taken as UTC with gmtime_r; 0 gives "1970-01-01 00:00:00".
std::string formatServerTime(int64_t seconds) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&time, &parts);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}
