// corvel-server --site: the site's files with the headers the site is made for, and nothing else.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/server/gallery_server.h"
#include "tests/server/raw_http.h"

namespace {

// A missing file reads as the empty string. Trailing newlines and spaces are trimmed because the
// header value the test compares against has none.
std::string policyFile() {
    std::ifstream in(std::string(CORVEL_SOURCE_DIR) + "/platform/web/content-security-policy");
    std::string policy(std::istreambuf_iterator<char>(in), {});
    while (!policy.empty() && (policy.back() == '\n' || policy.back() == ' ')) policy.pop_back();
    return policy;
}

class Site : public testing::Test {
protected:
    // One site and one server serve every test in the suite. TearDownTestSuite deletes the server
    // before the folder, so the process goes before its site files do.
    static void SetUpTestSuite() {
        folder = new TempFolder();
        const auto& root = folder->path();
        std::filesystem::create_directories(root / "site" / "docs");
        std::filesystem::create_directories(root / "site" / "bare");
        // Each file's content is "content of " followed by its own path, so a reply shows which
        // file was served; for example "/docs/" must give "content of docs/index.html".
        for (const char* name : {"index.html", "game.js", "corvel.wasm", "manifest.webmanifest", "GameData.dat", "style.css",
                                 "docs/index.html", "bare/notes.txt"})
            folder->write("site/" + std::string(name), std::string("content of ") + name);
        // Sits beside the site folder, not in it, so it can only be reached through the links
        // below.
        folder->write("secret.txt", "outside the site");
        // escape.txt points at a file outside the site, and up points at the folder above the
        // site, so "/up/secret.txt" would climb out. alias.js is relative and resolves to
        // site/game.js, which stays inside.
        std::filesystem::create_symlink(root / "secret.txt", root / "site" / "escape.txt");
        std::filesystem::create_symlink(root, root / "site" / "up");
        std::filesystem::create_symlink("game.js", root / "site" / "alias.js");
        gallery = new GalleryServer(Engine::Sqlite, {"--site", (root / "site").string()});
    }
    static void TearDownTestSuite() {
        delete gallery;
        delete folder;
    }
    static inline TempFolder* folder = nullptr;
    static inline GalleryServer* gallery = nullptr;
};

TEST_F(Site, FilesComeWithTheirTypesThePolicyAndNosniff) {
    const struct {
        const char* path;
        const char* type;
        const char* content;
    } cases[] = {
        {"/", "text/html", "content of index.html"},
        {"/index.html", "text/html", "content of index.html"},
        {"/game.js", "text/javascript", "content of game.js"},
        {"/corvel.wasm", "application/wasm", "content of corvel.wasm"},
        {"/manifest.webmanifest", "application/manifest+json", "content of manifest.webmanifest"},
        {"/GameData.dat", "application/octet-stream", "content of GameData.dat"},
        {"/style.css", "text/css", "content of style.css"},
        {"/docs/", "text/html", "content of docs/index.html"},
        {"/alias.js", "text/javascript", "content of game.js"},  // a link that stays inside is followed
    };
    // The expected header is the file's policy with "; frame-ancestors 'none'" added after it.
    const std::string policy = policyFile() + "; frame-ancestors 'none'";
    for (const auto& c : cases) {
        const Reply reply = gallery->get(c.path);
        EXPECT_EQ(reply.status, 200) << c.path;
        EXPECT_EQ(reply.text, c.content) << c.path;
        EXPECT_EQ(reply.header("Content-Type"), c.type) << c.path;
        EXPECT_EQ(reply.header("Content-Security-Policy"), policy) << c.path;
        EXPECT_EQ(reply.header("X-Content-Type-Options"), "nosniff") << c.path;
    }
}

TEST_F(Site, NothingOutsideTheFolderNoListingsAndOnlyReading) {
    // Each path must give 404. They are a link leaving the folder, a link to the folder above, a
    // folder without index.html (no listing), an absent file, a file named with a trailing slash,
    // and a NUL encoded as %00.
    for (const char* path : {"/escape.txt", "/up/secret.txt", "/bare/", "/missing.html", "/game.js/", "/index.html%00.js"}) {
        const Reply reply = gallery->get(path);
        EXPECT_EQ(reply.status, 404) << path;
        // A 404 page must not carry the outside file's content or the name of a file in the folder
        // that has no index.
        EXPECT_EQ(reply.text.find("outside the site"), std::string::npos) << path;
        EXPECT_EQ(reply.text.find("notes.txt"), std::string::npos) << path;
    }
    // Paths a browser would never send, written by hand.
    for (const char* path : {"/../secret.txt", "/docs/../../secret.txt", "/%2e%2e/secret.txt", "/docs/..%2f..%2fsecret.txt",
                             "/..\\secret.txt"}) {
        // Only a non-200 answer and the absence of the outside content are required, so any
        // refusal status passes.
        RawConnection connection(gallery->port());
        connection.send(std::string("GET ") + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        // The head can come with part of the body, so the check below also covers that part.
        const std::string answer = connection.receiveHead(std::chrono::seconds(10));
        EXPECT_FALSE(answer.starts_with("HTTP/1.1 200")) << path << ": " << answer;
        EXPECT_EQ(answer.find("outside the site"), std::string::npos) << path;
    }
    // A folder asked for without its slash is sent by 301 to the same path with the slash.
    const Reply folderWithoutSlash = gallery->get("/docs");
    EXPECT_EQ(folderWithoutSlash.status, 301);
    EXPECT_EQ(folderWithoutSlash.header("Location"), "/docs/");
    EXPECT_EQ(gallery->call("POST", "/index.html", "{}").status, 405);
    // The API is still answered while the site is served beside it.
    EXPECT_EQ(gallery->get("/api/v1/health").body["status"], "ok");  // the API beside it
}

// ChildProcess is used directly because GalleryServer::start would throw. The server must exit by
// itself with status 2 within 20 seconds.
TEST(SiteFolder, AFolderThatIsNoFolderStopsTheStart) {
    TempFolder folder;
    const std::string file = folder.write("not-a-folder", "x");
    ChildProcess process({CORVEL_SERVER, "--site", file, "--db", (folder.path() / "g.sqlite").string()}, (folder.path() / "err").string());
    EXPECT_EQ(process.wait(std::chrono::seconds(20)), 2);
}

}  // namespace
