// base64url (RFC 4648, section 5) without padding: how a level file travels in the gallery's JSON,
// as it does in the game page's links.
#pragma once

#include <optional>
#include <string>
#include <string_view>

std::string base64urlEncode(std::string_view bytes);

// The bytes, or nothing when the text holds a character outside A-Z, a-z, 0-9, - and _ (padding
// included) or a length no bytes encode to.
std::optional<std::string> base64urlDecode(std::string_view text);
