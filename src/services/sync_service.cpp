#include "sync_service.h"

#include "fire_and_forget.h"
#include "json_reply.h"

#include <QPromise>
#include <QUrlQuery>
#include <qcoro/qcorofuture.h>

namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void failReply(const std::string& what) {
    throw ApiError(ApiErrorKind::other, "Unexpected reply from the server: " + what);
}

// The text form of a rejection's "error": a text as it is, anything else as JSON ("null" when
// missing).
QString errorText(const Json& result) {
    const auto it = result.find("error");
    if (it == result.end() || it->is_null()) {
        return QStringLiteral("null");
    }
    return QString::fromStdString(it->is_string() ? it->get<std::string>() : it->dump());
}

// The stored cursor; 0 when missing or not a decimal integer.
qint64 parseCursor(const std::optional<QString>& stored) {
    bool ok = false;
    const qint64 cursor = stored ? stored->trimmed().toLongLong(&ok) : 0;
    return ok ? cursor : 0;
}

bool isString(const Json& object, const char* key, const char* value) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() && it->get_ref<const std::string&>() == value;
}

} // namespace

SyncService::SyncService(ApiClient& api, LocalDatabase& database, QObject* parent)
    : SyncService(api, database, createSystemConnectivity, parent) {}

SyncService::SyncService(ApiClient& api, LocalDatabase& database, ConnectivityFactory connectivity,
                         QObject* parent)
    : QObject(parent), m_api(api), m_database(database),
      m_connectivityFactory(std::move(connectivity)) {}

void SyncService::start() {
    if (m_started || m_closed) {
        return;
    }
    m_started = true;
    m_connectivity = m_connectivityFactory ? m_connectivityFactory() : nullptr;
    if (!m_connectivity) {
        return;
    }
    connect(m_connectivity.get(), &Connectivity::changed, this, [this](const QStringList& kinds) {
        if (!kinds.contains(QStringLiteral("none"))) {
            fireAndForget(sync());
        }
    });
}

QCoro::Task<void> SyncService::dispose() {
    m_connectivity.reset();
    m_closed = true;
    co_return;
}

QCoro::Task<void> SyncService::sync() {
    if (m_running) {
        const QFuture<void> running = *m_running;
        co_await running;
        co_return;
    }
    // Set before the first suspension, so every caller from now on joins this run.
    QPromise<void> done;
    done.start();
    m_running = done.future();
    co_await performSync();
    m_running.reset();
    done.finish();
}

void SyncService::broadcast(SyncState state) {
    if (!m_closed) {
        emit states(state);
    }
}

QCoro::Task<void> SyncService::performSync() {
    m_lastError.reset();
    broadcast(SyncState::syncing);
    SyncState outcome = SyncState::failed;
    try {
        co_await push();
        co_await pull();
        broadcast(SyncState::idle);
        co_return;
    } catch (const ApiError& error) {
        m_lastError = QString::fromStdString(error.what());
        outcome = error.isUnreachable() ? SyncState::offline : SyncState::failed;
    } catch (const std::exception& error) {
        m_lastError = QString::fromStdString(error.what());
    } catch (...) {
        m_lastError = QStringLiteral("Unknown failure");
    }
    broadcast(outcome);
}

QCoro::Task<void> SyncService::push() {
    const std::vector<Json> batch = co_await m_database.pendingOperations();
    if (batch.empty()) {
        co_return;
    }
    Json operations = Json::array();
    for (const Json& operation : batch) {
        operations.push_back(
            Json{{"operation_id", operation["operation_id"]},
                 {"operation_type", operation["operation_type"]},
                 {"payload", Json::parse(operation["payload_json"].get<std::string>())},
                 {"client_timestamp", operation["client_timestamp"]}});
    }
    Json body = Json::object();
    body["operations"] = std::move(operations);
    const QString path = QStringLiteral("/sync/push");
    const HttpResponse response = co_await m_api.client().post(path, body);

    // The whole reply is read before anything is applied: a malformed one changes nothing.
    const Json& results =
        jsonreply::requireKey(jsonreply::requireObject(response), "results", Json::value_t::array);
    DatabaseBatch outcome;
    for (const Json& result : results) {
        const QString id = QString::fromStdString(
            jsonreply::requireKey(result, "operation_id", Json::value_t::string)
                .get<std::string>());
        if (isString(result, "status", "accepted")) {
            outcome.removeOperation(id);
        } else {
            outcome.markOperationFailed(id, errorText(result));
        }
    }
    // In reply order, in one transaction.
    if (!outcome.isEmpty()) {
        co_await m_database.transaction(std::move(outcome));
    }
}

QCoro::Task<void> SyncService::pull() {
    const QString cursorKey = QString::fromLatin1(LocalDatabase::syncCursorKey);
    const QString path = QStringLiteral("/sync/pull");
    qint64 cursor = parseCursor(co_await m_database.setting(cursorKey));
    for (;;) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("after"), QString::number(cursor));
        const HttpResponse response = co_await m_api.client().get(path, query);

        const Json& reply = jsonreply::requireObject(response);
        const Json& events = jsonreply::requireKey(reply, "events", Json::value_t::array);
        const qint64 next = jsonreply::requireWholeNumber(reply, "next_cursor");
        const bool hasMore =
            jsonreply::requireKey(reply, "has_more", Json::value_t::boolean).get<bool>();
        if (hasMore && next <= cursor) {
            // Asking again would bring the same page for ever.
            failReply("the pull cursor did not advance past " + std::to_string(cursor));
        }

        // A page is applied whole or not at all: its products and its cursor in one transaction.
        DatabaseBatch page;
        for (const Json& event : events) {
            if (!event.is_object()) {
                failReply("an event is not a JSON object");
            }
            if (isString(event, "entity_type", "product") &&
                !isString(event, "action", "deleted")) {
                page.upsertProduct(jsonreply::requireKey(event, "payload", Json::value_t::object));
            }
        }
        page.setSetting(cursorKey, QString::number(next));
        co_await m_database.transaction(std::move(page));

        if (!hasMore) {
            break;
        }
        cursor = next;
    }
}
