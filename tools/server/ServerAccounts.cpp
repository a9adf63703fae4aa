/*
 * Validates account fields, hashes and checks passwords with salted PBKDF2-HMAC-SHA256, and stores
 * accounts, auth keys and Steam ids in the accounts and auth_keys tables. preparePassword does a
 * request's hashing ahead, with only short reads in transactions of their own, and create then
 * takes the prepared hash instead of hashing again. A stored hash is text of the form
 * scheme$iterations$salt$digest, written by hashPassword and read back by passwordMatches.
 */
#include "tools/server/ServerAccounts.h"

#include <nettle/pbkdf2.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <algorithm>
#include <charconv>

namespace {

bool printable(std::string_view text) {
    // Control characters are refused; bytes above 127 (UTF-8) pass.
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

// The hash's cost: about 30 ms of one core here.
constexpr int cPasswordIterations = 100000;
constexpr size_t cSaltBytes = 16;
constexpr size_t cDigestBytes = 32;
constexpr std::string_view cHashScheme = "pbkdf2-sha256";

// Two lowercase hex digits per byte, high nibble first: 16 bytes give 32 characters.
std::string hexText(const unsigned char* bytes, size_t count) {
    static constexpr char cDigits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        text += cDigits[bytes[i] >> 4];
        text += cDigits[bytes[i] & 15];
    }
    return text;
}

// A failure throws ServerDatabaseError rather than going on with unfilled bytes; what names the
// purpose in the message.
void randomBytes(unsigned char* bytes, size_t count, const char* what) {
    if (RAND_bytes(bytes, static_cast<int>(count)) != 1)
        throw ServerDatabaseError(std::string("no random bytes for ") + what);
}

// PBKDF2-HMAC-SHA256 of password over salt. Nettle's keeps its hash states
// on the stack: libcrypto's allocates and frees a context every iteration,
// which costs a hundred times as much under AddressSanitizer (a second a
// hash, where every login and every account made hashes once).
std::string derive(std::string_view password, std::string_view salt, int iterations) {
    unsigned char digest[cDigestBytes];
    pbkdf2_hmac_sha256(password.size(), reinterpret_cast<const uint8_t*>(password.data()),
                       static_cast<unsigned>(iterations), salt.size(),
                       reinterpret_cast<const uint8_t*>(salt.data()), sizeof digest, digest);
    return hexText(digest, sizeof digest);
}

constexpr const char* cColumns =
    "id, login, password, nickname, home_color, away_color, avatar, steam_id";

// Reads by index in the order of cColumns, so the two must change together.
ServerAccount readAccount(const SqlStatement& row) {
    ServerAccount account;
    account.mId = row.columnInt64(0);
    account.mLogin = row.columnText(1);
    account.mPassword = row.columnText(2);
    account.mNickname = row.columnText(3);
    account.mHomeColor = row.columnInt64(4);
    account.mAwayColor = row.columnInt64(5);
    account.mAvatar = row.columnText(6);
    account.mSteamId = row.columnText(7);
    return account;
}

} // namespace

// None, and any value outside the cases, gives an empty text.
const char* refusalText(AccountRefusal refusal) {
    switch (refusal) {
    case AccountRefusal::InvalidUsername:
        return "InvalidUsername";
    case AccountRefusal::InvalidPassword:
        return "InvalidPassword";
    case AccountRefusal::InvalidNickname:
        return "InvalidNickname";
    case AccountRefusal::DuplicateUser:
        return "DuplicateUser";
    case AccountRefusal::DuplicateNickname:
        return "DuplicateNickname";
    case AccountRefusal::None:
        break;
    }
    return "";
}

// At most 254 bytes, with no control character and no space. The bound is in bytes, so a
// multi-byte UTF-8 character counts as several.
bool validLogin(std::string_view login) {
    return !login.empty() && login.size() <= 254 && printable(login) &&
           login.find(' ') == std::string_view::npos;
}

// Only the length is checked, 1 to 128 bytes, so control characters are allowed here.
bool validPassword(std::string_view password) {
    return !password.empty() && password.size() <= 128;
}

// Unlike the others, an empty device passes.
bool validDevice(std::string_view device) {
    return device.size() <= 128 && printable(device);
}

// Besides the bounds, the characters , < > & | are refused, and so is the text "!" alone.
bool validNickname(std::string_view nickname) {
    return !nickname.empty() && nickname.size() <= 32 && printable(nickname) &&
           nickname.find_first_of(",<>&|") == std::string_view::npos && nickname != "!";
}

// The derivation uses the salt's 32-character hex text, not the raw bytes, and passwordMatches
// feeds the stored salt text the same way.
std::string hashPassword(std::string_view password) {
    unsigned char salt[cSaltBytes];
    randomBytes(salt, sizeof salt, "a password's salt");
    const std::string saltText = hexText(salt, sizeof salt);
    return std::string(cHashScheme) + "$" + std::to_string(cPasswordIterations) + "$" + saltText +
           "$" + derive(password, saltText, cPasswordIterations);
}

bool passwordMatches(std::string_view stored, std::string_view password) {
    // scheme$iterations$salt$digest
    std::string_view fields[4];
    for (std::string_view& field : fields) {
        const size_t end = stored.find('$');
        field = stored.substr(0, end);
        stored = end == std::string_view::npos ? std::string_view() : stored.substr(end + 1);
    }
    int iterations = 0;
    const std::string_view count = fields[1];
    // Fails without hashing if a field is missing, a fifth field is left over, the digest is not
    // 64 characters, or the count has other characters or lies outside 1 to 1,000,000. The cap
    // bounds what a stored count can make one check cost.
    if (fields[0] != cHashScheme || !stored.empty() || fields[3].size() != cDigestBytes * 2 ||
        std::from_chars(count.data(), count.data() + count.size(), iterations).ptr !=
            count.data() + count.size() ||
        iterations < 1 || iterations > 10 * cPasswordIterations)
        return false;
    const std::string digest = derive(password, fields[2], iterations);
    // CRYPTO_memcmp takes the same time wherever the texts first differ. Both texts are 64
    // characters here.
    return CRYPTO_memcmp(digest.data(), fields[3].data(), digest.size()) == 0;
}

void hashStoredPasswords(ServerDatabase& database) {
    // All rows are read before any is updated, so no update runs while the SELECT is still
    // stepping over the same table. Each stored text is hashed as the password itself.
    std::vector<std::pair<int64_t, std::string>> plain;
    SqlStatement query = database.prepare("SELECT id, password FROM accounts");
    while (query.step())
        plain.emplace_back(query.columnInt64(0), query.columnText(1));
    for (const auto& [id, password] : plain)
        ServerAccounts(database).setPasswordHash(id, hashPassword(password));
}

PreparedPassword preparePassword(const ReceivedRequest& request, ServerDatabase& database,
                                 const std::function<bool()>& mayChange) {
    PreparedPassword prepared;
    const auto field = [&request](std::string_view name) {
        const std::string* value = request.field(name);
        return value != nullptr ? *value : std::string();
    };
    if (request.path == "/Accounts/login") {
        const std::string login = field("username");
        // Only the read is in the transaction; the slow hash below runs after it has ended.
        database.transaction([&] {
            if (const std::optional<ServerAccount> account = ServerAccounts(database).byLogin(login))
                prepared.mStored = account->mPassword;
        });
        // An unknown name costs the same as a wrong password.
        static const std::string cNoAccount = hashPassword("no account");
        const bool matches =
            passwordMatches(prepared.mStored.empty() ? cNoAccount : prepared.mStored,
                            field("password"));
        // An unknown name leaves mStored empty, so a password that happens to match cNoAccount
        // still fails. cNoAccount is static and is hashed once, on the first login.
        prepared.mMatches = matches && !prepared.mStored.empty();
    } else if (request.path == "/Accounts/registerWithNickname") {
        // An invalid password is not hashed; create then refuses it with InvalidPassword before
        // any hash would be needed.
        if (validPassword(field("password")))
            prepared.mNewHash = hashPassword(field("password"));
    } else if (request.path == "/Accounts/requestPasswordResetByLogin") {
        // Who asks is known first, with a short read: a made-up key costs
        // no hash.
        const std::string key = field("authKey");
        const std::string device = field("device");
        bool known = false;
        database.transaction(
            [&] { known = ServerAccounts(database).byAuthKey(key, device).has_value(); });
        // mayChange is asked only for a known key and a valid new password, so a made-up key or a
        // bad password takes no token. A refusal sets mPaced and leaves mNewHash empty.
        if (known && validPassword(field("newpassword"))) {
            if (mayChange())
                prepared.mNewHash = hashPassword(field("newpassword"));
            else
                prepared.mPaced = true;
        }
    }
    return prepared;
}

// The first refusal found is returned, and nothing is written until every check passes.
AccountRefusal ServerAccounts::create(ServerAccount& account, std::string_view newHash) {
    if (!validLogin(account.mLogin))
        return AccountRefusal::InvalidUsername;
    if (!validPassword(account.mPassword))
        return AccountRefusal::InvalidPassword;
    if (!validNickname(account.mNickname))
        return AccountRefusal::InvalidNickname;
    if (byLogin(account.mLogin))
        return AccountRefusal::DuplicateUser;
    if (byNickname(account.mNickname))
        return AccountRefusal::DuplicateNickname;
    // An empty newHash means none was prepared, so the password is hashed here instead.
    account.mPassword = newHash.empty() ? hashPassword(account.mPassword) : std::string(newHash);
    SqlStatement insert = mDatabase.prepare(
        "INSERT INTO accounts (login, password, nickname, home_color, away_color, avatar, "
        "steam_id) VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING id");
    insert.bind(1, account.mLogin)
        .bind(2, account.mPassword)
        .bind(3, account.mNickname)
        .bind(4, account.mHomeColor)
        .bind(5, account.mAwayColor)
        .bind(6, account.mAvatar)
        .bind(7, "");
    insert.step();
    account.mId = insert.columnInt64(0);
    if (!account.mSteamId.empty())
        bindSteamId(account.mId, account.mSteamId);
    return AccountRefusal::None;
}

std::optional<ServerAccount> ServerAccounts::findBy(std::string_view column,
                                                    std::string_view value) {
    // An empty value never matches, so accounts whose steam_id was cleared to '' are never found
    // by it.
    if (value.empty())
        return std::nullopt;
    SqlStatement query = mDatabase.prepare(std::string("SELECT ") + cColumns +
                                           " FROM accounts WHERE " + std::string(column) + " = ?");
    query.bind(1, value);
    if (!query.step())
        return std::nullopt;
    return readAccount(query);
}

std::optional<ServerAccount> ServerAccounts::byLogin(std::string_view login) {
    return findBy("login", login);
}

std::optional<ServerAccount> ServerAccounts::byNickname(std::string_view nickname) {
    return findBy("nickname", nickname);
}

std::optional<ServerAccount> ServerAccounts::byAuthKey(std::string_view authKey,
                                                      std::string_view device) {
    if (authKey.empty())
        return std::nullopt;
    // A key stored without a device matches any device text; a key with a device matches only that
    // text.
    SqlStatement query = mDatabase.prepare(
        std::string("SELECT ") + cColumns +
        " FROM auth_keys JOIN accounts ON accounts.id = auth_keys.account_id"
        " WHERE auth_keys.auth_key = ? AND (auth_keys.device IS NULL OR auth_keys.device = ?)");
    query.bind(1, authKey).bind(2, device);
    if (!query.step())
        return std::nullopt;
    return readAccount(query);
}

std::optional<ServerAccount> ServerAccounts::bySteamId(std::string_view steamId) {
    return findBy("steam_id", steamId);
}

std::map<std::string, std::string, std::less<>>
ServerAccounts::nicknamesBySteamId(const std::vector<std::string>& steamIds) {
    std::map<std::string, std::string, std::less<>> names;
    // A few hundred ids a statement.
    constexpr size_t cBatch = 500;
    // Up to 500 placeholders per statement, so 1200 ids run as 500, 500 and 200; an empty list
    // runs no query and gives an empty map.
    for (size_t first = 0; first < steamIds.size(); first += cBatch) {
        const size_t count = std::min(cBatch, steamIds.size() - first);
        std::string sql = "SELECT steam_id, nickname FROM accounts WHERE steam_id IN (?";
        for (size_t i = 1; i < count; ++i)
            sql += ",?";
        sql += ')';
        SqlStatement query = mDatabase.prepare(sql);
        for (size_t i = 0; i < count; ++i)
            query.bind(static_cast<int>(i + 1), steamIds[first + i]);
        while (query.step())
            names.emplace(query.columnText(0), query.columnText(1));
    }
    return names;
}

std::string ServerAccounts::newAuthKey(int64_t id, std::string_view device) {
    unsigned char bytes[16];
    randomBytes(bytes, sizeof bytes, "an auth key");
    const std::string key = hexText(bytes, sizeof bytes);
    // A new login replaces the key for the same device text, and it also replaces any key stored
    // without a device.
    mDatabase
        .prepare("DELETE FROM auth_keys WHERE account_id = ? AND (device IS NULL OR device = ?)")
        .bind(1, id)
        .bind(2, device)
        .step();
    mDatabase.prepare("INSERT INTO auth_keys (auth_key, account_id, device) VALUES (?, ?, ?)")
        .bind(1, key)
        .bind(2, id)
        .bind(3, device)
        .step();
    // The devices logged in longest ago give way, so that made-up device
    // texts cannot grow an account's keys without bound.
    mDatabase
        .prepare("DELETE FROM auth_keys WHERE account_id = ? AND rowid NOT IN (SELECT rowid "
                 "FROM auth_keys WHERE account_id = ? ORDER BY rowid DESC LIMIT ?)")
        .bind(1, id)
        .bind(2, id)
        .bind(3, int64_t{cMaxDevices})
        .step();
    return key;
}

void ServerAccounts::endAuthKey(std::string_view authKey) {
    mDatabase.prepare("DELETE FROM auth_keys WHERE auth_key = ?").bind(1, authKey).step();
}

void ServerAccounts::setPasswordHash(int64_t id, std::string_view hash) {
    setColumn(id, "password", hash);
}

void ServerAccounts::bindSteamId(int64_t id, std::string_view steamId) {
    // Clearing the id on every account first keeps each Steam id on at most one account.
    mDatabase.prepare("UPDATE accounts SET steam_id = '' WHERE steam_id = ?")
        .bind(1, steamId)
        .step();
    setColumn(id, "steam_id", steamId);
}

void ServerAccounts::setColumn(int64_t id, std::string_view column, std::string_view value) {
    // column is joined into the statement text; only value and id are bound.
    mDatabase.prepare("UPDATE accounts SET " + std::string(column) + " = ? WHERE id = ?")
        .bind(1, value)
        .bind(2, id)
        .step();
}
