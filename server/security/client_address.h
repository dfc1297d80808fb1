// Who is asking: the connection's address, or the one a trusted proxy says it forwarded.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The client's address. Only when the connection comes from one of `trustedProxies` is
// X-Forwarded-For believed, and then only its last address, the one that proxy added (the ones
// before it are whatever the client wrote). An address the proxy wrote that is not one is ignored.
// `forwardedFor` holds every X-Forwarded-For header of the request, in order.
std::string clientAddress(std::string_view peer, const std::vector<std::string>& forwardedFor,
                          const std::vector<std::string>& trustedProxies);

// Whether the text is an IPv4 or IPv6 address.
bool isAddress(std::string_view text);
