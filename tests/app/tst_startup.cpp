// Start-up steps: a step that fails is reported on the error output and ends the start; it never
// leaves the program waiting (main() stops with a non-zero status then).
#include "app/startup_step.h"
#include "test_program.h"

#include <QTimer>
#include <QtTest>
#include <qcoro/qcorotimer.h>
#include <stdexcept>

namespace {
QCoro::Task<void> step(bool waitFirst, bool fail) {
    if (waitFirst) {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(50);
        co_await timer;
    }
    if (fail) {
        throw std::runtime_error("SQLite could not open a database: out of memory");
    }
}
} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void failedStepIsReported_data() {
        QTest::addColumn<bool>("waitFirst");
        QTest::newRow("fails at once") << false;
        QTest::newRow("fails after waiting") << true;
    }

    void failedStepIsReported() {
        QFETCH(bool, waitFirst);
        QTest::ignoreMessage(QtCriticalMsg, "Ostrel Retail could not start: SQLite could not "
                                            "open a database: out of memory");
        QVERIFY(!runStartupStep(step(waitFirst, true)));
    }

    void stepThatSucceeds() {
        QVERIFY(runStartupStep(step(true, false)));
        QVERIFY(runStartupStep(step(false, false)));
    }
};

OSTREL_TEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
