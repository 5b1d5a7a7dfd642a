#include "ZipReader.h"

#include "platform/AppError.h"
#include "platform/FileIo.h"

#include <QFile>
#include <QScopeGuard>
#include <zip.h>

namespace {

// Why libzip could not open an archive, in German; its own text only as a detail.
QString archiveError(zip_error_t& error) {
    switch (zip_error_code_zip(&error)) {
    case ZIP_ER_NOZIP:
        return QStringLiteral("sie ist kein Zip-Archiv (wie .xlsx und .docx es sind)");
    case ZIP_ER_INCONS:
    case ZIP_ER_CRC:
    case ZIP_ER_EOF:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
        return QStringLiteral("das Zip-Archiv ist beschädigt oder unvollständig");
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
        return QStringLiteral("das Zip-Archiv ist verschlüsselt");
    case ZIP_ER_COMPNOTSUPP:
        return QStringLiteral("das Zip-Archiv ist auf eine Art gepackt, die Talfix nicht kennt");
    case ZIP_ER_MEMORY:
        return QStringLiteral("dafür reicht der Arbeitsspeicher nicht");
    default:
        return QStringLiteral("das Zip-Archiv ist nicht lesbar (%1)")
            .arg(QString::fromLocal8Bit(zip_error_strerror(&error)));
    }
}

AppError damaged(const QString& path, const QString& member, const QString& how) {
    // One arg call fills all three places, so a "%2" within a file name is not taken for a place
    // of its own.
    return AppError(
        QStringLiteral("Die Datei „%1“ ist beschädigt: „%2“ %3").arg(path, member, how));
}

AppError missing(const QString& path, const QString& member) {
    return damaged(path, member, QStringLiteral("fehlt"));
}

AppError incomplete(const QString& path, const QString& member) {
    return damaged(path, member, QStringLiteral("ist unvollständig"));
}

// More than the archive said: a crafted file that would pass its claim by
// hundreds of megabytes.
AppError largerThanClaimed(const QString& path, const QString& member) {
    return damaged(path, member, QStringLiteral("ist größer, als das Zip-Archiv angibt"));
}

AppError tooLarge(const QString& path, const QString& member, qint64 maxBytes) {
    return AppError(QStringLiteral("Die Datei „%1“ ist zu groß: „%2“ wäre entpackt größer "
                                   "als %3 MB")
                        .arg(path, member)
                        .arg(maxBytes / (1024 * 1024)));
}

} // namespace

ZipReader::ZipReader(const QString& path)
    : ZipReader(readWholeFile(path, kMaxUnpackedBytes), path) {}

ZipReader::ZipReader(const QByteArray& bytes, const QString& name)
    : m_path(name)
    , m_bytes(bytes) {
    zip_error_t error;
    zip_error_init(&error);
    // Runs on the throw below too, but only after archiveError has read the code and text from
    // `error`.
    const auto finish = qScopeGuard([&error] { zip_error_fini(&error); });
    // The 0 leaves the buffer's ownership here: libzip reads from m_bytes without copying or
    // freeing it, so m_bytes must stay unchanged while m_zip is open.
    zip_source_t* source =
        zip_source_buffer_create(m_bytes.constData(), zip_uint64_t(m_bytes.size()), 0, &error);
    if (source) {
        m_zip = zip_open_from_source(source, ZIP_RDONLY, &error);
        // libzip takes over the source only when the opening succeeds; after a failure it is still
        // ours to free.
        if (!m_zip)
            zip_source_free(source);
    }
    if (!m_zip)
        throw AppError(QStringLiteral("Die Datei „%1“ kann nicht gelesen werden: %2")
                           .arg(name, archiveError(error)));
}

ZipReader::~ZipReader() {
    if (m_zip)
        zip_discard(m_zip);
}

// Office programs compare part names without case ("xl/SharedStrings.xml"
// where the relations say "sharedStrings.xml"), so the exact name is looked
// for first, then one that differs in case only.
qint64 ZipReader::indexOf(const QString& name) const {
    const QByteArray utf8 = name.toUtf8();
    const zip_int64_t exact = zip_name_locate(m_zip, utf8.constData(), 0);
    return exact >= 0 ? exact : zip_name_locate(m_zip, utf8.constData(), ZIP_FL_NOCASE);
}

bool ZipReader::contains(const QString& name) const {
    return indexOf(name) >= 0;
}

QByteArray ZipReader::read(const QString& name, qint64 maxBytes) const {
    const zip_int64_t index = indexOf(name);
    zip_stat_t stat;
    if (index < 0 || zip_stat_index(m_zip, zip_uint64_t(index), 0, &stat) != 0)
        throw missing(m_path, name);
    // The size the archive claims is never trusted for memory. A claim beyond
    // the limit is refused at once.
    const bool sized = stat.valid & ZIP_STAT_SIZE;
    if (sized && stat.size > zip_uint64_t(maxBytes))
        throw tooLarge(m_path, name, maxBytes);
    // Unpacks the member into `into` (up to `room` bytes; nullptr: only
    // counts) and returns the bytes it holds, or -1 beyond `room`.
    const auto unpack = [&](char* into, qint64 room) -> qint64 {
        zip_file_t* file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
        if (!file)
            throw missing(m_path, name);
        const auto closeFile = qScopeGuard([file] { zip_fclose(file); });
        char piece[64 * 1024];
        qint64 total = 0;
        for (;;) {
            // Into the memory while it has room, else into the piece: to count,
            // or to find that nothing more follows.
            const bool keep = into && total < room;
            const zip_int64_t got =
                keep ? zip_fread(file, into + total,
                                 zip_uint64_t(qMin<qint64>(room - total, 1 << 20)))
                     : zip_fread(file, piece, sizeof piece);
            if (got < 0)
                throw incomplete(m_path, name);
            if (got == 0)
                return total;
            total += got;
            if (total > room)
                return -1;
        }
    };
    // First through without keeping anything, then into memory of the size
    // found: a bomb is refused before it takes memory, and a real member is
    // copied once. Nothing beyond the size claimed is unpacked.
    const qint64 size = unpack(nullptr, sized ? qint64(stat.size) : maxBytes);
    if (size < 0)
        throw sized ? largerThanClaimed(m_path, name) : tooLarge(m_path, name, maxBytes);
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    if (unpack(bytes.data(), size) != size || (sized && zip_uint64_t(size) != stat.size))
        throw incomplete(m_path, name);
    return bytes;
}

ZipMemberStream::ZipMemberStream(const ZipReader& archive, const QString& name, qint64 maxBytes,
                                 ReadWatch watch)
    : m_path(archive.m_path)
    , m_name(name)
    , m_maxBytes(maxBytes)
    , m_watch(std::move(watch)) {
    const qint64 index = archive.indexOf(name);
    zip_stat_t stat;
    if (index < 0 || zip_stat_index(archive.m_zip, zip_uint64_t(index), 0, &stat) != 0)
        throw missing(m_path, name);
    // A claim beyond the limit is refused before anything is unpacked; a
    // smaller one is not trusted: the bytes are counted as they come, and
    // more than claimed is damage.
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > zip_uint64_t(maxBytes))
        throw tooLarge(m_path, name, maxBytes);
    m_claimed = (stat.valid & ZIP_STAT_SIZE) ? qint64(stat.size) : -1;
    m_file = zip_fopen_index(archive.m_zip, zip_uint64_t(index), 0);
    if (!m_file)
        throw missing(m_path, name);
    open(QIODevice::ReadOnly);
}

ZipMemberStream::~ZipMemberStream() {
    zip_fclose(m_file);
}

void ZipMemberStream::throwIfFailed() const {
    if (m_stopped)
        throw ReadingStopped{};
    if (!m_failure.isEmpty())
        throw AppError(m_failure);
}

qint64 ZipMemberStream::readData(char* data, qint64 maxSize) {
    if (!m_failure.isEmpty() || m_stopped)
        return -1;
    if (m_watch.stopped()) {
        m_stopped = true;
        return -1;
    }
    const zip_int64_t got = zip_fread(m_file, data, zip_uint64_t(maxSize));
    if (got < 0) {
        m_failure = incomplete(m_path, m_name).message();
        return -1;
    }
    m_read += got;
    if (m_claimed >= 0 && m_read > m_claimed) {
        m_failure = largerThanClaimed(m_path, m_name).message();
        return -1;
    }
    if (m_read > m_maxBytes) {
        m_failure = tooLarge(m_path, m_name, m_maxBytes).message();
        return -1;
    }
    report(m_watch.progress, m_read, m_claimed);
    return got;
}
