// The Sales view's state on a real database file: a sale made at the counter is found, opened
// with what is left to take back, partly returned (stock back at once, one operation queued, the
// journal holding the return), and then offers only what is left.
#include "../pos/pos_fixture.h"
#include "features/history/history_page_state.h"
#include "test_program.h"

#include <QtTest>

using Json = nlohmann::ordered_json;

class TestHistoryPageState : public QObject {
    Q_OBJECT

private slots:
    void saleIsFoundOpenedAndPartlyReturned() {
        PosFixture f({PosFixture::product("a", "Apples", 1000, 10),
                      PosFixture::product("b", "Bread", 2500, 10)});
        f.tap("a", 3);
        f.tap("b");
        runTask(f.state.checkoutAsync());
        const QString saleNumber = f.state.lastReceiptNumber();

        HistoryPageState history;
        history.setDatabase(&f.database);
        history.setProperty("productSearch", QStringLiteral("brea"));
        runTask(history.searchAsync());
        const auto rows = history.sales()->rows<SaleHistoryRow>();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.front().receiptNumber, saleNumber);
        QCOMPARE(rows.front().totalText, QStringLiteral("UGX 5,500"));
        QCOMPARE(rows.front().syncText, QString::fromLatin1(HistoryPageState::waitingText));

        runTask(history.selectAsync(rows.front().saleId));
        QVERIFY(history.selectedIsSale());
        QVERIFY(history.canReturn());
        QVERIFY(!history.receipt()->image().isNull());
        history.startReturn();
        QVERIFY(!history.canConfirmReturn()); // nothing chosen yet
        history.setReturnQuantity(0, 5);      // more than sold: kept to what is left
        QCOMPARE(history.selectedLines()->rows<SaleHistoryLine>().front().returning, 3.0);
        history.setReturnQuantity(0, 2);
        history.setRefundToOriginal(false);
        QCOMPARE(history.refundText(), QStringLiteral("Refund UGX 2,000: Cash UGX 2,000"));
        QVERIFY(history.canConfirmReturn());
        runTask(history.confirmReturnAsync());

        QCOMPARE(f.stored("a")["stock_quantity"], 9.0); // 10 - 3 + 2
        const auto returns = f.query("SELECT operation_type, payload_json FROM outbox "
                                     "WHERE operation_type = 'sale.return'");
        QCOMPARE(returns.size(), size_t(1));
        const Json payload = Json::parse(returns.front()["payload_json"].get<std::string>());
        QCOMPARE(payload["refund_total"], 2000.0);
        QCOMPARE(payload["payments"][0]["method"], "cash");
        QCOMPARE(f.query("SELECT total FROM sale_journal WHERE kind = 'return'").front()["total"],
                 -2000.0);

        // The sale again: one apple and the bread left; the list shows both entries.
        QVERIFY(history.selectedIsSale());
        const auto lines = history.selectedLines()->rows<SaleHistoryLine>();
        QCOMPARE(lines.at(0).leftToReturn, 1.0);
        QCOMPARE(lines.at(1).leftToReturn, 1.0);
        QCOMPARE(history.sales()->count(), 1); // the product search still stands
        history.setProperty("productSearch", QString());
        runTask(history.searchAsync());
        QCOMPARE(history.sales()->count(), 2);
        QVERIFY(history.sales()->rows<SaleHistoryRow>().front().isReturn);

        // Everything else back: nothing more to return.
        history.startReturn();
        history.setReturnQuantity(0, 1);
        history.setReturnQuantity(1, 1);
        runTask(history.confirmReturnAsync());
        QVERIFY(!history.canReturn());
        QCOMPARE(f.query("SELECT SUM(total) AS net FROM sale_journal").front()["net"], 0.0);
    }
};

OSTREL_TEST_MAIN(TestHistoryPageState)
#include "tst_history_page_state.moc"
