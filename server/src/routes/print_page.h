#pragma once

#include "common/json_input.h"

#include <string>

namespace ostrel::server {

// The printable A4 page of a business document: letterhead, type and number, the other party,
// dates, items, totals and notes. The page asks the browser to print once it has loaded.
std::string renderPrintPage(const Json& document, const Json& shop);

} // namespace ostrel::server
