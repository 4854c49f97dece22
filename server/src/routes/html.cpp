/*
 * Turns text and numbers into strings for the HTML pages, without any shared state.
 */
#include "routes/html.h"

#include <cmath>
#include <cstdio>

namespace ostrel::server {

std::string escapeHtml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // Each character is escaped once, so "&lt;" in the input becomes "&amp;lt;" and shows as
    // typed.
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string moneyText(double amount) {
    double rounded = std::round(amount);
    // Tested after rounding, so -0.4 shows as "UGX 0" without a minus.
    bool negative = rounded < 0;
    char digits[64];
    std::snprintf(digits, sizeof digits, "%.0f", std::fabs(rounded));
    std::string plain = digits;
    std::string grouped;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        // In "1234567", six digits remain at i = 1 and three at i = 4, giving "1,234,567".
        if (i > 0 && (plain.size() - i) % 3 == 0)
            grouped += ',';
        grouped += plain[i];
    }
    return std::string("UGX ") + (negative ? "-" : "") + grouped;
}

std::string quantityText(double quantity) {
    char text[64];
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 prints as "0.3".
    std::snprintf(text, sizeof text, "%.15g", quantity);
    return text;
}

} // namespace ostrel::server
