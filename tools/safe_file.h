// Writing a whole file so that a failure never leaves a damaged one behind, nor touches another file.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Writes the content to the open file; returns why it could not, if it could not.
using FileWriter = std::function<std::optional<std::string>(std::FILE* file)>;

// Why the file `path` names may not be replaced by a new one, for people ("PATH: not written:
// why"); nothing when it may: there is none yet, or it is a regular file of one name (no other
// hard link) that the user may write. Anything else is refused, since the new file would take its
// place: a FIFO, a socket, a device or a folder; a symbolic link, which would stop pointing to
// the file it names; a file with other names, which would keep the old content; and a
// write-protected file.
std::optional<std::string> replacementRefusal(const std::string& path);

// Writes through `write` into a new temporary file beside `path`, created exclusively under a
// unique name (never through a link, never over another file), and renames it over `path` only
// once it is complete and on disk, and only if `path` is still what it was; a failed write removes
// it. The new file has the permissions (and, where the process may, the owner and group) of the
// file it replaces, or those the umask gives. Returns replacementRefusal's words, or "PATH: cannot
// be written: reason" if the write failed.
std::optional<std::string> writeFileSafely(const std::string& path, const FileWriter& write);
std::optional<std::string> writeFileSafely(const std::string& path, std::string_view bytes);
