// corvel-level's side of the gallery: a gallery server by its address, and the player's token for
// it, kept in the user's configuration folder.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

namespace httplib {
class Client;
}

// An answer of the gallery: its status and JSON body, or (status 0) why no answer came.
struct GalleryAnswer {
    int status = 0;
    nlohmann::ordered_json body;
    std::string failure;  // for status 0: the connection's fault, for people

    // The server's own sentence for a refusal, or the status.
    std::string error() const;
};

class GalleryClient {
public:
    // `server` is http://HOST[:PORT][/FOLDER] or https://…; why not, for people, when it is none.
    static std::variant<GalleryClient, std::string> connect(const std::string& server);
    GalleryClient(GalleryClient&&) noexcept;
    ~GalleryClient();

    const std::string& server() const { return server_; }

    GalleryAnswer get(const std::string& path);
    // A write, with an Idempotency-Key of its own: a request that got no answer is sent once more
    // with the same key, so it counts once however the first try ended.
    GalleryAnswer post(const std::string& path, const nlohmann::ordered_json& body, const std::optional<std::string>& token);

private:
    GalleryClient(std::string server, std::string folder, std::unique_ptr<httplib::Client> client);

    std::string server_;
    std::string folder_;
    std::unique_ptr<httplib::Client> client_;
};

// The player the user is on a server, as publish keeps it.
struct GalleryPlayer {
    std::string id;
    std::string name;
    std::string token;
};

// Where tokens are kept: $XDG_CONFIG_HOME/corvel/gallery.json, or ~/.config/corvel/gallery.json.
std::optional<std::string> galleryConfigPath();
// The player kept for the server, if any; a file that cannot be read is said why.
std::variant<std::optional<GalleryPlayer>, std::string> keptPlayer(const std::string& configPath, const std::string& server);
// Keeps the player for the server beside those of other servers, in a file only the user may read
// (mode 600, in a folder of mode 700), written whole or not at all; why not, if it could not be.
std::optional<std::string> keepPlayer(const std::string& configPath, const std::string& server, const GalleryPlayer& player);
