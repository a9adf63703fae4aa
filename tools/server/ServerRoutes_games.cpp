// Games: the player's games list, creating a game, a game's state, the
// submit (and the refusal of its second form), accepting an invitation,
// status updates, another player's record and the wins per civ. A game is
// named by its id in the field each path expects ("gameid" or "gameID"); a
// game the player is not in, or has deleted, is "InvalidGameID".

#include "tools/server/ServerAccounts.h"
#include "tools/server/ServerBot.h"
#include "tools/server/ServerGames.h"
#include "tools/server/ServerRoutes.h"
#include "tools/server/ServerRulesChecks.h"

#include "service/GameRecordReader.h"
#include "service/RequestHash.h"
#include "service/ServiceReply.h"

#include "rules/seams/GameRecord.h"

#include <cstdio>
#include <functional>
#include <memory>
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

// What a request's body comes to once it is checked outside the database's
// lock: the state it sent, decoded, with its digest, and what its second
// transaction needs of the check.
struct CheckedState {
    std::string mBytes;
    std::string mDigest; // stateDigest(mBytes)
    // A submit's submitDigest.
    std::string mSubmitDigest;
    // The stored state version the rules' check ran on; none until it ran.
    std::optional<int64_t> mVersion;
    // A new game as it is to be stored (createGame).
    ServerGame mGame;
};
using Checked = std::shared_ptr<CheckedState>;
using Continuation = std::function<ServerReply(RouteContext&)>;

Continuation refusedWith(std::string text) {
    return [text = std::move(text)](RouteContext&) { return errorReply(text); };
}

// A reply whose work runs once the request's transaction has committed,
// outside the lock; the continuation it answers runs in a second one.
ServerReply outsideTheLock(std::function<Continuation()> work) {
    ServerReply reply;
    reply.outside = std::move(work);
    return reply;
}

// The request's base64 "state" decoded into checked, with its digest;
// false when it holds no bytes.
bool decodeState(const ReceivedRequest& request, CheckedState& checked) {
    const std::string* text = request.field("state");
    if (text == nullptr)
        return false;
    decodeBase64(*text, checked.mBytes);
    checked.mDigest = stateDigest(checked.mBytes);
    return !checked.mBytes.empty();
}

// What checking the request's state holds besides its text: the decoded
// bytes (three quarters of the text), reserved as a long reply is before
// they are made; the reply's own size replaces it once built. The rules'
// check of a state that loads works on what play makes, a few kilobytes.
size_t decodedStateBytes(const ReceivedRequest& request) {
    const std::string* text = request.field("state");
    return text != nullptr ? text->size() / 4 * 3 + 3 : 0;
}

// The continuation of a request whose state there is no room to check now.
ServerReply busy(RouteContext&) {
    return busyReply();
}

// The form part "state" is there and not empty (it is decoded later,
// outside the lock).
bool hasStateText(const RouteContext& context) {
    const std::string* text = context.request.field("state");
    return text != nullptr && !text->empty();
}

// The game of that id with its state, read beside any writer.
std::optional<ServerGame> storedGame(ServerDatabase& database, int64_t id) {
    std::optional<ServerGame> game;
    database.readSnapshot([&](ServerDatabase& reader) { game = ServerGames(reader).find(id); });
    return game;
}

// The checks of a new game that read no body: the invited player, the
// creator's running games, the invitations, the civ and the method.
std::optional<ServerReply> creationRefusal(const RouteContext& context, ServerAccounts& accounts,
                                           const ServerAccount& account,
                                           std::optional<ServerAccount>& other) {
    other = accounts.byNickname(context.field("invAccount"));
    if (other && other->mId == account.mId)
        return errorReply("DuplicatePlayer");
    if (!other)
        return errorReply("InvalidPlayer");
    ServerGames games(context.database);
    if (games.countActive(account.mNickname) >= cMaxRunningGames)
        return errorReply("TooManyGamesAlready");
    // Others' invitations never crowd out a player's own games.
    if (games.hasInvitation(account.mNickname, other->mNickname))
        return errorReply("AlreadyInvited");
    if (games.countInvitationsHeld(other->mNickname) >= cMaxInvitationsHeld)
        return errorReply("TooManyInvitations");
    if (!hasStateText(context))
        return errorReply("InvalidState");
    if (context.civName().empty())
        return errorReply("InvalidCiv");
    // The client creates its games as "CUSTOM" (matchmaking makes the others).
    const std::string method = context.field("creationMethod");
    if (!method.empty() && method != creationMethodNames()[0])
        return errorReply("InvalidCreationMethod");
    return std::nullopt;
}

// A new game: the checks above, then the state checked outside the lock (a
// new game's state is what set-up makes), then the checks again and the
// game stored. The id is given only to a state that passed, so a refused
// game writes nothing (a new id is a durable write, which every other
// request would wait behind). Against the bot, the game then goes outside
// the lock once more for the bot's acceptance (its civ and first state
// added), whose choices follow the id; a game refused then leaves its id
// unused.
ServerReply createGameOn(RouteContext& context, ServerAccounts& accounts,
                         const ServerAccount& account, const Checked& checked) {
    std::optional<ServerAccount> other;
    if (std::optional<ServerReply> refusal = creationRefusal(context, accounts, account, other))
        return *refusal;
    ServerGames games(context.database);
    const auto again = [account](const Checked& state) {
        return [account, state](RouteContext& next) {
            ServerAccounts accounts(next.database);
            return createGameOn(next, accounts, account, state);
        };
    };
    if (!checked) {
        auto fresh = std::make_shared<CheckedState>();
        ServerGame& game = fresh->mGame;
        game.mCreationPlayer = account.mNickname;
        game.mCreationMethod = creationMethodNames()[0];
        game.mCurrentTurnPlayer = account.mNickname;
        game.mPlayers = {newSeat(account, context.civName()), newSeat(*other, "")};
        int64_t build = 0;
        if (parseDecimal(context.field("clientBuildVersion"), build))
            game.mPlayers[0].mBuildVersion = build;
        return outsideTheLock([request = &context.request, fresh, civ = context.civName(),
                               &context, again]() -> Continuation {
            // What checking it inflates is held too, up to what set-up
            // makes, before the state is decoded.
            const int64_t most = mostSentArchiveBytes({}, true);
            if (!context.holdReply(decodedStateBytes(*request) + static_cast<size_t>(most)))
                return busy;
            // A new game's state is what set-up makes, the creator's of its
            // civ.
            if (!decodeState(*request, *fresh) || sentArchiveBytes(fresh->mBytes, most) < 0 ||
                !checkNewGame(fresh->mBytes, civ).empty())
                return refusedWith("InvalidState");
            ServerGame& game = fresh->mGame;
            game.setState(std::move(fresh->mBytes), std::move(fresh->mDigest));
            return again(fresh);
        });
    }
    ServerGame& game = checked->mGame;
    if (game.mId <= 0) {
        game.mId = games.newId();
        // The bot accepts at once: its civ and first state go into the
        // state.
        if (ServerBot* bot = isBot(context, game, 1) ? context.bot : nullptr)
            return outsideTheLock([bot, checked, again]() -> Continuation {
                ServerGame& accepted = checked->mGame;
                if (!bot->accept(accepted))
                    return refusedWith("InvalidState");
                std::string state = std::move(accepted.mState);
                std::string digest = stateDigest(state);
                accepted.setState(std::move(state), std::move(digest));
                return again(checked);
            });
    }
    game.mCreationTime = serverClock(context.database);
    games.store(game);
    ServerReply reply;
    reply.finish = [checked](ServerReply& done) { done.body = gameElement(checked->mGame, true); };
    return reply;
}

ServerReply createGame(RouteContext& context, ServerAccounts& accounts,
                       const ServerAccount& account) {
    return createGameOn(context, accounts, account, nullptr);
}

// What a submit sent, for telling its repeat: the state with the status
// fields.
std::string submitDigest(const ReceivedRequest& request, std::string_view sent) {
    const std::string* status = request.field("status");
    const std::string* substatus = request.field("substatus");
    return sha256Hex({sent, "\n", status != nullptr ? *status : std::string_view(), "\n",
                      substatus != nullptr ? "+" : "-",
                      substatus != nullptr ? *substatus : std::string_view()});
}

// The reply to an accepted submit: the game with the taunt it carried.
ServerReply submitReply(const ServerGame& game, int64_t taunt) {
    return {200, gameElement(game, false, nullptr, {{"play_taunt", std::to_string(taunt)}})};
}

ServerReply submitTurnOn(RouteContext& context, const ServerAccount& account,
                         const Checked& checked);

// The submit's state decoded and hashed outside the lock (unless checked
// holds it already), and, when play is set, the result it claims (winner,
// -1 for none) and the turn checked by the rules on the stored state read
// beside any writer; then the submit again in a second transaction.
ServerReply checkSubmit(RouteContext& context, const ServerAccount& account, int64_t id, int seat,
                        bool play, int winner, const Checked& checked) {
    return outsideTheLock([request = &context.request, database = &context.database, account, id,
                           seat, play, winner, checked, &context]() -> Continuation {
        const Checked state = checked ? checked : std::make_shared<CheckedState>();
        if (!checked) {
            if (!context.holdReply(decodedStateBytes(*request)))
                return busy;
            if (!decodeState(*request, *state))
                return refusedWith("InvalidState");
            state->mSubmitDigest = submitDigest(*request, state->mBytes);
        }
        if (play) {
            const std::optional<ServerGame> stored = storedGame(*database, id);
            if (!stored)
                return refusedWith("InvalidGameID");
            // A matched game's first state is the mover's client's own,
            // built from the game's id as the server builds it here.
            const std::string previous =
                stored->mState.empty() ? matchedFirstState(*stored, seat) : stored->mState;
            // The state's archive, bounded by the stored one's and what a
            // turn adds, is held before it is inflated.
            const int64_t archive =
                sentArchiveBytes(state->mBytes, mostSentArchiveBytes(previous, false));
            if (archive < 0)
                return refusedWith("InvalidTurn");
            if (!context.holdReply(decodedStateBytes(*request) + static_cast<size_t>(archive)))
                return busy;
            const std::string problem = checkSubmittedTurn(previous, state->mBytes, seat, -1);
            if (!problem.empty()) {
                std::fprintf(stderr, "tarnwick-server: a turn of game %lld is refused: %s\n",
                             static_cast<long long>(id), problem.c_str());
                return refusedWith("InvalidTurn");
            }
            // Only a state the rules made is read for its winner.
            if (winner >= 0 && stateWinner(state->mBytes, seat) != winner)
                return refusedWith("ResultNotInState");
            state->mVersion = stored->mStateVersion;
        }
        return
            [account, state](RouteContext& again) { return submitTurnOn(again, account, state); };
    });
}

// A submit carries the client's own turn count ("currentTurnCount"): a game
// starts at turn 1 and the client ends its turn, adding one, before it
// submits, so the count the server expects is its own count of passed turns
// (the bot's included) plus 2. A lower count is stale (built on an older
// state) and refused, a higher one too, unless the submit is the last
// accepted one again, from the same player with the same contents, which a
// client whose reply was lost sends: that is answered as it was the first
// time, and nothing changes.
//
// While the game goes on the status is "none" without a substatus; a turn
// that decides the game says Inactive with Won or Lost, and only a state
// whose rules name that winner may say so.
//
// A turn counts only if the rules make it. What the game's row tells (the
// seat, the turn, the count, the status) is checked first, in the request's
// transaction, before anything of the state is looked at; the state is then
// decoded, hashed and played again on the stored state outside the lock
// (checkSubmit), and stored in a second transaction when those checks still
// pass and the game has not moved meanwhile (the state version the rules
// played on). A refused turn stores nothing.
ServerReply submitTurnOn(RouteContext& context, const ServerAccount& account,
                         const Checked& checked) {
    int seat = -1;
    std::optional<ServerGame> found = requestedGame(context, "gameid", account.mNickname, seat);
    if (!found)
        return errorReply("InvalidGameID");
    ServerGame& game = *found;
    if (!hasStateText(context))
        return errorReply("InvalidState");
    int64_t count = 0;
    if (!parseDecimal(context.field("currentTurnCount"), count))
        return errorReply("InvalidTurnCount");
    int32_t taunt = 0;
    parseDecimal(context.field("tauntRequest"), taunt);

    ServerGames games(context.database);
    const ServerSubmit last = games.lastSubmit(game.mId);
    ServerGamePlayer& player = game.mPlayers[static_cast<size_t>(seat)];
    if (last.mTurnCount > 0 && count == last.mTurnCount && last.mPlayer == player.mName) {
        // Told from a new turn by what it carries.
        if (!checked)
            return checkSubmit(context, account, game.mId, seat, false, -1, nullptr);
        if (last.mDigest == checked->mSubmitDigest)
            return submitReply(game, game.mPlayers.size() == 2
                                         ? game.mPlayers[seat == 0 ? 1 : 0].mPlayTaunt
                                         : taunt);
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
    if (!checked || !checked->mVersion)
        return checkSubmit(context, account, game.mId, seat, true,
                           decided ? (substatus == cSubstatusWon ? seat : 1 - seat) : -1, checked);
    // Played on the state stored then.
    if (*checked->mVersion != game.mStateVersion)
        return errorReply("StaleState");

    ServerGamePlayer& opponent = game.mPlayers[seat == 0 ? 1 : 0];
    game.setState(std::move(checked->mBytes), std::move(checked->mDigest));
    int64_t build = 0;
    if (parseDecimal(context.field("clientBuildVersion"), build))
        player.mBuildVersion = build;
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
    games.setLastSubmit(game.mId, {count, player.mName, checked->mSubmitDigest});
    return submitReply(game, taunt);
}

ServerReply submitTurn(RouteContext& context, ServerAccounts&, const ServerAccount& account) {
    return submitTurnOn(context, account, nullptr);
}

// An acceptance: once, by the invited player, whose civ is still to choose,
// on the state as it stands (a turn its creator played since would be
// lost). The state is decoded and checked outside the lock against the
// stored one read beside any writer (it must be that state with the
// acceptor's first state added), and stored in a second transaction when
// the game has not moved meanwhile.
ServerReply acceptOn(RouteContext& context, const ServerAccount& account, ServerGame& game,
                     int seat, const Checked& checked) {
    const std::string civ = context.civName();
    if (!game.mPlayers[static_cast<size_t>(seat)].mCiv.empty() || game.mIsComplete)
        return errorReply("AlreadyAccepted");
    if (std::optional<ServerReply> refusal = staleStateRefusal(context, game))
        return *refusal;
    if (civ.empty())
        return errorReply("InvalidCiv");
    if (!hasStateText(context))
        return errorReply("InvalidState");
    if (!checked)
        return outsideTheLock([request = &context.request, database = &context.database, account,
                               id = game.mId, seat, civ, &context]() -> Continuation {
            if (!context.holdReply(decodedStateBytes(*request)))
                return busy;
            const Checked state = std::make_shared<CheckedState>();
            if (!decodeState(*request, *state))
                return refusedWith("InvalidState");
            const std::optional<ServerGame> stored = storedGame(*database, id);
            if (!stored)
                return refusedWith("InvalidGameID");
            const int64_t archive =
                sentArchiveBytes(state->mBytes, mostSentArchiveBytes(stored->mState, true));
            if (archive < 0 ||
                !context.holdReply(decodedStateBytes(*request) + static_cast<size_t>(archive)))
                return archive < 0 ? refusedWith("InvalidState") : busy;
            if (!checkAcceptance(stored->mState, state->mBytes, seat, civ).empty())
                return refusedWith("InvalidState");
            state->mVersion = stored->mStateVersion;
            return [account, state](RouteContext& again) {
                int seated = -1;
                std::optional<ServerGame> game =
                    requestedGame(again, "gameid", account.mNickname, seated);
                if (!game)
                    return errorReply("InvalidGameID");
                return acceptOn(again, account, *game, seated, state);
            };
        });
    if (*checked->mVersion != game.mStateVersion)
        return errorReply("StaleState");
    game.mPlayers[static_cast<size_t>(seat)].mCiv = civ;
    game.setState(std::move(checked->mBytes), std::move(checked->mDigest));
    ServerGames(context.database).store(game);
    return ServerReply{
        200, xmlReply("Success", {{"state_version", std::to_string(game.mStateVersion)}})};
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
    // The game with its state. What building the reply holds (the state and
    // its base64 text) is reserved before the state is read, by the size the
    // game's row keeps: "ServerBusy" (503) while the replies being built or
    // sent hold the budget.
    routes["Game/getGameState"] =
        forGame("gameid", [](RouteContext& context, const ServerAccount&, ServerGame& game, int) {
            if (!context.holdReply(stateReplyBytes(game.mStateSize)))
                return busyReply();
            game.mState = ServerGames(context.database).stateOf(game.mId);
            ServerReply reply;
            reply.finish = [game = std::move(game)](ServerReply& done) {
                done.body = gameElement(game, true);
            };
            return reply;
        });
    // The player to move hands the turn on with the new state ("state"). The
    // turn count rises by one; a status of Inactive with Won or Lost ends
    // the game. A stale submit (its turn count, or the "stateVersion" it was
    // built on), and any after the end, is refused; the last one sent again
    // is answered as before.
    //
    // The second form, the turn record ("serverTurn"), is refused before
    // anything of it is read, with nothing stored: a record carries no state
    // the rules made, so the opponent's client, which opens a game on its
    // state, could never take its turn on it. The server never hands out an
    // option text that selects that form (Server.cfg).
    routes["Game/submitTurn"] = [submit = forAccount(&submitTurn)](RouteContext& context) {
        if (context.request.field("serverTurn") != nullptr)
            return errorReply("TurnRecordNotAccepted");
        return submit(context);
    };
    // The invited player's civ and the state with its first state, once,
    // when the state is the stored one with that first state added;
    // "Success" carries the state's new version.
    routes["Game/matchAccepted"] =
        forGame("gameid", [](RouteContext& context, const ServerAccount& account, ServerGame& game,
                             int seat) { return acceptOn(context, account, game, seat, nullptr); });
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
