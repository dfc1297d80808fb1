// A request to the gallery's API and its answer, as the HTTP layer hands them over and takes them
// back: nothing here knows HTTP's library.
#pragma once

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "analysis/level_json.h"

struct ApiRequest {
    std::string method;  // "GET", "POST" ...
    std::string path;    // decoded, without the query
    std::vector<std::pair<std::string, std::string>> query;  // decoded, in order
    std::string body;
    std::optional<std::string> authorization;   // the Authorization header
    std::optional<std::string> idempotencyKey;  // the Idempotency-Key header
    std::string clientAddress;                  // after the trusted proxy's word
    std::vector<std::string> pathValues;        // what the route's {…} parts matched, filled by the router
};

struct ApiResponse {
    int status = 200;
    Json body;  // null for no body
    std::vector<std::pair<std::string, std::string>> headers;
};

// A request refused: its status and the sentence of its {"error": …} body; 429 and 503 say when to
// try again.
class ApiError : public std::runtime_error {
public:
    ApiError(int status, const std::string& sentence, std::optional<std::chrono::seconds> retryAfter = std::nullopt)
        : std::runtime_error(sentence), status_(status), retryAfter_(retryAfter) {}
    int status() const { return status_; }
    std::optional<std::chrono::seconds> retryAfter() const { return retryAfter_; }

private:
    int status_;
    std::optional<std::chrono::seconds> retryAfter_;
};

// {"error": sentence} with the status, and Retry-After when given.
ApiResponse errorResponse(int status, const std::string& sentence, std::optional<std::chrono::seconds> retryAfter = std::nullopt);
