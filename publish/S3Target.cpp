/*
 * Puts a published file into a bucket as one signed HTTP PUT. The upload works out the object's
 * address from the settings, refuses plain http unless it is allowed, then hands body, headers and
 * signing scope to libcurl. When the store refuses, the error code in its answer is looked up and
 * becomes a hard failure with a German reason; a code the table lacks leaves the transfer's own
 * result standing.
 */
#include "S3Target.h"

#include "CurlTransfer.h"

#include <QCryptographicHash>
#include <QHash>
#include <QRegularExpression>

namespace {

// Host name and signature both take the region from here, so the two cannot disagree.
QString region(const PublishSettings& settings) {
    return settings.s3Region.isEmpty() ? QStringLiteral("us-east-1") : settings.s3Region;
}

// The store's error code in its answer ("<Code>SignatureDoesNotMatch</Code>").
QString errorCode(const QByteArray& answer) {
    static const QRegularExpression code(QStringLiteral("<Code>([A-Za-z]+)</Code>"));
    // Without a match this is an empty string, which the table in storeFailure does not hold.
    return code.match(QString::fromUtf8(answer)).captured(1);
}

// The store's refusals only a change of the settings mends.
UploadResult storeFailure(const QString& code, const UploadResult& byStatus) {
    static const QHash<QString, const char*> reasons = {
        {"InvalidAccessKeyId", "Den Zugangsschlüssel kennt der Speicher nicht"},
        {"SignatureDoesNotMatch", "Anmeldung abgelehnt (Geheimschlüssel falsch)"},
        {"NoSuchBucket", "Den Bucket gibt es nicht"},
        {"AccessDenied", "Der Speicher verweigert das Schreiben in den Bucket"},
        {"AuthorizationHeaderMalformed", "Die Region passt nicht zum Bucket"},
        {"XMinioStorageFull", "Auf dem Server ist kein Platz mehr"},
        {"QuotaExceeded", "Auf dem Server ist kein Platz mehr"},
        {"RequestTimeTooSkewed",
         "Die Uhr dieses Rechners geht falsch (der Speicher lehnt die Anmeldung ab)"}};
    const auto reason = reasons.constFind(code);
    return reason == reasons.cend() ? byStatus
                                    : UploadResult{false, true, QString::fromUtf8(*reason), {}};
}

} // namespace

QUrl S3Target::objectUrl(const QString& name) const {
    const QString bucket = m_settings.address.host();
    QString key = m_settings.address.path();
    // A path "/cup/day1" and the name "live.js" give the key "cup/day1/live.js"; an empty path
    // gives just "live.js".
    while (key.startsWith(QLatin1Char('/')))
        key.remove(0, 1);
    if (!key.isEmpty() && !key.endsWith(QLatin1Char('/')))
        key += QLatin1Char('/');
    key += name;
    if (m_settings.s3Endpoint.isEmpty()) {
        QUrl url;
        url.setScheme(QStringLiteral("https"));
        url.setHost(QStringLiteral("%1.s3.%2.amazonaws.com").arg(bucket, region(m_settings)));
        url.setPath(QLatin1Char('/') + key);
        return url;
    }
    // The endpoint's own path stays in front: "/store" and the bucket "results" give
    // "/store/results/cup/day1/live.js".
    QUrl url(m_settings.s3Endpoint);
    QString path = url.path();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    url.setPath(path + bucket + QLatin1Char('/') + key);
    return url;
}

UploadResult S3Target::upload(const PublishedFile& file) const {
    const QUrl url = objectUrl(file.name);
    // Checked before a transfer exists, so nothing has been sent when this fails.
    if (url.scheme() != QLatin1String("https") &&
        !(url.scheme() == QLatin1String("http") && m_settings.plainAllowed))
        return {false, true, QStringLiteral("Unverschlüsselt (http) nur, wenn es erlaubt ist"), {}};
    const auto put = transfer(url);
    const QByteArray signing = "aws:amz:" + region(m_settings).toUtf8() + ":s3";
    put->set(CURLOPT_AWS_SIGV4, signing.constData());
    put->setBody(file.bytes);
    put->addHeader("Content-Type: " + file.contentType);
    put->addHeader("Cache-Control: " + file.cacheControl);
    // The digest must be of the very bytes given to setBody, or the store refuses the upload.
    put->addHeader("x-amz-content-sha256: " +
                   QCryptographicHash::hash(file.bytes, QCryptographicHash::Sha256).toHex());
    // No "Expect:" to turn off 100-continue: libcurl would sign the empty
    // header without sending it, and the store refuse the signature. Stores
    // answer 100-continue, which AWS does not ask to be signed.
    const UploadResult r = put->perform();
    // The answer is searched for a code only where the exchange itself went through (CURLE_OK) and
    // the store said no; after a broken connection the transfer's own reason stands.
    return r.ok || put->code() != CURLE_OK ? r : storeFailure(errorCode(put->answer()), r);
}
