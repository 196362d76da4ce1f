#include "alerts/keychainstore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <memory>

#include <qt6keychain/keychain.h>

namespace marovia::alerts {
namespace {

// Runs the job to its end and hands it back; raises SecretStoreError when the keyring
// does not answer in time (the job then deletes itself whenever it ends) or fails.
// EntryNotFound is left for the caller.
template <typename Job> std::unique_ptr<Job> runJob(std::unique_ptr<Job> job, int waitLimitMs)
{
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    auto finished = std::make_shared<bool>(false);
    QObject::connect(job.get(), &QKeychain::Job::finished, job.get(), [finished] { *finished = true; });
    job->start();
    const QDeadlineTimer limit(waitLimitMs);
    QTimer wake;
    wake.start(20);
    while (!*finished && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (!*finished) {
        job.release()->setAutoDelete(true);
        throw SecretStoreError("the keyring did not answer");
    }
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw SecretStoreError(job->errorString().toStdString());
    return job;
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service, int waitLimitMs)
    : service_(std::move(service))
    , waitLimitMs_(waitLimitMs)
{
}

std::optional<QString> KeychainSecretStore::read(const QString& name)
{
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(service_);
    job->setKey(name);
    job = runJob(std::move(job), waitLimitMs_);
    if (job->error() == QKeychain::EntryNotFound)
        return std::nullopt;
    return job->textData();
}

void KeychainSecretStore::write(const QString& name, const QString& value)
{
    auto job = std::make_unique<QKeychain::WritePasswordJob>(service_);
    job->setKey(name);
    job->setTextData(value);
    runJob(std::move(job), waitLimitMs_);
}

void KeychainSecretStore::remove(const QString& name)
{
    auto job = std::make_unique<QKeychain::DeletePasswordJob>(service_);
    job->setKey(name);
    runJob(std::move(job), waitLimitMs_);
}

} // namespace marovia::alerts
