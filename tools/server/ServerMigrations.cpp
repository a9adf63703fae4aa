#include "tools/server/ServerAccounts.h"
#include "tools/server/ServerDatabase.h"
#include "tools/server/ServerGames.h"

// Append new steps at the end with the next version; never edit a step that
// has shipped, since existing files have already run it.
const std::vector<ServerMigration>& serverMigrations() {
    static const std::vector<ServerMigration> migrations = {
        {1, "CREATE TABLE server_settings ("
            "  name TEXT PRIMARY KEY NOT NULL,"
            "  value TEXT NOT NULL)"},
        {2, "CREATE TABLE accounts ("
            "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
            "  login TEXT NOT NULL UNIQUE COLLATE NOCASE,"
            "  password TEXT NOT NULL,"
            "  nickname TEXT NOT NULL UNIQUE COLLATE NOCASE,"
            "  auth_key TEXT NOT NULL DEFAULT '',"
            "  home_color INTEGER NOT NULL DEFAULT 0,"
            "  away_color INTEGER NOT NULL DEFAULT 0,"
            "  avatar TEXT NOT NULL DEFAULT 'AVATAR_COUNCIL_FREE|0',"
            "  steam_id TEXT NOT NULL DEFAULT '');"
            "CREATE INDEX accounts_auth_key ON accounts (auth_key);"
            "CREATE INDEX accounts_steam_id ON accounts (steam_id);"
            "CREATE TABLE news ("
            "  id INTEGER PRIMARY KEY,"
            "  title TEXT NOT NULL,"
            "  body TEXT NOT NULL)"},
        {3, "CREATE TABLE games ("
            "  id INTEGER PRIMARY KEY,"
            "  creation_time INTEGER NOT NULL,"
            "  last_turn_time INTEGER,"
            "  creation_player TEXT NOT NULL,"
            "  creation_method TEXT NOT NULL DEFAULT 'CUSTOM',"
            "  current_turn_player TEXT NOT NULL DEFAULT '',"
            "  turn_count INTEGER NOT NULL DEFAULT 0,"
            "  was_matchmade INTEGER NOT NULL DEFAULT 0,"
            "  is_complete INTEGER NOT NULL DEFAULT 0,"
            "  state BLOB NOT NULL DEFAULT x'');"
            "CREATE TABLE game_players ("
            "  game_id INTEGER NOT NULL REFERENCES games (id) ON DELETE CASCADE,"
            "  seat INTEGER NOT NULL,"
            "  name TEXT NOT NULL COLLATE NOCASE,"
            "  status TEXT NOT NULL DEFAULT 'active',"
            "  substatus TEXT NOT NULL DEFAULT 'none',"
            "  civ TEXT NOT NULL DEFAULT '',"
            "  avatar TEXT NOT NULL DEFAULT 'AVATAR_COUNCIL_FREE|0',"
            "  home_color INTEGER NOT NULL DEFAULT 0,"
            "  away_color INTEGER NOT NULL DEFAULT 0,"
            "  new_chat_count INTEGER NOT NULL DEFAULT 0,"
            "  play_taunt INTEGER NOT NULL DEFAULT 0,"
            "  build_version INTEGER NOT NULL DEFAULT 0,"
            "  PRIMARY KEY (game_id, seat));"
            "CREATE INDEX game_players_name ON game_players (name)"},
        {4, "CREATE TABLE game_chats ("
            "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
            "  game_id INTEGER NOT NULL REFERENCES games (id) ON DELETE CASCADE,"
            "  sender TEXT NOT NULL,"
            "  text TEXT NOT NULL,"
            "  sent_time INTEGER NOT NULL);"
            "CREATE INDEX game_chats_game ON game_chats (game_id);"
            "CREATE TABLE game_turns ("
            "  game_id INTEGER NOT NULL REFERENCES games (id) ON DELETE CASCADE,"
            "  turn INTEGER NOT NULL,"
            "  player TEXT NOT NULL,"
            "  record BLOB NOT NULL,"
            "  PRIMARY KEY (game_id, turn));"
            "CREATE TABLE match_queue ("
            "  seq INTEGER PRIMARY KEY AUTOINCREMENT,"
            "  nickname TEXT NOT NULL UNIQUE COLLATE NOCASE,"
            "  civ TEXT NOT NULL)"},
        {5, "CREATE TABLE game_submits ("
            "  game_id INTEGER PRIMARY KEY REFERENCES games (id) ON DELETE CASCADE,"
            "  turn_count INTEGER NOT NULL,"
            "  player TEXT NOT NULL,"
            "  digest TEXT NOT NULL)"},
        // What the games list's hash reads in place of the state: its length
        // and digest, kept at every write of the state; and the last game id
        // given, so that no id is given twice.
        {6,
         "ALTER TABLE games ADD COLUMN state_size INTEGER NOT NULL DEFAULT 0;"
         "ALTER TABLE games ADD COLUMN state_digest TEXT NOT NULL DEFAULT '';"
         "UPDATE games SET state_size = length(state);"
         "INSERT INTO server_settings (name, value) "
         "  SELECT 'lastGameId', CAST(COALESCE(MAX(id), 0) AS TEXT) FROM games",
         &fillStateDigests},
        // The version of a game's state: it rises with every change of the
        // state or of the turn count, and a submit or an acceptance built on
        // an older one is refused.
        {7, "ALTER TABLE games ADD COLUMN state_version INTEGER NOT NULL DEFAULT 1"},
        // Passwords were kept as given: each becomes its salted hash.
        {8, "", &hashStoredPasswords},
        // The state moves to a table of its own, so that reading a game's
        // row (every list poll, every request on a game) no longer walks the
        // pages of a state of megabytes that stood in it.
        {9, "CREATE TABLE game_states ("
            "  game_id INTEGER PRIMARY KEY REFERENCES games (id) ON DELETE CASCADE,"
            "  state BLOB NOT NULL);"
            "INSERT INTO game_states (game_id, state) "
            "  SELECT id, state FROM games WHERE length(state) > 0;"
            "ALTER TABLE games DROP COLUMN state"},
        // An auth key per device: a login ends the earlier key of its own
        // device only, so that one account plays on two machines. The key
        // each account held keeps working, on whatever device it was given
        // to (device NULL), until that account's next login or logout.
        {10, "CREATE TABLE auth_keys ("
             "  auth_key TEXT PRIMARY KEY NOT NULL,"
             "  account_id INTEGER NOT NULL REFERENCES accounts (id) ON DELETE CASCADE,"
             "  device TEXT);"
             "CREATE INDEX auth_keys_account ON auth_keys (account_id, device);"
             "INSERT OR IGNORE INTO auth_keys (auth_key, account_id, device) "
             "  SELECT auth_key, id, NULL FROM accounts WHERE auth_key <> '';"
             "DROP INDEX accounts_auth_key;"
             "ALTER TABLE accounts DROP COLUMN auth_key"},
    };
    return migrations;
}
