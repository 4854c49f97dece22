// A sale printed again from the journal: the same lines, discounts and tenders the counter
// printed, drawn through the same receipt content.
#include "features/history/journal_receipt.h"
#include "test_program.h"

#include <QtTest>

using Json = nlohmann::ordered_json;

// One fixed two-line sale is paid in three ways. Only the payload differs between rows, so the
// checks on lines, discounts and total stay the same while tenders, cash received and change vary.
class TestJournalReceipt : public QObject {
    Q_OBJECT

private slots:
    void reprintKeepsDiscountsAndTenders_data() {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QStringList>("tenders"); // as listed on the paper
        QTest::addColumn<double>("cashReceived"); // 0: no cash lines
        QTest::addColumn<double>("change");
        // The tenders make up the whole total, 6000 + 3500 + 5000 = 14500, and the cash received
        // equals the cash tender, so the change is 0. The cash text has two spaces because its
        // empty reference still stands between two separators.
        QTest::newRow("split with a discount")
            << R"({"discount":50.0,"payment_method":"split","payments":[
                  {"method":"card","amount":6000.0,"reference":"C-77"},
                  {"method":"mobile_money","amount":3500.0,"reference":"MM-12"},
                  {"method":"cash","amount":5000.0,"reference":""}],"cash_received":5000.0})"
            << QStringList{"Card C-77 6000", "Mobile money MM-12 3500", "Cash  5000"} << 5000.0
            << 0.0;
        QTest::newRow("card with a reference")
            << R"({"discount":50.0,"payment_method":"card","payments":[
                  {"method":"card","amount":14500.0,"reference":"C-1"}]})"
            << QStringList{"Card C-1 14500"} << 0.0 << 0.0;
        // A lone cash tender leaves the list empty and appears only as cash received and change,
        // 20000 - 14500 = 5500. A lone card tender, as in the row above, is listed.
        QTest::newRow("cash with change, one tender")
            << R"({"discount":50.0,"payment_method":"cash","payments":[
                  {"method":"cash","amount":14500.0,"reference":""}],"cash_received":20000.0})"
            << QStringList{} << 20000.0 << 5500.0;
    }
    void reprintKeepsDiscountsAndTenders() {
        QFETCH(QString, payload);
        QFETCH(QStringList, tenders);
        QFETCH(double, cashReceived);
        QFETCH(double, change);
        salejournal::Entry entry;
        entry.kind = QStringLiteral("sale");
        entry.receiptNumber = QStringLiteral("TCB2H-000003");
        // Must agree with the lines and the discount in the payloads: 2 x 4500 - 450 + 6000 - 50 =
        // 14500. A new row or a changed line has to keep this sum.
        entry.total = 14500;
        entry.payload = Json::parse(payload.toStdString());
        entry.lines = {{QStringLiteral("b"), QStringLiteral("Baked beans"), 2, 4500, 450},
                       {QStringLiteral("s"), QStringLiteral("Bar soap"), 1, 6000, 0}};

        const receipts::SaleReceipt receipt = journalreceipt::receiptOf(entry);
        QCOMPARE(receipt.lines.size(), size_t(2));
        QCOMPARE(receipt.lines[0].amount, 9000.0); // before the line's discount
        QCOMPARE(receipt.lines[0].discount, 450.0);
        QCOMPARE(receipt.lines[1].discount, 0.0);
        QCOMPARE(receipt.saleDiscount, 50.0);
        QCOMPARE(receipt.total, 14500.0);
        QStringList listed;
        for (const receipts::SalePayment& payment : receipt.payments) {
            listed << payment.methodName + u' ' + payment.reference + u' ' +
                          QString::number(payment.amount);
        }
        QCOMPARE(listed, tenders);
        // An absent value and 0 count as the same here, so the card row, whose payload has no
        // cash_received, expects 0.
        QCOMPARE(receipt.cashReceived.value_or(0), cashReceived);
        QCOMPARE(receipt.change.value_or(0), change);
    }
};

OSTREL_TEST_MAIN(TestJournalReceipt)
#include "tst_journal_receipt.moc"
