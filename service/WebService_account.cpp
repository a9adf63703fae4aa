// Accounts and login: the server clock, the two logins, logout, account
// creation, password resets and the platform account and friends.

#include "service/WebService.h"

#include "service/BSecureStorage.h"
#include "service/ServerRequest.h"
#include "service/ServiceReply.h"

#include "rules/seams/SceneServices.h"

#include <string_view>

// The offset is the server's seconds minus the local clock's, so requestTime can add it back: a
// reply of t=1000 read when the clock shows 990 stores 10. A missing "root" element or an
// unreadable "t" leaves the old offset in place.
int WebService::getTime() {
    ServerRequest request(endpointUrl(Endpoint::GetTime));
    const PerformedRequest performed(request);
    int32_t serverTime = 0;
    if (!performed.reply.rootIs("root") ||
        !replyAttributeDecimal(*performed.reply.root(), "t", serverTime))
        return cReplyOther;
    setServerTimeOffset(static_cast<int32_t>(serverTime - clockSeconds()));
    return cReplySuccess;
}

void WebService::setStoredUsername(std::string_view value) {
    store().setStoredUsername(value);
}

void WebService::setStoredPassword(std::string_view value) {
    store().setStoredPassword(value);
}

// Unlike the other signed requests, this form carries no "authKey", and its "h" is taken over the
// user name and password rather than over the device id and the key.
int WebService::login() {
    const RequestStamp stamp = this->stamp(Endpoint::Login);
    const std::string username = store().getStoredUsername();
    const std::string password = store().getStoredPassword();
    ServerRequest request(stamp.mUrl);
    request.addFormString("username", username);
    request.addFormString("password", password);
    request.addFormString("device", stamp.mDeviceId);
    stamp.addSignature(request, username, password);
    return finishLogin(request);
}

int WebService::loginWithAuthKey() {
    // The stored key must be set before stamp() is taken, because the stamp copies mAuthKey;
    // stamping first would sign with the key already in memory.
    setAuthKey(store().getStoredAuthKey());
    const RequestStamp stamp = this->stamp(Endpoint::LoginWithAuthKey);
    ServerRequest request(stamp.mUrl);
    stamp.addIdentity(request);
    stamp.addSignature(request);
    return finishLogin(request);
}

int WebService::finishLogin(ServerRequest& request) {
    const PerformedRequest performed(request);
    const ServiceReply& reply = performed.reply;
    // Delivery is checked first, so a missing reply gives the no-reply code rather than the code
    // for an unexpected reply.
    if (!reply.delivered())
        return cReplyNoReply;
    if (reply.rootIs("LoginSuccess"))
        return parseLoginSuccess(*reply.root());
    if (reply.rootIs("LoginError"))
        return cReplyError;
    return cReplyOther;
}

// Each attribute is committed as soon as it reads. If "home" fails, for example, the nickname and
// the auth key (in memory and in the store's map) are already replaced, yet mLoggedIn stays
// unchanged.
int WebService::parseLoginSuccess(const XmlNode& root) {
    int64_t accountId = 0;
    if (!replyAttributeDecimal(root, "r", accountId))
        return cReplyOther;
    {
        const std::lock_guard lock(mIdentityMutex);
        mAccountId = accountId;
    }
    std::string text;
    if (!xmlAttrString(&root, "n", text))
        return cReplyOther;
    setNickname(text);
    if (!xmlAttrString(&root, "a", text))
        return cReplyOther;
    setAuthKey(text);
    // The map only: the bridge saves the store after the login.
    store().setStoredAuthKey(text);

    // Member pointers let one loop handle both colours. The member is written under mIdentityMutex
    // because workers read the colours, and the preference is set after the lock is released.
    const struct {
        const char* attribute;
        const char* preference;
        int32_t WebService::*member;
    } colors[] = {{"home", "LocalPlayerHomeColor", &WebService::mLocalHomeColor},
                  {"away", "LocalPlayerAwayColor", &WebService::mLocalAwayColor}};
    for (const auto& color : colors) {
        int32_t index = 0;
        if (!replyAttributeDecimal(root, color.attribute, index))
            return cReplyOther;
        {
            const std::lock_guard lock(mIdentityMutex);
            this->*color.member = index;
        }
        store().prefSetInt(index, color.preference);
    }

    if (!xmlAttrString(&root, "avatar", text))
        return cReplyOther;
    setLocalAvatar(text);
    int32_t serverTime = 0;
    if (!replyAttributeDecimal(root, "t", serverTime))
        return cReplyOther;
    setServerTimeOffset(static_cast<int32_t>(serverTime - clockSeconds()));

    // The ended mark is cleared before the login is marked as holding, so a mark left by the
    // previous login does not carry over to this one.
    mLoginEnded = false;
    mLoggedIn = true;
    sceneServices().updateCivLeaderboards();
    return cReplySuccess;
}

bool WebService::logout() {
    const RequestStamp stamp = this->stamp(Endpoint::Logout);
    ServerRequest request(stamp.mUrl);
    stamp.addIdentity(request);
    stamp.addSignature(request);
    const PerformedRequest performed(request);
    // This runs before the "Success" test, so a "NotLoggedIn" answer marks the login ended for the
    // shell to handle and does not clear it here.
    noteReply(stamp, performed.reply.root());
    if (!performed.reply.rootIs("Success"))
        return false;
    forgetEndedLogin();
    return true;
}

void WebService::forgetEndedLogin() {
    {
        // Both flags and the identity are cleared under one lock, so noteReply never sees
        // mLoggedIn set alongside an emptied key. The store is updated after the lock is released.
        const std::lock_guard lock(mIdentityMutex);
        mLoggedIn = false;
        mLoginEnded = false;
        mAuthKey.clear();
        mNickname.clear();
    }
    store().setStoredAuthKey("");
}

void WebService::noteReply(const RequestStamp& stamp, const XmlNode* root) {
    // Only an "Error" element whose text is "NotLoggedIn" counts; any other reply, or no reply at
    // all, leaves the mark alone.
    if (root == nullptr || !xmlNameEquals(root, "Error") || !xmlValueEquals(root, "NotLoggedIn"))
        return;
    const std::lock_guard lock(mIdentityMutex);
    // A request signed before a later login, or after a logout, speaks of
    // no login that holds.
    if (mLoggedIn && !stamp.mAuthKey.empty() && stamp.mAuthKey == mAuthKey)
        mLoginEnded = true;
}

int WebService::registerWithNickname(const std::string& username, const std::string& password,
                                     const std::string& nickname) {
    // This request is unsigned. It sends "ver" but no "t" or "h", and the user name and device go
    // under the names "reqUsername" and "reqDevice".
    const RequestStamp stamp = this->stamp(Endpoint::RegisterWithNickname);
    ServerRequest request(stamp.mUrl);
    request.addFormString("reqUsername", username);
    request.addFormString("password", password);
    request.addFormString("nickname", nickname);
    request.addFormString("reqDevice", stamp.mDeviceId);
    request.addFormInt("ver", stamp.mVersion);
    const PerformedRequest performed(request);
    const ServiceReply& reply = performed.reply;
    if (!reply.delivered())
        return cReplyNoReply;
    if (reply.rootIs("RegisterSuccess")) {
        const char* authKey = reply.attribute("a");
        if (authKey == nullptr)
            return 2;
        // In memory only: the login that follows stores its own key.
        setAuthKey(authKey);
        return 0;
    }
    if (!reply.rootIs("RegisterError"))
        return 1;
    const struct {
        const char* text;
        int code;
    } errors[] = {{"InvalidUsername", 2}, {"InvalidPassword", 3},  {"Invalid_Password", 3},
                  {"InvalidNickname", 4}, {"Invalid_Nickname", 4}, {"DuplicateNickname", 5},
                  {"DuplicateUser", 6}};
    // The first text that matches decides the code; both spellings of an error map to the same
    // code, so "Invalid_Password" gives 3 just as "InvalidPassword" does.
    for (const auto& error : errors)
        if (reply.rootTextIs(error.text))
            return error.code;
    return 1;
}

int WebService::requestPasswordReset() {
    const RequestStamp stamp = this->stamp(Endpoint::RequestPasswordReset);
    ServerRequest request(stamp.mUrl);
    // The stored user name is sent as "email".
    request.addFormString("email", store().getStoredUsername());
    request.addFormInt("ver", stamp.mVersion);
    const PerformedRequest performed(request);
    return performed.reply.result("RegisterSuccess", {0, 2, 2, 1});
}

int WebService::requestPasswordResetByLogin(const std::string& newPassword) {
    const RequestStamp stamp = this->stamp(Endpoint::RequestPasswordResetByLogin);
    ServerRequest request(stamp.mUrl);
    stamp.addSignedField(request, "newpassword", newPassword);
    const PerformedRequest performed(request);
    const ServiceReply& reply = performed.reply;
    noteReply(stamp, reply.root());
    // This is tested before result() so that a refused new password shares code 1 with a missing
    // reply.
    if (reply.rootIs("RegisterError") && reply.rootTextIs("InvalidPassword"))
        return 1;
    return reply.result("RegisterSuccess", {0, 2, 2, 1});
}

int WebService::registerSteam(const std::string& steamId) {
    const RequestStamp stamp = this->stamp(Endpoint::RegisterSteam);
    ServerRequest request(stamp.mUrl);
    stamp.addSignedField(request, "steamID", steamId);
    const PerformedRequest performed(request);
    noteReply(stamp, performed.reply.root());
    return performed.reply.result("RegisterSuccess", {0, 1, 1, 1});
}

int WebService::getSteamFriends(const std::vector<int64_t>& steamIds) {
    if (steamIds.empty())
        return 0;
    // The flag is set as soon as a non-empty list is asked for, even if the request then gets no
    // reply.
    mSteamFriendsRequested = true;
    std::string list;
    for (const int64_t id : steamIds)
        list += std::to_string(static_cast<uint64_t>(id)) + ",";

    const RequestStamp stamp = this->stamp(Endpoint::GetSteamFriends);
    ServerRequest request(stamp.mUrl);
    request.addFormString("list", list);
    stamp.addIdentity(request);
    stamp.addSignature(request);
    if (!request())
        return 1;
    // A plain-text reply: "<Success>" then one piece per id, each followed by
    // a comma, then the closing tag as the last piece.
    const std::string text = request.getResponseString();
    constexpr std::string_view cSuccess = "<Success>";
    const size_t start = text.find(cSuccess);
    if (start == std::string::npos)
        return 1;
    std::vector<std::string_view> pieces;
    std::string_view rest = std::string_view(text).substr(start + cSuccess.size());
    // Empty pieces are dropped, and any text before "<Success>" is ignored. For two ids,
    // "<Success>Ann,!,</Success>" yields "Ann", "!" and "</Success>", which is three pieces: two
    // ids plus one.
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        const std::string_view piece = rest.substr(0, comma);
        if (!piece.empty())
            pieces.push_back(piece);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    // When the count does not match, nothing is stored, but the request still counts as answered.
    if (pieces.size() != steamIds.size() + 1)
        return 0;
    for (size_t i = 0; i < steamIds.size(); ++i)
        if (pieces[i] != "!")
            mSteamFriends[steamIds[i]] = std::string(pieces[i]);
    return 0;
}

bool WebService::findSteamFriend(std::string& out, int64_t steamId) const {
    // mSteamFriends is read without any lock and only through this lookup.
    const auto found = mSteamFriends.find(steamId);
    if (found == mSteamFriends.end())
        return false;
    out = found->second;
    return true;
}
