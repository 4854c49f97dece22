// Which sales count as today's and how a receipt's time reads, on a machine at UTC and on one at
// UTC+3: CTest runs this program once with TZ=UTC and once with TZ=Africa/Kampala.
#include "features/dashboard/dashboard_figures.h"
#include "test_program.h"

#include <QtTest>

using Json = nlohmann::ordered_json;

namespace {

// The zone this run is in: 0 for UTC, 3 for UTC+3; anything else is a set-up fault.
int zoneHours() {
    // offsetFromUtc() counts seconds east of UTC, so UTC+3 gives 10800 / 3600 = 3. The offset is
    // taken on the day most rows use, since a zone with summer time has no single offset for the
    // whole year.
    return QDateTime(QDate(2026, 5, 1), QTime(12, 0)).offsetFromUtc() / 3600;
}

// A null createdAt leaves the key out of the record, while a null method stays in it as a JSON
// null, so the two arguments produce different kinds of absent value.
Json sale(const Json& createdAt, const Json& method) {
    Json sale = {{"receipt_number", "R000001"}, {"total", 1500.0}, {"payment_method", method}};
    if (!createdAt.is_null()) {
        sale["created_at"] = createdAt;
    }
    return sale;
}

} // namespace

class TestDashboardToday : public QObject {
    Q_OBJECT
private slots:
    // When initTestCase() fails, Qt Test runs none of the test functions. Without this stop, a run
    // at UTC+1 would be checked against the UTC columns, because todayAndSubtitle() uses the other
    // pair only when the offset is exactly 3.
    void initTestCase() {
        const int hours = zoneHours();
        if (hours != 0 && hours != 3) {
            QFAIL(
                qPrintable(QStringLiteral("run with TZ=UTC or a UTC+3 zone, not an offset of %1 h")
                               .arg(hours)));
        }
    }

    // A row holds the expected results for both zones, so the two runs share one table and
    // todayAndSubtitle() picks the pair of columns that fits its run.
    void todayAndSubtitle_data() {
        QTest::addColumn<QString>("createdAt"); // "<missing>" leaves the key out
        QTest::addColumn<QString>("method");    // "<null>" for a null method
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("todayAtUtc");
        QTest::addColumn<QString>("subtitleAtUtc");
        QTest::addColumn<bool>("todayAtPlus3");
        QTest::addColumn<QString>("subtitleAtPlus3");

        const QDate may1(2026, 5, 1);
        const QDate may2(2026, 5, 2);
        // 22:30 UTC is 01:30 on 2 May at UTC+3, so the sale belongs to 1 May in one zone and to 2
        // May in the other. The next row asks about 2 May and expects the opposite answers.
        QTest::newRow("22:30 UTC on 1 May, asked on 1 May")
            << "2026-05-01T22:30:00Z"
            << "cash" << may1 << true << "22:30 · cash" << false << "01:30 · cash";
        QTest::newRow("22:30 UTC on 1 May, asked on 2 May")
            << "2026-05-01T22:30:00Z"
            << "cash" << may2 << false << "22:30 · cash" << true << "01:30 · cash";
        // The fraction of a second must neither stop the parsing nor show in the time. At UTC+3
        // this is 00:15 on 2 May, just past midnight.
        QTest::newRow("microseconds, zone Z")
            << "2026-05-01T21:15:00.123456Z"
            << "card" << may1 << true << "21:15 · card" << false << "00:15 · card";
        // 23:30 at +03:00 is 20:30 UTC, which is still 1 May in both zones; only the clock time
        // shown differs.
        QTest::newRow("offset +03:00")
            << "2026-05-01T23:30:00+03:00"
            << "cash" << may1 << true << "20:30 · cash" << true << "23:30 · cash";
        // With no zone in the text the time is taken as it stands, so both runs expect the same
        // day and the same subtitle. Reading it as UTC would move it to 02:30 on 2 May at UTC+3.
        QTest::newRow("no zone is local time, late")
            << "2026-05-01T23:30:00"
            << "cash" << may1 << true << "23:30 · cash" << true << "23:30 · cash";
        QTest::newRow("no zone is local time, next day")
            << "2026-05-02T00:10:00"
            << "cash" << may1 << false << "00:10 · cash" << false << "00:10 · cash";
        QTest::newRow("null method")
            << "2026-05-01T10:00:00Z"
            << "<null>" << may1 << true << "10:00 · Payment" << true << "13:00 · Payment";
        // Without a time the sale belongs to no day, and the subtitle is the method alone, with no
        // leading separator.
        QTest::newRow("missing created_at") << "<missing>"
                                            << "cash" << may1 << false << "cash" << false << "cash";
        QTest::newRow("missing created_at, null method")
            << "<missing>"
            << "<null>" << may1 << false << "Payment" << false << "Payment";
        QTest::newRow("unparsable created_at")
            << "yesterday"
            << "mobile_money" << may1 << false << "mobile_money" << false << "mobile_money";
        // The text has the right form but 30 February does not exist. It has to be treated like an
        // unparsable time and not roll over into March.
        QTest::newRow("impossible date") << "2026-02-30T10:00:00Z"
                                         << "cash" << may1 << false << "cash" << false << "cash";
    }

    void todayAndSubtitle() {
        QFETCH(QString, createdAt);
        QFETCH(QString, method);
        QFETCH(QDate, day);
        QFETCH(bool, todayAtUtc);
        QFETCH(QString, subtitleAtUtc);
        QFETCH(bool, todayAtPlus3);
        QFETCH(QString, subtitleAtPlus3);
        const bool plus3 = zoneHours() == 3;

        // The markers stand in for null because the columns hold plain strings. They become JSON
        // nulls here, and sale() then drops the created_at key.
        const Json stamp =
            createdAt == QLatin1String("<missing>") ? Json(nullptr) : Json(createdAt.toStdString());
        const Json payment =
            method == QLatin1String("<null>") ? Json(nullptr) : Json(method.toStdString());
        const Json one = sale(stamp, payment);

        const dashboard::SalesOfTheDay today = dashboard::salesOn(Json::array({one}), day);
        // The list holds a single sale, so the count is 1 when it falls on the day asked about and
        // 0 when it does not.
        QCOMPARE(today.count, (plus3 ? todayAtPlus3 : todayAtUtc) ? 1 : 0);
        QCOMPARE(dashboard::receiptLine(one).subtitle, plus3 ? subtitleAtPlus3 : subtitleAtUtc);
    }

    // Today's total adds the totals of today's sales only; a total that is missing or not a number
    // counts as 0 and shows as the money text of 0.
    void todaysTotal() {
        // The times carry no zone, so they are local and the expected figures hold in both runs.
        const Json sales = Json::parse(R"([
            {"created_at": "2026-05-01T09:00:00", "total": 12000.5, "receipt_number": null},
            {"created_at": "2026-05-01T10:00:00", "total": 3000},
            {"created_at": "2026-05-01T11:00:00"},
            {"created_at": "2026-05-01T12:00:00", "total": "999"},
            {"created_at": "2026-04-30T12:00:00", "total": 50000},
            {"total": 70000}
        ])");
        const dashboard::SalesOfTheDay today = dashboard::salesOn(sales, QDate(2026, 5, 1));
        // The first four sales are on 1 May and count even when their total is unusable. The fifth
        // is a day earlier and the sixth has no time. The sum is 12000.5 + 3000 + 0 + 0 = 15000.5.
        QCOMPARE(today.count, 4);
        QCOMPARE(today.total, 15000.5);
        QCOMPARE(dashboard::receiptLine(sales[0]).title, QStringLiteral("Receipt"));
        // Only the text is rounded, with the half going up: 12000.5 shows as 12,001 while the
        // day's total above keeps its .5.
        QCOMPARE(dashboard::receiptLine(sales[0]).amount, QStringLiteral("UGX 12,001"));
        // The total is the string "999", which is not converted to a number even though it looks
        // like one.
        QCOMPARE(dashboard::receiptLine(sales[3]).amount, QStringLiteral("UGX 0"));
    }
};

OSTREL_TEST_GUILESS_MAIN(TestDashboardToday)
#include "tst_dashboard_today.moc"
