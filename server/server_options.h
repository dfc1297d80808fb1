// corvel-server's command line: serving the gallery, or a moderator's admin command.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "server/admin/admin_commands.h"
#include "server/http/http_server.h"
#include "server/limits/rate_limits.h"

// An SQLite file in the working folder unless --db says otherwise.
inline constexpr const char* kDefaultDatabase = "gallery.sqlite";

struct ServeOptions {
    std::string database = kDefaultDatabase;
    HttpSettings http;
    LimitSettings limits;
};

struct AdminOptions {
    std::string database = kDefaultDatabase;
    AdminCommand command;
};

// What to do, or the exit status of a command line that asked for help, a version or was wrong
// (having said so).
using ParsedCommandLine = std::variant<ServeOptions, AdminOptions, int>;
ParsedCommandLine parseCommandLine(int argc, char** argv);

// "HOST:PORT" or "[IPV6]:PORT" to the host and port, or why not.
std::variant<std::pair<std::string, int>, std::string> parseListen(const std::string& text);
