// A shift's close carried to the real stand-in server: stored once and listed for an
// administrator only; a close the server refuses stays in the outbox ("Waiting to sync") with its
// reason. Turning shifts on is asked of the server: only an administrator may.
#include "json_qtest.h"
#include "shift_fixture.h"
#include "sync_fixture.h"
#include "test_program.h"

#include <QUrlQuery>

using Json = nlohmann::ordered_json;

namespace {

HttpResponse getResponse(ApiClient& api, const QString& path) {
    return runTask(api.client().get(path, QUrlQuery()));
}

int statusOf(ApiClient& api, const QString& path) {
    try {
        return getResponse(api, path).status;
    } catch (const ApiError& error) {
        return error.status().value_or(0);
    }
}

} // namespace

class TestShiftWithServer : public QObject {
    Q_OBJECT

private slots:
    void closeIsStoredOnceAndListedForAnAdministrator() {
        StandInServer server;
        QVERIFY(server.start());
        SyncFixture f(server.baseUrl());
        runTask(f.api.login("cashier", "cashier123"));
        ShiftState state;
        state.setApi(&f.api);
        state.setDatabase(&f.database);
        runTask(state.reloadAsync());

        // A cashier cannot turn shifts on; nothing is stored.
        QCOMPARE(runTask(state.setShiftsRequiredAsync(true)), QString(ShiftState::adminOnlyError));
        QVERIFY(!runTask(shifts::shiftsRequired(f.database)));

        QCOMPARE(runTask(state.openShiftAsync("20000")), QString());
        QCOMPARE(runTask(state.recordMovementAsync(shifts::CashMovement::Kind::PayOut, "1500",
                                                   "Milk for the office")),
                 QString());
        QCOMPARE(runTask(state.closeShiftAsync("18000")), QString());
        const OutboxRow queued = runTask(f.database.outboxRows()).at(0);
        runTask(f.sync.sync());
        QVERIFY2(!f.sync.lastError(), qPrintable(f.sync.lastError().value_or(QString())));
        QVERIFY(runTask(f.database.outboxRows()).empty());
        QVERIFY(!runTask(shifts::currentShift(f.database)));

        QCOMPARE(statusOf(f.api, "/shifts"), 403);
        runTask(f.api.login("admin", "admin123"));
        const Json list = getResponse(f.api, "/shifts").data;
        QCOMPARE(list.size(), std::size_t(1));
        QCOMPARE(list[0]["opened_by"], "cashier");
        QCOMPARE(list[0]["opening_float"].get<double>(), 20000.0);
        QCOMPARE(list[0]["expected_cash"].get<double>(), 18500.0);
        QCOMPARE(list[0]["counted_cash"].get<double>(), 18000.0);
        QCOMPARE(list[0]["difference"].get<double>(), -500.0);
        QCOMPARE(list[0]["figures"]["pay_outs"].get<double>(), 1500.0);

        // The same close pushed again (a retry after a lost reply) is not stored twice.
        const Json push = {{"operations",
                            {{{"operation_id", queued.operationId.toStdString()},
                              {"operation_type", "shift.close"},
                              {"payload", queued.payload}}}}};
        const Json again =
            runTask(f.api.client().post(QStringLiteral("/sync/push"), push)).data["results"][0];
        QCOMPARE(again["status"], "accepted");
        QCOMPARE(again["duplicate"], true);
        QCOMPARE(getResponse(f.api, "/shifts").data.size(), std::size_t(1));

        // An administrator may turn shifts on for this till.
        QCOMPARE(runTask(state.setShiftsRequiredAsync(true)), QString());
        QVERIFY(state.shiftsRequired());
    }

    // A close the server refuses stays queued with the server's reason; nothing is listed.
    void refusedCloseWaitsWithItsReason() {
        StandInServer server;
        QVERIFY(server.start());
        SyncFixture f(server.baseUrl());
        runTask(f.api.login("admin", "admin123"));
        ShiftState state;
        state.setDatabase(&f.database);
        runTask(state.reloadAsync());
        QCOMPARE(runTask(state.openShiftAsync("1000")), QString());
        QCOMPARE(runTask(state.closeShiftAsync("1000")), QString());
        // The queued figures no longer agree with each other.
        DatabaseWorker* worker = runTask(f.database.instance());
        runTask(worker->run([](SqliteConnection& c) {
            c.execute(
                {"UPDATE outbox SET payload_json = json_set(payload_json, '$.difference', 7)", {}});
        }));
        runTask(f.sync.sync());
        const auto outbox = runTask(f.database.outboxRows());
        QCOMPARE(outbox.size(), std::size_t(1));
        QCOMPARE(outbox[0].operationType, QStringLiteral("shift.close"));
        QCOMPARE(outbox[0].attempts, 1);
        QVERIFY2(outbox[0].lastError.value_or(QString()).contains("difference"),
                 qPrintable(outbox[0].lastError.value_or(QString())));
        QCOMPARE(getResponse(f.api, "/shifts").data.size(), std::size_t(0));
    }
};

OSTREL_TEST_MAIN(TestShiftWithServer)
#include "tst_shift_with_server.moc"
