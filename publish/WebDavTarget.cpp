#include "WebDavTarget.h"

#include <QRandomGenerator>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace {

struct Body {
    const QByteArray& bytes;
    qsizetype at = 0;
};

size_t readBody(char* to, size_t size, size_t count, void* from) {
    auto* body = static_cast<Body*>(from);
    const size_t n = std::min(size * count, size_t(body->bytes.size() - body->at));
    memcpy(to, body->bytes.constData() + body->at, n);
    body->at += qsizetype(n);
    return n;
}

size_t ignoreAnswer(char*, size_t size, size_t count, void*) {
    return size * count;
}

// The libcurl failures the operator can do something about, in German;
// those that only a change of the settings mends are hard.
UploadResult curlFailure(CURLcode code) {
    switch (code) {
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return {false, true,
                QStringLiteral("Das Zertifikat des Servers ist nicht vertrauenswürdig")};
    case CURLE_LOGIN_DENIED:
        return {false, true, QStringLiteral("Anmeldung abgelehnt")};
    case CURLE_COULDNT_RESOLVE_HOST:
        return {false, false, QStringLiteral("Server nicht gefunden")};
    case CURLE_OPERATION_TIMEDOUT:
        return {false, false, QStringLiteral("Der Server antwortet nicht")};
    default:
        return {false, false,
                QStringLiteral("Keine Verbindung (%1)")
                    .arg(QString::fromUtf8(curl_easy_strerror(code)))};
    }
}

UploadResult httpFailure(long status) {
    switch (status) {
    case 401:
        return {false, true, QStringLiteral("Anmeldung abgelehnt (Benutzer oder Passwort falsch)")};
    case 403:
        return {false, true, QStringLiteral("Der Server verweigert das Schreiben in den Ordner")};
    case 404:
    case 409:
        return {false, true, QStringLiteral("Den Ordner gibt es auf dem Server nicht")};
    case 405:
    case 501:
        return {
            false, true,
            QStringLiteral("Der Server nimmt in diesem Ordner keine Dateien an (kein WebDAV?)")};
    case 413:
    case 507:
        return {false, true, QStringLiteral("Auf dem Server ist kein Platz mehr")};
    default:
        return {false, false, QStringLiteral("Der Server antwortet mit Fehler %1").arg(status)};
    }
}

using Handle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using Headers = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

} // namespace

WebDavTarget::WebDavTarget(QUrl folder, QString user, QString password, bool plainAllowed,
                           QString caFile)
    : m_folder(std::move(folder))
    , m_user(std::move(user))
    , m_password(std::move(password))
    , m_plainAllowed(plainAllowed)
    , m_caFile(std::move(caFile)) {
    static std::once_flag once; // libcurl's global start is not safe in several threads at once
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

UploadResult WebDavTarget::upload(const PublishedFile& file) const {
    if (m_folder.scheme() != QLatin1String("https") &&
        !(m_folder.scheme() == QLatin1String("http") && m_plainAllowed))
        return {false, true, QStringLiteral("Unverschlüsselt (http) nur, wenn es erlaubt ist")};
    const QUrl target = m_folder.resolved(QUrl(file.name));
    const QUrl temporary = m_folder.resolved(QUrl(
        QStringLiteral(".%1.%2.tmp").arg(file.name).arg(QRandomGenerator::global()->generate())));
    const auto request = [&](const QUrl& url, const char* method, Body* body,
                             const QList<QByteArray>& lines) -> UploadResult {
        Handle curl(curl_easy_init(), curl_easy_cleanup);
        if (!curl)
            return {false, false, QStringLiteral("libcurl lässt sich nicht starten")};
        CURL* c = curl.get();
        const QByteArray address = url.toEncoded(QUrl::RemoveUserInfo);
        curl_easy_setopt(c, CURLOPT_URL, address.constData());
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 10L);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L); // a stalled link ends the try
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 20L);
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, ignoreAnswer);
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
        const QByteArray user = m_user.toUtf8(), password = m_password.toUtf8();
        const QByteArray ca = m_caFile.toLocal8Bit();
        if (!m_user.isEmpty()) {
            curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
            curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
            curl_easy_setopt(c, CURLOPT_HTTPAUTH, CURLAUTH_BASIC | CURLAUTH_DIGEST);
        }
        if (!m_caFile.isEmpty())
            curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
        Headers headers(nullptr, curl_slist_free_all);
        for (const QByteArray& line : lines)
            headers.reset(curl_slist_append(headers.release(), line.constData()));
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
        if (body) {
            curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
            curl_easy_setopt(c, CURLOPT_READFUNCTION, readBody);
            curl_easy_setopt(c, CURLOPT_READDATA, body);
            curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(body->bytes.size()));
        } else {
            curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method);
        }
        const CURLcode code = curl_easy_perform(c);
        if (code != CURLE_OK)
            return curlFailure(code);
        long status = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        return status / 100 == 2 ? UploadResult() : httpFailure(status);
    };
    Body body{file.bytes};
    const UploadResult put = request(
        temporary, "PUT", &body,
        {"Content-Type: " + file.contentType, "Cache-Control: " + file.cacheControl, "Expect:"});
    if (!put.ok)
        return put;
    // The new file takes the old one's place at once: a reader gets the one or the other.
    const UploadResult moved =
        request(temporary, "MOVE", nullptr,
                {"Destination: " + target.toEncoded(QUrl::RemoveUserInfo), "Overwrite: T"});
    if (!moved.ok) // no temporary file left behind, if it can be helped
        request(temporary, "DELETE", nullptr, {});
    return moved;
}
