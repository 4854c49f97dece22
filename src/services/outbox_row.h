#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// One row of the outbox, typed, as the list of operations waiting to sync shows it. The payload is
// parsed on the database worker, so a long outbox costs the interface thread nothing to decode.
struct OutboxRow {
    QString operationId;
    QString operationType;
    // payload_json parsed; null when the stored text is not JSON.
    nlohmann::ordered_json payload;
    QString clientTimestamp;
    qint64 attempts = 0;
    // The server's last refusal; none while it has refused nothing.
    std::optional<QString> lastError;
};

// How many outbox operations wait for one server (the till was pointed elsewhere since).
struct ServerBacklog {
    QString address;
    qint64 count = 0;
};
