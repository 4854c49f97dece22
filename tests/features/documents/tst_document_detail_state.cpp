// The document sheet's state: what a record shows (also a malformed one), status changes, the
// single-flight print with its address check, and the top notice's timing.
#include "capture_server.h"
#include "documents_test_support.h"
#include "features/documents/document_detail_state.h"
#include "features/documents/document_json.h"
#include "kit/snack_bar.h"
#include "run_task.h"
#include "test_program.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
const QString printFailed = QString::fromLatin1(DocumentDetailState::printFailedMessage);

// Returns a new record on each call, so a test can patch its own copy. Some amounts have fractions
// on purpose, to show the rounding in texts().
Json baseRecord() {
    return Json::parse(R"({"id": 7, "document_type_label": "Invoice",
        "document_number": "INV-2026-0007", "status": "issued",
        "counterparty_name": "Mirembe Guest House", "counterparty_phone": "+256 701",
        "counterparty_email": "a@b.example", "issue_date": "2026-05-01", "due_date": "2026-05-15",
        "items": [{"description": "Soap", "quantity": 2.5, "unit_price": 2300.4,
                   "line_total": 5751}],
        "subtotal": 5751, "discount": 0, "tax": 1000.5, "total": 6751.5, "notes": "Thanks"})");
}

// A counter of change-callback runs (the list's reloads).
struct Reloads {
    // The counter is shared, so the callback kept by the sheet's state and the test read the same
    // number, whichever copy of the callback runs.
    std::shared_ptr<int> count = std::make_shared<int>(0);
    DocumentDetailState::ChangeCallback callback() const {
        // QCoro tasks start at once and this one never awaits, so the count has already gone up
        // when the callback returns.
        return [count = count]() -> QCoro::Task<void> {
            ++*count;
            co_return;
        };
    }
};

} // namespace

class TestDocumentDetailState : public QObject {
    Q_OBJECT

    StandInServer server;

private slots:
    void initTestCase() { QVERIFY(server.start()); }
    // The snack bar is a single instance for the whole program, and init() runs before each data
    // row. Without the dismissal, the message of a refused status change could still be showing in
    // a later row that expects none.
    void init() { SnackBar::instance()->dismiss(); }

    // Null phone, e-mail or due date hide their lines; an empty text still takes one; blank
    // notes hide the notes card.
    void shownLines_data() {
        QTest::addColumn<QByteArray>("patch");
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("email");
        QTest::addColumn<bool>("due");
        QTest::addColumn<bool>("notes");
        QTest::newRow("all given") << QByteArray("{}") << true << true << true << true;
        QTest::newRow("nulls")
            << QByteArray(
                   R"({"counterparty_phone":null,"counterparty_email":null,"due_date":null})")
            << false << false << false << true;
        QTest::newRow("empty texts")
            << QByteArray(R"({"counterparty_phone":"","counterparty_email":"","notes":""})") << true
            << true << true << false;
        // The C++ escapes leave \n and \t for the JSON parser, so the notes consist only of
        // spaces, a line break and a tab.
        QTest::newRow("blank notes")
            << QByteArray("{\"notes\":\" \\n\\t \"}") << true << true << true << false;
    }
    void shownLines() {
        QFETCH(QByteArray, patch);
        Json record = baseRecord();
        // In a merge patch a null removes the key, so the "nulls" row yields a record without
        // those three keys, while an empty text replaces the value and keeps the key.
        record.merge_patch(Json::parse(patch.constData()));
        // The empty braces mean no change callback, and false means no automatic print.
        DocumentDetailState detail(nullptr, record, {}, false);
        QTEST(detail.phoneShown(), "phone");
        QTEST(detail.emailShown(), "email");
        QTEST(detail.dueDateShown(), "due");
        QTEST(detail.notesShown(), "notes");
    }

    void texts() {
        DocumentDetailState detail(nullptr, baseRecord(), {}, false);
        QCOMPARE(detail.statusText(), QStringLiteral("ISSUED"));
        QCOMPARE(detail.statusColor(), QColor::fromRgba(0xFF1976D2));
        const DocumentItemLine item = detail.items().value(0);
        // The quantity keeps its fraction, while the unit price is rounded to whole shillings:
        // 2300.4 becomes 2,300.
        QCOMPARE(item.detail, QStringLiteral("2.5 × UGX 2,300"));
        QCOMPARE(item.lineTotal, QStringLiteral("UGX 5,751"));
        // Halves round up: 1000.5 shows as 1,001, and the total of 6751.5 below as 6,752.
        QCOMPARE(detail.taxText(), QStringLiteral("UGX 1,001"));
        QCOMPARE(detail.totalText(), QStringLiteral("UGX 6,752"));
        QCOMPARE(detail.printButtonText(), QStringLiteral("Print / save PDF"));

        // Keys missing or of another type show empty texts and amounts of 0.
        const Json odd = Json::parse(R"({"id": "x", "document_number": 12, "status": null,
            "counterparty_phone": 5, "items": [{"quantity": "3"}, 4], "total": "many",
            "notes": null})");
        DocumentDetailState malformed(nullptr, odd, {}, false);
        // The document number is the JSON number 12, not a text, and is not converted.
        QCOMPARE(malformed.number(), QString());
        QCOMPARE(malformed.statusText(), QString());
        // A null status gets the same grey as a draft.
        QCOMPARE(malformed.statusColor(), QColor::fromRgba(0xFF616161));
        QVERIFY(!malformed.phoneShown());
        QVERIFY(!malformed.notesShown());
        QVERIFY(!malformed.dueDateShown());
        QCOMPARE(malformed.totalText(), QStringLiteral("UGX 0"));
        // The second item is the number 4 and not an object. It still takes a line, so the list
        // keeps the record's length.
        QCOMPARE(malformed.items().size(), 2);
        // The quantity is the text "3" and is shown as such, while the missing unit price counts
        // as 0. An unusable total such as "many" also gives 0.
        QCOMPARE(malformed.items().value(0).detail, QStringLiteral("3 × UGX 0"));
    }

    // The colours are written as alpha, red, green, blue, which is the form rgba() returns, so FF
    // in front means opaque. A status that is unknown or written in another case falls back to the
    // draft's grey.
    void statusColours_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<uint>("argb");
        QTest::newRow("paid") << "paid" << 0xFF087A52u;
        QTest::newRow("accepted") << "accepted" << 0xFF087A52u;
        QTest::newRow("cancelled") << "cancelled" << 0xFFD32F2Fu;
        QTest::newRow("issued") << "issued" << 0xFF1976D2u;
        QTest::newRow("draft") << "draft" << 0xFF616161u;
        QTest::newRow("other status") << "on_hold" << 0xFF616161u;
        QTest::newRow("case matters") << "Paid" << 0xFF616161u;
    }
    void statusColours() {
        QFETCH(QString, status);
        QFETCH(uint, argb);
        QCOMPARE(documentjson::statusColor(status).rgba(), argb);
    }

    // The administrator's change (also to the current status) is sent, the chip follows and the
    // list reloads; the cashier is refused: the chip stays, no reload, the permission message.
    void changeStatus_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("newStatus");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("admin to paid") << "admin"
                                       << "paid" << true;
        // The document starts as a draft, so the chip looks the same before and after. The reload
        // count of 1 is what shows that the change was carried through.
        QTest::newRow("admin to the current status") << "admin"
                                                     << "draft" << true;
        QTest::newRow("cashier refused") << "cashier"
                                         << "paid" << false;
        QTest::newRow("unknown status refused") << "admin"
                                                << "archived" << false;
    }
    void changeStatus() {
        QFETCH(QString, user);
        QFETCH(QString, newStatus);
        QFETCH(bool, allowed);
        SignedInApi client(server, user);
        // A second client, always the administrator, creates the document and rereads it at the
        // end. The setup and the final check thus do not depend on what the user under test may
        // do.
        SignedInApi admin(server, QStringLiteral("admin"));
        const Json created =
            runTask(admin.api->client().post(QStringLiteral("/documents"),
                                             Json::parse(R"({"document_type":"invoice",
            "counterparty_name":"Status test","issue_date":"2026-05-01",
            "items":[{"description":"Soap","quantity":1.0,"unit_price":10.0}]})")))
                .data;
        const QString path = QStringLiteral("/documents/%1").arg(created["id"].get<long long>());
        Reloads reloads;
        DocumentDetailState detail(client.api.get(), client.get(path), reloads.callback(), false);
        // The refused rows expect the status to stay at this starting value, so it is checked
        // before the change.
        QCOMPARE(detail.currentStatus(), QStringLiteral("draft"));

        // Runs the change to its end, including the reload callback, so the checks below need no
        // waiting.
        runTask(detail.changeStatusAsync(newStatus));
        QCOMPARE(detail.currentStatus(), allowed ? newStatus : QStringLiteral("draft"));
        QCOMPARE(*reloads.count, allowed ? 1 : 0);
        QCOMPARE(snackText(), allowed
                                  ? QString()
                                  : QString::fromLatin1(DocumentDetailState::statusFailedMessage));
        // Asks the server itself, so a chip that changed without the server having stored the
        // status fails the test.
        QCOMPARE(admin.get(path)["status"],
                 Json((allowed ? newStatus : QStringLiteral("draft")).toStdString()));
    }

    // The automatic print after the first frame and a tap meet: one request, one opened link,
    // "Preparing print…" until the browser was asked. The link is the server's printable page.
    void printSingleFlight() {
        SignedInApi client(server, QStringLiteral("cashier"));
        const Json list = client.get(QStringLiteral("/documents"));
        const Json first = list.at(0);
        // The list is used only to find a document; the sheet is given the full record, fetched by
        // its id.
        const Json record =
            client.get(QStringLiteral("/documents/%1").arg(first["id"].get<long long>()));
        RecordingOpener browser;
        // The last argument, true, asks for the automatic print, which starts when
        // firstFrameShown() is called.
        DocumentDetailState detail(client.api.get(), record, {}, true);
        detail.setUrlOpener(browser.opener());

        detail.firstFrameShown();
        // No event loop has run since the call, so the printing flag must be set before the
        // request is answered. This is what lets the sheet turn down a second print.
        QVERIFY(detail.printing());
        QCOMPARE(detail.printButtonText(), QStringLiteral("Preparing print…"));
        // A tap and a repeated first frame both arrive while the print is in flight. Neither may
        // start another, so one link is expected below.
        detail.printDocument();
        detail.firstFrameShown();
        QTRY_VERIFY_WITH_TIMEOUT(!detail.printing(), 15000);
        QCOMPARE(browser.opened->size(), 1);
        QVERIFY(!detail.noticeShown());

        const QUrl link = browser.opened->first();
        QCOMPARE(link.scheme(), QStringLiteral("https"));
        // Follows the link as a browser would and looks for the document's number in the page,
        // which shows that it leads to the right document.
        const HttpResponse page = runTask(client.api->client().get(link.toString()));
        QVERIFY(page.data.get<std::string>().find(first["document_number"].get<std::string>()) !=
                std::string::npos);
    }

    // Only web addresses are opened: https anywhere, http on loopback only.
    void printAddresses_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("openable");
        QTest::newRow("https") << "https://shop.example/print/documents/7?signature=ab" << true;
        QTest::newRow("http on loopback") << "http://127.0.0.1:8080/print/documents/7" << true;
        QTest::newRow("http on localhost") << "http://localhost/print" << true;
        // The brackets belong to the URL syntax; QUrl::host() returns ::1 without them.
        QTest::newRow("http on ::1") << "http://[::1]:8443/print" << true;
        QTest::newRow("http elsewhere") << "http://shop.example/print" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("custom handler") << "ms-settings:privacy" << false;
        // The scheme alone is not enough: this link is https but names no host.
        QTest::newRow("no host") << "https:///print" << false;
        QTest::newRow("empty") << "" << false;
    }
    void printAddresses() {
        QFETCH(QString, url);
        QFETCH(bool, openable);
        // Strict mode keeps QUrl from repairing a malformed address before it is judged.
        QCOMPARE(documentjson::isOpenablePrintUrl(QUrl(url, QUrl::StrictMode)), openable);
    }

    // A reply without a usable link, a link of another scheme, a refused open and a failed
    // request all end in the top notice, and nothing else is opened.
    void printFailures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("browserOpens");
        // An empty notice means the wording is not fixed: printFailures() then only requires some
        // text without the "Exception: " prefix.
        QTest::addColumn<QString>("notice");
        QTest::newRow("no print_url") << 200 << QByteArray("{}") << true << printFailed;
        QTest::newRow("null print_url")
            << 200 << QByteArray(R"({"print_url":null})") << true << printFailed;
        QTest::newRow("not an object") << 200 << QByteArray("[]") << true << printFailed;
        QTest::newRow("javascript link")
            << 200 << QByteArray("{\"print_url\":\"javascript:alert(1)\"}") << true << printFailed;
        QTest::newRow("file link")
            << 200 << QByteArray("{\"print_url\":\"file:///etc/passwd\"}") << true << printFailed;
        // The link itself is acceptable here. The opener records it and then answers false, so the
        // notice comes from the browser's refusal.
        QTest::newRow("browser refuses")
            << 200 << QByteArray("{\"print_url\":\"https://127.0.0.1/print/1\"}") << false
            << printFailed;
        QTest::newRow("request refused")
            << 403 << QByteArray(R"({"error":"forbidden"})") << true << QString();
    }
    void printFailures() {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(bool, browserOpens);
        QFETCH(QString, notice);
        CaptureServer scripted;
        // The reply must be set before the print starts, because the server answers the request
        // with whatever is set at that time.
        scripted.status = status;
        scripted.body = reply;
        SignedInApi client(scripted.config());
        RecordingOpener browser;
        browser.answer = browserOpens;
        // The id is a text with a slash and a space, to show how it is put into the request path
        // checked at the end.
        DocumentDetailState detail(client.api.get(), Json{{"id", "a/b c"}}, {}, false);
        detail.setUrlOpener(browser.opener());

        runTask(detail.printDocumentAsync());
        QVERIFY(!detail.printing());
        QVERIFY(detail.noticeShown());
        if (!notice.isEmpty()) {
            QCOMPARE(detail.noticeText(), notice);
        } else {
            QVERIFY(!detail.noticeText().isEmpty());
            QVERIFY(!detail.noticeText().contains(QLatin1String("Exception: ")));
        }
        // Only an https link reaches the browser (which may still refuse it).
        QCOMPARE(browser.opened->size(), reply.contains("https://") ? 1 : 0);
        // A failure is not tried again: the server has seen exactly one request.
        QCOMPARE(scripted.requests.size(), 1);
        // The id is one path segment: its "/" travels encoded.
        QVERIFY2(scripted.requests.first().path.endsWith("/billing/print-access/a%2Fb%20c"),
                 scripted.requests.first().path.constData());
    }

    // A newer notice replaces the shown one and the older timer never removes it; the close
    // button and closing the sheet remove it at once.
    void topNotice() {
        DocumentDetailState detail(nullptr, baseRecord(), {}, false);
        detail.setNoticeDurationMs(300);
        // With a duration of 300 ms, the first notice would end at 300. The second starts at 200
        // and lasts until about 500, so at 400 only a leftover first timer could have removed it.
        detail.showTopNotice(QStringLiteral("first"));
        QTest::qWait(200);
        detail.showTopNotice(QStringLiteral("second"));
        QTest::qWait(200); // the first notice's time is over
        QVERIFY(detail.noticeShown());
        QCOMPARE(detail.noticeText(), QStringLiteral("second"));
        // The second notice must still go away on its own once its time is up.
        QTRY_VERIFY_WITH_TIMEOUT(!detail.noticeShown(), 1000);

        detail.showTopNotice(QStringLiteral("third"));
        detail.closeNotice();
        QVERIFY(!detail.noticeShown());
        // The fourth notice would end at 300 but is closed at 150, when the fifth starts. The
        // check at 350 comes after the fourth's time and before the fifth ends at 450.
        detail.showTopNotice(QStringLiteral("fourth"));
        QTest::qWait(150);
        detail.closeNotice();
        detail.showTopNotice(QStringLiteral("fifth"));
        QTest::qWait(200); // the closed notice's timer is over, the new one stays
        QVERIFY(detail.noticeShown());

        // The spy has to be attached before close(), because it records only signals sent after it
        // was created.
        QSignalSpy closed(&detail, &DocumentDetailState::closed);
        detail.close();
        QVERIFY(!detail.noticeShown());
        QCOMPARE(closed.count(), 1);
    }

    // After the sheet closed, a print's outcome is not shown, but its link is still opened.
    void printAfterClose() {
        SignedInApi client(server, QStringLiteral("admin"));
        const Json first = client.get(QStringLiteral("/documents")).at(0);
        RecordingOpener browser;
        DocumentDetailState detail(client.api.get(), first, {}, false);
        detail.setUrlOpener(browser.opener());
        detail.printDocument();
        // No event loop has run since printDocument(), so the sheet closes while the request is
        // still under way.
        detail.close();
        // The wait also keeps the state alive until the answer has been handled; leaving the
        // function earlier would destroy it in the middle of the print.
        QTRY_COMPARE_WITH_TIMEOUT(browser.opened->size(), 1, 15000);
        QVERIFY(!detail.noticeShown());
    }
};

OSTREL_TEST_GUILESS_MAIN(TestDocumentDetailState)
#include "tst_document_detail_state.moc"
