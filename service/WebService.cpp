/*
 * Holds the client's endpoint table, base URLs and login identity, and stamps requests with the
 * device, auth key, time and signature. Identity fields, base URLs and endpoint versions are read
 * and written under mIdentityMutex. stamp() copies what a request needs under that lock and
 * computes the rest outside it. The process-wide instance is built before main: it starts libcurl
 * globally, builds the worker facility, game lock and secure store first, and on destruction quits
 * the workers before cleaning up libcurl.
 */
#include "service/WebService.h"

#include "service/BSecureStorage.h"
#include "service/RequestHash.h"
#include "service/ServerRequest.h"
#include "service/ServiceWorkers.h"

#include <curl/curl.h>

#include <chrono>

namespace {

struct EndpointRow {
    const char* path;
    int32_t version;
    EndpointBase base;
};

constexpr EndpointBase cServer = EndpointBase::Server;
constexpr EndpointBase cNews = EndpointBase::News;
constexpr EndpointBase cConfig = EndpointBase::Config;
constexpr EndpointBase cNone = EndpointBase::None;

// In the order of Endpoint.
constexpr EndpointRow cEndpointRows[] = {
    {"Accounts/getTime", 1, cServer},
    {"Accounts/login", 1, cServer},
    {"Accounts/loginWithAuthKey", 1, cServer},
    {"Accounts/logout", 1, cServer},
    {"Accounts/register", 1, cNone},
    {"Accounts/registerWithNickname", 1, cServer},
    {"Accounts/registerNickname", 1, cNone},
    {"Accounts/registerFacebook", 1, cNone},
    {"Accounts/registerSteam", 1, cServer},
    {"Accounts/getSteamFriends", 1, cServer},
    {"Accounts/requestPasswordReset", 1, cServer},
    {"Accounts/requestPasswordResetByLogin", 1, cServer},
    {"Accounts/requestPasswordResetByResetToken", 1, cNone},
    {"Game/createGame", 1, cServer},
    {"Game/getUserRecordByNickname", 1, cServer},
    {"Game/getGameList", 1, cServer},
    {"Game/getGameState", 1, cServer},
    {"Game/submitTurn", 2, cServer},
    {"Game/matchAccepted", 1, cServer},
    {"Game/updatePlayerStatus", 1, cServer},
    {"Game/getMyWinStatsByCiv", 1, cServer},
    {"Match/matchmake", 1, cServer},
    {"PushNotify/addUserNotificationToken", 1, cNone},
    {"Chat/getGameChats", 1, cServer},
    {"Chat/addGameChat", 1, cServer},
    {"Version/getTarnwickVersions", 1, cConfig},
    {"status.html", 1, cNone},
    {"News/getDowntimeMessage", 1, cNone},
    {"News/getTarnwickNews", 1, cNews},
    {"News/getTarnwickNewsGetLargeID", 2, cNews},
    {"News/getTarnwickGameGuide", 1, cNews},
    {"Accounts/updatePlayerHomeColorByBrassmoorID", 1, cServer},
    {"Accounts/updatePlayerAwayColorByBrassmoorID", 1, cServer},
    {"Accounts/updatePlayerAvatarByBrassmoorID", 1, cServer},
    {"Server.cfg", 1, cConfig},
};
// Each row is found by casting an Endpoint to an index, so the table needs exactly one row per
// enumerator, in the same order.
static_assert(std::size(cEndpointRows) == static_cast<size_t>(Endpoint::Count));

int64_t systemSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// baseOf returns a reference, so the None case needs an object that lives on; an endpoint with no
// base gets its path alone as its URL.
const std::string cNoBase;

} // namespace

// Built before main, so libcurl starts before any thread.
[[maybe_unused]] static WebService& gWebService = webService();

void RequestStamp::addIdentity(ServerRequest& request) const {
    request.addFormString("device", mDeviceId);
    request.addFormString("authKey", mAuthKey);
}

void RequestStamp::addSignature(ServerRequest& request) const {
    // Signs with the stamp's own device id and auth key, the same pair addIdentity sends as
    // "device" and "authKey".
    addSignature(request, mDeviceId, mAuthKey);
}

void RequestStamp::addSignature(ServerRequest& request, std::string_view first,
                                std::string_view second) const {
    std::string hash;
    // The hash covers only the two texts and the time; "ver" and any other field are added beside
    // it.
    computeRequestHash(first, second, mTime, hash);
    request.addFormInt("ver", mVersion);
    request.addFormInt("t", mTime);
    request.addFormString("h", hash);
}

void RequestStamp::addSignedField(ServerRequest& request, std::string_view name,
                                  std::string_view value) const {
    // Fields go out in the order device, authKey, the named field, then ver, t and h.
    addIdentity(request);
    request.addFormString(name, value);
    addSignature(request);
}

WebService::WebService() : mClock(&systemSeconds) {
    curl_global_init(CURL_GLOBAL_ALL);
    // mEndpoints copies the table so that setEndpointVersion can change a version at run time.
    mEndpoints.reserve(std::size(cEndpointRows));
    for (const EndpointRow& row : cEndpointRows)
        mEndpoints.push_back({row.path, row.version, row.base});
}

// Function-local statics are destroyed in reverse order of construction, so building them inside
// this constructor puts their destruction after this client's.
WebService::WebService(ProcessWide) : WebService() {
    // Built now, the worker facility, the game lock and the secure store
    // outlive this client.
    secureStorage();
    serviceWorkers();
    gameDataMutex();
    mProcessWide = true;
}

WebService::~WebService() {
    // Workers may still use libcurl and the records: they end first.
    if (mProcessWide)
        serviceWorkers().quit();
    uninstall();
    {
        const std::lock_guard<boost::recursive_mutex> lock(gameDataMutex());
        mGames.clear();
        mUnlistedGame.reset();
    }
    // libcurl's global state is cleaned up last, after the workers that own easy handles have
    // ended.
    curl_global_cleanup();
}

void WebService::setBaseUrls(std::string server, std::string news, std::string config,
                             std::string extra) {
    {
        const std::lock_guard lock(mIdentityMutex);
        mServerBaseUrl = std::move(server);
        mNewsBaseUrl = std::move(news);
        mConfigBaseUrl = std::move(config);
        mExtraBaseUrl = std::move(extra);
    }
    loadLocalSettings();
    install();
}

void WebService::install() {
    setGamesList(this);
    setLocalAvatarSource(this);
    mInstalled = true;
}

void WebService::uninstall() {
    // Only while this client is still the installed one; both were
    // installed together.
    if (!mInstalled || &gamesList() != this)
        return;
    setGamesList(nullptr);
    setLocalAvatarSource(nullptr);
    mInstalled = false;
}

std::string WebService::makeUrl(std::string_view path) const {
    const std::lock_guard lock(mIdentityMutex);
    return mServerBaseUrl + std::string(path);
}

// Callers hold mIdentityMutex and copy the result before unlocking, because setBaseUrls can
// replace these strings.
const std::string& WebService::baseOf(EndpointBase base) const {
    switch (base) {
    case EndpointBase::Server:
        return mServerBaseUrl;
    case EndpointBase::News:
        return mNewsBaseUrl;
    case EndpointBase::Config:
        return mConfigBaseUrl;
    case EndpointBase::None:
        break;
    }
    return cNoBase;
}

std::string WebService::endpointUrl(Endpoint endpoint) const {
    const std::lock_guard lock(mIdentityMutex);
    const WebServiceEndpoint& row = mEndpoints[static_cast<size_t>(endpoint)];
    // An endpoint with base None yields its path alone, such as "status.html".
    return baseOf(row.mBase) + row.mPath;
}

const WebServiceEndpoint& WebService::endpoint(Endpoint endpoint) const {
    return mEndpoints[static_cast<size_t>(endpoint)];
}

void WebService::setEndpointVersion(Endpoint endpoint, int32_t version) {
    const std::lock_guard lock(mIdentityMutex);
    mEndpoints[static_cast<size_t>(endpoint)].mVersion = version;
}

RequestStamp WebService::stamp(Endpoint endpoint) const {
    RequestStamp stamp;
    DeviceIdProvider deviceId;
    {
        const std::lock_guard lock(mIdentityMutex);
        const WebServiceEndpoint& row = mEndpoints[static_cast<size_t>(endpoint)];
        stamp.mUrl = baseOf(row.mBase) + row.mPath;
        stamp.mVersion = row.mVersion;
        stamp.mAuthKey = mAuthKey;
        // The provider is copied out so that it runs without the lock held.
        deviceId = mDeviceId;
    }
    // The device is the store's that holds the login's name, password and
    // key: a client given its own store is its own device.
    stamp.mDeviceId = deviceId ? deviceId() : store().getStoredUDID();
    // requestTime takes mIdentityMutex itself, so it is called only after the block has released
    // it.
    stamp.mTime = requestTime();
    return stamp;
}

int64_t WebService::clockSeconds() const {
    Clock clock;
    {
        const std::lock_guard lock(mIdentityMutex);
        // The clock is copied under the lock and called outside it, so a setClock running at the
        // same time does not touch this call.
        clock = mClock;
    }
    return clock();
}

int32_t WebService::requestTime() const {
    // For example, a clock of 1000 and an offset of -30 give t = 970; the offset is added in 64
    // bits before the narrowing.
    const int64_t seconds = clockSeconds();
    // "t" is 32-bit on the wire.
    return static_cast<int32_t>(seconds + serverTimeOffset());
}

std::string WebService::authKey() const {
    const std::lock_guard lock(mIdentityMutex);
    return mAuthKey;
}

std::string WebService::nickname() const {
    const std::lock_guard lock(mIdentityMutex);
    return mNickname;
}

int32_t WebService::serverTimeOffset() const {
    const std::lock_guard lock(mIdentityMutex);
    return mServerTimeOffset;
}

void WebService::setAuthKey(std::string authKey) {
    const std::lock_guard lock(mIdentityMutex);
    mAuthKey = std::move(authKey);
}

void WebService::setNickname(std::string nickname) {
    const std::lock_guard lock(mIdentityMutex);
    mNickname = std::move(nickname);
}

void WebService::setServerTimeOffset(int32_t offset) {
    const std::lock_guard lock(mIdentityMutex);
    mServerTimeOffset = offset;
}

void WebService::setClock(Clock clock) {
    const std::lock_guard lock(mIdentityMutex);
    mClock = std::move(clock);
}

void WebService::setDeviceIdProvider(DeviceIdProvider provider) {
    const std::lock_guard lock(mIdentityMutex);
    mDeviceId = std::move(provider);
}

void WebService::setSecureStorage(BSecureStorage* store) {
    mStore = store;
}

BSecureStorage& WebService::store() const {
    // Without a store set, the process-wide secure store is used.
    return mStore != nullptr ? *mStore : secureStorage();
}

WebService& webService() {
    // Built with ProcessWide, so only this instance quits the shared workers when it is destroyed.
    static WebService client{WebService::ProcessWide{}};
    return client;
}
