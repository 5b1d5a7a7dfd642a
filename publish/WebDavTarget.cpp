#include "WebDavTarget.h"

#include "CurlTransfer.h"
#include "TemporaryName.h"

UploadResult WebDavTarget::upload(const PublishedFile& file) const {
    const QUrl folder = this->folder();
    if (folder.scheme() != QLatin1String("https") &&
        !(folder.scheme() == QLatin1String("http") && m_settings.plainAllowed))
        return {false, true, QStringLiteral("Unverschlüsselt (http) nur, wenn es erlaubt ist"), {}};
    const bool encrypted = folder.scheme() == QLatin1String("https");
    const QUrl target = folder.resolved(QUrl(file.name));
    const QUrl temporary = folder.resolved(QUrl(temporaryName(file.name)));
    const auto request = [&](const QUrl& url, const char* method) {
        auto request = transfer(url);
        // Over TLS the login goes with the first request; in the clear only
        // as a digest, where the server offers one.
        request->set(CURLOPT_HTTPAUTH,
                     encrypted ? CURLAUTH_BASIC : CURLAUTH_BASIC | CURLAUTH_DIGEST);
        request->set(CURLOPT_CUSTOMREQUEST, method);
        return request;
    };
    auto put = request(temporary, "PUT");
    put->setBody(file.bytes);
    put->addHeader("Content-Type: " + file.contentType);
    put->addHeader("Cache-Control: " + file.cacheControl);
    put->addHeader("Expect:");
    if (const UploadResult r = put->perform(); !r.ok)
        return r;
    // The new file takes the old one's place at once: a reader gets the one or the other.
    auto move = request(temporary, "MOVE");
    move->addHeader("Destination: " + target.toEncoded(QUrl::RemoveUserInfo));
    move->addHeader("Overwrite: T");
    const UploadResult moved = move->perform();
    if (!moved.ok) // no temporary file left behind, if it can be helped
        request(temporary, "DELETE")->perform();
    return moved;
}
