/*
 * Reads, writes and removes named secrets through QtKeychain jobs as coroutines. Each operation
 * sets up a job on the heap, hands it to runJob(), which starts it, waits for it and takes care of
 * its deletion, and then turns the error code into a result or a TokenStoreError.
 */
#include "keychain_token_store.h"

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

namespace {

// Runs a keychain job to its end. A job can hang (a keyring waiting for a password prompt that
// nobody sees), so a watchdog turns that into a failure; the job is then left to finish and delete
// itself.
template <typename JobT>
QCoro::Task<QKeychain::Error> runJob(JobT* job, std::chrono::milliseconds watchdog,
                                     QString* errorText) {
    // Without this the job would delete itself after finishing, while its error and text are still
    // to be read.
    job->setAutoDelete(false);
    job->start();
    const auto finished = co_await qCoro(job, &QKeychain::Job::finished, watchdog);
    if (!finished) {
        // The caller gets OtherError and must not touch the job again, which deletes itself if it
        // finishes after all.
        QObject::connect(job, &QKeychain::Job::finished, job, &QObject::deleteLater);
        *errorText = QStringLiteral("the secret service did not answer");
        co_return QKeychain::OtherError;
    }
    const QKeychain::Error error = job->error();
    *errorText = job->errorString();
    // Deletion waits for the event loop, so read() can still take the text from the job right
    // after runJob() returns.
    job->deleteLater();
    co_return error;
}

[[noreturn]] void fail(const QString& what, const QString& detail) {
    throw TokenStoreError(QStringLiteral("The secure token store is unavailable (%1): %2")
                              .arg(what, detail)
                              .toStdString());
}

} // namespace

KeychainTokenStore::KeychainTokenStore(QString service, std::chrono::milliseconds watchdog)
    : m_service(std::move(service)), m_watchdog(watchdog) {}

QCoro::Task<std::optional<QString>> KeychainTokenStore::read(QString name) {
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    // Makes the job fail rather than fall back to unencrypted storage. Each of the three
    // operations has to set it.
    job->setInsecureFallback(false);
    job->setKey(name);
    QString errorText;
    const QKeychain::Error error = co_await runJob(job, m_watchdog, &errorText);
    // A name that was never stored is an ordinary answer, kept apart from a store that fails.
    if (error == QKeychain::EntryNotFound) {
        co_return std::nullopt;
    }
    if (error != QKeychain::NoError) {
        fail(QStringLiteral("read"), errorText);
    }
    co_return job->textData();
}

QCoro::Task<void> KeychainTokenStore::write(QString name, QString value) {
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setInsecureFallback(false);
    job->setKey(name);
    job->setTextData(value);
    QString errorText;
    if (co_await runJob(job, m_watchdog, &errorText) != QKeychain::NoError) {
        fail(QStringLiteral("write"), errorText);
    }
}

QCoro::Task<void> KeychainTokenStore::remove(QString name) {
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setInsecureFallback(false);
    job->setKey(name);
    QString errorText;
    const QKeychain::Error error = co_await runJob(job, m_watchdog, &errorText);
    // A missing entry is already the wanted end state, so removing twice succeeds.
    if (error != QKeychain::NoError && error != QKeychain::EntryNotFound) {
        fail(QStringLiteral("remove"), errorText);
    }
}
