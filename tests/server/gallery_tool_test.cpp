// corvel-level publish and fetch against the real server, as a level maker uses them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/server/gallery_levels.h"
#include "tests/server/gallery_server.h"

namespace {

// The status stays -1 when the tool has not exited within the wait.
struct ToolRun {
    int status = -1;
    std::string out, err;
};

class LevelTool : public testing::Test {
protected:
    // XDG_CONFIG_HOME points the tool's token file under configHome. USER fixes the name a new
    // player gets, which the first test finds on stderr as "levelmaker".
    ToolRun run(const std::vector<std::string>& words, const std::string& configHome) {
        std::vector<std::string> arguments{CORVEL_LEVEL_TOOL};
        arguments.insert(arguments.end(), words.begin(), words.end());
        const std::string errors = (folder.path() / "tool.err").string();
        // Removed first, so err holds only this run's output even when a test runs the tool
        // several times.
        std::filesystem::remove(errors);
        ChildProcess process(arguments, errors, {"XDG_CONFIG_HOME=" + configHome, "USER=levelmaker"});
        ToolRun result;
        while (auto line = process.readLine(std::chrono::seconds(60))) result.out += *line + "\n";
        result.status = process.wait(std::chrono::seconds(60)).value_or(-1);
        std::ifstream in(errors);
        result.err.assign(std::istreambuf_iterator<char>(in), {});
        return result;
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(gallery.port()); }

    // folder is declared first because config is built from its path. The config folder does not
    // exist yet; the tool's first publish makes it.
    TempFolder folder;
    GalleryServer gallery{Engine::Sqlite};
    const std::string config = (folder.path() / "config").string();
};

TEST_F(LevelTool, PublishMakesAPlayerOnceKeepsItsTokenPrivateAndFetchWritesTheLevelBack) {
    const std::string level = std::string(CORVEL_SOURCE_DIR) + "/levels/05-5x4.dat";
    const ToolRun published = run({"publish", level, "--title", "Five", "--server", url()}, config);
    ASSERT_EQ(published.status, 0) << published.err;
    EXPECT_NE(published.out.find("Published \"Five\" as "), std::string::npos) << published.out;
    EXPECT_NE(published.err.find("you are \"levelmaker\""), std::string::npos) << published.err;
    const std::string tokens = config + "/corvel/gallery.json";
    struct stat info {};
    // The token file must be readable by its owner alone (0600), and its folder must be 0700.
    ASSERT_EQ(::stat(tokens.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((config + "/corvel").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // The second publish is the same player: no second one is made.
    const ToolRun second = run({"publish", std::string(CORVEL_SOURCE_DIR) + "/levels/06-5x6.dat", "--title", "Six", "--server", url()}, config);
    ASSERT_EQ(second.status, 0) << second.err;
    // No "you are" message means the stored token was reused instead of a new player being made.
    EXPECT_EQ(second.err.find("you are"), std::string::npos) << second.err;
    const Json list = gallery.get("/api/v1/levels").body["levels"];
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["author"], list[1]["author"]);

    const std::string out = (folder.path() / "fetched.dat").string();
    // list[1] is the level published first, as the comparison with 05-5x4.dat below requires, so
    // the list gives the later level first.
    const ToolRun fetched = run({"fetch", list[1]["id"], out, "--server", url()}, config);
    ASSERT_EQ(fetched.status, 0) << fetched.err;
    EXPECT_EQ(packLevel("05-5x4.dat"), [&] {
        std::ifstream in(out, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }());
}

TEST_F(LevelTool, RefusalsAreSaidInTheServersWordsAndWriteNothing) {
    // The server judges this level impossible to win.
    const std::string unwinnable = folder.write("sealed.dat", "2 1\n0 0\n1 0\n5 5\n0\n0\n");
    const ToolRun refused = run({"publish", unwinnable, "--title", "Sealed", "--server", url()}, config);
    // A refusal from the server, a missing level and an unreachable server end with status 1. A
    // bad id or a non-http server address ends with status 2.
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("not published: the level cannot be won"), std::string::npos) << refused.err;

    const std::string out = (folder.path() / "never.dat").string();
    const ToolRun missing = run({"fetch", "nosuchlevel", out, "--server", url()}, config);
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("there is no level nosuchlevel"), std::string::npos) << missing.err;
    EXPECT_FALSE(std::filesystem::exists(out));

    // Nothing listens on port 1 of the loopback address.
    const ToolRun noServer = run({"fetch", "abc", out, "--server", "http://127.0.0.1:1"}, config);
    EXPECT_EQ(noServer.status, 1);
    EXPECT_NE(noServer.err.find("cannot be reached"), std::string::npos) << noServer.err;
    EXPECT_EQ(run({"fetch", "../../etc", out, "--server", url()}, config).status, 2);
    EXPECT_EQ(run({"fetch", "abc", out, "--server", "ftp://example.org"}, config).status, 2);
    // A token file that is not JSON stops the publish with status 1 instead of making a new
    // player.
    const ToolRun damaged = [&] {
        std::filesystem::create_directories(config + "/corvel");
        std::ofstream(config + "/corvel/gallery.json") << "{ not json";
        return run({"publish", std::string(CORVEL_SOURCE_DIR) + "/levels/05-5x4.dat", "--title", "T", "--server", url()}, config);
    }();
    EXPECT_EQ(damaged.status, 1);
    EXPECT_NE(damaged.err.find("cannot be read as JSON"), std::string::npos) << damaged.err;
}

}  // namespace
