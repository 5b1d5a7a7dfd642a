#include "FtpTarget.h"

#include "CurlTransfer.h"
#include "TemporaryName.h"

UploadResult FtpTarget::upload(const PublishedFile& file) const {
    const bool encrypted = m_settings.address.scheme() == QLatin1String("ftps");
    if (!encrypted && !m_settings.plainAllowed)
        return {false, true, QStringLiteral("Unverschlüsselt (ftp) nur, wenn es erlaubt ist"), {}};
    // ftps:// here means explicit TLS on the FTP port, as web hosts offer it;
    // libcurl's ftps:// would be the old implicit kind.
    QUrl folder = this->folder();
    folder.setScheme(QStringLiteral("ftp"));
    const QString temporary = temporaryName(file.name);
    const auto ftpTransfer = [&](const QUrl& url) {
        auto t = transfer(url);
        t->set(CURLOPT_USE_SSL, long(encrypted ? CURLUSESSL_ALL : CURLUSESSL_NONE));
        return t;
    };
    auto put = ftpTransfer(folder.resolved(QUrl(temporary)));
    put->setBody(file.bytes);
    // The rename replaces the old file at once: a reader gets the one or the other.
    put->setCommandsAfter({"RNFR " + temporary.toUtf8(), "RNTO " + file.name.toUtf8()});
    const UploadResult r = put->perform();
    if (r.ok)
        return r;
    if (mayLeaveFileBehind(put->code())) { // no temporary file left behind
        auto remove = ftpTransfer(folder);
        remove->set(CURLOPT_NOBODY, 1L);
        remove->setCommandsBefore({"DELE " + temporary.toUtf8()});
        remove->perform();
    }
    if (put->code() == CURLE_QUOTE_ERROR) // up, but not renamed
        return {false, true, QStringLiteral("Der Server lässt die Datei nicht umbenennen"), {}};
    return ftpFailure(put->status(), put->lastReplies(), encrypted, r);
}
