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
    explicit HttpsApi(int port);
    ~HttpsApi();

    Reply send(const std::string& method, const std::string& path, const std::string& body = {},
               const std::string& token = {}, const std::string& contentType = "application/json");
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

// Sends raw bytes over TLS and gives everything the server answers until it closes the
// connection (or 10 s pass): for requests an HTTP client library would not send.
QByteArray rawExchange(int port, const QByteArray& request);

// A sale.create operation as the client queues it.
Json saleOperation(const std::string& operationId, const std::string& productId, double quantity,
                   double unitPrice);
// A product body for POST /products with a unique SKU.
Json newProductBody(const std::string& sku, double openingStock = 10, double price = 1500);
