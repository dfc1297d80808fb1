// What the gallery reads from clients: names and titles, searches folded for case, base64url, JSON
// bodies, and the routes they go to.
#include <gtest/gtest.h>

#include "server/api/json_body.h"
#include "server/api/router.h"
#include "server/protocol/base64url.h"
#include "server/rules/text_rules.h"

namespace {

// Where kept is null and no refusal is given, the text must come back unchanged, as with 32 'a's.
TEST(BoundedText, TrimmedCountedInCodePointsAndFreeOfControls) {
    const struct {
        std::string text;
        const char* kept;     // nullptr when refused
        const char* refusal;  // a part of the sentence
    } cases[] = {
        {"  Ada  ", "Ada", nullptr},
        {"\xC2\xA0" "Ada\xE3\x80\x80", "Ada", nullptr},  // no-break and ideographic spaces are trimmed too
        {"A  da", "A  da", nullptr},
        {std::string(32, 'a'), nullptr, nullptr},
        {std::string(33, 'a'), nullptr, "1 to 32 characters"},
        {"", nullptr, "1 to 32 characters"},
        {"\xE3\x80\x80", nullptr, "not 0"},
        {"A\tda", nullptr, "control character"},
        {"A\x7F", nullptr, "control character"},
        {"A\xC2\x85", nullptr, "control character"},
        {"A\xFF", nullptr, "is not UTF-8"},
        {"A\xED\xA0\x80", nullptr, "is not UTF-8"},  // a surrogate
    };
    for (const auto& c : cases) {
        // The variant holds the accepted text at index 0 or a refusal sentence at index 1.
        auto checked = boundedText(c.text, kPlayerName);
        if (c.refusal) {
            ASSERT_EQ(checked.index(), 1u) << c.text;
            // Only a part of the refusal sentence is matched, so its wording around that part may
            // change.
            EXPECT_NE(std::get<1>(checked).find(c.refusal), std::string::npos) << std::get<1>(checked);
        } else {
            ASSERT_EQ(checked.index(), 0u) << c.text << ": " << std::get<1>(checked);
            EXPECT_EQ(std::get<0>(checked), c.kept ? c.kept : c.text);
        }
    }
    // Thirty-two two-byte characters are 64 bytes yet accepted, while a 33rd is refused: the limit
    // counts code points, not bytes.
    std::string accents;
    for (int i = 0; i < 32; ++i) accents += "\xC3\xA9";
    EXPECT_EQ(boundedText(accents, kPlayerName).index(), 0u);
    EXPECT_EQ(boundedText(accents + "\xC3\xA9", kPlayerName).index(), 1u);
}

TEST(Folded, LowerCaseCodePointByCodePoint) {
    EXPECT_EQ(folded("\xC3\x89" "CLAIR au Chocolat"), "\xC3\xA9" "clair au chocolat");  // ÉCLAIR
    EXPECT_EQ(folded("\xC3\x84RGER \xCE\xA9"), "\xC3\xA4rger \xCF\x89");                   // ÄRGER Ω
    // Only letters change; digits, '%', '_' and spaces pass through unchanged.
    EXPECT_EQ(folded("50% _x_"), "50% _x_");
}

TEST(Base64url, RoundTripsEveryByteAndRefusesOtherAlphabets) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    // Lengths 0 to 4 cover each remainder of a 3-byte group; 256 covers every byte value.
    for (std::size_t length : {0u, 1u, 2u, 3u, 4u, 256u}) EXPECT_EQ(base64urlDecode(base64urlEncode(bytes.substr(0, length))), bytes.substr(0, length));
    // No padding: one byte encodes as two characters, "Zg", not "Zg==".
    EXPECT_EQ(base64urlEncode("f"), "Zg");
    EXPECT_EQ(base64urlEncode("foo"), "Zm9v");
    // The two bytes exercise the last two alphabet entries, which this alphabet writes as '-' and
    // '_'.
    EXPECT_EQ(base64urlEncode("\xFB\xFF"), "-_8");
    // Padding, '+' and '/', a lone leftover character, other symbols and spaces all make decoding
    // return nothing.
    for (const char* text : {"Zg==", "ab+/", "a", "Zm9v!", "Zm 9v"}) EXPECT_FALSE(base64urlDecode(text)) << text;
}

TEST(JsonBody, NestingIsCountedOutsideStringsAndBoundedBeforeReading) {
    // Each '{' or '[' opens a level: object, array, object, array gives 4.
    EXPECT_EQ(nestingDepth(R"({"a": [1, {"b": []}]})", 100), 4u);
    // Brackets inside a string, even after an escaped quote, are not counted.
    EXPECT_EQ(nestingDepth(R"({"a": "[[[[\"[[["})", 100), 1u);
    // With a limit of 8 the count stops at 9, one past it, instead of walking a million brackets.
    EXPECT_EQ(nestingDepth(std::string(1'000'000, '['), 8), 9u);  // stops counting past the limit
    // Nine levels are refused before parsing, while the next body, an object around seven arrays,
    // reaches eight and is accepted.
    EXPECT_THROW(parseBody(std::string(9, '[') + std::string(9, ']')), ApiError);
    EXPECT_NO_THROW(parseBody(R"({"a": [[[[[[[1]]]]]]]})"));
}

TEST(JsonBody, FieldsOfTheWrongTypeOrRangeAreRefusedByName) {
    // Returns the ApiError's message, checking it is a 400, or an empty string when reading throws
    // nothing.
    const auto refusal = [](const std::string& body, const std::function<void(const Json&)>& read) {
        try {
            read(parseBody(body));
        } catch (const ApiError& error) {
            EXPECT_EQ(error.status(), 400);
            return std::string(error.what());
        }
        return std::string();
    };
    const auto vote = [](const Json& body) { integerField(body, "vote", -1, 1, true); };
    // Out of range, a float, a string, a value past 64-bit range and null are each refused with
    // the field's quoted name.
    for (const char* body : {R"({"vote": 2})", R"({"vote": 1.0})", R"({"vote": "1"})", R"({"vote": 18446744073709551615})",
                             R"({"vote": -9223372036854775808})", R"({"vote": null})"})
        EXPECT_NE(refusal(body, vote).find("\"vote\""), std::string::npos) << body;
    // -1 is accepted, so both bounds are inclusive.
    EXPECT_EQ(refusal(R"({"vote": -1})", vote), "");
    EXPECT_NE(refusal(R"({"name": ["Ada"]})", [](const Json& b) { stringField(b, "name", true); }).find("must be a string"),
              std::string::npos);
    EXPECT_NE(refusal(R"({"hints": 1})", [](const Json& b) { flagField(b, "hints"); }).find("true or false"), std::string::npos);
    // A number too large for a double is refused while the body is parsed, before any field is
    // read.
    EXPECT_NE(refusal(R"({"a": 1e400})", [](const Json&) {}).find("too large"), std::string::npos);
    // The body itself must be a JSON object.
    EXPECT_NE(refusal(R"("just a string")", [](const Json&) {}).find("JSON object"), std::string::npos);
}

TEST(Router, PathsMethodsAndTheirParts) {
    Router router;
    // "{}" matches one path segment, which the handler reads from pathValues.
    router.add("GET", "/api/v1/levels/{}", [](ApiRequest& r) { return ApiResponse{200, Json{{"id", r.pathValues.at(0)}}, {}}; });
    router.add("DELETE", "/api/v1/levels/{}", [](ApiRequest&) -> ApiResponse { throw ApiError(403, "not yours"); });
    const auto dispatch = [&](const char* method, const char* path) {
        ApiRequest request;
        request.method = method;
        request.path = path;
        return router.dispatch(request);
    };
    EXPECT_EQ(dispatch("GET", "/api/v1/levels/abc").body["id"], "abc");
    // HEAD is answered by the GET route.
    EXPECT_EQ(dispatch("HEAD", "/api/v1/levels/abc").status, 200);
    EXPECT_EQ(dispatch("DELETE", "/api/v1/levels/abc").status, 403);
    EXPECT_EQ(dispatch("DELETE", "/api/v1/levels/abc").body["error"], "not yours");
    const ApiResponse refused = dispatch("POST", "/api/v1/levels/abc");
    EXPECT_EQ(refused.status, 405);
    // A method with no route on a known path gets 405, with Allow listing the registered methods
    // plus OPTIONS.
    EXPECT_EQ(refused.headers, (std::vector<std::pair<std::string, std::string>>{{"Allow", "GET, DELETE, OPTIONS"}}));
    EXPECT_EQ(dispatch("OPTIONS", "/api/v1/levels/abc").status, 204);
    // An empty segment, a missing one, a trailing slash, an extra empty segment and another API
    // version all miss the route.
    for (const char* path : {"/api/v1/levels/", "/api/v1/levels", "/api/v1/levels/abc/", "/api/v1/levels//", "/api/v2/levels/abc"})
        EXPECT_EQ(dispatch("GET", path).status, 404) << path;
}

}  // namespace
