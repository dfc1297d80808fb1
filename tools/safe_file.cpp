// Writing a whole file through a temporary one beside it.
#include "tools/safe_file.h"

#include <fcntl.h>
#include <stdlib.h>  // NOLINT(modernize-deprecated-headers): mkstemp is POSIX, declared here only
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <variant>

#include "game/level.h"

namespace {

std::string reason(int error) { return std::strerror(error); }

// Why a write never goes through the file it names: the new content is written to a new file,
// which then takes the old one's place.
const std::string kReplaced = "the new file would take its place";

std::filesystem::file_type typeOf(mode_t mode) {
    using std::filesystem::file_type;
    if (S_ISDIR(mode)) return file_type::directory;
    if (S_ISFIFO(mode)) return file_type::fifo;
    if (S_ISSOCK(mode)) return file_type::socket;
    if (S_ISBLK(mode)) return file_type::block;
    if (S_ISCHR(mode)) return file_type::character;
    return file_type::unknown;
}

// Why the file found at `path` may not be replaced; nothing when it may.
std::optional<std::string> refusalToReplace(const std::string& path, const struct stat& found) {
    if (S_ISLNK(found.st_mode))
        return "it is a symbolic link, and " + kReplaced + ", leaving the file it points to as it was: name that file instead";
    if (!S_ISREG(found.st_mode))
        return std::string("it is ") + fileKind(typeOf(found.st_mode)) + ", not a regular file, and " + kReplaced;
    if (found.st_nlink > 1) {
        const bool one = found.st_nlink == 2;
        return "it has " + std::to_string(found.st_nlink - 1) + (one ? " other name (a hard link)" : " other names (hard links)") +
               ", and " + kReplaced + " under this name alone, leaving the old content under " + (one ? "the other" : "the others") +
               ": write to a new name, or remove " + (one ? "the other name" : "the other names") + " first";
    }
    // Replacing a file takes only the folder's permission: a file its owner protected from
    // writing must not be replaced behind that protection.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES)
        return "it is write-protected, yet " + kReplaced + ": make it writable first, if it is to be replaced";
    return std::nullopt;
}

// Why the new file cannot be put in `folder` in place of what was found there; nothing when it can.
std::optional<std::string> folderRefusal(const std::string& folder, const struct stat* found) {
    // The new file is made beside the old, so the folder must take new files (mkstemp would say
    // only "Permission denied", after a search that may have taken minutes).
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0 && errno == EACCES)
        return "the folder it is in does not let you make files, and the new file is made there first";
    // In a folder such as /tmp, only a file's owner (or the folder's) may replace it.
    struct stat status {};
    const uid_t user = ::geteuid();
    if (found && user != 0 && found->st_uid != user && ::stat(folder.c_str(), &status) == 0 && (status.st_mode & S_ISVTX) != 0 &&
        status.st_uid != user)
        return "it is another user's, in a folder where only a file's owner may replace it, and " + kReplaced;
    return std::nullopt;
}

// The file at `path` before the write, or nothing when there is none.
struct Found {
    bool exists = false;
    struct stat status {};
};

std::variant<Found, std::string> lookAt(const std::filesystem::path& target) {
    const std::string path = target.string();
    Found found;
    if (::lstat(path.c_str(), &found.status) == 0) {
        found.exists = true;
        if (auto refusal = refusalToReplace(path, found.status)) return path + ": not written: " + *refusal;
    } else if (errno != ENOENT) {
        return path + ": cannot be written: " + reason(errno);
    }
    const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
    if (auto refusal = folderRefusal(folder, found.exists ? &found.status : nullptr)) return path + ": not written: " + *refusal;
    return found;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Gives the new file the permissions of the one it replaces, and its owner and group where the
// process may; a new name gets what the umask leaves.
std::optional<std::string> takePermissions(int fd, const Found& found) {
    if (!found.exists) {
        const mode_t umaskBits = ::umask(0);
        ::umask(umaskBits);
        return ::fchmod(fd, 0666 & ~umaskBits) == 0 ? std::nullopt : std::optional(reason(errno));
    }
    // Only the superuser may give a file away; a group the user belongs to can still be kept, and
    // else the new file is the user's own, as any file the user makes. Ownership goes first,
    // since changing it clears some permission bits.
    if (::fchown(fd, found.status.st_uid, found.status.st_gid) != 0 && ::fchown(fd, static_cast<uid_t>(-1), found.status.st_gid) != 0)
        errno = 0;
    // The set-user and set-group bits are not carried over to content they were never given for.
    return ::fchmod(fd, found.status.st_mode & 0777) == 0 ? std::nullopt : std::optional(reason(errno));
}

// Whether what is at `path` now is what was found before the write: nothing there still, or the same file.
bool unchangedSince(const std::string& path, const Found& found) {
    struct stat now {};
    if (::lstat(path.c_str(), &now) != 0) return !found.exists && errno == ENOENT;
    return found.exists && sameFile(now, found.status);
}

}  // namespace

std::optional<std::string> replacementRefusal(const std::string& path) {
    auto found = lookAt(std::filesystem::path(path));
    if (auto* refusal = std::get_if<std::string>(&found)) return *refusal;
    return std::nullopt;
}

std::optional<std::string> writeFileSafely(const std::string& path, const FileWriter& write) {
    const auto failed = [&](const std::string& why) { return path + ": cannot be written: " + why; };
    const std::filesystem::path target(path);
    if (target.filename().empty()) return failed("the name ends in a slash, as a folder's does");
    const auto looked = lookAt(target);
    if (const auto* refusal = std::get_if<std::string>(&looked)) return *refusal;
    const auto& found = std::get<Found>(looked);
    // Hidden, and unique by mkstemp: no one's own file can have been given this name.
    // Appended piece by piece: "." + a string trips a false -Wrestrict in GCC 12.
    std::string name = ".";
    name += target.filename().string();
    name += ".XXXXXX";
    std::string temporary = (target.parent_path() / name).string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return failed(reason(errno));
    std::optional<std::string> error = takePermissions(fd, found);
    std::FILE* file = error ? nullptr : ::fdopen(fd, "wb");
    if (!file) {
        if (!error) error = reason(errno);
        ::close(fd);
    } else {
        error = write(file);
        if (!error && (std::fflush(file) != 0 || ::fsync(fd) != 0)) error = reason(errno);
        if (std::fclose(file) != 0 && !error) error = reason(errno);
    }
    // What was checked before the write may have been swapped meanwhile, for a FIFO say.
    if (!error && !unchangedSince(path, found)) {
        ::unlink(temporary.c_str());
        return path + ": not written: it changed while the new file was being written";
    }
    if (!error && std::rename(temporary.c_str(), path.c_str()) != 0) error = reason(errno);
    if (error) {
        ::unlink(temporary.c_str());
        return failed(*error);
    }
    return std::nullopt;
}

std::optional<std::string> writeFileSafely(const std::string& path, std::string_view bytes) {
    return writeFileSafely(path, [bytes](std::FILE* file) -> std::optional<std::string> {
        if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) return reason(errno);
        return std::nullopt;
    });
}
