#include "XlsxReader.h"

#include "CellNotation.h"
#include "GermanFormula.h"
#include "XlsxFormulas.h"
#include "formats/XmlStream.h"
#include "formats/ZipReader.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <charconv>

namespace {

// The most characters a cell holds in Excel; a text in the XML beyond
// their bytes (three each, at most, in UTF-8) is no workbook's.
constexpr qsizetype kMaxCellCharacters = 32767;
constexpr qsizetype kMaxTextBytes = 3 * kMaxCellCharacters;
// The last row and column a sheet has (Excel 2007 and later).
constexpr int kLastRow = 1'048'576;
constexpr int kLastColumn = 16384;

QString tooLongCell(int col, int row) {
    return QStringLiteral("die Zelle %1%2 hat mehr als 32 767 Zeichen, mehr als eine Zelle in "
                          "Excel haben kann")
        .arg(columnName(col))
        .arg(row);
}

// A whole number as an attribute gives it.
int number(QByteArrayView text, bool* ok = nullptr) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ok)
        *ok = error == std::errc() && end == text.data() + text.size() && !text.isEmpty();
    return error == std::errc() ? value : 0;
}

// A text as the file keeps it: a character XML cannot hold written as _xHHHH_
// (_x000D_ a carriage return), and "_x005F_" an underscore that would
// otherwise begin such an escape. Excel writes and reads the small x only:
// "_X0041_" is text.
QString unescaped(const QString& text) {
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        bool ok = false;
        const ushort code = i + 6 < text.size() && text[i] == QLatin1Char('_') &&
                                    text[i + 6] == QLatin1Char('_') &&
                                    text[i + 1] == QLatin1Char('x')
                                ? QStringView(text).mid(i + 2, 4).toUShort(&ok, 16)
                                : 0;
        if (ok) {
            out += QChar(code);
            i += 6;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The text of every <t> below the element `end`, which the reader has just
// entered.
QString innerText(XmlStream& xml, QByteArrayView end) {
    QString text;
    bool reading = true; // not within the reading aid of East Asian text, which is not shown
    if (xml.isEmptyElement())
        return text;
    while (xml.next()) {
        if (xml.isStart("rPh"))
            reading = xml.isEmptyElement();
        else if (xml.isEnd("rPh"))
            reading = true;
        else if (reading && xml.isStart("t"))
            text += xml.text();
        else if (xml.isEnd(end))
            break;
    }
    return unescaped(text);
}

} // namespace

QHash<int, QString> xlsxSharedStrings(QIODevice& sharedStringsXml, const QList<int>& wanted) {
    QHash<int, QString> strings;
    XmlStream xml(sharedStringsXml, kMaxTextBytes);
    auto next = wanted.cbegin(); // the next index wanted, as the texts come in their order
    int index = 0;
    const auto tooLong = [&index] {
        return BadWorkbook{QStringLiteral("der geteilte Text Nr. %1 hat mehr als 32 767 Zeichen, "
                                          "mehr als eine Zelle in Excel haben kann")
                               .arg(index + 1)};
    };
    for (; next != wanted.cend() && xml.next();) {
        if (!xml.isStart("si"))
            continue;
        if (*next == index) {
            const QString text = innerText(xml, "si");
            if (text.size() > kMaxCellCharacters)
                throw tooLong();
            strings.insert(index, text);
            ++next;
        } else {
            xml.skipElement();
        }
        if (xml.textTooLong())
            throw tooLong();
        ++index;
    }
    if (xml.textTooLong())
        throw tooLong();
    return strings;
}

namespace {

// A relation's target as a path in the archive: from the archive's root
// where it starts with "/", else from the folder of the part it belongs to.
QString resolvedTarget(const QString& folder, const QString& target) {
    const QString path = target.startsWith(QLatin1Char('/')) ? target.mid(1) : folder + target;
    return QDir::cleanPath(path);
}

} // namespace

QString xlsxRelatedPart(const QByteArray& relationsXml, const QString& folder, QLatin1String type) {
    QXmlStreamReader rels(relationsXml);
    while (!rels.atEnd()) {
        rels.readNext();
        if (rels.isStartElement() && rels.name() == QLatin1String("Relationship") &&
            rels.attributes().value(QLatin1String("Type")).endsWith(type))
            return resolvedTarget(folder,
                                  rels.attributes().value(QLatin1String("Target")).toString());
    }
    return {};
}

XlsxSheetChoice xlsxSheetToRead(const QByteArray& workbookXml, const QByteArray& relationsXml,
                                const QString& folder) {
    struct SheetEntry {
        QString name, relId;
    };
    QList<SheetEntry> sheets;
    int activeTab = -1;
    QXmlStreamReader workbook(workbookXml);
    while (!workbook.atEnd()) {
        workbook.readNext();
        if (!workbook.isStartElement())
            continue;
        if (workbook.name() == QLatin1String("workbookView") && activeTab < 0)
            activeTab = workbook.attributes().value(QLatin1String("activeTab")).toInt();
        else if (workbook.name() == QLatin1String("sheet")) {
            SheetEntry sheet{workbook.attributes().value(QLatin1String("name")).toString(), {}};
            for (const QXmlStreamAttribute& a : workbook.attributes())
                if (a.name() == QLatin1String("id"))
                    sheet.relId = a.value().toString();
            sheets << sheet;
        }
    }
    struct Target {
        QString path;
        bool worksheet;
    };
    QHash<QString, Target> targets;
    QXmlStreamReader rels(relationsXml);
    while (!rels.atEnd()) {
        rels.readNext();
        if (!rels.isStartElement() || rels.name() != QLatin1String("Relationship"))
            continue;
        const QXmlStreamAttributes a = rels.attributes();
        const QString target = a.value(QLatin1String("Target")).toString();
        // Charts, dialogs and macro sheets have no cells to read.
        const QStringView type = a.value(QLatin1String("Type"));
        const bool worksheet = !type.endsWith(QLatin1String("/chartsheet")) &&
                               !type.endsWith(QLatin1String("/dialogsheet")) &&
                               !type.endsWith(QLatin1String("macrosheet"));
        targets.insert(a.value(QLatin1String("Id")).toString(),
                       {resolvedTarget(folder, target), worksheet});
    }
    if (sheets.isEmpty())
        return {folder + QStringLiteral("worksheets/sheet1.xml"), QString()};
    const qsizetype front = activeTab >= 0 && activeTab < sheets.size() ? activeTab : 0;
    const auto readable = [&](qsizetype i) {
        return targets.value(sheets[i].relId, {QString(), false}).worksheet;
    };
    if (readable(front))
        return {targets.value(sheets[front].relId).path, QString()};
    for (qsizetype i = 0; i < sheets.size(); ++i)
        if (readable(i))
            return {targets.value(sheets[i].relId).path,
                    otherSheetNote(sheets[front].name, sheets[i].name)};
    throw BadWorkbook{QStringLiteral("die Mappe hat kein Tabellenblatt")};
}

namespace {

// A cell's address such as "B12": at most three letters, A to XFD (the last
// column a sheet has); anything longer is no address and never overflows.
bool parseReference(QByteArrayView ref, int* col, int* row) {
    int c = 0;
    qsizetype i = 0;
    for (; i < ref.size() && i < 3 && QChar::toUpper(uchar(ref[i])) >= 'A' &&
           QChar::toUpper(uchar(ref[i])) <= 'Z';
         ++i)
        c = c * 26 + (int(QChar::toUpper(uchar(ref[i]))) - 'A' + 1);
    bool ok = false;
    *row = number(ref.sliced(i), &ok);
    *col = c - 1;
    return ok && c > 0 && c <= kLastColumn;
}

// A shared formula as it stands in another cell of its range: relative
// references move by the cell's distance from the formula's first cell;
// $-fixed parts, quoted text and function names stay.
QString shiftedFormula(const QString& formula, int dCol, int dRow) {
    static const QRegularExpression reference(
        QStringLiteral("(\"[^\"]*\")|(\\$?)([A-Z]{1,3})(\\$?)([0-9]+)(?![0-9(A-Za-z_])"));
    QString out;
    qsizetype last = 0;
    for (auto it = reference.globalMatch(formula); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += formula.mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        const bool afterName =
            m.capturedStart() > 0 && (formula[m.capturedStart() - 1].isLetterOrNumber() ||
                                      formula[m.capturedStart() - 1] == QLatin1Char('_'));
        if (m.capturedLength(1) > 0 || afterName) {
            out += m.captured(0);
            continue;
        }
        int col = 0;
        for (QChar c : m.captured(3))
            col = col * 26 + (c.unicode() - 'A' + 1);
        col -= 1;
        int row = m.captured(5).toInt();
        if (m.captured(2).isEmpty())
            col += dCol;
        if (m.captured(4).isEmpty())
            row += dRow;
        out += m.captured(2) + columnName(col) + m.captured(4) + QString::number(row);
    }
    return out + formula.mid(last);
}

} // namespace

QList<NumberFormat> xlsxStyleFormats(const QByteArray& stylesXml) {
    QList<NumberFormat> formats;
    QHash<int, QString> codes;
    bool inCellXfs = false;
    QXmlStreamReader xml(stylesXml);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs"))
            inCellXfs = false;
        if (!xml.isStartElement())
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == QLatin1String("numFmt"))
            codes.insert(a.value(QLatin1String("numFmtId")).toInt(),
                         a.value(QLatin1String("formatCode")).toString());
        else if (xml.name() == QLatin1String("cellXfs"))
            inCellXfs = true;
        else if (inCellXfs && xml.name() == QLatin1String("xf")) {
            formats << numberFormat(a.value(QLatin1String("numFmtId")).toInt(), codes);
        }
    }
    return formats;
}

bool xlsxUses1904Dates(const QByteArray& workbookXml) {
    return workbookXml.contains("date1904=\"1\"") || workbookXml.contains("date1904=\"true\"");
}

namespace {

struct SharedFormula {
    QString text;
    int col, row;
};

struct CellXml {
    QString value, formula, inlineText;
    bool hasValue = false, hasFormula = false;
};

// A cell's value, formula and inline text, up to the cell's end. A shared
// formula is written out in its first cell only; the others give it as it
// stands for them, like the first. A cell nobody keeps (`keep` false) is read
// for the shared formula it may begin only.
CellXml readCell(XmlStream& xml, int col, int row, QHash<int, SharedFormula>& sharedFormulas,
                 bool keep) {
    CellXml cell;
    if (xml.isEmptyElement())
        return cell;
    while (xml.next()) {
        if (xml.isEnd("c"))
            break;
        if (keep && xml.isStart("v")) {
            cell.value = xml.text();
            cell.hasValue = true;
        } else if (xml.isStart("f")) {
            cell.hasFormula = true;
            const bool shared = xml.attribute("t") == "shared";
            const int group = number(xml.attribute("si"));
            cell.formula = xml.text();
            if (shared && !cell.formula.isEmpty())
                sharedFormulas.insert(group, {cell.formula, col, row});
            else if (shared && sharedFormulas.contains(group)) {
                const SharedFormula& first = sharedFormulas[group];
                cell.formula = shiftedFormula(first.text, col - first.col, row - first.row);
            }
        } else if (keep && xml.isStart("is")) {
            cell.inlineText = innerText(xml, "is");
        }
    }
    return cell;
}

// What a cell shows, but for a shared text: a formula its result as the file
// keeps it (its text, in German, where the file keeps none), a number as its
// format shows it.
bool keepsResult(QStringView type, const CellXml& cell) {
    return cell.hasValue && (!cell.value.isEmpty() || type == QLatin1String("str") ||
                             type == QLatin1String("inlineStr"));
}

QString cellText(QStringView type, const CellXml& cell, const NumberFormat& format, bool from1904) {
    if (cell.hasFormula && !keepsResult(type, cell))
        return cell.formula.isEmpty() ? QString() : QLatin1Char('=') + germanFormula(cell.formula);
    if (type == QLatin1String("inlineStr"))
        return format.showText(cell.inlineText);
    if (type == QLatin1String("str"))
        return format.showText(cell.value);
    if (type == QLatin1String("b"))
        return booleanText(cell.value == QLatin1String("1"));
    if (type == QLatin1String("e"))
        return germanError(cell.value);
    bool isNumber = false;
    const double number = cell.value.toDouble(&isNumber);
    return isNumber ? format.show(number, from1904) : cell.value;
}

// A row or column counted beyond the last a sheet has: cells without an
// address ("<c/>" after "<c/>") that would never end.
BadWorkbook beyondTheSheet(int row) {
    if (row > kLastRow)
        return BadWorkbook{QStringLiteral("das Tabellenblatt hat mehr als die 1 048 576 Zeilen, "
                                          "die ein Blatt in Excel haben kann")};
    return BadWorkbook{QStringLiteral("die Zeile %1 des Tabellenblatts hat mehr als die 16 384 "
                                      "Spalten, die ein Blatt in Excel haben kann")
                           .arg(row)};
}

// Where each cell of a sheet stands, as its XML is read: rows and cells may
// leave out their address ("r"), they then follow the one before; counting
// beyond Excel's sheet is refused.
class CellPlaces {
public:
    // At a row's start: true, and the row taken in.
    bool row(const XmlStream& xml) {
        if (!xml.isStart("row"))
            return false;
        bool given = false;
        const int r = number(xml.attribute("r"), &given);
        m_row = given ? r : m_row + 1;
        m_col = -1;
        if (m_row > kLastRow)
            throw beyondTheSheet(m_row);
        return true;
    }
    // At a cell's start: its place; false where it has none to read.
    bool cell(const XmlStream& xml, int& col, int& row) {
        col = 0;
        row = 0;
        const QByteArrayView ref = xml.attribute("r");
        bool placed = !ref.isEmpty() && parseReference(ref, &col, &row);
        if (ref.isEmpty()) {
            col = m_col + 1;
            row = m_row;
            placed = row > 0;
            if (col >= kLastColumn)
                throw beyondTheSheet(row);
        }
        m_col = col;
        return placed;
    }

private:
    int m_row = 0, m_col = -1;
};

// Why a part's XML cannot be read, in German.
BadWorkbook damagedXml(const XmlStream& xml) {
    if (xml.textTooLong())
        return BadWorkbook{QStringLiteral("das Tabellenblatt hat in Zeile %1 seiner XML-Daten "
                                          "einen Text von mehr als 32 767 Zeichen, mehr als "
                                          "eine Zelle in Excel haben kann")
                               .arg(xml.failedLine())};
    if (xml.cutShort())
        return BadWorkbook{QStringLiteral("das Tabellenblatt bricht mitten in Zeile %1 seiner "
                                          "XML-Daten ab")
                               .arg(xml.failedLine())};
    return BadWorkbook{QStringLiteral("das Tabellenblatt ist in Zeile %1 seiner XML-Daten "
                                      "beschädigt")
                           .arg(xml.failedLine())};
}

} // namespace

XlsxSheetCells xlsxSheet(QIODevice& sheetXml, const QList<NumberFormat>& formats, bool from1904,
                         SheetWindow window, bool recalculate) {
    XmlStream xml(sheetXml, kMaxTextBytes);
    XlsxSheetCells out{SheetText(window), {}, {}};
    SheetText& sheet = out.sheet;
    QHash<int, SharedFormula> sharedFormulas;
    CellPlaces places;
    while (xml.next()) {
        if (places.row(xml) || !xml.isStart("c"))
            continue;
        int col = 0, row = 0;
        const bool placed = places.cell(xml, col, row);
        if (placed && col > window.lastCol) {
            // Right of the window: nothing kept, and no shared formula begun
            // here reaches back into it.
            xml.skipElement();
            if (xml.textTooLong())
                throw BadWorkbook{tooLongCell(col, row)};
            continue;
        }
        const bool keep = placed && sheet.wants(col, row);
        const QString type = keep ? QString::fromLatin1(xml.attribute("t")) : QString();
        const int style = keep ? number(xml.attribute("s")) : 0;
        const CellXml cell = readCell(xml, col, row, sharedFormulas, keep);
        if (xml.textTooLong() ||
            qMax(cell.value.size(), cell.inlineText.size()) > kMaxCellCharacters)
            throw BadWorkbook{tooLongCell(col, row)};
        if (!keep)
            continue; // read, for the shared formulas it may begin, and passed over
        if (cell.hasFormula) {
            sheet.setHoldsFormula(col, row);
            if (!cell.formula.isEmpty() && (recalculate || !keepsResult(type, cell)))
                out.formulas << XlsxCellAt{col, row};
        }
        if (type == "s" && !cell.hasFormula) {
            bool ok = false;
            const int index = cell.value.toInt(&ok);
            if (ok && index >= 0)
                out.sharedTexts << XlsxSharedTextCell{col, row, index, style};
            continue;
        }
        const QString text = cellText(type, cell, formats.value(style), from1904);
        if (!text.isEmpty())
            sheet.set(col, row, text);
    }
    if (xml.failed())
        throw damagedXml(xml);
    return out;
}

bool xlsxRecalculatesOnLoad(const QByteArray& workbookXml) {
    return workbookXml.contains("fullCalcOnLoad=\"1\"") ||
           workbookXml.contains("fullCalcOnLoad=\"true\"");
}

bool XlsxCell::keepsResult() const {
    CellXml cell;
    cell.value = value;
    cell.hasValue = hasValue;
    return ::keepsResult(type, cell);
}

QHash<quint64, XlsxCell> xlsxAllCells(QIODevice& sheetXml) {
    XmlStream xml(sheetXml, kMaxTextBytes);
    QHash<quint64, XlsxCell> cells;
    QHash<int, SharedFormula> sharedFormulas;
    CellPlaces places;
    while (xml.next()) {
        if (places.row(xml) || !xml.isStart("c"))
            continue;
        int col = 0, row = 0;
        const bool placed = places.cell(xml, col, row);
        XlsxCell cell;
        cell.type = QString::fromLatin1(xml.attribute("t"));
        cell.style = number(xml.attribute("s"));
        const CellXml read = readCell(xml, col, row, sharedFormulas, true);
        if (!placed)
            continue;
        cell.value = cell.type == QLatin1String("inlineStr") ? read.inlineText : read.value;
        cell.hasValue = read.hasValue || cell.type == QLatin1String("inlineStr");
        cell.formula = read.formula;
        cell.hasFormula = read.hasFormula;
        cells.insert((quint64(quint32(row)) << 32) | quint32(col), cell);
    }
    if (xml.failed())
        throw damagedXml(xml);
    return cells;
}

QHash<QString, QString> xlsxSheetParts(const QByteArray& workbookXml,
                                       const QByteArray& relationsXml, const QString& folder) {
    QHash<QString, QString> relTargets;
    QXmlStreamReader rels(relationsXml);
    while (!rels.atEnd()) {
        rels.readNext();
        if (rels.isStartElement() && rels.name() == QLatin1String("Relationship"))
            relTargets.insert(
                rels.attributes().value(QLatin1String("Id")).toString(),
                resolvedTarget(folder,
                               rels.attributes().value(QLatin1String("Target")).toString()));
    }
    QHash<QString, QString> parts;
    QXmlStreamReader workbook(workbookXml);
    while (!workbook.atEnd()) {
        workbook.readNext();
        if (!workbook.isStartElement() || workbook.name() != QLatin1String("sheet"))
            continue;
        for (const QXmlStreamAttribute& a : workbook.attributes())
            if (a.name() == QLatin1String("id") && relTargets.contains(a.value().toString()))
                parts.insert(
                    workbook.attributes().value(QLatin1String("name")).toString().toUpper(),
                    relTargets.value(a.value().toString()));
    }
    return parts;
}

namespace {

// A zip archive that is no Office Open XML workbook, in the words the user
// needs: an OpenDocument spreadsheet is saved again as .xlsx.
void refuseOtherPackages(const ZipReader& zip, bool namesItsWorkbook) {
    const QString mimeType = QStringLiteral("mimetype");
    if (zip.contains(mimeType) && zip.read(mimeType, 1024).startsWith("application/vnd.oasis."))
        throw BadWorkbook{QStringLiteral("keine Excel-Arbeitsmappe, sondern ein "
                                         "OpenDocument-Dokument (wie .ods); bitte in "
                                         "LibreOffice öffnen und als .xlsx speichern")};
    if (!namesItsWorkbook && !zip.contains(QStringLiteral("xl/workbook.xml")))
        throw BadWorkbook{QStringLiteral("keine Excel-Arbeitsmappe (.xls oder .xlsx)")};
}

} // namespace

SheetText readXlsx(const QByteArray& file, const QString& name, SheetWindow window,
                   const ReadWatch& watch) {
    const ZipReader zip(file, name);
    const auto member = [&zip](const QString& path) {
        return zip.contains(path) ? zip.read(path) : QByteArray();
    };
    // The workbook's part as the package names it; most are xl/workbook.xml.
    QString workbookPath = xlsxRelatedPart(member(QStringLiteral("_rels/.rels")), QString(),
                                           QLatin1String("/officeDocument"));
    refuseOtherPackages(zip, !workbookPath.isEmpty());
    if (workbookPath.isEmpty() || !zip.contains(workbookPath))
        workbookPath = QStringLiteral("xl/workbook.xml");
    const QFileInfo workbookPart(workbookPath);
    const QString folder = workbookPart.path() == QLatin1String(".")
                               ? QString()
                               : workbookPart.path() + QLatin1Char('/');
    const QByteArray workbook = zip.read(workbookPath);
    const QByteArray relations =
        zip.read(folder + QStringLiteral("_rels/") + workbookPart.fileName() + ".rels");
    const auto part = [&](QLatin1String type, const char* usual) {
        const QString path = xlsxRelatedPart(relations, folder, type);
        return path.isEmpty() ? folder + QLatin1String(usual) : path;
    };
    const XlsxSheetChoice choice = xlsxSheetToRead(workbook, relations, folder);
    const QList<NumberFormat> formats =
        xlsxStyleFormats(member(part(QLatin1String("/styles"), "styles.xml")));

    const bool from1904 = xlsxUses1904Dates(workbook);
    const bool recalculate = xlsxRecalculatesOnLoad(workbook);
    ZipMemberStream sheetXml(zip, choice.path, ZipReader::kMaxUnpackedBytes, watch);
    XlsxSheetCells cells = [&] {
        try {
            return xlsxSheet(sheetXml, formats, from1904, window, recalculate);
        } catch (const BadWorkbook&) {
            sheetXml.throwIfFailed(); // the archive's reason first: too large, cut short
            throw;
        }
    }();
    sheetXml.throwIfFailed(); // stopped at the end of a piece
    SheetText& sheet = cells.sheet;
    if (!cells.sharedTexts.isEmpty()) {
        QList<int> wanted;
        wanted.reserve(cells.sharedTexts.size());
        for (const XlsxSharedTextCell& c : cells.sharedTexts)
            wanted << c.index;
        std::sort(wanted.begin(), wanted.end());
        wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
        const QString stringsPath = part(QLatin1String("/sharedStrings"), "sharedStrings.xml");
        QHash<int, QString> strings;
        if (zip.contains(stringsPath)) {
            ZipMemberStream stringsXml(zip, stringsPath, ZipReader::kMaxUnpackedBytes,
                                       {Progress(), watch.stop});
            strings = [&] {
                try {
                    return xlsxSharedStrings(stringsXml, wanted);
                } catch (const BadWorkbook&) {
                    stringsXml.throwIfFailed();
                    throw;
                }
            }();
            stringsXml.throwIfFailed();
        }
        for (const XlsxSharedTextCell& c : cells.sharedTexts) {
            const QString text = formats.value(c.style).showText(strings.value(c.index));
            if (!text.isEmpty())
                sheet.set(c.col, c.row, text);
        }
    }
    if (!cells.formulas.isEmpty()) {
        XlsxFormulaCells book(zip, {xlsxSheetParts(workbook, relations, folder), choice.path,
                                    part(QLatin1String("/sharedStrings"), "sharedStrings.xml"),
                                    from1904, recalculate});
        evaluateXlsxFormulas(cells, formats, book);
    }
    sheet.setNote(choice.note);
    return sheet;
}
