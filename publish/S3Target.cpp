#include "S3Target.h"

#include "CurlTransfer.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace {

QString region(const PublishSettings& settings) {
    return settings.s3Region.isEmpty() ? QStringLiteral("us-east-1") : settings.s3Region;
}

// The store's error code in its answer ("<Code>SignatureDoesNotMatch</Code>").
QString errorCode(const QByteArray& answer) {
    static const QRegularExpression code(QStringLiteral("<Code>([A-Za-z]+)</Code>"));
    return code.match(QString::fromUtf8(answer)).captured(1);
}

UploadResult storeFailure(const QString& code, const UploadResult& byStatus) {
    const auto hard = [](const char* reason) { return UploadResult{false, true, reason, {}}; };
    if (code == QLatin1String("InvalidAccessKeyId"))
        return hard("Den Zugangsschlüssel kennt der Speicher nicht");
    if (code == QLatin1String("SignatureDoesNotMatch"))
        return hard("Anmeldung abgelehnt (Geheimschlüssel falsch)");
    if (code == QLatin1String("NoSuchBucket"))
        return hard("Den Bucket gibt es nicht");
    if (code == QLatin1String("AccessDenied"))
        return hard("Der Speicher verweigert das Schreiben in den Bucket");
    if (code == QLatin1String("AuthorizationHeaderMalformed"))
        return hard("Die Region passt nicht zum Bucket");
    if (code == QLatin1String("RequestTimeTooSkewed"))
        return hard("Die Uhr dieses Rechners geht falsch (der Speicher lehnt die Anmeldung ab)");
    return byStatus;
}

} // namespace

S3Target::S3Target(PublishSettings settings, const std::atomic<bool>* cancel)
    : m_settings(std::move(settings))
    , m_cancel(cancel) {}

QUrl S3Target::objectUrl(const QString& name) const {
    const QString bucket = m_settings.address.host();
    QString key = m_settings.address.path();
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
    QUrl url(m_settings.s3Endpoint);
    QString path = url.path();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    url.setPath(path + bucket + QLatin1Char('/') + key);
    return url;
}

UploadResult S3Target::upload(const PublishedFile& file) const {
    const QUrl url = objectUrl(file.name);
    if (url.scheme() != QLatin1String("https") &&
        !(url.scheme() == QLatin1String("http") && m_settings.plainAllowed))
        return {false, true, QStringLiteral("Unverschlüsselt (http) nur, wenn es erlaubt ist"), {}};
    CurlTransfer put(url.toEncoded(QUrl::RemoveUserInfo), m_settings, m_cancel);
    const QByteArray signing = "aws:amz:" + region(m_settings).toUtf8() + ":s3";
    curl_easy_setopt(put.handle(), CURLOPT_AWS_SIGV4, signing.constData());
    put.setBody(file.bytes);
    put.addHeader("Content-Type: " + file.contentType);
    put.addHeader("Cache-Control: " + file.cacheControl);
    put.addHeader("x-amz-content-sha256: " +
                  QCryptographicHash::hash(file.bytes, QCryptographicHash::Sha256).toHex());
    put.addHeader("Expect:");
    const UploadResult r = put.perform();
    return r.ok || put.code() != CURLE_OK ? r : storeFailure(errorCode(put.answer()), r);
}
