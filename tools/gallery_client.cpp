// Talking to a gallery server with cpp-httplib's client, and keeping its token.
#include "tools/gallery_client.h"

#include <httplib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "server/protocol/gallery_api.h"
#include "tools/safe_file.h"

namespace {

using Json = nlohmann::ordered_json;

// The longest answer read: a level of the gallery is far smaller.
constexpr std::size_t kMaxAnswerBytes = 8u << 20;
constexpr std::uintmax_t kMaxConfigBytes = 1u << 20;
// Solving a large level takes the server a moment.
constexpr int kConnectSeconds = 10;
constexpr int kAnswerSeconds = 60;

// Four outputs of std::random_device, each written in hex and run together; one key is made per
// post call and shared by its retry.
std::string newIdempotencyKey() {
    std::random_device random;
    std::ostringstream key;
    for (int i = 0; i < 4; ++i) key << std::hex << random();
    return key.str();
}

// A missing result becomes status 0 with httplib's error text; otherwise the status is kept and
// the body parsed without exceptions, so a body that is not JSON yields a discarded value instead
// of throwing.
GalleryAnswer answerOf(const httplib::Result& result, const std::string& body) {
    GalleryAnswer answer;
    if (!result) {
        answer.failure = "the server cannot be reached (" + httplib::to_string(result.error()) + ")";
        return answer;
    }
    answer.status = result->status;
    answer.body = Json::parse(body, nullptr, false);
    return answer;
}

}  // namespace

// Status 0 gives the connection's fault; otherwise the server's "error" string when the body is an
// object holding one, else for example "the server answered 503".
std::string GalleryAnswer::error() const {
    if (status == 0) return failure;
    if (body.is_object() && body.contains("error") && body["error"].is_string()) return body["error"].get<std::string>();
    return "the server answered " + std::to_string(status);
}

GalleryClient::GalleryClient(std::string server, std::string folder, std::unique_ptr<httplib::Client> client)
    : server_(std::move(server)), folder_(std::move(folder)), client_(std::move(client)) {}
GalleryClient::GalleryClient(GalleryClient&&) noexcept = default;
GalleryClient::~GalleryClient() = default;

std::variant<GalleryClient, std::string> GalleryClient::connect(const std::string& server) {
    const std::size_t scheme = server.find("://");
    const std::string kind = scheme == std::string::npos ? "" : server.substr(0, scheme);
    // The scheme is compared exactly, so text without "://" or with any other scheme, upper case
    // included, is refused before a client is made.
    if (kind != "http" && kind != "https")
        return "--server takes the gallery's address, http://HOST[:PORT] or https://HOST, not \"" + server + "\"";
    const std::size_t folderStart = server.find('/', scheme + 3);
    const std::string origin = server.substr(0, folderStart);
    std::string folder = folderStart == std::string::npos ? "" : server.substr(folderStart);
    while (folder.ends_with('/')) folder.pop_back();
    auto client = std::make_unique<httplib::Client>(origin);
    if (!client->is_valid()) return "--server: \"" + server + "\" is not an address this tool can reach";
    client->set_connection_timeout(kConnectSeconds, 0);
    client->set_read_timeout(kAnswerSeconds, 0);
    client->set_write_timeout(kAnswerSeconds, 0);
    return GalleryClient(origin + folder, folder, std::move(client));
}

GalleryAnswer GalleryClient::get(const std::string& path) {
    std::string body;
    // Every path is sent under the folder and the API root; the receiver returns false once the
    // body passes kMaxAnswerBytes, which tells httplib to stop reading.
    auto result = client_->Get(folder_ + std::string(kApiRoot) + path, [&](const char* data, std::size_t length) {
        body.append(data, length);
        return body.size() <= kMaxAnswerBytes;
    });
    return answerOf(result, body);
}

GalleryAnswer GalleryClient::post(const std::string& path, const Json& body, const std::optional<std::string>& token) {
    // The key is made once, outside the loop, so a retry carries the same key as the first try.
    httplib::Headers headers{{kIdempotencyHeader, newIdempotencyKey()}};
    if (token) headers.emplace("Authorization", std::string(kBearerPrefix) + *token);
    const std::string text = body.dump();
    GalleryAnswer answer;
    // A second attempt happens only when the first got no answer at all (status 0); any HTTP
    // status, error codes included, ends the loop.
    for (int attempt = 0; attempt < 2 && answer.status == 0; ++attempt) {
        auto result = client_->Post(folder_ + std::string(kApiRoot) + path, headers, text, "application/json");
        // Only the first kMaxAnswerBytes of the body are parsed.
        answer = answerOf(result, result ? result->body.substr(0, kMaxAnswerBytes) : std::string());
    }
    return answer;
}

std::optional<std::string> galleryConfigPath() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    std::filesystem::path folder;
    // XDG_CONFIG_HOME counts only when it is an absolute path; HOME is used when set and
    // non-empty; with neither there is no place for the file.
    if (xdg && *xdg == '/')
        folder = xdg;
    else if (home && *home)
        folder = std::filesystem::path(home) / ".config";
    else
        return std::nullopt;
    return (folder / "corvel" / "gallery.json").string();
}

std::variant<std::optional<GalleryPlayer>, std::string> keptPlayer(const std::string& configPath, const std::string& server) {
    std::error_code error;
    // A file that does not exist means no player is kept yet, which is not an error.
    if (!std::filesystem::exists(configPath, error)) return std::optional<GalleryPlayer>();
    if (!std::filesystem::is_regular_file(configPath, error) || std::filesystem::file_size(configPath, error) > kMaxConfigBytes)
        return configPath + ": is not the gallery's token file";
    std::ifstream in(configPath, std::ios::binary);
    const Json kept = Json::parse(in, nullptr, false);
    if (!kept.is_object()) return configPath + ": cannot be read as JSON; move it away to start afresh";
    const auto servers = kept.find("servers");
    // A missing or non-object "servers" map, or one without this server, also means no player is
    // kept.
    if (servers == kept.end() || !servers->is_object() || !servers->contains(server)) return std::optional<GalleryPlayer>();
    const Json& entry = (*servers)[server];
    // Only the token must be a string; a missing player or name becomes an empty string.
    if (!entry.is_object() || !entry.value("token", Json()).is_string()) return configPath + ": the entry for " + server + " is damaged";
    return std::optional<GalleryPlayer>(GalleryPlayer{entry.value("player", ""), entry.value("name", ""), entry["token"].get<std::string>()});
}

std::optional<std::string> keepPlayer(const std::string& configPath, const std::string& server, const GalleryPlayer& player) {
    const std::filesystem::path folder = std::filesystem::path(configPath).parent_path();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return folder.string() + ": cannot be made: " + error.message();
    // The folder holds tokens: only its owner may look into it (set only on a folder made here).
    if (std::filesystem::is_empty(folder, error)) ::chmod(folder.c_str(), 0700);
    Json kept = Json::object();
    // Entries of other servers are read and kept; an unreadable file is refused rather than
    // overwritten, so their tokens are not lost.
    if (std::filesystem::exists(configPath, error)) {
        std::ifstream in(configPath, std::ios::binary);
        kept = Json::parse(in, nullptr, false);
        if (!kept.is_object()) return configPath + ": cannot be read as JSON; move it away to start afresh";
    }
    if (!kept.contains("servers") || !kept["servers"].is_object()) kept["servers"] = Json::object();
    kept["servers"][server] = Json{{"player", player.id}, {"name", player.name}, {"token", player.token}};
    // The umask makes the safe writer's new file 600, whatever the user's umask was.
    const mode_t previous = ::umask(077);
    auto written = writeFileSafely(configPath, kept.dump(2) + "\n");
    ::umask(previous);
    return written;
}
