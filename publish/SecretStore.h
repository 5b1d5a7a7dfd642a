#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

// Passwords and secret keys for publishing, kept in the system's credential
// store (the Windows Credential Manager, the desktop's Secret Service on
// Linux) through QtKeychain; never in the settings file. Where the system has
// none, a secret is kept only while the program runs. The store answers
// later: each call hands its answer to `done` in the caller's thread.
class SecretStore : public QObject {
public:
    using QObject::QObject;

    // The secret stored for `account`; none when there is none or no store.
    void read(const QString& account, std::function<void(std::optional<QString>)> done);
    // The same, and where there is none, the one under `former` (a name used
    // before), which is then kept under `account` too.
    void read(const QString& account, const QString& former,
              std::function<void(std::optional<QString>)> done) {
        read(account, [this, account, former, done](std::optional<QString> secret) {
            if (secret || former == account)
                return done(secret);
            read(former, [this, account, done](std::optional<QString> old) {
                if (old)
                    write(account, *old);
                done(old);
            });
        });
    }
    // Keeps the secret, in the system's store where it takes it, and for this run.
    void write(const QString& account, const QString& secret);

private:
    QHash<QString, QString> m_thisRun; // read or written once, asked again of nobody
};
