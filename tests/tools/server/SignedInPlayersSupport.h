#pragma once

// A server on the sample content seeded with accounts whose password is
// "pw", each logged in through the service's client, and the games it
// stores.

#include "ServerBotTestSupport.h"
#include "ServerTestSupport.h"
#include "ServiceClientSupport.h"

#include "tools/server/LoopbackServer.h"
#include "tools/server/ServerGames.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>

class SignedInPlayersTest : public ServerFolderTest {
protected:
    // Starts the server with the seed and logs each login in.
    void startSignedIn(const std::string& seed, std::initializer_list<const char*> logins) {
        ASSERT_TRUE(loadSampleContent());
        mServer = startSeededServer(seed);
        ASSERT_NE(mServer, nullptr);
        for (const char* name : logins) {
            mClients.emplace(name, ServiceClient(mServer->baseUrl()));
            ASSERT_TRUE(mClients.at(name).login(name, "pw"));
        }
    }
    const ServiceClient& as(const std::string& name) const { return mClients.at(name); }
    std::optional<ServerGame> stored(int64_t id) {
        std::optional<ServerGame> game;
        mServer->database().transaction([&] { game = ServerGames(mServer->database()).find(id); });
        return game;
    }

    std::unique_ptr<LoopbackServer> mServer;
    std::map<std::string, ServiceClient> mClients;
};
