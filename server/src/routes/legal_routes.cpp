/*
 * Serves two fixed HTML pages that need no sign-in. Each handler wraps its constant text in the
 * shared frame from page() on every request, using neither storage nor settings.
 */
#include "routes/legal_routes.h"

namespace ostrel::server {
namespace {

// Neither argument is escaped: the body is meant to carry markup, and a title containing "&" or
// "<" would have to be escaped by the caller. The title appears both in the browser tab and as the
// heading.
std::string page(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>" +
           title +
           " · Ostrel Retail</title><style>body{font-family:Arial,sans-serif;max-width:720px;"
           "margin:40px auto;padding:0 16px;color:#17211b;line-height:1.5}h1{color:#087a52}"
           "</style></head><body><h1>" +
           title + "</h1>" + body + "</body></html>";
}

// Describes what the server and the app store, so a change to that data calls for a change here
// too.
const char* privacyBody = R"HTML(
<p>Ostrel Retail keeps the data a shop needs to run its counter and its paperwork: staff accounts
(user name, full name, role and a one-way password hash), products and stock, sales, and business
documents with the customer and supplier details typed into them.</p>
<p>The data stays on the shop's own server. It is not sold or shared with third parties and is not
used for advertising. The desktop app keeps a local copy of the product list and the sales that
still wait to be sent; the sign-in token is kept in the operating system's protected credential
store.</p>
<p>Connections between the app and the server are encrypted (HTTPS). The shop's administrator can
correct or remove any record. For questions, contact the shop's administrator.</p>
)HTML";

const char* deleteBody = R"HTML(
<p>Staff accounts are created and removed by the shop's administrator. To have your account and
the personal data linked to it deleted, ask your shop's administrator; they remove the account on
the server, after which it can no longer sign in.</p>
<p>Sales and documents that the shop must keep for its accounts are kept without your personal
details where the law allows it.</p>
)HTML";

} // namespace

// The context is unnamed because the handlers capture nothing; the parameter keeps the signature
// in line with addDocumentRoutes().
void addLegalRoutes(Router& router, AppContext&) {
    router.add("GET", "/privacy-policy", Access::Public, [](Exchange& exchange) {
        exchange.replyHtml(200, page("Privacy policy", privacyBody));
    });
    router.add("GET", "/delete-account", Access::Public, [](Exchange& exchange) {
        exchange.replyHtml(200, page("Delete your account", deleteBody));
    });
}

} // namespace ostrel::server
