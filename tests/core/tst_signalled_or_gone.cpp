// Waiting for an object's signal or its end: the value taken when the signal comes survives the
// object, and an object destroyed before signalling ends the wait with nothing.
#include "core/signalled_or_gone.h"
#include "run_task.h"
#include "test_program.h"

#include <QTimer>
#include <QtTest>

class TestSignalledOrGone : public QObject {
    Q_OBJECT
private slots:
    void takesTheValueWhenSignalled() {
        auto* timer = new QTimer;
        timer->setObjectName(QStringLiteral("closed with this"));
        timer->setSingleShot(true);
        // Destroyed right after it signals: the value was taken while it still existed.
        connect(timer, &QTimer::timeout, timer, &QObject::deleteLater);
        timer->start(10);
        const std::optional<QString> taken = runTask(
            signalledOrGone(timer, &QTimer::timeout, [timer] { return timer->objectName(); }));
        QCOMPARE(taken, std::optional<QString>(QStringLiteral("closed with this")));
    }

    void endsWithNothingWhenDestroyedFirst() {
        auto* timer = new QTimer;
        QTimer::singleShot(10, timer, &QObject::deleteLater);
        QCOMPARE(runTask(signalledOrGone(timer, &QTimer::timeout, [] { return 1; })), std::nullopt);

        auto* other = new QTimer;
        QTimer::singleShot(10, other, &QObject::deleteLater);
        QVERIFY(!runTask(signalledOrGone(other, &QTimer::timeout)));
    }
};

OSTREL_TEST_MAIN(TestSignalledOrGone)
#include "tst_signalled_or_gone.moc"
