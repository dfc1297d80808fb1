// Finding the site's files: inside its folder only, no listings, by the types the site needs.
#include <gtest/gtest.h>

#include "server/http/site_folder.h"
#include "tests/temp_folder.h"

namespace {

// The folder mixes a nested index, a plain file, a link to a file inside, a link to a file outside
// and an empty folder, so that each case below checks one rule of find.
TEST(SiteFolder, OnlyRegularFilesInsideTheFolder) {
    TempFolder temp;
    const auto site = temp.path() / "site";
    std::filesystem::create_directories(site / "sub");
    std::filesystem::create_directories(site / "empty");
    temp.write("site/index.html", "i");
    temp.write("site/a.js", "a");
    temp.write("site/sub/index.html", "s");
    temp.write("outside.txt", "o");
    // This link leads out of the site, so "/out.txt" must find nothing even though the link sits
    // inside the folder; the in.js link made next stays inside and resolves.
    std::filesystem::create_symlink(temp.path() / "outside.txt", site / "out.txt");
    std::filesystem::create_symlink("a.js", site / "in.js");
    const SiteFolder folder(site);
    const struct {
        const char* path;
        const char* file;  // under the site, or "" for none, or "->" and the redirect
    } cases[] = {
        {"/", "index.html"},   {"/a.js", "a.js"},        {"/in.js", "a.js"},      {"/sub/", "sub/index.html"},
        {"/sub", "->/sub/"},   {"/empty/", ""},          {"/out.txt", ""},        {"/../outside.txt", ""},
        {"/sub/../../outside.txt", ""}, {"/a.js/", ""},   {"a.js", ""},            {"/missing", ""},
        {"/sub/..", ""},       {"/./a.js", "a.js"},      {"/a\\..\\a.js", ""},
    };
    for (const auto& c : cases) {
        // find answers with a variant whose index the checks below read: 0 for nothing, 1 for a
        // SiteFile, 2 for a SiteRedirect.
        const auto found = folder.find(c.path);
        const std::string expected = c.file;
        if (expected.starts_with("->")) {
            // ASSERT returns from the test on a mismatch, so the std::get below never meets the
            // wrong alternative.
            ASSERT_EQ(found.index(), 2u) << c.path;
            EXPECT_EQ(std::get<SiteRedirect>(found).location, expected.substr(2));
        } else if (expected.empty()) {
            EXPECT_EQ(found.index(), 0u) << c.path;
        } else {
            ASSERT_EQ(found.index(), 1u) << c.path;
            // Compared with the canonical path, so "/in.js" must come back as the a.js it links
            // to, not as the link itself.
            EXPECT_EQ(std::get<SiteFile>(found).path, std::filesystem::canonical(site / expected)) << c.path;
        }
    }
    // A regular file is no site folder: building one from it throws.
    EXPECT_THROW(SiteFolder(temp.path() / "outside.txt"), std::runtime_error);
}

TEST(SiteFolder, TypesAsTheSitesOwnServerGivesThem) {
    const std::pair<const char*, const char*> types[] = {
        {"a.html", "text/html"}, {"a.js", "text/javascript"}, {"a.wasm", "application/wasm"},
        {"a.webmanifest", "application/manifest+json"}, {"a.png", "image/png"}, {"a.svg", "image/svg+xml"},
        {"GameData.dat", "application/octet-stream"}, {"a", "application/octet-stream"},
    };
    // An unknown extension ("GameData.dat") and no extension at all ("a") both fall back to
    // application/octet-stream.
    for (const auto& [name, type] : types) EXPECT_EQ(siteFileType(name), type) << name;
}

}  // namespace
