// What the gallery's statements are made of on either engine: a named statement with $1, $2 ...
// for its values, the values, and the rows it gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

// One statement, prepared once on each connection under its name. Its values are $1, $2 ... in
// both engines' SQL; a value that may be null is written CAST($n AS TYPE) where the engine could
// not otherwise tell its type.
struct Statement {
    std::string name;
    std::string text;
};

using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

// A row, each column as text (numbers in full precision) or null.
class Row {
public:
    explicit Row(std::vector<std::optional<std::string>> columns) : columns_(std::move(columns)) {}

    bool isNull(std::size_t column) const { return !columns_.at(column); }
    const std::string& text(std::size_t column) const;
    std::int64_t integer(std::size_t column) const;
    double real(std::size_t column) const;
    std::optional<std::string> optionalText(std::size_t column) const { return columns_.at(column); }
    std::optional<std::int64_t> optionalInteger(std::size_t column) const;

private:
    std::vector<std::optional<std::string>> columns_;
};

using Rows = std::vector<Row>;

// The database cannot be reached or is too busy now; the request may be tried again later.
class DatabaseUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A statement broke a unique key or another constraint of the schema.
class ConstraintViolation : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Doubles written so they read back to the same bits.
std::string realText(double value);
