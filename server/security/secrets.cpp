// Randomness and hashes from OpenSSL, which cpp-httplib already brings.
#include "server/security/secrets.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <stdexcept>

#include "server/protocol/base64url.h"

namespace {

constexpr std::size_t kTokenBytes = 32;
constexpr std::size_t kIdLength = 12;
// 32 letters and digits, none to be mistaken for another (no 0, 1, l, o): 5 bits a character.
constexpr std::string_view kIdAlphabet = "abcdefghijkmnpqrstuvwxyz23456789";

std::string randomBytes(std::size_t count) {
    std::string bytes(count, '\0');
    // RAND_bytes reports failure with any value other than 1. That failure becomes an exception,
    // so zeroed bytes are never handed out as random.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1)
        throw std::runtime_error("the system gave no random bytes");
    return bytes;
}

std::array<unsigned char, 32> sha256(std::string_view bytes) {
    std::array<unsigned char, 32> digest{};
    unsigned int length = 0;
    // EVP_Digest writes SHA-256's 32 bytes. The length it reports is not read.
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    return digest;
}

// The pad a key gives: as long as a token, and unlike the key's hash kept for look-ups.
std::string padOf(std::string_view key, std::size_t length) {
    // The key is hashed with a fixed prefix, so one key always gives the same pad, and sealing and
    // unsealing with that key line up.
    const auto digest = sha256("corvel-gallery seal\n" + std::string(key));
    std::string pad(reinterpret_cast<const char*>(digest.data()), digest.size());
    pad.resize(length, '\0');
    return pad;
}

std::string xored(std::string bytes, const std::string& pad) {
    // pad must be at least as long as bytes. Both callers ask padOf for exactly that length.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(bytes[i] ^ pad[i]);
    return bytes;
}

}  // namespace

std::string newToken() { return base64urlEncode(randomBytes(kTokenBytes)); }

std::string newId() {
    const std::string bytes = randomBytes(kIdLength);
    std::string id;
    // Each random byte picks a character by its value modulo 32. Since 256 is a multiple of 32,
    // every character is equally likely.
    for (char byte : bytes) id += kIdAlphabet[static_cast<unsigned char>(byte) % kIdAlphabet.size()];
    return id;
}

std::string sha256Hex(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : sha256(bytes)) {
        // The high nibble comes first, so byte 0x3A becomes "3a".
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
    }
    return text;
}

std::string sealWithKey(std::string_view token, std::string_view key) {
    // XOR is its own inverse, so unsealWithKey with the same key gives back the token's bytes.
    return base64urlEncode(xored(std::string(token), padOf(key, token.size())));
}

std::string unsealWithKey(std::string_view sealed, std::string_view key) {
    // Text that is not base64url decodes to nothing, and unsealing then gives an empty string
    // rather than an error.
    const std::string bytes = base64urlDecode(sealed).value_or(std::string());
    return xored(bytes, padOf(key, bytes.size()));
}

std::string addressForLogs(std::string_view address) {
    // The secret is drawn once per process, so an address hashes the same until a restart and
    // differently after it. Only 12 hex digits (48 bits) of the hash are kept.
    static const std::string secret = randomBytes(kTokenBytes);
    return sha256Hex(secret + std::string(address)).substr(0, 12);
}
