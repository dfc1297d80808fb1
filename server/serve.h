// Running the gallery: the database opened and migrated, the API on HTTP until SIGINT or SIGTERM.
#pragma once

#include "server/server_options.h"

// The exit status: 0 after a stop asked for, 1 when the database or the address cannot be had.
int serveGallery(const ServeOptions& options);

// The same for an admin command.
int runAdmin(const AdminOptions& options);
