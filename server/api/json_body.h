// A request's JSON body, read with care: bounded nesting, an object at the top, fields of the
// right type, strings that are UTF-8 (the JSON reader insists) and whose controls are refused where
// they are read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "server/api/api_types.h"

// The API's bodies are flat objects; anything nested deeper is refused before it is read.
inline constexpr std::size_t kMaxJsonDepth = 8;

// The body as a JSON object, or ApiError 400 saying why not.
Json parseBody(std::string_view body);

// A field of the body: ApiError 400 when it is missing (if required) or of another type.
std::optional<std::string> stringField(const Json& body, const char* name, bool required);
std::optional<bool> flagField(const Json& body, const char* name);
// A whole number from `least` to `most`: 1.0 or "1" are refused.
std::optional<std::int64_t> integerField(const Json& body, const char* name, std::int64_t least, std::int64_t most,
                                         bool required);

// How deep the text's arrays and objects nest, counting no further than `limit` + 1.
std::size_t nestingDepth(std::string_view text, std::size_t limit);
