#pragma once

// A turn the service refused because the login it was signed with had
// ended. It is kept with its game, its account and the version of the state
// it was built on, while the page sends the player to the login form; once
// the same account has logged in again it is sent with the new key, or,
// when the game moved on meanwhile, the board shows the game as it stands
// and says that the turn was not sent. Another account's login drops it.
// Main thread only.

struct RefusedTurn;
class CocosV8Handler;
class WebService;

// Keeps the turn for the logged-in account when the service has ended that
// login (WebService::loginEnded); true when kept. A turn kept before is
// replaced.
bool keepTurnForNextLogin(WebService& service, RefusedTurn turn);
// Whether a turn is kept.
bool hasKeptTurn();
// Once logged in: the kept turn of another account is dropped; the
// account's own is sent when the service still holds the state it was built
// on, and its game opens on the board (with the stale-state notice when the
// game moved on, the turn then dropped). A failed request keeps it for the
// next try: another login ends nothing, anything else is told once.
void sendKeptTurn(CocosV8Handler& handler);
// Forgets the kept turn.
void dropKeptTurn();
