/*
 * Issues and honours signed, expiring links to a document's printable page. The signed-in route
 * checks access and existence, then puts an expiry and an HMAC over id and expiry into the URL;
 * the public route recomputes that HMAC with the same context.printKey before it loads the
 * document. No record of a link is kept, so one link works repeatedly until it expires, and
 * changing the key ends the links already handed out.
 */
#include "routes/print_routes.h"

#include "auth/jwt.h"
#include "common/time_util.h"
#include "routes/document_routes.h"
#include "routes/print_page.h"
#include "storage/storage.h"

#include <regex>
#include <sodium.h>

namespace ostrel::server {
namespace {

std::string linkSignature(const SecretKey& key, std::int64_t documentId, std::int64_t expires) {
    return base64UrlEncode(hmacSha256(key, "print-document:" + std::to_string(documentId) + ":" +
                                               std::to_string(expires)));
}

bool validLink(const SecretKey& key, std::int64_t documentId, const Request& request) {
    // At most twelve digits, so std::stoll below cannot overflow or meet a sign.
    static const std::regex wholeNumber(R"(\d{1,12})");
    std::string expiresText = request.param("expires");
    if (!std::regex_match(expiresText, wholeNumber))
        return false;
    std::int64_t expires = std::stoll(expiresText);
    std::int64_t now = unixNow();
    // With a lifetime of 600 seconds and now at 1000, expiries 1001 to 1600 pass and 1000 counts
    // as expired.
    if (expires <= now || expires > now + printLinkLifetimeSeconds)
        return false;
    std::string expected = linkSignature(key, documentId, expires);
    std::string given = request.param("signature");
    // sodium_memcmp compares in constant time but reads the same length from both sides, so the
    // sizes must be compared first.
    return given.size() == expected.size() &&
           sodium_memcmp(given.data(), expected.data(), expected.size()) == 0;
}

Json shopDetails(Storage& storage) {
    auto stored = storage.setting("shop");
    // Parsing with exceptions off turns broken JSON into a discarded value, which is not an
    // object, so the page gets an empty shop instead of failing.
    Json shop = stored ? Json::parse(*stored, nullptr, false) : Json::object();
    return shop.is_object() ? shop : Json::object();
}

} // namespace

void addPrintRoutes(Router& router, AppContext& context) {
    router.add(
        "POST", "/api/v1/billing/print-access/([^/]+)", Access::SignedIn,
        [&context](Exchange& exchange) {
            requireDocumentAccess(exchange.signedIn());
            std::int64_t id = documentIdFrom(exchange.params[0]);
            if (!context.storage.documentById(id))
                throw HttpError(404, "no such document");
            std::int64_t expires = unixNow() + printLinkLifetimeSeconds;
            std::string url = context.publicUrl + "/print/documents/" + std::to_string(id) +
                              "?expires=" + std::to_string(expires) +
                              "&signature=" + linkSignature(context.printKey, id, expires);
            exchange.reply(200, {{"print_url", url}, {"expires_in", printLinkLifetimeSeconds}});
        });

    router.add("GET", "/print/documents/([^/]+)", Access::Public, [&context](Exchange& exchange) {
        std::int64_t id = documentIdFrom(exchange.params[0]);
        if (!validLink(context.printKey, id, exchange.request))
            throw HttpError(403,
                            "this print link is invalid or has expired; print again from the app");
        auto document = context.storage.documentById(id);
        if (!document)
            throw HttpError(404, "no such document");
        exchange.response.setHeader("Cache-Control", "no-store");
        exchange.response.setHeader("Referrer-Policy", "no-referrer");
        // The page may use inline styles and scripts but load nothing else, so an image or web
        // font added to it would be blocked.
        exchange.response.setHeader(
            "Content-Security-Policy",
            "default-src 'none'; style-src 'unsafe-inline'; script-src 'unsafe-inline'");
        exchange.replyHtml(200, renderPrintPage(*document, shopDetails(context.storage)));
    });
}

} // namespace ostrel::server
