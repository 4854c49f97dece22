// Sign-in, bearer tokens, and what the data folder keeps between runs.

#include "https_api.h"
#include "stand_in_server.h"
#include "test_program.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QtTest>
#include <sqlite3.h>

namespace {

// Tokens use the alphabet with - and _ in place of + and /, and no padding: a 32-byte signature
// takes 43 characters here instead of 44.
QByteArray base64Url(const QByteArray& bytes) {
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Reads the claims without checking the signature. The result is null unless the token has exactly
// three parts, and since parse() is told not to throw, bad JSON gives a discarded value instead.
Json tokenPayload(const std::string& token) {
    QList<QByteArray> parts = QByteArray::fromStdString(token).split('.');
    if (parts.size() != 3)
        return {};
    return Json::parse(
        QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding).toStdString(), nullptr,
        false);
}

// The signature covers the two encoded parts and the dot between them, not the JSON itself, so
// those exact characters must be sent. HMAC-SHA256 is used whatever the header says.
std::string makeToken(const Json& header, const Json& payload, const QByteArray& key) {
    QByteArray input = base64Url(QByteArray::fromStdString(header.dump())) + "." +
                       base64Url(QByteArray::fromStdString(payload.dump()));
    QByteArray mac = QMessageAuthenticationCode::hash(input, key, QCryptographicHash::Sha256);
    return (input + "." + base64Url(mac)).toStdString();
}

} // namespace

// The slots share one server and run in the order they are declared.
// removedAccountsTokenStaysDead() deletes the viewer account, so login(), which signs in as
// viewer, has to come before it.
class ServerAuthTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(server.start()); }

    void login_data() {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("role");
        QTest::newRow("administrator") << "admin"
                                       << "admin123" << 200 << "administrator";
        QTest::newRow("cashier") << "cashier"
                                 << "cashier123" << 200 << "cashier";
        QTest::newRow("viewer") << "viewer"
                                << "viewer123" << 200 << "viewer";
        // The password is a real one, but it belongs to another account.
        QTest::newRow("wrong password") << "admin"
                                        << "cashier123" << 401 << "";
        // An unknown name gets the same 401 as a wrong password, so the status does not tell which
        // names exist.
        QTest::newRow("unknown user") << "nobody"
                                      << "admin123" << 401 << "";
        QTest::newRow("empty password") << "admin"
                                        << "" << 401 << "";
        QTest::newRow("user name is case-sensitive") << "Admin"
                                                     << "admin123" << 401 << "";
    }
    void login() {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(int, status);
        QFETCH(QString, role);
        HttpsApi api(server.port());
        Reply reply = api.post("/api/v1/auth/login", {{"username", username.toStdString()},
                                                      {"password", password.toStdString()}});
        QCOMPARE(reply.status, status);
        if (status != 200) {
            QVERIFY(reply.isJsonError());
            return;
        }
        QVERIFY(reply.json["access_token"].is_string());
        std::string token = reply.json["access_token"];
        Json payload = tokenPayload(token);
        QVERIFY(payload["sub"].is_string());
        QCOMPARE(QString::fromStdString(payload["role"]), role);
        QVERIFY(payload["iat"].is_number_integer() && payload["exp"].is_number_integer());
        // Both times are in seconds: 12 * 3600 = 43200, a lifetime of twelve hours.
        QCOMPARE(payload["exp"].get<qint64>() - payload["iat"].get<qint64>(), 12 * 3600);
        // Up to a minute of difference is allowed, which leaves room for a slow run.
        QVERIFY(std::abs(payload["iat"].get<qint64>() - QDateTime::currentSecsSinceEpoch()) < 60);

        Reply me = api.get("/api/v1/users/me", token);
        QCOMPARE(me.status, 200);
        QCOMPARE(QString::fromStdString(me.json["username"]), username);
        QCOMPARE(QString::fromStdString(me.json["role"]), role);
        QVERIFY(me.json["full_name"].is_string());
        // `sub` is a text while the id is a number, so the id is dumped first: 1 becomes "1".
        QCOMPARE(me.json["id"].dump(), payload["sub"].get<std::string>());
    }

    // Only a token signed with this data folder's key, naming an existing account and not yet
    // expired, opens the API.
    void tokens_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        QTest::newRow("valid") << "valid" << 200;
        QTest::newRow("expired") << "expired" << 401;
        QTest::newRow("expiring this second") << "expires now" << 401;
        QTest::newRow("signed with another key") << "other key" << 401;
        // The claims are those of the valid token; what differs is the header and the signature,
        // which is left empty after the last dot.
        QTest::newRow("alg none") << "alg none" << 401;
        QTest::newRow("unknown account") << "unknown sub" << 401;
        QTest::newRow("sub not a text") << "numeric sub" << 401;
        QTest::newRow("no exp") << "no exp" << 401;
        QTest::newRow("two parts") << "two parts" << 401;
        // The token is dated 30 seconds ahead, which is accepted to allow for clocks that differ
        // slightly; the next row goes 3600 seconds ahead and is refused.
        QTest::newRow("issued in a minute's clock skew") << "iat skew" << 200;
        QTest::newRow("issued in the future") << "iat future" << 401;
        QTest::newRow("no iat") << "no iat" << 401;
        QTest::newRow("not valid before a future time") << "nbf future" << 401;
        // It would run for 13 * 3600 = 46800 seconds, against the 43200 the server gives. A good
        // signature is not enough to stretch the lifetime.
        QTest::newRow("lifetime longer than ever issued") << "long life" << 401;
        // The token pairs id 1, which is admin, with the name cashier. Each exists, but the two
        // must belong to the same account.
        QTest::newRow("another account's name") << "other name" << 401;
        QTest::newRow("no user name") << "no name" << 401;
        QTest::newRow("garbage") << "garbage" << 401;
        // This kind has no branch in tokens(), so the token stays an empty string.
        QTest::newRow("no header") << "none" << 401;
    }
    void tokens() {
        QFETCH(QString, kind);
        QFETCH(int, status);
        // With the key from the server's own folder the test can sign claims the server would not
        // issue, so a refusal is down to the claims and not to the signature.
        QFile keyFile(server.dataFolder() + "/jwt-signing.key");
        QVERIFY(keyFile.open(QIODevice::ReadOnly));
        QByteArray key = keyFile.readAll();
        qint64 now = QDateTime::currentSecsSinceEpoch();
        Json header = {{"alg", "HS256"}, {"typ", "JWT"}};
        // These claims make a token that is accepted, with "1" as the id of the seeded admin. The
        // kinds built through with() start from them and alter a single field, so the altered
        // field is what decides the answer.
        Json payload = {{"sub", "1"},
                        {"username", "admin"},
                        {"role", "administrator"},
                        {"iat", now},
                        {"exp", now + 600}};
        // A null value removes the field instead of storing a JSON null, because the cases in
        // question are about a claim that is absent.
        auto with = [&](const char* field, const Json& value) {
            Json changed = payload;
            if (value.is_null())
                changed.erase(field);
            else
                changed[field] = value;
            return makeToken(header, changed, key);
        };

        std::string token;
        if (kind == "valid")
            token = makeToken(header, payload, key);
        else if (kind == "expired")
            token = makeToken(header, {{"sub", "1"}, {"iat", now - 7200}, {"exp", now - 10}}, key);
        else if (kind == "expires now")
            token = makeToken(header, {{"sub", "1"}, {"iat", now - 7200}, {"exp", now}}, key);
        else if (kind == "other key")
            token = makeToken(header, payload, QByteArray(32, 'k'));
        else if (kind == "alg none")
            token = base64Url(R"({"alg":"none"})").toStdString() + "." +
                    base64Url(QByteArray::fromStdString(payload.dump())).toStdString() + ".";
        else if (kind == "unknown sub")
            token = makeToken(header, {{"sub", "999"}, {"exp", now + 600}}, key);
        else if (kind == "numeric sub")
            token = makeToken(header, {{"sub", 1}, {"exp", now + 600}}, key);
        else if (kind == "no exp")
            token = makeToken(header, {{"sub", "1"}}, key);
        else if (kind == "two parts") {
            // Cutting at the last dot takes away the signature together with its dot and leaves
            // header.payload, both intact.
            std::string full = makeToken(header, payload, key);
            token = full.substr(0, full.rfind('.'));
        } else if (kind == "garbage")
            token = "not-a-token";
        else if (kind == "iat skew")
            token = with("iat", now + 30);
        else if (kind == "iat future")
            token = with("iat", now + 3600);
        else if (kind == "no iat")
            token = with("iat", nullptr);
        else if (kind == "nbf future")
            token = with("nbf", now + 3600);
        else if (kind == "long life")
            token = with("exp", now + 13 * 3600);
        else if (kind == "other name")
            token = with("username", "cashier");
        else if (kind == "no name")
            token = with("username", nullptr);

        HttpsApi api(server.port());
        Reply reply = api.get("/api/v1/users/me", token);
        QCOMPARE(reply.status, status);
        // A refused token must also be answered with the API's JSON error, not with a bare status.
        if (status == 401)
            QVERIFY(reply.isJsonError());
    }

    void everyApiRouteNeedsAToken_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        // The list is kept by hand, so a route added to the API is covered once it is added here.
        // The ids in the paths need not exist, since the refusal has to come before they are
        // looked up.
        const char* routes[][2] = {
            {"GET", "/api/v1/users/me"},
            {"GET", "/api/v1/sales"},
            {"POST", "/api/v1/sync/push"},
            {"GET", "/api/v1/sync/pull?after=0"},
            {"POST", "/api/v1/products"},
            {"GET", "/api/v1/products/x"},
            {"GET", "/api/v1/documents/types"},
            {"GET", "/api/v1/documents"},
            {"POST", "/api/v1/documents"},
            {"GET", "/api/v1/documents/1"},
            {"PATCH", "/api/v1/documents/1/status"},
            {"POST", "/api/v1/billing/print-access/1"},
            {"GET", "/api/v1/app-updates/latest?platform=windows&current_build=1"},
            {"GET", "/api/v1/downloads/setup.exe"}};
        for (auto& route : routes)
            QTest::newRow((QString(route[0]) + " " + route[1]).toUtf8()) << route[0] << route[1];
    }
    void everyApiRouteNeedsAToken() {
        QFETCH(QString, method);
        QFETCH(QString, path);
        HttpsApi api(server.port());
        // GET routes are sent the same small body. No token is passed, and that alone has to
        // decide the answer, before the path's id or the body is judged.
        Reply reply = api.send(method.toStdString(), path.toStdString(), "{}");
        QCOMPARE(reply.status, 401);
        QVERIFY(reply.isJsonError());
    }

    // Secrets are made on first run, private to the owner, and kept: a restart neither re-seeds
    // nor invalidates issued tokens.
    void dataFolderSurvivesRestart() {
        for (const char* name : {"jwt-signing.key", "print-link.key"}) {
            QFileInfo key(server.dataFolder() + "/" + name);
            QVERIFY2(key.exists(), name);
            // Both keys are 32 bytes long, which is 256 bits.
            QCOMPARE(key.size(), 32);
            // Masking leaves just the rights of the group and of others, and none of them may be
            // set; what the owner may do is not compared.
            QCOMPARE(key.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup |
                                          QFile::WriteOther),
                     QFile::Permissions());
        }
        std::string token;
        std::int64_t cursor = 0;
        {
            HttpsApi api(server.port());
            token = api.login("admin", "admin123");
            QCOMPARE(api.post("/api/v1/products", newProductBody("KEEP-1"), token).status, 201);
            // The cursor is read after the product is created, so it covers that change as well as
            // the seeded ones.
            cursor = api.get("/api/v1/sync/pull?after=0", token).json["next_cursor"];
        }
        QVERIFY(server.restart());
        // A new client is made from the port the server has after the restart.
        HttpsApi api(server.port());
        // The token dates from before the restart, so a 200 means that the signing key was read
        // back and not made anew.
        Reply pull = api.get("/api/v1/sync/pull?after=0", token);
        QCOMPARE(pull.status, 200);
        // Seeding a second time would have added events and moved the cursor on.
        QCOMPARE(pull.json["next_cursor"].get<std::int64_t>(), cursor);
        // 409 says that the SKU is taken, so the product itself outlived the restart, not just the
        // cursor.
        QCOMPARE(api.post("/api/v1/products", newProductBody("KEEP-1"), token).status, 409);
    }

    // The access log names requests but never carries tokens or passwords.
    void logHoldsNoSecrets() {
        HttpsApi api(server.port());
        std::string token = api.login("cashier", "cashier123");
        QVERIFY(!token.empty());
        QCOMPARE(api.get("/api/v1/users/me", token).status, 200);
        Reply print =
            api.send("POST", "/api/v1/billing/print-access/1", "", api.login("admin", "admin123"));
        QCOMPARE(print.status, 200);
        std::string url = print.json["print_url"];
        // The request is sent without a token, since the signature in the link stands in for one.
        // The link is cut at /print/ because it begins with the server's public address, while
        // get() takes a path.
        QCOMPARE(api.get(url.substr(url.find("/print/"))).status, 200);

        // The log can lag behind the reply, so the line is waited for first. Without that the
        // checks below could pass on a log that does not hold these requests yet.
        QTRY_VERIFY(server.log().contains("GET /api/v1/users/me 200"));
        QString log = server.log();
        QVERIFY(!log.contains(QString::fromStdString(token)));
        QVERIFY(!log.contains("cashier123"));
        // A signed link opens its page without a sign-in, so its signature counts as a secret too.
        QVERIFY(!log.contains("signature="));
    }

    // Account ids are never given again, and a token names its account by id and name: the
    // token of a removed account does not open the account created after it.
    void removedAccountsTokenStaysDead() {
        HttpsApi api(server.port());
        std::string token = api.login("viewer", "viewer123");
        std::int64_t removedId = api.get("/api/v1/users/me", token).json["id"];

        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open((server.dataFolder() + "/ostrel.db").toUtf8().constData(), &db),
                 SQLITE_OK);
        // The server has the same database open. With a busy timeout a statement waits up to 10000
        // ms for a lock instead of failing at once with SQLITE_BUSY.
        sqlite3_busy_timeout(db, 10000);
        char* error = nullptr;
        // The new account copies admin's password hash, so it can sign in with admin123 and the
        // test needs no hashing of its own. The insert comes after the delete, when the removed id
        // is free to be taken.
        int code = sqlite3_exec(
            db,
            "DELETE FROM users WHERE username = 'viewer';"
            "INSERT INTO users (username, full_name, role, password_hash) "
            "SELECT 'newcomer', 'New Comer', 'administrator', password_hash FROM users "
            "WHERE username = 'admin';",
            nullptr, nullptr, &error);
        QVERIFY2(code == SQLITE_OK, error);
        // Has to be read before the connection is closed, because SQLite keeps this value per
        // connection.
        sqlite3_int64 newId = sqlite3_last_insert_rowid(db);
        sqlite3_close(db);
        // SQLite by default gives a new row the highest id plus one, so it can hand out a deleted
        // id again if that was the highest. The accounts table must not do so.
        QVERIFY(newId != removedId);

        // The token is still in date and properly signed; it is refused because its account is
        // gone.
        QCOMPARE(api.get("/api/v1/users/me", token).status, 401);
        // Even under the old id, the name in the token must match the account.
        QFile keyFile(server.dataFolder() + "/jwt-signing.key");
        QVERIFY(keyFile.open(QIODevice::ReadOnly));
        qint64 now = QDateTime::currentSecsSinceEpoch();
        std::string sameId = makeToken({{"alg", "HS256"}, {"typ", "JWT"}},
                                       {{"sub", std::to_string(newId)},
                                        {"username", "viewer"},
                                        {"iat", now},
                                        {"exp", now + 600}},
                                       keyFile.readAll());
        QCOMPARE(api.get("/api/v1/users/me", sameId).status, 401);
        // The new account does sign in, so the refusals above are not down to a broken row.
        Reply newcomer = api.get("/api/v1/users/me", api.login("newcomer", "admin123"));
        QCOMPARE(newcomer.status, 200);
        QCOMPARE(newcomer.json["id"].get<std::int64_t>(), newId);
    }

    // The program is run directly, with no data folder or certificate named, so help has to be
    // answered before such settings are asked for.
    void helpPrintsTheUsage() {
        QProcess process;
        process.start(StandInServer::serverBinary(), {"--help"});
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 0);
        QString usage = QString::fromUtf8(process.readAllStandardOutput());
        QVERIFY2(usage.startsWith("usage: ostrel-server"), qPrintable(usage));
        // These options and commands have to stay in the help text; renaming one means changing
        // this list too.
        for (const char* documented :
             {"--public-url", "--config", "--self-signed", "user add NAME", "products import",
              "backup FILE", "restore FILE", "fingerprint", "self-signed (yes/no)"})
            QVERIFY2(usage.contains(documented), documented);
        // Help that was asked for belongs on standard output, so nothing may appear on the error
        // stream.
        QVERIFY(process.readAllStandardError().isEmpty());
    }

    // A stop signal that arrives as soon as the server has said it listens still stops it.
    void stopsRightAfterStart() {
        StandInServer quick;
        // The moment between the announcement and the signal is short, so one round could miss a
        // problem that three have a better chance of meeting. The same object is started again
        // each time.
        for (int i = 0; i < 3; ++i) {
            QVERIFY(quick.start());
            // The timer starts once the server is up, so the limit of 5000 ms applies to stopping
            // alone.
            QElapsedTimer timer;
            timer.start();
            QVERIFY(quick.stop());
            QVERIFY(timer.elapsed() < 5000);
        }
    }

    void cleanupTestCase() { QVERIFY(server.stop()); }

private:
    StandInServer server;
};

OSTREL_TEST_GUILESS_MAIN(ServerAuthTest)
#include "tst_server_auth.moc"
