#pragma once

// The loopback server's games: each with its id, times, creation player and
// method, the players in seat order, the current turn player, the turn
// count, the matchmade and complete flags and the state bytes (the
// game-state blob, kept opaque), its chat lines and the turn records of the
// second submit form. A player is named by its nickname, compared ignoring
// ASCII case; a player who deleted a game no longer sees it, and a game every
// player deleted is gone. Callers run inside a database transaction.

#include "tools/server/ServerAccounts.h"
#include "tools/server/ServerDatabase.h"
#include "tools/server/ServerRoutes.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Games in which a player is active, at most, before it may create another
// or be matched into one.
constexpr int64_t cMaxRunningGames = 40;
// The chat lines a game keeps, the newest: a reply of them stays far below
// what the client reads (each line 1024 bytes at most).
constexpr int64_t cMaxChatLines = 200;
// Unanswered invitations a player may hold from others: an invitation counts
// as a running game, so others' invitations alone never take the room its
// own games need under cMaxRunningGames. One player may have one invitation
// out to another at a time.
constexpr int64_t cMaxInvitationsHeld = 10;

struct ServerGamePlayer {
    std::string mName;
    std::string mStatus = "active";
    std::string mSubstatus = "none";
    std::string mCiv;
    std::string mAvatar = "AVATAR_COUNCIL_FREE|0";
    int64_t mHomeColor = 0;
    int64_t mAwayColor = 0;
    int64_t mNewChatCount = 0;
    int64_t mPlayTaunt = 0;
    int64_t mBuildVersion = 0;
};

struct ServerAccount;

struct ServerGame {
    int64_t mId = 0;
    int64_t mCreationTime = 0;            // seconds since 1970 UTC
    std::optional<int64_t> mLastTurnTime; // none before the first turn
    std::string mCreationPlayer;
    std::string mCreationMethod = "CUSTOM";
    std::string mCurrentTurnPlayer;
    int64_t mTurnCount = 0;
    int64_t mWasMatchmade = 0;
    bool mIsComplete = false;
    std::string mState; // the blob's bytes, when mHasState
    // False for a game read without its state: storing it leaves the stored
    // state as it is.
    bool mHasState = true;
    // The state's length and digest (stateDigest), as stored beside it.
    int64_t mStateSize = 0;
    std::string mStateDigest;
    // Rises by one whenever the state or the turn count changes; a client
    // sends back the version its turn or acceptance was built on.
    int64_t mStateVersion = 1;
    std::vector<ServerGamePlayer> mPlayers;

    void setState(std::string bytes) {
        mState = std::move(bytes);
        mHasState = true;
        mDigestKnown = false;
    }
    // The same with the state's digest (stateDigest) worked out beforehand,
    // outside the database's lock, so that storing it hashes nothing.
    void setState(std::string bytes, std::string digest) {
        mState = std::move(bytes);
        mHasState = true;
        mStateDigest = std::move(digest);
        mDigestKnown = true;
    }

    // mStateDigest is the digest of mState as it stands (set by the
    // setState that takes one).
    bool mDigestKnown = false;
};

// The last submit a game accepted from a player: the turn count the client
// carried, the player's nickname and a digest of what it sent.
struct ServerSubmit {
    int64_t mTurnCount = 0;
    std::string mPlayer;
    std::string mDigest;
};

// One line of a game's chat.
struct ServerChat {
    std::string mFrom;
    std::string mText;
    int64_t mSentTime = 0; // seconds since 1970 UTC
};

class ServerGames {
public:
    explicit ServerGames(ServerDatabase& database) : mDatabase(database) {}

    // Stores game with its players, replacing a stored game of its id (its
    // chat lines and turn records stay); the state, with its length and
    // digest (worked out here unless the game knows it), only when the game
    // holds it. The state version is the stored
    // one, raised by one when the state or the turn count changed (1 for a
    // new game); game takes it.
    void store(ServerGame& game);
    // The games that have a player of that name who has not deleted them,
    // by id, without their states.
    std::vector<ServerGame> forPlayer(std::string_view nickname);
    // The game of that id with its state; none when there is no such game.
    std::optional<ServerGame> find(int64_t id);
    // The state of the game of that id; empty when it has none.
    std::string stateOf(int64_t id);
    // The game of that id when the player of that name is in it and has not
    // deleted it; its state only when withState.
    std::optional<ServerGame> findFor(int64_t id, std::string_view nickname,
                                      bool withState = false);
    // An id no game has had: ids are never given twice, a removed game's
    // included.
    int64_t newId();
    // The player's new-chat count at seat set to count, or raised by one at
    // every other seat (count < 0).
    void setChatCount(int64_t id, int seat, int64_t count);
    // Removes the game with its players, chat lines and turn records.
    void remove(int64_t id);
    // The games in which the player of that name is active.
    int64_t countActive(std::string_view nickname);
    // The unanswered invitations the player of that name holds from others:
    // running games it sits in, active, without a civ yet.
    int64_t countInvitationsHeld(std::string_view nickname);
    // Whether creator has an unanswered invitation out to invitee.
    bool hasInvitation(std::string_view creator, std::string_view invitee);
    // The ids of the unfinished games in which the player of that name is
    // active and to move.
    std::vector<int64_t> waitingFor(std::string_view nickname);

    // Adds the line and forgets the oldest beyond the cMaxChatLines newest.
    void addChat(int64_t id, const ServerChat& chat);
    // The game's chat lines, newest first, cMaxChatLines at most.
    std::vector<ServerChat> chats(int64_t id);
    // Keeps a submitted turn record (its archive bytes) under the game's
    // turn count.
    void addTurnRecord(int64_t id, int64_t turn, std::string_view player, std::string_view bytes);
    // The game's turn records by turn count.
    std::vector<std::string> turnRecords(int64_t id);
    // The last submit the game accepted; a count of 0 before any.
    ServerSubmit lastSubmit(int64_t id);
    void setLastSubmit(int64_t id, const ServerSubmit& submit);

private:
    // The games of a WHERE clause with up to two parameters: id when not
    // negative, then nickname when not empty.
    std::vector<ServerGame> select(std::string_view where, int64_t id, std::string_view nickname,
                                   bool withState);

    ServerDatabase& mDatabase;
};

// The games list's hash: SHA-256 over every field of the games, in order,
// each state by its length and digest; the same rows give the same hash.
std::string gamesHash(const std::vector<ServerGame>& games);
// The digest kept beside a state.
std::string stateDigest(std::string_view state);
// Fills the digests of stored states that have none (a schema step).
void fillStateDigests(ServerDatabase& database);
// The service's "Game" element of game, with its "state" child (base64) when
// withState is set, a "chats" child of those lines when given, and the extra
// attributes after the game's own.
std::string gameElement(const ServerGame& game, bool withState,
                        const std::vector<ServerChat>* chats = nullptr,
                        const std::vector<std::pair<std::string, std::string>>& extra = {});
// What building the "Game" element of a state of that size holds at once,
// at most: the state and its base64 text (about 2.35 times the state), and
// cElementBytes for the rest of the element.
size_t stateReplyBytes(int64_t stateSize);
constexpr size_t cElementBytes = 64u << 10;

// The game whose id the request's form part of that name holds (a whole
// decimal number above 0), when the player of that nickname sits in it and
// has not deleted it; seat gets the player's seat.
std::optional<ServerGame> requestedGame(const RouteContext& context, std::string_view field,
                                        std::string_view nickname, int& seat,
                                        bool withState = false);

// A handler for the logged-in player's requested game, given with the
// player's seat; changes to the game are the handler's to store.
using GameHandler =
    std::function<ServerReply(RouteContext&, const ServerAccount&, ServerGame&, int seat)>;
// The route that finds the request's account and, by the form part named
// field, its game, and runs handler; "NotLoggedIn" as forAccount answers,
// "InvalidGameID" for a game that isn't the player's. The game comes with
// its state only when withState.
RouteHandler forGame(std::string field, GameHandler handler, bool withState = false);

// A new game's seat for the account with that civ: its nickname, avatar
// and colours, active with no substatus.
ServerGamePlayer newSeat(const ServerAccount& account, std::string civ);

// The seat of the player of that name (ASCII case ignored); -1 when none.
int seatOf(const ServerGame& game, std::string_view nickname);
// Hands the turn from the player at seat to the other one: the turn count
// raised and the last-turn time set to now.
void passTurn(ServerGame& game, int seat, int64_t now);
// Ends the game with the player at seat winner the winner (-1: no winner):
// the game complete, the winner Inactive and Won; a loser already inactive
// or named bot Inactive and Lost, any other loser LostNotSeen until its
// client settles the game; with no winner both Inactive.
void endGame(ServerGame& game, int winner, std::string_view bot);
// "year-month-day hour:minute:second" in UTC, as the service writes times.
std::string formatServerTime(int64_t seconds);
