// The documents area's state against the stand-in server with its three demo roles: loading,
// header, filters, failures, opening a document, and the editor's round trip with printing.
#include "core/number_text.h"
#include "documents_test_support.h"
#include "features/documents/documents_page_state.h"
#include "kit/snack_bar.h"
#include "run_task.h"
#include "services/local_database.h"
#include "test_program.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
const QString loadFailed = QString::fromLatin1(DocumentsPageState::loadFailedMessage);

// Bundles a signed-in user, an empty local database and the page state under test. Nothing is
// loaded by the constructor, so a test can look at the initial state or fill the database before
// it calls load().
struct DocumentsArea {
    DocumentsArea(const StandInServer& server, const QString& user) : client(server, user) {
        state.setApi(client.api.get());
        state.setDatabase(&database);
    }
    void load() { runTask(state.loadAsync()); }
    QStringList cardNumbers() const {
        QStringList numbers;
        for (const DocumentCardSummary& card : state.cards()) {
            numbers.append(card.number);
        }
        return numbers;
    }

    // The order of these members matters. The database needs the folder's path, so the folder
    // comes first; the state is given pointers to the API and the database, so it comes last and
    // is destroyed before them.
    SignedInApi client;
    QTemporaryDir folder;
    LocalDatabase database{folder.path()};
    DocumentsPageState state;
};

// Expects a numeric total in each document, which holds for the server's records. headerLineFor()
// is more lenient and counts a missing or non-numeric total as 0.
double sumOfTotals(const Json& documents) {
    double sum = 0;
    for (const Json& document : documents) {
        sum += document["total"].get<double>();
    }
    return sum;
}

} // namespace

class TestDocumentsPageState : public QObject {
    Q_OBJECT

    StandInServer server;

private slots:
    void initTestCase() { QVERIFY(server.start()); }
    // Clears the shared snack bar before each test and data row, so that a snackText() check sees
    // a message from its own test.
    void init() { SnackBar::instance()->dismiss(); }

    // The administrator sees every document; the header counts and sums all of them, also while
    // a type filter narrows the cards; the filter survives reloads.
    void adminListsAndFilters() {
        DocumentsArea area(server, QStringLiteral("admin"));
        // The state counts as loading from the start, before any request has been made.
        QVERIFY(area.state.loading());
        area.load();
        QVERIFY(!area.state.loading());
        QCOMPARE(area.state.errorText(), QString());

        const Json onServer = area.client.get(QStringLiteral("/documents"));
        // Makes sure there is enough data for the comparisons below to mean something; two empty
        // lists would match as well.
        QVERIFY(onServer.size() >= 10);
        QCOMPARE(area.state.documents().size(), onServer.size());
        // The expected line is built from the server's own list rather than from fixed numbers,
        // since other tests in this class add documents to the same server.
        const QString header = QStringLiteral("%1 documents · %2")
                                   .arg(onServer.size())
                                   .arg(numbertext::moneyText(sumOfTotals(onServer)));
        QCOMPARE(area.state.headerLine(), header);
        QCOMPARE(area.state.cards().size(), qsizetype(onServer.size()));
        QCOMPARE(area.cardNumbers().first(),
                 QString::fromStdString(onServer[0]["document_number"].get<std::string>()));

        // Chips: "All" first, then the server's seven types in its order.
        const QList<DocumentFilterChip> chips = area.state.filterChips();
        QCOMPARE(chips.size(), 8);
        QCOMPARE(chips[0].label, QStringLiteral("All"));
        QVERIFY(chips[0].selected);
        QCOMPARE(chips[1].value, QStringLiteral("invoice"));

        // The expected numbers are picked out in the server's order, so the comparison also checks
        // that filtering does not rearrange the cards.
        QStringList invoices;
        for (const Json& document : onServer) {
            if (document["document_type"] == "invoice") {
                invoices.append(QString::fromStdString(document["document_number"]));
            }
        }
        // Without this check a filter that showed nothing would pass whenever the server had no
        // invoices.
        QVERIFY(!invoices.isEmpty());
        area.state.selectFilter(QStringLiteral("invoice"));
        QCOMPARE(area.cardNumbers(), invoices);
        QCOMPARE(area.state.headerLine(), header);
        QSignalSpy rebuilt(&area.state, &DocumentsPageState::stateChanged);
        area.state.selectFilter(QStringLiteral("invoice"));
        // Choosing the filter that is already selected still announces a change once; it is not
        // skipped as a repetition.
        QCOMPARE(rebuilt.count(), 1);
        area.load();
        QCOMPARE(area.state.selectedFilter(), QStringLiteral("invoice"));
        QCOMPARE(area.cardNumbers(), invoices);

        // A filter without documents: no cards, the empty text with the create offer.
        area.state.selectFilter(QStringLiteral("no_such_type"));
        QVERIFY(area.state.cards().isEmpty());
        // The types are still known, so the empty text may offer to create a document. A viewer,
        // who gets no types, sees a different text.
        QVERIFY(area.state.hasTypes());
        QVERIFY(area.state.emptyText().startsWith(QLatin1String("Create an invoice")));
    }

    void headerLine_data() {
        QTest::addColumn<QByteArray>("documents");
        QTest::addColumn<QString>("line");
        QTest::newRow("none") << QByteArray("[]") << QStringLiteral("0 documents · UGX 0");
        // A single document takes the singular, and the half is rounded up: 1234567.5 becomes
        // 1,234,568.
        QTest::newRow("one") << QByteArray(R"([{"total": 1234567.5}])")
                             << QStringLiteral("1 document · UGX 1,234,568");
        // The sum is rounded, not its parts: 0.4 + 1000.3 = 1000.7 gives 1,001, whereas rounding
        // each total first would give 0 + 1000 = 1,000.
        QTest::newRow("two") << QByteArray(R"([{"total": 0.4}, {"total": 1000.3}])")
                             << QStringLiteral("2 documents · UGX 1,001");
        // All three documents are counted, but just the 7 is added. The text "5" is not converted
        // to a number.
        QTest::newRow("total missing or not a number")
            << QByteArray(R"([{"total": "5"}, {}, {"total": 7}])")
            << QStringLiteral("3 documents · UGX 7");
    }
    void headerLine() {
        QFETCH(QByteArray, documents);
        const Json list = Json::parse(documents.constData());
        QTEST(DocumentsPageState::headerLineFor(std::vector<Json>(list.begin(), list.end())),
              "line");
    }

    void columns() {
        DocumentsPageState state;
        QCOMPARE(state.columnsFor(1200), 3);
        // Both limits belong to the wider layout: 900 still gives three columns and 600 two, while
        // 899.5 and 599 fall to the next lower number.
        QCOMPARE(state.columnsFor(900), 3);
        QCOMPARE(state.columnsFor(899.5), 2);
        QCOMPARE(state.columnsFor(600), 2);
        QCOMPARE(state.columnsFor(599), 1);
    }

    // The viewer gets no types and is refused the list: the access text, no create offer, no
    // error.
    void viewerWithoutAccess() {
        DocumentsArea area(server, QStringLiteral("viewer"));
        area.load();
        // A refusal for lack of access is not treated as a failed load, so the access text appears
        // instead of the error.
        QCOMPARE(area.state.errorText(), QString());
        QVERIFY(!area.state.hasTypes());
        QVERIFY(area.state.cards().isEmpty());
        QCOMPARE(area.state.emptyText(),
                 QStringLiteral(
                     "Your account can view documents after an administrator grants access."));
        // Without types from the server the "All" chip is the single one left.
        QCOMPARE(area.state.filterChips().size(), 1);
    }

    // A failed reload after a success shows the error but keeps the lists (header, chips, the
    // create offer).
    void failedReloadKeepsWhatWasLoaded() {
        // This test stops its server, so it starts one of its own; stopping the shared one would
        // break the tests that follow.
        StandInServer own;
        QVERIFY(own.start());
        DocumentsArea area(own, QStringLiteral("cashier"));
        area.load();
        const QString header = area.state.headerLine();
        own.stop();
        area.load();
        QCOMPARE(area.state.errorText(), loadFailed);
        QVERIFY(!area.state.loading());
        // The header was recorded before the server stopped, so equality here means the failed
        // reload did not clear the documents.
        QCOMPARE(area.state.headerLine(), header);
        QVERIFY(area.state.hasTypes());
        QCOMPARE(area.state.filterChips().size(), 8);
    }

    void openDocument() {
        DocumentsArea area(server, QStringLiteral("cashier"));
        area.load();
        QSignalSpy detailChanged(&area.state, &DocumentsPageState::detailChanged);
        area.state.openCard(0);
        // openCard() returns before the document has been fetched, so the sheet has to be waited
        // for.
        QTRY_VERIFY_WITH_TIMEOUT(area.state.detail(), 15000);
        DocumentDetailState* detail = area.state.detail();
        QCOMPARE(detail->number(), area.cardNumbers().first());
        QVERIFY(!detail->items().isEmpty());
        // A document opened from its card is for reading; the print flag is expected for "Issue &
        // print now" alone.
        QVERIFY(!detail->printImmediately());
        // The cashier may read but not change the status.
        runTask(detail->changeStatusAsync(QStringLiteral("cancelled")));
        QCOMPARE(snackText(), QString::fromLatin1(DocumentDetailState::statusFailedMessage));
        // After the refusal the status shown must still be the one in the fetched record, not the
        // "cancelled" that was asked for.
        QCOMPARE(detail->currentStatus(),
                 QString::fromStdString(detail->record()["status"].get<std::string>()));
        detail->close();
        // The state is expected to drop the sheet once it closes, though not necessarily within
        // close() itself, so the check waits. The local pointer is not used after this.
        QTRY_COMPARE(area.state.detail(), nullptr);

        // A document that does not exist (or any failed fetch): the snack-bar message only.
        runTask(area.state.openDocument(Json{{"id", 999999}}));
        QCOMPARE(snackText(), QString::fromLatin1(DocumentsPageState::openFailedMessage));
        QCOMPARE(area.state.detail(), nullptr);
    }

    // The editor from the list: a draft reloads the list; "Issue & print now" reloads it first,
    // then fetches the new document, shows it and opens its printable page.
    void createDraftThenIssueAndPrint() {
        DocumentsArea area(server, QStringLiteral("admin"));
        // The editor's products come from the local database, not from the server, so one has to
        // be stored before openCreator() reads them.
        runTask(area.database.upsertProduct(Json::parse(R"({"id": "p-1", "name": "Sugar 1 kg",
            "sku": "SUG-1", "barcode": null, "selling_price": 4800, "cost_price": 4000,
            "stock_quantity": 10, "low_stock_level": 2, "is_active": true, "version": 1,
            "updated_at": "2026-05-01T09:30:00.125Z"})")));
        area.load();
        RecordingOpener browser;
        // The recorder takes the place of the browser: the addresses are collected for the checks
        // below and no window opens.
        area.state.setUrlOpener(browser.opener());
        const size_t before = area.state.documents().size();

        // A draft.
        area.state.openCreator();
        // The editor appears after the products have been read, not within openCreator().
        QTRY_VERIFY(area.state.editor());
        DocumentEditorPageState* editor = area.state.editor();
        QCOMPARE(editor->productCount(), 1);
        editor->setCounterparty(QStringLiteral("Kisenyi Traders"), QStringLiteral("+256 700 1"));
        editor->lines()[0]->setDescription(QStringLiteral("Delivery"));
        editor->lines()[0]->setUnitPrice(QStringLiteral("10000"));
        // The product becomes the second line, after the custom one. The first line keeps its
        // starting quantity of 1, so the subtotal is 1 × 10000 + 3 × 4800 = 24400.
        editor->addProduct(0);
        editor->lines()[1]->setQuantity(QStringLiteral("3"));
        editor->addLine(); // blank: not sent
        editor->save(false);
        QTRY_VERIFY_WITH_TIMEOUT(!area.state.editor(), 15000);
        // The editor closes before the reloaded list is certain to be there, so the new count gets
        // its own wait.
        QTRY_COMPARE_WITH_TIMEOUT(area.state.documents().size(), before + 1, 15000);
        // The newest document is expected at the front of the list.
        const Json draft = area.state.documents().front();
        QCOMPARE(draft["status"], Json("draft"));
        const Json stored =
            area.client.get(QStringLiteral("/documents/%1").arg(draft["id"].get<long long>()));
        QCOMPARE(stored["counterparty_name"], Json("Kisenyi Traders"));
        QCOMPARE(stored["counterparty_phone"], Json("+256 700 1"));
        QCOMPARE(stored["items"].size(), size_t(2));
        QCOMPARE(stored["items"][1]["description"], Json("Sugar 1 kg"));
        QCOMPARE(stored["subtotal"].get<double>(), 24400.0);
        QCOMPARE(stored["total"].get<double>(), 24400.0);
        // A draft leads back to the list: no sheet opens and nothing is printed.
        QCOMPARE(area.state.detail(), nullptr);
        QVERIFY(browser.opened->isEmpty());

        // Issue and print: when the sheet appears the list already holds the new document.
        area.state.openCreator();
        QTRY_VERIFY(area.state.editor());
        // The first editor is gone, so the pointer has to be fetched again.
        editor = area.state.editor();
        editor->setSelectedType(QStringLiteral("proforma"));
        editor->setCounterparty(QStringLiteral("St. Kizito Health Centre"));
        editor->lines()[0]->setDescription(QStringLiteral("Bar soap 800 g"));
        editor->lines()[0]->setQuantity(QStringLiteral("50"));
        editor->lines()[0]->setUnitPrice(QStringLiteral("5700"));
        editor->setTax(QStringLiteral("1000"));
        editor->save(true);
        QTRY_VERIFY_WITH_TIMEOUT(area.state.detail(), 15000);
        DocumentDetailState* detail = area.state.detail();
        // Deliberately checked without waiting: if the sheet could appear before the reload had
        // finished, the count would still be one short here.
        QCOMPARE(area.state.documents().size(), before + 2);
        QCOMPARE(detail->number(),
                 QString::fromStdString(
                     area.state.documents().front()["document_number"].get<std::string>()));
        QCOMPARE(detail->currentStatus(), QStringLiteral("issued"));
        // 50 × 5700 = 285000, plus the tax of 1000.
        QCOMPARE(detail->totalText(), QStringLiteral("UGX 286,000"));
        QVERIFY(detail->printImmediately());
        QVERIFY(browser.opened->isEmpty()); // printing waits for the first frame
        // No window draws the sheet in this test, so the report of the first frame is made by
        // hand. It is what starts the printing.
        detail->firstFrameShown();
        QTRY_COMPARE_WITH_TIMEOUT(browser.opened->size(), 1, 15000);
        // Fetching the recorded address shows that it leads to a real page, and the number on it
        // that it is the page of this document.
        const HttpResponse page =
            runTask(area.client.api->client().get(browser.opened->first().toString()));
        QVERIFY(QString::fromStdString(page.data.get<std::string>()).contains(detail->number()));
        detail->close();
        QTRY_COMPARE(area.state.detail(), nullptr);
    }

    // A double click on "New document" asks twice before the products are read: one editor
    // opens; once it is closed the next request opens another.
    void twoRequestsOpenOneEditor() {
        DocumentsArea area(server, QStringLiteral("admin"));
        area.load();
        QSignalSpy editors(&area.state, &DocumentsPageState::editorChanged);
        // Both calls are made before the event loop runs again, so the second arrives while the
        // first is still waiting for the products and no editor exists yet.
        area.state.openCreator();
        area.state.openCreator();
        QTRY_VERIFY(area.state.editor());
        // Gives a second editor time to appear; without the pause the counts below could be taken
        // too early.
        QTest::qWait(200);
        QCOMPARE(editors.count(), 1);
        // The signal count would miss an editor that was created but not announced, so the state's
        // child objects are counted too.
        QCOMPARE(area.state.findChildren<DocumentEditorPageState*>().size(), 1);
        area.state.editor()->cancel();
        QTRY_COMPARE(area.state.editor(), nullptr);
        // Whatever held back the second request must be released by now, or no further document
        // could be created.
        area.state.openCreator();
        QTRY_VERIFY(area.state.editor());
    }

    // Closing the editor without saving changes nothing.
    void creatorClosedWithoutSaving() {
        DocumentsArea area(server, QStringLiteral("admin"));
        area.load();
        const size_t before = area.state.documents().size();
        area.state.openCreator();
        QTRY_VERIFY(area.state.editor());
        // The spy starts once the editor is open, so it records just what closing causes. A reload
        // of the list would show up here as a signal.
        QSignalSpy loads(&area.state, &DocumentsPageState::stateChanged);
        area.state.editor()->cancel();
        QTRY_COMPARE(area.state.editor(), nullptr);
        // A reload might start with a delay, so the count is read after a short pause.
        QTest::qWait(100);
        QCOMPARE(loads.count(), 0);
        QCOMPARE(area.client.get(QStringLiteral("/documents")).size(), before);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestDocumentsPageState)
#include "tst_documents_page_state.moc"
