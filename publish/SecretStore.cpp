/*
 * Fetches and stores secrets through asynchronous keychain jobs, with a table of this run's
 * secrets in front. An account in the table is answered before read() returns, any other once its
 * job has finished, so callers must cope with both.
 */
#include "SecretStore.h"

#include <qt6keychain/keychain.h>

namespace {

const QString kService = QStringLiteral("Talfix");

} // namespace

void SecretStore::read(const QString& account, std::function<void(std::optional<QString>)> done) {
    if (const auto kept = m_thisRun.constFind(account); kept != m_thisRun.cend()) {
        done(*kept);
        return;
    }
    auto* job = new QKeychain::ReadPasswordJob(kService, this);
    job->setKey(account);
    connect(job, &QKeychain::Job::finished, this,
            [this, account, done = std::move(done)](QKeychain::Job* j) {
                auto* read = static_cast<QKeychain::ReadPasswordJob*>(j);
                // A failure is not remembered, so the next read asks the store again.
                if (read->error() != QKeychain::NoError)
                    return done(std::nullopt);
                m_thisRun.insert(account, read->textData());
                done(read->textData());
            });
    job->start();
}

void SecretStore::write(const QString& account, const QString& secret) {
    // Entered before the job starts, so a read straight afterwards already gets the new secret.
    m_thisRun.insert(account, secret);
    auto* job = new QKeychain::WritePasswordJob(kService, this);
    job->setKey(account);
    job->setTextData(secret);
    job->start(); // where the system has no store, the secret is kept for this run only
}
