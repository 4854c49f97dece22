#pragma once

#include <string>

namespace ostrel::server {

// Text made safe for HTML element content and quoted attribute values.
std::string escapeHtml(const std::string& text);
// Money as the shop shows it: rounded to whole shillings, grouped by thousands, "UGX 1,234,567".
std::string moneyText(double amount);
// A quantity in its shortest form: 2 as "2", 2.5 as "2.5".
std::string quantityText(double quantity);

} // namespace ostrel::server
