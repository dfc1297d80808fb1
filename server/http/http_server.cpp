// cpp-httplib wired to the gallery's API and site.
#include "server/http/http_server.h"

#include <httplib.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>

#include <sys/socket.h>

#include "server/api/server_log.h"
#include "server/http/bounded_pool.h"
#include "server/protocol/gallery_api.h"
#include "server/security/client_address.h"
#include "server/security/secrets.h"

namespace {

// These are the methods and request headers a CORS preflight answer allows; browsers may cache
// that answer for kPreflightSeconds.
constexpr const char* kMethods = "GET, POST, PUT, DELETE, OPTIONS";
constexpr const char* kRequestHeaders = "Authorization, Content-Type, Idempotency-Key";
constexpr int kPreflightSeconds = 600;

// A header that is absent gives an empty optional; one that is present but empty gives "".
std::optional<std::string> header(const httplib::Request& request, const char* name) {
    if (!request.has_header(name)) return std::nullopt;
    return request.get_header_value(name);
}

// Every value of a repeated header is returned in order, such as several X-Forwarded-For lines.
std::vector<std::string> headers(const httplib::Request& request, const char* name) {
    std::vector<std::string> values;
    const std::size_t count = request.get_header_value_count(name);
    for (std::size_t i = 0; i < count; ++i) values.push_back(request.get_header_value(name, i));
    return values;
}

// A path as the log shows it: printable ASCII, the rest as \xHH, and never a query.
std::string loggedPath(const std::string& path) {
    std::string shown;
    // Only the first 200 bytes are shown.
    for (char byte : path.substr(0, 200)) {
        const auto c = static_cast<unsigned char>(byte);
        // The backslash is escaped too, so a path that contains the text \x41 logs as \x5Cx41 and
        // cannot pass for an escaped byte. Spaces and control bytes are escaped as well.
        if (c >= 0x21 && c <= 0x7E && c != '\\') {
            shown += static_cast<char>(c);
        } else {
            char escape[8];
            // Eight bytes hold the four characters of \xHH and the terminating null.
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            shown += escape;
        }
    }
    return shown;
}

// The Content-Length the request declares, 0 when none (or none that can be read, which the library refuses).
std::uint64_t declaredLength(const httplib::Request& request) {
    // A missing header gives empty text, which from_chars fails to parse, giving 0.
    const std::string text = request.get_header_value("Content-Length");
    std::uint64_t length = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
    // An overflowing length such as 99999999999999999999 becomes UINT64_MAX, so it is refused as
    // too large instead of passing as 0.
    if (error == std::errc::result_out_of_range) return UINT64_MAX;
    // Trailing characters, as in "12abc", also give 0.
    return error == std::errc() && end == text.data() + text.size() ? length : 0;
}

// 413, and the connection closed after it, since the rest of the body is never read.
void refuseLargeBody(httplib::Response& response) {
    response.status = 413;
    response.set_header("Connection", "close");
    // The shift gives whole MiB, rounded down: a limit of 1048576 bytes reads "1 MB".
    response.set_content(jsonText(Json{{"error", "the body is larger than " + std::to_string(kMaxBodyBytes >> 20) + " MB"}}),
                         "application/json");
}

}  // namespace

HttpServer::HttpServer(GalleryApi& api, HttpSettings settings)
    : api_(api), settings_(std::move(settings)), server_(std::make_unique<httplib::Server>()) {
    if (settings_.site) site_.emplace(*settings_.site);
    // A thread count below 1 is raised to 1.
    const auto workers = static_cast<std::size_t>(std::max(1, settings_.threads));
    // The compiled library's own pool size and queue cannot be set at build time: the pool is made here.
    server_->new_task_queue = [workers] { return new BoundedPool(workers, workers * HttpLimits::kQueuedPerWorker); };
    // The library is given the same limit, as a second check on bodies.
    server_->set_payload_max_length(kMaxBodyBytes);
    server_->set_read_timeout(HttpLimits::kReadTimeoutSeconds, 0);
    server_->set_write_timeout(HttpLimits::kWriteTimeoutSeconds, 0);
    server_->set_keep_alive_timeout(HttpLimits::kKeepAliveSeconds);
    server_->set_keep_alive_max_count(static_cast<std::size_t>(HttpLimits::kKeepAliveRequests));
    // Off by default in the compiled library: without it a keep-alive client waits on Nagle's
    // algorithm and delayed ACKs, some 40 ms an answer.
    server_->set_tcp_nodelay(true);
    // The library calls this for the socket it binds, so listening_ holds that socket once bind
    // has run; bind needs it to listen again.
    server_->set_socket_options([this](socket_t socket) {
        httplib::default_socket_options(socket);
        listening_ = socket;
    });
    route();
}

HttpServer::~HttpServer() = default;

void HttpServer::route() {
    const auto serve = [this](const httplib::Request& request, httplib::Response& response) {
        // "/api" and paths under "/api/" go to the API; "/apix" goes to the site.
        const bool api = request.path == "/api" || request.path.starts_with("/api/");
        if (api)
            serveApi(request, response);
        else
            serveSite(request, response);
    };
    // A body is read here, a block at a time, and refused at the first byte past the limit: a body
    // sent in chunks says its length nowhere in advance.
    const auto serveWithBody = [serve](const httplib::Request& request, httplib::Response& response,
                                       const httplib::ContentReader& reader) {
        std::string body;
        bool tooLarge = false;
        // Returning false stops the reader at the first block that would cross the limit. For
        // example, with a 1 MiB limit, 10 bytes short of it, a 20-byte block is refused and
        // nothing more is read.
        reader([&](const char* data, std::size_t length) {
            tooLarge = body.size() + length > kMaxBodyBytes;
            if (!tooLarge) body.append(data, length);
            return !tooLarge;
        });
        if (tooLarge) return refuseLargeBody(response);
        // The request is copied because it is const and the body has to be attached to it.
        httplib::Request whole = request;
        whole.body = std::move(body);
        serve(whole, response);
    };
    // A body that says it is too large is refused before any of it is read.
    server_->set_pre_routing_handler([](const httplib::Request& request, httplib::Response& response) {
        // This runs before routing for every method. A missing or unreadable length counts as 0
        // and passes; an overflowing one counts as UINT64_MAX and is refused.
        if (declaredLength(request) <= kMaxBodyBytes) return httplib::Server::HandlerResponse::Unhandled;
        refuseLargeBody(response);
        return httplib::Server::HandlerResponse::Handled;
    });
    // Every path goes through serve. GET and OPTIONS take no body reader, while the other methods
    // go through serveWithBody.
    server_->Get(".*", serve);
    server_->Options(".*", serve);
    server_->Post(".*", serveWithBody);
    server_->Put(".*", serveWithBody);
    server_->Delete(".*", serveWithBody);
    server_->Patch(".*", serveWithBody);
    // One log line is written per request, after its answer is made.
    server_->set_logger([this](const httplib::Request& request, const httplib::Response& response) {
        logLine(request.method + " " + loggedPath(request.path) + " " + std::to_string(response.status) + " client " +
                addressForLogs(clientOf(request)));
    });
}

std::string HttpServer::clientOf(const httplib::Request& request) const {
    // clientAddress is given both the socket's peer address and every X-Forwarded-For value, and
    // it decides between them with the trusted proxy list.
    return clientAddress(request.remote_addr, headers(request, "X-Forwarded-For"), settings_.trustedProxies);
}

void HttpServer::serveApi(const httplib::Request& request, httplib::Response& response) {
    // The query field starts empty and is filled just below.
    ApiRequest call{request.method, request.path, {}, request.body, header(request, "Authorization"),
                    header(request, kIdempotencyHeader), clientOf(request), {}};
    // Repeated query names keep every value, in the order the library holds them.
    for (const auto& [name, value] : request.params) call.query.emplace_back(name, value);
    const ApiResponse answer = api_.handle(call);
    response.status = answer.status;
    for (const auto& [name, value] : answer.headers) response.set_header(name, value);
    response.set_header("Cache-Control", "no-store");
    response.set_header("X-Content-Type-Options", "nosniff");
    // A null JSON body leaves the response without content.
    if (!answer.body.is_null()) response.set_content(jsonText(answer.body), "application/json");
    // The CORS headers are added last, after the API's own headers.
    allowOrigin(request, response);
}

void HttpServer::allowOrigin(const httplib::Request& request, httplib::Response& response) const {
    const auto& allowed = settings_.allowedOrigins;
    // With no allowed origins configured, no CORS headers are sent at all, not even Vary.
    if (allowed.empty()) return;
    // The answer differs by origin, so caches must keep one for each.
    response.set_header("Vary", "Origin");
    const auto origin = header(request, "Origin");
    // The Origin must equal an allowed entry exactly. A request with no Origin, or an unlisted
    // one, gets only the Vary header.
    if (!origin || std::find(allowed.begin(), allowed.end(), *origin) == allowed.end()) return;
    response.set_header("Access-Control-Allow-Origin", *origin);
    response.set_header("Access-Control-Expose-Headers", "Retry-After, Idempotent-Replayed");
    // The Allow-Methods, Allow-Headers and Max-Age headers are sent only on OPTIONS preflights.
    if (request.method != "OPTIONS") return;
    response.set_header("Access-Control-Allow-Methods", kMethods);
    response.set_header("Access-Control-Allow-Headers", kRequestHeaders);
    response.set_header("Access-Control-Max-Age", std::to_string(kPreflightSeconds));
}

void HttpServer::serveSite(const httplib::Request& request, httplib::Response& response) const {
    // These headers are set on every site answer, including 404, 405 and redirects.
    response.set_header("Content-Security-Policy", siteContentSecurityPolicy());
    response.set_header("X-Content-Type-Options", "nosniff");
    const auto plain = [&](int status, const std::string& text) {
        response.status = status;
        response.set_content(text + "\n", "text/plain");
    };
    if (!site_) return plain(404, "Not found: this server serves only the gallery's API, under " + std::string(kApiRoot));
    if (request.method != "GET" && request.method != "HEAD") {
        response.set_header("Allow", "GET, HEAD");
        return plain(405, "Only GET and HEAD are taken here");
    }
    const auto found = site_->find(request.path);
    // A redirect found by the site is sent as a permanent 301.
    if (const auto* redirect = std::get_if<SiteRedirect>(&found)) {
        response.set_redirect(redirect->location, 301);
        return;
    }
    const auto* file = std::get_if<SiteFile>(&found);
    if (!file) return plain(404, "Not found");
    // The stream is shared with the content provider, which the library calls after this method
    // has returned.
    auto stream = std::make_shared<std::ifstream>(file->path, std::ios::binary);
    if (!*stream) return plain(404, "Not found");
    response.status = 200;
    // The declared length is the size the site recorded for the file, not a size taken from the
    // open stream.
    response.set_content_provider(static_cast<std::size_t>(file->size), file->type,
                                  [stream](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                      // Each call seeks to the offset and reads at most 64 KiB
                                      // into a stack block. A read of nothing, or a failed write
                                      // to the sink, returns false and ends the response.
                                      char block[1 << 16];
                                      stream->seekg(static_cast<std::streamoff>(offset));
                                      stream->read(block, static_cast<std::streamsize>(std::min(length, sizeof block)));
                                      const std::streamsize got = stream->gcount();
                                      return got > 0 && sink.write(block, static_cast<std::size_t>(got));
                                  });
}

// A port of 0 binds any free port, and the port actually bound is returned; an empty optional
// means binding or listening failed.
std::optional<int> HttpServer::bind() {
    int port = settings_.port;
    if (port == 0) {
        port = server_->bind_to_any_port(settings_.host);
        if (port <= 0) return std::nullopt;
    } else if (!server_->bind_to_port(settings_.host, port)) {
        return std::nullopt;
    }
    // The library listens with a backlog it does not let us set; listening again sets ours.
    if (::listen(listening_, HttpLimits::kListenBacklog) != 0) return std::nullopt;
    return port;
}

// listen_after_bind blocks serving requests until stop is called.
bool HttpServer::run() { return server_->listen_after_bind(); }

// stop is called from another thread to make run return.
void HttpServer::stop() { server_->stop(); }
