// The API's handlers, one job a file: players, levels, results and leaderboards, votes and reports,
// the daily level.
#pragma once

#include <string>

#include "server/api/api_types.h"
#include "server/api/services.h"
#include "server/gallery/records.h"
#include "server/rules/level_figures.h"
#include "server/rules/text_rules.h"
#include "server/storage/database.h"

ApiResponse createPlayer(Services& services, ApiRequest& request);
ApiResponse showPlayer(Services& services, ApiRequest& request);

ApiResponse publishLevel(Services& services, ApiRequest& request);
ApiResponse listLevels(Services& services, ApiRequest& request);
ApiResponse showLevel(Services& services, ApiRequest& request);
ApiResponse deleteLevel(Services& services, ApiRequest& request);

// A result for the level of that id (a gallery level or a day's).
ApiResponse postResult(Services& services, ApiRequest& request, const std::string& id);
ApiResponse showLeaderboard(Services& services, ApiRequest& request, const std::string& id);

ApiResponse putVote(Services& services, ApiRequest& request);
ApiResponse postReport(Services& services, ApiRequest& request);

ApiResponse showDaily(Services& services, ApiRequest& request);
ApiResponse postDailyResult(Services& services, ApiRequest& request);
ApiResponse showDailyLeaderboard(Services& services, ApiRequest& request);

// What the handlers share.

// The text trimmed and within its bounds, or ApiError 400 saying why not.
std::string checkedText(const std::string& text, const TextBounds& bounds);
// The level of that id as players may see it: ApiError 404 when there is none or a moderator hid it.
LevelRecord visibleLevel(Transaction& transaction, const std::string& id);
// A record of a proven level with its figures and its file, published now; its id, title and
// author are the caller's to give.
LevelRecord provenRecord(const ProvenLevel& proven, std::int64_t now);
