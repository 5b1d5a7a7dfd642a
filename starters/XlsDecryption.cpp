#include "XlsDecryption.h"

#include <QCryptographicHash>
#include <QString>

#include <array>
#include <utility>

namespace {

// The password of a file saved without one. Fixed by the file format, known
// to every spreadsheet program: no secret, and nothing a user could change.
const QString kNoPassword = QStringLiteral("VelvetSweatshop");

constexpr qsizetype kBlockBytes = 1024; // the key changes every 1024 bytes of the stream

quint16 le16(QByteArrayView bytes, qsizetype at) {
    return quint16(quint8(bytes[at]) | quint8(bytes[at + 1]) << 8);
}

QByteArray md5(QByteArrayView bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
}

class Rc4 {
public:
    explicit Rc4(QByteArrayView key) {
        for (int i = 0; i < 256; ++i)
            m_s[size_t(i)] = quint8(i);
        quint8 j = 0;
        for (int i = 0; i < 256; ++i) {
            j = quint8(j + m_s[size_t(i)] + quint8(key[i % key.size()]));
            std::swap(m_s[size_t(i)], m_s[j]);
        }
    }
    quint8 next() {
        m_j = quint8(m_j + m_s[++m_i]);
        std::swap(m_s[m_i], m_s[m_j]);
        return m_s[quint8(m_s[m_i] + m_s[m_j])];
    }

private:
    std::array<quint8, 256> m_s{};
    quint8 m_i = 0, m_j = 0;
};

// The key of one block: from the password's hash, salted, and the block's number.
QByteArray blockKey(const QByteArray& saltedHash, quint32 block) {
    QByteArray input = saltedHash;
    for (int shift = 0; shift < 32; shift += 8)
        input += char((block >> shift) & 0xff);
    return md5(input);
}

// Records never encrypted: the beginnings of the parts, FILEPASS itself and
// the records of shared workbooks.
bool plainRecord(quint16 type) {
    return type == 0x0809 || type == 0x002F || type == 0x0194 || type == 0x0195 ||
           type == 0x00E1 || type == 0x0196 || type == 0x0138;
}

} // namespace

std::optional<QByteArray> decryptedWithoutPassword(QByteArrayView stream, qsizetype from,
                                                   QByteArrayView filePass) {
    // Method 1 (RC4), version 1.1: salt, verifier and the verifier's hash, 16 bytes each.
    if (filePass.size() < 54 || le16(filePass, 0) != 1 || le16(filePass, 2) != 1 ||
        le16(filePass, 4) != 1)
        return std::nullopt;
    const QByteArrayView salt = filePass.sliced(6, 16);
    const QByteArray password(reinterpret_cast<const char*>(kNoPassword.utf16()),
                              kNoPassword.size() * 2);
    QByteArray salted;
    const QByteArray passwordHash = md5(password).left(5);
    for (int i = 0; i < 16; ++i) {
        salted += passwordHash;
        salted.append(salt);
    }
    const QByteArray saltedHash = md5(salted).left(5);

    Rc4 check(blockKey(saltedHash, 0));
    QByteArray verifier = filePass.sliced(22, 16).toByteArray();
    QByteArray verifierHash = filePass.sliced(38, 16).toByteArray();
    for (char& c : verifier)
        c = char(quint8(c) ^ check.next());
    for (char& c : verifierHash)
        c = char(quint8(c) ^ check.next());
    if (md5(verifier) != verifierHash)
        return std::nullopt; // a password the user set

    // The key stream runs over the whole stream, headers included; only the
    // records' data is encrypted, and of BOUNDSHEET not the sheet's position.
    QByteArray out = stream.toByteArray();
    std::array<quint8, kBlockBytes> keys{};
    qsizetype keysBlock = -1;
    const auto key = [&](qsizetype at) {
        if (at / kBlockBytes != keysBlock) {
            keysBlock = at / kBlockBytes;
            Rc4 rc4(blockKey(saltedHash, quint32(keysBlock)));
            for (quint8& k : keys)
                k = rc4.next();
        }
        return keys[size_t(at % kBlockBytes)];
    };
    for (qsizetype at = from; at + 4 <= out.size();) {
        const quint16 type = le16(out, at);
        const qsizetype end = at + 4 + le16(out, at + 2);
        if (end > out.size())
            break; // damaged: the reader will say so
        qsizetype first = plainRecord(type) ? end : at + 4;
        if (type == 0x0085)
            first += 4;
        for (qsizetype p = first; p < end; ++p)
            out[p] = char(quint8(out[p]) ^ key(p));
        at = end;
    }
    return out;
}
