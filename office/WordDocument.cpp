#include "WordDocument.h"

#include "XmlText.h"

#include "platform/BuildInfo.h"
#include "platform/StringTable.h"
#include "platform/ZipWriter.h"

#include <QXmlStreamWriter>

namespace {

const QString kW = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QString kR =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

// Font sizes in half points.
constexpr int kHeaderSize = 22, kTitleSize = 36, kTableSize = 24;

class Writer {
public:
    explicit Writer(QByteArray* out)
        : x(out) {
        x.writeStartDocument(QStringLiteral("1.0"), true);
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

    void runProperties(int size, bool header) {
        start("rPr");
        // The header in Courier New; the rest in Arial, as the printout: a
        // wide default face would break every time over two lines.
        const QString face = header ? QStringLiteral("Courier New") : QStringLiteral("Arial");
        x.writeEmptyElement(kW, QStringLiteral("rFonts"));
        for (const char* script : {"ascii", "hAnsi", "cs"})
            x.writeAttribute(kW, QString::fromLatin1(script), face);
        empty("sz", "val", QString::number(size));
        if (header)
            empty("u", "val", QStringLiteral("single"));
        end();
    }

    void run(const QString& text, int size, bool header = false) {
        start("r");
        runProperties(size, header);
        start("t");
        x.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
        x.writeCharacters(xmlText(text));
        end();
        end();
    }

    void fieldChar(const char* type, int size) {
        start("r");
        runProperties(size, true);
        empty("fldChar", "fldCharType", QString::fromLatin1(type));
        end();
    }

    // A real field: its instruction and the value it shows until updated.
    void field(const QString& instruction, const QString& shown, int size) {
        fieldChar("begin", size);
        start("r");
        runProperties(size, true);
        start("instrText");
        x.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
        x.writeCharacters(instruction);
        end();
        end();
        fieldChar("separate", size);
        run(shown, size, true);
        fieldChar("end", size);
    }

    // A paragraph whose mark has this size, holding `text` unless empty.
    void paragraph(const QString& text, int size) {
        start("p");
        start("pPr");
        runProperties(size, false);
        end();
        if (!text.isEmpty())
            run(text, size);
        end();
    }

    void finish() { x.writeEndDocument(); }

    QXmlStreamWriter x;
};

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
    "</Types>";

const char kPackageRels[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>";

const char kDocumentRels[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/header\" Target=\"header1.xml\"/></Relationships>";

} // namespace

QByteArray wordHeaderXml(const QDateTime& now) {
    QByteArray out;
    Writer w(&out);
    w.start("hdr");
    w.start("p");
    const QString eight(8, QLatin1Char(' '));
    for (const QString& text :
         {QStringLiteral("Zeitenprotokoll"), eight, QString::fromLatin1(kMakerWebAddress), eight})
        w.run(text, kHeaderSize, true);
    w.field(QStringLiteral(" DATE \\@ \"dd.MM.yyyy\" "), now.toString(QStringLiteral("dd.MM.yyyy")),
            kHeaderSize);
    w.run(QStringLiteral(" "), kHeaderSize, true);
    w.field(QStringLiteral(" TIME \\@ \"HH:mm\" "), now.toString(QStringLiteral("HH:mm")),
            kHeaderSize);
    w.end();
    w.end();
    w.finish();
    return out;
}

QList<int> wordColumnWidths(const StringTable& grid) {
    // Arial at the table's 12 pt: about 125 twips a character (digits 133,
    // points and commas half that), and the cell's margins.
    constexpr int kCharTwips = 125, kCellMargins = 230;
    QList<int> wanted;
    for (int c = 0; c < grid.cols(); ++c) {
        qsizetype longest = 3;
        for (int r = 0; r < grid.rows(); ++r)
            longest = std::max(longest, grid.cell(c, r).size());
        wanted << int(std::min<qsizetype>(longest, 60)) * kCharTwips + kCellMargins;
    }
    qint64 total = 0;
    for (int wdt : wanted)
        total += wdt;
    if (total <= kWordTextWidth) { // room to spare: every column grows alike
        for (int& wdt : wanted)
            wdt = int(qint64(wdt) * kWordTextWidth / std::max<qint64>(total, 1));
        return wanted;
    }
    // Too wide: the long texts give way, the short columns (times, places) keep
    // what they need, so that a time never breaks.
    constexpr int kShort = 9 * kCharTwips + kCellMargins; // "Ges.-Zeit", "00.45,12"
    qint64 fixed = 0, flexible = 0;
    for (int wdt : wanted)
        (wdt <= kShort ? fixed : flexible) += wdt;
    const qint64 room = std::max<qint64>(kWordTextWidth - fixed, 0);
    for (int& wdt : wanted)
        if (wdt > kShort)
            wdt = int(qint64(wdt) * room / std::max<qint64>(flexible, 1));
    return wanted;
}

QByteArray wordDocumentXml(const QString& title, const StringTable& grid) {
    QByteArray out;
    Writer w(&out);
    w.start("document");
    w.start("body");
    w.paragraph(QString(), kTitleSize);
    w.paragraph(title, kTitleSize);
    w.paragraph(title, kTitleSize);
    w.paragraph(QString(), kTableSize);

    const QList<int> widths = wordColumnWidths(grid);
    w.start("tbl");
    w.start("tblPr");
    w.empty("tblW", "w", QString::number(kWordTextWidth));
    w.x.writeAttribute(kW, QStringLiteral("type"), QStringLiteral("dxa"));
    w.start("tblBorders");
    for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"}) {
        w.empty(side, "val", QStringLiteral("single"));
        w.x.writeAttribute(kW, QStringLiteral("sz"), QStringLiteral("4"));
    }
    w.end();
    w.end();
    w.start("tblGrid");
    for (int c = 0; c < grid.cols(); ++c)
        w.empty("gridCol", "w", QString::number(widths[c]));
    w.end();
    for (int r = 0; r < grid.rows(); ++r) {
        w.start("tr");
        for (int c = 0; c < grid.cols(); ++c) {
            w.start("tc");
            w.start("tcPr");
            w.empty("tcW", "w", QString::number(widths[c]));
            w.x.writeAttribute(kW, QStringLiteral("type"), QStringLiteral("dxa"));
            w.end();
            w.paragraph(grid.cell(c, r), kTableSize);
            w.end();
        }
        w.end();
    }
    w.end();
    w.paragraph(QString(), kTableSize); // a document cannot end in a table

    w.start("sectPr");
    w.empty("headerReference", "type", QStringLiteral("default"));
    w.x.writeAttribute(kR, QStringLiteral("id"), QStringLiteral("rId1"));
    w.empty("pgSz", "w", QStringLiteral("11906"));
    w.x.writeAttribute(kW, QStringLiteral("h"), QStringLiteral("16838"));
    w.empty("pgMar", "top", QStringLiteral("1417"));
    for (const auto& [side, value] : {std::pair{"right", "1134"},
                                      {"bottom", "1134"},
                                      {"left", "1134"},
                                      {"header", "708"},
                                      {"footer", "708"},
                                      {"gutter", "0"}})
        w.x.writeAttribute(kW, QString::fromLatin1(side), QString::fromLatin1(value));
    w.end();
    w.end();
    w.end();
    w.finish();
    return out;
}

void writeWordDocument(const QString& path, const QString& title, const StringTable& grid,
                       const QDateTime& now) {
    writeZip(path, {{QStringLiteral("[Content_Types].xml"), QByteArray(kContentTypes)},
                    {QStringLiteral("_rels/.rels"), QByteArray(kPackageRels)},
                    {QStringLiteral("word/_rels/document.xml.rels"), QByteArray(kDocumentRels)},
                    {QStringLiteral("word/document.xml"), wordDocumentXml(title, grid)},
                    {QStringLiteral("word/header1.xml"), wordHeaderXml(now)}});
}
