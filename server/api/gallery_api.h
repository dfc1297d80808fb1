// The gallery's API: every route, and the answers for a database that is away or a fault of ours.
#pragma once

#include "server/api/api_types.h"
#include "server/api/router.h"
#include "server/api/services.h"

// The database may come back: clients are asked to try again after this long.
inline constexpr std::chrono::seconds kRetryAfterUnavailable{5};

class GalleryApi {
public:
    explicit GalleryApi(Services& services);

    // The answer to a request under /api/: 503 with Retry-After while the database cannot be
    // reached, 500 for a fault of the server's own (logged, and not told to the client).
    ApiResponse handle(ApiRequest& request);

private:
    Services& services_;
    Router router_;
};
