// Reading corvel-server's command line with CLI11.
#include "server/server_options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <iostream>

#include "server/security/client_address.h"

namespace {

// This is the exit status for a command line that cannot be used, whether CLI11 refuses it or the
// checks after parsing do.
constexpr int kExitUsage = 2;

// Each entry becomes a subcommand under "admin", with a required positional argument when target
// is set.
struct AdminWords {
    const char* name;
    AdminAction action;
    const char* target;  // what the argument names, or nullptr for none
    const char* description;
};
constexpr AdminWords kAdminWords[] = {
    {"reported", AdminAction::Reported, nullptr, "List the levels with reports waiting, with their reasons"},
    {"hide", AdminAction::Hide, "LEVEL", "Take a level out of the lists and of reach"},
    {"unhide", AdminAction::Unhide, "LEVEL", "Show a level again and clear its reports (a moderator has looked)"},
    {"delete", AdminAction::Delete, "LEVEL", "Delete a level with its results, votes and reports"},
    {"ban", AdminAction::Ban, "PLAYER", "Stop a player's writes; their levels and wins leave the lists"},
    {"unban", AdminAction::Unban, "PLAYER", "Let a banned player write again"},
};

// The options are bound to the caller's variables, which CLI11 fills during app.parse, so those
// variables must outlive the parse. --listen and --limit are kept as raw text here;
// applyServeOptions turns them into settings afterwards.
void addServeOptions(CLI::App& app, ServeOptions& serve, std::string& listen, std::vector<std::string>& limits) {
    app.add_option("--listen", listen, "HOST:PORT to listen on ([IPV6]:PORT for IPv6; port 0 takes a free one)")
        ->default_val("127.0.0.1:8080");
    app.add_option("--db", serve.database,
                   "The database: an SQLite file (made with its schema at the first start) or a postgresql:// address")
        ->default_val(kDefaultDatabase);
    app.add_option("--site", serve.http.site, "Serve the web edition's site folder (build/web/site) beside the API")
        ->check(CLI::ExistingDirectory);
    // CLI11 checks the range itself, so 0 or 257 is a usage error before any code here runs.
    // serveGallery also opens the database with this many connections.
    app.add_option("--threads", serve.http.threads, "Worker threads, each serving one connection at a time")
        ->default_val(8)
        ->check(CLI::Range(1, 256));
    app.add_option("--trusted-proxy", serve.http.trustedProxies,
                   "An address of a reverse proxy whose X-Forwarded-For is believed (its last address); may be repeated")
        ->check([](const std::string& text) { return isAddress(text) ? std::string() : text + " is not an IP address"; });
    app.add_option("--allow-origin", serve.http.allowedOrigins,
                   "An origin (https://example.org) whose pages may call the API across origins (CORS); may be repeated");
    app.add_option("--limit", limits,
                   "A rate limit NAME=COUNT/PERIOD, kept by each server in its memory; may be repeated. Defaults: " +
                       LimitSettings::describeDefaults());
}

// An empty name would be SQLite's private temporary database, gone at the stop.
std::optional<std::string> databaseFault(const std::string& database) {
    if (database.empty()) return std::string("--db takes an SQLite file or a postgresql:// address, not nothing");
    return std::nullopt;
}

std::optional<std::string> applyServeOptions(ServeOptions& serve, const std::string& listen, const std::vector<std::string>& limits) {
    // The checks run in order and the first fault wins: the database, then the listen address,
    // then each --limit in the order given.
    if (auto fault = databaseFault(serve.database)) return fault;
    auto address = parseListen(listen);
    if (const auto* fault = std::get_if<std::string>(&address)) return *fault;
    // std::get<0> cannot fail here, since the string alternative has already returned above.
    std::tie(serve.http.host, serve.http.port) = std::get<0>(address);
    for (const std::string& limit : limits)
        if (auto fault = serve.limits.set(limit)) return *fault;
    return std::nullopt;
}

}  // namespace

std::variant<std::pair<std::string, int>, std::string> parseListen(const std::string& text) {
    const std::string form = "--listen takes HOST:PORT, as 127.0.0.1:8080 or [::1]:8080, not \"" + text + "\"";
    // rfind takes the last colon, so an IPv6 host keeps its own colons: "[::1]:8080" splits into
    // "[::1]" and "8080". A colon at position 0 means there is no host.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return form;
    std::string host = text.substr(0, colon);
    // Brackets are removed only as a pair. serveGallery adds them back when it prints a host that
    // holds a colon.
    if (host.starts_with('[') && host.ends_with(']')) host = host.substr(1, host.size() - 2);
    const std::string port = text.substr(colon + 1);
    int number = -1;
    // from_chars must consume the whole port, so "80x" and an empty port are refused, as is any
    // number outside 0..65535. Port 0 passes.
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
    // host.empty() catches "[]:8080", whose brackets were stripped to nothing.
    if (error != std::errc() || end != port.data() + port.size() || number < 0 || number > 65535 || host.empty()) return form;
    return std::pair{host, number};
}

ParsedCommandLine parseCommandLine(int argc, char** argv) {
    CLI::App app{"corvel-server: the level gallery of Corvel and the Brugak, its JSON API under /api/v1 and, with --site, "
                 "the web edition beside it."};
    app.name("corvel-server");
    // CORVEL_VERSION is joined to the literal at compile time, so it has to be a string literal.
    app.set_version_flag("--version", "corvel-server " CORVEL_VERSION);
    ServeOptions serve;
    std::string listen;
    std::vector<std::string> limits;
    addServeOptions(app, serve, listen, limits);

    AdminOptions admin;
    CLI::App* adminCommand = app.add_subcommand("admin", "Moderate the gallery: straight on its database, no server needed");
    adminCommand->add_option("--db", admin.database, "The database, as for serving")->default_val(kDefaultDatabase);
    // Exactly one action must follow "admin", so a bare "admin" is a parse error.
    adminCommand->require_subcommand(1);
    for (const AdminWords& words : kAdminWords) {
        CLI::App* command = adminCommand->add_subcommand(words.name, words.description);
        // Every targeted action writes the same admin.command.target. Only one subcommand can be
        // given, so they never overwrite each other.
        if (words.target) command->add_option(words.target, admin.command.target, std::string("The ") + words.target + "'s id")->required();
        // The callback runs during parse only for the subcommand given. It records that
        // subcommand's action in the admin object captured by reference.
        command->callback([&admin, action = words.action] { admin.command.action = action; });
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // app.exit prints the help, the version or the error. It returns 0 for --help and
        // --version, which CLI11 also raises as ParseError; any other status becomes 2.
        const int status = app.exit(error);
        return status == 0 ? 0 : kExitUsage;
    }
    // When the admin command is parsed, the top-level serve options are neither checked nor used.
    if (adminCommand->parsed()) {
        if (auto fault = databaseFault(admin.database)) {
            std::cerr << "corvel-server: " << *fault << "\n";
            return kExitUsage;
        }
        return admin;
    }
    // The serve path is checked only after a parse that succeeded, and its faults go to stderr in
    // the same "corvel-server: " form as the admin path.
    if (auto fault = applyServeOptions(serve, listen, limits)) {
        std::cerr << "corvel-server: " << *fault << "\n";
        return kExitUsage;
    }
    return serve;
}
