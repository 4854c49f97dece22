#pragma once

#include "print_outcome.h"
#include "printer_profile.h"
#include "receipt_document.h"

#include <QByteArray>
#include <QFuture>
#include <QPromise>
#include <QThread>
#include <memory>

// A way to a printer. A job runs on a thread of its own and its outcome arrives through the
// future, so the caller's (interface) thread never waits on a printer; every step of the job is
// bounded by the connection's time-outs.
class PrinterConnection {
public:
    virtual ~PrinterConnection() = default;
    virtual QFuture<PrintOutcome> print(const receipt::Document& document,
                                        const PrinterProfile& profile) = 0;
};

// A connection that carries ESC/POS bytes (network, device file, serial port, spooler in raw mode).
class RawPrinterConnection : public PrinterConnection {
public:
    QFuture<PrintOutcome> print(const receipt::Document& document,
                                const PrinterProfile& profile) override;
    // Sends bytes already encoded (a test page, a drawer pulse alone).
    virtual QFuture<PrintOutcome> send(QByteArray job) = 0;
};

// Runs `job` (returning a PrintOutcome) on a new thread; the thread object goes away when done.
template <typename Job> QFuture<PrintOutcome> runOnPrintThread(Job job) {
    auto promise = std::make_shared<QPromise<PrintOutcome>>();
    QFuture<PrintOutcome> future = promise->future();
    promise->start();
    QThread* thread = QThread::create([promise, job = std::move(job)]() mutable {
        promise->addResult(job());
        promise->finish();
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    return future;
}
