// corvel-level link: the address that opens a level in the web edition, carrying the level file's
// bytes itself, as the game page's own links do.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string_view>

#include "game/level.h"
#include "game/utf8.h"
#include "tools/commands.h"

namespace {

struct LinkArguments {
    std::string level;
    std::optional<std::string> name;  // the file's own name when none is given
    std::string site = "index.html";
};

// Browsers keep addresses of up to 2 MB. A level whose link would be longer gets none, judged, as
// the game page judges it, by the file's size alone; the rest of the address has 64 KB.
constexpr std::size_t kLongestAddress = std::size_t{2} * 1024 * 1024;
constexpr std::size_t kBesideTheLevel = std::size_t{64} * 1024;
constexpr std::size_t kMostLinkedBytes = (kLongestAddress - kBesideTheLevel) * 3 / 4;

// base64url (RFC 4648, section 5), without padding: n bytes take n * 4 / 3 characters, rounded up.
std::string base64url(std::string_view bytes) {
    static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string text;
    text.reserve(bytes.size() / 3 * 4 + 4);
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        const std::size_t taken = std::min<std::size_t>(3, bytes.size() - at);
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k)
            group = (group << 8) | (k < taken ? static_cast<unsigned char>(bytes[at + k]) : 0U);
        for (std::size_t k = 0; k <= taken; ++k) text += kAlphabet[(group >> (18 - 6 * k)) & 63U];
    }
    return text;
}

// Percent-encoded as a web page's encodeURIComponent writes text: every UTF-8 byte but letters,
// digits and - _ . ! ~ * ' ( ). Bytes that are not UTF-8 are first read as U+FFFD, as the page
// would read them.
std::string percentEncoded(std::string_view text) {
    static constexpr std::string_view kKept = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_.!~*'()";
    static constexpr std::string_view kHex = "0123456789ABCDEF";
    std::string out;
    for (const char c : validUtf8(text)) {
        if (kKept.find(c) != std::string_view::npos) {
            out += c;
            continue;
        }
        const auto byte = static_cast<unsigned char>(c);
        out += '%';
        out += kHex[byte >> 4U];
        out += kHex[byte & 15U];
    }
    return out;
}

// An address may start a link when it is printable ASCII without spaces, and has no fragment of its own.
CLI::Validator siteAddress() {
    return CLI::Validator(
        [](std::string& site) -> std::string {
            const bool printable = std::all_of(site.begin(), site.end(), [](char c) { return c > ' ' && c < 0x7f; });
            if (printable && site.find('#') == std::string::npos) return "";
            return quotedLine(site) + " cannot begin a link: give an address without spaces, control characters, "
                   "'#' or characters outside ASCII (percent-encode them)";
        },
        "");
}

// Reads the whole file, as long as a link can carry it; says why not otherwise.
std::optional<std::string> readLinkedBytes(const std::string& path, std::string& bytes) {
    LevelFile file(nullptr, &std::fclose);
    if (auto error = openLevelFile(path, file)) return error->message();
    struct stat status {};
    std::int64_t size = ::fstat(fileno(file.get()), &status) == 0 ? status.st_size : 0;
    if (size <= static_cast<std::int64_t>(kMostLinkedBytes)) {
        bytes.resize(kMostLinkedBytes + 1);  // one byte more tells a file that grew past the bound
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
        if (std::ferror(file.get()) != 0) return path + ": cannot be read: " + std::strerror(errno);
        size = std::max(size, static_cast<std::int64_t>(bytes.size()));
    }
    if (size > static_cast<std::int64_t>(kMostLinkedBytes))
        return path + ": a level file of " + std::to_string(size) + " bytes is too large for a link, which carries " +
               std::to_string(kMostLinkedBytes) + " bytes at most";
    return std::nullopt;
}

int runLink(const LinkArguments& args) {
    std::string bytes;
    if (auto refusal = readLinkedBytes(args.level, bytes)) {
        reportError(*refusal);
        return kExitRefused;
    }
    // A link to a level that the game refuses would only open the refusal's box.
    Maze maze;
    if (auto error = maze.loadFromText(bytes, args.level)) {
        reportError(error->message());
        return kExitRefused;
    }
    const std::string name = args.name.value_or(std::filesystem::path(args.level).filename().string());
    const std::string link = args.site + "#level=" + base64url(bytes) + "&name=" + percentEncoded(name);
    if (link.size() > kLongestAddress) {
        reportError("link: --name and --site make the link " + std::to_string(link.size()) +
                    " characters long, more than the " + std::to_string(kLongestAddress) + " browsers keep");
        return kExitUsage;
    }
    std::cout << link << '\n';
    return kExitOk;
}

}  // namespace

void addLinkCommand(CLI::App& app, CommandAction& action) {
    auto args = std::make_shared<LinkArguments>();
    CLI::App* link = app.add_subcommand(
        "link", "Print the address that opens LEVEL in the web edition's game page, carrying the level file's "
                "bytes itself, as the page's \"Copy link to this level\" writes it: #level= and the bytes in "
                "base64url (RFC 4648, section 5, without padding), then &name= and the name, percent-encoded. A "
                "level the game refuses gets no link, and neither does a file over " +
                    std::to_string(kMostLinkedBytes) + " bytes, whose link would be longer than browsers keep: "
                    "exit status 1");
    link->add_option("LEVEL", args->level, "The level file")->required();
    link->add_option("--name", args->name,
                     "The name the game's messages give the level (default: the file's name); bytes that are not "
                     "UTF-8 are sent as U+FFFD, and the page shows control characters as escapes")
        ->type_name("NAME");
    link->add_option("--site", args->site,
                     "The game page's address, or its folder's with a final /, that the link starts with: "
                     "https://example.org/corvel/ for a site there (default index.html, a link beside the "
                     "site's own pages; an empty one gives the fragment alone)")
        ->type_name("URL")
        ->check(siteAddress());
    link->callback([args, &action] { action = [args] { return runLink(*args); }; });
}
