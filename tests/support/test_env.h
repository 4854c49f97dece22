#pragma once

#include "services/platform/keychain_token_store.h"
#include "services/platform/preferences.h"

#include <QByteArray>
#include <QTemporaryDir>

// A throwaway preferences file and a token store of the real secret service under a service name
// of this test run alone, so tests never see each other's tokens.
struct TestEnv {
    TestEnv();
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    Preferences preferences;
    KeychainTokenStore tokens;
};

// A token of three dot-separated parts whose middle part is `payloadJson` in base64url.
QString makeToken(const QByteArray& payloadJson, bool padded = false);
// A token whose payload is {"exp": secondsSinceEpoch}.
QString makeTokenExpiringAt(qint64 secondsSinceEpoch);

// The token store's name of the access token, as the app stores it.
inline const QString tokenName = QStringLiteral("access_token");
