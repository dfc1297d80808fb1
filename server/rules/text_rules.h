// What the gallery takes as a name, a title or a reason: valid UTF-8 without control characters,
// trimmed, counted in Unicode code points; and the one case-folding its searches use.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

struct TextBounds {
    const char* what;  // "the name", as messages say it
    std::size_t least;
    std::size_t most;  // in code points, after trimming
};

inline constexpr TextBounds kPlayerName{"the name", 1, 32};
inline constexpr TextBounds kLevelTitle{"the title", 1, 60};
inline constexpr TextBounds kReportReason{"the reason", 1, 500};

// The text trimmed of white space at both ends, or why it is refused: not UTF-8, a control
// character (C0, DEL or C1) anywhere, or a length outside the bounds.
std::variant<std::string, std::string> boundedText(std::string_view text, const TextBounds& bounds);

// The number of code points in valid UTF-8.
std::size_t codePoints(std::string_view text);

// The text in lower case, code point by code point (Unicode's simple lower-case mapping, from the
// C.UTF-8 locale every Debian system has): searches compare folded texts, so they disregard case the
// same way on every database engine.
std::string folded(std::string_view text);
