/*
 * Finds a stream by name in a Compound File held in memory and returns a copy of its bytes. Each
 * call builds a Container, whose constructor checks the header and then loads the tables in an
 * order that matters: the allocation table first, the directory chained through it, then the mini
 * table and the mini stream that the root entry points to. The search picks a directory entry and
 * follows its chain in one of the two tables. Damage found on the way ends in an exception, so no
 * partial stream is returned.
 */
#include "CompoundFile.h"

#include <QList>

namespace {

// A table entry holds the number of the sector that follows in the chain, or a mark such as these
// two.
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFreeSector = 0xFFFFFFFF;
// They start at byte 76 of the header and end at 76 + 4 * 109 = 512, its last byte included.
constexpr int kHeaderDifatEntries = 109;
constexpr int kDirectoryEntryBytes = 128;

[[noreturn]] void damaged(const QString& what) {
    throw CompoundFileError{QStringLiteral("die Datei ist beschädigt (%1)").arg(what)};
}

// Put together byte by byte, so neither the machine's byte order nor the alignment matters: 78 56
// 34 12 gives 0x12345678.
quint32 le32(QByteArrayView bytes, qsizetype at) {
    if (at < 0 || at + 4 > bytes.size())
        damaged(QStringLiteral("zu kurz"));
    const auto* p = reinterpret_cast<const uchar*>(bytes.data() + at);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 le16(QByteArrayView bytes, qsizetype at) {
    if (at < 0 || at + 2 > bytes.size())
        damaged(QStringLiteral("zu kurz"));
    const auto* p = reinterpret_cast<const uchar*>(bytes.data() + at);
    return quint16(p[0] | p[1] << 8);
}

class Container {
public:
    explicit Container(QByteArrayView file)
        : m_file(file) {
        if (file.size() < 512 ||
            !file.startsWith(QByteArrayView("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)))
            damaged(QStringLiteral("kein Compound File"));
        const quint16 sectorShift = le16(file, 30);
        const quint16 miniShift = le16(file, 32);
        // Shifts of 9 and 12 mean sectors of 512 and 4096 bytes. A mini shift of 6 means 64 bytes,
        // the number the mini sector code relies on.
        if ((sectorShift != 9 && sectorShift != 12) || miniShift != 6)
            damaged(QStringLiteral("unbekannte Sektorgröße"));
        m_sectorBytes = qsizetype(1) << sectorShift;
        // The -1 counts a cut-off last sector but none that is absent: 1300 bytes at 512 give 2
        // sectors, the second with 276 bytes, while exactly 1024 bytes give 1.
        m_sectors = (file.size() - 1) / m_sectorBytes; // the header takes the first sector
        m_miniCutoff = le32(file, 56);
        readFat();
        m_directory = chain(le32(file, 48), m_fat, m_sectorBytes, &Container::sector);
        const QByteArrayView root = entry(0);
        if (root.at(66) != 5)
            damaged(QStringLiteral("kein Wurzelverzeichnis"));
        m_miniFat = toEntries(chain(le32(file, 60), m_fat, m_sectorBytes, &Container::sector));
        // The root's stream holds the mini sectors. It lies in ordinary sectors whatever its size,
        // so the cutoff is not asked here.
        m_miniStream = streamOf(root, m_fat, m_sectorBytes, &Container::sector);
    }

    // The stream of the first of `names` the file holds, wherever it stands.
    std::optional<CompoundStream> stream(const QStringList& names) const {
        // The rank of the best name so far; names.size() stands for none.
        qsizetype best = names.size();
        QByteArrayView found;
        for (qsizetype at = 0; at + kDirectoryEntryBytes <= m_directory.size();
             at += kDirectoryEntryBytes) {
            const QByteArrayView e = entry(at / kDirectoryEntryBytes);
            if (e.at(66) != 2)
                continue;
            // The stored length is in bytes and includes the closing zero: 18 for "Workbook"
            // leaves 16 bytes, 8 characters. The bound keeps a false length inside the name field.
            const int nameBytes = qBound(0, int(le16(e, 64)) - 2, 62);
            const QString name =
                QString::fromUtf16(reinterpret_cast<const char16_t*>(e.data()), nameBytes / 2);
            // Tries just the names ahead of the best so far. With {"Workbook", "Book"} an entry
            // "Book" sets best to 1 and a later "Workbook" still lowers it to 0; a second "Book"
            // changes nothing.
            for (qsizetype rank = 0; rank < best; ++rank) {
                if (names[rank].compare(name, Qt::CaseInsensitive) == 0) {
                    best = rank;
                    found = e;
                }
            }
        }
        if (found.isNull())
            return std::nullopt;
        // Short streams lie in the mini stream: with a cutoff of 4096, one of 4095 bytes is read
        // there and one of 4096 from ordinary sectors.
        if (le32(found, 120) < m_miniCutoff)
            return CompoundStream{names[best],
                                  streamOf(found, m_miniFat, 64, &Container::miniSector)};
        return CompoundStream{names[best],
                              streamOf(found, m_fat, m_sectorBytes, &Container::sector)};
    }

private:
    using SectorReader = QByteArrayView (Container::*)(quint32) const;

    QByteArrayView sector(quint32 n) const {
        if (n >= quint64(m_sectors))
            damaged(QStringLiteral("Sektor außerhalb der Datei"));
        // Sector 0 starts behind the header, hence the + 1. The last sector may come back short;
        // chain() fills it up.
        const qsizetype at = (qsizetype(n) + 1) * m_sectorBytes;
        return m_file.sliced(at, qMin(m_sectorBytes, m_file.size() - at));
    }

    QByteArrayView miniSector(quint32 n) const {
        const qsizetype at = qsizetype(n) * 64;
        if (at + 64 > m_miniStream.size())
            damaged(QStringLiteral("Mini-Sektor außerhalb des Mini-Streams"));
        return QByteArrayView(m_miniStream).sliced(at, 64);
    }

    QByteArrayView entry(qsizetype index) const {
        const qsizetype at = index * kDirectoryEntryBytes;
        if (at + kDirectoryEntryBytes > m_directory.size())
            damaged(QStringLiteral("Verzeichnis zu kurz"));
        return QByteArrayView(m_directory).sliced(at, kDirectoryEntryBytes);
    }

    static QList<quint32> toEntries(QByteArrayView bytes) {
        QList<quint32> entries;
        entries.reserve(bytes.size() / 4);
        for (qsizetype at = 0; at + 4 <= bytes.size(); at += 4)
            entries << le32(bytes, at);
        return entries;
    }

    void readFat() {
        // The sectors of the allocation table: 109 named in the header, the
        // rest in a chain of further sectors, each ending with the next one's
        // number. No more are read than it takes to map every sector of the file.
        const qsizetype perSector = m_sectorBytes / 4;
        // With 512-byte sectors one table sector maps 128 others, so 1000 sectors need 1000 / 128
        // + 1 = 8.
        const qsizetype needed = m_sectors / perSector + 1;
        QList<quint32> fatSectors;
        for (int i = 0; i < kHeaderDifatEntries; ++i)
            fatSectors << le32(m_file, 76 + 4 * i);
        quint32 next = le32(m_file, 68);
        for (qsizetype steps = 0; next != kEndOfChain && next != kFreeSector &&
                                  fatSectors.size() < needed + kHeaderDifatEntries;
             ++steps) {
            if (steps > m_sectors)
                damaged(QStringLiteral("Zuordnungstabelle im Kreis"));
            const QByteArrayView s = sector(next);
            for (qsizetype i = 0; i < perSector - 1; ++i)
                fatSectors << le32(s, 4 * i);
            next = le32(s, 4 * (perSector - 1));
        }
        // The header's count limits how many of the collected numbers are used; unused slots hold
        // the free mark, which sector() would reject as damage.
        const qsizetype declared = le32(m_file, 44);
        for (qsizetype i = 0; i < qMin(declared, fatSectors.size()) && m_fat.size() < m_sectors;
             ++i)
            m_fat += toEntries(sector(fatSectors.at(i)));
        // The last table sector usually maps past the end of the file; cut here, the table has no
        // more entries than the file has sectors.
        if (m_fat.size() > m_sectors)
            m_fat.resize(m_sectors);
    }

    // The bytes of a chain of sectors, from `start` to its end.
    QByteArray chain(quint32 start, const QList<quint32>& table, qsizetype unit,
                     SectorReader read) const {
        QByteArray bytes;
        // A chain passes each sector once at most; more steps mean a circle.
        const qsizetype limit =
            qMin(table.size(), unit == 64 ? m_miniStream.size() / 64 : m_sectors);
        for (qsizetype steps = 0; start != kEndOfChain; ++steps) {
            // Also stops at a free mark inside a chain, as that number lies beyond the table.
            if (steps >= limit || start >= quint64(table.size()))
                damaged(QStringLiteral("Sektorkette defekt"));
            const QByteArrayView s = (this->*read)(start);
            bytes.append(s.data(), s.size());
            bytes.append(unit - s.size(), '\0'); // a cut-off last sector
            start = table.at(start);
        }
        return bytes;
    }

    // A directory entry's stream: its chain, cut to its size. The size is
    // believed only as far as the chain reaches.
    QByteArray streamOf(QByteArrayView entry, const QList<quint32>& table, qsizetype unit,
                        SectorReader read) const {
        const quint32 start = le32(entry, 116);
        const quint64 size = le32(entry, 120);
        // Returns before the start sector is looked at, so an empty stream needs no valid chain.
        if (size == 0)
            return {};
        QByteArray bytes = chain(start, table, unit, read);
        if (quint64(bytes.size()) < size)
            damaged(QStringLiteral("Stream kürzer als angegeben"));
        // Chains come in whole units: a stream of 700 bytes arrives as 1024 from 512-byte sectors
        // and loses the last 324.
        bytes.truncate(qsizetype(size));
        return bytes;
    }

    // A view, not a copy: the caller's bytes must outlive the Container.
    QByteArrayView m_file;
    qsizetype m_sectorBytes = 512;
    qsizetype m_sectors = 0;
    quint32 m_miniCutoff = 4096;
    QList<quint32> m_fat;
    QList<quint32> m_miniFat;
    QByteArray m_directory;
    QByteArray m_miniStream;
};

} // namespace

std::optional<CompoundStream> compoundFileStream(QByteArrayView file, const QStringList& names) {
    return Container(file).stream(names);
}
