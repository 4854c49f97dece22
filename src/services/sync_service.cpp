#include "sync_service.h"

#include "fire_and_forget.h"
#include "json_reply.h"

#include <QPointer>
#include <QPromise>
#include <QUrlQuery>
#include <qcoro/qcorofuture.h>

namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void failReply(const std::string& what) {
    throw ApiError::unexpectedReply(what);
}

// Thrown when the engine went away while it waited (the root is closing); nothing is touched
// after it.
struct EngineGone {};

void requireAlive(const QPointer<SyncService>& self) {
    if (!self) {
        throw EngineGone{};
    }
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

// jsonreply::requireKey on a reply of the caller's own, for taking its parts.
Json& requireOwnKey(Json& object, std::string_view key, Json::value_t type) {
    jsonreply::requireKey(object, key, type);
    return object.find(key).value();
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
    QPointer<SyncService> self(this);
    // Set before the first suspension, so every caller from now on joins this run.
    QPromise<void> done;
    done.start();
    m_running = done.future();
    // One batch per synchronisation. While a full batch makes progress, the next synchronisation
    // starts at once, so a backlog drains without waiting for the next trigger.
    bool again = true;
    while (again) {
        again = co_await performSync();
        if (!self || m_closed) {
            break;
        }
    }
    if (self) {
        m_running.reset();
    }
    done.finish();
}

void SyncService::broadcast(SyncState state) {
    if (!m_closed) {
        emit states(state);
    }
}

QCoro::Task<bool> SyncService::performSync() {
    QPointer<SyncService> self(this);
    m_lastError.reset();
    broadcast(SyncState::syncing);
    SyncState outcome = SyncState::failed;
    QString error;
    try {
        const PushOutcome pushed = co_await push();
        co_await pull();
        broadcast(SyncState::idle);
        co_return pushed.sent == LocalDatabase::outboxBatchSize&& pushed.accepted > 0;
    } catch (const EngineGone&) {
        co_return false;
    } catch (const ApiError& failure) {
        error = QString::fromStdString(failure.what());
        outcome = failure.isUnreachable() ? SyncState::offline : SyncState::failed;
    } catch (const std::exception& failure) {
        error = QString::fromStdString(failure.what());
    } catch (...) {
        error = QStringLiteral("Unknown failure");
    }
    if (!self) {
        co_return false;
    }
    m_lastError = error;
    broadcast(outcome);
    co_return false;
}

QCoro::Task<SyncService::PushOutcome> SyncService::push() {
    QPointer<SyncService> self(this);
    // Operations go only to the server they were made for; those of another wait for the till to
    // be pointed back there.
    const QString server = m_api.config().address();
    const std::vector<Json> batch = co_await m_database.pendingOperations(server);
    requireAlive(self);
    PushOutcome pushed;
    if (batch.empty() || m_api.config().address() != server) {
        co_return pushed; // nothing to send, or the till moved meanwhile: none go astray
    }
    pushed.sent = batch.size();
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
    requireAlive(self);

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
            ++pushed.accepted;
        } else {
            outcome.markOperationFailed(id, errorText(result));
        }
    }
    // In reply order, in one transaction.
    if (!outcome.isEmpty()) {
        co_await m_database.transaction(std::move(outcome));
        requireAlive(self);
    }
    if (pushed.accepted > 0 && !m_closed) {
        emit operationsDelivered();
    }
    co_return pushed;
}

QCoro::Task<void> SyncService::pull() {
    QPointer<SyncService> self(this);
    const QString cursorKey = QString::fromLatin1(LocalDatabase::syncCursorKey);
    const QString path = QStringLiteral("/sync/pull");
    const std::optional<QString> stored = co_await m_database.setting(cursorKey);
    requireAlive(self);
    qint64 cursor = parseCursor(stored);
    for (;;) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("after"), QString::number(cursor));
        HttpResponse response = co_await m_api.client().get(path, query);
        requireAlive(self);

        jsonreply::requireObject(response);
        Json& reply = response.data;
        Json& events = requireOwnKey(reply, "events", Json::value_t::array);
        const qint64 next = jsonreply::requireWholeNumber(reply, "next_cursor");
        const bool hasMore =
            jsonreply::requireKey(reply, "has_more", Json::value_t::boolean).get<bool>();
        if (hasMore && next <= cursor) {
            // Asking again would bring the same page for ever.
            failReply("the pull cursor did not advance past " + std::to_string(cursor));
        }

        // A page is applied whole or not at all: its products and its cursor in one transaction.
        DatabaseBatch page;
        for (Json& event : events) {
            if (!event.is_object()) {
                failReply("an event is not a JSON object");
            }
            if (isString(event, "entity_type", "product") &&
                !isString(event, "action", "deleted")) {
                // The reply is not read again: each record moves into the page as it is.
                page.upsertProduct(
                    std::move(requireOwnKey(event, "payload", Json::value_t::object)));
            }
        }
        page.setSetting(cursorKey, QString::number(next));
        if (hasMore) {
            page.deferCheckpoint();
        }
        co_await m_database.transaction(std::move(page));
        requireAlive(self);

        if (!hasMore) {
            break;
        }
        cursor = next;
    }
}
