// The daily level: made by the server with the site's own rule, kept once made, and its results
// taken while its date is today somewhere.
#include <variant>

#include "analysis/daily_level.h"
#include "server/api/answers.h"
#include "server/api/handlers.h"
#include "server/gallery/levels_table.h"
#include "server/rules/daily_window.h"
#include "server/rules/level_figures.h"

namespace {

// pathValues[0] is what the route's {} matched. A text that readDailyDate cannot take becomes a
// 400 carrying its own fault sentence.
DailyDate dateOf(const ApiRequest& request) {
    auto date = readDailyDate(request.pathValues.at(0));
    if (auto* fault = std::get_if<std::string>(&date)) throw ApiError(400, *fault);
    return std::get<DailyDate>(date);
}

std::optional<LevelRecord> madeLevel(Services& services, const std::string& id) {
    std::optional<LevelRecord> level;
    services.database.read([&](Transaction& transaction) { level = levelById(transaction, id); });
    return level;
}

LevelRecord recordOf(DailyDate date, const DailyLevel& daily, const ProvenLevel& proven, std::int64_t now) {
    LevelRecord level = provenRecord(proven, now);
    level.id = dailyLevelId(date);
    level.daily = true;
    level.text = daily.text;  // byte for byte what the site makes for the day
    level.title = "Daily level " + dailyDateText(date);
    return level;
}

// The day's level, made and kept at its first request.
LevelRecord dailyLevelOf(Services& services, const ApiRequest& request, DailyDate date) {
    // The first check runs without the lock, so a day already made costs one read. The check is
    // repeated under dailyMaking because another request may have made the level while this one
    // waited.
    const std::string id = dailyLevelId(date);
    if (auto made = madeLevel(services, id)) return *made;
    const std::lock_guard making(services.dailyMaking);
    if (auto made = madeLevel(services, id)) return *made;
    // The allowance is charged only to a request that is about to make the level, after both
    // checks found none.
    takeAllowance(services, LimitedAction::NewDailyLevel, "", request.clientAddress);
    const auto daily = dailyLevel(date);
    // A day's level that cannot be made or proven is the server's own fault, so it is a 500 rather
    // than a 400.
    if (const auto* fault = std::get_if<std::string>(&daily)) throw ApiError(500, *fault);
    const auto& level = std::get<DailyLevel>(daily);
    auto proven = proveLevel(level.text);
    if (const auto* refusal = std::get_if<std::string>(&proven)) throw ApiError(500, "the day's level is refused: " + *refusal);
    const LevelRecord record = recordOf(date, level, std::get<ProvenLevel>(proven), services.nowMs());
    services.database.write([&](Transaction& transaction) {
        // Checked once more inside the write, so a level stored in the meantime by a writer
        // outside this lock is not inserted twice.
        if (!levelById(transaction, id)) insertLevel(transaction, record, "daily " + dailyDateText(date));
    });
    // Read back so the answer is the stored record, the same one every later request gets.
    return *madeLevel(services, id);
}

}  // namespace

ApiResponse showDaily(Services& services, ApiRequest& request) {
    const DailyDate date = dateOf(request);
    Json answer = levelAnswer(dailyLevelOf(services, request, date));
    answer["date"] = dailyDateText(date);
    return ApiResponse{200, answer, {}};
}

ApiResponse postDailyResult(Services& services, ApiRequest& request) {
    const DailyDate date = dateOf(request);
    const std::string day = dailyDateText(date);
    // The day's state is checked before the level is looked up or made, so a result for a day not
    // yet open or already closed never makes its level.
    switch (dayStateAt(date, services.clock())) {
        case DayState::NotYet: throw ApiError(409, day + " is not yet today anywhere on Earth: its level takes results from then");
        case DayState::Closed: throw ApiError(409, day + " is over everywhere on Earth: its level takes no more results");
        case DayState::Open: break;
    }
    return postResult(services, request, dailyLevelOf(services, request, date).id);
}

ApiResponse showDailyLeaderboard(Services& services, ApiRequest& request) {
    const DailyDate date = dateOf(request);
    // There is no day-state check here: a leaderboard may be asked for any date readDailyDate
    // accepts, and asking makes that day's level if it is not made yet.
    return showLeaderboard(services, request, dailyLevelOf(services, request, date).id);
}
