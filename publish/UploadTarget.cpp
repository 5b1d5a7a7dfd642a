/*
 * Picks the kind of upload target by the address's scheme and gives the targets their common
 * helpers: the address as a folder, and a transfer carrying settings and stop control. An address
 * that cannot be used still yields a target, so the caller learns of it through the ordinary
 * upload result. The rest forms the address to show and the names secrets are stored under.
 */
#include "UploadTarget.h"

#include "CurlTransfer.h"
#include "FtpTarget.h"
#include "S3Target.h"
#include "SftpTarget.h"
#include "WebDavTarget.h"

namespace {

// An address the program cannot publish to: every upload says why.
class Unusable : public UploadTarget {
public:
    explicit Unusable(QString reason)
        : UploadTarget({})
        , m_reason(std::move(reason)) {}
    // Hard, since the same address would fail again.
    UploadResult upload(const PublishedFile&) const override { return {false, true, m_reason, {}}; }

private:
    QString m_reason;
};

} // namespace

UploadTarget::~UploadTarget() = default;

QUrl UploadTarget::folder() const {
    QUrl folder = m_settings.address;
    // Without the slash, resolving "x" against "/a/b" would give "/a/x" instead of "/a/b/x".
    if (!folder.path().endsWith(QLatin1Char('/')))
        folder.setPath(folder.path() + QLatin1Char('/'));
    return folder;
}

std::unique_ptr<CurlTransfer> UploadTarget::transfer(const QUrl& url) const {
    return std::make_unique<CurlTransfer>(url.toEncoded(QUrl::RemoveUserInfo), m_settings,
                                          m_control);
}

std::unique_ptr<UploadTarget> makeUploadTarget(const PublishSettings& settings,
                                               const TransferControl& control) {
    const QUrl& a = settings.address;
    const QString scheme = a.scheme().toLower();
    // For s3 the host is the bucket, so an address without a bucket ends here too.
    if (!a.isValid() || a.host().isEmpty())
        return std::make_unique<Unusable>(
            QStringLiteral("Die Adresse „%1“ ist unvollständig").arg(shownAddress(a)));
    if (scheme == QLatin1String("https") || scheme == QLatin1String("http"))
        return std::make_unique<WebDavTarget>(settings, control);
    if (scheme == QLatin1String("sftp"))
        return std::make_unique<SftpTarget>(settings, control);
    if (scheme == QLatin1String("ftps") || scheme == QLatin1String("ftp"))
        return std::make_unique<FtpTarget>(settings, control);
    if (scheme == QLatin1String("s3"))
        return std::make_unique<S3Target>(settings, control);
    return std::make_unique<Unusable>(
        QStringLiteral("Adressen mit „%1:“ kann das Programm nicht beschreiben (https, sftp, "
                       "ftps, ftp oder s3)")
            .arg(a.scheme()));
}

QString shownAddress(const QUrl& address) {
    return address.toString(QUrl::RemovePassword);
}

QString secretAccount(const PublishSettings& settings) {
    // QUrl gives -1 where the address names no port; both names are then equal, and
    // SecretStore::read skips the second lookup. An explicit port 22 still adds ":22".
    const int port = settings.address.port();
    return port < 0 ? formerSecretAccount(settings)
                    : formerSecretAccount(settings) + QLatin1Char(':') + QString::number(port);
}

// Stored secrets are found by this exact text, so changing it would lose them. The path is not
// part of it: two folders under one login share a secret.
QString formerSecretAccount(const PublishSettings& settings) {
    return QStringLiteral("Veröffentlichen %1://%2@%3")
        .arg(settings.address.scheme(), settings.user, settings.address.host());
}
