// The HTTP side with hostile and careless clients: bodies too large or too deep, unknown routes and
// methods, rate limits, the trusted proxy's addresses, CORS, the log, crowds of connections, and the
// command line.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "server/http/http_server.h"
#include "tests/server/gallery_fixture.h"
#include "tests/server/gallery_levels.h"
#include "tests/server/raw_http.h"

namespace {

class HostileBodies : public GalleryTest {};

// The server has to answer from the Content-Length header alone: only the first few bytes of the
// 3145728-byte body (3 × 1024 × 1024) are ever sent, so a server that read the body before
// checking its size would still be waiting when the 5 second bound runs out.
TEST_P(HostileBodies, ABodyOver2MBIsRefusedBeforeItIsRead) {
    RawConnection connection(server().port());
    ASSERT_TRUE(connection.connected());
    // The headers promise 3 MB and only a little follows: the answer comes without waiting for the rest.
    ASSERT_TRUE(connection.send("POST /api/v1/players HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                                "Content-Length: 3145728\r\n\r\n{\"name\": \""));
    const std::string answer = connection.receiveHead(std::chrono::seconds(5));
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 413")) << answer;
    // The answer also has to close the connection, because the rest of the promised body stays
    // unread on the socket.
    EXPECT_NE(answer.find("Connection: close"), std::string::npos) << answer;
}

TEST_P(HostileBodies, AChunkedBodyIsRefusedAtItsFirstByteOver2MB) {
    RawConnection connection(server().port());
    ASSERT_TRUE(connection.send("POST /api/v1/players HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                                "Transfer-Encoding: chunked\r\n\r\n"));
    // Each chunk is 65536 bytes, so 48 of them make 3 MB. The 32nd chunk brings the total to
    // exactly 2097152 bytes (2 MB), and the first byte of the 33rd is the one that goes over.
    const std::string chunk(1 << 16, ' ');
    char size[16];
    // The chunk size line is in hex, so 65536 is written "10000\r\n".
    std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
    // The loop stops early once a send fails, as it can after the server has answered and shut the
    // connection. The loop body is empty because all the work happens in the condition.
    for (int i = 0; i < 48 && connection.send(size + chunk + "\r\n"); ++i) {
    }
    // The 10 second bound leaves room to push up to 3 MB over loopback before the answer is read.
    EXPECT_TRUE(connection.receiveHead(std::chrono::seconds(10)).starts_with("HTTP/1.1 413"));
}

// Every body is posted as a result for a freshly published level. None may be accepted, and each
// must name its fault in the error sentence.
TEST_P(HostileBodies, DeepOrMalformedJsonGetsASentence) {
    const Player player = server().newPlayer();
    // Two million bytes, under the 2097152-byte body limit, so the nesting check has to refuse it
    // and the size limit cannot. The object form adds only 11 bytes and stays under the limit too.
    const std::string million = std::string(1'000'000, '[') + std::string(1'000'000, ']');
    // In the nine-deep case the object plus 8 arrays give 9 levels, one more than the 8 allowed.
    // The bracket string parses fine and fails only at key checking, so it proves that brackets
    // are counted only outside strings.
    const struct {
        const char* what;
        std::string body;
        const char* error;
    } cases[] = {
        {"a million deep", million, "nests arrays or objects more than 8 deep"},
        {"a million deep in an object", "{\"keys\": " + million + "}", "nests"},
        {"nine deep", "{\"a\":[[[[[[[[1]]]]]]]]}", "nests"},
        {"brackets in a string are text", R"({"keys": "[[[[[[[[[[[["})", "key 1 is not one of the keys"},
        {"not UTF-8", "{\"keys\": \"\xC3\x28\"}", "not JSON"},
        {"a lone surrogate", R"({"keys": "\ud800"})", "not JSON"},
        {"a raw control character", "{\"keys\": \"a\x01\"}", "not JSON"},
        {"a number too large", R"({"keys": 1e999})", "too large"},
        {"empty", "", "not JSON"},
        {"trailing garbage", R"({"keys": "aa"} x)", "not JSON"},
    };
    const std::string level = server().publishedId(freshCorridor(), player);
    for (const auto& c : cases) {
        const Reply reply = server().call("POST", "/api/v1/levels/" + level + "/results", c.body, {{"Authorization", "Bearer " + player.token}});
        // The 201 check comes first so that a wrongly accepted body is reported as such, apart
        // from a wrong error status.
        EXPECT_NE(reply.status, 201) << c.what;
        EXPECT_TRUE(reply.status == 400 || reply.status == 422) << c.what << ": " << reply.status;
        EXPECT_NE(reply.error().find(c.error), std::string::npos) << c.what << ": " << reply.text;
    }
}

// Unknown paths and methods each get their own status and headers, and the health route is checked
// for its engine and its security headers.
TEST_P(HostileBodies, UnknownPathsAndMethodsAreNamedAsSuch) {
    const Reply missing = server().get("/api/v1/nothing");
    EXPECT_EQ(missing.status, 404);
    EXPECT_FALSE(missing.error().empty());
    const Reply wrongMethod = server().call("PUT", "/api/v1/players", "{}");
    EXPECT_EQ(wrongMethod.status, 405);
    // A 405 lists the methods the path does take, so a wrong method is told apart from a missing
    // path.
    EXPECT_EQ(wrongMethod.header("Allow"), "POST, OPTIONS");
    const Reply options = server().call("OPTIONS", "/api/v1/levels/abc");
    EXPECT_EQ(options.status, 204);
    EXPECT_EQ(options.header("Allow"), "GET, DELETE, OPTIONS");
    // An empty level id between the slashes matches no route, so it gives 404 without any level
    // lookup.
    EXPECT_EQ(server().call("GET", "/api/v1/levels//leaderboard").status, 404);
    EXPECT_EQ(server().call("HEAD", "/api/v1/health").status, 200);
    const Reply health = server().get("/api/v1/health");
    // The health body names the engine in use, which ties the answer to this test's parameter.
    EXPECT_EQ(health.body["engine"], engineName(GetParam()));
    EXPECT_EQ(health.header("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(health.header("Cache-Control"), "no-store");
}

// Limit tests start servers of their own, because the shared server has every per-address limit
// off.
class Limits : public GalleryTest {};

TEST_P(Limits, EachLimitAnswers429WithRetryAfterAndARetryOfAnAnsweredWriteStillGetsItsAnswer) {
    // Two votes per player an hour, and three players per address a minute.
    GalleryServer limited(GetParam(), {"--limit", "votes-per-player=2/hour", "--limit", "players-per-address=3/minute"});
    const Player player = limited.newPlayer();
    const std::string level = limited.publishedId(freshCorridor(), player);
    const std::string path = "/api/v1/levels/" + level + "/vote";
    EXPECT_EQ(limited.write("PUT", path, Json{{"vote", 1}}, player.token, "first").status, 200);
    EXPECT_EQ(limited.write("PUT", path, Json{{"vote", -1}}, player.token).status, 200);
    // A third vote within the hour goes past 2/hour, whatever its value.
    const Reply refused = limited.write("PUT", path, Json{{"vote", 0}}, player.token);
    EXPECT_EQ(refused.status, 429);
    // std::stoi throws when Retry-After is missing or not a number, and gtest counts that as a
    // failure.
    EXPECT_GE(std::stoi(refused.header("Retry-After")), 1);
    EXPECT_LE(std::stoi(refused.header("Retry-After")), 1800);
    EXPECT_EQ(limited.write("PUT", path, Json{{"vote", 1}}, player.token, "first").status, 200);  // the first answer again
    // Another player votes on their own allowance.
    EXPECT_EQ(limited.write("PUT", path, Json{{"vote", 1}}, limited.newPlayer().token).status, 200);
    // Two players made here already; the third is the address's last this minute.
    limited.newPlayer();
    const Reply fourth = limited.write("POST", "/api/v1/players", Json{{"name", "Four"}});
    EXPECT_EQ(fourth.status, 429);
    EXPECT_GE(std::stoi(fourth.header("Retry-After")), 1);
    // The bound of 60 seconds matches the one-minute period of players-per-address.
    EXPECT_LE(std::stoi(fourth.header("Retry-After")), 60);
}

// Each call makes a player with the given X-Forwarded-For and gives back only the status.
TEST_P(Limits, ForwardedAddressesCountOnlyFromATrustedProxyAndOnlyTheLastOne) {
    const auto makePlayer = [](GalleryServer& gallery, const std::string& forwardedFor) {
        return gallery.call("POST", "/api/v1/players", R"({"name": "P"})", {{"X-Forwarded-For", forwardedFor}}).status;
    };
    GalleryServer behindProxy(GetParam(), {"--trusted-proxy", "127.0.0.1", "--limit", "players-per-address=1/hour"});
    // The first entries are the same and the last ones differ (.1 and .2), so both requests count
    // as new clients.
    EXPECT_EQ(makePlayer(behindProxy, "203.0.113.9, 198.51.100.1"), 201);
    EXPECT_EQ(makePlayer(behindProxy, "203.0.113.9, 198.51.100.2"), 201);  // another client, whatever it wrote first
    EXPECT_EQ(makePlayer(behindProxy, "198.51.100.1"), 429);              // the first client again
    // IPv6 clients are counted by their /64, so this address and the next one share an allowance.
    EXPECT_EQ(makePlayer(behindProxy, "2001:db8:1:2::1"), 201);
    EXPECT_EQ(makePlayer(behindProxy, "2001:db8:1:2::ffff"), 429);        // the same /64
    GalleryServer direct(GetParam(), {"--limit", "players-per-address=1/hour"});
    EXPECT_EQ(makePlayer(direct, "198.51.100.1"), 201);
    EXPECT_EQ(makePlayer(direct, "198.51.100.2"), 429);  // not from a trusted proxy: the header is the client's word
}

class Origins : public GalleryTest {};

// Only the origin given to --allow-origin gets CORS headers, both on preflights and on plain
// requests.
TEST_P(Origins, CrossOriginRequestsAreAnsweredForTheAllowedOriginAlone) {
    GalleryServer gallery(GetParam(), {"--allow-origin", "https://site.example"});
    const Reply preflight = gallery.call("OPTIONS", "/api/v1/levels",
                                         std::nullopt, {{"Origin", "https://site.example"}, {"Access-Control-Request-Method", "POST"}});
    EXPECT_EQ(preflight.status, 204);
    EXPECT_EQ(preflight.header("Access-Control-Allow-Origin"), "https://site.example");
    EXPECT_NE(preflight.header("Access-Control-Allow-Methods").find("POST"), std::string::npos);
    EXPECT_NE(preflight.header("Access-Control-Allow-Headers").find("Idempotency-Key"), std::string::npos);
    // The answer depends on the Origin header, so Vary: Origin keeps caches from serving one
    // origin's answer to another.
    EXPECT_EQ(preflight.header("Vary"), "Origin");
    const Reply allowed = gallery.call("GET", "/api/v1/health", std::nullopt, {{"Origin", "https://site.example"}});
    EXPECT_EQ(allowed.header("Access-Control-Allow-Origin"), "https://site.example");
    // A different host, the literal "null", and an origin that merely begins with the allowed one:
    // the match must be exact, not a prefix.
    for (const char* origin : {"https://other.example", "null", "https://site.example.evil"}) {
        const Reply other = gallery.call("OPTIONS", "/api/v1/levels", std::nullopt, {{"Origin", origin}});
        EXPECT_EQ(other.header("Access-Control-Allow-Origin"), "") << origin;
    }
    // The shared server runs without --allow-origin, so it names no origin even for the one
    // allowed above.
    EXPECT_EQ(server().call("GET", "/api/v1/health", std::nullopt, {{"Origin", "https://site.example"}}).header("Access-Control-Allow-Origin"),
              "");
}

class Logs : public GalleryTest {};

TEST_P(Logs, TheLogHoldsNoTokenAndNoAddress) {
    GalleryServer gallery(GetParam(), {"--trusted-proxy", "127.0.0.1"});
    const Player player = gallery.newPlayer();
    const std::string level = gallery.publishedId(freshCorridor(), player);
    gallery.call("POST", "/api/v1/levels/" + level + "/results", R"({"keys": "aa"})",
                 {{"Authorization", "Bearer " + player.token}, {"X-Forwarded-For", "192.0.2.77"}});
    // The token is sent in the query string as well, so the logged path must leave it out too.
    gallery.get("/api/v1/levels/" + level + "/leaderboard?q=" + player.token, player.token);
    // Stopping first makes the log complete before it is read, and the exit status must be 0.
    ASSERT_EQ(gallery.stop(), 0);
    const std::string log = gallery.log();
    // The access line keeps method, path and status, and the word "client" is followed by no
    // address.
    EXPECT_NE(log.find("POST /api/v1/levels/" + level + "/results 201 client "), std::string::npos) << log;
    EXPECT_EQ(log.find(player.token), std::string::npos) << log;
    EXPECT_EQ(log.find("127.0.0.1"), std::string::npos) << log;
    EXPECT_EQ(log.find("192.0.2.77"), std::string::npos) << log;
}

// Each suite is run once on SQLite and once on PostgreSQL.
CORVEL_ON_BOTH_ENGINES(HostileBodies);
CORVEL_ON_BOTH_ENGINES(Limits);
CORVEL_ON_BOTH_ENGINES(Origins);
CORVEL_ON_BOTH_ENGINES(Logs);

// Connections opened while every worker is busy and its queue is full wait in the kernel's backlog,
// connected, rather than being dropped: a proxy opens a connection a request, and one dropped waits
// a second or more before the kernel sends its SYN again.
TEST(Crowd, ConnectionsPastTheBusyWorkersWaitConnectedInTheKernel) {
    // With one worker, a few idle connections are enough to fill the worker, its queue and the
    // accepting thread.
    GalleryServer server(Engine::Sqlite, {"--threads", "1"});
    // One held by the worker, those queued for it, one the accepting thread holds, and as many again
    // for the backlog: every one sends nothing, so none is let go before the read timeout.
    constexpr int kConnections = 2 * (2 + HttpLimits::kQueuedPerWorker);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(server.port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::vector<pollfd> connecting;
    for (int i = 0; i < kConnections; ++i) {
        // Nonblocking sockets make connect return at once with EINPROGRESS, so all the handshakes
        // run together.
        const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ASSERT_GE(socket, 0);
        // POLLOUT marks a finished handshake, whether it succeeded or failed; SO_ERROR below tells
        // the two apart.
        connecting.push_back({socket, POLLOUT, 0});
        const int done = ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        // errno is read only when connect did not return 0.
        ASSERT_TRUE(done == 0 || errno == EINPROGRESS) << std::strerror(errno);
    }
    // A handshake on loopback takes microseconds; a dropped one is sent again after a second.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(900);
    int connected = 0;
    while (connected < kConnections && std::chrono::steady_clock::now() < deadline) {
        ::poll(connecting.data(), connecting.size(), 50);
        // The count is made again on each pass, because poll rewrites revents for every socket.
        connected = 0;
        for (const pollfd& socket : connecting) connected += (socket.revents & POLLOUT) != 0;
    }
    for (const pollfd& socket : connecting) {
        int fault = 0;
        socklen_t size = sizeof fault;
        ::getsockopt(socket.fd, SOL_SOCKET, SO_ERROR, &fault, &size);
        EXPECT_EQ(fault, 0) << std::strerror(fault);
        ::close(socket.fd);
    }
    EXPECT_EQ(connected, kConnections);
}

// The command line: what it refuses, and a database it cannot have.
TEST(CommandLine, MistakesAreUsageErrorsAndAnUnusableDatabaseStopsTheStart) {
    // The folder is a directory that serves as a database that cannot be opened, and it also holds
    // the file the child's standard error goes to.
    TempFolder folder;
    // Status 2 is a usage error, 1 is a start that failed on its database, and 0 is the one clean
    // exit.
    const struct {
        std::vector<std::string> words;
        int status;
        const char* said;
    } cases[] = {
        {{"--listen", "nowhere"}, 2, "--listen takes HOST:PORT"},
        {{"--listen", "127.0.0.1:70000"}, 2, "--listen takes HOST:PORT"},
        {{"--threads", "0"}, 2, "threads"},
        {{"--limit", "votes-per-player=ten/hour"}, 2, "NAME=COUNT/PERIOD"},
        {{"--limit", "hugs-per-player=1/hour"}, 2, "there is no limit named \"hugs-per-player\""},
        {{"--trusted-proxy", "proxy.example"}, 2, "not an IP address"},
        {{"--db", folder.path().string(), "--listen", "127.0.0.1:0"}, 1, "cannot be opened as the gallery's database"},
        {{"--db", "", "--listen", "127.0.0.1:0"}, 2, "--db takes an SQLite file or a postgresql:// address"},
        {{"admin", "--db", "", "reported"}, 2, "--db takes"},
        {{"admin", "hide"}, 2, "LEVEL"},
        {{"--version"}, 0, ""},
    };
    for (const auto& c : cases) {
        // The server binary comes first, as argv[0].
        std::vector<std::string> arguments{CORVEL_SERVER};
        arguments.insert(arguments.end(), c.words.begin(), c.words.end());
        const std::string errors = (folder.path() / "err").string();
        // The previous case's error file is removed so its text cannot match this case.
        std::filesystem::remove(errors);
        ChildProcess process(arguments, errors);
        std::string out;
        while (auto line = process.readLine(std::chrono::seconds(20))) out += *line;
        EXPECT_EQ(process.wait(std::chrono::seconds(20)), c.status) << c.words.front();
        std::ifstream in(errors);
        // The fragment is searched for in standard output and standard error together, so a
        // message counts on either stream.
        const std::string said = out + std::string(std::istreambuf_iterator<char>(in), {});
        EXPECT_NE(said.find(c.said), std::string::npos) << c.words.front() << ": " << said;
    }
}

}  // namespace
