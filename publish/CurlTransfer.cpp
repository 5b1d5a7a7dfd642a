/*
 * Runs one libcurl transfer and turns its outcome into an UploadResult with a German reason. The
 * constructor prepares the handle, the setters add body, headers or commands, and perform() runs
 * it. Meanwhile libcurl calls the static functions, which get the object back through `self`, to
 * read the body, keep the replies and ask whether to stop. Since libcurl holds that pointer, the
 * object must stay where it is until perform() returns. The free functions at the end sort
 * failures into hard ones and those worth another try.
 */
#include "CurlTransfer.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

// slist_append copies each line, so the byte arrays need not outlive the call; the caller owns the
// list. No lines give nullptr, which libcurl takes as no list at all.
curl_slist* listOf(const CurlLibrary& lib, const QList<QByteArray>& lines) {
    curl_slist* list = nullptr;
    for (const QByteArray& line : lines)
        list = lib.slist_append(list, line.constData());
    return list;
}

// libcurl's own words for a failure it has no German text here for.
const char* curlText(CURLcode code) {
    const CurlLibrary* lib = curlLibrary();
    return lib ? lib->easy_strerror(code) : "libcurl fehlt";
}

} // namespace

qint64 transferLimitMs(qsizetype bytes) {
    // A body of 1,048,576 bytes gets 15,000 + 64,000 = 79,000 ms. The size is widened to 64 bits
    // before it is multiplied.
    return 15'000 + qint64(bytes) * 1000 / 16'384;
}

// Without the library the deleters are null, which is allowed because a unique_ptr holding nothing
// does not call its deleter. m_curl then stays empty, and the setters and perform() test for that.
CurlTransfer::CurlTransfer(const QByteArray& url, const PublishSettings& settings,
                           TransferControl control)
    : m_lib(curlLibrary(&m_failure))
    , m_curl(nullptr, m_lib ? m_lib->easy_cleanup : nullptr)
    , m_headers(nullptr, m_lib ? m_lib->slist_free_all : nullptr)
    , m_after(nullptr, m_lib ? m_lib->slist_free_all : nullptr)
    , m_before(nullptr, m_lib ? m_lib->slist_free_all : nullptr)
    , m_control(std::move(control)) {
    if (!m_lib)
        return;
    m_curl.reset(m_lib->easy_init());
    if (!m_curl) {
        m_failure = QStringLiteral("libcurl lässt sich nicht starten");
        return;
    }
    set(CURLOPT_URL, url.constData());
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_CONNECTTIMEOUT, 10L);
    set(CURLOPT_LOW_SPEED_LIMIT, 1L); // a stalled link ends the try
    set(CURLOPT_LOW_SPEED_TIME, 20L);
    // 15 s, enough for a transfer without a body; setBody() raises it.
    setLimit(transferLimitMs(0)); // a server that trickles ends the try too
    set(CURLOPT_WRITEFUNCTION, keepAnswer);
    set(CURLOPT_WRITEDATA, this);
    set(CURLOPT_HEADERFUNCTION, keepReply);
    set(CURLOPT_HEADERDATA, this);
    set(CURLOPT_PROTOCOLS_STR, "http,https,ftp,ftps,sftp");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "https");
    set(CURLOPT_XFERINFOFUNCTION, progress);
    set(CURLOPT_XFERINFODATA, this);
    set(CURLOPT_NOPROGRESS, 0L);
    // libcurl copies string options, so the temporary byte arrays here need to last only for the
    // call.
    if (!settings.user.isEmpty()) {
        set(CURLOPT_USERNAME, settings.user.toUtf8().constData());
        set(CURLOPT_PASSWORD, settings.secret.toUtf8().constData());
    }
    if (!settings.caFile.isEmpty())
        set(CURLOPT_CAINFO, settings.caFile.toLocal8Bit().constData());
#ifdef Q_OS_WIN
    // Windows keeps its trusted authorities in its own store, not in a file.
    set(CURLOPT_SSL_OPTIONS, long(CURLSSLOPT_NATIVE_CA));
#endif
}

void CurlTransfer::setLimit(qint64 ms) {
    // Kept so that perform() can tell this limit from the other time-outs.
    m_limitMs = ms;
    set(CURLOPT_TIMEOUT_MS, long(ms));
}

// Called by libcurl while the transfer runs, at least once a second.
int CurlTransfer::progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<CurlTransfer*>(self);
    // Any value but 0 makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK, which
    // curlFailure() reports as a soft failure.
    if (t->m_control.stopped())
        return 1;
    if (t->m_control.meanwhile) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // At most two calls a second, however often libcurl reports; m_toldAtMs starts at 0, so
        // the first report passes at once.
        if (now - t->m_toldAtMs >= 500) {
            t->m_toldAtMs = now;
            t->m_control.meanwhile();
        }
    }
    return 0;
}

void CurlTransfer::addHeader(const QByteArray& line) {
    if (!m_curl)
        return;
    // The list is released first because appending returns the same head again: reset() with a
    // head still owned would free the list just extended.
    m_headers.reset(m_lib->slist_append(m_headers.release(), line.constData()));
    set(CURLOPT_HTTPHEADER, m_headers.get());
}

size_t CurlTransfer::readBody(char* to, size_t size, size_t count, void* self) {
    auto* t = static_cast<CurlTransfer*>(self);
    // Never more than libcurl's buffer or the rest of the body: 40,000 bytes read through a buffer
    // of 16,384 go as 16,384, 16,384 and 7,232. After that it returns 0, which means the end.
    const size_t n = std::min(size * count, size_t(t->m_body->size() - t->m_sent));
    memcpy(to, t->m_body->constData() + t->m_sent, n);
    t->m_sent += qsizetype(n);
    return n;
}

size_t CurlTransfer::keepAnswer(char* from, size_t size, size_t count, void* self) {
    auto* t = static_cast<CurlTransfer*>(self);
    // The size is tested before appending, so the answer can grow to 16,383 + 16,384 bytes. What
    // is dropped is still returned as taken, for a smaller count would make libcurl fail the
    // transfer.
    if (t->m_answer.size() < 16384)
        t->m_answer.append(from, qsizetype(std::min<size_t>(size * count, 16384)));
    return size * count;
}

size_t CurlTransfer::keepReply(char* from, size_t size, size_t count, void* self) {
    auto* t = static_cast<CurlTransfer*>(self);
    t->m_lastReplies.append(from, qsizetype(std::min<size_t>(size * count, 1024)));
    // Drops the oldest text, since the last reply tells the reason: 1,500 bytes kept and 1,000 new
    // make 2,500, of which the last 1,024 stay. The cut may fall inside a line.
    if (t->m_lastReplies.size() > 2048)
        t->m_lastReplies.remove(0, t->m_lastReplies.size() - 1024);
    return size * count;
}

// A server that asks for the login first gets the body again.
int CurlTransfer::rewindBody(void* self, curl_off_t offset, int origin) {
    auto* t = static_cast<CurlTransfer*>(self);
    // An offset equal to the size is allowed and leaves nothing to send.
    if (origin != SEEK_SET || offset < 0 || offset > t->m_body->size())
        return CURL_SEEKFUNC_CANTSEEK;
    t->m_sent = qsizetype(offset);
    return CURL_SEEKFUNC_OK;
}

void CurlTransfer::setBody(const QByteArray& bytes) {
    m_body = &bytes;
    m_sent = 0;
    set(CURLOPT_UPLOAD, 1L);
    set(CURLOPT_READFUNCTION, readBody);
    set(CURLOPT_READDATA, this);
    set(CURLOPT_SEEKFUNCTION, rewindBody);
    set(CURLOPT_SEEKDATA, this);
    set(CURLOPT_INFILESIZE_LARGE, curl_off_t(bytes.size()));
    // Replaces the constructor's limit, which allows no time for a body.
    setLimit(transferLimitMs(bytes.size()));
}

void CurlTransfer::setCommandsAfter(const QList<QByteArray>& commands) {
    if (!m_curl)
        return;
    // libcurl keeps only the pointer to a list, so the member must own it until the transfer is
    // over.
    m_after.reset(listOf(*m_lib, commands));
    set(CURLOPT_POSTQUOTE, m_after.get());
}

void CurlTransfer::setCommandsBefore(const QList<QByteArray>& commands) {
    if (!m_curl)
        return;
    m_before.reset(listOf(*m_lib, commands));
    set(CURLOPT_QUOTE, m_before.get());
}

UploadResult CurlTransfer::perform() {
    // Without the library no try would go better: a hard failure, until it is installed.
    if (!m_curl)
        return {false, m_lib == nullptr, m_failure, {}};
    // Kept for code(): FtpTarget decides by it whether to remove the temporary file.
    m_code = m_lib->easy_perform(m_curl.get());
    curl_off_t tookUs = 0;
    m_lib->easy_getinfo(m_curl.get(), CURLINFO_TOTAL_TIME_T, &tookUs);
    // The connection and stall time-outs end with the same code, so the time taken tells them
    // apart, with 200 ms of tolerance. With a limit of 15,000 ms, 14,800 or more counts as too
    // slow; a connection given up after 10,000 goes on to curlFailure().
    if (m_code == CURLE_OPERATION_TIMEDOUT && tookUs / 1000 + 200 >= m_limitMs)
        return {false,
                false,
                QStringLiteral("Der Server ist zu langsam (nach %1 s abgebrochen)")
                    .arg((m_limitMs + 500) / 1000),
                {}};
    if (m_code != CURLE_OK)
        return curlFailure(m_code);
    const long s = status();
    // libcurl reports an HTTP refusal such as 403 as CURLE_OK here, so the status must be judged
    // as well. For FTP and SFTP the code alone decides.
    const char* scheme = nullptr;
    m_lib->easy_getinfo(m_curl.get(), CURLINFO_SCHEME, &scheme);
    const bool http = scheme && (qstricmp(scheme, "http") == 0 || qstricmp(scheme, "https") == 0);
    return !http || s / 100 == 2 ? UploadResult() : httpFailure(s);
}

// For FTP this is the server's last reply code, which ftpFailure() reads; 0 when there is none.
long CurlTransfer::status() const {
    long s = 0;
    if (m_curl)
        m_lib->easy_getinfo(m_curl.get(), CURLINFO_RESPONSE_CODE, &s);
    return s;
}

UploadResult curlFailure(CURLcode code) {
    const auto hard = [](const char* reason) { return UploadResult{false, true, reason, {}}; };
    const auto soft = [](const char* reason) { return UploadResult{false, false, reason, {}}; };
    switch (code) {
    case CURLE_PEER_FAILED_VERIFICATION:
        return hard("Das Zertifikat des Servers ist nicht vertrauenswürdig");
    case CURLE_SSL_CACERT_BADFILE:
        return hard("Die CA-Datei lässt sich nicht lesen");
    case CURLE_LOGIN_DENIED:
        return hard("Anmeldung abgelehnt (Benutzer oder Passwort falsch)");
    case CURLE_REMOTE_ACCESS_DENIED:
        return hard("Der Server verweigert den Zugriff auf den Ordner");
    case CURLE_REMOTE_FILE_NOT_FOUND:
        return hard("Den Ordner gibt es auf dem Server nicht");
    case CURLE_REMOTE_DISK_FULL:
        return hard("Auf dem Server ist kein Platz mehr");
    case CURLE_UPLOAD_FAILED:
        return hard("Der Server nimmt die Datei nicht an");
    case CURLE_USE_SSL_FAILED:
        return hard("Der Server bietet keine Verschlüsselung (TLS) an");
    case CURLE_UNSUPPORTED_PROTOCOL:
        return hard("Diese Art von Adresse kann das Programm nicht beschreiben");
    case CURLE_COULDNT_RESOLVE_HOST:
        return soft("Server nicht gefunden");
    case CURLE_COULDNT_CONNECT:
        return soft("Der Server nimmt keine Verbindung an");
    case CURLE_OPERATION_TIMEDOUT:
        return soft("Der Server antwortet nicht");
    case CURLE_ABORTED_BY_CALLBACK:
        return soft("Abgebrochen");
    // Codes not listed are soft. CURLE_QUOTE_ERROR lands here too, so FtpTarget names a failed
    // rename itself.
    default:
        return {false,
                false,
                QStringLiteral("Keine Verbindung (%1)").arg(QString::fromUtf8(curlText(code))),
                {}};
    }
}

bool mayLeaveFileBehind(CURLcode code) {
    switch (code) {
    case CURLE_SSH:
    case CURLE_PARTIAL_FILE:
    case CURLE_UPLOAD_FAILED:
    case CURLE_REMOTE_DISK_FULL:
    // The commands after the upload failed: the file is up, still under its temporary name.
    case CURLE_QUOTE_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        return true;
    default:
        return false;
    }
}

UploadResult ftpFailure(long reply, const QByteArray& lines, bool encrypted,
                        const UploadResult& byCode) {
    // 451 is any local error; the servers' words tell a full disk (pure-ftpd: "Error during
    // write to file", vsftpd: "Failure writing to local file", others: "No space left").
    static const QRegularExpression noRoom(QStringLiteral("^451[- ].*(writ|space|full|quota)"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::MultilineOption);
    // Turned into 452 to share its case below. "451 Failure writing to local file" matches through
    // "writ"; a 451 without any of the words keeps the reason in `byCode`. The multiline option
    // lets ^ find the reply on any of the kept lines.
    if (reply == 451 && noRoom.match(QString::fromUtf8(lines)).hasMatch())
        reply = 452;
    switch (reply) {
    case 452:
    case 552:
        return {false, true, QStringLiteral("Auf dem Server ist kein Platz mehr"), {}};
    case 421:
    case 534:
        if (!encrypted)
            return {false,
                    true,
                    QStringLiteral("Der Server verlangt Verschlüsselung (TLS) – die Adresse mit "
                                   "ftps:// angeben"),
                    {}};
        // With TLS already on, asking for it would mislead.
        return byCode;
    default:
        return byCode;
    }
}

UploadResult httpFailure(long status) {
    const auto hard = [](const char* reason) { return UploadResult{false, true, reason, {}}; };
    switch (status) {
    case 401:
        return hard("Anmeldung abgelehnt (Benutzer oder Passwort falsch)");
    case 403:
        return hard("Der Server verweigert das Schreiben in den Ordner");
    case 404:
    // A WebDAV server answers 409 to a file whose parent folder is missing.
    case 409:
        return hard("Den Ordner gibt es auf dem Server nicht");
    case 405:
    case 501:
        return hard("Der Server nimmt in diesem Ordner keine Dateien an (kein WebDAV?)");
    case 413:
    case 507:
        return hard("Auf dem Server ist kein Platz mehr");
    case 301:
    case 302:
    case 303:
    case 307:
    case 308:
        // Followed, a redirect would take the login and the file elsewhere unasked.
        return {false,
                true,
                QStringLiteral("Der Server leitet auf eine andere Adresse um (%1) – die Adresse "
                               "in den Einstellungen prüfen")
                    .arg(status),
                {}};
    // Soft, as a server's 500 or 503 may pass by itself.
    default:
        return {false, false, QStringLiteral("Der Server antwortet mit Fehler %1").arg(status), {}};
    }
}
