// The static site served beside the API (--site DIR): its files with the headers the site is made
// for, nothing outside its folder, and no folder listings.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

struct SiteFile {
    std::filesystem::path path;  // with no link left in it, inside the site's folder
    std::string type;            // the Content-Type
    std::uintmax_t size = 0;
};

// A folder asked for without its slash: the address to send the browser to instead.
struct SiteRedirect {
    std::string location;
};

class SiteFolder {
public:
    // Throws with a sentence when `root` is not a folder.
    explicit SiteFolder(const std::filesystem::path& root);

    // The file for a request's decoded path: "/" and a folder with a slash give its index.html. Nothing
    // for a path that leaves the folder (by "..", or by a link that leads outside), names something
    // that is not a regular file, or a folder without index.html.
    std::variant<std::monostate, SiteFile, SiteRedirect> find(std::string_view urlPath) const;

    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;  // canonical
};

// The Content-Type of a file by its extension, as the site's Python server gives them.
std::string siteFileType(const std::filesystem::path& path);

// The headers every file of the site is sent with: its Content-Security-Policy (frames refused,
// which a page's own policy cannot say) and nosniff.
std::string siteContentSecurityPolicy();
