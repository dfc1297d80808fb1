// Who a request comes from: the player its "Authorization: Bearer TOKEN" names.
#pragma once

#include <optional>

#include "server/api/api_types.h"
#include "server/api/services.h"
#include "server/gallery/records.h"

// The player, or ApiError 401 for no token or one not known here, 403 for a banned player.
PlayerRecord authenticate(Services& services, const ApiRequest& request);

// The same for a request that may come from no one: nothing without the header, but a token that
// is sent must be good.
std::optional<PlayerRecord> authenticateIfSent(Services& services, const ApiRequest& request);
