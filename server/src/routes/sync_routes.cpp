/*
 * Takes batches of operations from clients and hands out events page by page. In a push, decide
 * picks a reader by operation type; the reader checks the payload and fills a record, which a
 * storage call then applies under the operation's id. Each operation gets its own result, in the
 * order sent, so a malformed one is rejected alone. Exceptions other than HttpError and JSON
 * errors are not caught by decide and end the whole push.
 */
#include "routes/sync_routes.h"

#include "common/time_util.h"
#include "storage/storage.h"

#include <cmath>
#include <cstdio>
#include <regex>

namespace ostrel::server {
namespace {

constexpr std::size_t maxOperationsPerPush = 1000;
// Also caps the tenders of a sale and the items of a return.
constexpr std::size_t maxLinesPerSale = 1000;

// A till's receipt number: its till code (2 to 8 capital letters or digits), a hyphen and its
// running number (1 to 12 digits), as in K7QM2-000123. Capitals only, so two numbers a customer
// reads out alike are the same text; the hyphen keeps them apart from the server's own numbers.
bool isTillReceiptNumber(const std::string& text) {
    static const std::regex form(R"([A-Z0-9]{2,8}-[0-9]{1,12})");
    // 21 is the longest form: 8 for the till code, 1 for the hyphen, 12 for the number. Checking
    // the size first keeps long texts away from the regex.
    return text.size() <= 21 && std::regex_match(text, form);
}

std::string moneyText(double amount) {
    char text[48];
    // snprintf cuts off a number too long for the buffer, which does no harm in the error messages
    // this text is for.
    std::snprintf(text, sizeof text, "%.2f", amount);
    return text;
}

bool isTenderMethod(const std::string& method) {
    // "split" is missing on purpose: it describes a sale with several tenders and cannot be the
    // method of one.
    return method == "cash" || method == "card" || method == "mobile_money";
}

// The tenders and the cash handed over. Their amounts add up to the sale's total, to the cent or
// as the till rounds it (whole units, halves away from zero); only cash gives change.
void readPayments(const Json& payload, Sale& sale) {
    // Without "payments" the tender list stays empty and payment_method stands as sent; only
    // cash_received is still checked below.
    if (payload.contains("payments")) {
        const Json& payments = requireArray(payload, "payments");
        if (payments.empty() || payments.size() > maxLinesPerSale)
            throw badRequest("payments must list 1 to " + std::to_string(maxLinesPerSale) +
                             " tenders");
        for (const Json& entry : payments) {
            if (!entry.is_object())
                throw badRequest("every payment must be an object");
            SalePayment payment;
            payment.method = requireString(entry, "method");
            if (!isTenderMethod(payment.method))
                throw badRequest("a payment's method must be cash, card or mobile_money");
            payment.amount = requireNumber(entry, "amount");
            if (payment.amount < 0)
                throw badRequest("payment amounts cannot be negative");
            payment.reference = trimmed(optionalString(entry, "reference").value_or(""));
            if (payment.reference.size() > 200)
                throw badRequest("a payment's reference is at most 200 characters");
            sale.payments.push_back(payment);
        }
        // One tender must carry the same method as the sale. Two or more call for "split", even
        // when both are cash.
        const std::string expected =
            sale.payments.size() == 1 ? sale.payments.front().method : std::string("split");
        if (sale.paymentMethod != expected)
            throw badRequest("payment_method must be " + expected + " for these payments");
        double paid = 0;
        for (const SalePayment& payment : sale.payments)
            paid += payment.amount;
        const double total = saleTotal(sale);
        // Rounding the sum keeps floating-point residue from refusing an exact payment. For a
        // total of 10.50, tenders of 10.50 or 11.00 pass and 10.00 does not; for 10.40, tenders of
        // 10.40 or 10.00 pass.
        if (roundMoney(paid) != total && roundMoney(paid) != std::round(total))
            throw badRequest("the payments add up to " + moneyText(paid) +
                             ", not the sale's total of " + moneyText(total));
    }
    sale.cashReceived = optionalNumber(payload, "cash_received");
    if (sale.cashReceived && *sale.cashReceived < 0)
        throw badRequest("cash_received cannot be negative");
    double cashPart = 0;
    for (const SalePayment& payment : sale.payments)
        if (payment.method == "cash")
            cashPart += payment.amount;
    // Cash handed over may exceed the cash tenders, the rest being change. With 20.00 in cash and
    // 30.00 by card, a cash_received of 20.00 or 50.00 passes and 19.99 is refused. Without a cash
    // tender the cash part is 0, so this check lets every non-negative figure through.
    if (sale.cashReceived && roundMoney(*sale.cashReceived) < roundMoney(cashPart))
        throw badRequest("cash_received is less than the cash payment");
}

// Builds a sale from its payload and checks it only against itself; whether the products exist is
// not looked at here. The first problem found throws, so a Sale is returned only when all the
// checks have passed.
Sale readSale(const Json& payload) {
    Sale sale;
    sale.externalId = requireNonEmptyString(payload, "external_id");
    const Json& items = requireArray(payload, "items");
    if (items.empty())
        throw badRequest("a sale needs at least one item");
    if (items.size() > maxLinesPerSale)
        throw badRequest("too many items in one sale");
    for (const Json& item : items) {
        if (!item.is_object())
            throw badRequest("every item must be an object");
        SaleLine line;
        line.productId = requireNonEmptyString(item, "product_id");
        line.quantity = requireNumber(item, "quantity");
        line.unitPrice = requireNumber(item, "unit_price");
        line.discount = optionalNumber(item, "discount").value_or(0);
        // Fractions such as 0.5 are allowed. Goods coming back are a separate operation, so a
        // negative quantity has no place here.
        if (line.quantity <= 0)
            throw badRequest("item quantity must be greater than zero");
        if (line.unitPrice < 0 || line.discount < 0)
            throw badRequest("prices and discounts cannot be negative");
        // A line may be discounted down to nothing but not below: 3 at 2.50 make 7.50, so 7.50 off
        // passes and 7.51 is refused. Both sides are rounded so that a full discount is not
        // refused over floating-point residue.
        if (roundMoney(line.discount) > roundMoney(line.quantity * line.unitPrice))
            throw badRequest("an item's discount cannot be larger than its amount");
        sale.lines.push_back(line);
    }
    sale.discount = optionalNumber(payload, "discount").value_or(0);
    if (sale.discount < 0)
        throw badRequest("discount cannot be negative");
    double subtotal = 0;
    for (const SaleLine& line : sale.lines)
        subtotal += line.quantity * line.unitPrice - line.discount;
    // The subtotal is already net of the line discounts, and the sale's discount comes on top.
    // Lines of 7.50 less 0.50 and of 3.00 leave 10.00, so a discount of 10.00 passes and 10.01
    // does not.
    if (roundMoney(sale.discount) > roundMoney(subtotal))
        throw badRequest("discount cannot be larger than the sale's subtotal");
    sale.paymentMethod = optionalString(payload, "payment_method").value_or("cash");
    // Trimming serves this check only; the method is kept as sent, so " cash" does not match a
    // single cash tender in readPayments.
    if (trimmed(sale.paymentMethod).empty())
        throw badRequest("payment_method must not be empty");
    // Must come after the lines, the discount and the payment method are filled in, because
    // readPayments compares the tenders with all of them.
    readPayments(payload, sale);
    sale.discountGivenBy = optionalString(payload, "discount_given_by");
    sale.discountApprovedBy = optionalString(payload, "discount_approved_by");
    sale.amountPaid = optionalNumber(payload, "amount_paid");
    if (sale.amountPaid && *sale.amountPaid < 0)
        throw badRequest("amount_paid cannot be negative");
    auto createdAt = normalizedUtc(requireString(payload, "client_created_at"));
    if (!createdAt)
        throw badRequest("client_created_at must be a real ISO 8601 date and time");
    // The time comes from the client, not from the server's clock, and is kept in its normalized
    // form.
    sale.createdAt = *createdAt;
    sale.receiptNumber = optionalString(payload, "receipt_number");
    if (sale.receiptNumber && !isTillReceiptNumber(*sale.receiptNumber))
        throw badRequest("receipt_number must be a till code of 2 to 8 capital letters or digits, "
                         "a hyphen and 1 to 12 digits (K7QM2-000123)");
    return sale;
}

// Builds a return and checks that its own sums agree: the item refunds with refund_total, and the
// tenders, if there are any, with refund_total too. Whether the sale exists or sold that much is
// not checked here.
SaleReturn readReturn(const Json& payload) {
    SaleReturn saleReturn;
    saleReturn.externalId = requireNonEmptyString(payload, "external_id");
    saleReturn.saleExternalId = requireNonEmptyString(payload, "sale_id");
    const Json& items = requireArray(payload, "items");
    if (items.empty())
        throw badRequest("a return needs at least one item");
    if (items.size() > maxLinesPerSale)
        throw badRequest("too many items in one return");
    double refunds = 0;
    for (const Json& item : items) {
        if (!item.is_object())
            throw badRequest("every item must be an object");
        ReturnLine line;
        line.productId = requireNonEmptyString(item, "product_id");
        line.quantity = requireNumber(item, "quantity");
        line.unitPrice = requireNumber(item, "unit_price");
        line.refund = requireNumber(item, "refund");
        if (line.quantity <= 0)
            throw badRequest("item quantity must be greater than zero");
        if (line.unitPrice < 0 || line.refund < 0)
            throw badRequest("prices and refunds cannot be negative");
        refunds += line.refund;
        saleReturn.lines.push_back(line);
    }
    saleReturn.refundTotal = requireNumber(payload, "refund_total");
    // Refunds of 4.10 and 5.90 need a refund_total of 10.00; rounding both sides hides
    // floating-point residue.
    if (roundMoney(saleReturn.refundTotal) != roundMoney(refunds))
        throw badRequest("refund_total must be the sum of the items' refunds");
    const auto payments = payload.find("payments");
    // An absent list and a null one are treated alike: payments and paymentMethod keep the
    // defaults of SaleReturn.
    if (payments != payload.end() && !payments->is_null()) {
        if (!payments->is_array())
            throw badRequest("payments must be an array");
        double paid = 0;
        std::string method;
        for (const Json& payment : *payments) {
            if (!payment.is_object())
                throw badRequest("every payment must be an object");
            const std::string thisMethod = requireNonEmptyString(payment, "method");
            const double amount = requireNumber(payment, "amount");
            if (amount < 0)
                throw badRequest("a payment's amount cannot be negative");
            paid += amount;
            // The first tender sets the method, an equal one keeps it and a different one makes it
            // "split", which then stays. Cash, cash, card, cash gives cash, cash, split, split.
            // Unlike in a sale, two cash tenders remain "cash".
            method = method.empty() || method == thisMethod ? thisMethod : "split";
        }
        // An empty list has no sum to compare, so it passes whatever the refund is, and
        // paymentMethod keeps its default.
        if (!payments->empty() && roundMoney(paid) != roundMoney(saleReturn.refundTotal))
            throw badRequest("the payments must add up to refund_total");
        if (!method.empty())
            saleReturn.paymentMethod = method;
        // Stored as JSON text with all the fields the client sent, including those not read above.
        saleReturn.payments = payments->dump();
    }
    saleReturn.reason = trimmed(optionalString(payload, "reason").value_or(""));
    auto createdAt = normalizedUtc(requireString(payload, "client_created_at"));
    if (!createdAt)
        throw badRequest("client_created_at must be a real ISO 8601 date and time");
    saleReturn.createdAt = *createdAt;
    saleReturn.receiptNumber = optionalString(payload, "receipt_number");
    if (saleReturn.receiptNumber && !isTillReceiptNumber(*saleReturn.receiptNumber))
        throw badRequest("receipt_number must be a till code of 2 to 8 capital letters or digits, "
                         "a hyphen and 1 to 12 digits (K7QM2-000123)");
    return saleReturn;
}

StockAdjustment readAdjustment(const Json& payload) {
    StockAdjustment adjustment;
    adjustment.externalId = requireNonEmptyString(payload, "external_id");
    adjustment.productId = requireNonEmptyString(payload, "product_id");
    adjustment.quantityDelta = requireNumber(payload, "quantity_delta");
    // The sign gives the direction, so negative values are valid; zero would change nothing.
    if (adjustment.quantityDelta == 0)
        throw badRequest("quantity_delta must not be zero");
    // May be absent and then stays unset; when given, it must be one of these two words exactly.
    adjustment.movementType = optionalString(payload, "movement_type");
    if (adjustment.movementType && *adjustment.movementType != "received" &&
        *adjustment.movementType != "removed")
        throw badRequest("movement_type must be \"received\" or \"removed\"");
    // An absent reason and a blank one both end up as an empty text.
    adjustment.reason = trimmed(optionalString(payload, "reason").value_or(""));
    return adjustment;
}

// A till's shift close: who opened and closed it and when, the cash figures (the difference must be
// the counted cash less the expected), and the till's report of the shift.
ShiftClose readShiftClose(const Json& payload) {
    ShiftClose shift;
    shift.externalId = requireNonEmptyString(payload, "external_id");
    if (shift.externalId.size() > 200)
        throw badRequest("external_id must be at most 200 characters");
    auto openedAt = normalizedUtc(requireString(payload, "opened_at"));
    auto closedAt = normalizedUtc(requireString(payload, "closed_at"));
    if (!openedAt || !closedAt)
        throw badRequest("opened_at and closed_at must be real ISO 8601 dates and times");
    // Both times are normalized to UTC first, so different offsets compare correctly: 10:00+02:00
    // comes before 09:00Z. Equal times are allowed.
    if (*closedAt < *openedAt)
        throw badRequest("closed_at cannot be before opened_at");
    shift.openedAt = *openedAt;
    shift.closedAt = *closedAt;
    shift.openedBy = requireString(payload, "opened_by");
    shift.closedBy = requireString(payload, "closed_by");
    shift.openingFloat = requireNumber(payload, "opening_float");
    shift.countedCash = requireNumber(payload, "counted_cash");
    if (shift.openingFloat < 0 || shift.countedCash < 0)
        throw badRequest("opening_float and counted_cash cannot be negative");
    shift.expectedCash = requireNumber(payload, "expected_cash");
    shift.difference = requireNumber(payload, "difference");
    // A shortage is negative: 195.00 counted against 200.00 expected needs a difference of -5.00.
    // The client's figure is checked, not replaced.
    if (roundMoney(shift.difference) != roundMoney(shift.countedCash - shift.expectedCash))
        throw badRequest("difference must be counted_cash less expected_cash");
    // Called only for its check; the figures themselves are kept as part of the payload text
    // below.
    requireObject(payload, "figures");
    // contains must come first, because operator[] on a const Json requires the key to exist.
    if (payload.contains("movements") && !payload["movements"].is_array())
        throw badRequest("movements must be an array");
    // Keeps the whole payload, so the figures, the movements and fields not read here are stored
    // with the shift.
    shift.payload = payload.dump();
    return shift;
}

// Decides one operation. A malformed operation is rejected on its own; the rest of the batch
// goes on.
Json decide(Storage& storage, const Json& operation, std::int64_t userId) {
    // Stays null until an id has been read, so an operation without a usable one can still be
    // answered.
    Json operationId = nullptr;
    try {
        if (!operation.is_object())
            throw badRequest("an operation must be an object");
        std::string id = requireString(operation, "operation_id");
        // Set before the length check, so that a rejection for a bad id still shows the client
        // which id was meant.
        operationId = id;
        if (id.empty() || id.size() > 200)
            throw badRequest("operation_id must be a non-empty text of at most 200 characters");
        std::string type = requireString(operation, "operation_type");
        const Json& payload = requireObject(operation, "payload");

        OperationOutcome outcome;
        // The reader runs before the storage call it feeds, so a malformed payload throws before
        // that call is made.
        if (type == "sale.create")
            outcome = storage.applySale(id, readSale(payload), userId);
        else if (type == "sale.return")
            outcome = storage.applyReturn(id, readReturn(payload), userId);
        else if (type == "inventory.adjust")
            outcome = storage.applyStockAdjustment(id, readAdjustment(payload), userId);
        else if (type == "shift.close")
            outcome = storage.applyShiftClose(id, readShiftClose(payload), userId);
        else
            throw badRequest("unknown operation type " + type);

        // A refusal by storage has the same shape as one for a malformed operation, so clients
        // handle one form of rejection.
        if (!outcome.accepted)
            return Json{
                {"operation_id", operationId}, {"status", "rejected"}, {"error", outcome.error}};
        // Only accepted results carry "duplicate", passed on as storage reports it.
        return Json{{"operation_id", operationId},
                    {"status", "accepted"},
                    {"error", nullptr},
                    {"duplicate", outcome.duplicate}};
    } catch (const HttpError& error) {
        // Only the message is used; the exception's own HTTP status is dropped, as the push as a
        // whole still succeeds.
        return Json{{"operation_id", operationId}, {"status", "rejected"}, {"error", error.what()}};
    } catch (const Json::exception& error) {
        return Json{{"operation_id", operationId},
                    {"status", "rejected"},
                    {"error", std::string("malformed operation: ") + error.what()}};
    }
}

std::int64_t readCursor(const Request& request) {
    // Eighteen digits stay below the 64-bit limit of about 9.2 * 10^18, so std::stoll cannot
    // overflow. A sign does not match, so the cursor is never negative, while 0 is accepted.
    static const std::regex wholeNumber(R"(\d{1,18})");
    if (!request.hasParam("after"))
        throw badRequest("query parameter 'after' is required");
    std::string text = request.param("after");
    if (!std::regex_match(text, wholeNumber))
        throw badRequest("query parameter 'after' must be a whole number");
    return std::stoll(text);
}

} // namespace

void addSyncRoutes(Router& router, AppContext& context) {
    router.add("POST", "/api/v1/sync/push", Access::SignedIn, [&context](Exchange& exchange) {
        Json body = parseJsonObject(exchange.request.body);
        const Json& operations = requireArray(body, "operations");
        // Too large a batch is refused whole, before the first operation is applied.
        if (operations.size() > maxOperationsPerPush)
            throw HttpError(413, "at most " + std::to_string(maxOperationsPerPush) +
                                     " operations per push");
        Json results = Json::array();
        // Operations are applied one after another in the order sent, so a return may follow its
        // sale in the same batch, and results[i] answers operations[i].
        for (const Json& operation : operations)
            results.push_back(decide(context.storage, operation, exchange.signedIn().id));
        // The status is 200 even when every operation was rejected, so a client must read each
        // result.
        exchange.reply(200, {{"results", std::move(results)}});
    });

    router.add("GET", "/api/v1/sync/pull", Access::SignedIn, [&context](Exchange& exchange) {
        // The page size comes from the server's options; the client chooses only where to start.
        auto page =
            context.storage.eventsAfter(readCursor(exchange.request), context.options.pageSize);
        // Written out here: the events arrive as JSON text (see Storage::EventPage).
        exchange.response.status = 200;
        // eventsJson goes in unescaped, so it must already be a complete JSON value. With "[]", a
        // cursor of 42 and nothing more to come, the body is
        // {"events":[],"next_cursor":42,"has_more":false}.
        exchange.response.setContent("{\"events\":" + page.eventsJson +
                                         ",\"next_cursor\":" + std::to_string(page.nextCursor) +
                                         ",\"has_more\":" + (page.hasMore ? "true" : "false") + "}",
                                     "application/json");
    });
}

} // namespace ostrel::server
