// Routes of the API: a method and a path pattern with {…} parts to a handler; 404 for a path no
// route has, 405 with Allow for a method the path does not take.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "server/api/api_types.h"

class Router {
public:
    using Handler = std::function<ApiResponse(ApiRequest&)>;

    // `pattern` such as "/api/v1/levels/{}/results": each {} matches one path segment.
    void add(const std::string& method, const std::string& pattern, Handler handler);

    // The handler's answer; 404 or 405 when none takes the request; 204 with Allow for OPTIONS on a
    // path some route takes. A handler's ApiError becomes its error answer.
    ApiResponse dispatch(ApiRequest& request) const;

private:
    struct Route {
        std::string method;
        std::vector<std::string> segments;  // "{}" for a part that takes any one segment
        Handler handler;
    };
    static bool matches(const Route& route, const std::vector<std::string>& segments, std::vector<std::string>& values);

    std::vector<Route> routes_;
};

// The path's segments between slashes; an empty one (as in "a//b" or a trailing slash) kept empty.
std::vector<std::string> pathSegments(const std::string& path);
