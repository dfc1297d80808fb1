// corvel-level link: the web edition's level links, their names and sites, and the files that get none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/temp_folder.h"
#include "tests/tool_runner.h"

namespace {

// A 1 by 1 level; its bytes in base64url are kOneCell.
const std::string kOneCellLevel = "1 1\n0 0\n0 0\n-1 0\n15\n";
const std::string kOneCell = "MSAxCjAgMAowIDAKLTEgMAoxNQo";

struct LinkCase {
    int status;
    const char* name;
    std::string bytes;  // the level file's
    std::vector<std::string> options;
    std::string printed;  // the link on stdout; or, when refused, what stderr says
};

class Link : public testing::TestWithParam<LinkCase> {
protected:
    TempFolder temp;
};

TEST_P(Link, PrintsTheLinkOrSaysWhyNotOnOneLine) {
    const LinkCase& c = GetParam();
    std::vector<std::string> args{"link", temp.write("one.dat", c.bytes)};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ToolResult r = runTool(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.status == 0) {
        EXPECT_EQ(r.out, c.printed + "\n");
        EXPECT_TRUE(r.err.empty()) << r.err;
    } else {
        EXPECT_TRUE(r.out.empty()) << r.out.substr(0, 200);
        EXPECT_NE(r.err.find(c.printed), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

// Notes after the last cell are the file's too: they make every length modulo 3 and the two
// characters base64url has where base64 has + and /. A link is refused with status 1 for the
// level, 2 for the options.
INSTANTIATE_TEST_SUITE_P(
    Levels, Link,
    testing::Values(
        LinkCase{0, "BesideTheSitesPages", kOneCellLevel, {}, "index.html#level=" + kOneCell + "&name=one.dat"},
        LinkCase{0, "OneByteMore", kOneCellLevel + "\xfb", {}, "index.html#level=" + kOneCell.substr(0, 26) + "r7&name=one.dat"},
        LinkCase{0, "TwoBytesMore", kOneCellLevel + "\xfb\xff", {}, "index.html#level=" + kOneCell.substr(0, 26) + "r7_w&name=one.dat"},
        LinkCase{0, "ThreeBytesMore", kOneCellLevel + std::string("\0\xfb\xff", 3), {}, "index.html#level=" + kOneCell + "A-_8&name=one.dat"},
        LinkCase{0, "OnASite", kOneCellLevel, {"--site", "https://example.org/games/corvel/"},
                 "https://example.org/games/corvel/#level=" + kOneCell + "&name=one.dat"},
        LinkCase{0, "TheFragmentAlone", kOneCellLevel, {"--site", ""}, "#level=" + kOneCell + "&name=one.dat"},
        LinkCase{0, "NamedWithWhatAddressesReserve", kOneCellLevel, {"--name", "a level & more=%.dat"},
                 "index.html#level=" + kOneCell + "&name=a%20level%20%26%20more%3D%25.dat"},
        LinkCase{0, "NamedWithWhatTheyKeep", kOneCellLevel, {"--name", "Az09-_.!~*'()"}, "index.html#level=" + kOneCell + "&name=Az09-_.!~*'()"},
        LinkCase{0, "NamedInUtf8", kOneCellLevel, {"--name", "niveau \xc3\xa9\xe2\x82\xac.dat"},
                 "index.html#level=" + kOneCell + "&name=niveau%20%C3%A9%E2%82%AC.dat"},
        LinkCase{0, "NamedWithControlCharacters", kOneCellLevel, {"--name", "line\nbreak\t\x1b[31m"},
                 "index.html#level=" + kOneCell + "&name=line%0Abreak%09%1B%5B31m"},
        LinkCase{0, "NamedWithBytesThatAreNotUtf8", kOneCellLevel, {"--name", "caf\xe9\xff.dat"},
                 "index.html#level=" + kOneCell + "&name=caf%EF%BF%BD%EF%BF%BD.dat"},
        LinkCase{0, "NamedNothing", kOneCellLevel, {"--name", ""}, "index.html#level=" + kOneCell + "&name="},
        LinkCase{1, "ALevelTheGameRefuses", "4 1\n0 0\n9 0\n-1 0\n", {}, "one.dat:3: the Brugak's start (9, 0)"},
        LinkCase{1, "AnEmptyFile", "", {}, "one.dat:1:"},
        LinkCase{1, "AFileTooLargeForALink", kOneCellLevel + std::string(std::size_t{2} * 1024 * 1024, 'x'), {},
                 "is too large for a link, which carries"},
        LinkCase{2, "ASiteWithASpace", kOneCellLevel, {"--site", "https://example.org/my games/"}, "cannot begin a link"},
        LinkCase{2, "ASiteWithAFragment", kOneCellLevel, {"--site", "index.html#pack=1"}, "cannot begin a link"},
        LinkCase{2, "ASiteWithALineBreak", kOneCellLevel, {"--site", "index.html\n"}, "--site: \"index.html\\x0A\" cannot"},
        LinkCase{2, "ASiteNotInAscii", kOneCellLevel, {"--site", "https://\xc3\xa9.org/"}, "cannot begin a link"},
        LinkCase{2, "ALinkLongerThanBrowsersKeep", kOneCellLevel + std::string(1'500'000, 'x'),
                 {"--site", "https://example.org/" + std::string(100'000, 'a') + "/"}, "--name and --site make the link"}),
    [](const auto& info) { return std::string(info.param.name); });

// The largest file a link carries still makes an address that browsers keep (2 MB); one byte more
// gets none. The bound is the one the tool names when it refuses.
TEST(LinkBound, TheLargestFileALinkCarriesFitsAnAddress) {
    TempFolder temp;
    ToolResult refused = runTool({"link", temp.write("huge.dat", kOneCellLevel + std::string(3'000'000, '\n'))});
    const std::string carries = "which carries ";
    const std::size_t at = refused.err.find(carries);
    ASSERT_NE(at, std::string::npos) << refused.err;
    const std::size_t bound = std::stoul(refused.err.substr(at + carries.size()));
    ASSERT_GT(bound, kOneCellLevel.size());
    const std::string notes(bound - kOneCellLevel.size(), 'x');
    ToolResult largest = runTool({"link", temp.write("largest.dat", kOneCellLevel + notes)});
    ASSERT_EQ(largest.status, 0) << largest.err;
    EXPECT_LE(largest.out.size() - 1, std::size_t{2} * 1024 * 1024);
    ToolResult over = runTool({"link", temp.write("over.dat", kOneCellLevel + notes + "x")});
    EXPECT_EQ(over.status, 1);
    EXPECT_NE(over.err.find("a level file of " + std::to_string(bound + 1) + " bytes is too large"), std::string::npos) << over.err;
}

}  // namespace
