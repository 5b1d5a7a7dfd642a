// The Windows Credential Manager, through its own four calls: the same store
// QtKeychain uses on Windows, whose source the build of the Windows program
// cannot fetch.
#include "SecretStore.h"

// windows.h first: wincred.h builds on its types.
#include <windows.h>

#include <wincred.h>

namespace {

std::wstring targetName(const QString& account) {
    return (QStringLiteral("Talfix/") + account).toStdWString();
}

} // namespace

void SecretStore::read(const QString& account, std::function<void(std::optional<QString>)> done) {
    if (const auto kept = m_thisRun.constFind(account); kept != m_thisRun.cend()) {
        done(*kept);
        return;
    }
    PCREDENTIALW credential = nullptr;
    if (!CredReadW(targetName(account).c_str(), CRED_TYPE_GENERIC, 0, &credential)) {
        done(std::nullopt);
        return;
    }
    const QString secret = QString::fromUtf8(
        reinterpret_cast<const char*>(credential->CredentialBlob), credential->CredentialBlobSize);
    CredFree(credential);
    m_thisRun.insert(account, secret);
    done(secret);
}

void SecretStore::write(const QString& account, const QString& secret) {
    m_thisRun.insert(account, secret);
    std::wstring target = targetName(account);
    QByteArray blob = secret.toUtf8();
    CREDENTIALW credential = {};
    credential.Type = CRED_TYPE_GENERIC;
    credential.TargetName = target.data();
    credential.CredentialBlobSize = DWORD(blob.size());
    credential.CredentialBlob = reinterpret_cast<LPBYTE>(blob.data());
    credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
    CredWriteW(&credential, 0); // where it fails, the secret is kept for this run only
}
