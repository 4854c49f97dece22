/*
 * Talks to the server over TLS in two ways. HttpsApi keeps one keep-alive client, and get, post,
 * patch and login() all go through send(), which turns the outcome into a Reply. rawExchange()
 * opens its own socket for each call and returns the bytes as they came. The last two functions
 * build JSON bodies for such requests.
 */
#include "https_api.h"

#include "stand_in_server.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSslSocket>
#include <arpa/inet.h>
#include <csignal>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

// The order matters: a discarded or non-object value stops at the first test, and get() would
// throw on an error that is not a string.
bool Reply::isJsonError() const {
    return json.is_object() && json.contains("error") && json["error"].is_string() &&
           !json["error"].get<std::string>().empty();
}

HttpsApi::HttpsApi(int port, const std::string& sourceAddress)
    : client_(std::make_unique<httplib::SSLClient>("127.0.0.1", port)) {
    // A server that refuses a request may close the connection while a body is still being
    // written; that must fail the request, not kill the test.
    std::signal(SIGPIPE, SIG_IGN);
    client_->set_ca_cert_path(StandInServer::caFile().toStdString().c_str());
    client_->enable_server_certificate_verification(true);
    client_->set_connection_timeout(10);
    client_->set_read_timeout(60);
    client_->set_keep_alive(true);
    // The callback runs on each new socket before it connects. sin_port stays 0, so the system
    // picks the source port and only the address is fixed.
    if (!sourceAddress.empty())
        client_->set_socket_options([sourceAddress](int socket) {
            sockaddr_in source{};
            source.sin_family = AF_INET;
            inet_pton(AF_INET, sourceAddress.c_str(), &source.sin_addr);
            ::bind(socket, reinterpret_cast<sockaddr*>(&source), sizeof source);
        });
}

// Defined here because the header only declares SSLClient, and unique_ptr needs the complete type
// to delete it.
HttpsApi::~HttpsApi() = default;

Reply HttpsApi::send(const std::string& method, const std::string& path, const std::string& body,
                     const std::string& token, const std::string& contentType,
                     const std::map<std::string, std::string>& headers) {
    httplib::Request request;
    request.method = method;
    request.path = path;
    for (const auto& [name, value] : headers)
        request.set_header(name, value);
    if (!token.empty())
        request.set_header("Authorization", "Bearer " + token);
    // A body passed with another method is dropped, along with its content type.
    if (method == "POST" || method == "PATCH" || method == "PUT") {
        request.body = body;
        request.set_header("Content-Type", contentType);
    }
    Reply reply;
    auto result = client_->send(request);
    if (!result)
        return reply;
    reply.status = result->status;
    reply.body = result->body;
    reply.contentType = result->get_header_value("Content-Type");
    // A header that comes more than once keeps the last value read here.
    for (const auto& [name, value] : result->headers)
        reply.headers[name] = value;
    // With exceptions off, an empty or non-JSON body gives a discarded value instead of a throw.
    reply.json = Json::parse(reply.body, nullptr, false);
    return reply;
}

std::string HttpsApi::login(const std::string& username, const std::string& password) {
    Reply reply = post("/api/v1/auth/login", {{"username", username}, {"password", password}});
    if (reply.status != 200 || !reply.json.is_object() || !reply.json.contains("access_token"))
        return {};
    return reply.json["access_token"].get<std::string>();
}

QByteArray rawExchange(int port, const QByteArray& request, bool untilClosed) {
    QSslSocket socket;
    QSslConfiguration config = socket.sslConfiguration();
    config.addCaCertificates(StandInServer::caFile());
    socket.setSslConfiguration(config);
    socket.connectToHostEncrypted("127.0.0.1", quint16(port), "localhost");
    // The failure text takes the place of a response, so a non-empty result does not prove that
    // the server answered.
    if (!socket.waitForEncrypted(10000))
        return "no TLS connection: " + socket.errorString().toUtf8();
    socket.write(request);
    QByteArray response;
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && socket.state() == QAbstractSocket::ConnectedState) {
        socket.waitForReadyRead(200);
        response += socket.readAll();
        // Done once the headers and the whole body (by its Content-Length) are in: the body may
        // arrive in a later TLS record than the headers.
        const qsizetype headerEnd = response.indexOf("\r\n\r\n");
        if (headerEnd < 0 || untilClosed)
            continue;
        static const QRegularExpression lengthHeader(
            QStringLiteral("(?i)\r\ncontent-length:\\s*(\\d+)"));
        const auto match = lengthHeader.match(QString::fromLatin1(response.left(headerEnd)));
        // With the blank line found at index 100 and a Content-Length of 20, reading goes on until
        // 124 bytes are in. Without that header it stops as soon as the headers are complete.
        if (!match.hasMatch() || response.size() >= headerEnd + 4 + match.captured(1).toLongLong())
            break;
    }
    return response + socket.readAll();
}

Json saleOperation(const std::string& operationId, const std::string& productId, double quantity,
                   double unitPrice) {
    // operationId serves as both the operation's id and the sale's external_id. The extra braces
    // around the item make "items" an array holding one object.
    return {{"operation_id", operationId},
            {"operation_type", "sale.create"},
            {"payload",
             {{"external_id", operationId},
              {"items",
               {{{"product_id", productId}, {"quantity", quantity}, {"unit_price", unitPrice}}}},
              {"discount", 0},
              {"payment_method", "cash"},
              {"client_created_at", "2026-05-01T09:30:00.125Z"}}},
            {"client_timestamp", "2026-05-01T09:30:00.125Z"}};
}

Json newProductBody(const std::string& sku, double openingStock, double price) {
    return {
        {"name", "Test product " + sku}, {"sku", sku},           {"barcode", nullptr},
        {"selling_price", price},        {"cost_price", 1000.0}, {"opening_stock", openingStock},
        {"low_stock_level", 5.0}};
}
