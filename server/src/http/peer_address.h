#pragma once

#include <string>
#include <sys/socket.h>

namespace ostrel::server {

// The client's address as text, for the log.
std::string peerText(const sockaddr_storage& address);

// The key under which a client's connections are counted against the per-address limit. An IPv4
// address counts alone; an IPv6 address counts with its whole /64, since one host is commonly
// handed a /64 and can pick any address in it. An IPv4 address mapped into IPv6 counts as IPv4.
std::string connectionLimitKey(const sockaddr_storage& address);

} // namespace ostrel::server
