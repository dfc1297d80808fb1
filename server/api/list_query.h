// The query of GET /api/v1/levels and GET …/leaderboard: sort, search, sizes, author, pages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "server/api/api_types.h"
#include "server/gallery/levels_table.h"
#include "server/rules/text_rules.h"

inline constexpr std::int64_t kDefaultPage = 20;
inline constexpr std::int64_t kMaxPage = 100;
inline constexpr std::int64_t kDefaultLeaderboard = 10;
// A search is at most as long as the longest title.
inline constexpr TextBounds kSearchText{"the search", 1, 60};

// The list's query, or ApiError 400 for a parameter given twice or outside what it takes.
LevelQuery levelQueryOf(const ApiRequest& request);

// A parameter's value; ApiError 400 when it is given twice.
std::optional<std::string> queryValue(const ApiRequest& request, const char* name);
// A whole number parameter from `least` to `most`, or ApiError 400.
std::optional<std::int64_t> queryNumber(const ApiRequest& request, const char* name, std::int64_t least, std::int64_t most);

// The opaque text of next= and cursor=, and back.
std::string cursorText(const ListCursor& cursor);
std::optional<ListCursor> cursorFromText(const std::string& text, LevelOrder order);
