// Administration commands against a running server's data folder: accounts, the catalogue as
// CSV, the configuration file, certificates (self-signed, fingerprint, reload on change).

#include "https_api.h"
#include "server_command.h"
#include "stand_in_server.h"
#include "test_paths.h"
#include "test_program.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The list is taken by value, so the caller's stays as it was, and the folder goes to the end,
// leaving the command words in front.
QStringList withData(const StandInServer& server, QStringList arguments) {
    return arguments << "--data" << server.dataFolder();
}

// The certificate a TLS client is shown on that port, as its SHA-256 fingerprint ("AB:CD:...").
QString presentedFingerprint(int port) {
    QSslSocket socket;
    // Verification is off because a self-signed certificate has to be readable too; the caller
    // compares the fingerprint instead.
    socket.setPeerVerifyMode(QSslSocket::VerifyNone);
    socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
    // An empty string stands for a failed handshake. It equals no real fingerprint, so a caller
    // that compares or polls just sees a mismatch.
    if (!socket.waitForEncrypted(10000))
        return {};
    QByteArray digest = socket.peerCertificate().digest(QCryptographicHash::Sha256);
    // The 32 digest bytes become 64 hex digits with 31 colons between them, 95 characters in upper
    // case.
    return QString::fromLatin1(digest.toHex(':').toUpper());
}

// Truncating keeps the tail of a longer earlier file from surviving. Writing nothing counts as
// success, since write() then gives 0, and the file is flushed and closed on return, before a
// command reads it.
bool writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) >= 0;
}

// Runs an administration command on a pseudo-terminal, typing each of `lines` after a prompt
// appears; gives everything the terminal showed and the exit code.
std::pair<QByteArray, int> runOnTerminal(const QStringList& arguments,
                                         const QList<QByteArray>& lines) {
    QByteArray program = StandInServer::serverBinary().toLocal8Bit();
    QList<QByteArray> words{program};
    for (const QString& argument : arguments)
        words << argument.toLocal8Bit();
    // argv points into the byte arrays held by `words`, so `words` has to outlive it and must not
    // change once the pointers are taken.
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    // execv() finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);

    int terminal = -1;
    // The child gets the terminal as its standard streams, and the parent holds the other end in
    // `terminal`. The arguments are ready before the fork, so the child has nothing left to do but
    // exec, or leave with 127 when that fails.
    pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    QByteArray shown;
    // Collects output until the time is up or the terminal ends. On Linux the read fails once the
    // child's side is closed, so a command that has exited cuts the wait short.
    auto readFor = [&](int milliseconds) {
        QDeadlineTimer deadline(milliseconds);
        while (!deadline.hasExpired()) {
            pollfd ready{terminal, POLLIN, 0};
            // Waiting in slices of 50 ms lets the deadline be looked at even while the command is
            // silent.
            if (::poll(&ready, 1, 50) <= 0)
                continue;
            char buffer[512];
            ssize_t got = ::read(terminal, buffer, sizeof buffer);
            if (got <= 0)
                return;
            shown.append(buffer, got);
        }
    };
    for (const QByteArray& line : lines) {
        // A prompt is recognised by a new colon. Comparing with the number already shown keeps an
        // old prompt from being answered twice: with one colon on the screen after the first line,
        // the second line waits until the count is no longer 1.
        qsizetype prompts = shown.count(':');
        QDeadlineTimer deadline(10000);
        while (shown.count(':') == prompts && !deadline.hasExpired())
            readFor(100);
        ::write(terminal, line.constData(), static_cast<size_t>(line.size()));
        ::write(terminal, "\n", 1);
    }
    // Takes in what the command says after the last line, such as a refusal, before its exit is
    // waited for.
    readFor(3000);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(terminal);
    // -1 marks a child that was ended by a signal; it cannot be confused with an exit code, which
    // lies between 0 and 255.
    return {shown, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

} // namespace

// The slots run in the order they are declared, and some build on earlier ones: userLifecycle()
// leaves anna an active administrator, which userListShowsRolesAndStates() expects, and
// csvImport() brings in the products that importedProductsReachTheFeedAndRoundTrip() looks for.
// Tests that need other settings, or an empty shop, use servers and folders of their own.
class ServerAdminTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(server.start()); }

    // One account's life, step by step, while the server runs on the same data folder. After
    // each command: the exit code, then a sign-in with `password` (when given) and a request with
    // the token taken at the first step, answered as `tokenStatus` with `role`.
    void userLifecycle_data() {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QByteArray>("input");
        // In these rows 0 means done, 1 a well-formed command that was refused, and 2 a command
        // line that was not accepted.
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("password");
        // Rows without a password hold 0 here, which is not compared with anything.
        QTest::addColumn<int>("signInStatus");
        QTest::addColumn<int>("tokenStatus");
        QTest::addColumn<int>("statusChange"); // a document status change with that token

        // The status change gives 403 while anna is a cashier: the token is accepted, but the role
        // is not enough. Each row starts from the state the row before it left, so their order
        // matters.
        QTest::newRow("add reads the password from stdin")
            << QStringList{"user", "add", "anna", "--role", "cashier", "--full-name", "Anna Kato"}
            << QByteArray("first pass\n") << 0 << "first pass" << 200 << 200 << 403;
        // The first password still signs in, which shows that the refused command did not
        // overwrite the account with "other".
        QTest::newRow("the same name again is refused")
            << QStringList{"user", "add", "anna", "--role", "viewer"} << QByteArray("other\n") << 1
            << "first pass" << 200 << 200 << 403;
        // No account ben comes into being in this row or the next ones, so there is no sign-in to
        // try; anna's token is still checked, to show that a refused command leaves her account
        // alone.
        QTest::newRow("unknown role") << QStringList{"user", "add", "ben", "--role", "boss"}
                                      << QByteArray("x\n") << 2 << "" << 0 << 200 << 403;
        QTest::newRow("no role") << QStringList{"user", "add", "ben"} << QByteArray("x\n") << 2
                                 << "" << 0 << 200 << 403;
        // A password also waits on standard input, so the exit code 2 comes from the option itself
        // and not from a missing password.
        QTest::newRow("no password option on the command line")
            << QStringList{"user", "add", "ben", "--role", "cashier", "--password", "x"}
            << QByteArray("x\n") << 2 << "" << 0 << 200 << 403;
        // The input is just a line end, so the password read is empty. The arguments are well
        // formed, hence 1 and not 2.
        QTest::newRow("empty password refused")
            << QStringList{"user", "add", "ben", "--role", "cashier"} << QByteArray("\n") << 1 << ""
            << 0 << 200 << 403;
        // The input ends in CR LF and the next row signs in without the CR, so both characters
        // have to be stripped. The old password now gets 401, but the token from the first step
        // still works: a new password does not revoke tokens.
        QTest::newRow("passwd replaces the password")
            << QStringList{"user", "passwd", "anna"} << QByteArray("second pass\r\n") << 0
            << "first pass" << 401 << 200 << 403;
        // Listing the accounts changes nothing; it is just a harmless command to carry this row's
        // sign-in.
        QTest::newRow("the new password signs in") << QStringList{"user", "list"} << QByteArray()
                                                   << 0 << "second pass" << 200 << 200 << 403;
        // The status change moves from 403 to 401: a disabled account is turned away before its
        // role counts.
        QTest::newRow("disable refuses sign-in and the token")
            << QStringList{"user", "disable", "anna"} << QByteArray() << 0 << "second pass" << 401
            << 401 << 401;
        // The token from the first step works again without a new sign-in, so disabling suspends
        // issued tokens rather than ending them.
        QTest::newRow("enable lets the account in again")
            << QStringList{"user", "enable", "anna"} << QByteArray() << 0 << "second pass" << 200
            << 200 << 403;
        // This token was issued to a cashier, yet the status change now gives 200. The role must
        // therefore come from the stored account, not from the token.
        QTest::newRow("role change applies to the next request")
            << QStringList{"user", "role", "anna", "administrator"} << QByteArray() << 0
            << "second pass" << 200 << 200 << 200;
        QTest::newRow("unknown account") << QStringList{"user", "disable", "nobody"} << QByteArray()
                                         << 1 << "" << 0 << 200 << 200;
    }
    void userLifecycle() {
        QFETCH(QStringList, command);
        QFETCH(QByteArray, input);
        QFETCH(int, exitCode);
        QFETCH(QString, password);
        QFETCH(int, signInStatus);
        QFETCH(int, tokenStatus);
        QFETCH(int, statusChange);

        CommandRun run = runServerCommand(withData(server, command), input);
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.out + run.err));
        HttpsApi api(server.port());
        if (!password.isEmpty()) {
            Reply signIn = api.post("/api/v1/auth/login",
                                    {{"username", "anna"}, {"password", password.toStdString()}});
            QCOMPARE(signIn.status, signInStatus);
            // Taken once, from the first row, and then kept, so that the later rows show how an
            // older token fares after the account has changed. A row without a password depends on
            // an earlier one having filled it.
            if (annaToken.empty())
                annaToken = signIn.json["access_token"];
        }
        QVERIFY(!annaToken.empty());
        QCOMPARE(api.get("/api/v1/users/me", annaToken).status, tokenStatus);
        // The last two rows both send this as an administrator and both expect 200, so setting the
        // status a document already has must succeed.
        QCOMPARE(api.patch("/api/v1/documents/2/status", {{"status", "issued"}}, annaToken).status,
                 statusChange);
    }

    // On a terminal the password is asked twice and never shown; two typings that differ
    // change nothing.
    void passwordTypedOnATerminal() {
        // `shown` holds what the terminal echoed as well as what the command printed, so a
        // password typed with echo still on would turn up in it.
        auto [shown, code] =
            runOnTerminal(withData(server, {"user", "add", "tess", "--role", "viewer"}),
                          {"typed secret", "typed secret"});
        QVERIFY2(code == 0, shown.constData());
        QVERIFY2(!shown.contains("typed secret"), shown.constData());
        HttpsApi api(server.port());
        // Signing in over HTTPS shows that the stored password is the typed text without its line
        // end.
        QVERIFY(!api.login("tess", "typed secret").empty());

        // Two different lines are typed, so the command has to stop with 1 before it stores
        // either; the sign-in with the old password below confirms that.
        auto [mismatch, refused] =
            runOnTerminal(withData(server, {"user", "passwd", "tess"}), {"new one", "another"});
        QCOMPARE(refused, 1);
        QVERIFY2(mismatch.contains("differ"), mismatch.constData());
        QVERIFY(!api.login("tess", "typed secret").empty());
    }

    void userListShowsRolesAndStates() {
        // The account stays disabled for the tests that follow, which sign in as admin instead.
        QVERIFY(runServerCommand(withData(server, {"user", "disable", "viewer"})).exitCode == 0);
        CommandRun run = runServerCommand(withData(server, {"user", "list"}));
        QCOMPARE(run.exitCode, 0);
        // Role, state and full name are as userLifecycle() left them: added as a cashier,
        // disabled, enabled, then made an administrator.
        static const QRegularExpression anna(R"(\banna\s+administrator\s+active\s+Anna Kato)");
        static const QRegularExpression viewer(R"(\bviewer\s+viewer\s+disabled\b)");
        QVERIFY2(anna.match(run.out).hasMatch() && viewer.match(run.out).hasMatch(),
                 qPrintable(run.out));
        // An encoded Argon2 hash begins with "$argon2", so this rules out the stored hash as well
        // as the plain password.
        QVERIFY(!run.out.contains("first pass") && !run.out.contains("$argon2"));
    }

    // Each file is imported into the running shop; a refused row reports its line and reason,
    // and then nothing at all is imported.
    void csvImport_data() {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QStringList>("refusals"); // "LINE: part of the reason"
        QTest::addColumn<QStringList>("imported"); // SKUs that must now exist

        const QByteArray header = "sku,name,selling_price,cost_price,stock\n";
        // The byte-order mark must not become part of the first column's name. This header leaves
        // out cost_price and stock, so both are optional, and the blank line is passed over.
        // Inside quotes a comma is plain text and a doubled quote stands for one.
        QTest::newRow("good rows, UTF-8 names, quotes, CRLF, byte-order mark")
            << QByteArray("\xEF\xBB\xBFsku,name,selling_price,barcode\r\n"
                          "IMP-1,Café crème 250 g,4500,\r\n"
                          "IMP-2,\"Ssabuuni, bar \"\"blue\"\"\",1200.50,6001\r\n"
                          "\r\n"
                          "IMP-3,Ёлочка 🎄,0,\r\n")
            << QStringList{} << QStringList{"IMP-1", "IMP-2", "IMP-3"};
        // Two spaces count as no name, so the field is judged without its surrounding blanks.
        QTest::newRow("missing name") << header + "BAD-1,Rice,100,50,1\nBAD-2,  ,100,50,1\n"
                                      << QStringList{"3: missing name"} << QStringList{};
        QTest::newRow("negative price")
            << header + "BAD-1,Rice,-1,50,1\n"
            << QStringList{"2: negative selling_price"} << QStringList{};
        QTest::newRow("negative stock is allowed") << header + "IMP-4,Rice,100,50,-3\n"
                                                   << QStringList{} << QStringList{"IMP-4"};
        QTest::newRow("duplicate SKU in the file")
            << header + "BAD-1,Rice,100,50,1\nBAD-1,Beans,100,50,1\n"
            << QStringList{"3: duplicate SKU BAD-1 (also on line 2)"} << QStringList{};
        // SUG-001 is already in the seeded catalogue, so this clash is with the shop and not
        // within the file.
        QTest::newRow("SKU the shop already has")
            << header + "BAD-1,Rice,100,50,1\nSUG-001,Sugar,100,50,1\n"
            << QStringList{"3: SKU SUG-001 is already in use"} << QStringList{};
        // A number has to use up its whole field: 12abc is not cut down to 12, and 0x10 is not
        // read as hexadecimal 16.
        QTest::newRow("bad numbers")
            << header + "BAD-1,Rice,12abc,50,1\nBAD-2,Rice,1,5,0x10\n"
            << QStringList{"2: bad number in selling_price: 12abc", "3: bad number in stock: 0x10"}
            << QStringList{};
        // With five columns in the header, three fields and six are both refused; the surplus one
        // is not quietly dropped.
        QTest::newRow("wrong column count")
            << header + "BAD-1,Rice,100\nBAD-2,Rice,100,50,1,extra\n"
            << QStringList{"2: expected 5 fields, found 3", "3: expected 5 fields, found 6"}
            << QStringList{};
        // The byte E9 opens a three-byte sequence in UTF-8, and the comma after it cannot continue
        // one.
        QTest::newRow("not UTF-8") << header + "BAD-1,Caf\xE9,100,50,1\n"
                                   << QStringList{"2: not UTF-8"} << QStringList{};
        QTest::newRow("a quoted line break keeps the line numbers right")
            << header + "BAD-1,\"two\nlines\",100,50,1\nBAD-2,Rice,-5,50,1\n"
            << QStringList{"4: negative selling_price"} << QStringList{};
        QTest::newRow("every bad row reported, the good ones not imported")
            << header + "BAD-1,Rice,100,50,1\n,Beans,1,1,1\nBAD-3,Salt,1\nBAD-4,Oil,-2,1,1\n"
            << QStringList{"3: missing sku", "4: expected 5 fields", "5: negative selling_price"}
            << QStringList{};
        QTest::newRow("unknown column") << QByteArray("sku,name,price\nBAD-1,Rice,100\n")
                                        << QStringList{"1: unknown column: price"} << QStringList{};
    }
    void csvImport() {
        QFETCH(QByteArray, csv);
        QFETCH(QStringList, refusals);
        QFETCH(QStringList, imported);

        QTemporaryDir scratch;
        const QString file = scratch.filePath("catalogue.csv");
        QVERIFY(writeFile(file, csv));
        // The exports on either side of the import are compared as whole texts, so a changed
        // existing product would show as well as an added one.
        const QString before = runServerCommand(withData(server, {"products", "export"})).out;
        CommandRun run = runServerCommand(withData(server, {"products", "import", file}));
        const QString after = runServerCommand(withData(server, {"products", "export"})).out;

        QCOMPARE(run.exitCode, refusals.isEmpty() ? 0 : 1);
        for (const QString& refusal : refusals)
            QVERIFY2(run.err.contains(file + ":" + refusal), qPrintable(run.err));
        // Each refusal starts with the path and a colon, so the count catches rows reported beyond
        // the expected ones. For a good file it has to be 0.
        QCOMPARE(run.err.count(file + ":"), refusals.size());
        if (!refusals.isEmpty()) {
            QCOMPARE(after, before); // nothing half applied
            // The good rows in the refused files carry BAD- SKUs too, so even one of them slipping
            // in shows here.
            QVERIFY(!after.contains("BAD-"));
        }
        // The comma ends the SKU: without it, IMP-1 would also be found in a SKU such as IMP-10.
        for (const QString& sku : imported)
            QVERIFY2(after.contains(sku + ","), qPrintable(after));
    }

    // What was imported reaches the tills through the change feed and exports as it went in;
    // the export imports into an empty shop unchanged.
    void importedProductsReachTheFeedAndRoundTrip() {
        HttpsApi api(server.port());
        std::string token = api.login("admin", "admin123");
        Reply pull = api.get("/api/v1/sync/pull?after=0", token);
        bool found = false;
        // The feed comes in pages, so next_cursor is followed until has_more is false. The limit
        // of 20 pages ends the loop even if the cursor stops advancing, and `found` then fails the
        // test.
        for (int page = 0; page < 20 && !found; ++page) {
            for (const Json& event : pull.json["events"])
                found = found || event["payload"]["name"] == "Ёлочка 🎄";
            if (!pull.json["has_more"].get<bool>())
                break;
            pull = api.get("/api/v1/sync/pull?after=" + pull.json["next_cursor"].dump(), token);
        }
        QVERIFY(found);

        QTemporaryDir empty;
        QTemporaryDir scratch;
        const QString file = scratch.filePath("export.csv");
        QCOMPARE(runServerCommand(withData(server, {"products", "export", file})).exitCode, 0);
        // Seeding is off, so the new folder holds just what the file brings and the two exports
        // can be compared whole.
        QStringList emptyShop{"--data", empty.path(), "--seed", "none"};
        QFile exported(file);
        QVERIFY(exported.open(QIODevice::ReadOnly));
        const QByteArray csv = exported.readAll();
        const QString original = QString::fromUtf8(csv);
        // "-": the file arrives on standard input.
        CommandRun import =
            runServerCommand(QStringList{"products", "import", "-"} + emptyShop, csv);
        QVERIFY2(import.exitCode == 0, qPrintable(import.err));
        // The price went in as 1200.50 and comes out as 1200.5, with the barcode in front of it.
        // An export is therefore not a copy of the imported file, and the round trip compares one
        // export with another.
        QVERIFY(original.contains("\"Ssabuuni, bar \"\"blue\"\"\",6001,1200.5,"));
        QCOMPARE(runServerCommand(QStringList{"products", "export"} + emptyShop).out, original);
        // A single line of output means that no accounts are listed: importing products must not
        // create one.
        QVERIFY(runServerCommand(QStringList{"user", "list"} + emptyShop).out.count('\n') == 1);
    }

    // Settings come from the file; the command line overrides it; a bad line names its place.
    void configurationFile() {
        QTemporaryDir scratch;
        const QString config = scratch.filePath("server.conf");
        // The settings are written in different accepted forms: with blanks around the sign, with
        // a quoted value, and with neither.
        QVERIFY(writeFile(config, "# a shop's settings\n"
                                  "page-size = 2\n"
                                  "public-url = \"https://from-the-file.example\"\n"
                                  "threads=4\n"));
        StandInServer configured;
        QVERIFY(configured.start({"--config", config, "--public-url", "https://shop.example"}));
        HttpsApi api(configured.port());
        std::string token = api.login("admin", "admin123");
        // The command line does not set a page size, so a page of two events shows that the file's
        // value is in force.
        QCOMPARE(api.get("/api/v1/sync/pull?after=0", token).json["events"].size(), 2u);
        Reply link = api.post("/api/v1/billing/print-access/1", Json::object(), token);
        // rfind() with position 0 can match at the very start and nowhere else, which makes this a
        // test of the prefix.
        QVERIFY2(link.json["print_url"].get<std::string>().rfind("https://shop.example/", 0) == 0,
                 link.body.c_str());

        QVERIFY(writeFile(config, "port = 8443\n\nworkers = 4\n"));
        CommandRun refused = runServerCommand({"--config", config, "--self-signed"});
        QCOMPARE(refused.exitCode, 2);
        QVERIFY2(refused.err.contains(config + ":3: unknown setting workers"),
                 qPrintable(refused.err));
    }

    // A self-signed certificate is made once and shown by the fingerprint command; a served
    // certificate replaced on disk is presented to the next connection.
    void selfSignedCertificateAndReload() {
        QTemporaryDir files;
        const QString cert = files.filePath("cert.pem");
        const QString key = files.filePath("key.pem");
        // The test replaces these files later, so it works on copies and leaves the shared test
        // certificates as they are.
        QVERIFY(QFile::copy(OSTREL_TEST_CA_DIR "/server.pem", cert));
        QVERIFY(QFile::copy(OSTREL_TEST_CA_DIR "/server.key", key));
        StandInServer renewing;
        QVERIFY(renewing.start({"--cert", cert, "--key", key}));
        CommandRun shown =
            runServerCommand({"fingerprint", "--cert", cert, "--key", key, "--data", files.path()});
        QCOMPARE(shown.exitCode, 0);
        const QString original = shown.out.trimmed();
        // The command reads the files while this asks the running server, so the two must agree on
        // the certificate in use.
        QCOMPARE(presentedFingerprint(renewing.port()), original);
        QVERIFY(renewing.log().contains("fingerprint " + original));

        QTemporaryDir shop;
        CommandRun made = runServerCommand({"fingerprint", "--self-signed", "--data", shop.path()});
        QCOMPARE(made.exitCode, 0);
        const QString selfSigned = made.out.trimmed();
        // 31 pairs with a colon and a last pair without one make up the 32 bytes of a SHA-256
        // digest.
        QVERIFY(QRegularExpression("^([0-9A-F]{2}:){31}[0-9A-F]{2}$").match(selfSigned).hasMatch());
        QVERIFY(selfSigned != original);
        CommandRun again =
            runServerCommand({"fingerprint", "--self-signed", "--data", shop.path()});
        QCOMPARE(again.out.trimmed(), selfSigned); // made once, then kept
        // Qt keeps each class of user in a hex digit of its own: 0x0070 covers the group and
        // 0x0007 everyone else. A result of 0 leaves the key to its owner.
        QCOMPARE((QFile::permissions(shop.filePath("tls/self-signed.key")) & 0x0077).toInt(), 0);

        // A renewal half done (the new certificate beside the old key) is not loaded: the
        // previous certificate stays in use. Then the key arrives and the pair is taken.
        QVERIFY(QFile::copy(shop.filePath("tls/self-signed.pem"), cert + ".next"));
        // The copy is made under another name and then renamed over the old file. The rename swaps
        // it in one step, so the server cannot read half a file, and QFile::copy() would refuse a
        // target that exists.
        QVERIFY(std::rename(qPrintable(cert + ".next"), qPrintable(cert)) == 0);
        // The files are looked at when a connection arrives, at most once a second.
        QTRY_VERIFY_WITH_TIMEOUT(
            presentedFingerprint(renewing.port()) == original &&
                renewing.log().contains("still using the previous certificate"),
            10000);
        // Asked again because in the check above the handshake comes before the look at the log;
        // this connection is opened after the failed reload has been logged.
        QCOMPARE(presentedFingerprint(renewing.port()), original);
        QVERIFY(QFile::copy(shop.filePath("tls/self-signed.key"), key + ".next"));
        QVERIFY(std::rename(qPrintable(key + ".next"), qPrintable(key)) == 0);
        // Each try opens a new connection, which is also what makes the server look at its files
        // again.
        QTRY_COMPARE_WITH_TIMEOUT(presentedFingerprint(renewing.port()), selfSigned, 10000);
        HttpsApi api(renewing.port()); // trusts the test CA only: now refused
        // Status 0 means that no reply came at all, since the handshake fails before a request can
        // be sent.
        QCOMPARE(api.get("/privacy-policy").status, 0);
        QVERIFY(renewing.log().contains("certificate reloaded"));
    }

    // Root working on the service's data folder would leave files the service cannot open.
    void rootIsSentToTheFolderOwner() {
        if (::geteuid() != 0)
            QSKIP("needs root");
        QTemporaryDir folder;
        // Gives the folder to another user, so that its owner and the caller differ.
        QVERIFY(::chown(qPrintable(folder.path()), 65534, 65534) == 0);
        CommandRun run = runServerCommand({"user", "list", "--data", folder.path()});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("run this command as"), qPrintable(run.err));
        // The refusal has to come before the command creates anything in the folder.
        QVERIFY(QDir(folder.path()).isEmpty());
    }

    void cleanupTestCase() { QVERIFY(server.stop()); }

private:
    StandInServer server;
    // Filled by userLifecycle() and kept between its rows, which run on the same test object.
    std::string annaToken;
};

OSTREL_TEST_GUILESS_MAIN(ServerAdminTest)
#include "tst_server_admin.moc"
