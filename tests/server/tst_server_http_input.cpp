// The server's own readers of client input, driven without a server: quality values and
// Accept-Encoding, path decoding and UTF-8, the per-address key, and the request reader's rules on
// top of the HTTP parser. Tables for the cases that matter, then generated and random input
// (a fixed seed, a few seconds at most) that must never throw and must agree with the tables'
// rules.

#include "http/content_coding.h"
#include "http/peer_address.h"
#include "http/request_reader.h"
#include "http/response_writer.h"
#include "http/target_decoding.h"
#include "http/utf8.h"
#include "test_program.h"

#include <QtTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <random>

using namespace ostrel::server;

namespace {

// The limit handed to each RequestReader here, kept small so the table can overstep it by one
// byte: a Content-Length of 65, a single chunk of hex 41 (65) bytes, and chunks of hex 20, 20 and
// 1 (32 + 32 + 1 = 65) all have to end in 413. Changing it means changing those rows.
constexpr std::size_t testBodyLimit = 64;

// What reading `bytes` gives: the refusal's status, or 0 for a complete request (its body in
// `body`), or -1 when it stays incomplete. `piece` feeds the bytes that many at a time, as a slow
// client's reads would arrive.
int readRequest(const std::string& bytes, std::size_t piece, std::string* body = nullptr,
                bool* expectContinue = nullptr) {
    // A fresh reader for each call, so nothing left from one input can colour the next.
    RequestReader reader(testBodyLimit);
    // Bytes delivered but not yet consumed. The reader takes what it has used off the front, and a
    // half-received line stays here until the next piece is added behind it.
    std::string pending;
    for (std::size_t at = 0; at < bytes.size() || !pending.empty();) {
        if (at < bytes.size()) {
            // substr stops at the end of the input, so the last piece may be shorter while `at`
            // runs past the size; that is why the tests on `at` use < and >= and not equality.
            // `piece` must be above zero, or `at` would never advance.
            pending += bytes.substr(at, piece);
            at += piece;
        }
        // One delivery can hold several steps, such as a head and its whole body, so the reader is
        // asked again until it finishes, refuses or needs more bytes.
        for (;;) {
            RequestReader::Step step = reader.read(pending);
            using Kind = RequestReader::Step::Kind;
            if (step.kind == Kind::Refused)
                return step.status;
            // This outcome is a kind of its own, so it is mapped to 413 here to let the tables
            // hold a single number.
            if (step.kind == Kind::TooLarge)
                return 413;
            if (step.kind == Kind::HeadComplete) {
                // Written only once a head is complete; a caller that passes a pointer has to
                // initialise the flag itself.
                if (expectContinue)
                    *expectContinue = step.expectContinue;
                continue;
            }
            if (step.kind == Kind::Complete) {
                // The body is handed over only on completion. After a refusal or an incomplete
                // read the caller's string is as it was, which lets requests() compare the two
                // bodies for refused rows as well.
                if (body)
                    *body = reader.take().body;
                return 0;
            }
            break; // incomplete
        }
        // No more bytes will come, and the reader has just asked for some, so another round could
        // not change the answer.
        if (at >= bytes.size())
            break;
    }
    return -1;
}

// Bytes that arrive in pieces are read as when they arrive whole; only a refusal may wait until
// the deadline instead.
bool sameReading(int inPieces, int whole) {
    // With whole = 400, both 400 and -1 pass in pieces. With whole = 0 only 0 passes, so a good
    // request may not stall when it trickles in, and with whole = 413 a 400 fails, since the two
    // refusals differ.
    return inPieces == whole || (whole > 0 && inPieces == -1);
}

sockaddr_storage address(const char* text) {
    sockaddr_storage storage{};
    if (std::string_view(text).find(':') != std::string_view::npos) {
        auto& v6 = reinterpret_cast<sockaddr_in6&>(storage);
        // The family field tells a reader of the storage which of the two layouts it holds, so it
        // has to match the structure filled in here.
        v6.sin6_family = AF_INET6;
        inet_pton(AF_INET6, text, &v6.sin6_addr);
    } else {
        auto& v4 = reinterpret_cast<sockaddr_in&>(storage);
        v4.sin_family = AF_INET;
        inet_pton(AF_INET, text, &v4.sin_addr);
    }
    return storage;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data is not a test itself: it fills
// the table for the slot of the same name, which then runs once per row and fetches the columns by
// name.
class ServerHttpInputTest : public QObject {
    Q_OBJECT

private slots:
    void qValues_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("thousandths"); // -1: not a quality value
        // At most three decimals and nothing above 1: "0.125" is 125, while "0.1234" and "1.001"
        // are refused. Signs, exponents, hex, "NaN" and "inf" are here because a general number
        // parser would take them. A bare trailing point, as in "0." and "1.", is accepted.
        const std::pair<const char*, int> rows[] = {
            {"1", 1000}, {"0", 0},      {"0.5", 500},   {"0.125", 125}, {"1.000", 1000},
            {"0.", 0},   {"1.001", -1}, {"0.1234", -1}, {"1e999", -1},  {"1e-999", -1},
            {"abc", -1}, {"", -1},      {"-0", -1},     {"2", -1},      {"0.5x", -1},
            {"+1", -1},  {"0x1", -1},   {"NaN", -1},    {"inf", -1},    {"1.", 1000},
        };
        for (auto [text, thousandths] : rows)
            QTest::newRow(*text ? text : "empty") << QString(text) << thousandths;
    }
    void qValues() {
        QFETCH(QString, text);
        QFETCH(int, thousandths);
        // An empty result becomes -1, which cannot be mistaken for a value because the valid ones
        // run from 0 to 1000.
        std::optional<int> parsed = parseQValue(text.toStdString());
        QCOMPARE(parsed.value_or(-1), thousandths);
    }

    // Every quality value HTTP can write reads back as itself.
    void everyQValueReadsBack() {
        for (int value = 0; value <= 1000; ++value) {
            char text[8];
            // The padding to three digits matters: 7 has to be written "0.007", since "0.7" would
            // mean 700. The value 1000 gives "1.000", which with its terminator fits the eight
            // bytes.
            std::snprintf(text, sizeof text, "%d.%03d", value / 1000, value % 1000);
            QCOMPARE(parseQValue(text).value_or(-1), value);
        }
    }

    void acceptEncoding_data() {
        QTest::addColumn<QString>("header");
        QTest::addColumn<bool>("gzip");
        // A quality that does not parse counts as a refusal of gzip, not as the default of 1. An
        // entry naming gzip outranks the star, so "gzip;q=0, *" is false while "deflate, *" is
        // true. Names and the q are matched in either case, x-gzip counts as gzip, and a parameter
        // other than q leaves the entry accepted.
        const std::pair<const char*, bool> rows[] = {
            {"gzip", true},
            {"gzip;q=1e999", false},
            {"gzip;q=1e-999", false},
            {"gzip;q=abc", false},
            {"gzip;q=0", false},
            {"gzip;q=0.000", false},
            {"gzip;q=0.001", true},
            {"GZIP ; Q=0.5", true},
            {"x-gzip", true},
            {"br, gzip;q=0.8, deflate", true},
            {"deflate, *", true},
            {"*;q=0", false},
            {"gzip;q=0, *", false},
            {"identity", false},
            {"", false},
            {",,;;=q", false},
            {"gzip;q=", false},
            {"gzip;level=9", true},
        };
        for (auto [header, gzip] : rows)
            QTest::newRow(*header ? header : "empty") << QString(header) << gzip;
    }
    void acceptEncoding() {
        QFETCH(QString, header);
        QFETCH(bool, gzip);
        QCOMPARE(acceptsGzip(header.toStdString()), gzip);
    }

    // The invalid rows each break a different rule. C0 AF and E0 80 AF are longer spellings of 2F,
    // the slash, which a lax decoder would turn into a path separator. ED A0 80 is U+D800, half of
    // a surrogate pair, and F4 90 80 80 is U+110000, one past the highest code point, which F4 8F
    // BF BF spells.
    void utf8_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("ASCII") << QByteArray("/api/v1/products") << true;
        QTest::newRow("two bytes") << QByteArray("caf\xc3\xa9") << true;
        QTest::newRow("four bytes") << QByteArray("\xf0\x9f\x98\x80") << true;
        QTest::newRow("lone 0xff") << QByteArray("/\xff") << false;
        QTest::newRow("stray continuation") << QByteArray("\x80") << false;
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << false;
        QTest::newRow("overlong three bytes") << QByteArray("\xe0\x80\xaf") << false;
        QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << false;
        QTest::newRow("above U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << false;
        QTest::newRow("cut short") << QByteArray("\xe2\x82") << false;
        QTest::newRow("highest") << QByteArray("\xf4\x8f\xbf\xbf") << true;
    }
    // Qt replaces malformed sequences while decoding, so text that is not valid UTF-8 does not
    // come back unchanged from a round trip through QString. That makes the round trip an
    // independent check on the table's own verdicts.
    void utf8() {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        QCOMPARE(isValidUtf8(text.toStdString()), valid);
        // Agrees with Qt's own reading of UTF-8.
        QCOMPARE(QString::fromUtf8(text).toUtf8() == text, valid);
    }

    void targets() {
        Request request;
        // The plus sign has two meanings. In the path it stays a plus, and in the query it is a
        // space, so a literal plus there has to arrive as %2B. An escaped slash in the path is
        // decoded as well, in either hex case. A name without an equals sign still counts as
        // present.
        decodeTarget("/api/v1/documents/%41%2fB+C?after=1%2B2&q=a+b&flag&=x", request);
        QCOMPARE(request.path, std::string("/api/v1/documents/A/B+C"));
        QCOMPARE(request.param("after"), std::string("1+2"));
        QCOMPARE(request.param("q"), std::string("a b"));
        QVERIFY(request.hasParam("flag"));
        Request malformed;
        // Escapes that are not two hex digits, including one cut off by the end, are kept as they
        // were typed; the decoder neither drops them nor fails.
        decodeTarget("/%zz%4%", malformed);
        QCOMPARE(malformed.path, std::string("/%zz%4%"));
    }

    // An IPv4 client is keyed by its whole address, and by the same text when it arrives mapped
    // into IPv6. Other IPv6 clients are keyed by their first 64 bits: the two addresses under
    // 2001:db8:1:2 share a key, and 2001:db8:1:3 gets another.
    void connectionLimitKeys() {
        QCOMPARE(connectionLimitKey(address("127.0.0.5")), std::string("127.0.0.5"));
        QCOMPARE(connectionLimitKey(address("::ffff:10.1.2.3")), std::string("10.1.2.3"));
        QCOMPARE(connectionLimitKey(address("2001:db8:1:2::1")),
                 connectionLimitKey(address("2001:db8:1:2:ffff:eeee:dddd:cccc")));
        QVERIFY(connectionLimitKey(address("2001:db8:1:2::1")) !=
                connectionLimitKey(address("2001:db8:1:3::1")));
        QCOMPARE(connectionLimitKey(address("::1")), std::string("::/64"));
    }

    void requests_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("outcome"); // 0 complete, -1 incomplete, else the refusal
        // Being a QByteArray, this also makes the additions below compile: two plain string
        // literals cannot be joined with a plus.
        const QByteArray host = "Host: x\r\n";
        struct Row {
            const char* name;
            QByteArray bytes;
            int outcome;
        };
        // Several rows differ in one detail that decides the status. A length together with
        // chunked is 400 in either order, and so are two lengths that disagree or of which one is
        // empty. A POST with neither is 411, even with bytes behind it. An overlong address is
        // 414, while an overlong header, or 100 headers on top of Host, is 431.
        const Row rows[] = {
            {"plain GET", "GET / HTTP/1.1\r\n" + host + "\r\n", 0},
            {"blank lines first", "\r\n\r\nGET / HTTP/1.1\r\n" + host + "\r\n", 0},
            {"HTTP/1.0 without Host", "GET / HTTP/1.0\r\n\r\n", 0},
            {"HTTP/1.1 without Host", "GET / HTTP/1.1\r\n\r\n", 400},
            {"two Hosts", "GET / HTTP/1.1\r\n" + host + host + "\r\n", 400},
            {"head not finished", "GET / HTTP/1.1\r\n" + host, -1},
            {"body with length", "POST / HTTP/1.1\r\n" + host + "Content-Length: 2\r\n\r\n{}", 0},
            {"body still coming", "POST / HTTP/1.1\r\n" + host + "Content-Length: 3\r\n\r\n{}", -1},
            {"empty length, then 2",
             "POST / HTTP/1.1\r\n" + host + "Content-Length:\r\nContent-Length: 2\r\n\r\n{}", 400},
            {"2, then empty length",
             "POST / HTTP/1.1\r\n" + host + "Content-Length: 2\r\nContent-Length:\r\n\r\n{}", 400},
            {"two different lengths",
             "POST / HTTP/1.1\r\n" + host + "Content-Length: 2\r\nContent-Length: 3\r\n\r\n{}",
             400},
            {"length not a number", "POST / HTTP/1.1\r\n" + host + "Content-Length: 2x\r\n\r\n{}",
             400},
            {"negative length", "POST / HTTP/1.1\r\n" + host + "Content-Length: -2\r\n\r\n{}", 400},
            {"length over the limit", "POST / HTTP/1.1\r\n" + host + "Content-Length: 65\r\n\r\n",
             413},
            {"no length", "POST / HTTP/1.1\r\n" + host + "\r\n{}", 411},
            {"chunked",
             "POST / HTTP/1.1\r\n" + host +
                 "Transfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n",
             0},
            {"chunked over the limit",
             "POST / HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n41\r\n" +
                 QByteArray(65, 'x') + "\r\n0\r\n\r\n",
             413},
            {"chunks adding up over the limit",
             "POST / HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n20\r\n" +
                 QByteArray(32, 'x') + "\r\n20\r\n" + QByteArray(32, 'x') +
                 "\r\n1\r\nx\r\n0\r\n\r\n",
             413},
            {"chunk size not hex",
             "POST / HTTP/1.1\r\n" + host +
                 "Transfer-Encoding: chunked\r\n\r\nzz\r\n{}\r\n0\r\n\r\n",
             400},
            {"chunked and a length",
             "POST / HTTP/1.1\r\n" + host +
                 "Transfer-Encoding: chunked\r\nContent-Length: 2\r\n\r\n2\r\n{}\r\n0\r\n\r\n",
             400},
            {"length and chunked",
             "POST / HTTP/1.1\r\n" + host +
                 "Content-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n",
             400},
            {"unknown transfer coding",
             "POST / HTTP/1.1\r\n" + host + "Transfer-Encoding: gzip\r\n\r\n", 400},
            {"gzip then chunked",
             "POST / HTTP/1.1\r\n" + host + "Transfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n",
             501},
            {"chunked on HTTP/1.0",
             "POST / HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400},
            {"unknown method", "BREW / HTTP/1.1\r\n" + host + "\r\n", 400},
            {"absolute address", "GET http://x/ HTTP/1.1\r\n" + host + "\r\n", 400},
            {"HTTP/2.0", "GET / HTTP/2.0\r\n" + host + "\r\n", 505},
            {"not HTTP", "GET / HTTX/1.1\r\n" + host + "\r\n", 400},
            {"bare line feeds", "GET / HTTP/1.1\n" + host + "\n", 400},
            {"space before colon", "GET / HTTP/1.1\r\nHost : x\r\n\r\n", 400},
            {"control character in a value", "GET / HTTP/1.1\r\nHost: x\x01y\r\n\r\n", 400},
            {"address too long", "GET /" + QByteArray(17 * 1024, 'a') + " HTTP/1.1\r\n", 414},
            {"address over 8 KiB",
             "GET /" + QByteArray(9 * 1024, 'a') + " HTTP/1.1\r\n" + host + "\r\n", 414},
            {"head too large",
             "GET / HTTP/1.1\r\n" + host + "X-Big: " + QByteArray(17 * 1024, 'a') + "\r\n\r\n",
             431},
            {"too many headers",
             "GET / HTTP/1.1\r\n" + host + QByteArray("X-A: 1\r\n").repeated(100) + "\r\n", 431},
            {"other Expect",
             "POST / HTTP/1.1\r\n" + host + "Expect: something\r\nContent-Length: 2\r\n\r\n{}",
             400},
        };
        for (const Row& row : rows)
            QTest::newRow(row.name) << row.bytes << row.outcome;
    }
    // Read whole and a byte at a time alike: a slow client gets the same request, or the same
    // refusal (a malformed line may only show once it is whole, so a client that never finishes it
    // meets the head deadline instead).
    void requests() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, outcome);
        std::string whole;
        std::string trickled;
        // A piece as long as the input delivers everything in one go. This reading has to match
        // the table exactly; only the trickled one below is allowed to stay incomplete where a
        // refusal is expected.
        QCOMPARE(readRequest(bytes.toStdString(), bytes.size(), &whole), outcome);
        QVERIFY(sameReading(readRequest(bytes.toStdString(), 1, &trickled), outcome));
        QCOMPARE(trickled, whole);
    }

    void chunkedBodyIsDecoded() {
        std::string body;
        // Pieces of seven bytes cut through size lines and chunk data alike. The chunks of 4 and 5
        // bytes must join to "Wikipedia", with neither the extension after the semicolon nor the
        // trailer line ending up in the body.
        QCOMPARE(readRequest("POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
                             "4\r\nWiki\r\n5;note=1\r\npedia\r\n0\r\nX-Trailer: 1\r\n\r\n",
                             7, &body),
                 0);
        QCOMPARE(body, std::string("Wikipedia"));
        // Starts false, so a true afterwards can only have come from the reader's step.
        bool expectContinue = false;
        QCOMPARE(readRequest("POST / HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\n"
                             "Content-Length: 2\r\n\r\n{}",
                             100, &body, &expectContinue),
                 0);
        QVERIFY(expectContinue);
    }

    // Pipelined requests are read one after another from the same bytes.
    void pipelinedRequests() {
        // One reader serves both requests, so take() also has to leave it ready for the next head.
        // The bytes of the second request must survive the reading of the first one's body.
        RequestReader reader(testBodyLimit);
        std::string bytes = "POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}"
                            "GET /b?x=1 HTTP/1.1\r\nHost: x\r\n\r\n";
        std::vector<std::string> paths;
        // The bound turns a reader that stops making progress into a failed comparison of the
        // paths instead of an endless loop.
        for (int guard = 0; guard < 10 && paths.size() < 2; ++guard) {
            RequestReader::Step step = reader.read(bytes);
            if (step.kind == RequestReader::Step::Kind::Complete)
                paths.push_back(reader.take().path);
            QVERIFY(step.kind != RequestReader::Step::Kind::Refused);
        }
        // The extra parentheses keep the comma inside the braces from being read as a separator
        // between macro arguments.
        QCOMPARE(paths, (std::vector<std::string>{"/a", "/b"}));
        // Nothing may be left over: a stray byte would become the start of the next request on the
        // same connection.
        QVERIFY(bytes.empty());
    }

    // A HEAD reply carries the length the GET body would have, and no body; a header that would
    // split the reply is never written.
    void replies() {
        Request head;
        head.method = "HEAD";
        Response response;
        response.setContent(std::string(2000, 'a'), "text/plain");
        std::string bytes = serializeResponse(head, response, true);
        QVERIFY(bytes.find("Content-Length: 2000\r\n") != std::string::npos);
        // Ending in the blank line shows that the head is all there is; any of the 2000 bytes of
        // content would follow it.
        QVERIFY(bytes.ends_with("\r\n\r\n"));
        // Expected although this request sent no Accept-Encoding: a cache has to know that the
        // reply depends on that header even when it stores the uncompressed form.
        QVERIFY(bytes.find("Vary: Accept-Encoding") != std::string::npos);

        Request get;
        get.method = "GET";
        Response split;
        split.setContent("{}", "application/json");
        // The value is set outside the macro below, so setHeader() has to accept it and the
        // exception has to come from serializeResponse().
        split.setHeader("Content-Disposition", "attachment\r\nSet-Cookie: x=1");
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, serializeResponse(get, split, true));
    }

    // Random bytes through the path decoder: percent-encoding any bytes and decoding them gives
    // them back, and the UTF-8 check agrees with Qt's.
    void randomPaths() {
        // The standard fixes this generator's output for a given seed, so a failing round comes up
        // again on each run.
        std::mt19937 random(20261217);
        for (int round = 0; round < 20000; ++round) {
            // Lengths run from 0 to 39, so the empty path after the slash is covered too.
            std::string raw(random() % 40, '\0');
            for (char& c : raw)
                c = static_cast<char>(random() % 256);
            std::string encoded = "/";
            for (char c : raw) {
                char escaped[4];
                // Without the cast, a byte above 7F would be negative where char is signed and
                // print as eight digits. As it is, byte 0A gives "%0A", three characters and a
                // terminator, which fills the buffer exactly.
                std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
                encoded += escaped;
            }
            Request request;
            decodeTarget(encoded, request);
            // Each raw byte was escaped, so a question mark, percent sign or zero byte among them
            // must come back as part of the path. A percent sign arrives as %25 and may be decoded
            // only once.
            QCOMPARE(request.path, "/" + raw);
            QByteArray bytes = QByteArray::fromStdString(raw);
            QCOMPARE(isValidUtf8(raw), QString::fromUtf8(bytes).toUtf8() == bytes);
        }
    }

    // Random Accept-Encoding headers built from the pieces that matter: never a throw, and the
    // decision is the one the rules give for the gzip member alone.
    void randomAcceptEncodings() {
        const char* pieces[] = {"gzip", "*", "br", ";", ",", " ",   "q=", "Q=", "0",  "1",
                                ".",    "5", "e",  "-", "9", "999", "x",  "=",  "\t", "inf"};
        std::mt19937 random(17);
        Request request;
        request.method = "GET";
        for (int round = 0; round < 20000; ++round) {
            std::string header;
            // Joins 0 to 11 pieces, so the empty header comes up as well.
            for (int n = random() % 12; n > 0; --n)
                header += pieces[random() % std::size(pieces)];
            bool gzip = acceptsGzip(header);
            // A comma or semicolon would end the quality and begin another entry or parameter, so
            // only headers without them can be compared with parseQValue() directly.
            if (header.find_first_of(",;") == std::string::npos) {
                // Alone as gzip's quality, the text decides by its value.
                std::size_t first = header.find_first_not_of(" \t");
                std::size_t last = header.find_last_not_of(" \t");
                // Blanks around the value are allowed in the header but are not part of what
                // parseQValue() reads. A header of blanks alone becomes the empty string, which is
                // no quality value.
                std::string trimmed =
                    first == std::string::npos ? "" : header.substr(first, last - first + 1);
                // "0.5" parses to 500 and accepts gzip; "0" and unparsable text such as "1e9" both
                // come to 0 here and refuse it.
                QCOMPARE(acceptsGzip("gzip;q=" + header), parseQValue(trimmed).value_or(0) > 0);
            }
            // The whole reply path with that header never throws either.
            request.headers = {{"Accept-Encoding", header}};
            Response response;
            // The content is long and repetitive, so whether the reply is compressed depends on
            // the header under test and not on the body.
            response.setContent(std::string(2048, 'a'), "text/plain");
            std::string bytes = serializeResponse(request, response, true);
            // The serializer's choice has to be the one acceptsGzip() made for the same header, in
            // both directions.
            QCOMPARE(bytes.find("Content-Encoding: gzip") != std::string::npos, gzip);
        }
    }

    // Request heads with random bytes changed, fed in random pieces: the reader answers each
    // the same way however the bytes arrive, and never throws.
    void randomRequestHeads() {
        // As it stands this head carries both a length and chunked, which the table above refuses
        // with 400. A change that spoils one of the two header names can let the reader go
        // further, into the body.
        const std::string base = "POST /api/v1/x?y=%ff HTTP/1.1\r\nHost: x\r\nContent-Length: "
                                 "5\r\nTransfer-Encoding: chunked\r\nExpect: 100-continue\r\n\r\n"
                                 "5\r\nhello\r\n0\r\n\r\n";
        // Mostly characters that mean something to the parser, such as line ends, separators and
        // digits, so that changes hit its rules more often than arbitrary bytes would. The two
        // uses below subtract one from the size to leave out the terminating zero.
        const char alphabet[] = "\r\n :;,0123456789abcdefGHT/%\t\x7f\xff-";
        std::mt19937 random(4242);
        for (int round = 0; round < 5000; ++round) {
            std::string bytes = base;
            for (int n = 1 + random() % 4; n > 0; --n) {
                // The string cannot become empty, which would make this a division by zero: four
                // rounds remove at most 32 bytes, far fewer than the base has.
                std::size_t at = random() % bytes.size();
                switch (random() % 3) {
                case 0:
                    bytes[at] = alphabet[random() % (sizeof alphabet - 1)];
                    break;
                case 1:
                    // erase() stops at the end of the string, so a count that reaches past it is
                    // harmless.
                    bytes.erase(at, 1 + random() % 8);
                    break;
                default:
                    bytes.insert(at, 1, alphabet[random() % (sizeof alphabet - 1)]);
                }
            }
            std::size_t piece = 1 + random() % 64;
            int inPieces = readRequest(bytes, piece);
            int whole = readRequest(bytes, bytes.size());
            // There is no table to say what a changed head should give, so the whole reading
            // serves as the reference for the one in pieces. On failure the input is printed
            // percent-encoded, which keeps its control bytes visible and lets it be rebuilt.
            QVERIFY2(sameReading(inPieces, whole),
                     qPrintable(QString("%1 / %2: %3")
                                    .arg(inPieces)
                                    .arg(whole)
                                    .arg(QString::fromLatin1(
                                        QByteArray::fromStdString(bytes).toPercentEncoding()))));
        }
    }
};

// The test class is defined in this source file, so the output of Qt's moc has to be included
// after it; without that include the definitions Q_OBJECT calls for would be missing at link time.
OSTREL_TEST_GUILESS_MAIN(ServerHttpInputTest)
#include "tst_server_http_input.moc"
