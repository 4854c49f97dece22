/*
 * Holds the new-product form while it is open, then turns its text into a request and the server's
 * answer into a message. Confirming keeps a snapshot of the fields as the outcome and closes the
 * form; cancelling closes it without one. The input is judged later, by the functions in
 * newproduct, which build the body, check the returned record and word the failures.
 */
#include "new_product_form_state.h"

#include "core/number_text.h"
#include "services/api_error.h"

#include <cmath>

NewProductFormState::NewProductFormState(QObject* parent) : QObject(parent) {
    setFields(Fields{});
}

NewProductFormState::Fields NewProductFormState::fields() const {
    // Matched by position: these are all strings, so a changed member order in Fields would still
    // compile but mix up the values.
    return {m_name, m_sku, m_barcode, m_sellingPrice, m_costPrice, m_openingStock, m_lowStockLevel};
}

void NewProductFormState::setFields(const Fields& fields) {
    m_name = fields.name;
    m_sku = fields.sku;
    m_barcode = fields.barcode;
    m_sellingPrice = fields.sellingPrice;
    m_costPrice = fields.costPrice;
    m_openingStock = fields.openingStock;
    m_lowStockLevel = fields.lowStockLevel;
    emit fieldsChanged();
}

void NewProductFormState::confirm() {
    if (m_open) {
        // Set before close(), because whoever listens to closed() reads the outcome at that
        // moment.
        m_outcome = fields();
        close();
    }
}

void NewProductFormState::cancel() {
    // After a confirm this does nothing, as the form is no longer open, so the outcome stays.
    close();
}

void NewProductFormState::close() {
    if (!m_open) {
        return;
    }
    // Cleared before the signals, so a slot that calls confirm() or cancel() again cannot cause a
    // second closed().
    m_open = false;
    emit openChanged();
    emit closed();
}

namespace newproduct {

using Json = nlohmann::ordered_json;

std::optional<Json> requestBody(const NewProductFormState::Fields& fields) {
    const QString name = fields.name.trimmed();
    const QString sku = fields.sku.trimmed();
    const std::optional<double> sellingPrice = numbertext::readDecimal(fields.sellingPrice);
    // Name, SKU and a readable selling price are required; without one of them there is no body
    // and nothing to post.
    if (name.isEmpty() || sku.isEmpty() || !sellingPrice) {
        return std::nullopt;
    }
    const QString barcode = fields.barcode.trimmed();
    // An optional number that cannot be read does not stop the product: cost price and opening
    // stock become 0.0, the low stock level 5.0.
    const auto numberOr = [](const QString& text, double fallback) {
        return numbertext::readDecimal(text).value_or(fallback);
    };
    // Every number a double, so that a whole value is written as a real (1500.0).
    return Json{{"name", name.toStdString()},
                {"sku", sku.toStdString()},
                {"barcode", barcode.isEmpty() ? Json(nullptr) : Json(barcode.toStdString())},
                {"selling_price", *sellingPrice},
                {"cost_price", numberOr(fields.costPrice, 0.0)},
                {"opening_stock", numberOr(fields.openingStock, 0.0)},
                {"low_stock_level", numberOr(fields.lowStockLevel, 5.0)}};
}

// Checks that a reply has the columns of a product record with fitting types before it is stored;
// extra keys do not matter.
bool isProductRecord(const Json& reply) {
    if (!reply.is_object()) {
        return false;
    }
    const auto has = [&reply](const char* key, bool (Json::*isType)() const noexcept) {
        const auto it = reply.find(key);
        return it != reply.end() && ((*it).*isType)();
    };
    const auto barcode = reply.find("barcode");
    // The barcode alone may be missing or null, but a number in its place makes the record
    // unusable.
    const bool barcodeFits = barcode == reply.end() || barcode->is_null() || barcode->is_string();
    // The order matters: reading reply["id"] on a const object is undefined when the key is
    // absent, so has() must come first. A version of 3 passes but 3.0 does not, while prices and
    // stock may be either.
    return has("id", &Json::is_string) && !reply["id"].get_ref<const std::string&>().empty() &&
           has("name", &Json::is_string) && has("sku", &Json::is_string) && barcodeFits &&
           has("selling_price", &Json::is_number) && has("cost_price", &Json::is_number) &&
           has("stock_quantity", &Json::is_number) && has("low_stock_level", &Json::is_number) &&
           has("version", &Json::is_number_integer) && has("updated_at", &Json::is_string);
}

namespace {

// The server's reason as a sentence: "the SKU A-1 is already in use" reads
// "The SKU A-1 is already in use."
QString asSentence(QString text) {
    text = text.trimmed();
    // An empty text has no first character to raise, so it leaves before text[0] is touched.
    if (text.isEmpty()) {
        return text;
    }
    text[0] = text[0].toUpper();
    if (!text.endsWith(QLatin1Char('.')) && !text.endsWith(QLatin1Char('!')) &&
        !text.endsWith(QLatin1Char('?'))) {
        text += QLatin1Char('.');
    }
    return text;
}

} // namespace

// Picks the most specific message available. The server's own reason comes first, whatever the
// status; then the status decides, and without a response the kind of error does. For example, a
// 503 with a blank reason gives the "try again later" text, and a 404 without one gives "did not
// accept".
QString failureMessage(const ApiError& error) {
    if (error.hasResponse()) {
        const Json& body = error.body();
        if (body.is_object()) {
            const auto reason = body.find("error");
            if (reason != body.end() && reason->is_string() &&
                !QString::fromStdString(reason->get<std::string>()).trimmed().isEmpty()) {
                return asSentence(QString::fromStdString(reason->get<std::string>()));
            }
        }
        const int status = *error.status();
        if (status == 401) {
            return QStringLiteral("Your session has ended. Sign in again.");
        }
        if (status >= 200 && status < 300) {
            // A success status with a body that could not be read.
            return QString::fromLatin1(unusableReplyMessage);
        }
        if (status >= 500) {
            return QStringLiteral("The server could not add the product. Try again later.");
        }
        return QStringLiteral("The server did not accept the product.");
    }
    // There is no default, so a compiler can warn when a new kind is not handled here.
    switch (error.kind()) {
    case ApiErrorKind::connectionTimeout:
    case ApiErrorKind::sendTimeout:
    case ApiErrorKind::receiveTimeout:
        return QStringLiteral("The server did not answer in time. Try again.");
    case ApiErrorKind::connectionError:
    case ApiErrorKind::other:
        break;
    }
    return QStringLiteral("No connection to the server. Check the connection and try again.");
}

QString failureText(const char* what) {
    QString text = QString::fromUtf8(what);
    const qsizetype at = text.indexOf(QLatin1String("Exception: "));
    if (at >= 0) {
        // The prefix "Exception: " is 11 characters long. Only its first occurrence goes, and text
        // before it stays: "Exception: disk full" becomes "disk full".
        text.remove(at, 11);
    }
    return text;
}

} // namespace newproduct
