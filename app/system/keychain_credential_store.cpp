/*
 * Reads, writes and removes entries in the system's credential store through QtKeychain jobs. Each
 * operation creates a job, awaits it in runJob(), turns its error into a CredentialReply and then
 * hands the job to deleteLater(). The awaiting coroutine needs a running event loop, since both
 * the start of the job and its deletion come from there.
 */
#include "system/keychain_credential_store.h"

#include <QCoro/QCoroSignal>

#include <QLoggingCategory>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <utility>

namespace tw {

Q_LOGGING_CATEGORY(lcKeychain, "tw.credentials.keychain")

namespace {

// Runs a job to its end. The job is started from the event loop, after this
// coroutine waits for the signal, so a job that finishes at once is not missed;
// it is deleted later because its finished signal is still being delivered.
[[nodiscard]] QCoro::Task<void> runJob(QKeychain::Job *job) {
    // QtKeychain jobs delete themselves after finishing by default; here the caller still reads
    // the error and the text after the wait, so it keeps ownership and must delete the job itself.
    job->setAutoDelete(false);
    QTimer::singleShot(0, job, [job] { job->start(); });
    auto finishedSignal = qCoro(job, &QKeychain::Job::finished);
    co_await finishedSignal;
}

CredentialReply failed(const char *operation, const QString &key, const QKeychain::Job &job) {
    // Some errors may come without a text; the numeric code stands in, so a failed reply has
    // something to show.
    const QString error = job.errorString().isEmpty()
                              ? QStringLiteral("credential store error %1").arg(int(job.error()))
                              : job.errorString();
    qCWarning(lcKeychain).noquote()
        << "Credential" << operation << "of" << key << "failed:" << error;
    return CredentialReply{false, std::nullopt, error};
}

} // namespace

KeychainCredentialStore::KeychainCredentialStore(QString service)
    : m_service(std::move(service)) {}

QCoro::Task<CredentialReply> KeychainCredentialStore::read(QString key) {
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    auto runningJob = runJob(job);
    co_await runningJob;
    // The default reply is ok with no value, so EntryNotFound falls through both branches below
    // and reports a missing entry, not a failure.
    CredentialReply reply;
    if (job->error() == QKeychain::NoError)
        reply.value = job->textData();
    else if (job->error() != QKeychain::EntryNotFound)
        reply = failed("read", key, *job);
    job->deleteLater();
    co_return reply;
}

QCoro::Task<CredentialReply> KeychainCredentialStore::write(QString key, QString value) {
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(value);
    auto runningJob = runJob(job);
    co_await runningJob;
    CredentialReply reply;
    // Unlike read and remove, a write has no error that counts as success.
    if (job->error() != QKeychain::NoError)
        reply = failed("write", key, *job);
    job->deleteLater();
    co_return reply;
}

QCoro::Task<CredentialReply> KeychainCredentialStore::remove(QString key) {
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    auto runningJob = runJob(job);
    co_await runningJob;
    CredentialReply reply;
    // An entry that is already absent is the state the caller asked for, so EntryNotFound leaves
    // the reply ok.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        reply = failed("remove", key, *job);
    job->deleteLater();
    co_return reply;
}

} // namespace tw
