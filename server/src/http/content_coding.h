#pragma once

#include <optional>
#include <string_view>

namespace ostrel::server {

// A quality value ("q=...") in thousandths, 0 to 1000; nothing when the text is not one. Only the
// short decimal forms HTTP allows are read ("1", "0.5", "0.125"), never exponents or signs.
std::optional<int> parseQValue(std::string_view text);

// Whether an Accept-Encoding header lets a reply go out gzip-compressed: "gzip" (or "*" when gzip
// is not named) with a quality above zero. A member with an unreadable quality counts as not
// offered, so a strange header only ever costs compression. Never throws.
bool acceptsGzip(std::string_view acceptEncoding);

} // namespace ostrel::server
