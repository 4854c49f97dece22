#pragma once

#include "services/api_client.h"
#include "services/platform/preferences.h"
#include "stand_in_server.h"
#include "ui_test_support.h"

#include <QList>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>
#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

// An ApiClient signed in to the stand-in server as one of its demo accounts (admin, cashier,
// viewer), with its token in memory.
struct SignedInApi {
    SignedInApi(const StandInServer& server, const QString& user);
    // A client of a scripted server that is not signed in (no token is needed there).
    explicit SignedInApi(const ServerConfig& config);

    // GET of `path` through the client, for checking what the server holds.
    Json get(const QString& path);

    QTemporaryDir dir;
    std::unique_ptr<Preferences> preferences;
    MemoryTokenStore tokens;
    std::unique_ptr<ApiClient> api;
};

// A browser stand-in that records the addresses it was asked to open.
struct RecordingOpener {
    bool answer = true;
    std::shared_ptr<QList<QUrl>> opened = std::make_shared<QList<QUrl>>();
    std::function<bool(const QUrl&)> opener() const {
        return [list = opened, answer = answer](const QUrl& url) {
            list->append(url);
            return answer;
        };
    }
};

// The snack bar's message while it shows one, else empty.
QString snackText();
