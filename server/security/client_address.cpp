// The trusted proxy's X-Forwarded-For.
#include "server/security/client_address.h"

#include <arpa/inet.h>

#include <algorithm>
#include <optional>

namespace {

// Only spaces and tabs are stripped. All-blank text gives "", which normalised refuses.
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The address in one spelling ("::1" for "0:0::1"), or nothing when it is none.
std::optional<std::string> normalised(std::string_view text) {
    // inet_pton needs a terminated string, hence the copy. IPv4 is tried first, then IPv6, and
    // inet_ntop writes the address back in its canonical form.
    const std::string copy(text);
    unsigned char bytes[16];
    char spelled[INET6_ADDRSTRLEN];
    for (int family : {AF_INET, AF_INET6})
        if (inet_pton(family, copy.c_str(), bytes) == 1 && inet_ntop(family, bytes, spelled, sizeof spelled)) return spelled;
    return std::nullopt;
}

}  // namespace

bool isAddress(std::string_view text) { return normalised(text).has_value(); }

std::string clientAddress(std::string_view peer, const std::vector<std::string>& forwardedFor,
                          const std::vector<std::string>& trustedProxies) {
    const auto peerAddress = normalised(peer);
    // Proxies are compared in their normalised form, so "::1" in the list matches a peer of
    // "0:0::1". A peer that is no address never counts as coming from a proxy.
    const bool fromProxy = peerAddress && std::any_of(trustedProxies.begin(), trustedProxies.end(),
                                                      [&](const std::string& proxy) { return normalised(proxy) == peerAddress; });
    if (!fromProxy || forwardedFor.empty()) return std::string(peer);
    const std::string_view lastHeader = forwardedFor.back();
    const std::size_t comma = lastHeader.rfind(',');
    const std::string_view last = trimmed(comma == std::string_view::npos ? lastHeader : lastHeader.substr(comma + 1));
    // The forwarded address is returned trimmed but as written, not normalised. When it is not an
    // address, the peer is returned instead.
    return isAddress(last) ? std::string(last) : std::string(peer);
}
