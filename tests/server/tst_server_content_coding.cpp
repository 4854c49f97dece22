// Compressed replies: a client that accepts gzip gets text and JSON of 1 KiB and more compressed,
// every such reply says it varies with Accept-Encoding, and whatever the client writes as its
// quality values (numbers out of any range, words) costs at most the compression: the reply
// still comes and the server keeps serving.

#include "https_api.h"
#include "stand_in_server.h"
#include "test_program.h"

#include <QtTest>
#include <zlib.h>

namespace {

// What came over the wire, split into its parts but otherwise as sent: the body is still
// compressed, and the status stays 0 when the bytes hold no complete head. Working on raw replies
// lets the tests look at the compressed bytes and their headers.
struct RawReply {
    int status = 0;
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

RawReply parseReply(const QByteArray& bytes) {
    RawReply reply;
    const qsizetype headEnd = bytes.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return reply;
    // Splitting at the line feed leaves the carriage return on the lines; trimming takes it off
    // the headers. For a status line such as HTTP/1.1 200 OK the second word gives 200, and
    // value() yields an empty word instead of failing when there is none.
    const QList<QByteArray> lines = bytes.left(headEnd).split('\n');
    reply.status = lines.value(0).split(' ').value(1).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // Cuts at the first colon, so a value may contain more of them; lines without a name are
        // passed over. If a header is repeated, the last one stays.
        if (colon > 0)
            reply.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                 lines[i].mid(colon + 1).trimmed());
    }
    reply.body = bytes.mid(headEnd + 4);
    return reply;
}

// Returns the content of a complete gzip stream, or nothing when it is damaged or cut short. As
// the plain reply is checked not to be empty, a broken body cannot match it.
QByteArray gunzip(const QByteArray& compressed) {
    z_stream stream{};
    // Adding 16 to the window size makes zlib expect a gzip header and trailer rather than its own
    // format.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return {};
    QByteArray out;
    char buffer[16384];
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    int result = Z_OK;
    // Each round yields up to 16 KiB; the part of the buffer left unused is subtracted. Input that
    // ends early stops the loop with an error code, since inflate can make no more progress.
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, static_cast<qsizetype>(sizeof buffer - stream.avail_out));
    }
    inflateEnd(&stream);
    return result == Z_STREAM_END ? out : QByteArray();
}

} // namespace

class ServerContentCodingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(server.start());
        HttpsApi api(server.port());
        token = api.login("cashier", "cashier123");
        QVERIFY(!token.empty());
    }

    void replies_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("acceptEncoding"); // empty: no header
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("gzip");
        const QByteArray feed = "/api/v1/sync/pull?after=0";
        const QByteArray longMissing = "/" + QByteArray(2000, 'a');
        struct Row {
            const char* name;
            QByteArray path;
            QByteArray acceptEncoding;
            int status;
            bool gzip;
        };
        // 1e999 is too large for a double and 1e-999 too small to differ from zero; the rows
        // expect a plain reply with the usual status for both.
        const Row rows[] = {
            {"JSON, gzip", feed, "gzip", 200, true},
            {"JSON, gzip with a quality", feed, "br;q=1, gzip;q=0.5", 200, true},
            {"JSON, any coding", feed, "*", 200, true},
            {"JSON, no header", feed, "", 200, false},
            {"JSON, gzip refused", feed, "gzip;q=0", 200, false},
            {"JSON, quality a word", feed, "gzip;q=abc", 200, false},
            {"JSON, quality 1e999", feed, "gzip;q=1e999", 200, false},
            {"JSON, quality 1e-999", feed, "gzip;q=1e-999", 200, false},
            {"page, gzip", "/privacy-policy", "gzip", 200, true},
            {"page, quality 1e999", "/privacy-policy", "gzip;q=1e999", 200, false},
            {"page, quality 1e-999", "/privacy-policy", "gzip;q=1e-999", 200, false},
            {"long 404, quality 1e999", longMissing, "gzip;q=1e999", 404, false},
            {"long 404, gzip", longMissing, "gzip", 404, true},
        };
        for (const Row& row : rows)
            QTest::newRow(row.name) << row.path << row.acceptEncoding << row.status << row.gzip;
    }
    void replies() {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, acceptEncoding);
        QFETCH(int, status);
        QFETCH(bool, gzip);
        QByteArray request = "GET " + path +
                             " HTTP/1.1\r\nHost: localhost\r\nAuthorization: Bearer " +
                             QByteArray::fromStdString(token) + "\r\n";
        if (!acceptEncoding.isEmpty())
            request += "Accept-Encoding: " + acceptEncoding + "\r\n";
        RawReply reply = parseReply(rawExchange(server.port(), request + "\r\n"));
        QCOMPARE(reply.status, status);
        // Counted before decompressing: the length header describes the bytes sent, not the text
        // they expand to.
        QCOMPARE(reply.headers.value("content-length").toLongLong(), reply.body.size());
        QVERIFY2(reply.headers.value("vary").contains("Accept-Encoding"),
                 reply.headers.value("vary").constData());
        QCOMPARE(reply.headers.value("content-encoding"), gzip ? QByteArray("gzip") : QByteArray());

        // Decompressed, the body is what an identity reply carries.
        QByteArray body = gzip ? gunzip(reply.body) : reply.body;
        // Renaming the header hides it from the server and keeps the rest of the request the same.
        // Where the row sent no such header, this repeats the request.
        RawReply plain = parseReply(
            rawExchange(server.port(), request.replace("Accept-Encoding", "X-Ignored") + "\r\n"));
        QVERIFY(!plain.body.isEmpty());
        QCOMPARE(body, plain.body);
        // With exceptions off, text that is not JSON parses to a discarded value, which contains
        // nothing and so fails the check.
        if (path.startsWith("/api/"))
            QVERIFY(Json::parse(body.toStdString(), nullptr, false).contains("events"));

        // The server is still there for everyone else.
        QCOMPARE(HttpsApi(server.port()).get("/api/v1/users/me", token).status, 200);
    }

    // Small replies go out as they are.
    void smallRepliesStayPlain() {
        RawReply reply = parseReply(rawExchange(
            server.port(), "GET /api/v1/users/me HTTP/1.1\r\nHost: localhost\r\nAuthorization: "
                           "Bearer " +
                               QByteArray::fromStdString(token) +
                               "\r\nAccept-Encoding: gzip\r\n\r\n"));
        QCOMPARE(reply.status, 200);
        QVERIFY(!reply.headers.contains("content-encoding"));
        QVERIFY(Json::parse(reply.body.toStdString(), nullptr, false).contains("username"));
    }

    void cleanupTestCase() {
        // The C++ runtime commonly writes this word when an uncaught exception ends a process, so
        // the log is searched for it.
        QVERIFY2(!server.log().contains("terminate"), qPrintable(server.log()));
        QVERIFY(server.stop());
    }

private:
    StandInServer server;
    std::string token;
};

OSTREL_TEST_GUILESS_MAIN(ServerContentCodingTest)
#include "tst_server_content_coding.moc"
