// The HTTP side of corvel-server, on cpp-httplib: the API under /api/, the static site (when given)
// everywhere else, CORS for the origins allowed, the client's address behind trusted proxies, and an
// access log without tokens or addresses.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/api/gallery_api.h"
#include "server/http/site_folder.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

struct HttpSettings {
    std::string host = "127.0.0.1";
    int port = 8080;           // 0 takes any free port
    int threads = 8;           // the worker pool: each request, and each idle keep-alive connection, holds one
    std::vector<std::string> trustedProxies;
    std::vector<std::string> allowedOrigins;
    std::optional<std::filesystem::path> site;
};

// Every limit of the HTTP side, set explicitly rather than left to the library's defaults.
struct HttpLimits {
    static constexpr int kReadTimeoutSeconds = 10;    // a client that sends nothing for this long is dropped
    static constexpr int kWriteTimeoutSeconds = 10;
    static constexpr int kKeepAliveSeconds = 5;       // an idle keep-alive connection frees its worker after this
    static constexpr int kKeepAliveRequests = 100;
    static constexpr int kQueuedPerWorker = 16;       // connections waiting for a worker before accepting stops
    // Connections the kernel holds before they are accepted (the library's own is 5): a proxy opening
    // a connection a request overflowed 5 whenever the accepting thread waited for the processor, and
    // each connection dropped then waited a second for its SYN to be sent again.
    static constexpr int kListenBacklog = 1024;
};

class HttpServer {
public:
    HttpServer(GalleryApi& api, HttpSettings settings);
    ~HttpServer();

    // Binds the address; the port bound (the free one found for port 0), or nothing when it cannot.
    std::optional<int> bind();
    // Serves until stop(); false when serving failed.
    bool run();
    // Safe from any thread and from a signal's waiting thread.
    void stop();

private:
    void route();
    std::string clientOf(const httplib::Request& request) const;
    void serveApi(const httplib::Request& request, httplib::Response& response);
    void serveSite(const httplib::Request& request, httplib::Response& response) const;
    void allowOrigin(const httplib::Request& request, httplib::Response& response) const;

    GalleryApi& api_;
    HttpSettings settings_;
    std::optional<SiteFolder> site_;
    std::unique_ptr<httplib::Server> server_;
    // The socket the server listens on, once bound.
    int listening_ = -1;
};
