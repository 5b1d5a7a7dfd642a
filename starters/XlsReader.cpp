#include "XlsReader.h"

#include "CellNotation.h"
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
    kShrFmla = 0x04BC,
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
    explicit RecordData(QList<QByteArrayView> parts)
        : m_parts(std::move(parts)) {}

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
        for (quint32 i = 0; i < count; ++i) {
            if (m_part < m_parts.size() && m_at >= m_parts[m_part].size() &&
                m_part + 1 < m_parts.size()) {
                ++m_part;
                m_at = 0;
                wide = u8() & 0x01;
            }
            text += QChar(wide ? u16() : u8());
        }
        return text;
    }

private:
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
// and East Asian reading aids, which are skipped.
QString readSharedString(RecordData& d) {
    const quint32 count = d.u16();
    const quint8 flags = d.u8();
    const quint16 runs = (flags & 0x08) ? d.u16() : 0;
    const quint32 extra = (flags & 0x04) ? d.u32() : 0;
    const QString text = d.characters(count, flags & 0x01);
    d.skip(quint64(runs) * 4);
    d.skip(extra);
    return text;
}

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
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    case 0x2A:
        return QStringLiteral("#N/A");
    }
    return QStringLiteral("#N/A");
}

// ---- formulas

// A few functions by their number, with the count of their arguments where
// it is fixed (-1 where the formula names it).
struct Function {
    const char* name;
    int arguments;
};

const QHash<int, Function>& functions() {
    static const QHash<int, Function> table{
        {0, {"COUNT", -1}},    {1, {"IF", -1}},         {2, {"ISNA", 1}},
        {3, {"ISERROR", 1}},   {4, {"SUM", -1}},        {5, {"AVERAGE", -1}},
        {6, {"MIN", -1}},      {7, {"MAX", -1}},        {8, {"ROW", -1}},
        {9, {"COLUMN", -1}},   {10, {"NA", 0}},         {24, {"ABS", 1}},
        {25, {"INT", 1}},      {26, {"SIGN", 1}},       {27, {"ROUND", 2}},
        {31, {"MID", 3}},      {32, {"LEN", 1}},        {33, {"VALUE", 1}},
        {34, {"TRUE", 0}},     {35, {"FALSE", 0}},      {36, {"AND", -1}},
        {37, {"OR", -1}},      {38, {"NOT", 1}},        {39, {"MOD", 2}},
        {48, {"TEXT", 2}},     {65, {"DATE", 3}},       {66, {"TIME", 3}},
        {67, {"DAY", 1}},      {68, {"MONTH", 1}},      {69, {"YEAR", 1}},
        {74, {"NOW", 0}},      {112, {"LOWER", 1}},     {113, {"UPPER", 1}},
        {115, {"LEFT", -1}},   {116, {"RIGHT", -1}},    {118, {"TRIM", 1}},
        {169, {"COUNTA", -1}}, {221, {"TODAY", 0}},     {336, {"CONCATENATE", -1}},
        {20, {"SQRT", 1}},     {28, {"LOOKUP", -1}},    {30, {"REPT", 2}},
        {100, {"CHOOSE", -1}}, {101, {"HLOOKUP", -1}},  {102, {"VLOOKUP", -1}},
        {212, {"ROUNDUP", 2}}, {213, {"ROUNDDOWN", 2}}, {345, {"SUMIF", -1}},
        {346, {"COUNTIF", 2}},
    };
    return table;
}

struct CellAt {
    int row;
    int col;
};

// A cell reference as it is written: $ where it is fixed. In a shared
// formula (`relative`) the moving parts are offsets from the cell.
QString reference(quint16 row, quint16 colField, bool relative, CellAt cell) {
    const bool colMoves = colField & 0x4000;
    const bool rowMoves = colField & 0x8000;
    int col = colField & 0x00FF;
    int r = row;
    if (relative && colMoves)
        col = (cell.col + qint8(col)) & 0xFF;
    if (relative && rowMoves)
        r = (cell.row + qint16(row)) & 0xFFFF;
    return (colMoves ? QString() : QStringLiteral("$")) + columnName(col) +
           (rowMoves ? QString() : QStringLiteral("$")) + QString::number(r + 1);
}

QString pop(QStringList& stack) {
    if (stack.isEmpty())
        damaged();
    return stack.takeLast();
}

// An operator or a constant (tokens below 0x20) onto the stack; false for a
// token this reader does not spell out.
bool basicToken(quint8 token, RecordData& d, QStringList& stack) {
    static const char* const binary[] = {"+", "-",  "*", "/",  "^", "&",
                                         "<", "<=", "=", ">=", ">", "<>"};
    if (token >= 0x03 && token <= 0x0E) {
        const QString right = pop(stack);
        const QString left = pop(stack);
        stack << left + QLatin1String(binary[token - 0x03]) + right;
        return true;
    }
    switch (token) {
    case 0x12:
        stack << QLatin1Char('+') + pop(stack);
        return true;
    case 0x13:
        stack << QLatin1Char('-') + pop(stack);
        return true;
    case 0x14:
        stack << pop(stack) + QLatin1Char('%');
        return true;
    case 0x15:
        stack << QLatin1Char('(') + pop(stack) + QLatin1Char(')');
        return true;
    case 0x16:
        stack << QString();
        return true;
    case 0x17: {
        const QString text = readText(d, Version::Biff8, true, 1252);
        stack << QLatin1Char('"') + QString(text).replace(u'"', QStringLiteral("\"\"")) +
                     QLatin1Char('"');
        return true;
    }
    case 0x19: { // attributes: spaces, jumps of IF, the sum of one range
        const quint8 kind = d.u8();
        const quint16 data = d.u16();
        if (kind & 0x04)
            d.skip(quint64(data + 1) * 2); // CHOOSE's jump table
        if (kind & 0x10)
            stack << QStringLiteral("SUM(") + pop(stack) + QLatin1Char(')');
        return true;
    }
    case 0x1D:
        stack << booleanText(d.u8());
        return true;
    case 0x1E:
        stack << QString::number(d.u16());
        return true;
    case 0x1F:
        stack << QString::number(d.f64(), 'g', 15);
        return true;
    }
    return false;
}

// A function or a reference (tokens from 0x20 on, of any class) onto the
// stack; false for a token this reader does not spell out.
bool classedToken(quint8 token, RecordData& d, QStringList& stack, CellAt cell, bool shared) {
    switch (token & 0x1F) {
    case 0x01:   // a function with a fixed count of arguments
    case 0x02: { // a function that names its count
        const quint8 given = (token & 0x1F) == 0x02 ? d.u8() & 0x7F : 0;
        const auto found = functions().constFind(d.u16() & 0x7FFF);
        if (found == functions().cend())
            return false;
        const int count = (token & 0x1F) == 0x02 ? given : found->arguments;
        if (count < 0 || count > stack.size())
            return false;
        const QStringList args = stack.mid(stack.size() - count);
        stack.resize(stack.size() - count);
        stack << QLatin1String(found->name) + QLatin1Char('(') + args.join(u',') + QLatin1Char(')');
        return true;
    }
    case 0x04:   // a cell
    case 0x0C: { // a cell of a shared formula
        const quint16 row = d.u16();
        stack << reference(row, d.u16(), (token & 0x1F) == 0x0C && shared, cell);
        return true;
    }
    case 0x05:   // a range
    case 0x0D: { // a range of a shared formula
        const quint16 first = d.u16(), last = d.u16();
        const quint16 firstCol = d.u16(), lastCol = d.u16();
        const bool moves = (token & 0x1F) == 0x0D && shared;
        stack << reference(first, firstCol, moves, cell) + QLatin1Char(':') +
                     reference(last, lastCol, moves, cell);
        return true;
    }
    }
    return false;
}

// The formula's text from its tokens (Excel 97 and later), or an empty text
// when it uses a token this reader does not spell out; the cell then shows
// its value.
QString formulaText(QList<QByteArrayView> tokens, CellAt cell, bool shared) {
    // A real formula's text is a few times as long as its tokens; a damaged one
    // that would nest without end is given up, its value shown instead.
    qsizetype budget = 1024;
    for (QByteArrayView part : tokens)
        budget += 16 * part.size();
    RecordData d(std::move(tokens));
    QStringList stack;
    try {
        while (!d.atEnd()) {
            if (!stack.isEmpty() && (budget -= stack.last().size()) < 0)
                return {};
            const quint8 token = d.u8();
            const bool spelled = token < 0x20 ? basicToken(token, d, stack)
                                              : classedToken(token, d, stack, cell, shared);
            if (!spelled)
                return {};
        }
    } catch (const BadWorkbook&) {
        return {};
    }
    return stack.size() == 1 ? QLatin1Char('=') + stack.first() : QString();
}

// ---- the workbook

struct Sheet {
    qsizetype offset;
    quint8 kind; // 0 = worksheet; charts and macro sheets have no cells to read
    QString name;
};

struct Globals {
    Version version = Version::Biff8;
    QStringList strings;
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
    throw BadWorkbook{QStringLiteral("das Excel-Format ist zu alt; bitte als .xls (Excel "
                                     "97–2003) oder .xlsx speichern")};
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
            const quint32 unique = d.u32();
            while (quint32(g.strings.size()) < unique && !d.atEnd())
                g.strings << readSharedString(d);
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
        finishFormulas();
    }

private:
    struct FormulaCell {
        CellAt at;
        quint16 style;
        QList<QByteArrayView> tokens;
        QString value;
    };
    struct SharedFormula {
        int firstRow, lastRow, firstCol, lastCol;
        QList<QByteArrayView> tokens;
    };

    QString numberText(double value, quint16 style) const {
        return m_g.cellFormats.value(style).show(value, m_g.from1904);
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
            d.u16();
            put(at, m_g.strings.value(qsizetype(d.u32())));
            return;
        }
        case kLabel:
        case kRString: {
            const CellAt at = position(d);
            d.u16();
            put(at, readText(d, m_g.version, false, m_g.codePage));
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
        case kString:
            if (m_awaitingString && !m_formulas.isEmpty())
                m_formulas.last().value = readText(d, m_g.version, false, m_g.codePage);
            m_awaitingString = false;
            return;
        case kShrFmla: {
            SharedFormula s;
            s.firstRow = d.u16();
            s.lastRow = d.u16();
            s.firstCol = d.u8();
            s.lastCol = d.u8();
            d.skip(2);
            const quint16 length = d.u16();
            s.tokens = tokenParts(r, 10, length);
            m_shared.insert(firstCell(s.firstRow, s.firstCol), s);
            return;
        }
        }
    }

    static CellAt position(RecordData& d) {
        const int row = d.u16();
        return {row, d.u16()};
    }

    // The `length` bytes of a record from `from` on (tokens never continue
    // into a CONTINUE record of a cell).
    // None for an empty stream: a formula is then shown by its value.
    static QList<QByteArrayView> tokenParts(const Record& r, qsizetype from, quint16 length) {
        const QByteArrayView first = r.parts.first();
        if (from + length > first.size())
            damaged();
        if (length == 0)
            return {};
        return {first.sliced(from, length)};
    }

    void formula(const Record& r, RecordData& d) {
        FormulaCell f;
        f.at = position(d);
        f.style = d.u16();
        const QByteArrayView first = r.parts.first();
        if (first.size() < 22)
            damaged();
        const auto byte = [&first](int i) { return quint8(first[i]); };
        // The value it shows: a number, or a marker with the kind in its first byte.
        m_awaitingString = false;
        if (byte(12) == 0xFF && byte(13) == 0xFF) {
            switch (byte(6)) {
            case 0:
                m_awaitingString = true;
                break; // the text follows in a STRING record
            case 1:
                f.value = booleanText(byte(8));
                break;
            case 2:
                f.value = errorText(byte(8));
                break;
            default:
                break; // an empty text
            }
        } else {
            f.value = numberText(d.f64(), f.style);
        }
        const quint16 length = quint16(byte(20) | byte(21) << 8);
        if (m_g.version == Version::Biff8)
            f.tokens = tokenParts(r, 22, length);
        if (m_sheet.wants(f.at.col, f.at.row + 1))
            m_formulas << f;
        else
            m_awaitingString = false; // its text is nobody's
    }

    // Formulas are spelled out once the whole sheet is read: a shared one
    // names its first cell, whose SHRFMLA record comes after that cell.
    void finishFormulas() {
        for (const FormulaCell& f : m_formulas) {
            QString text;
            if (!f.tokens.isEmpty() && quint8(f.tokens.first()[0]) == 0x01) {
                // ptgExp: the first cell of the shared formula (or array) it belongs to
                RecordData d(f.tokens);
                d.u8();
                const int row = d.u16();
                const auto s = m_shared.constFind(firstCell(row, d.u16()));
                if (s != m_shared.cend())
                    text = formulaText(s->tokens, f.at, true);
            } else if (!f.tokens.isEmpty()) {
                text = formulaText(f.tokens, f.at, false);
            }
            put(f.at, text.isEmpty() ? f.value : text);
        }
    }

    static quint32 firstCell(int row, int col) { return quint32(row) << 16 | quint16(col); }

    const Globals& m_g;
    SheetText& m_sheet;
    QList<FormulaCell> m_formulas;
    QHash<quint32, SharedFormula> m_shared; // by their first cell
    bool m_awaitingString = false;
};

} // namespace

SheetText readXls(QByteArrayView file, SheetWindow window) {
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
    return readXlsStream(stream->bytes, window);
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
