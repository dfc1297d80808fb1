// base64url without padding, both ways.
#include "server/protocol/base64url.h"

#include <array>
#include <cstdint>

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr int kNotInAlphabet = -1;

// Maps each byte to its six-bit value, with -1 for bytes outside the alphabet; the table is built
// at compile time.
constexpr std::array<int, 256> valueTable() {
    std::array<int, 256> values{};
    values.fill(kNotInAlphabet);
    for (std::size_t i = 0; i < kAlphabet.size(); ++i) values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
    return values;
}

constexpr std::array<int, 256> kValues = valueTable();

}  // namespace

std::string base64urlEncode(std::string_view bytes) {
    std::string text;
    // Four characters for every three bytes, rounded up: 5 bytes take (20 + 2) / 3 = 7.
    text.reserve((bytes.size() * 4 + 2) / 3);
    std::uint32_t bits = 0;
    int held = 0;
    for (char c : bytes) {
        // Bits go in a byte at a time and come out six at a time from the top of what is held.
        // Older bits that shift off the 32-bit word have already been written out.
        bits = (bits << 8) | static_cast<unsigned char>(c);
        held += 8;
        while (held >= 6) {
            held -= 6;
            text += kAlphabet[(bits >> held) & 63];
        }
    }
    // Two or four leftover bits are padded with zeros into a last character. The single byte 0x4D
    // (01001101) gives 010011 = T, then 01 padded to 010000 = Q.
    if (held > 0) text += kAlphabet[(bits << (6 - held)) & 63];
    return text;
}

std::optional<std::string> base64urlDecode(std::string_view text) {
    // One character left over carries six bits, less than a byte: no bytes encode to it.
    if (text.size() % 4 == 1) return std::nullopt;
    std::string bytes;
    bytes.reserve(text.size() * 3 / 4);
    std::uint32_t bits = 0;
    int held = 0;
    for (char c : text) {
        const int value = kValues[static_cast<unsigned char>(c)];
        if (value == kNotInAlphabet) return std::nullopt;
        // Only the low 24 bits are kept, which is more than the at most 13 held at once.
        bits = ((bits << 6) | static_cast<std::uint32_t>(value)) & 0xFFFFFF;
        held += 6;
        if (held >= 8) {
            held -= 8;
            // A byte is emitted each time eight bits are held. Fewer than eight bits left at the
            // end are dropped.
            bytes += static_cast<char>((bits >> held) & 255);
        }
    }
    return bytes;
}
