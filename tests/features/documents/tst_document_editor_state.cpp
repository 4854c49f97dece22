// The editor of a new document: validation, totals, the request body, lines and products, the
// type's words, and saving against the stand-in server.
#include "documents_test_support.h"
#include "features/documents/document_editor_state.h"
#include "kit/snack_bar.h"
#include "run_task.h"
#include "test_program.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
// Both texts come from the editor class itself, so a reworded message needs no change here. Which
// of the two appears tells the tests how far a save got: the first means validation stopped it,
// the second that validation passed and sending failed.
const QString invalid = QString::fromLatin1(DocumentEditorPageState::invalidMessage);
const QString saveFailed = QString::fromLatin1(DocumentEditorPageState::saveFailedMessage);

// The order matters to typeChangeRenames(): a new editor is expected to start on the first entry,
// the invoice, and the purchase order must be at index 1. The counterparty labels are the source
// of the expected "Customer details" and "Supplier name".
std::vector<Json> demoTypes() {
    return {Json{{"value", "invoice"}, {"label", "Invoice"}, {"counterparty_label", "Customer"}},
            Json{{"value", "purchase_order"},
                 {"label", "Purchase order"},
                 {"counterparty_label", "Supplier"}}};
}

// The name doubles as the id, so products in one list need different names. Without a barcode
// argument the field stays unset rather than becoming an empty text.
ProductRow pricedProduct(const QString& name, double price, const QString& sku = {},
                         std::optional<QString> barcode = std::nullopt) {
    ProductRow row;
    row.id = name;
    row.name = name;
    row.sku = sku;
    row.barcode = std::move(barcode);
    row.sellingPrice = price;
    row.isActive = true;
    return row;
}

// One line per "description|quantity|price" entry (the first replaces the editor's blank line).
void fillLines(DocumentEditorPageState& editor, const QStringList& lines) {
    // A new editor already holds one line, so entry 0 reuses it and each later entry first adds
    // its own. This works on a fresh editor only: with further lines present, index i would reach
    // an older line instead of the one just added.
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            editor.addLine();
        }
        // Empty parts are kept by split(), so "|1|5" gives "", "1" and "5", a blank description
        // with the quantity still in second place. A part missing at the end reads as an empty
        // text through value().
        const QStringList parts = lines[i].split(QLatin1Char('|'));
        DocumentLine* line = editor.lines()[i];
        line->setDescription(parts.value(0));
        line->setQuantity(parts.value(1));
        line->setUnitPrice(parts.value(2));
    }
}

} // namespace

// One server is started for the whole class, but each test builds its own editor, so entries never
// carry over. Documents saved on the server do carry over from row to row, which is why
// saveAgainstServer() compares counts relative to a starting value.
class TestDocumentEditorState : public QObject {
    Q_OBJECT

    StandInServer server;

private slots:
    // A failure here makes Qt Test skip the test functions, so none of them runs against a server
    // that did not start.
    void initTestCase() { QVERIFY(server.start()); }
    // The snack bar is a single shared instance. Qt Test calls init() before each test and each
    // data row, so a message left by the previous row cannot satisfy the next snackText() check.
    void init() { SnackBar::instance()->dismiss(); }

    // Without a name or a valid line nothing is sent; complete entries go to the server (here
    // none is reachable, so the save fails with its own message).
    void validation_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank name") << " \t" << QStringList{"Cement|1|100"} << invalid;
        // Both quantities are valid here, so the blank descriptions alone must cause the refusal.
        // The first is a space, the second empty, and both count as blank.
        QTest::newRow("blank descriptions")
            << "Mirembe" << QStringList{" |2|100", "|1|5"} << invalid;
        QTest::newRow("quantity 0") << "Mirembe" << QStringList{"Cement|0|100"} << invalid;
        QTest::newRow("negative quantity") << "Mirembe" << QStringList{"Cement|-1|100"} << invalid;
        // A decimal comma is not accepted: "1,5" is as invalid as "two". Both lines have to fail,
        // because one valid line would be enough to let the save go on.
        QTest::newRow("quantity not a number")
            << "Mirembe" << QStringList{"Cement|two|100", "Sand|1,5|10"} << invalid;
        // The line without a description does not block the save, since "Cement" with quantity 0.5
        // is valid; a quantity has to be above 0 but need not be whole. The save failure message
        // is the proof that validation let it through.
        QTest::newRow("one valid line among invalid ones")
            << "Mirembe" << QStringList{"|1|5", "Cement|0.5|100"} << saveFailed;
    }
    void validation() {
        QFETCH(QString, name);
        QFETCH(QStringList, lines);
        QFETCH(QString, message);
        // There is no API object behind this editor, so a save that passes validation is bound to
        // fail afterwards. That makes the two outcomes distinguishable without a server.
        DocumentEditorPageState editor(nullptr, demoTypes(), std::vector<ProductRow>{});
        editor.setCounterparty(name);
        fillLines(editor, lines);
        QSignalSpy finished(&editor, &DocumentEditorPageState::finished);

        // The checks below need the save to be over, so the awaitable form is run to its end here
        // instead of calling save(), which returns while the work is still going on.
        runTask(editor.saveAsync(false));
        QCOMPARE(snackText(), message);
        QVERIFY(!editor.busy());
        // The signal stands for a completed save, so neither a validation error nor a failed
        // request may emit it.
        QCOMPARE(finished.count(), 0);
        // The entries stay as they were.
        QCOMPARE(editor.counterpartyName(), name);
        QCOMPARE(editor.lines().size(), lines.size());
    }

    // Every line counts in the subtotal (valid or not); the total never drops below 0; texts
    // that are not numbers count as 0.
    void totals_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("tax");
        QTest::addColumn<QString>("subtotal");
        QTest::addColumn<QString>("discountText");
        QTest::addColumn<QString>("taxText");
        QTest::addColumn<QString>("total");
        // 2 × 1500.5 + 1 × 1000 = 4001; less the discount of 500 and plus the tax of 180 that
        // makes 3681.
        QTest::newRow("plain") << QStringList{"A|2|1500.5", "B|1|1000"} << "500"
                               << "180"
                               << "UGX 4,001"
                               << "UGX 500"
                               << "UGX 180"
                               << "UGX 3,681";
        // 3 × 100 + 0 × 50 + (-1) × 20 = 280. The line without a description and the one with a
        // negative quantity would both be left out of the request body, yet they count here.
        QTest::newRow("blank and zero lines count")
            << QStringList{"|3|100", "B|0|50", "C|-1|20"} << "0"
            << "0"
            << "UGX 280"
            << "UGX 0"
            << "UGX 0"
            << "UGX 280";
        // 1000 - 1500 + 200 = -300, which is shown as 0. The discount keeps its full 1,500 in its
        // own text; the limit applies to the total alone.
        QTest::newRow("discount above subtotal plus tax") << QStringList{"A|1|1000"} << "1500"
                                                          << "200"
                                                          << "UGX 1,000"
                                                          << "UGX 1,500"
                                                          << "UGX 200"
                                                          << "UGX 0";
        // The tax is an amount, not a rate: "5%" is not read as 50 on a subtotal of 1,000 but
        // counts as 0, just like "ten".
        QTest::newRow("discount and tax not numbers") << QStringList{"A|1|1000"} << "ten"
                                                      << "5%"
                                                      << "UGX 1,000"
                                                      << "UGX 0"
                                                      << "UGX 0"
                                                      << "UGX 1,000";
        QTest::newRow("price not a number") << QStringList{"A|4|abc"} << " 100 "
                                            << "1e2"
                                            << "UGX 0"
                                            << "UGX 100"
                                            << "UGX 100"
                                            << "UGX 0";
    }
    void totals() {
        QFETCH(QStringList, lines);
        QFETCH(QString, discount);
        QFETCH(QString, tax);
        DocumentEditorPageState editor(nullptr, demoTypes(), std::vector<ProductRow>{});
        fillLines(editor, lines);
        editor.setDiscount(discount);
        editor.setTax(tax);
        // QTEST compares with the column of the given name in the current row. The input columns
        // "discount" and "tax" hold what was typed, so the expected texts need the separate names
        // "discountText" and "taxText".
        QTEST(editor.subtotalText(), "subtotal");
        QTEST(editor.discountText(), "discountText");
        QTEST(editor.taxText(), "taxText");
        QTEST(editor.totalText(), "total");
    }

    // The body: keys in order, trimmed texts, reals, only valid lines, due date null until set.
    void body() {
        DocumentEditorPageState editor(nullptr, demoTypes(), std::vector<ProductRow>{});
        editor.setSelectedType(QStringLiteral("purchase_order"));
        editor.setCounterparty(QStringLiteral("  Lake Victoria Ltd "), QStringLiteral(" +256 1 "),
                               QString(), QStringLiteral(" Industrial Area\n"));
        editor.setNotes(QStringLiteral("  Deliver before 10:00.  "));
        // A discount that is not a number must still reach the server as the real 0.0, not as text
        // or null.
        editor.setDiscount(QStringLiteral("abc"));
        editor.setTax(QStringLiteral("18"));
        // Two of the four lines survive: the second has no description and "Oil" has quantity 0.
        // "Salt" stays although its price is unreadable, because a price does not decide validity;
        // it is sent as 0.0.
        fillLines(editor, {" Sugar 1 kg |100|4800", "|1|5", "Oil|0|3", "Salt|2.5|x"});
        // The first argument chooses the date: false is the issue date, true the due date. Fixing
        // the issue date keeps the expected text independent of the day the test runs.
        editor.pickDate(false, 2024, 3, 7);

        const Json draft = editor.body(false);
        // Comparing the dumped text also checks what a comparison of JSON values would let pass:
        // 100.0 and 100 are equal as values, but as text they show whether a real was sent.
        QCOMPARE(QString::fromStdString(draft.dump()),
                 QStringLiteral(
                     R"({"document_type":"purchase_order","counterparty_name":"Lake Victoria Ltd",)"
                     R"("counterparty_phone":"+256 1","counterparty_email":"",)"
                     R"("counterparty_address":"Industrial Area","issue_date":"2024-03-07",)"
                     R"("due_date":null,"discount":0.0,"tax":18.0,)"
                     R"("notes":"Deliver before 10:00.","initial_status":"draft","items":[)"
                     R"({"description":"Sugar 1 kg","quantity":100.0,"unit_price":4800.0},)"
                     R"({"description":"Salt","quantity":2.5,"unit_price":0.0}]})"));
        QCOMPARE(editor.dueDateText(), QStringLiteral("Not set"));

        editor.pickDate(true, 2024, 4, 1);
        Json issued = editor.body(true);
        QCOMPARE(issued["due_date"], Json("2024-04-01"));
        QCOMPARE(issued["initial_status"], Json("issued"));
        // Apart from the status and the date, "Issue & print now" sends the same body.
        issued["initial_status"] = "draft";
        // Both keys already exist, so these assignments replace values without moving the keys. If
        // the two modes differed in anything else, the comparison below would fail.
        issued["due_date"] = nullptr;
        QCOMPARE(issued, draft);
    }

    void dates() {
        // A year below 1000 is padded to four digits, so 987 becomes "0987" and the text keeps its
        // fixed width.
        QCOMPARE(DocumentEditorPageState::dateValue(QDate(987, 3, 7)),
                 QStringLiteral("0987-03-07"));
        DocumentEditorPageState editor(nullptr, demoTypes(), std::vector<ProductRow>{});
        QCOMPARE(editor.issueDateText(), DocumentEditorPageState::dateValue(QDate::currentDate()));
        // The picker starts at the issue date until a due date exists, then at the due date.
        editor.pickDate(false, 2030, 6, 15);
        QCOMPARE(editor.pickerStart(true), (QVariantList{2030, 6, 15}));
        editor.pickDate(true, 2031, 1, 2);
        QCOMPARE(editor.pickerStart(true), (QVariantList{2031, 1, 2}));
        QCOMPARE(editor.pickerStart(false), (QVariantList{2030, 6, 15}));
        // Outside 2020-01-01 … 2100-01-01 nothing changes.
        editor.pickDate(false, 2019, 12, 31);
        // One day past the upper limit. Both refused dates leave the earlier values in place
        // instead of being moved to the nearest allowed day.
        editor.pickDate(true, 2100, 1, 2);
        QCOMPARE(editor.issueDateText(), QStringLiteral("2030-06-15"));
        QCOMPARE(editor.dueDateText(), QStringLiteral("2031-01-02"));
        // The upper limit itself is still allowed.
        editor.pickDate(true, 2100, 1, 1);
        QCOMPARE(editor.dueDateText(), QStringLiteral("2100-01-01"));
    }

    // A picked product is appended with quantity "1" and its price's plain text, leaving a blank
    // first line in place and never merging with a line of the same product.
    void linesAndProducts() {
        // The soap has an SKU and a barcode, the sugar neither, so the filter checks below can
        // tell which field matched. Their order fixes the row numbers given to addProduct().
        DocumentEditorPageState editor(
            nullptr, demoTypes(),
            {pricedProduct("Bar soap 800 g", 5700, "SOAP-800", "6001234"),
             pricedProduct("Sugar 1 kg", 2500)});
        QCOMPARE(editor.lines().size(), 1);
        QVERIFY(!editor.canRemoveLines());
        // The last remaining line cannot be removed. The call is ignored even when made directly,
        // not merely discouraged by canRemoveLines().
        editor.removeLine(editor.lines().first());
        QCOMPARE(editor.lines().size(), 1);

        editor.addProduct(1);
        editor.addProduct(1);
        QCOMPARE(editor.lines().size(), 3);
        QCOMPARE(editor.lines()[0]->description(), QString());
        QCOMPARE(editor.lines()[0]->quantity(), QStringLiteral("1"));
        QCOMPARE(editor.lines()[0]->unitPrice(), QStringLiteral("0"));
        for (int i : {1, 2}) {
            QCOMPARE(editor.lines()[i]->description(), QStringLiteral("Sugar 1 kg"));
            QCOMPARE(editor.lines()[i]->quantity(), QStringLiteral("1"));
            // The price is written as a real, "2500.0", while a blank line starts with the plain
            // text "0".
            QCOMPARE(editor.lines()[i]->unitPrice(), QStringLiteral("2500.0"));
        }
        QVERIFY(editor.canRemoveLines());
        editor.removeLine(editor.lines()[0]);
        // Index 0 is right both times, because the lines move up after a removal: three lines
        // become two, then one.
        editor.removeLine(editor.lines()[0]);
        QCOMPARE(editor.lines().size(), 1);
        QVERIFY(!editor.canRemoveLines());

        // The picker's filter narrows by name, SKU or barcode.
        const QList<QPair<QString, int>> filters{{"soap", 1}, {"soap-8", 1}, {"60012", 1},
                                                 {"  ", 2},   {"kg", 1},     {"rice", 0}};
        // Matching ignores case and accepts a part of the text: "soap-8" finds the SKU "SOAP-800"
        // and "60012" the barcode "6001234". A filter of spaces alone counts as no filter and
        // shows both products.
        for (const auto& [text, count] : filters) {
            editor.setProductFilter(text);
            QCOMPARE(editor.products()->count(), count);
        }
        editor.setProductFilter(QStringLiteral("60012"));
        // The row number refers to the filtered list, which holds just the soap at this point.
        editor.addProduct(0);
        QCOMPARE(editor.lines().last()->description(), QStringLiteral("Bar soap 800 g"));
        QCOMPARE(editor.lines().last()->unitPrice(), QStringLiteral("5700.0"));
        // "Add custom line" starts like the first line.
        editor.addLine();
        QCOMPARE(editor.lines().last()->description(), QString());
        QCOMPARE(editor.lines().last()->quantity(), QStringLiteral("1"));
        QCOMPARE(editor.lines().last()->unitPrice(), QStringLiteral("0"));
    }

    // Another type renames the counterparty section and its name field; the entries stay.
    void typeChangeRenames() {
        DocumentEditorPageState editor(nullptr, demoTypes(), std::vector<ProductRow>{});
        QCOMPARE(editor.selectedType(), QStringLiteral("invoice"));
        QCOMPARE(editor.counterpartySectionTitle(), QStringLiteral("Customer details"));
        QCOMPARE(editor.counterpartyNameLabel(), QStringLiteral("Customer name"));
        editor.setCounterparty(QStringLiteral("Mirembe"), QStringLiteral("0700"));
        fillLines(editor, {"Soap|2|10"});
        // The spy starts after the setup, so the single signal counted below belongs to the change
        // of type.
        QSignalSpy renamed(&editor, &DocumentEditorPageState::typeChanged);
        editor.setSelectedType(QStringLiteral("purchase_order"));
        QCOMPARE(renamed.count(), 1);
        QCOMPARE(editor.selectedTypeIndex(), 1);
        QCOMPARE(editor.counterpartySectionTitle(), QStringLiteral("Supplier details"));
        QCOMPARE(editor.counterpartyNameLabel(), QStringLiteral("Supplier name"));
        QCOMPARE(editor.counterpartyName(), QStringLiteral("Mirembe"));
        QCOMPARE(editor.lines()[0]->description(), QStringLiteral("Soap"));
    }

    // Saved on the real server: the result is the server's record plus `print_after`; a refusal
    // (the viewer has no document access) keeps every entry and shows the save message.
    void saveAgainstServer_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("issueAndPrint");
        QTest::newRow("admin, draft") << "admin" << false;
        QTest::newRow("cashier, issue and print") << "cashier" << true;
        QTest::newRow("viewer refused") << "viewer" << true;
    }
    void saveAgainstServer() {
        QFETCH(QString, user);
        QFETCH(bool, issueAndPrint);
        // The row's user does the saving. The administrator is signed in separately to count
        // documents, because the viewer may not read the list.
        SignedInApi client(server, user);
        SignedInApi admin(server, QStringLiteral("admin"));
        const size_t before = admin.get(QStringLiteral("/documents")).size();
        DocumentEditorPageState editor(client.api.get(), demoTypes(), std::vector<ProductRow>{});
        editor.setCounterparty(QStringLiteral("Kabalagala Primary School"));
        // The second line has no description and is not sent, hence the single item expected on
        // the stored document.
        fillLines(editor, {"Exercise book|200|1400", "|1|1"});
        editor.setDiscount(QStringLiteral("5000"));
        QSignalSpy finished(&editor, &DocumentEditorPageState::finished);

        editor.save(issueAndPrint);
        // The editor has to be busy as soon as save() returns, before the event loop runs again.
        // The second save() below depends on this to be ignored.
        QVERIFY(editor.busy());
        QCOMPARE(editor.saveText(), QStringLiteral("Saving…"));
        QCOMPARE(editor.issueText(), QStringLiteral("Preparing…"));
        editor.save(issueAndPrint); // ignored while busy
        QTRY_VERIFY_WITH_TIMEOUT(!editor.busy(), 15000);
        // The second save sent nothing: one document at most reached the server.
        const bool refused = user == QLatin1String("viewer");
        // Counting on the server catches a duplicate that the editor's own state would not show. A
        // refused save must add nothing.
        QCOMPARE(admin.get(QStringLiteral("/documents")).size(), before + (refused ? 0 : 1));

        if (refused) {
            QCOMPARE(finished.count(), 0);
            QCOMPARE(snackText(), saveFailed);
            QCOMPARE(editor.counterpartyName(), QStringLiteral("Kabalagala Primary School"));
            QCOMPARE(editor.lines().size(), 2);
            QCOMPARE(editor.discount(), QStringLiteral("5000"));
            return;
        }
        QCOMPARE(finished.count(), 1);
        QVERIFY(editor.result().has_value());
        const Json& result = *editor.result();
        QCOMPARE(result["print_after"], Json(issueAndPrint));
        // The record is read back by the same user who saved it, so the editor's result is
        // compared with what the server stored, not with what was sent.
        Json stored = client.get(QStringLiteral("/documents/") +
                                 QString::number(result["id"].get<long long>()));
        // The result is the server's reply with `print_after` appended after its own keys.
        Json withoutFlag = result;
        withoutFlag.erase("print_after");
        QCOMPARE(withoutFlag, stored);
        // back() gives the value of the last key, so this checks the position of `print_after`,
        // not just its value.
        QCOMPARE(result.back(), Json(issueAndPrint));
        QCOMPARE(stored["status"], Json(issueAndPrint ? "issued" : "draft"));
        QCOMPARE(stored["items"].size(), size_t(1));
        // 200 × 1400 = 280000, less the discount of 5000; the tax was left untouched and adds
        // nothing.
        QCOMPARE(stored["total"].get<double>(), 275000.0);
    }
};

OSTREL_TEST_GUILESS_MAIN(TestDocumentEditorState)
#include "tst_document_editor_state.moc"
