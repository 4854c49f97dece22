// The shop's routes and storage driven directly, without TLS or sockets: requests read from raw
// bytes by the server's own request reader, answered by the ShopApp over a fresh data folder
// seeded with the demo data.

#include "app/shop_app.h"
#include "common/json_input.h"
#include "config/options.h"
#include "http/request_reader.h"
#include "test_program.h"

#include <QTemporaryDir>
#include <QtTest>
#include <sodium.h>

using namespace ostrel::server;

namespace {

// A request as a client would send it, read by the server's reader.
Request readRequest(const std::string& method, const std::string& target,
                    const std::string& token = {}, const std::string& body = {}) {
    // Lines end in CR LF and an empty line closes the head. Content-Length is sent even when the
    // body is empty, as 0, so the reader can tell where the request ends.
    std::string bytes = method + " " + target + " HTTP/1.1\r\nHost: localhost\r\n";
    if (!token.empty())
        bytes += "Authorization: Bearer " + token + "\r\n";
    if (!body.empty())
        bytes += "Content-Type: application/json\r\n";
    bytes += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    RequestReader reader(1024 * 1024);
    RequestReader::Step step = reader.read(bytes);
    // The reader pauses once the head is complete and has to be called again, on the same string,
    // to take the body.
    while (step.kind == RequestReader::Step::Kind::HeadComplete)
        step = reader.read(bytes);
    // Throwing keeps a request broken by the test itself from passing for one that the routes
    // refused.
    if (step.kind != RequestReader::Step::Kind::Complete)
        throw std::runtime_error("the test's request was not read whole: " + target);
    Request request = reader.take();
    // There is no socket to supply the peer's address, so it is filled in by hand.
    request.remoteAddress = "127.0.0.1";
    return request;
}

} // namespace

class ServerAppTest : public QObject {
    Q_OBJECT

    QTemporaryDir dataDir_;
    // Declared after dataDir_ and so destroyed before it: the app is gone by the time its folder
    // is removed.
    std::unique_ptr<ShopApp> app_;

    // handle() writes into the response it is given; a fresh one for each call keeps headers and
    // body of an earlier answer out.
    Response call(const Request& request) {
        Response response;
        app_->handle(request, response);
        return response;
    }

private slots:
    void initTestCase() {
        // libsodium must be initialised before it is used. The call gives 0 the first time, 1 if
        // that was already done and -1 on failure, so both non-negative results are fine.
        QVERIFY(sodium_init() >= 0);
        QVERIFY(dataDir_.isValid());
        std::string error;
        // Nothing here listens with TLS, so the certificate and key can be mere names without
        // files behind them.
        auto options = parseOptions({"--data", dataDir_.path().toStdString(), "--cert",
                                     "unused.pem", "--key", "unused.key"},
                                    error);
        QVERIFY2(options, error.c_str());
        app_ = std::make_unique<ShopApp>(*options);
    }

    void signInThenReadASeededProduct() {
        Response signIn = call(readRequest("POST", "/api/v1/auth/login", {},
                                           R"({"username":"admin","password":"admin123"})"));
        QCOMPARE(signIn.status, 200);
        std::string token = Json::parse(signIn.body).at("access_token");

        Response pull = call(readRequest("GET", "/api/v1/sync/pull?after=0", token));
        QCOMPARE(pull.status, 200);
        // The first event of the seeded feed has to be a product, because its id goes into the
        // product path below. at() throws when a field is absent, which fails the test.
        Json seeded = Json::parse(pull.body).at("events").at(0).at("payload");

        Response product = call(
            readRequest("GET", "/api/v1/products/" + seeded.at("id").get<std::string>(), token));
        QCOMPARE(product.status, 200);
        QCOMPARE(product.header("Content-Type"), std::string("application/json"));
        Json read = Json::parse(product.body);
        QCOMPARE(read.at("sku"), seeded.at("sku"));
        QCOMPARE(read.at("name"), seeded.at("name"));
    }

    void refusals_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("status");
        // No product has to exist under this id: the 401 shows that the token is asked for before
        // a product is looked up.
        QTest::newRow("product without a token") << "GET"
                                                 << "/api/v1/products/x"
                                                 << "" << 401;
        QTest::newRow("wrong password") << "POST"
                                        << "/api/v1/auth/login"
                                        << R"({"username":"admin","password":"nope"})" << 401;
        // This request has no token either, yet it gets 404 and not 401, so an unknown path is
        // settled before sign-in matters.
        QTest::newRow("unknown path") << "GET"
                                      << "/api/v1/nothing-here"
                                      << "" << 404;
    }

    void refusals() {
        QFETCH(QString, method);
        QFETCH(QString, target);
        QFETCH(QString, body);
        QFETCH(int, status);
        Response response =
            call(readRequest(method.toStdString(), target.toStdString(), {}, body.toStdString()));
        QCOMPARE(response.status, status);
        // Refusals carry JSON with a text under "error"; a body of another kind makes parse() or
        // at() throw.
        QVERIFY(Json::parse(response.body).at("error").is_string());
    }
};

OSTREL_TEST_GUILESS_MAIN(ServerAppTest)
#include "tst_server_app.moc"
