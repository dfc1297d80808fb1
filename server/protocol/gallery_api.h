// The gallery's API as its server and its clients both know it: where it lives, its headers and the
// sizes it refuses.
#pragma once

#include <cstddef>
#include <string_view>

inline constexpr std::string_view kApiRoot = "/api/v1";

// A write names its player with "Authorization: Bearer TOKEN", and may name itself with
// "Idempotency-Key: ID" so that a retry is answered as the first try was.
inline constexpr std::string_view kBearerPrefix = "Bearer ";
inline constexpr const char* kIdempotencyHeader = "Idempotency-Key";

// A body over this many bytes gets 413 without being read whole.
inline constexpr std::size_t kMaxBodyBytes = std::size_t{2} << 20;
