// A database written by an older server, as players left it, opened by
// tarnwick-server: nothing is lost, and what the older one kept badly is
// kept well from the first start on.

#include "ServerProcessSupport.h"
#include "ServerTestSupport.h"
#include "ServiceClientSupport.h"

#include "tools/server/ServerDatabase.h"

#include <sqlite3.h>

#include <fstream>
#include <iterator>

namespace {

class ServerUpgradeTest : public ServerFolderTest {
protected:
    std::filesystem::path databasePath() const { return mFolder / "server.sqlite3"; }

    // A database of schema version 7, with accounts alice, bob and dan (each
    // with the password "pw" as that version kept it) and the game 1 of
    // Alice and Bob.
    void writeVersion7() {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(databasePath().c_str(), &db), SQLITE_OK);
        std::string sql = "BEGIN;";
        for (const ServerMigration& migration : serverMigrations())
            if (migration.version <= 7)
                sql += std::string(migration.sql) + ";";
        sql += "INSERT INTO accounts (login, password, nickname) VALUES "
               "('alice', 'pw', 'Alice'), ('bob', 'pw', 'Bob'), ('dan', 'pw', 'Dan');"
               "INSERT INTO games (id, creation_time, creation_player, current_turn_player, "
               "state, state_size) VALUES (1, 1772359200, 'Alice', 'Alice', x'0102030405', 5);"
               "INSERT INTO game_players (game_id, seat, name, civ) VALUES "
               "(1, 0, 'Alice', 'orcs'), (1, 1, 'Bob', 'humans');"
               "PRAGMA user_version=7; COMMIT;";
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << (error != nullptr ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }
    // The accounts' stored password column, by login.
    std::map<std::string, std::string> storedPasswords() const {
        ServerDatabase database;
        std::string error;
        std::map<std::string, std::string> passwords;
        if (!database.open(databasePath(), error)) {
            ADD_FAILURE() << error;
            return passwords;
        }
        database.transaction([&] {
            SqlStatement query = database.prepare("SELECT login, password FROM accounts");
            while (query.step())
                passwords[query.columnText(0)] = query.columnText(1);
        });
        return passwords;
    }
};

} // namespace

// The plain passwords become salted hashes at the first start; every login
// goes on working with its password and no other, a registration and a
// password change store hashes too, and the file holds no password a player
// typed. The games' states move to a table of their own and are served as
// before.
TEST_F(ServerUpgradeTest, PasswordsBecomeSaltedHashesAndStatesLeaveTheGamesRows) {
    writeVersion7();
    {
        ServerProcess server({"--port", "0", "--db", databasePath().string()});
        const int port = server.readPort();
        ASSERT_GT(port, 0);
        const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
        ServiceClient alice(url);
        EXPECT_FALSE(alice.login("alice", "Pw"));
        EXPECT_FALSE(alice.login("alice", ""));
        EXPECT_FALSE(alice.login("nobody", "pw"));
        ASSERT_TRUE(alice.login("alice", "pw"));
        // The state, moved out of the game's row, is served as before.
        const std::unique_ptr<GameRecord> game =
            alice.post("Game/getGameState", {}, {}, {{"gameid", "1"}}).game("Alice");
        ASSERT_NE(game, nullptr);
        ASSERT_EQ(game->mStateSize, 5);
        EXPECT_EQ(std::string(game->mStateData.get(), game->mStateData.get() + 5),
                  std::string("\1\2\3\4\5"));
        EXPECT_EQ(alice
                      .post("Accounts/requestPasswordResetByLogin",
                            {{"newpassword", "secret-two"}})
                      .mRoot,
                  "RegisterSuccess");
        EXPECT_FALSE(ServiceClient(url).login("alice", "pw"));
        EXPECT_TRUE(ServiceClient(url).login("alice", "secret-two"));
        EXPECT_TRUE(ServiceClient(url).login("bob", "pw"));

        ServiceClient carol(url);
        ServerRequest registration(url + "Accounts/registerWithNickname");
        for (const auto& [name, value] : FormFields{{"reqUsername", "carol"},
                                                    {"password", "carol-secret"},
                                                    {"nickname", "Carol"},
                                                    {"reqDevice", "device-01"},
                                                    {"ver", "1"}})
            registration.addFormString(name, value);
        ASSERT_TRUE(registration());
        EXPECT_EQ(readReply(registration.getResponseString()).mRoot, "RegisterSuccess");
        EXPECT_TRUE(carol.login("carol", "carol-secret"));
        server.kill(SIGKILL);
    }
    const std::map<std::string, std::string> stored = storedPasswords();
    ASSERT_EQ(stored.size(), 4u);
    for (const auto& [login, password] : stored) {
        EXPECT_EQ(password.rfind("pbkdf2-sha256$", 0), 0u) << login;
        EXPECT_EQ(password.size(), 14 + 7 + 32 + 1 + 64u) << login;
    }
    // The same password under two salts.
    EXPECT_NE(stored.at("bob"), stored.at("dan"));
    // A game's row holds no state.
    ServerDatabase database;
    std::string error;
    ASSERT_TRUE(database.open(databasePath(), error)) << error;
    database.transaction([&] {
        SqlStatement columns =
            database.prepare("SELECT COUNT(*) FROM pragma_table_info('games') WHERE name = 'state'");
        EXPECT_TRUE(columns.step());
        EXPECT_EQ(columns.columnInt64(0), 0);
        SqlStatement states = database.prepare("SELECT game_id, hex(state) FROM game_states");
        ASSERT_TRUE(states.step());
        EXPECT_EQ(states.columnInt64(0), 1);
        EXPECT_EQ(states.columnText(1), "0102030405");
    });
    database.close();
    std::string bytes;
    for (const char* suffix : {"", "-wal"}) {
        std::ifstream file(databasePath().string() + suffix, std::ios::binary);
        bytes.append(std::istreambuf_iterator<char>(file), {});
    }
    EXPECT_EQ(bytes.find("secret-two"), std::string::npos);
    EXPECT_EQ(bytes.find("carol-secret"), std::string::npos);
}
