#pragma once

// The loopback server's accounts: login name, password, nickname, account id,
// both colours, the avatar value and the bound platform id; and the auth keys
// of their logins, one per device (the "device" text every login and signed
// request carry): a login ends the earlier key of its device only, a logout
// the key it presents. A key given before keys were per device stands for
// any device until the account's next login or logout. The password is kept as a
// salted, slow hash (PBKDF2 with SHA-256), compared in constant time; the
// hashing is done before the request's transaction, so that it holds up no
// other player. Login names and nicknames are unique ignoring ASCII case.
// Callers run inside a database transaction.

#include "tools/server/ServerDatabase.h"
#include "tools/server/ServerRoutes.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ServerAccount {
    int64_t mId = 0;
    std::string mLogin;
    // The password as given to create(); the stored hash once stored or read.
    std::string mPassword;
    std::string mNickname;
    int64_t mHomeColor = 0;
    int64_t mAwayColor = 0;
    std::string mAvatar = "AVATAR_COUNCIL_FREE|0";
    std::string mSteamId; // empty: none bound
};

// Why a new account is refused, with the service's error text.
enum class AccountRefusal {
    None,
    InvalidUsername,
    InvalidPassword,
    InvalidNickname,
    DuplicateUser,
    DuplicateNickname
};
const char* refusalText(AccountRefusal refusal);

// A login name of 1 to 254 printable characters without blanks.
bool validLogin(std::string_view login);
// A password of 1 to 128 bytes.
bool validPassword(std::string_view password);
// A device text of at most 128 printable bytes (the client sends a GUID;
// none at all is the device "").
bool validDevice(std::string_view device);
// A nickname of 1 to 32 printable characters, none of them ',', '<', '>',
// '&' or '|', and not "!" (the friends list's marks).
bool validNickname(std::string_view nickname);

// A stored password: "pbkdf2-sha256$iterations$salt$digest" (salt and
// digest in hex) over a fresh random salt.
std::string hashPassword(std::string_view password);
// Whether password is the one whose hash is stored, compared in constant
// time; false for a stored value that is no hash.
bool passwordMatches(std::string_view stored, std::string_view password);
// Hashes every stored password that is not yet a hash (a schema step).
void hashStoredPasswords(ServerDatabase& database);

// The slow work of a request's password, done before its transaction: the
// login's check against the hash stored for its name at that time, or the
// hash of a new password (registration, the password change).
struct PreparedPassword {
    std::string mStored; // the hash the login was checked against
    bool mMatches = false;
    std::string mNewHash;
    // A password change refused by pacing: nothing was hashed.
    bool mPaced = false;
};
// What request needs (nothing for other paths); reads the stored hash in a
// transaction of its own. A password change is hashed only when a short read
// finds its auth key and mayChange (the pacing) allows it.
PreparedPassword preparePassword(const ReceivedRequest& request, ServerDatabase& database,
                                 const std::function<bool()>& mayChange);

class ServerAccounts {
public:
    explicit ServerAccounts(ServerDatabase& database) : mDatabase(database) {}

    // Checks and stores account (its id is assigned, its password replaced
    // by the stored hash: newHash when given, made from it otherwise); None
    // when stored.
    AccountRefusal create(ServerAccount& account, std::string_view newHash = {});
    std::optional<ServerAccount> byLogin(std::string_view login);
    // Nicknames compare ignoring ASCII case.
    std::optional<ServerAccount> byNickname(std::string_view nickname);
    // The account whose login on device holds authKey; an empty key finds
    // nothing.
    std::optional<ServerAccount> byAuthKey(std::string_view authKey, std::string_view device);
    std::optional<ServerAccount> bySteamId(std::string_view steamId);
    // The nicknames of the accounts bound to those platform ids, by id.
    std::map<std::string, std::string, std::less<>>
    nicknamesBySteamId(const std::vector<std::string>& steamIds);

    // A fresh auth key for the account's login on device, stored and
    // returned; the device's earlier key (and a key of no known device)
    // ends. An account keeps the keys of its cMaxDevices latest logins.
    std::string newAuthKey(int64_t id, std::string_view device);
    // Ends one key (a logout).
    void endAuthKey(std::string_view authKey);
    static constexpr int cMaxDevices = 16;
    // Stores the hash of a new password (hashPassword).
    void setPasswordHash(int64_t id, std::string_view hash);
    // Binds steamId to the account, taking it from any other account.
    void bindSteamId(int64_t id, std::string_view steamId);
    // Column "home_color", "away_color" or "avatar".
    void setColumn(int64_t id, std::string_view column, std::string_view value);

private:
    std::optional<ServerAccount> findBy(std::string_view column, std::string_view value);
    ServerDatabase& mDatabase;
};

// A handler for the logged-in account of the request.
using AccountHandler =
    std::function<ServerReply(RouteContext&, ServerAccounts&, const ServerAccount&)>;
// The route that finds the request's account by its "authKey" on its
// "device" and runs handler; "NotLoggedIn" for an unknown or empty key, or
// one of another device.
RouteHandler forAccount(AccountHandler handler);
