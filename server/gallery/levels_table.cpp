// The levels table's statements.
#include "server/gallery/levels_table.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "server/rules/text_rules.h"

namespace {

// levelOf reads these columns by position, 0 for l.id through 21 for l.last_finished. The LEFT
// JOIN keeps levels with no player row, such as a day's level, with a null p.name. The trailing
// space lets a WHERE clause be appended directly.
const std::string kSelect =
    "SELECT l.id, l.daily, l.level_text, l.title, l.author, p.name, l.width, l.height, l.par, l.traps, l.depth, l.plays, "
    "l.wins, l.likes, l.dislikes, l.rating, l.deviation, l.volatility, l.published, l.hidden, l.open_reports, l.last_finished "
    "FROM levels l LEFT JOIN players p ON p.id = l.author ";

// level_key is written here but never selected by kSelect. title_folded is what the list's text
// filter matches, and insertLevel fills it from the title.
const Statement kInsert{
    "level-insert",
    "INSERT INTO levels (id, daily, level_key, level_text, title, title_folded, author, width, height, par, traps, depth, "
    "rating, deviation, volatility, published) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16)"};
const Statement kById{"level-by-id", kSelect + "WHERE l.id = $1"};
const Statement kByKey{"level-by-key", kSelect + "WHERE l.level_key = $1"};
// countPlay passes $2 as 0 or 1, and last_finished is overwritten with the latest finish time.
const Statement kCountPlay{"level-count-play",
                           "UPDATE levels SET plays = plays + 1, wins = wins + $2, last_finished = $3 WHERE id = $1"};
const Statement kSetRating{"level-set-rating", "UPDATE levels SET rating = $2, deviation = $3, volatility = $4 WHERE id = $1"};
// The two values are added, not set, so a caller that turns a like into a dislike passes likes -1
// and dislikes +1.
const Statement kAddVotes{"level-add-votes", "UPDATE levels SET likes = likes + $2, dislikes = dislikes + $3 WHERE id = $1"};
const Statement kAddReport{"level-add-report", "UPDATE levels SET open_reports = open_reports + 1 WHERE id = $1"};
// Hiding or showing a level both reset open_reports to 0. RETURNING id yields a row only when the
// level exists, and setLevelHidden turns that into its bool.
const Statement kSetHidden{"level-set-hidden", "UPDATE levels SET hidden = $2, open_reports = 0 WHERE id = $1 RETURNING id"};
// The id breaks ties among levels with equal report counts, so the order is the same on every
// call.
const Statement kReported{"levels-reported", kSelect + "WHERE l.open_reports > 0 ORDER BY l.open_reports DESC, l.id"};
// These are the rows in other tables that name the level; deleteLevel runs all of them before
// kDelete removes the level's own row.
const Statement kDeleteParts[] = {
    {"level-delete-results", "DELETE FROM results WHERE level_id = $1"},
    {"level-delete-wins", "DELETE FROM best_wins WHERE level_id = $1"},
    {"level-delete-votes", "DELETE FROM votes WHERE level_id = $1"},
    {"level-delete-reports", "DELETE FROM reports WHERE level_id = $1"},
};
const Statement kDelete{"level-delete", "DELETE FROM levels WHERE id = $1 RETURNING id"};

// One sortable order: its sort= name, the levels column it sorts by, and the SQL type the cursor
// value is cast to.
struct OrderColumn {
    LevelOrder order;
    const char* name;
    const char* column;
    const char* type;
};
// Position matters here: listStatementFor builds and indexes its statements by position in this
// array, and orderColumn falls back to the first entry.
constexpr OrderColumn kOrders[] = {
    {LevelOrder::New, "new", "published", "BIGINT"},
    {LevelOrder::Plays, "plays", "plays", "BIGINT"},
    {LevelOrder::Likes, "likes", "likes", "BIGINT"},
    {LevelOrder::Rating, "rating", "rating", "DOUBLE PRECISION"},
};

// One statement for each order; every filter is a value that is null when not asked for. The text
// is matched against the folded title and author name, with ! escaping LIKE's wildcards.
Statement listStatement(const OrderColumn& order) {
    const std::string column = std::string("l.") + order.column;
    // The cursor value arrives as text and is cast to the column's type so that the comparison is
    // numeric; for Rating this gives CAST($6 AS DOUBLE PRECISION).
    const std::string after = std::string("CAST($6 AS ") + order.type + ")";
    // The cursor clause keeps only rows strictly after it in (column DESC, id DESC) order. For
    // example, a plays cursor of (10, "b") keeps every level with 9 plays or fewer, and levels
    // with exactly 10 plays only when their id sorts before "b". $1 is kReportsToHold, and $8 is
    // the row limit.
    return {std::string("levels-by-") + order.name,
            kSelect + "WHERE l.daily = 0 AND l.hidden = 0 AND l.open_reports < $1 AND p.banned = 0 "
                      "AND (CAST($2 AS TEXT) IS NULL OR l.title_folded LIKE $2 ESCAPE '!' OR p.name_folded LIKE $2 ESCAPE '!') "
                      "AND (CAST($3 AS BIGINT) IS NULL OR (l.width >= $3 AND l.height >= $3)) "
                      "AND (CAST($4 AS BIGINT) IS NULL OR (l.width <= $4 AND l.height <= $4)) "
                      "AND (CAST($5 AS TEXT) IS NULL OR l.author = $5) "
                      "AND (CAST($7 AS TEXT) IS NULL OR " + column + " < " + after + " OR (" + column + " = " + after +
                      " AND l.id < $7)) "
                      "ORDER BY " + column + " DESC, l.id DESC LIMIT $8"};
}

}  // namespace

// The match is exact and case-sensitive, so "New" returns an empty optional.
std::optional<LevelOrder> levelOrderNamed(std::string_view name) {
    for (const OrderColumn& o : kOrders)
        if (name == o.name) return o.order;
    return std::nullopt;
}

std::string levelOrderNames() {
    std::string names;
    // With the four entries this gives "new, plays, likes, rating".
    for (const OrderColumn& o : kOrders) names += (names.empty() ? "" : ", ") + std::string(o.name);
    return names;
}

bool isCursorValue(LevelOrder order, const std::string& value) {
    // Empty values, and values longer than 32 characters, are refused before any parsing.
    if (value.empty() || value.size() > 32) return false;
    char* end = nullptr;
    if (order == LevelOrder::Rating) {
        const double number = std::strtod(value.c_str(), &end);
        // strtod must consume the whole string and give a finite number, so "1.5" passes while
        // "1.5x", "inf" and "nan" fail.
        return *end == '\0' && std::isfinite(number);
    }
    // errno is cleared so that only this call's ERANGE is seen; "99999999999999999999" fails here
    // because it overflows.
    errno = 0;
    (void)std::strtoll(value.c_str(), &end, 10);
    // The character check refuses forms that strtoll would otherwise accept, such as leading
    // spaces or a "+" sign; "-" alone fails because strtoll stops at its first character.
    return *end == '\0' && errno == 0 && value.find_first_not_of("-0123456789") == std::string::npos;
}

namespace {

// A value that is not found falls back to the first entry, New.
const OrderColumn& orderColumn(LevelOrder order) {
    for (const OrderColumn& o : kOrders)
        if (o.order == order) return o;
    return kOrders[0];
}

// The statements are built once, on the first call. The index is the entry's offset in kOrders, so
// the four statements must stay in kOrders' order and count.
const Statement& listStatementFor(LevelOrder order) {
    static const std::array<Statement, 4> statements = {listStatement(kOrders[0]), listStatement(kOrders[1]),
                                                        listStatement(kOrders[2]), listStatement(kOrders[3])};
    return statements[static_cast<std::size_t>(&orderColumn(order) - kOrders)];
}

// Every index here must follow kSelect's column list.
LevelRecord levelOf(const Row& row) {
    LevelRecord level;
    level.id = row.text(0);
    // Flags are stored as integers; any nonzero value reads as true.
    level.daily = row.integer(1) != 0;
    level.text = row.text(2);
    level.title = row.text(3);
    // The author and the author's name are empty for a level with no player row.
    level.author = row.optionalText(4);
    level.authorName = row.optionalText(5);
    level.width = row.integer(6);
    level.height = row.integer(7);
    level.par = row.integer(8);
    level.traps = row.optionalInteger(9);
    level.depth = row.text(10);
    level.plays = row.integer(11);
    level.wins = row.integer(12);
    level.likes = row.integer(13);
    level.dislikes = row.integer(14);
    level.rating = {row.real(15), row.real(16), row.real(17)};
    level.published = row.integer(18);
    level.hidden = row.integer(19) != 0;
    level.openReports = row.integer(20);
    level.lastFinished = row.integer(21);
    return level;
}

// Only the first row is used; an empty optional means no level matched.
std::optional<LevelRecord> oneLevel(Transaction& transaction, const Statement& statement, const std::string& value) {
    auto row = transaction.first(statement, {value});
    if (!row) return std::nullopt;
    return levelOf(*row);
}

// An absent filter becomes SQL NULL, which the list statement's "CAST(... ) IS NULL OR" clauses
// take as "not asked for".
SqlValue orNull(const std::optional<std::string>& value) { return value ? SqlValue(*value) : SqlValue(nullptr); }
SqlValue orNull(const std::optional<std::int64_t>& value) { return value ? SqlValue(*value) : SqlValue(nullptr); }

// The text as a LIKE pattern that finds it anywhere, its wildcards taken literally.
std::string containsPattern(const std::string& text) {
    // A "!" goes before each %, _ or ! of the folded text, and the pattern is wrapped in %; a
    // folded text of 5%_! becomes %5!%!_!!%.
    std::string pattern = "%";
    for (char c : folded(text)) {
        if (c == '%' || c == '_' || c == '!') pattern += '!';
        pattern += c;
    }
    return pattern + "%";
}

}  // namespace

void insertLevel(Transaction& transaction, const LevelRecord& level, const std::string& key) {
    // daily is written as 0 or 1. title_folded is computed here so that the list filter can match
    // it without folding at query time.
    transaction.run(kInsert, {level.id, std::int64_t{level.daily ? 1 : 0}, key, level.text, level.title, folded(level.title),
                              orNull(level.author), level.width, level.height, level.par, orNull(level.traps), level.depth,
                              level.rating.rating, level.rating.deviation, level.rating.volatility, level.published});
}

std::optional<LevelRecord> levelById(Transaction& transaction, const std::string& id) { return oneLevel(transaction, kById, id); }

std::optional<LevelRecord> levelByKey(Transaction& transaction, const std::string& key) {
    return oneLevel(transaction, kByKey, key);
}

void countPlay(Transaction& transaction, const std::string& id, bool won, std::int64_t finished) {
    // won adds 1 or 0 to the wins count.
    transaction.run(kCountPlay, {id, std::int64_t{won ? 1 : 0}, finished});
}

void setLevelRating(Transaction& transaction, const std::string& id, const Rating& rating) {
    transaction.run(kSetRating, {id, rating.rating, rating.deviation, rating.volatility});
}

void addVotes(Transaction& transaction, const std::string& id, std::int64_t likes, std::int64_t dislikes) {
    transaction.run(kAddVotes, {id, likes, dislikes});
}

void addOpenReport(Transaction& transaction, const std::string& id) { transaction.run(kAddReport, {id}); }

bool setLevelHidden(Transaction& transaction, const std::string& id, bool hidden) {
    // The result is true only when a level with this id existed.
    return !transaction.run(kSetHidden, {id, std::int64_t{hidden ? 1 : 0}}).empty();
}

bool deleteLevel(Transaction& transaction, const std::string& id) {
    // Each dependent delete runs even when it removes nothing; the result reports only whether the
    // level's own row existed.
    for (const Statement& part : kDeleteParts) transaction.run(part, {id});
    return !transaction.run(kDelete, {id}).empty();
}

// The result has no limit: every level with open reports is returned.
std::vector<LevelRecord> reportedLevels(Transaction& transaction) {
    std::vector<LevelRecord> levels;
    for (const Row& row : transaction.run(kReported)) levels.push_back(levelOf(row));
    return levels;
}

std::vector<LevelRecord> listLevels(Transaction& transaction, const LevelQuery& query) {
    // Only the text filter becomes a LIKE pattern; the author filter is compared for exact
    // equality.
    const std::optional<std::string> pattern = query.text ? std::optional(containsPattern(*query.text)) : std::nullopt;
    // The cursor's value and id both become NULL when no cursor is given, which turns off the
    // cursor clause.
    const SqlValue afterValue = query.after ? SqlValue(query.after->value) : SqlValue(nullptr);
    const SqlValue afterId = query.after ? SqlValue(query.after->id) : SqlValue(nullptr);
    std::vector<LevelRecord> levels;
    // One row more than the limit is asked for, so that the caller can tell whether there is a
    // next page: a limit of 20 asks for 21.
    for (const Row& row : transaction.run(listStatementFor(query.order),
                                          {kReportsToHold, orNull(pattern), orNull(query.minSide), orNull(query.maxSide),
                                           orNull(query.author), afterValue, afterId, query.limit + 1}))
        levels.push_back(levelOf(row));
    return levels;
}

ListCursor cursorAfter(const LevelRecord& level, LevelOrder order) {
    // The value comes from the order's own column: plays, likes, the rating through realText, or,
    // for New and any other order, the published time.
    switch (order) {
        case LevelOrder::Plays: return {std::to_string(level.plays), level.id};
        case LevelOrder::Likes: return {std::to_string(level.likes), level.id};
        case LevelOrder::Rating: return {realText(level.rating.rating), level.id};
        default: return {std::to_string(level.published), level.id};
    }
}
