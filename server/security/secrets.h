// The gallery's secrets: tokens and ids from the system's CSPRNG, kept only as SHA-256 hashes.
#pragma once

#include <string>
#include <string_view>

// A player's token: 32 random bytes in base64url (43 characters).
std::string newToken();

// An id for a player, a level or a result: 12 random characters of a-z and 2-9 (60 bits), not to
// be guessed from another, and the same on every server sharing a database.
std::string newId();

// SHA-256 as 64 lower-case hex digits: how tokens and Idempotency-Keys are kept.
std::string sha256Hex(std::string_view bytes);

// A token sealed with a client's Idempotency-Key, so that a retry with that key gets the token back
// while the database keeps nothing that gives it without the key. Unsealing with the key gives the
// token again; with another key, bytes of no use.
std::string sealWithKey(std::string_view token, std::string_view key);
std::string unsealWithKey(std::string_view sealed, std::string_view key);

// An address as logs may show it: a hash keyed with a secret of this process, the same address the
// same all along, but no address to be read back from it.
std::string addressForLogs(std::string_view address);
