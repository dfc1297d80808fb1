// Reading a row's columns.
#include "server/storage/sql.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

// Reads a row's text columns as typed values. text() throws logic_error on a null column, and the
// number readers go through it, so they throw on null too; the optional forms check isNull first
// and return nullopt instead. realText prints doubles with 17 significant digits.
const std::string& Row::text(std::size_t column) const {
    const auto& value = columns_.at(column);
    if (!value) throw std::logic_error("column " + std::to_string(column) + " is null");
    return *value;
}

std::int64_t Row::integer(std::size_t column) const {
    const std::string& value = text(column);
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    // Partial parses are rejected too, so "12abc" or "1.5" throws instead of giving 12 or 1.
    if (error != std::errc() || end != value.data() + value.size())
        throw std::logic_error("column " + std::to_string(column) + " is not a whole number: " + value);
    return number;
}

double Row::real(std::size_t column) const { return std::strtod(text(column).c_str(), nullptr); }

std::optional<std::int64_t> Row::optionalInteger(std::size_t column) const {
    if (isNull(column)) return std::nullopt;
    return integer(column);
}

std::string realText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}
