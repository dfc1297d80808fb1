// corvel-level publish and fetch: a level into a gallery server (corvel-server), and back out.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "game/level.h"
#include "server/protocol/base64url.h"
#include "server/protocol/gallery_api.h"
#include "tools/commands.h"
#include "tools/gallery_client.h"
#include "tools/safe_file.h"

namespace {

using Json = nlohmann::ordered_json;

// The largest level file that fits a gallery request once written in base64url.
constexpr std::uintmax_t kMaxPublishedBytes = kMaxBodyBytes / 4 * 3 - 4096;

// Shared with the parser through a shared pointer, so the values it fills are there when the
// action runs.
struct PublishArguments {
    std::string level, title, server, name;
};

struct FetchArguments {
    std::string id, output, server;
};

// The size is checked before any reading, so an oversized file is refused without being loaded;
// bytes is filled only on success, when the result is nullopt.
std::optional<std::string> readLevelBytes(const std::string& path, std::string& bytes) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return path + ": is not a level file (no regular file of that name)";
    if (std::filesystem::file_size(path, error) > kMaxPublishedBytes)
        return path + ": is larger than the gallery takes (" + std::to_string(kMaxPublishedBytes) + " bytes)";
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Reaching end of file is the expected stop; any other stream failure is reported.
    if (!in && !in.eof()) return path + ": cannot be read";
    bytes = text.str();
    return std::nullopt;
}

// The player kept for the server, or a new one made there and kept.
std::variant<GalleryPlayer, std::string> playerFor(GalleryClient& gallery, const std::string& name) {
    // Without a configuration path no player is made, since a new token would have nowhere to be
    // kept.
    const auto config = galleryConfigPath();
    if (!config) return std::string("there is no configuration folder to keep the gallery's token in: set HOME or XDG_CONFIG_HOME");
    // Players are keyed by gallery.server(), origin plus folder, so each folder on one host has
    // its own player.
    auto kept = keptPlayer(*config, gallery.server());
    if (auto* fault = std::get_if<std::string>(&kept)) return *fault;
    if (auto& player = std::get<0>(kept)) return *player;
    // A new player is made only when none is kept; this request carries no token, and only 201
    // counts as made.
    const GalleryAnswer made = gallery.post("/players", Json{{"name", name}}, std::nullopt);
    if (made.status != 201) return gallery.server() + ": no player could be made: " + made.error();
    GalleryPlayer player{made.body.value("player", ""), made.body.value("name", ""), made.body.value("token", "")};
    // The token is kept before it is announced; if keeping fails the command stops with that
    // fault.
    if (auto fault = keepPlayer(*config, gallery.server(), player)) return *fault;
    std::cerr << "corvel-level: you are \"" << player.name << "\" (" << player.id << ") on " << gallery.server()
              << "; your token is kept in " << *config << "\n";
    return player;
}

// The file is read before any connection, so a missing or oversized level fails without network
// traffic; a bad --server is a usage fault (kExitUsage), every other failure kExitRefused, each
// early return reporting and then giving the status through the comma operator.
int publish(const PublishArguments& args) {
    std::string bytes;
    if (auto fault = readLevelBytes(args.level, bytes)) return reportError(*fault), kExitRefused;
    auto connected = GalleryClient::connect(args.server);
    if (auto* fault = std::get_if<std::string>(&connected)) return reportError(*fault), kExitUsage;
    auto& gallery = std::get<GalleryClient>(connected);
    auto player = playerFor(gallery, args.name);
    if (auto* fault = std::get_if<std::string>(&player)) return reportError(*fault), kExitRefused;
    // The level travels as base64url text, which is why readLevelBytes caps the file at about
    // three quarters of kMaxBodyBytes.
    const GalleryAnswer answer =
        gallery.post("/levels", Json{{"level", base64urlEncode(bytes)}, {"title", args.title}}, std::get<GalleryPlayer>(player).token);
    // 201 means newly published and 200 that the gallery already had this level; both succeed and
    // only pick the first words of the message.
    if (answer.status != 200 && answer.status != 201) {
        reportError(args.level + ": not published: " + answer.error());
        return kExitRefused;
    }
    const Json& level = answer.body;
    std::cout << (answer.status == 201 ? "Published" : "Already in the gallery:") << " \"" << level.value("title", "") << "\" as "
              << level.value("id", "") << ", " << level.value("width", 0) << " x " << level.value("height", 0) << ", par "
              << level.value("par", 0) << "\n";
    return kExitOk;
}

int fetch(const FetchArguments& args) {
    // The id is checked before connecting: 1 to 32 characters of lowercase letters, digits and
    // hyphens, so only such text is put into the request path.
    if (args.id.empty() || args.id.size() > 32 || args.id.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") != std::string::npos)
        return reportError("'" + args.id + "' is not a gallery level's id (letters, digits and -)"), kExitUsage;
    auto connected = GalleryClient::connect(args.server);
    if (auto* fault = std::get_if<std::string>(&connected)) return reportError(*fault), kExitUsage;
    const GalleryAnswer answer = std::get<GalleryClient>(connected).get("/levels/" + args.id);
    if (answer.status != 200) return reportError(args.id + ": not fetched: " + answer.error()), kExitRefused;
    // A missing or non-string "level", or text base64urlDecode rejects, leaves bytes empty.
    const std::optional<std::string> bytes =
        answer.body.value("level", Json()).is_string() ? base64urlDecode(answer.body["level"].get<std::string>()) : std::nullopt;
    // The server's word is not taken for it: what is written is a level the game reads.
    Maze maze;
    const auto refusal = bytes ? maze.loadFromText(*bytes, args.id) : std::optional<LevelError>(LevelError{args.id, 0, "no level in the answer"});
    if (refusal) return reportError("the server sent no level the game reads: " + refusal->message()), kExitRefused;
    // The file is written only after the game's loader has accepted the bytes; the size printed
    // comes from that loaded maze.
    if (auto fault = writeFileSafely(args.output, *bytes)) return reportError(*fault), kExitRefused;
    std::cout << "Wrote " << args.output << ": \"" << answer.body.value("title", "") << "\" by "
              << answer.body.value("authorName", Json("the gallery")).get<std::string>() << ", " << maze.size.x << " x " << maze.size.y
              << ", par " << answer.body.value("par", 0) << "\n";
    return kExitOk;
}

// An unset or empty USER gives "level maker".
std::string defaultName() {
    const char* user = std::getenv("USER");
    return user && *user ? user : "level maker";
}

}  // namespace

void addPublishCommand(CLI::App& app, CommandAction& action) {
    auto args = std::make_shared<PublishArguments>();
    CLI::App* command = app.add_subcommand(
        "publish", "Publish LEVEL in the gallery at --server, where it is solved first: a level the game refuses or that "
                   "cannot be won is refused, in the checker's words. The first publish on a server makes you a player "
                   "there, named --name, and keeps its token in $XDG_CONFIG_HOME/corvel/gallery.json (or "
                   "~/.config/corvel/gallery.json), readable by you alone.");
    command->add_option("LEVEL", args->level, "The level file")->required();
    command->add_option("--title", args->title, "The level's title in the gallery (1 to 60 characters)")->required();
    command->add_option("--server", args->server, "The gallery's address, as http://HOST:PORT")->required();
    command->add_option("--name", args->name, "Your player's name, the first time on this server (default: your login name)");
    command->callback([args, &action] {
        // The default name is filled in the callback, after parsing, only when --name was not
        // given or was given empty.
        if (args->name.empty()) args->name = defaultName();
        action = [args] { return publish(*args); };
    });
}

void addFetchCommand(CLI::App& app, CommandAction& action) {
    auto args = std::make_shared<FetchArguments>();
    CLI::App* command = app.add_subcommand("fetch", "Write the gallery level ID from --server into OUT, once the game reads it");
    command->add_option("ID", args->id, "The level's id in the gallery")->required();
    command->add_option("OUT", args->output, "The level file to write")->required();
    command->add_option("--server", args->server, "The gallery's address, as http://HOST:PORT")->required();
    // As with publish, the fetch runs only when the caller invokes the stored action.
    command->callback([args, &action] { action = [args] { return fetch(*args); }; });
}
