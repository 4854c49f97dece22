/*
 * Reads single values out of loosely typed JSON records and supplies small helpers for showing and
 * addressing documents. The readers look a key up through one shared function and check its JSON
 * type before converting, so an unexpected type ends in a fallback value. Ids take the same route
 * as other values and are then encoded for a request path.
 */
#include "document_json.h"

#include "core/number_text.h"
#include "services/http_client.h"

#include <QHostAddress>
#include <cmath>

namespace documentjson {

namespace {
// The pointer refers into `record`, so it must not outlive the record or a change to it.
const Json* find(const Json& record, std::string_view key) {
    if (!record.is_object()) {
        return nullptr;
    }
    const auto it = record.find(key);
    return it == record.end() ? nullptr : &*it;
}
} // namespace

QString text(const Json& record, std::string_view key) {
    const Json* value = find(record, key);
    return value && value->is_string() ? QString::fromStdString(value->get<std::string>())
                                       : QString();
}

bool hasText(const Json& record, std::string_view key) {
    const Json* value = find(record, key);
    return value && value->is_string();
}

double number(const Json& record, std::string_view key) {
    const Json* value = find(record, key);
    if (!value || !value->is_number()) {
        return 0;
    }
    const double amount = value->get<double>();
    // One NaN or infinity would spoil a whole sum, such as the total in the list's header line, so
    // it counts as 0.
    return std::isfinite(amount) ? amount : 0;
}

QString valueText(const Json& record, std::string_view key) {
    const Json* value = find(record, key);
    if (!value) {
        return {};
    }
    if (value->is_string()) {
        return QString::fromStdString(value->get<std::string>());
    }
    // Writing the integer's own digits avoids a detour through double, which would turn
    // 9007199254740993 into 9007199254740992.
    if (value->is_number_integer()) {
        return QString::fromStdString(value->dump());
    }
    if (value->is_number_float()) {
        return numbertext::plainNumberText(value->get<double>());
    }
    if (value->is_boolean()) {
        return value->get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    }
    return {};
}

QString idText(const Json& record) {
    return valueText(record, "id");
}

QString encodedIdSegment(const QString& id) {
    // Throws ApiError for an id that cannot be one segment ("", ".", ".."): the call fails.
    return HttpClient::pathSegment(id);
}

// The comparison is case-sensitive, so callers pass the status as received: "PAID" would come out
// grey.
QColor statusColor(const QString& status) {
    if (status == QLatin1String("paid") || status == QLatin1String("accepted")) {
        return QColor::fromRgba(0xFF087A52);
    }
    if (status == QLatin1String("cancelled")) {
        return QColor::fromRgba(0xFFD32F2F);
    }
    if (status == QLatin1String("issued")) {
        return QColor::fromRgba(0xFF1976D2);
    }
    return QColor::fromRgba(0xFF616161);
}

bool isOpenablePrintUrl(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) {
        return true;
    }
    if (scheme != QLatin1String("http")) {
        return false;
    }
    const QString host = url.host().toLower();
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

QString documentsPath() {
    return QStringLiteral("/documents");
}

} // namespace documentjson
