/*
 * Turns loosely shaped server JSON into values the dashboard can show. readServerReplies() checks
 * the outer shape first, and the per-sale functions then tolerate missing or mistyped fields by
 * falling back to a default. Both the day's figures and the receipt rows go through saleTime() and
 * saleTotal(), so they agree on a sale's time and amount.
 */
#include "dashboard_figures.h"

#include "core/number_text.h"

#include <algorithm>

namespace dashboard {

namespace {

std::optional<QString> textAt(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) {
        return std::nullopt;
    }
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

QString greeting(int hour) {
    if (hour < 12) {
        return QStringLiteral("Good morning,");
    }
    if (hour < 17) {
        return QStringLiteral("Good afternoon,");
    }
    return QStringLiteral("Good evening,");
}

std::optional<QDateTime> saleTime(const Json& sale) {
    const std::optional<QString> text = textAt(sale, "created_at");
    if (!text) {
        return std::nullopt;
    }
    // A stamp without a zone designator comes back as local time; one with "Z" or an offset is
    // converted to it.
    const QDateTime time = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!time.isValid()) {
        return std::nullopt;
    }
    // Local time matters to salesOn(), which compares dates: 23:30 UTC is already the next day at
    // UTC+2.
    return time.toLocalTime();
}

double saleTotal(const Json& sale) {
    const auto it = sale.find("total");
    return it != sale.end() && it->is_number() ? it->get<double>() : 0.0;
}

SalesOfTheDay salesOn(const Json& sales, QDate day) {
    SalesOfTheDay result;
    for (const Json& sale : sales) {
        const std::optional<QDateTime> time = saleTime(sale);
        if (time && time->date() == day) {
            // A missing kind compares unequal to the text, so such an entry counts as a sale.
            // Sales of 100 and 50 with a return of -30 give a count of 2 and a total of 120.
            const bool isReturn = textAt(sale, "kind") == QStringLiteral("return");
            result.count += isReturn ? 0 : 1;
            result.total += saleTotal(sale);
        }
    }
    return result;
}

ReceiptLine receiptLine(const Json& sale) {
    ReceiptLine line;
    line.title = textAt(sale, "receipt_number").value_or(QStringLiteral("Receipt"));
    const QString method = textAt(sale, "payment_method").value_or(QStringLiteral("Payment"));
    const std::optional<QDateTime> time = saleTime(sale);
    line.subtitle =
        time ? time->toString(QStringLiteral("HH:mm")) + QStringLiteral(" · ") + method : method;
    line.amount = numbertext::moneyText(saleTotal(sale));
    return line;
}

QString avatarLetter(const QString& name) {
    if (name.isEmpty()) {
        return QStringLiteral("?");
    }
    // The whole first character, also when it takes two UTF-16 units.
    const qsizetype length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    // Upper-casing may lengthen the text: "ß" becomes "SS".
    return name.left(length).toUpper();
}

std::optional<ServerReplies> readServerReplies(const Json& me, const Json& sales) {
    if (!me.is_object() || !sales.is_array()) {
        return std::nullopt;
    }
    // One element that is not an object rejects the whole reply, while an empty array passes as no
    // sales.
    if (!std::all_of(sales.begin(), sales.end(),
                     [](const Json& sale) { return sale.is_object(); })) {
        return std::nullopt;
    }
    ServerReplies replies;
    const auto name = me.find("full_name");
    // A null or missing name is still a valid reply; fullName stays unset and the caller keeps its
    // label.
    if (name != me.end() && !name->is_null()) {
        if (!name->is_string()) {
            return std::nullopt;
        }
        replies.fullName = QString::fromStdString(name->get<std::string>());
    }
    replies.sales = sales;
    return replies;
}

} // namespace dashboard
