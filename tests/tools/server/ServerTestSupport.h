#pragma once

// A fresh temporary folder per test, and seed files written into it.

#include "tools/server/LoopbackServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

class ServerFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        mFolder = std::filesystem::temp_directory_path() /
                  ("tarnwick-server-" + std::to_string(getpid()) + "-" + info->name());
        std::filesystem::remove_all(mFolder);
        std::filesystem::create_directories(mFolder);
    }
    void TearDown() override { std::filesystem::remove_all(mFolder); }

    std::filesystem::path writeSeed(const std::string& name, const std::string& text) {
        const std::filesystem::path file = mFolder / name;
        std::ofstream(file) << text;
        return file;
    }
    // A server on this folder's database, seeded with the seed text; null
    // (with a failure) when it does not start.
    std::unique_ptr<LoopbackServer> startSeededServer(const std::string& seed) {
        LoopbackServerOptions options;
        options.startWithoutContent = true;
        options.database = mFolder / "server.sqlite3";
        options.seed = writeSeed("seed.xml", seed);
        auto server = std::make_unique<LoopbackServer>(options);
        if (!server->start()) {
            ADD_FAILURE() << server->error();
            return nullptr;
        }
        return server;
    }
    static unsigned modeOf(const std::filesystem::path& file) {
        struct stat info {};
        return stat(file.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
    }

    std::filesystem::path mFolder;
};

// Options of a server for tests of the framing and the routes, which may
// run in a process without game content (states then go unchecked).
inline LoopbackServerOptions withoutContent() {
    LoopbackServerOptions options;
    options.startWithoutContent = true;
    return options;
}

inline std::string clockSeed(int64_t offset) {
    return "<ServerSeed><Setting name=\"clockOffset\" value=\"" + std::to_string(offset) +
           "\"/></ServerSeed>";
}

// Alice and Bob, each with the password "pw", and their game 1 with Alice to
// move on a 5-byte state.
inline const std::string cAliceAndBobSeed =
    "<ServerSeed>"
    "<Account login='alice' password='pw' nickname='Alice'/>"
    "<Account login='bob' password='pw' nickname='Bob'/>"
    "<Game id='1' created='2026-03-01 10:00:00' creator='Alice' turnPlayer='Alice' "
    "state='c3RhcnQ='>"
    "<Player name='Alice' civ='orcs'/><Player name='Bob' civ='humans'/>"
    "</Game></ServerSeed>";
