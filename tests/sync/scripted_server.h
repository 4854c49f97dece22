#pragma once

#include <QString>
#include <QUrlQuery>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class SSLServer;
}

// A tiny HTTPS responder for replies the stand-in server never gives: on 127.0.0.1, a free port,
// in its own thread, with the test certificates. Each request to a path takes the next scripted
// reply for that path (a path without one left answers 404); every request is recorded.
class ScriptedServer {
public:
    struct Reply {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
    };
    struct Request {
        std::string method;
        std::string path; // without the query
        std::map<std::string, std::string> query;
        std::string body;
    };

    ScriptedServer();
    ~ScriptedServer();

    // `path` below /api/v1, e.g. "/sync/pull".
    void script(const std::string& path, Reply reply);
    void scriptJson(const std::string& path, const std::string& json, int status = 200) {
        script(path, Reply{status, json, "application/json"});
    }
    std::vector<Request> requests() const;
    std::vector<Request> requests(const std::string& path) const;

    int port() const { return m_port; }
    QString baseUrl() const;

private:
    std::unique_ptr<httplib::SSLServer> m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::map<std::string, std::deque<Reply>> m_replies;
    std::vector<Request> m_requests;
};
