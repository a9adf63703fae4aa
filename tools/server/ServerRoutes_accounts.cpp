// Accounts: registration, the two logins, logout, password resets, the
// platform id and friends, and the colour and avatar updates. A request
// names its account by its auth key, given to its device; an unknown or
// empty key, or another device's, is "NotLoggedIn".

#include "tools/server/ServerAccounts.h"
#include "tools/server/ServerRoutes.h"

#include "service/ServiceReply.h"

#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

constexpr size_t cMaxAvatarBytes = 128;
// A platform account has at most 2000 friends: the list the client sends is
// bounded above that, each id up to 20 digits and a comma.
constexpr size_t cMaxFriends = 4000;
constexpr size_t cMaxFriendsListBytes = cMaxFriends * 21;

ServerReply xml(std::string_view root, std::string_view text = {}) {
    return {200, xmlReply(root, {}, text)};
}

// The login's answer: a new auth key for the request's device and
// everything the client keeps.
ServerReply loginSuccess(RouteContext& context, ServerAccounts& accounts,
                         const ServerAccount& account) {
    const std::string authKey = accounts.newAuthKey(account.mId, context.field("device"));
    return {200, xmlReply("LoginSuccess", {{"r", std::to_string(account.mId)},
                                           {"n", account.mNickname},
                                           {"a", authKey},
                                           {"home", std::to_string(account.mHomeColor)},
                                           {"away", std::to_string(account.mAwayColor)},
                                           {"avatar", account.mAvatar},
                                           {"t", std::to_string(serverClock(context.database))}})};
}

// A colour update: the field as a decimal index of 0 or more.
RouteHandler colorUpdate(const char* field, const char* column) {
    return forAccount([field, column](RouteContext& context, ServerAccounts& accounts,
                                      const ServerAccount& account) {
        int32_t color = 0;
        if (!parseDecimal(context.field(field), color) || color < 0)
            return errorReply("InvalidColor");
        accounts.setColumn(account.mId, column, std::to_string(color));
        return xml("Success");
    });
}

bool allDigits(std::string_view text) {
    return !text.empty() && text.size() <= 20 &&
           text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The ids of a friends list ("id,id,...,"), each once in the order it first
// stands; false for a list over cMaxFriends ids or cMaxFriendsListBytes, or
// with an id that is no platform id.
bool friendIds(std::string_view list, std::vector<std::string>& ids) {
    if (list.size() > cMaxFriendsListBytes)
        return false;
    std::unordered_set<std::string_view> seen;
    while (!list.empty()) {
        const size_t comma = list.find(',');
        const std::string_view id = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        if (id.empty())
            continue;
        if (!allDigits(id))
            return false;
        if (seen.insert(id).second)
            ids.emplace_back(id);
        if (ids.size() > cMaxFriends)
            return false;
    }
    return true;
}

} // namespace

RouteHandler forAccount(AccountHandler handler) {
    return [handler = std::move(handler)](RouteContext& context) {
        ServerAccounts accounts(context.database);
        const std::optional<ServerAccount> account =
            accounts.byAuthKey(context.field("authKey"), context.field("device"));
        if (!account)
            return errorReply("NotLoggedIn");
        return handler(context, accounts, *account);
    };
}

void addAccountRoutes(ServerRoutes& routes) {
    routes["Accounts/registerWithNickname"] = [](RouteContext& context) {
        ServerAccounts accounts(context.database);
        const std::string device = context.field("reqDevice");
        if (!validDevice(device))
            return xml("RegisterError", "InvalidDevice");
        ServerAccount account;
        account.mLogin = context.field("reqUsername");
        account.mPassword = context.field("password");
        account.mNickname = context.field("nickname");
        const AccountRefusal refusal = accounts.create(
            account, context.password != nullptr ? context.password->mNewHash : std::string());
        if (refusal != AccountRefusal::None)
            return xml("RegisterError", refusalText(refusal));
        return ServerReply{
            200, xmlReply("RegisterSuccess", {{"a", accounts.newAuthKey(account.mId, device)}})};
    };
    routes["Accounts/login"] = [](RouteContext& context) {
        if (!validDevice(context.field("device")))
            return xml("LoginError", "InvalidDevice");
        ServerAccounts accounts(context.database);
        const std::optional<ServerAccount> account = accounts.byLogin(context.field("username"));
        // One answer for an unknown name and a wrong password. The check
        // made before the transaction holds while the hash is the same.
        const bool matches =
            account && (context.password != nullptr && context.password->mStored == account->mPassword
                            ? context.password->mMatches
                            : passwordMatches(account->mPassword, context.field("password")));
        if (!matches)
            return xml("LoginError", "InvalidPassword");
        return loginSuccess(context, accounts, *account);
    };
    routes["Accounts/loginWithAuthKey"] = [](RouteContext& context) {
        ServerAccounts accounts(context.database);
        const std::optional<ServerAccount> account =
            accounts.byAuthKey(context.field("authKey"), context.field("device"));
        if (!account)
            return xml("LoginError", "NotLoggedIn");
        return loginSuccess(context, accounts, *account);
    };
    routes["Accounts/logout"] =
        forAccount([](RouteContext& context, ServerAccounts& accounts, const ServerAccount&) {
            // Only this device's login ends.
            accounts.endAuthKey(context.field("authKey"));
            return xml("Success");
        });
    routes["Accounts/requestPasswordReset"] = [](RouteContext& context) {
        // No mail is sent: the loopback server only tells a known name.
        ServerAccounts accounts(context.database);
        if (!accounts.byLogin(context.field("email")))
            return xml("RegisterError", "InvalidUsername");
        return xml("RegisterSuccess");
    };
    routes["Accounts/requestPasswordResetByLogin"] = forAccount(
        [](RouteContext& context, ServerAccounts& accounts, const ServerAccount& account) {
            if (!validPassword(context.field("newpassword")))
                return xml("RegisterError", "InvalidPassword");
            // The hash is made before the transaction, for a key known then;
            // never here, where it would hold up every other player.
            if (context.password == nullptr || context.password->mNewHash.empty())
                return errorReply("NotLoggedIn");
            accounts.setPasswordHash(account.mId, context.password->mNewHash);
            return xml("RegisterSuccess");
        });
    routes["Accounts/registerSteam"] = forAccount(
        [](RouteContext& context, ServerAccounts& accounts, const ServerAccount& account) {
            const std::string steamId = context.field("steamID");
            if (!allDigits(steamId))
                return xml("RegisterError", "InvalidSteamID");
            // An id stays with the account that holds it.
            const std::optional<ServerAccount> holder = accounts.bySteamId(steamId);
            if (holder && holder->mId != account.mId)
                return xml("RegisterError", "SteamIDInUse");
            accounts.bindSteamId(account.mId, steamId);
            return xml("RegisterSuccess");
        });
    // Plain text: "<Success>" then, for each listed id, the nickname of the
    // account bound to it or "!", each followed by a comma, then
    // "</Success>". An id listed again is answered once, where it first
    // stands. The ids are looked up in one query; the reply is written after
    // the transaction.
    routes["Accounts/getSteamFriends"] =
        forAccount([](RouteContext& context, ServerAccounts& accounts, const ServerAccount&) {
            std::vector<std::string> ids;
            if (!friendIds(context.field("list"), ids))
                return errorReply("InvalidList");
            std::map<std::string, std::string, std::less<>> names =
                accounts.nicknamesBySteamId(ids);
            ServerReply reply;
            reply.contentType = "text/plain";
            reply.finish = [ids = std::move(ids), names = std::move(names)](ServerReply& done) {
                done.body = "<Success>";
                for (const std::string& id : ids) {
                    const auto name = names.find(id);
                    done.body += name != names.end() ? name->second : std::string("!");
                    done.body += ',';
                }
                done.body += "</Success>";
            };
            return reply;
        });
    routes["Accounts/updatePlayerHomeColorByBrassmoorID"] = colorUpdate("homeColor", "home_color");
    routes["Accounts/updatePlayerAwayColorByBrassmoorID"] = colorUpdate("awayColor", "away_color");
    routes["Accounts/updatePlayerAvatarByBrassmoorID"] = forAccount(
        [](RouteContext& context, ServerAccounts& accounts, const ServerAccount& account) {
            const std::string avatar = context.field("avatar");
            if (avatar.empty() || avatar.size() > cMaxAvatarBytes)
                return errorReply("InvalidAvatar");
            accounts.setColumn(account.mId, "avatar", avatar);
            return xml("Success");
        });
}
