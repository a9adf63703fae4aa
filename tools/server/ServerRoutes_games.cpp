// Games: the player's games list, creating a game, a game's state, the two
// submit forms, accepting an invitation, status updates, another player's
// record and the wins per civ. A game is named by its id in the field each
// path expects ("gameid" or "gameID"); a game the player is not in, or has
// deleted, is "InvalidGameID".

#include "tools/server/ServerAccounts.h"
#include "tools/server/ServerBot.h"
#include "tools/server/ServerGames.h"
#include "tools/server/ServerRoutes.h"
#include "tools/server/TurnRecordReader.h"

#include "service/GameRecordReader.h"
#include "service/RequestHash.h"
#include "service/ServiceReply.h"

#include "rules/seams/GameRecord.h"

#include <cstdio>
#include <functional>
#include <optional>

namespace {

ServerReply success() {
    return {200, xmlReply("Success")};
}

// A status field: -1 for "none" (submit forms only), the status otherwise;
// 0 for a word the table does not hold.
int32_t statusField(const RouteContext& context, bool noneAllowed) {
    const std::string word = context.field("status");
    if (noneAllowed && (word.empty() || word == "none"))
        return -1;
    return gameStatusFromString(word);
}

// The optional "substatus": -1 when absent, 0 for a word the table does not
// hold.
int32_t substatusField(const RouteContext& context) {
    const std::string* word = context.request.field("substatus");
    return word == nullptr ? -1 : playerSubstatusFromString(*word);
}

// Sets a player's status and, when given, substatus.
void setStatus(ServerGamePlayer& player, int32_t status, int32_t substatus) {
    player.mStatus = gameStatusToString(status);
    if (substatus > 0)
        player.mSubstatus = playerSubstatusToString(substatus);
}

// A change built on an older state than the stored one would overwrite
// what came since (an acceptance, a turn): the optional "stateVersion"
// names the version it was built on. Absent, nothing is checked (a client
// that does not send it keeps the turn count's checks alone).
std::optional<ServerReply> staleStateRefusal(const RouteContext& context,
                                             const ServerGame& game) {
    const std::string* sent = context.request.field("stateVersion");
    if (sent == nullptr)
        return std::nullopt;
    int64_t version = 0;
    if (!parseDecimal(*sent, version) || version <= 0)
        return errorReply("InvalidStateVersion");
    if (version != game.mStateVersion)
        return errorReply("StaleState");
    return std::nullopt;
}

bool isBot(const RouteContext& context, const ServerGame& game, int seat) {
    return context.bot != nullptr && seat >= 0 && seatOf(game, context.bot->nickname()) == seat;
}

ServerReply createGame(RouteContext& context, ServerAccounts& accounts,
                       const ServerAccount& account) {
    const std::optional<ServerAccount> other = accounts.byNickname(context.field("invAccount"));
    if (other && other->mId == account.mId)
        return errorReply("DuplicatePlayer");
    if (!other)
        return errorReply("InvalidPlayer");
    ServerGames games(context.database);
    if (games.countActive(account.mNickname) >= cMaxRunningGames)
        return errorReply("TooManyGamesAlready");
    const std::vector<uint8_t> state = decodeBase64(context.field("state"));
    const std::string civ = context.civName();
    if (state.empty())
        return errorReply("InvalidState");
    if (civ.empty())
        return errorReply("InvalidCiv");
    // The client creates its games as "CUSTOM" (matchmaking makes the others).
    const std::string method = context.field("creationMethod");
    if (!method.empty() && method != creationMethodNames()[0])
        return errorReply("InvalidCreationMethod");
    // A new game's state is what set-up makes, the creator's of its civ.
    if (!checkNewGame(std::string_view(reinterpret_cast<const char*>(state.data()), state.size()),
                      civ)
             .empty())
        return errorReply("InvalidState");

    ServerGame game;
    game.mId = games.newId();
    game.mCreationTime = serverClock(context.database);
    game.mCreationPlayer = account.mNickname;
    game.mCreationMethod = creationMethodNames()[0];
    game.mCurrentTurnPlayer = account.mNickname;
    game.mState.assign(state.begin(), state.end());
    game.mPlayers = {newSeat(account, civ), newSeat(*other, "")};
    int64_t build = 0;
    if (parseDecimal(context.field("clientBuildVersion"), build))
        game.mPlayers[0].mBuildVersion = build;
    // The bot accepts at once: its civ and first state go into the state.
    if (isBot(context, game, 1) && !context.bot->accept(game))
        return errorReply("InvalidState");
    games.store(game);
    return {200, gameElement(game, true)};
}

// What a submit sent, for telling its repeat: the form, and the state or
// turn record with the status fields.
std::string submitDigest(const RouteContext& context, std::string_view sent) {
    const std::string* substatus = context.request.field("substatus");
    return sha256Hex(std::string(sent) + '\n' + context.field("status") + '\n' +
                     (substatus != nullptr ? "+" + *substatus : std::string("-")));
}

// The reply to an accepted submit: "Success" for the second form, the game
// with the taunt it carried for the first.
ServerReply submitReply(const ServerGame& game, bool withRecord, int64_t taunt) {
    if (withRecord)
        return success();
    return {200, gameElement(game, false, nullptr, {{"play_taunt", std::to_string(taunt)}})};
}

// A submit carries the client's own turn count ("currentTurnCount", or the
// turn record's): a game starts at turn 1 and the client ends its turn,
// adding one, before it submits, so the count the server expects is its own
// count of passed turns (the bot's included) plus 2. A lower count is stale
// (built on an older state) and refused, a higher one too, unless the submit
// is the last accepted one again, from the same player with the same
// contents, which a client whose reply was lost sends: that is answered as
// it was the first time, and nothing changes.
//
// While the game goes on the status is "none" without a substatus; a turn
// that decides the game says Inactive with Won or Lost, and only a state
// whose rules name that winner may say so.
//
// A turn sent with its state counts only if the rules make it: the stored
// state the mover received is read, the turn is played again on it outside
// the database's lock (checkSubmittedTurn), and the state is stored only
// when it passed and the game has not moved meanwhile (checkedVersion, the
// state version it was played on); a refused turn stores nothing.
ServerReply submitTurnOn(RouteContext& context, const ServerAccount& account,
                         std::optional<int64_t> checkedVersion) {
    // The second form carries the turn record in place of the state.
    const std::string* record = context.request.field("serverTurn");
    int seat = -1;
    std::optional<ServerGame> found =
        requestedGame(context, record != nullptr ? "gameID" : "gameid", account.mNickname, seat,
                      record == nullptr && !checkedVersion);
    if (!found)
        return errorReply("InvalidGameID");
    ServerGame& game = *found;

    std::string sent;
    int64_t count = 0;
    int32_t taunt = 0;
    if (record != nullptr) {
        const std::vector<uint8_t> bytes = decodeBase64(*record);
        sent.assign(bytes.begin(), bytes.end());
        const std::optional<TurnRecord> turn = readTurnRecord(sent);
        if (!turn)
            return errorReply("InvalidTurn");
        taunt = turn->mTaunt;
        count = turn->mTurn;
    } else {
        const std::vector<uint8_t> state = decodeBase64(context.field("state"));
        if (state.empty())
            return errorReply("InvalidState");
        sent.assign(state.begin(), state.end());
        if (!parseDecimal(context.field("currentTurnCount"), count))
            return errorReply("InvalidTurnCount");
        parseDecimal(context.field("tauntRequest"), taunt);
    }

    ServerGames games(context.database);
    const ServerSubmit last = games.lastSubmit(game.mId);
    const std::string digest = submitDigest(context, sent);
    ServerGamePlayer& player = game.mPlayers[static_cast<size_t>(seat)];
    if (last.mTurnCount > 0 && count == last.mTurnCount && last.mPlayer == player.mName &&
        last.mDigest == digest) {
        const int64_t sentTaunt =
            game.mPlayers.size() == 2 ? game.mPlayers[seat == 0 ? 1 : 0].mPlayTaunt : taunt;
        return submitReply(game, record != nullptr, sentTaunt);
    }
    if (game.mIsComplete)
        return errorReply("GameComplete");
    if (std::optional<ServerReply> refusal = staleStateRefusal(context, game))
        return *refusal;
    if (seatOf(game, game.mCurrentTurnPlayer) != seat || game.mPlayers.size() != 2)
        return errorReply("NotYourTurn");
    const int64_t expected = game.mTurnCount + 2;
    if (count < expected)
        return errorReply("StaleTurn");
    if (count > expected)
        return errorReply("InvalidTurnCount");
    const int32_t status = statusField(context, true);
    const int32_t substatus = substatusField(context);
    const bool decided =
        status == cGameInactive && (substatus == cSubstatusWon || substatus == cSubstatusLost);
    if (!decided && (status != -1 || substatus != -1))
        return errorReply("InvalidStatus");
    if (decided) {
        // The turn record carries no state to judge by.
        const int winner = substatus == cSubstatusWon ? seat : 1 - seat;
        if (record != nullptr || stateWinner(sent, seat) != winner)
            return errorReply("ResultNotInState");
    }
    if (record == nullptr && !checkedVersion) {
        ServerReply played;
        played.outside = [account, stored = game, sent, seat]() {
            // A matched game's first state is the mover's client's own,
            // built from the game's id as the server builds it here.
            const std::string previous =
                stored.mState.empty() ? matchedFirstState(stored, seat) : stored.mState;
            const std::string problem = checkSubmittedTurn(previous, sent, seat, -1);
            const int64_t id = stored.mId;
            const int64_t version = stored.mStateVersion;
            if (!problem.empty()) {
                std::fprintf(stderr, "tarnwick-server: a turn of game %lld is refused: %s\n",
                             static_cast<long long>(id), problem.c_str());
                return std::function<ServerReply(RouteContext&)>(
                    [](RouteContext&) { return errorReply("InvalidTurn"); });
            }
            return std::function<ServerReply(RouteContext&)>(
                [account, version](RouteContext& again) {
                    return submitTurnOn(again, account, version);
                });
        };
        return played;
    }
    // Played on the state stored then, or on none.
    if (checkedVersion && *checkedVersion != game.mStateVersion)
        return errorReply("StaleState");

    ServerGamePlayer& opponent = game.mPlayers[seat == 0 ? 1 : 0];
    if (record != nullptr) {
        games.addTurnRecord(game.mId, game.mTurnCount, account.mNickname, sent);
    } else {
        game.setState(sent);
        int64_t build = 0;
        if (parseDecimal(context.field("clientBuildVersion"), build))
            player.mBuildVersion = build;
    }
    opponent.mPlayTaunt = taunt;
    // Only a decided turn ends the game ("iscomplete" is the client's copy
    // of the game's flag).
    if (decided)
        setStatus(player, status, substatus);
    passTurn(game, seat, serverClock(context.database));
    if (decided)
        endGame(game, substatus == cSubstatusWon ? seat : 1 - seat,
                context.bot != nullptr ? context.bot->nickname() : std::string());
    games.store(game);
    games.setLastSubmit(game.mId, {count, player.mName, digest});
    return submitReply(game, record != nullptr, taunt);
}

ServerReply submitTurn(RouteContext& context, ServerAccounts&, const ServerAccount& account) {
    return submitTurnOn(context, account, std::nullopt);
}

// What a player may say of itself: resign or decline an invitation (not yet
// accepted) while the game runs, delete a finished game keeping its
// substatus (an open invitation is withdrawn by resigning or declining,
// which settles it for both seats), and settle what the game's record
// already holds: lost after a loss not yet seen, won after the opponent
// resigned.
bool statusAllowed(const ServerGame& game, int seat, int32_t status, int32_t substatus) {
    const ServerGamePlayer& player = game.mPlayers[static_cast<size_t>(seat)];
    const bool active = gameStatusFromString(player.mStatus) == cGameActive;
    const int32_t current = playerSubstatusFromString(player.mSubstatus);
    if (status == cGameDeleted)
        return game.mIsComplete && (substatus < 0 || substatus == current);
    if (status != cGameInactive)
        return false;
    switch (substatus) {
    case cSubstatusResigned:
        return active && !game.mIsComplete;
    case cSubstatusDeclined:
        return active && !game.mIsComplete && player.mCiv.empty();
    case cSubstatusLost:
        return current == cSubstatusLostNotSeen;
    case cSubstatusWon:
        return active && game.mPlayers.size() == 2 &&
               playerSubstatusFromString(game.mPlayers[seat == 0 ? 1 : 0].mSubstatus) ==
                   cSubstatusResigned;
    default:
        return false;
    }
}

ServerReply updatePlayerStatus(RouteContext& context, const ServerAccount&, ServerGame& game,
                               int seat) {
    const int32_t status = statusField(context, false);
    const int32_t substatus = substatusField(context);
    if (status == 0)
        return errorReply("InvalidStatus");
    if (substatus == 0)
        return errorReply("InvalidSubstatus");
    if (!statusAllowed(game, seat, status, substatus))
        return errorReply("StatusNotAllowed");
    ServerGames games(context.database);
    setStatus(game.mPlayers[static_cast<size_t>(seat)], status, substatus);
    if (status == cGameDeleted) {
        // Gone for that player; gone whole once no one else keeps it.
        bool kept = false;
        for (size_t other = 0; other < game.mPlayers.size(); ++other)
            kept = kept || (static_cast<int>(other) != seat && !isBot(context, game, other) &&
                            gameStatusFromString(game.mPlayers[other].mStatus) != cGameDeleted);
        if (kept) {
            games.store(game);
        } else {
            games.remove(game.mId);
            if (context.bot != nullptr)
                context.bot->forget(game.mId);
        }
        return success();
    }
    if (context.field("iscomplete") == "1")
        game.mIsComplete = true;
    if (substatus == cSubstatusResigned || substatus == cSubstatusDeclined) {
        game.mIsComplete = true;
        const int other = 1 - seat;
        if (game.mPlayers.size() == 2) {
            ServerGamePlayer& opponent = game.mPlayers[static_cast<size_t>(other)];
            // A declined invitation, or one its creator gave up before the
            // invited player answered, is over for both seats: no one won,
            // and no one is left to move.
            if (substatus == cSubstatusDeclined ||
                (opponent.mCiv.empty() &&
                 gameStatusFromString(opponent.mStatus) == cGameActive))
                setStatus(opponent, cGameInactive, -1);
            // The bot settles a resignation at once, as a client's follow-up
            // does.
            else if (isBot(context, game, other))
                setStatus(opponent, cGameInactive, cSubstatusWon);
        }
    }
    games.store(game);
    return success();
}

} // namespace

void addGameRoutes(ServerRoutes& routes) {
    // The player's games without their states, and the list's hash; only the
    // hash when the client's "gameshash" is already the current one.
    routes["Game/getGameList"] =
        forAccount([](RouteContext& context, ServerAccounts&, const ServerAccount& account) {
            ServerReply reply;
            reply.finish = [games = ServerGames(context.database).forPlayer(account.mNickname),
                            sent = context.field("gameshash")](ServerReply& done) {
                const std::string hash = gamesHash(games);
                done.body = xmlReply("Games", {{"hash", hash}});
                if (sent != hash && !games.empty()) {
                    done.body.resize(done.body.size() - 2); // "/>"
                    done.body += '>';
                    for (const ServerGame& game : games)
                        done.body += gameElement(game, false);
                    done.body += "</Games>";
                }
            };
            return reply;
        });
    // A game against the player "invAccount", the creator to move first, with
    // the creator's first state; against the bot accepted at once.
    routes["Game/createGame"] = forAccount(&createGame);
    routes["Game/getUserRecordByNickname"] =
        forAccount([](RouteContext& context, ServerAccounts& accounts, const ServerAccount&) {
            const std::optional<ServerAccount> other =
                accounts.byNickname(context.field("invAccount"));
            if (!other)
                return errorReply("InvalidPlayer");
            return ServerReply{
                200, xmlReply("player", {{"nickname", other->mNickname},
                                         {"home_color", std::to_string(other->mHomeColor)},
                                         {"away_color", std::to_string(other->mAwayColor)},
                                         {"avatar", other->mAvatar}})};
        });
    routes["Game/getGameState"] = forGame(
        "gameid",
        [](RouteContext&, const ServerAccount&, ServerGame& game, int) {
            ServerReply reply;
            reply.finish = [game = std::move(game)](ServerReply& done) {
                done.body = gameElement(game, true);
            };
            return reply;
        },
        true);
    // The player to move hands the turn on: with the new state ("state") or
    // with the turn record ("serverTurn"), which is kept as it came and not
    // played onto the state. The turn count rises by one; a status of
    // Inactive with Won or Lost ends the game. A stale submit (its turn
    // count, or the "stateVersion" it was built on), and any after the end,
    // is refused; the last one sent again is answered as before.
    routes["Game/submitTurn"] = forAccount(&submitTurn);
    // The invited player's civ and the state with its first state, once,
    // when the state is the stored one with that first state added;
    // "Success" carries the state's new version.
    routes["Game/matchAccepted"] = forGame(
        "gameid", [](RouteContext& context, const ServerAccount&, ServerGame& game, int seat) {
            const std::string civ = context.civName();
            const std::vector<uint8_t> state = decodeBase64(context.field("state"));
            // Once, by the invited player, whose civ is still to choose,
            // on the state as it stands (a turn its creator played since
            // would be lost).
            if (!game.mPlayers[static_cast<size_t>(seat)].mCiv.empty() || game.mIsComplete)
                return errorReply("AlreadyAccepted");
            if (std::optional<ServerReply> refusal = staleStateRefusal(context, game))
                return *refusal;
            if (civ.empty())
                return errorReply("InvalidCiv");
            if (state.empty() ||
                !checkAcceptance(
                     game.mState,
                     std::string_view(reinterpret_cast<const char*>(state.data()), state.size()),
                     seat, civ)
                     .empty())
                return errorReply("InvalidState");
            game.mPlayers[static_cast<size_t>(seat)].mCiv = civ;
            game.setState(std::string(state.begin(), state.end()));
            ServerGames(context.database).store(game);
            return ServerReply{
                200, xmlReply("Success", {{"state_version", std::to_string(game.mStateVersion)}})};
        },
        true);
    // Deleted takes the game out of the player's list; other words set the
    // player's status and substatus. A resignation or a declined invitation
    // completes the game; a declined invitation, or one given up before its
    // answer, leaves the other player inactive too.
    routes["Game/updatePlayerStatus"] = forGame("gameid", &updatePlayerStatus);
    // <player><civs><civ name="" wins=""/>...</civs></player>: the player's
    // won games by civ.
    routes["Game/getMyWinStatsByCiv"] =
        forAccount([](RouteContext& context, ServerAccounts&, const ServerAccount& account) {
            // Finished games only: a win counts once the game has ended.
            SqlStatement query = context.database.prepare(
                "SELECT civ, COUNT(*) FROM game_players JOIN games ON games.id = game_id "
                "WHERE name = ? AND lower(substatus) = 'won' AND lower(status) <> 'active' AND "
                "games.is_complete = 1 AND civ <> '' GROUP BY lower(civ) ORDER BY lower(civ)");
            query.bind(1, account.mNickname);
            std::string civs;
            while (query.step())
                civs += xmlReply("civ", {{"name", query.columnText(0)},
                                         {"wins", std::to_string(query.columnInt64(1))}});
            return ServerReply{200, "<player><civs>" + civs + "</civs></player>"};
        });
}
