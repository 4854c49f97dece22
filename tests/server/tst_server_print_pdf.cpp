// The printable page as a browser renders it: headless Chromium prints the signed link to PDF,
// and the PDF's text must carry the document's number, items and total.

#include "https_api.h"
#include "stand_in_server.h"
#include "test_program.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Follows one proforma from creation to paper: a cashier creates it over the API and asks for a
// print link, Chromium turns the link into a PDF, and pdftotext turns that into text to search.
// Each step needs the result of the one before, so the test stops at the first that fails.
class ServerPrintPdfTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        chromium = QStandardPaths::findExecutable("chromium");
        pdftotext = QStandardPaths::findExecutable("pdftotext");
        // Skipping here, before the server starts, skips the whole class.
        if (chromium.isEmpty() || pdftotext.isEmpty())
            QSKIP("chromium and pdftotext (poppler-utils) are needed for this test");
        QVERIFY(server.start());
    }

    void printedDocument() {
        HttpsApi api(server.port());
        std::string token = api.login("cashier", "cashier123");
        Json body = {
            {"document_type", "proforma"},
            {"counterparty_name", "Kampala Hardware & Sons"},
            {"counterparty_phone", "+256 700 000 001"},
            {"counterparty_email", ""},
            {"counterparty_address", "Nakasero, Kampala"},
            {"issue_date", "2026-05-01"},
            {"due_date", "2026-05-15"},
            {"discount", 34567.0},
            {"tax", 0.0},
            {"notes", "Valid for 14 days."},
            {"initial_status", "issued"},
            {"items",
             {{{"description", "Cement bag 50 kg"}, {"quantity", 40.0}, {"unit_price", 32000.0}},
              {{"description", "Roofing nails 1 kg"},
               {"quantity", 12.0},
               {"unit_price", 8500.0}}}}};
        Reply created = api.post("/api/v1/documents", body, token);
        QCOMPARE(created.status, 201);
        // dump() writes the id as JSON, which fits in the path only because it is a number; a
        // string would bring its quotes along.
        Reply access = api.send("POST", "/api/v1/billing/print-access/" + created.json["id"].dump(),
                                "", token);
        QCOMPARE(access.status, 200);
        QString url = QString::fromStdString(access.json["print_url"]);

        // Holds the PDF and a throwaway browser profile. Declared before the browser process, it
        // is removed after that process is gone.
        QTemporaryDir work;
        QString pdf = work.filePath("out.pdf");
        QProcess browser;
        browser.setProcessChannelMode(QProcess::MergedChannels);
        browser.start(chromium, {"--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                                 "--no-first-run", "--disable-background-networking",
                                 "--disable-component-update", "--disable-sync",
                                 "--user-data-dir=" + work.filePath("profile"),
                                 "--ignore-certificate-errors", "--print-to-pdf=" + pdf, url});
        QVERIFY(browser.waitForFinished(120000));
        // The size is 0 for a missing file too, so this catches a browser that finished without
        // printing; its merged output then becomes the failure message.
        QVERIFY2(QFileInfo(pdf).size() > 0, browser.readAll().constData());

        QProcess text;
        text.start(pdftotext, {"-layout", pdf, "-"});
        QVERIFY(text.waitForFinished(30000));
        QString printed = QString::fromUtf8(text.readAllStandardOutput());
        // 40 x 32,000 = 1,280,000 and 12 x 8,500 = 102,000; their sum, 1,382,000, less the
        // discount of 34,567 is 1,347,433.
        for (const QString& expected :
             {QString::fromStdString(created.json["document_number"]),
              QString("Kampala Hardware & Sons"), QString("Cement bag 50 kg"),
              QString("Roofing nails 1 kg"), QString("UGX 1,280,000"), QString("UGX 102,000"),
              QString("UGX 1,347,433"), QString("Valid for 14 days.")})
            QVERIFY2(printed.contains(expected),
                     qPrintable(expected + " missing from:\n" + printed));
    }

    // Qt runs this even after the skip in initTestCase(), so stop() must also return true for a
    // server that was never started.
    void cleanupTestCase() { QVERIFY(server.stop()); }

private:
    StandInServer server;
    QString chromium;
    QString pdftotext;
};

OSTREL_TEST_GUILESS_MAIN(ServerPrintPdfTest)
#include "tst_server_print_pdf.moc"
