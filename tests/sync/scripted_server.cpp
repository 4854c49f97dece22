/*
 * Answers HTTPS requests from per-path queues of replies that the test fills beforehand. One
 * handler serves GET and POST on the server's side, recording the request before choosing a reply,
 * so unscripted requests are recorded too. The test thread and the handler share queues and
 * records under one mutex.
 */
#include "scripted_server.h"

#include <httplib.h>

namespace {
const std::string apiBase = "/api/v1";
}

ScriptedServer::ScriptedServer()
    : m_server(std::make_unique<httplib::SSLServer>(OSTREL_TEST_CA_DIR "/server.pem",
                                                    OSTREL_TEST_CA_DIR "/server.key")) {
    m_server->set_tcp_nodelay(true);
    auto handle = [this](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(m_mutex);
        Request recorded{request.method, request.path, {}, request.body};
        for (const auto& [key, value] : request.params) {
            // A query key given twice keeps its last value.
            recorded.query[key] = value;
        }
        m_requests.push_back(recorded);
        // Queues are keyed below the base: "/api/v1/sync/pull" looks up "/sync/pull". Recorded
        // paths keep the prefix.
        const std::string path = request.path.substr(0, apiBase.size()) == apiBase
                                     ? request.path.substr(apiBase.size())
                                     : request.path;
        auto& queue = m_replies[path];
        if (queue.empty()) {
            response.status = 404;
            response.set_content(R"({"error":"nothing scripted"})", "application/json");
            return;
        }
        const Reply reply = queue.front();
        queue.pop_front();
        response.status = reply.status;
        response.set_content(reply.body, reply.contentType.c_str());
    };
    m_server->Get(".*", handle);
    m_server->Post(".*", handle);
    // Bound before the thread starts, so the port is known once the constructor returns.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    // The socket listens from bind on; requests wait in its backlog until the loop accepts them.
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
}

ScriptedServer::~ScriptedServer() {
    // Stopping ends the listen loop; join would otherwise wait forever.
    m_server->stop();
    m_thread.join();
}

void ScriptedServer::script(const std::string& path, Reply reply) {
    std::lock_guard lock(m_mutex);
    m_replies[path].push_back(std::move(reply));
}

std::vector<ScriptedServer::Request> ScriptedServer::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::vector<ScriptedServer::Request> ScriptedServer::requests(const std::string& path) const {
    std::vector<Request> matching;
    // Works on the locked copy from the other overload; locking here as well would deadlock, as
    // the mutex is not recursive.
    for (auto& request : requests()) {
        if (request.path == apiBase + path) {
            matching.push_back(request);
        }
    }
    return matching;
}

QString ScriptedServer::baseUrl() const {
    return QStringLiteral("https://127.0.0.1:%1/api/v1").arg(m_port);
}
