#include "XlsDecryption.h"

#include <QCryptographicHash>
#include <QString>

#include <array>
#include <functional>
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

// Records never encrypted: the beginnings of the parts, FILEPASS itself and
// the records of shared workbooks.
bool plainRecord(quint16 type) {
    return type == 0x0809 || type == 0x002F || type == 0x0194 || type == 0x0195 || type == 0x00E1 ||
           type == 0x0196 || type == 0x0138;
}

quint32 le32(QByteArrayView bytes, qsizetype at) {
    return quint32(le16(bytes, at)) | quint32(le16(bytes, at + 2)) << 16;
}

QByteArray sha1(QByteArrayView bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

QByteArray withBlock(QByteArray bytes, quint32 block) {
    for (int shift = 0; shift < 32; shift += 8)
        bytes += char((block >> shift) & 0xff);
    return bytes;
}

// Whether the verifier decrypts to what its hash says: the password is right.
bool verified(const QByteArray& key, QByteArrayView verifier, QByteArrayView verifierHash,
              QByteArray (*hash)(QByteArrayView)) {
    Rc4 rc4(key);
    QByteArray plain = verifier.toByteArray(), plainHash = verifierHash.toByteArray();
    for (char& c : plain)
        c = char(quint8(c) ^ rc4.next());
    for (char& c : plainHash)
        c = char(quint8(c) ^ rc4.next());
    return hash(plain) == plainHash;
}

// How each block's key is made, from FILEPASS: RC4 of Excel 97 (version 1.1,
// MD5) or of the CryptoAPI (versions 2–4.2, SHA-1), as Excel 2003 and later
// write it. Nothing for another method or a password the user set.
std::optional<std::function<QByteArray(quint32)>> blockKeys(QByteArrayView filePass) {
    const QByteArray password(reinterpret_cast<const char*>(kNoPassword.utf16()),
                              kNoPassword.size() * 2);
    if (filePass.size() < 6 || le16(filePass, 0) != 1)
        return std::nullopt;
    const quint16 major = le16(filePass, 2), minor = le16(filePass, 4);
    if (major == 1 && minor == 1 && filePass.size() >= 54) {
        const QByteArrayView salt = filePass.sliced(6, 16);
        QByteArray salted;
        const QByteArray passwordHash = md5(password).left(5);
        for (int i = 0; i < 16; ++i) {
            salted += passwordHash;
            salted.append(salt);
        }
        const QByteArray saltedHash = md5(salted).left(5);
        const auto key = [saltedHash](quint32 block) { return md5(withBlock(saltedHash, block)); };
        if (!verified(key(0), filePass.sliced(22, 16), filePass.sliced(38, 16), md5))
            return std::nullopt;
        return key;
    }
    if (major >= 2 && major <= 4 && minor == 2 && filePass.size() >= 18) {
        const qsizetype headerSize = le32(filePass, 10);
        const qsizetype verifierAt = 14 + headerSize;
        if (headerSize < 20 || filePass.size() < verifierAt + 4 + 16 + 16 + 4 + 20 ||
            le32(filePass, verifierAt) != 16 || le32(filePass, verifierAt + 36) != 20)
            return std::nullopt;
        const quint32 keyBits = le32(filePass, 14 + 16);
        const int keyBytes = keyBits == 0 ? 5 : int(keyBits / 8);
        if (keyBytes < 5 || keyBytes > 16)
            return std::nullopt;
        const QByteArray saltedHash =
            sha1(filePass.sliced(verifierAt + 4, 16).toByteArray() + password);
        const auto key = [saltedHash, keyBytes](quint32 block) {
            // A 40-bit key is used as 128 bits, the rest zero.
            return sha1(withBlock(saltedHash, block))
                .left(keyBytes)
                .leftJustified(keyBytes == 5 ? 16 : keyBytes, '\0');
        };
        if (!verified(key(0), filePass.sliced(verifierAt + 20, 16),
                      filePass.sliced(verifierAt + 40, 20), sha1))
            return std::nullopt;
        return key;
    }
    return std::nullopt;
}

} // namespace

std::optional<QByteArray> decryptedWithoutPassword(QByteArrayView stream, qsizetype from,
                                                   QByteArrayView filePass) {
    const auto blockKey = blockKeys(filePass);
    if (!blockKey)
        return std::nullopt;

    // The key stream runs over the whole stream, headers included; only the
    // records' data is encrypted, and of BOUNDSHEET not the sheet's position.
    QByteArray out = stream.toByteArray();
    std::array<quint8, kBlockBytes> keys{};
    qsizetype keysBlock = -1;
    const auto key = [&](qsizetype at) {
        if (at / kBlockBytes != keysBlock) {
            keysBlock = at / kBlockBytes;
            Rc4 rc4((*blockKey)(quint32(keysBlock)));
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
