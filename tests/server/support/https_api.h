#pragma once

#include <QByteArray>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace httplib {
class SSLClient;
}

using Json = nlohmann::json;

struct Reply {
    int status = 0; // 0: no reply (connection failed)
    std::string body;
    std::string contentType;
    Json json; // discarded when the body is not JSON
    std::map<std::string, std::string> headers;

    bool isJsonError() const;
};

// A small HTTPS client for the tests: verifies the server against the test CA and speaks JSON.
class HttpsApi {
public:
    // `sourceAddress`: the loopback address to connect from (127.0.0.2, ...), so a test can act
    // as several clients; empty for the default.
    explicit HttpsApi(int port, const std::string& sourceAddress = {});
    ~HttpsApi();

    Reply send(const std::string& method, const std::string& path, const std::string& body = {},
               const std::string& token = {}, const std::string& contentType = "application/json",
               const std::map<std::string, std::string>& headers = {});
    Reply get(const std::string& path, const std::string& token = {}) {
        return send("GET", path, {}, token);
    }
    Reply post(const std::string& path, const Json& body, const std::string& token = {}) {
        return send("POST", path, body.dump(), token);
    }
    Reply patch(const std::string& path, const Json& body, const std::string& token = {}) {
        return send("PATCH", path, body.dump(), token);
    }
    // Signs in and gives the access token ("" when refused).
    std::string login(const std::string& username, const std::string& password);

    httplib::SSLClient& client() { return *client_; }

private:
    std::unique_ptr<httplib::SSLClient> client_;
};

// Sends raw bytes over TLS and gives what the server answers: the first reply, or with
// `untilClosed` everything until the server closes the connection (or 10 s pass). For requests
// an HTTP client library would not send.
QByteArray rawExchange(int port, const QByteArray& request, bool untilClosed = false);

// A sale.create operation as the client queues it.
Json saleOperation(const std::string& operationId, const std::string& productId, double quantity,
                   double unitPrice);
// A product body for POST /products with a unique SKU.
Json newProductBody(const std::string& sku, double openingStock = 10, double price = 1500);
