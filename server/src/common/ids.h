#pragma once

#include <string>

namespace ostrel::server {

// A random version-4 UUID in its 36-character text form.
std::string newUuid();

} // namespace ostrel::server
