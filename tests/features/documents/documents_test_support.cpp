/*
 * Builds an API client on temporary preferences, logging it in when a user is named, and reads the
 * snack bar's message.
 */
#include "documents_test_support.h"

#include "kit/snack_bar.h"
#include "run_task.h"

namespace {
QString passwordOf(const QString& user) {
    return user + QStringLiteral("123");
}
} // namespace

SignedInApi::SignedInApi(const StandInServer& server, const QString& user)
    : SignedInApi(server.config()) {
    runTask(api->login(user, passwordOf(user)));
}

// Members are built in declaration order, so dir, preferences and tokens exist before the client
// that refers to them.
SignedInApi::SignedInApi(const ServerConfig& config)
    : preferences(std::make_unique<Preferences>(dir.filePath(QStringLiteral("prefs.ini")))),
      api(std::make_unique<ApiClient>(tokens, *preferences, config)) {}

Json SignedInApi::get(const QString& path) {
    return runTask(api->client().get(path)).data;
}

QString snackText() {
    return SnackBar::instance()->shown() ? SnackBar::instance()->text() : QString();
}
