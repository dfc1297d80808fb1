// Finding a site file safely.
#include "server/http/site_folder.h"

#include <stdexcept>
#include <system_error>

#include "server/http/site_policy.h"

namespace {

// Pairs an extension, dot included, with the Content-Type it is sent as. siteFileType scans kTypes
// in order, and the first exact match wins.
struct FileType {
    const char* extension;
    const char* type;
};

// The types Python's http.server gives these files on Debian, with the site's own overrides for
// JavaScript, WebAssembly and the manifest; anything else is application/octet-stream.
constexpr FileType kTypes[] = {
    {".html", "text/html"},        {".css", "text/css"},           {".js", "text/javascript"},
    {".mjs", "text/javascript"},   {".wasm", "application/wasm"},  {".webmanifest", "application/manifest+json"},
    {".json", "application/json"}, {".png", "image/png"},           {".svg", "image/svg+xml"},
    {".ico", "image/vnd.microsoft.icon"}, {".txt", "text/plain"},   {".tsv", "text/tab-separated-values"},
    {".xml", "application/xml"},   {".woff2", "font/woff2"},
};

// Whether `path` lies inside `root` (both canonical), component by component.
bool inside(const std::filesystem::path& path, const std::filesystem::path& root) {
    // Walks both paths together. Every component of root must equal the component of path at the
    // same place, so a root of /srv/site accepts /srv/site and /srv/site/a but not /srv/site2,
    // which a plain string-prefix test would let through.
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p)
        if (p == path.end() || *p != *r) return false;
    return true;
}

}  // namespace

// The comparison is exact and case-sensitive, and only the last extension counts. "app.mjs" gives
// text/javascript, while "PAGE.HTML" and "x.tar.gz" fall to application/octet-stream.
std::string siteFileType(const std::filesystem::path& path) {
    const std::string extension = path.extension().string();
    for (const FileType& type : kTypes)
        if (extension == type.extension) return type.type;
    return "application/octet-stream";
}

std::string siteContentSecurityPolicy() { return std::string(kSitePolicy) + "; frame-ancestors 'none'"; }

SiteFolder::SiteFolder(const std::filesystem::path& root) {
    std::error_code error;
    root_ = std::filesystem::canonical(root, error);
    if (error || !std::filesystem::is_directory(root_))
        throw std::runtime_error(root.string() + ": the site folder is not a folder" + (error ? ": " + error.message() : ""));
}

std::variant<std::monostate, SiteFile, SiteRedirect> SiteFolder::find(std::string_view urlPath) const {
    // Backslashes and NUL bytes are refused before any path is built. A ".." component is refused
    // outright rather than normalized away, so lexically_normal never sees one.
    if (!urlPath.starts_with('/') || urlPath.find('\0') != std::string_view::npos || urlPath.find('\\') != std::string_view::npos)
        return {};
    const std::filesystem::path asked(urlPath.substr(1));
    for (const auto& part : asked)
        if (part == "..") return {};
    const std::filesystem::path relative = asked.lexically_normal();
    std::error_code error;
    // canonical resolves every link and fails when the file does not exist. A missing file and a
    // link that leads outside both end in nothing, because the inside test runs on the resolved
    // path.
    std::filesystem::path found = std::filesystem::canonical(root_ / relative, error);
    if (error || !inside(found, root_)) return {};
    if (std::filesystem::is_directory(found, error)) {
        // A folder named without its trailing slash is redirected, not served: "/docs" gives
        // SiteRedirect "/docs/". "/" already ends in a slash, so it goes straight on to the root's
        // index.html.
        if (!urlPath.ends_with('/')) return SiteRedirect{std::string(urlPath) + "/"};
        // index.html is resolved and checked again because it may itself be a link that leaves the
        // folder.
        found = std::filesystem::canonical(found / "index.html", error);
        if (error || !inside(found, root_)) return {};
    }
    if (!std::filesystem::is_regular_file(found, error)) return {};
    const std::uintmax_t size = std::filesystem::file_size(found, error);
    if (error) return {};
    return SiteFile{found, siteFileType(found), size};
}
