#pragma once

#include "CurlLibrary.h"
#include "UploadTarget.h"

#include <QByteArray>
#include <QList>
#include <memory>
#include <type_traits>

// One libcurl transfer with what every target sets alike: time-outs, a
// stalled link ending the try, the login, the certificates trusted, the
// protocols allowed, cancelling; its failures named in German.
class CurlTransfer {
public:
    CurlTransfer(const QByteArray& url, const PublishSettings& settings, TransferControl control);

    // One option; libcurl reads a long, a curl_off_t or a pointer, as the option says.
    template <class Value> void set(CURLoption option, Value value) const {
        static_assert(std::is_same_v<Value, long> || std::is_same_v<Value, unsigned long> ||
                          std::is_same_v<Value, curl_off_t> || std::is_pointer_v<Value>,
                      "libcurl reads an option's value as a long, a curl_off_t or a pointer");
        if (m_curl)
            m_lib->easy_setopt(m_curl.get(), option, value);
    }
    void addHeader(const QByteArray& line);
    // Sends `bytes` (kept by the caller until perform() returns).
    void setBody(const QByteArray& bytes);
    // Runs the commands (FTP, SFTP) after the transfer; kept until perform() returns.
    void setCommandsAfter(const QList<QByteArray>& commands);
    void setCommandsBefore(const QList<QByteArray>& commands);

    // The transfer's result; for HTTP, a status outside 2xx is a failure too.
    UploadResult perform();
    long status() const;
    CURLcode code() const { return m_code; }
    // The start of the server's answer, for the reason of a refusal.
    const QByteArray& answer() const { return m_answer; }
    // The server's last reply lines (an FTP server's say why it refused).
    const QByteArray& lastReplies() const { return m_lastReplies; }

private:
    using Handle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
    using List = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

    QString m_failure; // why there is no transfer; before m_lib, which sets it
    const CurlLibrary* m_lib;
    Handle m_curl;
    List m_headers, m_after, m_before;
    const QByteArray* m_body = nullptr;
    qsizetype m_sent = 0;
    CURLcode m_code = CURLE_OK;
    QByteArray m_answer, m_lastReplies;
    TransferControl m_control;
    qint64 m_limitMs = 0;
    qint64 m_toldAtMs = 0; // when `meanwhile` was called last

    static size_t readBody(char* to, size_t size, size_t count, void* self);
    static int rewindBody(void* self, curl_off_t offset, int origin);
    static size_t keepAnswer(char* from, size_t size, size_t count, void* self);
    static size_t keepReply(char* from, size_t size, size_t count, void* self);
    static int progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    void setLimit(qint64 ms);
};

// How long one transfer may take at most, for a body of `bytes`: a handshake
// and the server's answer, and the body at a poor mobile link's 16 kB/s. A
// server slower than that holds no upload for long.
qint64 transferLimitMs(qsizetype bytes);

// The failures of libcurl the operator can do something about, in German;
// those only a change of the settings mends are hard.
UploadResult curlFailure(CURLcode code);
// The same for an HTTP status outside 2xx.
UploadResult httpFailure(long status);
// True for a failure after the server had begun to take the file (FTP,
// SFTP): a temporary file may be left there, to be removed.
bool mayLeaveFileBehind(CURLcode code);
// An FTP server's refusal by its last reply and its lines: no room (452,
// 552, or 451 when writing the file), or, on a connection without TLS, TLS
// required (421, 534); else `byCode`.
UploadResult ftpFailure(long reply, const QByteArray& lines, bool encrypted,
                        const UploadResult& byCode);
