// The routes of /api/v1.
#include "server/api/gallery_api.h"

#include "server/api/handlers.h"
#include "server/api/server_log.h"
#include "server/protocol/gallery_api.h"

namespace {

const Statement kHealth{"health", "SELECT 1"};

// Runs a trivial query through a real read transaction, so an ok answer means the database has
// just answered a query. The engine's name comes back with it.
ApiResponse health(Services& services) {
    services.database.read([](Transaction& transaction) { transaction.run(kHealth); });
    return ApiResponse{200, Json{{"status", "ok"}, {"engine", services.database.engine()}}, {}};
}

}  // namespace

GalleryApi::GalleryApi(Services& services) : services_(services) {
    const std::string root(kApiRoot);
    // on captures root by reference only while the constructor runs. The stored lambda keeps this
    // and the handler pointer by value, and every handler gets the shared services_.
    const auto on = [&](const char* method, const std::string& path, ApiResponse (*handler)(Services&, ApiRequest&)) {
        router_.add(method, root + path, [this, handler](ApiRequest& request) { return handler(services_, request); });
    };
    // Health and the two per-level routes are added directly because their functions do not fit
    // on's (Services&, ApiRequest&) form. Health takes no request, and the other two take the id
    // from pathValues[0].
    router_.add("GET", root + "/health", [this](ApiRequest&) { return health(services_); });
    on("POST", "/players", createPlayer);
    on("GET", "/players/{}", showPlayer);
    on("POST", "/levels", publishLevel);
    on("GET", "/levels", listLevels);
    on("GET", "/levels/{}", showLevel);
    on("DELETE", "/levels/{}", deleteLevel);
    router_.add("POST", root + "/levels/{}/results",
                [this](ApiRequest& request) { return postResult(services_, request, request.pathValues.at(0)); });
    router_.add("GET", root + "/levels/{}/leaderboard",
                [this](ApiRequest& request) { return showLeaderboard(services_, request, request.pathValues.at(0)); });
    on("PUT", "/levels/{}/vote", putVote);
    on("POST", "/levels/{}/reports", postReport);
    on("GET", "/daily/{}", showDaily);
    on("POST", "/daily/{}/results", postDailyResult);
    on("GET", "/daily/{}/leaderboard", showDailyLeaderboard);
}

// DatabaseUnavailable is caught before the general std::exception, so an unreachable database
// answers 503 with Retry-After rather than 500.
ApiResponse GalleryApi::handle(ApiRequest& request) {
    try {
        return router_.dispatch(request);
    } catch (const DatabaseUnavailable& error) {
        logLine(std::string("database unavailable: ") + error.what());
        return errorResponse(503, "the gallery's database cannot be reached now: try again shortly", kRetryAfterUnavailable);
    } catch (const std::exception& error) {
        // The fault's text goes only to the log, with the method and path; the client gets a fixed
        // sentence.
        logLine(request.method + " " + request.path + " failed: " + error.what());
        return errorResponse(500, "the gallery failed to answer this request");
    }
}
