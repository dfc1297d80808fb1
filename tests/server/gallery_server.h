// The real corvel-server for a test: started on a free port of 127.0.0.1 on a fresh SQLite file or the
// test program's PostgreSQL cluster, asked over HTTP, and stopped (or killed) when the test says.
#pragma once

#include <httplib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "server/protocol/base64url.h"
#include "tests/server/child_process.h"
#include "tests/server/postgres_cluster.h"
#include "tests/server/test_engines.h"
#include "tests/temp_folder.h"

using Json = nlohmann::ordered_json;

// What one HTTP exchange gave back. When no response came at all (refused connection, timeout),
// every field keeps its default: status 0, empty headers and text, and a null body, so a test can
// tell "no answer" from any real status.
struct Reply {
    int status = 0;
    Json body;  // null when the body is not JSON
    httplib::Headers headers;
    // The raw body, kept even when it also parsed as JSON, so failing expectations can print
    // exactly what the server sent.
    std::string text;

    // An absent header gives the empty string, the same as a header sent with an empty value, so
    // tests compare with a plain string and need no presence check.
    std::string header(const std::string& name) const {
        auto found = headers.find(name);
        return found == headers.end() ? "" : found->second;
    }
    // Empty unless the body is a JSON object with an "error" member; that member must be a string,
    // since nlohmann's get<std::string> throws on any other type.
    std::string error() const { return body.is_object() && body.contains("error") ? body["error"].get<std::string>() : ""; }
};

// Built by newPlayer from the server's answer; all three fields are empty when creation failed,
// and token is what later requests send as a Bearer credential.
struct Player {
    std::string id;
    std::string name;
    std::string token;
};

// Each instance owns a temporary folder holding the server's log and, for SQLite, its database,
// and one child process with one HTTP client bound to the port that process reported.
class GalleryServer {
public:
    // A server on a database of its own (SQLite) or the cluster's (PostgreSQL), with more options.
    explicit GalleryServer(Engine engine, std::vector<std::string> options = {})
        : engine_(engine), options_(std::move(options)) {
        // The SQLite file lives in folder_, so it is removed with the folder; every PostgreSQL
        // server made this way gets the same cluster address and so shares one database.
        database_ = engine == Engine::Sqlite ? (folder_.path() / "gallery.sqlite").string() : PostgresCluster::shared().address();
        start();
    }
    // A server on the PostgreSQL database at `address`, which other servers may share.
    GalleryServer(std::string address, std::vector<std::string> options)
        : engine_(Engine::Postgres), options_(std::move(options)), database_(std::move(address)) {
        // folder_ is still made here, because the log is written into it.
        start();
    }

    void start() {
        // Port 0 lets the system pick a free port; the server names the port it got on its first
        // line of output, which start reads below.
        std::vector<std::string> arguments{CORVEL_SERVER, "--listen", "127.0.0.1:0", "--db", database_};
        arguments.insert(arguments.end(), options_.begin(), options_.end());
        // start may run again after kill or stop: it replaces the process on the same database and
        // options, and the client is rebuilt for whatever port the new process reports, which can
        // differ from the last one.
        process_ = std::make_unique<ChildProcess>(arguments, logPath());
        // Waits at most 30 seconds; an empty result (nothing came) and a line of any other form
        // both end in the exception below, with the log attached.
        const auto line = process_->readLine(std::chrono::seconds(30));
        const std::string prefix = "listening on http://127.0.0.1:";
        if (!line || !line->starts_with(prefix)) throw std::runtime_error("corvel-server did not start: " + log());
        port_ = std::stoi(line->substr(prefix.size()));
        client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
        // Ten seconds to connect and sixty to read; a request that exceeds either returns an empty
        // Reply.
        client_->set_connection_timeout(10, 0);
        client_->set_read_timeout(60, 0);
    }
    // SIGKILL, as a crash: nothing of the server's runs after it.
    void kill() {
        // The wait means the process is gone before the test continues, for example before a new
        // start on the same database; its result is not checked.
        process_->signal(SIGKILL);
        process_->wait(std::chrono::seconds(10));
    }
    // SIGTERM and the exit status of the stop that follows.
    std::optional<int> stop() {
        // The status is whatever wait returns within 20 seconds, so a test can check both that the
        // server stopped and how it exited.
        process_->signal(SIGTERM);
        return process_->wait(std::chrono::seconds(20));
    }

    Reply call(const std::string& method, const std::string& path, const std::optional<std::string>& body = std::nullopt,
               const httplib::Headers& headers = {}) {
        httplib::Request request;
        request.method = method;
        request.path = path;
        request.headers = headers;
        // The Content-Type is set only when there is a body, and it is always JSON, even for
        // bodies that are not (the site test posts "{}" to a file).
        if (body) {
            request.body = *body;
            request.set_header("Content-Type", "application/json");
        }
        // A failed send leaves result empty, which gives the default Reply with status 0.
        const auto result = client_->send(request);
        Reply reply;
        if (!result) return reply;
        reply.status = result->status;
        reply.headers = result->headers;
        reply.text = result->body;
        // With exceptions off, nlohmann returns a "discarded" value instead of throwing on bad
        // JSON, and an empty body counts as bad. It is turned into null so callers only test
        // is_null or is_object.
        reply.body = Json::parse(result->body, nullptr, false);
        if (reply.body.is_discarded()) reply.body = nullptr;
        return reply;
    }
    // write always sends a JSON body. An empty token or key leaves its header out entirely rather
    // than sending an empty one.
    Reply write(const std::string& method, const std::string& path, const Json& body, const std::string& token = "",
                const std::string& key = "") {
        httplib::Headers headers;
        if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
        if (!key.empty()) headers.emplace("Idempotency-Key", key);
        return call(method, path, body.dump(), headers);
    }
    Reply get(const std::string& path, const std::string& token = "") {
        httplib::Headers headers;
        if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
        return call("GET", path, std::nullopt, headers);
    }

    // Anything but 201 is recorded as a test failure and gives an empty Player, so the test goes
    // on and fails at its own checks. The answer's "player" member is the new player's id.
    Player newPlayer(const std::string& name = "Player") {
        const Reply made = write("POST", "/api/v1/players", Json{{"name", name}});
        EXPECT_EQ(made.status, 201) << made.text;
        if (made.status != 201) return {};
        return {made.body["player"], made.body["name"], made.body["token"]};
    }
    // Publishes the level file's text; the level's answer.
    Reply publish(const std::string& text, const Player& player, const std::string& title = "A level") {
        // The level file's text travels base64url-encoded in the "level" member, with the player's
        // token as Bearer.
        return write("POST", "/api/v1/levels", Json{{"level", base64urlEncode(text)}, {"title", title}}, player.token);
    }
    std::string publishedId(const std::string& text, const Player& player, const std::string& title = "A level") {
        const Reply reply = publish(text, player, title);
        // Both 201 and 200 count as published. The id is empty when the answer is not a JSON
        // object or has no "id".
        EXPECT_TRUE(reply.status == 201 || reply.status == 200) << reply.text;
        return reply.body.is_object() ? reply.body.value("id", "") : "";
    }
    Reply result(const std::string& level, const std::string& keys, const Player& player, const std::string& key = "") {
        // The optional key becomes an Idempotency-Key header, so a test can send the same result
        // twice under one key.
        return write("POST", "/api/v1/levels/" + level + "/results", Json{{"keys", keys}}, player.token, key);
    }

    int port() const { return port_; }
    const std::string& database() const { return database_; }
    Engine engine() const { return engine_; }
    std::string logPath() const { return (folder_.path() / "server.log").string(); }
    std::string log() const {
        std::ifstream in(logPath());
        // Reads the whole log as it stands at the time of the call; a log that cannot be opened
        // reads as empty.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    const TempFolder& folder() const { return folder_; }

private:
    Engine engine_;
    std::vector<std::string> options_;
    // Members are destroyed in reverse order, so client_ and process_, declared below, go before
    // the folder holding the log and the SQLite file.
    TempFolder folder_;
    std::string database_;
    std::unique_ptr<ChildProcess> process_;
    std::unique_ptr<httplib::Client> client_;
    int port_ = 0;
};
