/*
 * Turns a socket address into text, exact for the log or grouped for counting connections. The
 * port is left out of both, so connections from one address share a key.
 */
#include "http/peer_address.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>

namespace ostrel::server {

std::string peerText(const sockaddr_storage& address) {
    // The "?" stays for any family other than IPv4 and IPv6.
    char text[INET6_ADDRSTRLEN] = "?";
    if (address.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text,
                  sizeof text);
    else if (address.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text,
                  sizeof text);
    return text;
}

std::string connectionLimitKey(const sockaddr_storage& address) {
    if (address.ss_family != AF_INET6)
        return peerText(address);
    in6_addr bytes = reinterpret_cast<const sockaddr_in6&>(address).sin6_addr;
    char text[INET6_ADDRSTRLEN] = "?";
    if (IN6_IS_ADDR_V4MAPPED(&bytes)) {
        inet_ntop(AF_INET, &bytes.s6_addr[12], text, sizeof text);
        return text;
    }
    // Clears the lower 64 bits of the local copy: 2001:db8:1:2::5 becomes "2001:db8:1:2::/64".
    std::memset(&bytes.s6_addr[8], 0, 8);
    inet_ntop(AF_INET6, &bytes, text, sizeof text);
    return std::string(text) + "/64";
}

} // namespace ostrel::server
