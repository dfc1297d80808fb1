// Names, titles and reasons: checked, trimmed, counted and folded.
#include "server/rules/text_rules.h"

#include <locale.h>  // NOLINT(modernize-deprecated-headers): newlocale is POSIX, declared here only
#include <wctype.h>  // NOLINT(modernize-deprecated-headers): towlower_l is POSIX, declared here only

#include <cstdint>
#include <stdexcept>

#include "game/utf8.h"

namespace {

// The code point at the start of valid UTF-8 of `length` bytes.
char32_t decodeAt(std::string_view text, std::size_t length) {
    // The byte goes through unsigned char so that bytes above 0x7F are not sign-extended into huge
    // char32_t values.
    const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(text[i])); };
    if (length == 1) return byte(0);
    // The lead byte keeps 7 - length payload bits (0x7F >> 2 = 0x1F for two bytes, 0x0F for three,
    // 0x07 for four), and each following byte adds its low six bits. For C3 A9: (0x03 << 6) | 0x29
    // = 0xE9.
    char32_t value = byte(0) & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) value = (value << 6) | (byte(i) & 0x3F);
    return value;
}

// This is the inverse of decodeAt: the code point's range picks 1 to 4 bytes. For example, 0xE9
// becomes C3 A9.
void encode(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Unicode's White_Space, less the controls among them (refused anyway).
bool isSpace(char32_t c) {
    return c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

struct CodePoint {
    char32_t value;
    std::size_t length;
};

// Calls `visit` with each code point, or returns false at the first byte that is not UTF-8.
template <typename Visit>
bool eachCodePoint(std::string_view text, Visit&& visit) {
    // Each step takes the length utf8CharacterLength gives for the bytes from `at`. A 0 stops the
    // walk and returns false, after the earlier code points have already been visited.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = utf8CharacterLength(text.substr(at));
        if (length == 0) return false;
        visit(CodePoint{decodeAt(text.substr(at), length), length}, at);
        at += length;
    }
    return true;
}

// The locale is made on the first call and then kept for the process, and C++ runs the static's
// initialiser once even across threads. If newlocale fails, the exception leaves the static unset,
// so the next call tries again.
locale_t utf8Locale() {
    static const locale_t locale = [] {
        locale_t made = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (!made) throw std::runtime_error("the C.UTF-8 locale is missing, which folding names for searches needs");
        return made;
    }();
    return locale;
}

}  // namespace

// On text that is not UTF-8, only the code points before the first bad byte are counted.
// boundedText calls it only on text it has already walked whole.
std::size_t codePoints(std::string_view text) {
    std::size_t count = 0;
    eachCodePoint(text, [&](CodePoint, std::size_t) { ++count; });
    return count;
}

// Both alternatives are std::string, so they are told apart by index only: 0 is the trimmed text
// and 1 is the refusal.
std::variant<std::string, std::string> boundedText(std::string_view text, const TextBounds& bounds) {
    using Result = std::variant<std::string, std::string>;
    bool control = false;
    // first starts past the end and last starts at 0, so empty or all-space text keeps first >=
    // last and trims to "". For "  ab ", first is 2, last is 4, and the result is "ab".
    std::size_t first = text.size(), last = 0;  // the bytes from the first to past the last code point that is no space
    if (!eachCodePoint(text, [&](CodePoint c, std::size_t at) {
            control |= isControl(c.value);
            if (isSpace(c.value)) return;
            first = std::min(first, at);
            last = at + c.length;
        }))
        return Result(std::in_place_index<1>, std::string(bounds.what) + " is not UTF-8");
    if (control)
        return Result(std::in_place_index<1>, std::string(bounds.what) + " holds a control character (such as a line break or a tab)");
    const std::string trimmed(first < last ? text.substr(first, last - first) : std::string_view{});
    const std::size_t length = codePoints(trimmed);
    // The length is counted after trimming, so a name of only spaces counts 0 and fails any least
    // of 1.
    if (length < bounds.least || length > bounds.most)
        return Result(std::in_place_index<1>, std::string(bounds.what) + " must have " + std::to_string(bounds.least) + " to " +
                                                  std::to_string(bounds.most) + " characters without the spaces around it, not " +
                                                  std::to_string(length));
    return Result(std::in_place_index<0>, trimmed);
}

std::string folded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const locale_t locale = utf8Locale();
    // towlower_l maps each code point alone, so one code point stays one, though its UTF-8 length
    // may change. The reserve is only a first guess.
    const bool valid = eachCodePoint(text, [&](CodePoint c, std::size_t) {
        encode(out, static_cast<char32_t>(towlower_l(static_cast<wint_t>(c.value), locale)));
    });
    // When the text is not UTF-8, the partly folded output is dropped and the text comes back
    // exactly as given.
    return valid ? out : std::string(text);
}
