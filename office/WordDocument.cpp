#include "WordDocument.h"

#include "ArialWidths.h"
#include "XmlText.h"

#include "formats/ZipWriter.h"
#include "platform/BuildInfo.h"
#include "platform/TextRows.h"

#include <QXmlStreamWriter>
#include <algorithm>
#include <numeric>

namespace {

// Used by Writer and by the hand-written body alike; Word recognises the elements by this exact
// address, not by the prefix.
const QString kW = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QString kR =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

// Font sizes in half points. The table's 10 pt, near the printout's, puts a
// race of 30 rows on one landscape page.
constexpr int kHeaderSize = 22, kTitleSize = 36, kTableSize = 20, kClosingSize = 2;

// A thin layer over QXmlStreamWriter that puts element and attribute names into the w namespace.
// Each start() needs its end(); empty() needs none.
class Writer {
public:
    explicit Writer(QByteArray* out)
        : x(out) {
        x.writeStartDocument(QStringLiteral("1.0"), true);
        // Declared before the first element, so that both prefixes land on the root; the writer
        // would otherwise make up prefixes of its own.
        x.writeNamespace(kW, QStringLiteral("w"));
        x.writeNamespace(kR, QStringLiteral("r"));
    }

    void start(const char* name) { x.writeStartElement(kW, QString::fromLatin1(name)); }
    void end() { x.writeEndElement(); }
    void empty(const char* name, const char* attribute = nullptr, const QString& value = {}) {
        x.writeEmptyElement(kW, QString::fromLatin1(name));
        if (attribute)
            x.writeAttribute(kW, QString::fromLatin1(attribute), value);
    }

    // The page header's face, underlined as a header line.
    void runProperties(int size) {
        // The schema fixes the order of these properties: fonts, then size, then underline.
        start("rPr");
        x.writeEmptyElement(kW, QStringLiteral("rFonts"));
        // Attributes written right after an empty element still belong to it, so this must come
        // before the next element.
        for (const char* script : {"ascii", "hAnsi", "cs"})
            x.writeAttribute(kW, QString::fromLatin1(script), QStringLiteral("Courier New"));
        empty("sz", "val", QString::number(size));
        empty("u", "val", QStringLiteral("single"));
        end();
    }

    void run(const QString& text, int size) {
        start("r");
        runProperties(size);
        start("t");
        // Without this Word drops blanks at a run's ends, and the header's runs of eight blanks
        // would vanish.
        x.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
        x.writeCharacters(xmlText(text));
        end();
        end();
    }

    // One of the three marks of a field: begin, separate or end. Each stands in a run of its own.
    void fieldChar(const char* type, int size) {
        start("r");
        runProperties(size);
        empty("fldChar", "fldCharType", QString::fromLatin1(type));
        end();
    }

    // A real field: its instruction and the value it shows until updated.
    void field(const QString& instruction, const QString& shown, int size) {
        // The order is the field's grammar: what stands between begin and separate is the
        // instruction, what stands between separate and end is the value shown. A begin without
        // its end leaves the field open.
        fieldChar("begin", size);
        start("r");
        runProperties(size);
        start("instrText");
        x.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
        x.writeCharacters(instruction);
        end();
        end();
        fieldChar("separate", size);
        run(shown, size);
        fieldChar("end", size);
    }

    void finish() { x.writeEndDocument(); }

    QXmlStreamWriter x;
};

// Text for an element's content: without what XML cannot hold, markup escaped.
QByteArray escaped(const QString& text) {
    QByteArray utf8 = xmlText(text).toUtf8();
    // The ampersand goes first; done later, it would escape the ampersands that the other two
    // replacements bring in. Quotes stay as they are, so the result must not be used inside an
    // attribute.
    if (utf8.contains('&'))
        utf8.replace("&", "&amp;");
    if (utf8.contains('<'))
        utf8.replace("<", "&lt;");
    if (utf8.contains('>'))
        utf8.replace(">", "&gt;");
    return utf8;
}

// Every text in Arial at the table's size unless it says otherwise, as the
// printout: a wide default face would break every time over two lines. Single
// lines without space after a paragraph, as Word's own default, which a reader
// that assumes other defaults would otherwise stretch over more pages.
const char kStyles[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:docDefaults><w:rPrDefault><w:rPr>"
    "<w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:eastAsia=\"Arial\" w:cs=\"Arial\"/>"
    "<w:sz w:val=\"20\"/><w:szCs w:val=\"20\"/></w:rPr></w:rPrDefault>"
    "<w:pPrDefault><w:pPr><w:spacing w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/>"
    "</w:pPr></w:pPrDefault></w:docDefaults></w:styles>";

// Parts ending in xml count as plain XML unless an Override names their real type, so a new Word
// part needs a line here.
const char kContentTypes[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" "
    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
    "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "<Override PartName=\"/word/header1.xml\" ContentType=\"application/"
    "vnd.openxmlformats-officedocument.wordprocessingml.header+xml\"/>"
    "<Override PartName=\"/word/styles.xml\" ContentType=\"application/"
    "vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
    "</Types>";

// The entry point: tells the reader which part is the main document.
const char kPackageRels[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>";

// Targets are relative to the word folder. rId1 is the id by which the body's section properties
// ask for the header.
const char kDocumentRels[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/header\" Target=\"header1.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/styles\" Target=\"styles.xml\"/></Relationships>";

} // namespace

// The date and time are live fields; `now` supplies only the values they show at first.
QByteArray wordHeaderXml(const QDateTime& now) {
    QByteArray out;
    Writer w(&out);
    w.start("hdr");
    w.start("p");
    const QString eight(8, QLatin1Char(' '));
    for (const QString& text :
         {QStringLiteral("Zeitenprotokoll"), eight, QString::fromLatin1(kMakerWebAddress), eight})
        w.run(text, kHeaderSize);
    // In Word's picture as in Qt's format, MM is the month and mm the minute, so each pair of
    // strings must be kept alike.
    w.field(QStringLiteral(" DATE \\@ \"dd.MM.yyyy\" "), now.toString(QStringLiteral("dd.MM.yyyy")),
            kHeaderSize);
    w.run(QStringLiteral(" "), kHeaderSize);
    w.field(QStringLiteral(" TIME \\@ \"HH:mm\" "), now.toString(QStringLiteral("HH:mm")),
            kHeaderSize);
    w.end();
    w.end();
    w.finish();
    return out;
}

namespace {

// Widths in proportion to `wanted`, together `total`: each column's edge is
// rounded, not its width, so that nothing is lost to rounding.
QList<int> spread(const QList<qint64>& wanted, qint64 total) {
    qint64 sum = 0;
    for (qint64 w : wanted)
        sum += w;
    QList<int> widths;
    qint64 before = 0, left = 0;
    for (qint64 w : wanted) {
        before += w;
        const qint64 right = sum > 0 ? before * total / sum : 0;
        widths << int(right - left);
        left = right;
    }
    return widths;
}

} // namespace

QList<int> wordColumnWidths(const QList<QStringList>& grid) {
    // Word's cell margins, and a tenth to spare for a face set a little wider
    // where Arial is missing.
    constexpr int kCellMargins = 2 * 108;
    const auto needed = [](const QString& text) {
        return qint64(arialWidth(text)) * kTableSize * 10 * 11 / 10 / 1000 + kCellMargins;
    };
    QList<qint64> wanted;
    for (int c = 0; c < columnCount(grid); ++c) {
        qint64 widest = needed(QStringLiteral("000"));
        for (int r = 0; r < int(grid.size()); ++r)
            widest = std::max(widest, needed(grid[r].value(c)));
        wanted << widest;
    }
    qint64 total = 0;
    for (qint64 w : wanted)
        total += w;
    if (total <= kWordTextWidth) // room to spare: every column grows alike
        return spread(wanted, kWordTextWidth);
    // Too wide: the columns that want less than an equal share of what is
    // left keep what they want, narrowest first; the others share the rest.
    QList<int> order(wanted.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&wanted](int a, int b) { return wanted[a] < wanted[b]; });
    qint64 room = kWordTextWidth;
    qsizetype kept = 0;
    while (kept < order.size() && wanted[order[kept]] * (order.size() - kept) <= room)
        room -= wanted[order[kept++]];
    const QList<int> given = spread(QList<qint64>(order.size() - kept, 1), room);
    QList<int> widths;
    for (qint64 w : wanted)
        widths << int(w);
    for (qsizetype i = kept; i < order.size(); ++i)
        widths[order[i]] = given[i - kept];
    return widths;
}

QByteArray wordDocumentXml(const QString& title, const QList<QStringList>& grid) {
    // Written by hand, not through the XML writer: a protocol of 10 000 rows
    // has 90 000 cells, and the writer's namespace bookkeeping would take
    // most of the export's time.
    QByteArray out;
    out.reserve(qsizetype(int(grid.size())) * columnCount(grid) * 140 + 4096);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<w:document xmlns:w=\"" +
           kW.toUtf8() + "\" xmlns:r=\"" + kR.toUtf8() + "\"><w:body>";
    const auto paragraph = [&out](const QString& text, int size) {
        const QByteArray props =
            "<w:rPr><w:sz w:val=\"" + QByteArray::number(size) + "\"/></w:rPr>";
        out += "<w:p><w:pPr>" + props + "</w:pPr>";
        if (!text.isEmpty())
            out +=
                "<w:r>" + props + "<w:t xml:space=\"preserve\">" + escaped(text) + "</w:t></w:r>";
        out += "</w:p>";
    };
    paragraph(QString(), kTitleSize);
    paragraph(title, kTitleSize);
    paragraph(title, kTitleSize);
    paragraph(QString(), kTableSize);

    const QList<int> widths = wordColumnWidths(grid);
    out += "<w:tbl><w:tblPr><w:tblW w:w=\"" + QByteArray::number(kWordTextWidth) +
           "\" w:type=\"dxa\"/><w:tblLayout w:type=\"fixed\"/><w:tblBorders>";
    for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"})
        out += QByteArray("<w:") + side + " w:val=\"single\" w:sz=\"4\"/>";
    out += "</w:tblBorders><w:tblCellMar><w:left w:w=\"108\" w:type=\"dxa\"/>"
           "<w:right w:w=\"108\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr><w:tblGrid>";
    QList<QByteArray> cellStarts;
    for (int c = 0; c < columnCount(grid); ++c) {
        out += "<w:gridCol w:w=\"" + QByteArray::number(widths[c]) + "\"/>";
        cellStarts << "<w:tc><w:tcPr><w:tcW w:w=\"" + QByteArray::number(widths[c]) +
                          "\" w:type=\"dxa\"/></w:tcPr>";
    }
    out += "</w:tblGrid>";
    for (int r = 0; r < int(grid.size()); ++r) {
        out += "<w:tr>";
        for (int c = 0; c < columnCount(grid); ++c) {
            out += cellStarts[c];
            const QString& text = grid[r].value(c);
            if (text.isEmpty())
                out += "<w:p/>";
            else
                out +=
                    "<w:p><w:r><w:t xml:space=\"preserve\">" + escaped(text) + "</w:t></w:r></w:p>";
            out += "</w:tc>";
        }
        out += "</w:tr>";
    }
    out += "</w:tbl>";
    // A document cannot end in a table; the paragraph after it is kept small,
    // so that a full page of rows does not spill it onto a page of its own.
    paragraph(QString(), kClosingSize);
    // A4 landscape, as the protocol is printed.
    out += "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId1\"/>"
           "<w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"landscape\"/>"
           "<w:pgMar w:top=\"1134\" w:right=\"1134\" w:bottom=\"850\" w:left=\"1134\" "
           "w:header=\"567\" w:footer=\"567\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>";
    return out;
}

void writeWordDocument(const QString& path, const QString& title, const QList<QStringList>& grid,
                       const QDateTime& now) {
    // The paths here must match those in the content types and relationships letter for letter, or
    // Word does not find the part.
    writeZip(path, {{QStringLiteral("[Content_Types].xml"), QByteArray(kContentTypes)},
                    {QStringLiteral("_rels/.rels"), QByteArray(kPackageRels)},
                    {QStringLiteral("word/_rels/document.xml.rels"), QByteArray(kDocumentRels)},
                    {QStringLiteral("word/document.xml"), wordDocumentXml(title, grid)},
                    {QStringLiteral("word/header1.xml"), wordHeaderXml(now)},
                    {QStringLiteral("word/styles.xml"), QByteArray(kStyles)}});
}
