// Reading request bodies.
#include "server/api/json_body.h"

#include <cstdint>

namespace {

// Every fault in a body becomes a 400 carrying this sentence, and `[[noreturn]]` lets callers go
// on as if the check passed.
[[noreturn]] void refuse(const std::string& sentence) { throw ApiError(400, sentence); }

const Json* field(const Json& body, const char* name, bool required) {
    const auto found = body.find(name);
    // A field sent as JSON null counts as missing. An optional null field gives nullptr, and a
    // required one is refused as if it were absent.
    if (found == body.end() || found->is_null()) {
        if (required) refuse(std::string("the body has no \"") + name + "\"");
        return nullptr;
    }
    // The pointer points into `body`, so it is good only as long as the parsed body lives.
    return &*found;
}

}  // namespace

// Counts brackets only outside strings, and follows backslash escapes so that `\"` does not end a
// string. For example, `{"a":[{"b":"]"}]}` nests 3 deep, and the `]` inside the string is not
// counted.
std::size_t nestingDepth(std::string_view text, std::size_t limit) {
    std::size_t depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            // Stops as soon as the limit is passed, so the result is at most `limit` + 1, even on
            // a very long run of brackets.
            if (deepest > limit) return deepest;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

Json parseBody(std::string_view body) {
    // The depth check runs over the raw text before `Json::parse` sees it, so an over-nested body
    // is refused without being parsed.
    if (nestingDepth(body, kMaxJsonDepth) > kMaxJsonDepth)
        refuse("the body nests arrays or objects more than " + std::to_string(kMaxJsonDepth) + " deep");
    Json json;
    try {
        json = Json::parse(body);
    } catch (const Json::parse_error& error) {
        // `error.byte` is the position where the reader gave up, passed on so the client can find
        // the fault.
        refuse("the body is not JSON (at byte " + std::to_string(error.byte) + ")");
    } catch (const Json::exception&) {
        // Any other error of the reader during parsing is reported with this sentence.
        refuse("the body is not JSON that can be read: a number in it is too large");
    }
    // A well-formed array, string or number at the top is still refused: handlers read only named
    // fields.
    if (!json.is_object()) refuse("the body must be a JSON object");
    return json;
}

std::optional<std::string> stringField(const Json& body, const char* name, bool required) {
    const Json* value = field(body, name, required);
    if (!value) return std::nullopt;
    if (!value->is_string()) refuse(std::string("\"") + name + "\" must be a string");
    return value->get<std::string>();
}

std::optional<bool> flagField(const Json& body, const char* name) {
    const Json* value = field(body, name, false);
    if (!value) return std::nullopt;
    if (!value->is_boolean()) refuse(std::string("\"") + name + "\" must be true or false");
    return value->get<bool>();
}

std::optional<std::int64_t> integerField(const Json& body, const char* name, std::int64_t least, std::int64_t most,
                                         bool required) {
    const Json* value = field(body, name, required);
    if (!value) return std::nullopt;
    const auto outOfRange = [&] { refuse(std::string("\"") + name + "\" must be a whole number from " + std::to_string(least) +
                                         " to " + std::to_string(most)); };
    // `is_number_integer` is false for 1.0 and for "1", so both are refused as out of range.
    if (!value->is_number_integer()) outOfRange();
    // Above the largest signed number, an unsigned one is out of any range here.
    if (value->is_number_unsigned() && value->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) outOfRange();
    const std::int64_t number = value->get<std::int64_t>();
    // Both bounds are inclusive. For example, with -1 to 1, the values -1, 0 and 1 pass and 2 is
    // refused.
    if (number < least || number > most) outOfRange();
    return number;
}
