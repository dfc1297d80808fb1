// Reading the list's query.
#include "server/api/list_query.h"

#include <charconv>

#include "server/api/handlers.h"
#include "server/protocol/base64url.h"
#include "server/rules/level_figures.h"

namespace {

// An id is made of newId's letters and digits, or a day's "daily-YYYY-MM-DD".
bool looksLikeId(const std::string& text) {
    // Accepts 1 to 32 characters of lowercase letters, digits and hyphens. Uppercase letters,
    // spaces and longer text are refused.
    return !text.empty() && text.size() <= 32 && text.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") == std::string::npos;
}

}  // namespace

std::optional<std::string> queryValue(const ApiRequest& request, const char* name) {
    std::optional<std::string> value;
    for (const auto& [key, text] : request.query) {
        if (key != name) continue;
        // A parameter given twice is refused even when both values are the same, so
        // `limit=5&limit=5` is a 400.
        if (value) throw ApiError(400, std::string(name) + "= is given more than once");
        value = text;
    }
    return value;
}

std::optional<std::int64_t> queryNumber(const ApiRequest& request, const char* name, std::int64_t least, std::int64_t most) {
    const std::optional<std::string> text = queryValue(request, name);
    if (!text) return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    // The whole text must be consumed, so "12abc", " 5" and "+5" are refused. A number too large
    // for int64 sets `error` and is refused too.
    if (error != std::errc() || end != text->data() + text->size() || value < least || value > most)
        throw ApiError(400, std::string(name) + "= takes a whole number from " + std::to_string(least) + " to " + std::to_string(most));
    return value;
}

// The cursor is the sort value and the id joined by a space. An id that passes `looksLikeId` holds
// no space.
std::string cursorText(const ListCursor& cursor) { return base64urlEncode(cursor.value + " " + cursor.id); }

std::optional<ListCursor> cursorFromText(const std::string& text, LevelOrder order) {
    const std::optional<std::string> bytes = base64urlDecode(text);
    if (!bytes) return std::nullopt;
    // Splits at the first space, so everything after it is taken as the id.
    const std::size_t space = bytes->find(' ');
    if (space == std::string::npos) return std::nullopt;
    ListCursor cursor{bytes->substr(0, space), bytes->substr(space + 1)};
    // A cursor from another sort fails `isCursorValue` for this order and is refused like a forged
    // one.
    if (!isCursorValue(order, cursor.value) || !looksLikeId(cursor.id)) return std::nullopt;
    return cursor;
}

LevelQuery levelQueryOf(const ApiRequest& request) {
    LevelQuery query;
    if (auto sort = queryValue(request, "sort")) {
        const auto order = levelOrderNamed(*sort);
        if (!order) throw ApiError(400, "sort= takes " + levelOrderNames() + ", not \"" + *sort + "\"");
        query.order = *order;
    }
    // An empty `q=` means no search, so the search's one-character minimum never refuses it.
    if (auto text = queryValue(request, "q"); text && !text->empty()) query.text = checkedText(*text, kSearchText);
    // Each side bound is checked on its own. A `min_side` above `max_side` is not refused here.
    query.minSide = queryNumber(request, "min_side", 1, kGalleryMaxSide);
    query.maxSide = queryNumber(request, "max_side", 1, kGalleryMaxSide);
    if (auto author = queryValue(request, "author")) {
        if (!looksLikeId(*author)) throw ApiError(400, "author= takes a player's id");
        query.author = *author;
    }
    if (auto cursor = queryValue(request, "cursor")) {
        // The cursor is checked against `query.order`, so `sort` must be read before it.
        query.after = cursorFromText(*cursor, query.order);
        if (!query.after) throw ApiError(400, "cursor= takes the \"next\" of an earlier page of the same sort");
    }
    // An absent `limit` gives the default page. An out-of-range one is a 400, not a clamp.
    query.limit = queryNumber(request, "limit", 1, kMaxPage).value_or(kDefaultPage);
    return query;
}
