/*
 * Serves the business documents: their types, a list, single documents, creation and status
 * changes. Each handler first checks the account's rights, then turns the path or body into
 * checked values, and only then calls storage. readNewDocument() does this for a new document and
 * throws at the first invalid field, so nothing is stored from a partly valid body. The handlers
 * share the Storage by reference, so it must outlive the router.
 */
#include "routes/document_routes.h"

#include "common/time_util.h"
#include "storage/document_types.h"
#include "storage/storage.h"

#include <charconv>

namespace ostrel::server {
namespace {

constexpr std::size_t maxDocumentLines = 500;

// Missing, empty and all-space texts become null, and others are trimmed: "  " gives null and "
// 0700 " gives "0700".
std::optional<std::string> blankAsNull(const std::optional<std::string>& text) {
    if (!text || trimmed(*text).empty())
        return std::nullopt;
    return trimmed(*text);
}

NewDocument readNewDocument(const Json& body) {
    NewDocument document;
    document.type = requireString(body, "document_type");
    // The creating handler dereferences findDocumentType() without a test of its own and relies on
    // this check.
    if (!findDocumentType(document.type))
        throw badRequest("unknown document_type " + document.type);
    document.counterpartyName = requireNonEmptyString(body, "counterparty_name");
    // Optional contact details: the editor sends empty texts for fields left blank.
    document.counterpartyPhone = blankAsNull(optionalString(body, "counterparty_phone"));
    document.counterpartyEmail = blankAsNull(optionalString(body, "counterparty_email"));
    document.counterpartyAddress = blankAsNull(optionalString(body, "counterparty_address"));
    document.issueDate = requireString(body, "issue_date");
    if (!isIsoDate(document.issueDate))
        throw badRequest("issue_date must be a real date written YYYY-MM-DD");
    // A missing due date is allowed, but an empty text counts as a date here and must pass the
    // same check.
    document.dueDate = optionalString(body, "due_date");
    if (document.dueDate && !isIsoDate(*document.dueDate))
        throw badRequest("due_date must be null or a real date written YYYY-MM-DD");
    // Left out, both count as 0. They are tested for a lower limit only, not against the sum of
    // the items.
    document.discount = optionalNumber(body, "discount").value_or(0);
    document.tax = optionalNumber(body, "tax").value_or(0);
    if (document.discount < 0 || document.tax < 0)
        throw badRequest("discount and tax cannot be negative");
    document.notes = trimmed(optionalString(body, "notes").value_or(""));
    // Only checks that the status exists. Whether this user may start a document in it is decided
    // by the handler, which knows the account.
    document.status = optionalString(body, "initial_status").value_or("draft");
    if (!isDocumentStatus(document.status))
        throw badRequest("unknown initial_status " + document.status);

    const Json& items = requireArray(body, "items");
    if (items.empty())
        throw badRequest("a document needs at least one item");
    // Checked before the loop, so an oversized list is refused without reading its items. Exactly
    // 500 items still pass.
    if (items.size() > maxDocumentLines)
        throw badRequest("too many items");
    for (const Json& item : items) {
        if (!item.is_object())
            throw badRequest("every item must be an object");
        DocumentLine line;
        line.description = requireNonEmptyString(item, "description");
        line.quantity = requireNumber(item, "quantity");
        line.unitPrice = requireNumber(item, "unit_price");
        // A quantity must be above zero, whereas a unit price of 0 is allowed below, for example
        // for a free item.
        if (line.quantity <= 0)
            throw badRequest("item quantity must be greater than zero");
        if (line.unitPrice < 0)
            throw badRequest("item unit_price cannot be negative");
        document.lines.push_back(line);
    }
    return document;
}

// Builds the list from documentTypes(), the same module readNewDocument() checks a type against.
Json typeList() {
    Json list = Json::array();
    for (const DocumentType& type : documentTypes())
        list.push_back(Json{{"value", type.value},
                            {"label", type.label},
                            {"counterparty_label", type.counterpartyLabel}});
    return list;
}

} // namespace

// The digits must fill the whole segment: "12" gives 12, while "12x", "0", "-3" and a number
// beyond 64 bits all end in the same 404 as an id that doesn't exist.
std::int64_t documentIdFrom(const std::string& segment) {
    std::int64_t id = 0;
    auto [end, error] = std::from_chars(segment.data(), segment.data() + segment.size(), id);
    if (error != std::errc() || end != segment.data() + segment.size() || id <= 0)
        throw HttpError(404, "no such document");
    return id;
}

void requireDocumentAccess(const User& user) {
    if (!canUseDocuments(user))
        throw HttpError(403, "this account has no access to business documents");
}

void addDocumentRoutes(Router& router, AppContext& context) {
    Storage& storage = context.storage;

    // An account without document access sees no types, which the client shows as "no access".
    router.add("GET", "/api/v1/documents/types", Access::SignedIn, [](Exchange& exchange) {
        exchange.reply(200, canUseDocuments(exchange.signedIn()) ? typeList() : Json::array());
    });

    // The lambda captures the Storage itself by reference, not the local name, so it stays valid
    // after addDocumentRoutes() returns.
    router.add("GET", "/api/v1/documents", Access::SignedIn, [&storage](Exchange& exchange) {
        requireDocumentAccess(exchange.signedIn());
        exchange.reply(200, storage.documentSummaries());
    });

    router.add("POST", "/api/v1/documents", Access::SignedIn, [&storage](Exchange& exchange) {
        requireDocumentAccess(exchange.signedIn());
        // The body is fully checked before the rights test below, which needs the parsed status.
        // An unknown status therefore gives a bad request, not a 403.
        NewDocument document = readNewDocument(parseJsonObject(exchange.request.body));
        // Creating a document straight into a later status is a status change.
        if (!canCreateDocumentAs(exchange.signedIn(), document.status))
            throw HttpError(403,
                            "only an administrator may create a document as " + document.status);
        const DocumentType& type = *findDocumentType(document.type);
        // The number prefix and label come from the server's own type table, and the author from
        // the session, so the client can't choose them.
        exchange.reply(201, storage.createDocument(document, type.numberPrefix, type.label,
                                                   exchange.signedIn().id));
    });

    // The pattern takes any single segment, "types" included, and leaves it to documentIdFrom() to
    // refuse what isn't an id.
    router.add("GET", "/api/v1/documents/([^/]+)", Access::SignedIn,
               [&storage](Exchange& exchange) {
                   requireDocumentAccess(exchange.signedIn());
                   auto document = storage.documentById(documentIdFrom(exchange.params[0]));
                   if (!document)
                       throw HttpError(404, "no such document");
                   exchange.reply(200, *document);
               });

    router.add(
        "PATCH", "/api/v1/documents/([^/]+)/status", Access::SignedIn,
        [&storage](Exchange& exchange) {
            requireDocumentAccess(exchange.signedIn());
            if (!canChangeDocumentStatus(exchange.signedIn()))
                throw HttpError(403, "only an administrator may change a document's status");
            // Reached only after both rights checks, so an account without the right gets 403
            // whether or not the document exists.
            std::int64_t id = documentIdFrom(exchange.params[0]);
            std::string status = requireString(parseJsonObject(exchange.request.body), "status");
            if (!isDocumentStatus(status))
                throw badRequest("status must be draft, issued, accepted, paid or cancelled");
            // A false result is taken to mean that there is no such document.
            if (!storage.setDocumentStatus(id, status))
                throw HttpError(404, "no such document");
            exchange.reply(200, *storage.documentById(id));
        });
}

} // namespace ostrel::server
