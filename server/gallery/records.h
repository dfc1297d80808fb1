// The gallery's records as its tables hold them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "server/rating/glicko2.h"

struct PlayerRecord {
    std::string id;
    std::string name;
    Rating rating = kStartingRating;
    bool banned = false;
};

struct LevelRecord {
    std::string id;
    bool daily = false;         // a day's level, made by the server
    std::string text;           // the level file
    std::string title;
    std::optional<std::string> author;      // the publishing player; none for a day's level
    std::optional<std::string> authorName;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t par = 0;
    std::optional<std::int64_t> traps;
    std::string depth = "{}";   // the depth figures, a JSON object
    std::int64_t plays = 0;
    std::int64_t wins = 0;
    std::int64_t likes = 0;
    std::int64_t dislikes = 0;
    Rating rating = kStartingRating;
    std::int64_t published = 0;  // milliseconds since 1970 UTC
    bool hidden = false;         // by a moderator
    std::int64_t openReports = 0;
    std::int64_t lastFinished = 0;  // when its latest result was finished
};

// A player's best win at a level: a row of its leaderboard.
struct BestWin {
    std::string player;
    std::string name;
    std::int64_t turns = 0;
    std::int64_t finished = 0;
    bool hints = false;
    bool undo = false;
};

// A level reported by this many players since a moderator last looked leaves the lists until one
// looks again.
inline constexpr std::int64_t kReportsToHold = 3;
