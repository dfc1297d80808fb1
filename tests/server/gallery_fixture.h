// The gallery's HTTP suites: each runs against the real server on SQLite and on PostgreSQL.
#pragma once

#include <map>
#include <memory>

#include "tests/server/gallery_server.h"

// One server per engine for the whole test program: tests keep apart by making their own players
// and levels. All of them come from one address, so its limits are off here (the limits' own tests
// start servers of their own).
class GalleryTest : public testing::TestWithParam<Engine> {
protected:
    static GalleryServer& sharedServer(Engine engine) {
        static std::map<Engine, std::unique_ptr<GalleryServer>> servers;
        auto& server = servers[engine];
        if (!server) {
            std::vector<std::string> options;
            for (const char* action : {"players", "publish", "results", "votes", "reports", "daily-levels"})
                options.insert(options.end(), {"--limit", std::string(action) + "-per-address=0/hour"});
            server = std::make_unique<GalleryServer>(engine, options);
        }
        return *server;
    }
    GalleryServer& server() { return sharedServer(GetParam()); }
};

#define CORVEL_ON_BOTH_ENGINES(Suite) \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, testing::Values(Engine::Sqlite, Engine::Postgres), engineTestName)
