#pragma once

#include <QColor>
#include <QString>
#include <QUrl>
#include <nlohmann/json.hpp>
#include <string_view>

// Reading document records and summaries from the server. A record that lacks a key, or carries
// it with another JSON type, shows an empty text (or an amount of 0) for that key rather than
// failing the whole list or view.
namespace documentjson {

using Json = nlohmann::ordered_json;

// The value of a text key; "" when missing or not a text.
QString text(const Json& record, std::string_view key);
// Whether the key holds a text (an empty text included); null, missing or another type do not.
bool hasText(const Json& record, std::string_view key);
// The value of a number key; 0 when missing or not a number.
double number(const Json& record, std::string_view key);
// A value in its text form as received: a text as it is, a whole number without decimals, a real
// number in its plain form; "" for null, missing, objects and arrays.
QString valueText(const Json& record, std::string_view key);
// The document's id in its text form (a number or a text); "" when there is none.
QString idText(const Json& record);

// The server's collection of documents. A function rather than a literal at the call: GCC 12
// miscompiles string literals in a coroutine frame.
QString documentsPath();

// The path segment of a document id, percent-encoded so an id can never reach another path.
// Local until the API client's shared segment encoder lands; switch to it at merge.
QString encodedIdSegment(const QString& id);

// The status colour of a document: green for "paid" and "accepted", red for "cancelled", blue for
// "issued", grey for anything else ("draft" included).
QColor statusColor(const QString& status);

// Whether a print address from the server may be opened: https, or http on a loopback host (the
// local stand-in server). Any other scheme (file:, javascript:, custom handlers) is refused.
bool isOpenablePrintUrl(const QUrl& url);

} // namespace documentjson
