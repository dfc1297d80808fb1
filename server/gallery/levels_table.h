// The levels table: publishing, finding, listing in pages, counting plays and votes, moderating.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/gallery/records.h"
#include "server/storage/database.h"

// `key` is what finds the same level when it is published again.
void insertLevel(Transaction& transaction, const LevelRecord& level, const std::string& key);
std::optional<LevelRecord> levelById(Transaction& transaction, const std::string& id);
std::optional<LevelRecord> levelByKey(Transaction& transaction, const std::string& key);

// One more finished attempt, won or not, finished at `finished`.
void countPlay(Transaction& transaction, const std::string& id, bool won, std::int64_t finished);
void setLevelRating(Transaction& transaction, const std::string& id, const Rating& rating);
void addVotes(Transaction& transaction, const std::string& id, std::int64_t likes, std::int64_t dislikes);
void addOpenReport(Transaction& transaction, const std::string& id);
// Hides or shows a level; a moderator's look also clears the reports that held it.
bool setLevelHidden(Transaction& transaction, const std::string& id, bool hidden);
// Removes the level with its results, leaderboard, votes and reports; whether there was one.
bool deleteLevel(Transaction& transaction, const std::string& id);
// Levels with reports a moderator has not looked at, most reported first.
std::vector<LevelRecord> reportedLevels(Transaction& transaction);

enum class LevelOrder { New, Plays, Likes, Rating };

// "new", "plays", "likes" or "rating", as the API's sort= names them.
std::optional<LevelOrder> levelOrderNamed(std::string_view name);
// Those names, for a message that lists them.
std::string levelOrderNames();

// Where a page of a list starts: after the level with this sort value and id.
struct ListCursor {
    std::string value;  // the sort column's value, as the database writes it
    std::string id;
};
// Whether `value` is one the order's column can hold: a whole number, or a finite rating.
bool isCursorValue(LevelOrder order, const std::string& value);

struct LevelQuery {
    LevelOrder order = LevelOrder::New;
    std::optional<std::string> text;  // in titles or author names, any case
    std::optional<std::int64_t> minSide;
    std::optional<std::int64_t> maxSide;
    std::optional<std::string> author;
    std::optional<ListCursor> after;
    std::int64_t limit = 20;
};

// The levels in the lists (none hidden, held by reports, by a banned player or a day's), in the
// query's order, highest first; `limit` of them, and one more when there are more.
std::vector<LevelRecord> listLevels(Transaction& transaction, const LevelQuery& query);
// The cursor that starts the page after `level` in `order`.
ListCursor cursorAfter(const LevelRecord& level, LevelOrder order);
