#pragma once

#include "services/server_config.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <qcoro/qcorotask.h>

// The product web site's legal pages, on the same host as the server.
enum class LegalPage { privacyPolicy, deleteAccount };

QUrl legalPageUrl(const ServerConfig& config, LegalPage page);

// Asks the operating system to open an address in the browser; true when it reports success.
using UrlOpener = std::function<bool(const QUrl&)>;
bool openInSystemBrowser(const QUrl& url);

inline constexpr const char* linkFailedMessage = "Could not open this page.";

// Opens `url` in the browser. When that does not succeed and `screen` still exists, the snack-bar
// shows "Could not open this page." for 4 seconds.
QCoro::Task<void> openLegalLink(QPointer<QObject> screen, QUrl url,
                                UrlOpener opener = openInSystemBrowser);
