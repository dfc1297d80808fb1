// Matching a request to its route.
#include "server/api/router.h"

ApiResponse errorResponse(int status, const std::string& sentence, std::optional<std::chrono::seconds> retryAfter) {
    ApiResponse response{status, Json{{"error", sentence}}, {}};
    // The header is never under one second: a wait that rounds to 0 is sent as 1.
    if (retryAfter) response.headers.emplace_back("Retry-After", std::to_string(std::max<std::int64_t>(1, retryAfter->count())));
    return response;
}

std::vector<std::string> pathSegments(const std::string& path) {
    std::vector<std::string> segments;
    std::size_t start = path.starts_with('/') ? 1 : 0;
    for (;;) {
        const std::size_t slash = path.find('/', start);
        // On the last segment `slash` is npos, so `slash - start` is huge and `substr` takes the
        // rest. For example, "/api/v1/levels/" gives "api", "v1", "levels" and "".
        segments.push_back(path.substr(start, slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return segments;
}

void Router::add(const std::string& method, const std::string& pattern, Handler handler) {
    routes_.push_back({method, pathSegments(pattern), std::move(handler)});
}

bool Router::matches(const Route& route, const std::vector<std::string>& segments, std::vector<std::string>& values) {
    if (route.segments.size() != segments.size()) return false;
    // Cleared on every call, so values captured by a route that failed part-way do not carry over
    // to the next one.
    values.clear();
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (route.segments[i] == "{}") {
            // An empty segment never fills `{}`, so "/api/v1/levels//results" matches no route
            // with a part there.
            if (segments[i].empty()) return false;
            values.push_back(segments[i]);
        } else if (route.segments[i] != segments[i]) {
            return false;
        }
    }
    return true;
}

ApiResponse Router::dispatch(ApiRequest& request) const {
    const std::vector<std::string> segments = pathSegments(request.path);
    std::string allowed;
    std::vector<std::string> values;
    for (const Route& route : routes_) {
        if (!matches(route, segments, values)) continue;
        // A HEAD request is taken by a GET route on the same path.
        const bool head = request.method == "HEAD" && route.method == "GET";
        if (route.method == request.method || head) {
            request.pathValues = values;
            try {
                // Routes are tried in the order they were added, and the first whose path and
                // method both match answers.
                return route.handler(request);
            } catch (const ApiError& error) {
                return errorResponse(error.status(), error.what(), error.retryAfter());
            }
        }
        // Collects the methods of routes whose path matched but whose method did not, for the
        // Allow header.
        allowed += (allowed.empty() ? "" : ", ") + route.method;
    }
    // An empty list means no route took the path at all, so the answer is 404 rather than 405.
    if (allowed.empty()) return errorResponse(404, "there is nothing at " + request.path);
    allowed += ", OPTIONS";
    // OPTIONS gets 204 with Allow only when no route registered for OPTIONS on this path took it
    // first.
    if (request.method == "OPTIONS") return ApiResponse{204, nullptr, {{"Allow", allowed}}};
    ApiResponse refused = errorResponse(405, request.method + " is not taken here: " + request.path + " takes " + allowed);
    refused.headers.emplace_back("Allow", allowed);
    return refused;
}
