/*
 * Builds a complete, printable HTML page for one document from two JSON objects, the document and
 * the shop. renderPrintPage() joins the blocks made by the helpers, which read fields through
 * text() and number(), so a missing field leaves a gap or a zero instead of stopping the page.
 * Stored texts pass through escapeHtml() before they enter the markup. Style and script are
 * embedded, so the page loads no other files.
 */
#include "routes/print_page.h"

#include "routes/html.h"
#include "storage/document_types.h"

namespace ostrel::server {
namespace {

// Inserted unescaped into the style element. The class names here must match those written by the
// block functions below, such as "num", "totals" and "grand".
const char* pageStyle = R"CSS(
@page { size: A4; margin: 16mm; }
* { box-sizing: border-box; }
body { font-family: "Helvetica Neue", Arial, sans-serif; color: #17211b; font-size: 11pt; margin: 0; }
header { display: flex; justify-content: space-between; border-bottom: 3px solid #087a52; padding-bottom: 10px; }
.shop h1 { margin: 0; font-size: 18pt; color: #087a52; }
.shop p, .meta p { margin: 2px 0; }
.meta { text-align: right; }
.meta h2 { margin: 0; font-size: 16pt; text-transform: uppercase; letter-spacing: 1px; }
.number { font-size: 13pt; font-weight: bold; }
.status { display: inline-block; margin-top: 4px; padding: 2px 8px; border-radius: 10px; background: #eaf7f1; font-size: 9pt; text-transform: uppercase; }
.parties { display: flex; justify-content: space-between; margin: 18px 0; }
.parties h3 { margin: 0 0 4px; font-size: 9pt; color: #616161; text-transform: uppercase; }
.parties p { margin: 2px 0; }
table { width: 100%; border-collapse: collapse; margin-top: 8px; }
th { text-align: left; font-size: 9pt; color: #616161; text-transform: uppercase; border-bottom: 1px solid #ccc; padding: 6px 4px; }
td { padding: 6px 4px; border-bottom: 1px solid #eee; vertical-align: top; }
.num { text-align: right; white-space: nowrap; }
.totals { margin-left: auto; width: 45%; margin-top: 12px; }
.totals td { border: none; padding: 3px 4px; }
.totals .grand td { font-weight: bold; font-size: 13pt; border-top: 2px solid #17211b; }
.notes { margin-top: 24px; white-space: pre-wrap; }
.notes h3 { font-size: 9pt; color: #616161; text-transform: uppercase; margin: 0 0 4px; }
footer { margin-top: 32px; font-size: 8pt; color: #616161; text-align: center; }
)CSS";

// Opens the browser's print dialog once the page has loaded. A headless browser has no dialog:
// whoever drives it prints the page itself, and a print() call there would cancel that.
const char* printScript =
    "<script>window.addEventListener('load', function () {"
    " if (!/HeadlessChrome/.test(navigator.userAgent)) window.print(); });</script>";

// Missing, null and non-string values all give an empty text. Optional fields such as the due date
// may be null, and a direct get<std::string>() would throw on them.
std::string text(const Json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A number stored as a string isn't converted: "5" gives 0, just like a missing field.
double number(const Json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_number() ? it->get<double>() : 0.0;
}

// An empty value yields no element at all, so optional details leave no blank line. It escapes its
// argument, so callers pass raw text; escaping beforehand would show "&amp;" on paper.
std::string paragraph(const std::string& value) {
    return value.empty() ? std::string() : "<p>" + escapeHtml(value) + "</p>";
}

std::string shopBlock(const Json& shop) {
    return "<div class=\"shop\"><h1>" + escapeHtml(text(shop, "name")) + "</h1>" +
           paragraph(text(shop, "address")) + paragraph(text(shop, "phone")) +
           paragraph(text(shop, "email")) +
           (text(shop, "tin").empty() ? "" : paragraph("TIN " + text(shop, "tin"))) + "</div>";
}

std::string counterpartyBlock(const Json& document) {
    // The heading follows the document's type. A type that is no longer known still prints, under
    // "Customer".
    const DocumentType* type = findDocumentType(text(document, "document_type"));
    std::string heading = type ? type->counterpartyLabel : "Customer";
    return "<div><h3>" + escapeHtml(heading) + "</h3><p><strong>" +
           escapeHtml(text(document, "counterparty_name")) + "</strong></p>" +
           paragraph(text(document, "counterparty_address")) +
           paragraph(text(document, "counterparty_phone")) +
           paragraph(text(document, "counterparty_email")) + "</div>";
}

std::string datesBlock(const Json& document) {
    std::string html = "<div class=\"meta\"><h3>Dates</h3><p>Issue date: " +
                       escapeHtml(text(document, "issue_date")) + "</p>";
    // The line is left out altogether when there is no due date, so no label stands without a
    // value.
    if (!text(document, "due_date").empty())
        html += "<p>Due / expiry: " + escapeHtml(text(document, "due_date")) + "</p>";
    return html + "</div>";
}

std::string itemsTable(const Json& document) {
    std::string html = "<table><thead><tr><th>#</th><th>Description</th><th class=\"num\">Qty</th>"
                       "<th class=\"num\">Unit price</th><th class=\"num\">Amount</th></tr></thead>"
                       "<tbody>";
    int line = 0;
    // value() returns a copy, which the loop keeps alive until it ends. Without an "items" field
    // the table has just its header row.
    for (const Json& item : document.value("items", Json::array())) {
        // Rows are numbered from 1 in stored order, as the counter is raised before use. The
        // description is escaped, while the amounts come from the formatting functions as plain
        // text.
        html += "<tr><td>" + std::to_string(++line) + "</td><td>" +
                escapeHtml(text(item, "description")) + "</td><td class=\"num\">" +
                quantityText(number(item, "quantity")) + "</td><td class=\"num\">" +
                moneyText(number(item, "unit_price")) + "</td><td class=\"num\">" +
                moneyText(number(item, "line_total")) + "</td></tr>";
    }
    return html + "</tbody></table>";
}

std::string totalsTable(const Json& document) {
    // Label, value and class go in unescaped, which suits the literals and moneyText() results
    // passed below. Text typed by a user would need escapeHtml() first.
    auto row = [](const char* label, const std::string& value, const char* cls = "") {
        return std::string("<tr class=\"") + cls + "\"><td>" + label + "</td><td class=\"num\">" +
               value + "</td></tr>";
    };
    // The stored sums are printed as they are and not recalculated from the items. Each is rounded
    // on its own: a subtotal of 10.4 and a tax of 10.4 show as 10 and 10, but their total of 20.8
    // as 21.
    return "<table class=\"totals\">" + row("Subtotal", moneyText(number(document, "subtotal"))) +
           row("Discount", moneyText(number(document, "discount"))) +
           row("Tax", moneyText(number(document, "tax"))) +
           row("Total", moneyText(number(document, "total")), "grand") + "</table>";
}

} // namespace

std::string renderPrintPage(const Json& document, const Json& shop) {
    // Label and number form the page title, which browsers commonly offer as the file name when
    // saving as PDF.
    std::string title =
        text(document, "document_type_label") + " " + text(document, "document_number");
    // Read once, since it decides whether the section appears and also fills it. Line breaks in
    // the notes survive through the "pre-wrap" rule in pageStyle, not through markup.
    std::string notes = text(document, "notes");
    return "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>" +
           escapeHtml(title) + "</title><style>" + pageStyle + "</style></head><body>" +
           "<header>" + shopBlock(shop) + "<div class=\"meta\"><h2>" +
           escapeHtml(text(document, "document_type_label")) + "</h2><p class=\"number\">" +
           escapeHtml(text(document, "document_number")) + "</p><span class=\"status\">" +
           escapeHtml(text(document, "status")) + "</span></div></header>" +
           "<section class=\"parties\">" + counterpartyBlock(document) + datesBlock(document) +
           "</section>" + itemsTable(document) + totalsTable(document) +
           (notes.empty() ? ""
                          : "<section class=\"notes\"><h3>Notes and terms</h3>" +
                                escapeHtml(notes) + "</section>") +
           "<footer>" + escapeHtml(text(shop, "footer")) + "</footer>" + printScript +
           "</body></html>";
}

} // namespace ostrel::server
