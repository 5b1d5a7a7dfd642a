#include "XlsReader.h"

#include "CellNotation.h"
#include "GermanFormula.h"
#include "NumberFormat.h"
#include "XlsDecryption.h"
#include "formats/CompoundFile.h"
#include "platform/CodePage.h"
#include "platform/WindowsCodePages.h"

#include <QHash>
#include <QList>
#include <cstring>

// The workbook stream of an .xls is a sequence of records (type, length,
// data); a record longer than 8224 bytes goes on in CONTINUE records. The
// stream begins with the workbook's records (sheets, strings, formats),
// followed by one part per sheet. Every read below is checked against the
// record's length: a damaged file ends in BadWorkbook, never outside its bytes.

namespace {

enum RecordType : quint16 {
    kFormula = 0x0006,
    kEof = 0x000A,
    kFilePass = 0x002F,
    kDateMode = 0x0022,
    kCodePage = 0x0042,
    kContinue = 0x003C,
    kWindow1 = 0x003D,
    kBoundSheet = 0x0085,
    kMulRk = 0x00BD,
    kRString = 0x00D6,
    kXf = 0x00E0,
    kSst = 0x00FC,
    kLabelSst = 0x00FD,
    kNumber = 0x0203,
    kLabel = 0x0204,
    kBoolErr = 0x0205,
    kString = 0x0207,
    kRk = 0x027E,
    kFormat = 0x041E,
    kBof = 0x0809,
};

const QString kPasswordProtected =
    QStringLiteral("die Arbeitsmappe ist mit einem Kennwort geschützt");

[[noreturn]] void damaged() {
    throw BadWorkbook{QStringLiteral("die Datei ist beschädigt")};
}

// A record's data with the data of the CONTINUE records after it, read in
// order. Text may be split between two parts; where it is, the new part
// begins with a byte that says how its characters are stored.
class RecordData {
public:
    // Where in the parts a read stands: kept to come back to it.
    struct Position {
        qint32 part = 0;
        qint32 at = 0;
    };

    explicit RecordData(QList<QByteArrayView> parts)
        : m_parts(std::move(parts)) {}
    RecordData(QList<QByteArrayView> parts, Position from)
        : m_parts(std::move(parts))
        , m_part(from.part)
        , m_at(from.at) {}

    Position position() const { return {qint32(m_part), qint32(m_at)}; }

    quint8 u8() {
        while (m_part < m_parts.size() && m_at >= m_parts[m_part].size()) {
            ++m_part;
            m_at = 0;
        }
        if (m_part >= m_parts.size())
            damaged();
        return quint8(m_parts[m_part][m_at++]);
    }
    quint16 u16() {
        const quint16 low = u8();
        return quint16(low | u8() << 8);
    }
    quint32 u32() {
        const quint32 low = u16();
        return low | quint32(u16()) << 16;
    }
    double f64() {
        const quint64 bits = u32() | quint64(u32()) << 32;
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    void skip(quint64 count) {
        while (count > 0) {
            if (m_part >= m_parts.size())
                damaged();
            const quint64 here = quint64(m_parts[m_part].size() - m_at);
            if (count <= here) {
                m_at += qsizetype(count);
                return;
            }
            count -= here;
            ++m_part;
            m_at = 0;
        }
    }
    bool atEnd() const {
        for (qsizetype p = m_part; p < m_parts.size(); ++p)
            if ((p == m_part ? m_at : 0) < m_parts[p].size())
                return false;
        return true;
    }

    // `count` characters, one or two bytes each; a new part starts with a
    // flag byte of its own.
    QString characters(quint32 count, bool wide) {
        QString text;
        walkCharacters(count, wide, [&text](QChar c) { text += c; });
        return text;
    }
    void skipCharacters(quint32 count, bool wide) {
        walkCharacters(count, wide, [](QChar) {});
    }

private:
    template <class Take> void walkCharacters(quint32 count, bool wide, Take take) {
        for (quint32 i = 0; i < count; ++i) {
            if (m_part < m_parts.size() && m_at >= m_parts[m_part].size() &&
                m_part + 1 < m_parts.size()) {
                ++m_part;
                m_at = 0;
                wide = u8() & 0x01;
            }
            take(QChar(wide ? u16() : u8()));
        }
    }

    QList<QByteArrayView> m_parts;
    qsizetype m_part = 0;
    qsizetype m_at = 0;
};

struct Record {
    quint16 type = 0;
    qsizetype offset = 0; // in the stream, where BOUNDSHEET points
    QList<QByteArrayView> parts;
    RecordData data() const { return RecordData(parts); }
};

class RecordReader {
public:
    explicit RecordReader(QByteArrayView stream, qsizetype from = 0)
        : m_stream(stream)
        , m_at(from) {}

    bool next(Record& record) {
        if (m_at + 4 > m_stream.size())
            return false;
        record.offset = m_at;
        record.type = header(m_at, &record.parts);
        while (m_at + 4 <= m_stream.size() && type(m_at) == kContinue)
            header(m_at, &record.parts);
        return true;
    }

private:
    quint16 type(qsizetype at) const {
        return quint16(quint8(m_stream[at]) | quint8(m_stream[at + 1]) << 8);
    }
    quint16 header(qsizetype& at, QList<QByteArrayView>* parts) {
        const quint16 t = type(at);
        const qsizetype length = quint8(m_stream[at + 2]) | quint8(m_stream[at + 3]) << 8;
        if (at + 4 + length > m_stream.size())
            damaged();
        if (t != kContinue)
            parts->clear();
        parts->append(m_stream.sliced(at + 4, length));
        at += 4 + length;
        return t;
    }

    QByteArrayView m_stream;
    qsizetype m_at;
};

enum class Version { Biff5, Biff8 };

// Text as Excel 97 and later store it: a count, a flag byte, the characters;
// Excel 5/95 stores a count and bytes in the workbook's code page (its
// CODEPAGE record; Windows-1252 where it has none this system knows).
QString readText(RecordData& d, Version version, bool shortCount, int codePage) {
    const quint32 count = shortCount ? d.u8() : d.u16();
    if (version == Version::Biff5) {
        QByteArray bytes;
        for (quint32 i = 0; i < count; ++i)
            bytes += char(d.u8());
        if (codePage != 1252)
            if (const auto text = fromWindowsCodePage(codePage, bytes))
                return *text;
        return fromWindows1252(bytes);
    }
    return d.characters(count, d.u8() & 0x01);
}

// One entry of the shared string table: the text, then its formatting runs
// and East Asian reading aids, which are skipped; `keep` false skips the text too.
QString readSharedString(RecordData& d, bool keep = true) {
    const quint32 count = d.u16();
    const quint8 flags = d.u8();
    const quint16 runs = (flags & 0x08) ? d.u16() : 0;
    const quint32 extra = (flags & 0x04) ? d.u32() : 0;
    QString text;
    if (keep)
        text = d.characters(count, flags & 0x01);
    else
        d.skipCharacters(count, flags & 0x01);
    d.skip(quint64(runs) * 4);
    d.skip(extra);
    return text;
}

// The shared string table as where each text begins: a text is read only
// when a cell the import wants shows it, so a large sheet's texts outside
// the import's columns cost eight bytes each, not a string.
class SharedStrings {
public:
    void read(const QList<QByteArrayView>& parts, RecordData& d, quint32 unique) {
        m_parts = parts;
        m_starts.reserve(qsizetype(std::min<quint32>(unique, 1u << 20)));
        while (quint32(m_starts.size()) < unique && !d.atEnd()) {
            m_starts << d.position();
            readSharedString(d, false);
        }
    }
    QString text(qsizetype index) const {
        if (index < 0 || index >= m_starts.size())
            return QString();
        RecordData d(m_parts, m_starts[index]);
        return readSharedString(d);
    }

private:
    QList<QByteArrayView> m_parts; // views into the workbook stream, which outlives the reading
    QList<RecordData::Position> m_starts;
};

double rkValue(quint32 rk) {
    double value;
    if (rk & 0x02) {
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 0x01) ? value / 100 : value;
}

QString errorText(quint8 code) {
    const char* english = "#N/A";
    switch (code) {
    case 0x00:
        english = "#NULL!";
        break;
    case 0x07:
        english = "#DIV/0!";
        break;
    case 0x0F:
        english = "#VALUE!";
        break;
    case 0x17:
        english = "#REF!";
        break;
    case 0x1D:
        english = "#NAME?";
        break;
    case 0x24:
        english = "#NUM!";
        break;
    }
    return germanError(QString::fromLatin1(english));
}

// ---- the workbook

struct Sheet {
    qsizetype offset;
    quint8 kind; // 0 = worksheet; charts and macro sheets have no cells to read
    QString name;
};

struct Globals {
    Version version = Version::Biff8;
    SharedStrings strings;
    QList<Sheet> sheets;
    int activeTab = 0;
    bool from1904 = false;
    int codePage = 1252; // of Excel 5/95 texts
    QHash<int, QString> formatCodes;
    QList<NumberFormat> cellFormats; // per cell style (XF): its number format
};

Version versionOf(const Record& bof) {
    RecordData d = bof.data();
    const quint16 version = d.u16();
    if (version == 0x0600)
        return Version::Biff8;
    if (version == 0x0500)
        return Version::Biff5;
    throw BadWorkbook{xlsTooOld()};
}

// FILEPASS, if the workbook is encrypted: where the records after it begin, and its data.
std::optional<std::pair<qsizetype, QByteArrayView>> filePass(QByteArrayView stream) {
    RecordReader records(stream);
    Record r;
    while (records.next(r) && r.type != kEof)
        if (r.type == kFilePass)
            return std::pair{r.offset + 4 + r.parts.value(0).size(), r.parts.value(0)};
    return std::nullopt;
}

// Each cell style's number format, read once per format number.
QList<NumberFormat> cellFormatsOf(const QList<int>& formatIds, const QHash<int, QString>& codes) {
    QList<NumberFormat> out;
    QHash<int, NumberFormat> formats;
    for (const int id : formatIds) {
        if (!formats.contains(id))
            formats.insert(id, numberFormat(id, codes));
        out << formats.value(id);
    }
    return out;
}

Globals readGlobals(QByteArrayView stream, bool decrypted) {
    RecordReader records(stream);
    Record r;
    if (!records.next(r) || r.type != kBof)
        throw BadWorkbook{QStringLiteral("die Datei ist keine Excel-Arbeitsmappe")};
    Globals g;
    g.version = versionOf(r);
    QList<int> cellFormatIds; // per cell style: the number of its format, which may come later
    bool seenWindow = false;
    while (records.next(r) && r.type != kEof) {
        RecordData d = r.data();
        switch (r.type) {
        case kFilePass:
            if (!decrypted)
                throw BadWorkbook{kPasswordProtected};
            break;
        case kBoundSheet: {
            const qsizetype offset = d.u32();
            d.u8(); // visible or hidden
            const quint8 kind = d.u8();
            g.sheets << Sheet{offset, kind, readText(d, g.version, true, g.codePage)};
            break;
        }
        case kWindow1: // the first window's sheet in front
            if (!seenWindow) {
                d.skip(10);
                g.activeTab = d.u16();
                seenWindow = true;
            }
            break;
        case kDateMode:
            g.from1904 = d.u16() == 1;
            break;
        case kCodePage:
            g.codePage = d.u16();
            break;
        case kFormat: {
            const int id = d.u16();
            g.formatCodes.insert(id,
                                 readText(d, g.version, g.version == Version::Biff5, g.codePage));
            break;
        }
        case kXf:
            d.u16();
            cellFormatIds << d.u16();
            break;
        case kSst: {
            d.u32();
            g.strings.read(r.parts, d, d.u32());
            break;
        }
        }
    }
    g.cellFormats = cellFormatsOf(cellFormatIds, g.formatCodes);
    return g;
}

// The sheet to read: the active one if it is a worksheet, else the first worksheet.
const Sheet& sheetToRead(const Globals& g) {
    if (g.activeTab >= 0 && g.activeTab < g.sheets.size() && g.sheets[g.activeTab].kind == 0)
        return g.sheets[g.activeTab];
    for (const Sheet& s : g.sheets)
        if (s.kind == 0)
            return s;
    throw BadWorkbook{QStringLiteral("die Mappe hat kein Tabellenblatt")};
}

struct CellAt {
    int row;
    int col;
};

class SheetReader {
public:
    SheetReader(const Globals& globals, SheetText& sheet)
        : m_g(globals)
        , m_sheet(sheet) {}

    void read(QByteArrayView stream, qsizetype offset) {
        if (offset < 0 || offset >= stream.size())
            damaged();
        RecordReader records(stream, offset);
        Record r;
        if (!records.next(r) || r.type != kBof)
            damaged();
        int depth = 1; // a chart inside the sheet brings its own BOF … EOF
        while (depth > 0 && records.next(r)) {
            if (r.type == kBof)
                ++depth;
            else if (r.type == kEof)
                --depth;
            else if (depth == 1)
                cell(r);
        }
    }

private:
    QString numberText(double value, quint16 style) const {
        return m_g.cellFormats.value(style).show(value, m_g.from1904);
    }

    QString textIn(const QString& text, quint16 style) const {
        return m_g.cellFormats.value(style).showText(text);
    }

    void put(CellAt at, const QString& text) {
        if (!text.isEmpty())
            m_sheet.set(at.col, at.row + 1, text);
    }

    void cell(const Record& r) {
        RecordData d = r.data();
        switch (r.type) {
        case kLabelSst: {
            const CellAt at = position(d);
            const quint16 style = d.u16();
            if (m_sheet.wants(at.col, at.row + 1))
                put(at, textIn(m_g.strings.text(qsizetype(d.u32())), style));
            return;
        }
        case kLabel:
        case kRString: {
            const CellAt at = position(d);
            const quint16 style = d.u16();
            put(at, textIn(readText(d, m_g.version, false, m_g.codePage), style));
            return;
        }
        case kNumber: {
            const CellAt at = position(d);
            const quint16 style = d.u16();
            put(at, numberText(d.f64(), style));
            return;
        }
        case kRk: {
            const CellAt at = position(d);
            const quint16 style = d.u16();
            put(at, numberText(rkValue(d.u32()), style));
            return;
        }
        case kMulRk: {
            CellAt at = position(d);
            // Pairs of style and value, then the last column's number.
            for (qsizetype left = r.parts.first().size() - 4; left >= 6 + 2; left -= 6) {
                const quint16 style = d.u16();
                put(at, numberText(rkValue(d.u32()), style));
                ++at.col;
            }
            return;
        }
        case kBoolErr: {
            const CellAt at = position(d);
            d.u16();
            const quint8 value = d.u8();
            put(at, d.u8() ? errorText(value) : booleanText(value));
            return;
        }
        case kFormula:
            formula(r, d);
            return;
        case kString: // a formula's result, when it is a text
            if (m_awaitingString)
                put(m_formulaAt,
                    textIn(readText(d, m_g.version, false, m_g.codePage), m_formulaStyle));
            m_awaitingString = false;
            return;
        }
    }

    static CellAt position(RecordData& d) {
        const int row = d.u16();
        return {row, d.u16()};
    }

    // A formula shows its result as the file keeps it: a number, a truth
    // value, an error, or a text in the STRING record that follows.
    void formula(const Record& r, RecordData& d) {
        const CellAt at = position(d);
        const quint16 style = d.u16();
        const QByteArrayView first = r.parts.first();
        if (first.size() < 20)
            damaged();
        const auto byte = [&first](int i) { return quint8(first[i]); };
        m_awaitingString = false;
        m_sheet.setHoldsFormula(at.col, at.row + 1);
        if (byte(12) != 0xFF || byte(13) != 0xFF) {
            put(at, numberText(d.f64(), style));
            return;
        }
        switch (byte(6)) {
        case 0:
            m_awaitingString = m_sheet.wants(at.col, at.row + 1);
            m_formulaAt = at;
            m_formulaStyle = style;
            break;
        case 1:
            put(at, booleanText(byte(8)));
            break;
        case 2:
            put(at, errorText(byte(8)));
            break;
        default:
            break; // an empty text
        }
    }

    const Globals& m_g;
    SheetText& m_sheet;
    bool m_awaitingString = false; // a STRING record with the formula's text follows
    CellAt m_formulaAt{};
    quint16 m_formulaStyle = 0;
};

} // namespace

QString xlsTooOld() {
    return QStringLiteral("sie ist im Format von Excel 2.x bis 4.0 gespeichert, das Talfix nicht "
                          "liest; bitte in Excel oder LibreOffice öffnen und als .xlsx speichern");
}

namespace {

CompoundStream workbookStream(QByteArrayView file) {
    // A file saved as "Excel 97 & 5.0/95" holds both: the newer one ("Workbook") is read.
    // An .xlsx with a password to open is a compound file holding it encrypted.
    std::optional<CompoundStream> stream;
    try {
        stream = compoundFileStream(file, {QStringLiteral("Workbook"), QStringLiteral("Book"),
                                           QStringLiteral("EncryptedPackage")});
    } catch (const CompoundFileError& e) {
        throw BadWorkbook{e.why};
    }
    if (!stream)
        throw BadWorkbook{QStringLiteral("die Datei enthält keine Arbeitsmappe")};
    if (stream->name == QLatin1String("EncryptedPackage"))
        throw BadWorkbook{kPasswordProtected};
    return *std::move(stream);
}

} // namespace

SheetText readXls(QByteArrayView file, SheetWindow window) {
    return readXlsStream(workbookStream(file).bytes, window);
}

SheetText readXls(QByteArray file, SheetWindow window) {
    const QByteArray stream = workbookStream(file).bytes;
    file = QByteArray(); // the container's bytes are not needed for the cells
    return readXlsStream(stream, window);
}

SheetText readXlsStream(QByteArrayView stream, SheetWindow window) {
    // Encrypted without a password set (its structure protected): read as
    // spreadsheet programs read it; with a password the user set: refused.
    QByteArray decrypted;
    if (const auto pass = filePass(stream)) {
        const auto plain = decryptedWithoutPassword(stream, pass->first, pass->second);
        if (!plain)
            throw BadWorkbook{kPasswordProtected};
        decrypted = *plain;
        stream = decrypted;
    }
    const Globals globals = readGlobals(stream, !decrypted.isNull());
    SheetText sheet(window);
    const Sheet& read = sheetToRead(globals);
    SheetReader(globals, sheet).read(stream, read.offset);
    const qsizetype front = globals.activeTab;
    if (front >= 0 && front < globals.sheets.size() && &globals.sheets[front] != &read)
        sheet.setNote(otherSheetNote(globals.sheets[front].name, read.name));
    return sheet;
}
