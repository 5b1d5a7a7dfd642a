#include "SftpTarget.h"

#include "CurlTransfer.h"
#include "TemporaryName.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace {

// What the server's key was found to be, for the message after a refusal;
// where a confirmed key goes.
struct HostCheck {
    QString accepted;
    QString unknown, changed;
    QString knownHosts, host;
    int port = 22;
};

// The key's line in known_hosts as OpenSSH writes it: "[host]:port" for
// another port than 22, so that another server on another port of the same
// host is not taken for this one. (libcurl would write the host alone.)
bool addKnownHost(const HostCheck& check, const QByteArray& key) {
    // The key names its own type first: a 32-bit length, then the name.
    if (key.size() < 4)
        return false;
    const quint32 length = (quint8(key[0]) << 24) | (quint8(key[1]) << 16) |
                           (quint8(key[2]) << 8) | quint8(key[3]);
    if (length == 0 || length > quint32(key.size() - 4))
        return false;
    const QByteArray type = key.mid(4, qsizetype(length));
    const QByteArray host = check.port == 22 ? check.host.toUtf8()
                                             : '[' + check.host.toUtf8() + "]:" +
                                                   QByteArray::number(check.port);
    QFile file(check.knownHosts);
    return file.open(QIODevice::Append) &&
           file.write(host + ' ' + type + ' ' + key.toBase64() + '\n') > 0;
}

int checkHostKey(CURL*, const curl_khkey*, const curl_khkey* found, curl_khmatch match,
                 void* data) {
    auto* check = static_cast<HostCheck*>(data);
    const QByteArray key = found->len ? QByteArray(found->key, qsizetype(found->len))
                                      : QByteArray::fromBase64(found->key);
    const QString fingerprint = sshFingerprint(key);
    switch (match) {
    case CURLKHMATCH_OK:
        return CURLKHSTAT_FINE;
    case CURLKHMATCH_MISSING:
        if (!check->accepted.isEmpty() && fingerprint == check->accepted)
            return check->knownHosts.isEmpty() || !addKnownHost(*check, key)
                       ? CURLKHSTAT_FINE_ADD_TO_FILE
                       : CURLKHSTAT_FINE;
        check->unknown = fingerprint;
        return CURLKHSTAT_REJECT;
    default:
        check->changed = fingerprint;
        return CURLKHSTAT_REJECT;
    }
}

// The user's own key, where OpenSSH keeps it.
QString ownKey() {
    // The first readable file wins and the others are not tried. An empty result leaves the login
    // to the password alone.
    for (const char* name : {"id_ed25519", "id_ecdsa", "id_rsa"}) {
        const QString path = QDir::home().filePath(QStringLiteral(".ssh/") + QLatin1String(name));
        if (QFileInfo(path).isReadable())
            return path;
    }
    return QString();
}

// A path in a command of the server's: relative to the home folder after "~/".
QByteArray quotedPath(const QString& folder, const QString& name) {
    // "/~/live/" with "a.json" becomes "live/a.json", which the server takes from the login's
    // home. Backslashes are doubled before quotes are escaped; the other way round would double
    // the escapes too.
    QString path = folder + name;
    if (path.startsWith(QLatin1String("/~/")))
        path = path.mid(3);
    return '"' + path.toUtf8().replace('\\', "\\\\").replace('"', "\\\"") + '"';
}

} // namespace

QString sshFingerprint(const QByteArray& key) {
    // 32 bytes of digest make 44 Base64 characters, the last one "=". OpenSSH leaves the padding
    // out, so 43 remain.
    QByteArray digest = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toBase64();
    while (digest.endsWith('='))
        digest.chop(1);
    return QStringLiteral("SHA256:") + QString::fromLatin1(digest);
}

UploadResult SftpTarget::upload(const PublishedFile& file) const {
    const QUrl folder = this->folder();
    const QString temporary = temporaryName(file.name);
    const auto sshTransfer = [&](const QUrl& url, HostCheck& check) {
        auto t = transfer(url);
        if (!m_settings.knownHosts.isEmpty()) {
            QDir().mkpath(QFileInfo(m_settings.knownHosts).absolutePath());
            t->set(CURLOPT_SSH_KNOWNHOSTS, QFile::encodeName(m_settings.knownHosts).constData());
        }
        t->set(CURLOPT_SSH_KEYFUNCTION, checkHostKey);
        t->set(CURLOPT_SSH_KEYDATA, &check);
        const QString key = ownKey();
        long ways = CURLSSH_AUTH_PASSWORD | CURLSSH_AUTH_KEYBOARD;
        if (!key.isEmpty()) {
            ways |= CURLSSH_AUTH_PUBLICKEY;
            t->set(CURLOPT_SSH_PRIVATE_KEYFILE, QFile::encodeName(key).constData());
            t->set(CURLOPT_SSH_PUBLIC_KEYFILE, ""); // derived from the private one
            t->set(CURLOPT_KEYPASSWD, m_settings.secret.toUtf8().constData());
        }
        t->set(CURLOPT_SSH_AUTH_TYPES, ways);
        return t;
    };
    const HostCheck known{m_settings.acceptedHostKey, {}, {}, m_settings.knownHosts,
                          folder.host(), folder.port(22)};
    HostCheck check = known;
    auto put = sshTransfer(folder.resolved(QUrl(temporary)), check);
    put->setBody(file.bytes);
    // An SFTP rename does not replace a file on most servers: the old one goes
    // first, so the file is missing for a moment, but never there by half.
    const QByteArray from = quotedPath(folder.path(), temporary);
    const QByteArray to = quotedPath(folder.path(), file.name);
    put->setCommandsAfter({"*rm " + to, "rename " + from + ' ' + to});
    UploadResult r = put->perform();
    if (!check.unknown.isEmpty())
        return {false, true,
                QStringLiteral("Der Server ist noch unbekannt (Schlüssel %1) – in den "
                               "Einstellungen „Verbindung testen“ und bestätigen")
                    .arg(check.unknown),
                check.unknown};
    if (!check.changed.isEmpty())
        return {false,
                true,
                QStringLiteral("Der Schlüssel des Servers hat sich geändert (jetzt %1) – "
                               "womöglich ist es nicht der richtige Server")
                    .arg(check.changed),
                {}};
    if (r.ok || !mayLeaveFileBehind(put->code()))
        return r;
    HostCheck again = known; // no temporary file left behind
    auto remove = sshTransfer(folder, again);
    remove->set(CURLOPT_NOBODY, 1L);
    remove->setCommandsBefore({"rm " + from});
    const bool removed = remove->perform().ok;
    if (put->code() == CURLE_QUOTE_ERROR) // up, but not renamed
        return {false, true, QStringLiteral("Der Server lässt die Datei nicht umbenennen"), {}};
    // The server took the file but failed to write it while the link held: its
    // disk is full (OpenSSH's server says no more than "failure" then).
    if (put->code() == CURLE_SSH && removed)
        return {false, true, QStringLiteral("Auf dem Server ist kein Platz mehr"), {}};
    return r;
}
