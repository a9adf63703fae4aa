/*
 * Builds the page's friends list from the platform's direct friends. populateFriends reads every
 * friend once into FriendListEntry values, sorts them with compareFriendsForList, asks the service
 * which friends have accounts while mSteamFriendsRequested is false, then sends one addFriendEntry
 * per entry. The two bridge functions hand back no value: one reruns populateFriends, the other
 * fills the opponent name or shows an alert.
 */
#include "shell/page/FriendsPage.h"

#include "shell/desktop/Popup.h"
#include "shell/page/PageHost.h"

#include "content/LocalizedStrings.h"
#include "platform/browser/PageText.h"
#include "platform/steam/SteamClient.h"
#include "platform/steam/SteamFriends.h"
#include "rules/core/NoCase.h"
#include "service/WebService.h"

#include <algorithm>

// Online entries come first, then names ignoring case: an online "bob" precedes an offline
// "Alice", and two offline "alice" and "Bob" keep that order.
bool compareFriendsForList(const FriendListEntry& a, const FriendListEntry& b) {
    const bool aOnline = a.mState == SteamFriends::cPersonaStateOnline;
    const bool bOnline = b.mState == SteamFriends::cPersonaStateOnline;
    if (aOnline != bOnline)
        return aOnline;
    return lessNoCase(a.mName, b.mName);
}

void populateFriends(WebService& service) {
    SteamFriends* friends = SteamClient::friends();
    if (friends == nullptr)
        return;
    // One reading of every friend: the order and the page calls agree even
    // when a name or state changes meanwhile.
    std::vector<FriendListEntry> list;
    // A count of zero or below leaves the list empty, so neither the service request nor any page
    // call follows.
    const int32_t count = friends->getFriendCount(SteamFriends::cFriendFlagImmediate);
    for (int32_t i = 0; i < count; ++i) {
        const uint64_t id = friends->getFriendByIndex(i, SteamFriends::cFriendFlagImmediate);
        const int32_t state = friends->getFriendPersonaState(id);
        list.push_back({id, state, friends->getFriendPersonaName(id)});
    }
    // std::sort is not stable, so names that match ignoring case may come in either order.
    std::sort(list.begin(), list.end(), compareFriendsForList);

    if (!service.mSteamFriendsRequested && !list.empty()) {
        std::vector<int64_t> ids;
        for (const FriendListEntry& entry : list)
            ids.push_back(static_cast<int64_t>(entry.mId));
        runUnderProgressHUD(localizedString("SteamFriendSync"),
                            [&service, &ids] { service.getSteamFriends(ids); });
    }

    // position is the entry's index after sorting, so the page gets entries numbered 0, 1, 2 in
    // list order.
    for (size_t position = 0; position < list.size(); ++position) {
        const FriendListEntry& entry = list[position];
        std::string account;
        const bool hasAccount = service.findSteamFriend(account, static_cast<int64_t>(entry.mId));
        // A JavaScript number cannot hold every 64-bit id exactly, so the id is sent as a quoted
        // decimal string.
        runInPage("addFriendEntry(" + std::to_string(position) + ", \"" +
                  escapedForPage(entry.mName) + "\", " + std::to_string(entry.mState) + ", \"" +
                  std::to_string(entry.mId) + "\", " + (hasAccount ? "1" : "0") + ");");
    }
}

BridgeResult bridgePopulateFriends(CocosV8Handler& handler, const BridgeArguments&) {
    populateFriends(handler.service());
    return std::nullopt;
}

BridgeResult bridgeSteamFriendClicked(CocosV8Handler& handler, const BridgeArguments& arguments) {
    // The first bridge argument, read as a platform id.
    const uint64_t id = arguments.platformId(0);
    std::string name;
    // The account name is escaped: a quote in it cannot break the statement.
    if (handler.service().findSteamFriend(name, static_cast<int64_t>(id)))
        runInPage("$('#CreateGameOpponentName').val('" + escapedForPage(name) +
                  "'); showTeamSelect('0', '', false);");
    else
        runInPage("locAlert('SteamFriendNotPlayingTW');");
    return std::nullopt;
}
