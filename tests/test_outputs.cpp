#include "PdfText.h"
#include "TiedRace.h"
#include "WindowHelpers.h"
#include "app/MainWindow.h"
#include "formats/ZipReader.h"
#include "office/ExcelWorkbook.h"
#include "office/ExportFile.h"
#include "office/WordDocument.h"
#include "platform/AppError.h"
#include "platform/BuildInfo.h"
#include "platform/CodePage.h"
#include "platform/StringGrid.h"
#include "protocol/HtmlPage.h"
#include "protocol/Printing.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QXmlStreamReader>
#include <clocale>
#include <numeric>

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QProgressBar>

namespace {

const QString kWordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// A protocol of the header and `dataRows` rows with umlauts and an ampersand.
void fillProtocol(StringTable& t, int dataRows) {
    // Row 0 is the header, so data row i carries the number i in its first and last cell and in
    // its name. Tests rely on this to tell which row ended up on which page. The times add up:
    // 45,12 and 46,88 seconds make 01.32,00.
    t.setRow(0, {"StNr.", "Name, Vorname", "Klasse", "Verein", "Vorlauf", "Lauf1", "Lauf2",
                 "Ges.-Zeit", "Platz"});
    QList<QStringList> rows;
    for (int i = 1; i <= dataRows; ++i)
        rows << QStringList{QString::number(i),
                            QString("Öz & Co %1").arg(i),
                            "A",
                            "SC Öhringen",
                            "00.50,00",
                            "00.45,12",
                            "00.46,88",
                            "01.32,00",
                            QString::number(i)};
    t.setDataRows(rows);
}

// A4 landscape at 600 dpi: a page of 2970 x 2100 tenths of a millimetre.
void a4Pdf(QPrinter& printer, const QString& path) {
    // The orientation is not set here: printGrid gets it as an argument, and pageArithmetic sets
    // it on the printer itself. Without it the page is A4 upright.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setResolution(600);
    printer.setPageSize(QPageSize(QPageSize::A4));
}

// TALFIX_TEST_DATA must be a string literal set by the build, because it is joined with the slash
// at compile time.
QString dataFile(const char* name) {
    return QStringLiteral(TALFIX_TEST_DATA "/") + name;
}

// The paragraphs directly in the body and the table's rows of cell texts.
struct WordBody {
    QStringList paragraphs;
    QList<QStringList> table;
};

// Walks the XML once and compares local names, so the w: prefix does not matter. Text gathers over
// all runs of a paragraph and is handed over when the cell or the paragraph ends. Reading also
// stops at an XML error and then returns what was found so far.
WordBody readWordBody(const QByteArray& xml) {
    WordBody body;
    QXmlStreamReader x(xml);
    // A paragraph inside a table cell must not count as one of the body. Counting the depth,
    // rather than keeping a flag, holds even if a table contains another.
    int depthInTable = 0;
    QString text;
    while (!x.atEnd()) {
        x.readNext();
        const QStringView name = x.name();
        if (x.isStartElement()) {
            if (name == u"tbl")
                ++depthInTable;
            else if (name == u"tr")
                body.table << QStringList();
            else if (name == u"p")
                text.clear();
            else if (name == u"t")
                text += x.readElementText();
        } else if (x.isEndElement()) {
            if (name == u"tbl")
                --depthInTable;
            else if (name == u"tc")
                body.table.back() << text;
            else if (name == u"p" && depthInTable == 0)
                body.paragraphs << text;
        }
    }
    return body;
}

// Cells of an .xlsx sheet read straight from its XML: reference -> (type, text).
QMap<QString, QPair<QString, QString>> readSheetCells(const QString& path) {
    // The shared strings must be read first, since a text cell holds only an index into that list.
    // The index matches as long as each shared string has exactly one t element.
    const ZipReader zip(path);
    QStringList shared;
    QXmlStreamReader strings(zip.read("xl/sharedStrings.xml"));
    while (!strings.atEnd())
        if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == u"t")
            shared << strings.readElementText();
    QMap<QString, QPair<QString, QString>> cells;
    QXmlStreamReader sheet(zip.read("xl/worksheets/sheet1.xml"));
    QString ref, type;
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (sheet.isStartElement() && sheet.name() == u"c") {
            // Reference and type sit on the c element, but the content comes later in its v or f
            // child, so both are kept until then. A cell with neither child gets no entry, which
            // is what the tests for empty cells look at.
            ref = sheet.attributes().value("r").toString();
            type = sheet.attributes().value("t").toString();
        } else if (sheet.isStartElement() && sheet.name() == u"v") {
            const QString v = sheet.readElementText();
            // A cell without a type attribute is a number in this format and is returned as "n".
            // For type "s" the value is looked up: with v = 0 the text is the first shared string.
            // An index outside the list gives an empty text.
            cells[ref] = {type.isEmpty() ? "n" : type, type == "s" ? shared.value(v.toInt()) : v};
        } else if (sheet.isStartElement() && sheet.name() == u"f") {
            cells[ref] = {"formula", sheet.readElementText()};
        }
    }
    return cells;
}

// An xdg-open of `body` in `bin`, first on the PATH.
void putOpener(const QTemporaryDir& bin, const QByteArray& body) {
    QFile script(bin.filePath("xdg-open"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n" + body + "\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    qputenv("PATH", QFile::encodeName(bin.path()) + ":" + qgetenv("PATH"));
}

// The C library's numbers in German for the whole process, as a German
// desktop starts the program: the window's thread and the work threads alike.
class GermanNumbers {
public:
    GermanNumbers()
        : m_previous(setlocale(LC_NUMERIC, nullptr)) {
        for (const char* name : {"de_DE.UTF-8", "de-DE", "German_Germany.1252"}) // Linux, Windows
            if (setlocale(LC_NUMERIC, name) && localeconv()->decimal_point == QByteArray(","))
                return;
        setlocale(LC_NUMERIC, m_previous.constData());
        m_previous.clear();
    }
    ~GermanNumbers() {
        if (!m_previous.isEmpty())
            setlocale(LC_NUMERIC, m_previous.constData());
    }
    bool isSet() const { return !m_previous.isEmpty(); }

private:
    QByteArray m_previous;
};

#define SKIP_WITHOUT_GERMAN_LOCALE(numbers)                                                        \
    if (!(numbers).isSet())                                                                        \
        QSKIP("the locale de_DE.UTF-8 is not installed (locale-gen it to test the files as a "     \
              "German desktop makes them)");

// A program run in the German locale, as the office programs of a German desktop run.
QString runInGerman(const QString& program, const QStringList& args, int* exitCode = nullptr) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LANG", "LC_ALL"})
        env.insert(name, "de_DE.UTF-8");
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(180000);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

const QString kPython = "/usr/bin/python3";
const QString kReadXlsx = QStringLiteral(TALFIX_TEST_READERS "/read_xlsx.py");

bool hasOpenpyxl() {
    int code = -1;
    runInGerman(kPython, {"-c", "import openpyxl"}, &code);
    return code == 0;
}

// Under Wine a Linux program is started but not waited for: its output is
// lost. The Linux suite reads the same files with it.
#ifdef Q_OS_WIN
#define SKIP_WITHOUT_OPENPYXL() QSKIP("openpyxl, a Linux program, is not waited for under Wine");
#else
#define SKIP_WITHOUT_OPENPYXL()                                                                    \
    if (!hasOpenpyxl())                                                                            \
        QSKIP("openpyxl is not installed (python3-openpyxl)");
#endif

// A protocol with times under a minute and over 100 minutes, marks, a start
// number with leading zeros and a time without start number.
QList<QStringList> spreadsheetProtocol() {
    return {{"StNr.", "Name, Vorname", "Klasse", "Verein", "Vorlauf", "Lauf1", "Lauf2", "Ges.-Zeit",
             "Platz"},
            {"7", "Müller, Anna", "A", "SC Öhringen", "00.51,13", "00.45,12", "00.46,88",
             "01.32,00", "1"},
            {"007", "Ötzi", "B", "", "00.50,00", "NaS", "", "NaS", ""},
            {"12", "Maximiliane-Konstanze von Hohenzollern", "A",
             "Seifenkistenfreunde Oberhinterstadt", "59.59,99", "45.00,00", "55.00,01", "100.00,01",
             "2"},
            {"13", "Huber", "A", "", "00.00,00", "Disq.", "00.47,00", "Disq.", ""},
            {"", "", "", "", "01.02,03", "", "", "", ""}};
}
// The sum of its column E (Vorlauf) as the protocol would show it.
const QString kPreRunSum = "62.43,15";

} // namespace

class TestOutputs : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void pageArithmetic() {
        QPrinter printer(QPrinter::HighResolution);
        a4Pdf(printer, dir.filePath("x.pdf"));
        printer.setPageOrientation(QPageLayout::Landscape);
        QCOMPARE(pageTenthsOfMm(printer), QSize(2970, 2100));
        // The last row's text (top 110 + 36 k, 36 high) ends above the rule at 1900.
        QCOMPARE(rowsPerPage(2100), 49);
        // With 49 rows the text ends at 110 + 36 * 49 = 1874, within the limit of 1895. A fiftieth
        // row would end at 1910.
        QVERIFY(110 + 36 * rowsPerPage(2100) <= 2100 - 200 - 5);
        // The limit is the height less 205. At 2090 it is 1885 and 49 rows still fit; at 2078 it
        // is 1873, one tenth short of 1874, so only 48 do. At 330 it is 125, and even the first
        // row would need 146.
        QCOMPARE(rowsPerPage(2090), 49);
        QCOMPARE(rowsPerPage(2078), 48);
        QCOMPARE(rowsPerPage(330), 0);
        // The printer is still in landscape, so the longer side becomes the width. 279.4 mm is cut
        // to 279 whole millimetres, thus 2790, and 215.9 mm to 2150.
        printer.setPageSize(QPageSize(QSizeF(215.9, 279.4), QPageSize::Millimeter));
        QCOMPARE(pageTenthsOfMm(printer), QSize(2790, 2150)); // fractions cut
    }

    void printedPages_data() {
        QTest::addColumn<int>("dataRows");
        QTest::addColumn<int>("pages");
        // Two full pages hold 2 * 49 = 98 rows including the header, so 97 data rows just fit and
        // one more opens a third page.
        QTest::newRow("98 rows") << 97 << 2;
        QTest::newRow("99 rows") << 98 << 3;
    }
    void printedPages() {
        SKIP_WITHOUT_PDF_TOOLS();
        QFETCH(int, dataRows);
        QFETCH(int, pages);
        StringTable t(9, 1);
        fillProtocol(t, dataRows);
        const QString path = dir.filePath(QString("p%1.pdf").arg(dataRows));
        QPrinter printer(QPrinter::HighResolution);
        a4Pdf(printer, path);
        printGrid(printer, texts(t), {34, 142, 104, 142, 70, 70, 70, 70, 70}, "Zeitenprotokoll",
                  QPageLayout::Landscape);
        // The page count is compared first, because the loop below asks for every page up to it.
        QCOMPARE(pdfPages(path), pages);
        for (int p = 1; p <= pages; ++p) {
            const QString text = pdfPageText(path, p);
            QVERIFY(text.contains("Zeitenprotokoll"));
            QVERIFY2(text.contains(QString("Seite: %1 von %2").arg(p).arg(pages)),
                     qPrintable(text));
            QCOMPARE(text.contains("Name, Vorname"), p == 1); // the header row on page 1 only
        }
        // The header takes one of the 49 places on page 1, which leaves room for data rows 1 to
        // 48. Row 49 must be the first on page 2, neither lost nor printed twice.
        const QString first = pdfPageText(path, 1);
        QVERIFY(first.contains("Öz & Co 48"));
        QVERIFY(!first.contains("Öz & Co 49"));
        QVERIFY(pdfPageText(path, 2).contains("Öz & Co 49"));
    }

    // An emoji is drawn, one that no font draws in outlines is a visible
    // "\uFFFD", and a soft hyphen draws nothing: in the table and the title.
    void printedEmojiAndSoftHyphens() {
        SKIP_WITHOUT_PDF_TOOLS();
        StringTable t(9, 1);
        fillProtocol(t, 3);
        t.setCell(1, 1, "Ali \U0001F3CE Renner");
        t.setCell(3, 1, "Kisten\u00ADbauer");
        t.setCell(1, 2, "Zoe \U0001F970 Zorn");
        t.setCell(3, 2, "SC \u26BD Talheim");
        t.setCell(3, 3, "Zero\u200Bbreit");
        const QString path = dir.filePath("zeichen.pdf");
        QPrinter printer(QPrinter::HighResolution);
        a4Pdf(printer, path);
        printGrid(printer, texts(t), {34, 142, 104, 142, 70, 70, 70, 70, 70},
                  "Zeiten \U0001F3C1 Protokoll", QPageLayout::Landscape);
        const QString text = pdfPageText(path, 1);
        QVERIFY2(text.contains("Kistenbauer"), qPrintable(text));
        QVERIFY(text.contains("Zerobreit"));
        // Still the printer's Arial, the symbols only where it has none.
        QVERIFY(run("pdffonts", {path}).contains("LiberationSans "));
        // Qt's PDF writer names no character beyond 0xFFFF to a reader (its
        // glyph is there, see the ink below); those within it it names.
        QVERIFY2(text.contains("SC \u26BD Talheim"), qPrintable(text));
        QVERIFY(text.contains("Zoe \uFFFD Zorn"));
        for (const auto& [before, after] :
             {std::pair{"Ali", "Renner"}, std::pair{"Zoe", "Zorn"},
              std::pair{"Zeiten", "Protokoll"}, std::pair{"SC", "Talheim"}}) {
            const int ink = inkBetween(path, before, after);
            QVERIFY2(ink > 30, qPrintable(QString("%1 … %2: %3").arg(before, after).arg(ink)));
        }
    }

    void printColumnsFillThePrintableWidth() {
        const QList<int> lefts = printColumnLefts({34, 142, 104, 142, 70, 70, 70, 70, 70}, 2970);
        // Nine columns give ten positions: the left edge of each column and, last, the right edge
        // of the table.
        QCOMPARE(lefts.size(), 10);
        QCOMPARE(lefts.first(), 100);
        QCOMPARE(lefts.last(), 2870); // 10 mm margin on the right, too
        // The widths add up to 772 and share 2970 - 2 * 100 = 2770 tenths. The first column gets
        // 34 * 2770 / 772 = 121, with the fraction dropped.
        QCOMPARE(lefts[1] - lefts[0], 34 * 2770 / 772);
        // Dropping fractions can shift an edge by one tenth, so equal columns may differ by that
        // much.
        QVERIFY(qAbs((lefts[5] - lefts[4]) - (lefts[9] - lefts[8])) <=
                1); // equal columns stay equal
        // A window twice as wide prints the same table.
        QCOMPARE(printColumnLefts({68, 284, 208, 284, 140, 140, 140, 140, 140}, 2970), lefts);
    }

    // Long names and clubs from the normal window: every time stays readable,
    // no text runs into the next column.
    void longTextsStayInTheirColumns() {
        SKIP_WITHOUT_PDF_TOOLS();
        StringTable t(9, 1);
        fillProtocol(t, 60);
        // Only rows 1 to 60 are overwritten; the header in row 0 stays. With it the table has 61
        // rows and fills two pages.
        for (int r = 1; r <= 60; ++r) {
            t.setCell(1, r,
                      QString("Maximiliane-Konstanze von Hohenzollern-Sigmaringen %1").arg(r));
            t.setCell(3, r, "Seifenkistenfreunde Oberhinterstadt am Wald e. V. 1923");
        }
        const QString path = dir.filePath("lang.pdf");
        QPrinter printer(QPrinter::HighResolution);
        a4Pdf(printer, path);
        printGrid(printer, texts(t), {34, 142, 104, 142, 70, 70, 70, 70, 70}, "Zeitenprotokoll",
                  QPageLayout::Landscape);
        const QString text = pdfPageText(path, 1) + pdfPageText(path, 2);
        // The pattern wants white space or the end of the text on both sides. A time that is cut
        // off or runs together with its neighbour is not counted, and the total falls below one
        // per row.
        QCOMPARE(text.count(QRegularExpression("(^|\\s)00\\.50,00(\\s|$)")), 60); // Vorlauf
        QCOMPARE(text.count(QRegularExpression("(^|\\s)00\\.45,12(\\s|$)")), 60); // Lauf1
        QVERIFY(!text.contains("1923")); // cut at its column
        QVERIFY(text.contains("…"));

        // Where each word lies: no word of the table crosses a column's left
        // edge, and no rule (upper at 10 mm, lower 20 mm above the bottom) runs
        // through a word.
        const QList<int> lefts = printColumnLefts({34, 142, 104, 142, 70, 70, 70, 70, 70}, 2970);
        // The printout's origin is the printable area's corner, not the paper's.
        const QPointF origin =
            printer.pageLayout().paintRect(QPageLayout::Millimeter).topLeft() * 10;
        QList<PdfWord> words = pdfWords(path);
        // Guards the loop below, which would pass without checking anything if no words were
        // found.
        QVERIFY(words.size() > 60 * 9);
        for (PdfWord& w : words) {
            // The word boxes are measured from the paper's corner, the column edges from the
            // printable area's. Shifting by the origin brings both into the same system.
            w.box.translate(-origin);
            // Title and page number lie outside the two rules and belong to no column, so they are
            // checked against the rules only.
            const bool inTable = w.box.top() > 100 && w.box.bottom() < 2100 - 200;
            // Taking size - 2 entries from index 1 leaves the eight inner edges. A word must reach
            // more than one tenth past an edge on both sides to count as crossing, so touching it
            // is allowed.
            for (int edge : inTable ? lefts.mid(1, lefts.size() - 2) : QList<int>())
                QVERIFY2(
                    !(w.box.left() < edge - 1 && w.box.right() > edge + 1),
                    qPrintable(
                        QString("%1 crosses %2 on page %3").arg(w.text).arg(edge).arg(w.page)));
            for (int rule : {100, 2100 - 200})
                QVERIFY2(!(w.box.top() < rule + 3 && w.box.bottom() > rule - 3),
                         qPrintable(QString("rule at %1 through %2 on page %3 (%4-%5)")
                                        .arg(rule)
                                        .arg(w.text)
                                        .arg(w.page)
                                        .arg(w.box.top())
                                        .arg(w.box.bottom())));
        }
    }

    void pageSequences_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("lastFirst");
        QTest::addColumn<int>("copies");
        QTest::addColumn<bool>("collate");
        QTest::addColumn<QList<int>>("sequence");
        // From 0 to 0 stands for the whole document, as it does in QPrinter when no range is set.
        QTest::newRow("all") << 0 << 0 << false << 1 << false << QList<int>{1, 2, 3};
        QTest::newRow("range") << 2 << 3 << false << 1 << false << QList<int>{2, 3};
        QTest::newRow("range past the end") << 3 << 9 << false << 1 << false << QList<int>{3};
        QTest::newRow("last first") << 0 << 0 << true << 1 << false << QList<int>{3, 2, 1};
        QTest::newRow("two copies collated")
            << 1 << 2 << false << 2 << true << QList<int>{1, 2, 1, 2};
        // Uncollated copies repeat each page before the next one, and the reversed order applies
        // to the pages: 2, 2, 1, 1.
        QTest::newRow("two copies page by page")
            << 1 << 2 << true << 2 << false << QList<int>{2, 2, 1, 1};
    }
    void pageSequences() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, lastFirst);
        QFETCH(int, copies);
        QFETCH(bool, collate);
        QFETCH(QList<int>, sequence);
        QCOMPARE(pageSequence(3, from, to, lastFirst, copies, collate), sequence);
    }

    // The print dialog's page range and order, printed with their true page numbers.
    void chosenPagesKeepTheirNumbers() {
        SKIP_WITHOUT_PDF_TOOLS();
        StringTable t(9, 1);
        // 141 rows with the header at 49 a page make two full pages and a third with 43.
        fillProtocol(t, 140); // three pages
        const QString path = dir.filePath("auswahl.pdf");
        QPrinter printer(QPrinter::HighResolution);
        a4Pdf(printer, path);
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 3);
        printer.setPageOrder(QPrinter::LastPageFirst);
        printGrid(printer, texts(t), {34, 142, 104, 142, 70, 70, 70, 70, 70}, "Zeitenprotokoll",
                  QPageLayout::Landscape);
        QCOMPARE(pdfPages(path), 2);
        // Printed last page first, page 3 is the first in the PDF. The total stays 3 although only
        // two pages were printed.
        QVERIFY(pdfPageText(path, 1).contains("Seite: 3 von 3"));
        QVERIFY(pdfPageText(path, 2).contains("Seite: 2 von 3"));
    }

    void paperTooSmallPrintsNothing() {
        StringTable t(9, 1);
        fillProtocol(t, 3);
        const QString path = dir.filePath("klein.pdf");
        QPrinter printer(QPrinter::HighResolution);
        a4Pdf(printer, path);
        // The sheet is 330 tenths high, the height for which rowsPerPage gives 0. The exception
        // has to come before the printer starts its output, or a file would be left behind.
        printer.setPageSize(QPageSize(QSizeF(100, 33), QPageSize::Millimeter));
        QVERIFY_THROWS_EXCEPTION(
            AppError, printGrid(printer, texts(t), {}, "Zeitenprotokoll", QPageLayout::Portrait));
        QVERIFY(!QFile::exists(path));
    }

    // A printout to a file that cannot be written names the file, not a printer.
    void printoutToAFileThatCannotBeWritten() {
        StringTable t(9, 1);
        fillProtocol(t, 3);
        const QString path = dir.filePath("fehlt/protokoll.pdf");
        QPrinter printer(QPrinter::HighResolution);
        a4Pdf(printer, path);
        try {
            printGrid(printer, texts(t), {}, "Zeitenprotokoll", QPageLayout::Landscape);
            QFAIL("printed");
        } catch (const AppError& e) {
            QCOMPARE(e.message(), QString("Die Datei „%1“ kann nicht geschrieben werden")
                                      .arg(QDir::toNativeSeparators(path)));
        }
    }

    // ---- the web page

    void htmlPageAsWrittenByHand() {
        StringTable t(9, 1);
        t.setRow(0, {"StNr.", "Name, Vorname", "Klasse", "Verein", "Vorlauf", "Lauf1", "Lauf2",
                     "Ges.-Zeit", "Platz"});
        t.setDataRows({{"7", "Müller & Söhne", "A", "SC <Berg>", "00.50,00", "00.45,12", "00.46,88",
                        "01.32,00", "1"}});
        QFile expected(dataFile("protocol_page.html"));
        QVERIFY(expected.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(expected.readAll()).split('\n');
        const QByteArray bytes = htmlPageBytes("Rennen <2026> & Co", texts(t));
        // The expected file is UTF-8 with plain line feeds, the page Windows-1252 with CR LF. Both
        // are turned into lists of lines, so a difference in the text shows without the line ends.
        // The file must end with a line feed to match the page's last, empty entry.
        QCOMPARE(fromWindows1252(bytes).split("\r\n"), lines);
        QVERIFY(bytes.contains("M\xfcller &amp; S\xf6hne")); // Windows-1252, as declared
        QVERIFY(bytes.endsWith("</html>\r\n"));
    }

    // The page stays in Windows-1252 as it says; what that cannot hold is a reference.
    void htmlPageKeepsEveryCharacter() {
        StringTable t(9, 1);
        t.setRow(0, {"StNr.", "Name, Vorname"});
        t.setDataRows({{"3", QString::fromUtf8("Dvořák €")}});
        const QByteArray page = htmlPageBytes(QString::fromUtf8("Rennen in Łódź"), texts(t));
        // The letter ó exists in Windows-1252 and stays a single byte, while Ł and ź become their
        // decimal code points 321 and 378. The literal is split because the d after \xF3 would
        // otherwise be read as another hex digit.
        QVERIFY(page.contains("<H1>Rennen in &#321;\xF3"
                              "d&#378;</H1>"));
        QVERIFY(page.contains("Dvo&#345;\xE1k \x80"));
        // A question mark is the usual substitute for a character an encoding cannot hold, so none
        // may appear.
        QVERIFY(!page.contains('?'));
    }

    void htmlPageEdges() {
        StringTable t(9, 1);
        t.setRow(0, {"StNr.", "Name, Vorname"});
        const QStringList lines = htmlPageLines("", texts(t));
        QCOMPARE(lines[45], QString("<H1></H1></div>"));
        QCOMPARE(lines[4], QString("<title>Titel</title>"));
        QCOMPARE(lines[46], QString("<PRE>"));
        // "StNr." fills its column completely, so the name follows without a space.
        QVERIFY(lines[47].startsWith("StNr.Name, Vorname"));
        QCOMPARE(lines[48], QString("</pre>")); // the header line alone
    }

    // ---- the word-processor document

    void wordDocument() {
        StringTable t(9, 1);
        t.setRow(0, {"StNr.", "Name, Vorname", "Klasse", "Verein", "Vorlauf", "Lauf1", "Lauf2",
                     "Ges.-Zeit", "Platz"});
        // One row is shorter than the header and one is empty. Both must come out with nine cells,
        // the absent ones blank, and the spaces around the name must survive.
        t.setDataRows({{"7", " Müller & Söhne ", "A", "", "00.50,00"}, {}});
        const QString path = dir.filePath("protokoll.docx");
        writeWordDocument(path, "Titul:", texts(t), QDateTime(QDate(2026, 12, 15), QTime(14, 30)));
        const ZipReader zip(path);
        const WordBody body = readWordBody(zip.read("word/document.xml"));
        QCOMPARE(body.paragraphs, QStringList({"", "Titul:", "Titul:", "", ""}));
        QCOMPARE(body.table.size(), 3);
        for (const QStringList& row : body.table)
            QCOMPARE(row.size(), 9);
        QCOMPARE(body.table[0][8], QString("Platz"));
        QCOMPARE(body.table[1].mid(0, 5),
                 QStringList({"7", " Müller & Söhne ", "A", "", "00.50,00"}));
        QCOMPARE(body.table[2], QStringList(9, QString()));

        const QString header = QString::fromUtf8(zip.read("word/header1.xml"));
        QVERIFY(header.contains(">Zeitenprotokoll<"));
        QVERIFY(header.contains(QString(">%1<").arg(QString::fromLatin1(kMakerWebAddress))));
        QVERIFY(header.contains("> DATE "));
        QVERIFY(header.contains("> TIME "));
        // The date and time fields also carry a ready text, taken from the moment passed in, not
        // from the clock.
        QVERIFY(header.contains(">15.12.2026<"));
        QVERIFY(header.contains(">14:30<"));
        QVERIFY(header.contains("Courier New"));
        QVERIFY(header.contains("w:val=\"single\""));
    }

    // Arial, and columns by their content: a time keeps the width of its eight
    // characters, however long the names and clubs are.
    void wordColumnsFitTheirTimes() {
        StringTable t(9, 1);
        fillProtocol(t, 60);
        for (int r = 1; r <= 60; ++r)
            t.setCell(3, r, "Seifenkistenfreunde Oberhinterstadt am Wald e. V. 1923");
        const QList<int> widths = wordColumnWidths(texts(t));
        QCOMPARE(widths.size(), 9);
        // Arial's digits 556/1000 of an em wide, point and comma 278, at 10 pt in
        // twentieths of a point, and the cell's margins.
        for (int c = 4; c <= 7; ++c)
            QVERIFY2(widths[c] >= (6 * 556 + 2 * 278) * 200 / 1000 + 216,
                     qPrintable(QString::number(widths[c])));
        QVERIFY(widths[3] > widths[4]); // the club gets more, but not all
        int total = 0;
        for (int w : widths)
            total += w;
        QVERIFY2(qAbs(total - kWordTextWidth) < 50, qPrintable(QString::number(total)));
        const QString xml = QString::fromUtf8(wordDocumentXml("Titel", texts(t)));
        for (int w : widths)
            QVERIFY(xml.contains(QString("<w:gridCol w:w=\"%1\"/>").arg(w)));
        const QString path = dir.filePath("arial.docx");
        writeWordDocument(path, "Titel", texts(t), QDateTime::currentDateTime());
        QVERIFY(ZipReader(path).read("word/styles.xml").contains("w:ascii=\"Arial\""));
    }

    // A race's protocol of 30 rows on one landscape page, as printed: every
    // column as wide as its texts, no name or club broken over two lines.
    void wordTableOnOneLandscapePage() {
        const QStringList names = {"Müller-Lüdenscheidt, Hans-Peter",
                                   "Schäfer, Annemarie",
                                   "Wohlgemuth, Maximilian",
                                   "Öztürk, Özlem",
                                   "Großmann, Friederike",
                                   "Zimmermann, Wolfgang"};
        const QStringList clubs = {"Seifenkistenfreunde Öhringen", "RSV Weißenburg 1898",
                                   "SC Garmisch-Partenkirchen", "TSV Hinterzarten"};
        StringTable t(9, 1);
        fillProtocol(t, 30);
        for (int r = 1; r <= 30; ++r) {
            t.setCell(1, r, names[r % names.size()]);
            t.setCell(3, r, clubs[r % clubs.size()]);
        }
        t.setCell(2, 1, "Junioren");
        const QList<QStringList> grid = texts(t);
        const QString path = dir.filePath("landscape.docx");
        writeWordDocument(path, "Seifenkistenrennen Öhringen 2027", grid,
                          QDateTime(QDate(2027, 5, 1), QTime(15, 0)));
        const QString xml = QString::fromUtf8(ZipReader(path).read("word/document.xml"));
        QXmlStreamReader x(xml);
        QList<int> gridWidths;
        int pageWidth = 0, pageHeight = 0;
        QString orientation;
        while (!x.atEnd()) {
            if (x.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (x.name() == u"gridCol")
                gridWidths << x.attributes().value(kWordNs, "w").toInt();
            if (x.name() == u"pgSz") {
                pageWidth = x.attributes().value(kWordNs, "w").toInt();
                pageHeight = x.attributes().value(kWordNs, "h").toInt();
                orientation = x.attributes().value(kWordNs, "orient").toString();
            }
        }
        QVERIFY(!x.hasError());
        QCOMPARE(orientation, QString("landscape"));
        QVERIFY2(pageWidth > pageHeight,
                 qPrintable(QString("%1 x %2").arg(pageWidth).arg(pageHeight)));
        QCOMPARE(gridWidths, wordColumnWidths(grid));
        QCOMPARE(std::accumulate(gridWidths.begin(), gridWidths.end(), 0), kWordTextWidth);
        // The name and the club, the longest texts, get the widest columns.
        for (int c : {0, 2, 4, 5, 6, 7, 8})
            QVERIFY2(gridWidths[1] > gridWidths[c] && gridWidths[3] > gridWidths[c],
                     qPrintable(QString::number(c)));

        if (QStandardPaths::findExecutable("soffice").isEmpty())
            QSKIP("LibreOffice is not installed: the document is not rendered");
        QProcess office;
        office.start("soffice", {"--headless", "--norestore",
                                 "-env:UserInstallation=file://" + dir.filePath("office-profile"),
                                 "--convert-to", "pdf", "--outdir", dir.path(), path});
        QVERIFY(office.waitForFinished(120000));
        const QString pdf = dir.filePath("landscape.pdf");
        QVERIFY2(QFile::exists(pdf), office.readAllStandardError().constData());
        QCOMPARE(pdfPages(pdf), 1);
        const QString page = pdfPageText(pdf, 1);
        for (const QString& text : names + clubs + QStringList{"Ges.-Zeit", "00.45,12"})
            QVERIFY2(page.contains(text), qPrintable(text + " broken in:\n" + page));
    }

    // ---- the spreadsheet

    void excelWorkbookCellTypes() {
        StringTable t(9, 1);
        t.setRow(0, {"StNr.", "Name, Vorname", "Klasse", "Verein", "Vorlauf", "Lauf1", "Lauf2",
                     "Ges.-Zeit", "Platz"});
        t.setDataRows(
            {{"12", "=1+1", "+1", "=HYPERLINK(\"x\")", "00.45,12", "", "NaS", "ca. 50 s", "1"},
             {"007", "00.45,12", "", "", "100.00,01", "00.60,00", "Disq.", "01.32,00"}});
        const QString path = dir.filePath("protokoll.xlsx");
        writeExcelWorkbook(path, "Ski-Cup & Söhne", texts(t));
        const auto cells = readSheetCells(path);
        QCOMPARE(cells.value("A1"), (QPair<QString, QString>{"s", "Ski-Cup & Söhne"}));
        QVERIFY(!cells.contains("A2") && !cells.contains("A3"));
        QCOMPARE(cells.value("A4"), (QPair<QString, QString>{"s", "StNr."}));
        QCOMPARE(cells.value("E4"), (QPair<QString, QString>{"s", "Vorlauf"}));
        QCOMPARE(cells.value("I4"), (QPair<QString, QString>{"s", "Platz"}));
        QCOMPARE(cells.value("A5"), (QPair<QString, QString>{"n", "12"}));
        QCOMPARE(cells.value("B5"), (QPair<QString, QString>{"s", "=1+1"}));
        QCOMPARE(cells.value("C5"), (QPair<QString, QString>{"s", "+1"}));
        QCOMPARE(cells.value("D5"), (QPair<QString, QString>{"s", "=HYPERLINK(\"x\")"}));
        QVERIFY(!cells.contains("F5")); // an empty cell stays empty
        QCOMPARE(cells.value("G5"), (QPair<QString, QString>{"s", "NaS"}));
        QCOMPARE(cells.value("H5"), (QPair<QString, QString>{"s", "ca. 50 s"})); // typed so
        QCOMPARE(cells.value("I5"), (QPair<QString, QString>{"n", "1"}));
        QCOMPARE(cells.value("A6"), (QPair<QString, QString>{"n", "7"}));        // shown as "007"
        QCOMPARE(cells.value("B6"), (QPair<QString, QString>{"s", "00.45,12"})); // a name
        QCOMPARE(cells.value("F6"), (QPair<QString, QString>{"s", "00.60,00"})); // no time
        QCOMPARE(cells.value("G6"), (QPair<QString, QString>{"s", "Disq."}));
        // Times as days: what a spreadsheet sums.
        for (const auto& [ref, hundredths] :
             {std::pair{"E5", 4512}, std::pair{"E6", 600001}, std::pair{"H6", 9200}}) {
            QCOMPARE(cells.value(ref).first, QString("n"));
            QCOMPARE(qRound(cells.value(ref).second.toDouble() * 8640000), hundredths);
        }
        // Named as a German Excel names a new sheet.
        const QString workbook = QString::fromUtf8(ZipReader(path).read("xl/workbook.xml"));
        QVERIFY2(workbook.contains("name=\"Tabelle1\""), qPrintable(workbook));
    }

    // Each column as wide as its longest text; a very long one is cut off at
    // its neighbour rather than widening the sheet without end.
    void excelColumnsFitTheirTexts() {
        QList<QStringList> grid = spreadsheetProtocol();
        const QList<double> widths = excelColumnWidths(grid);
        QCOMPARE(widths.size(), 9);
        for (int c = 0; c < 9; ++c) {
            qsizetype longest = 0;
            for (const QStringList& row : grid)
                longest = std::max(longest, row[c].size());
            QVERIFY2(
                widths[c] >= longest + 1 && widths[c] <= longest * 1.3 + 2,
                qPrintable(QString("column %1: %2 for %3").arg(c).arg(widths[c]).arg(longest)));
        }
        grid[1][3] = QString(300, 'W');
        QVERIFY(excelColumnWidths(grid)[3] < 60); // a sheet that still shows its other columns
    }

    // A German locale's decimal comma goes into no number of the file: not
    // into the values, the margins nor the widths; written in the work
    // thread as well as in the caller's.
    void excelWorkbookNumbersInAGermanLocale() {
        const GermanNumbers german;
        SKIP_WITHOUT_GERMAN_LOCALE(german);
        const QString path = dir.filePath("deutsch.xlsx");
        writeExcelWorkbook(path, "Titel", spreadsheetProtocol());
        OpenedFiles opened;
        ManualClock clock;
        auto w = openMainWindow(clock);
        setProtocol(*w, spreadsheetProtocol().mid(1), {"7", "007", "12", "13"});
        QTest::keyClick(w->windowHandle(), Qt::Key_X, Qt::ControlModifier);
        const QString exported = opened.next();
        QVERIFY(!exported.isEmpty());
        static const QRegularExpression decimalComma("=\"-?[0-9]+,[0-9]+\"|>-?[0-9]+,[0-9]+<");
        for (const QString& file : {path, exported}) {
            const ZipReader zip(file);
            const QString types = QString::fromUtf8(zip.read("[Content_Types].xml"));
            QStringList parts;
            for (auto it = QRegularExpression("PartName=\"/([^\"]+)\"").globalMatch(types);
                 it.hasNext();)
                parts << it.next().captured(1);
            QVERIFY(parts.contains("xl/worksheets/sheet1.xml"));
            for (const QString& part : parts) {
                const QString xml = QString::fromUtf8(zip.read(part));
                const auto comma = decimalComma.match(xml);
                QVERIFY2(!comma.hasMatch(), qPrintable(part + ": " + comma.captured(0)));
            }
            const QString sheet = QString::fromUtf8(zip.read("xl/worksheets/sheet1.xml"));
            QVERIFY2(sheet.contains("<pageMargins left=\"0.7\""), qPrintable(sheet));
            QCOMPARE(qRound(readSheetCells(file).value("E5").second.toDouble() * 8640000), 5113);
        }
        QFile::remove(exported);
    }

    // openpyxl, a reader that is not ours, in the German locale: the times are
    // durations shown as the protocol shows them, start numbers and places
    // numbers, the marks texts; the columns as wide as their texts.
    void excelWorkbookReadByOpenpyxl() {
        SKIP_WITHOUT_OPENPYXL();
        const GermanNumbers german;
        if (!german.isSet()) // what is read is the same in every locale
            qInfo("de_DE.UTF-8 is not installed: the workbook is written in the C locale");
        const QString path = dir.filePath("openpyxl.xlsx");
        writeExcelWorkbook(path, "Ski-Cup & Söhne", spreadsheetProtocol());
        int code = -1;
        const QString read = runInGerman(kPython, {kReadXlsx, path}, &code);
        QVERIFY2(code == 0, qPrintable(read));
        QMap<QString, QStringList> cells;
        QMap<QString, double> widths;
        for (const QString& line : read.split('\n', Qt::SkipEmptyParts)) {
            const QStringList f = line.split('\t');
            if (f.value(0) == "cell")
                cells[f.value(1)] = f.mid(2);
            else if (f.value(0) == "width")
                widths[f.value(1)] = f.value(2).toDouble();
        }
        const QString time = "[mm]\\.ss.00";
        QCOMPARE(cells.value("A1"), QStringList({"text", "Ski-Cup & Söhne", "General"}));
        QCOMPARE(cells.value("E4"), QStringList({"text", "Vorlauf", "General"}));
        QCOMPARE(cells.value("A5"), QStringList({"number", "7", "General"}));
        QCOMPARE(cells.value("A6"), QStringList({"number", "7", "000"}));
        QCOMPARE(cells.value("B5"), QStringList({"text", "Müller, Anna", "General"}));
        QCOMPARE(cells.value("E5"), QStringList({"duration", "5113", time}));
        QCOMPARE(cells.value("H5"), QStringList({"duration", "9200", time}));
        QCOMPARE(cells.value("I5"), QStringList({"number", "1", "General"}));
        QCOMPARE(cells.value("F6"), QStringList({"text", "NaS", "General"}));
        QCOMPARE(cells.value("H7"), QStringList({"duration", "600001", time}));
        QCOMPARE(cells.value("E8"), QStringList({"duration", "0", time}));
        QCOMPARE(cells.value("F8"), QStringList({"text", "Disq.", "General"}));
        QCOMPARE(cells.value("E9"), QStringList({"duration", "6203", time}));
        QVERIFY(!cells.contains("A9")); // no start number
        const QList<double> expected = excelColumnWidths(spreadsheetProtocol());
        for (int c = 0; c < 9; ++c) {
            const QString letter(QChar('A' + c));
            QVERIFY2(qAbs(widths.value(letter) - expected[c]) < 1,
                     qPrintable(QString("%1: %2").arg(letter).arg(widths.value(letter))));
        }
    }

    // LibreOffice in the German locale shows every cell as the protocol does,
    // and sums the times: =SUMME(E5:E9) is the runs' total, not 0.
    void excelWorkbookShownByLibreOffice() {
        if (QStandardPaths::findExecutable("soffice").isEmpty())
            QSKIP("LibreOffice is not installed");
        SKIP_WITHOUT_OPENPYXL();
        const GermanNumbers german;
        SKIP_WITHOUT_GERMAN_LOCALE(german);
        const QString path = dir.filePath("calc.xlsx"), summed = dir.filePath("summe.xlsx");
        writeExcelWorkbook(path, "Ski-Cup & Söhne", spreadsheetProtocol());
        int code = -1;
        const QString added = runInGerman(kPython, {kReadXlsx, path, "E5:E9", summed}, &code);
        QVERIFY2(code == 0, qPrintable(added));
        // Cells as shown, parted by tabs: no text here holds one.
        const QString shown = dir.filePath("shown");
        const QString said = runInGerman(
            "soffice",
            {"--headless", "--norestore",
             "-env:UserInstallation=" + QUrl::fromLocalFile(dir.filePath("lo")).toString(),
             "--convert-to", "csv:Text - txt - csv (StarCalc):9,34,76,1,,0,false,true,true",
             "--outdir", shown, path, summed},
            &code);
        QVERIFY2(code == 0, qPrintable(said));
        const auto rowsOf = [](const QString& csv) {
            QList<QStringList> rows;
            for (const QString& line : QString::fromUtf8(fileBytes(csv)).split('\n'))
                if (!line.isEmpty())
                    rows << line.chopped(line.endsWith('\r') ? 1 : 0).split('\t');
            return rows;
        };
        const QList<QStringList> calc = rowsOf(shown + "/calc.csv");
        const QList<QStringList> protocol = spreadsheetProtocol();
        QCOMPARE(calc.size(), 3 + protocol.size());
        QCOMPARE(calc[0].value(0), QString("Ski-Cup & Söhne"));
        for (int r = 0; r < protocol.size(); ++r)
            QCOMPARE(calc[r + 3], protocol[r]);
        const QList<QStringList> sum = rowsOf(shown + "/summe.csv");
        QCOMPARE(sum.size(), calc.size() + 1);
        QCOMPARE(sum.last().value(4), kPreRunSum);
    }

    // Without a program for the file, or with an opener that gives up (exit
    // code 3, as xdg-open when no program is set), the error box names the file.
    // Characters XML cannot hold are left out, so that the files stay readable.
    void officeFilesStayReadableXml() {
        StringTable t(9, 1);
        t.setRow(0, {"StNr.", "Name, Vorname"});
        // A lone surrogate and U+FFFE, like U+0001 and U+FFFF in the title, are not allowed in XML
        // 1.0, not even as references. Dropping them leaves "Anna" and "Titel".
        t.setDataRows({{"1", QString("An") + QChar(0xD800) + "na" + QChar(0xFFFE)}});
        const QString title = QString("Ti\x01tel") + QChar(0xFFFF);
        const QString xlsx = dir.filePath("xml.xlsx"), docx = dir.filePath("xml.docx");
        writeExcelWorkbook(xlsx, title, texts(t));
        writeWordDocument(docx, title, texts(t), QDateTime::currentDateTime());
        for (const auto& [file, member] :
             {std::pair{xlsx, "xl/worksheets/sheet1.xml"}, std::pair{xlsx, "xl/sharedStrings.xml"},
              std::pair{docx, "word/document.xml"}}) {
            QXmlStreamReader xml(ZipReader(file).read(member));
            // The reader reports broken XML only when it gets there, so the whole member has to be
            // read before asking for an error.
            while (!xml.atEnd())
                xml.readNext();
            QVERIFY2(!xml.hasError(), qPrintable(member + QString(": ") + xml.errorString()));
        }
        const auto cells = readSheetCells(xlsx);
        QCOMPARE(cells.value("A1").second, QString("Titel"));
        QCOMPARE(cells.value("B5").second, QString("Anna"));
    }

    void exportsWithoutAnOfficeProgram_data() {
        QTest::addColumn<bool>("opener");
        QTest::newRow("no opener") << false;
        QTest::newRow("opener gives up") << true;
    }
    void exportsWithoutAnOfficeProgram() {
        QFETCH(bool, opener);
        const QByteArray path = qgetenv("PATH");
        QTemporaryDir bin;
        if (opener)
            putOpener(bin, "exit 3");
        const auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });
        ManualClock clock;
        auto w = openMainWindow(clock);
        for (const auto key : {Qt::Key_W, Qt::Key_X}) {
            QString said;
            answerNotice(&said); // the file was made in the background: no modal box
            QTest::keyClick(w->windowHandle(), key, Qt::ControlModifier); // no program here
            QTRY_VERIFY_WITH_TIMEOUT(!said.isEmpty(), 10000); // when the opener has given up
            const auto m = QRegularExpression("„(.*Zeitenprotokoll [^“]*)“").match(said);
            QVERIFY2(m.hasMatch(), qPrintable(said));
            QVERIFY(QFile::exists(m.captured(1)));
            QFile::remove(m.captured(1));
        }
    }

    // The result list is made beside the window, from the race as it stood
    // when it was asked for: a time booked meanwhile goes into the race, not
    // into the file, and the file opens when it is whole.
    void resultListIsMadeBesideTheRace() {
        SKIP_WITHOUT_PDF_TOOLS();
        const QByteArray path = qgetenv("PATH");
        QTemporaryDir bin;
        putOpener(bin, ("printf '%s\\n' \"$1\" >> '" + bin.filePath("opened") + "'").toUtf8());
        const auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });
        ManualClock clock;
        auto w = openMainWindow(clock);
        QList<QStringList> rows;
        QStringList numbers;
        for (int i = 1; i <= 2000; ++i) {
            numbers << QString::number(i);
            rows << QStringList{numbers.last(), QString("Fahrer %1").arg(i), "A", "SC", "",
                                "00.50,00",     i == 1 ? "" : "00.50,00"};
        }
        setProtocol(*w, rows, numbers);
        auto* progress = part<QProgressBar>(*w, "workProgress");
        QTest::keyClick(w->windowHandle(), Qt::Key_L, Qt::ControlModifier);
        QVERIFY(progress->isVisible()); // the window is back before the file is made
        w->recorder().record(RaceEvents::Finish{clock.now(), RunSource::Key, "1", Run::Run2,
                                                RaceTime::fromText("00.40,00")});
        QCOMPARE(w->race().rows().first().run2.text(), QString("00.40,00"));
        QFile opened(bin.filePath("opened"));
        QTRY_VERIFY_WITH_TIMEOUT(opened.exists() && opened.size() > 0, 60000);
        QTRY_VERIFY(progress->isHidden());
        QVERIFY(opened.open(QIODevice::ReadOnly));
        const QString list = QString::fromUtf8(opened.readAll()).trimmed();
        QVERIFY2(list.contains("Ergebnisliste"), qPrintable(list));
        QVERIFY(pdfPages(list) > 1);
        // Participant 1 had no second run when the list was asked for: last in the class.
        const QString last = pdfPageText(list, pdfPages(list));
        QVERIFY2(QRegularExpression("\\b1 +Fahrer 1 +SC").match(last).hasMatch(), qPrintable(last));
        QVERIFY(!last.contains("00.40,00"));
        QFile::remove(list);
    }

    // A file that cannot be made says why, after the work, in the error box;
    // a file being made when the window goes is finished, not cut off.
    void workEndsInAMessageOrAWholeFile() {
        ManualClock clock;
        auto w = openMainWindow(clock);
        QString said;
        answerNotice(&said);
        QTest::keyClick(w->windowHandle(), Qt::Key_U, Qt::ControlModifier); // nobody placed
        QTRY_VERIFY(!said.isEmpty());
        QVERIFY2(said.startsWith("Niemand hat einen Platz"), qPrintable(said));

        QList<QStringList> rows;
        QStringList numbers;
        for (int i = 1; i <= 3000; ++i) {
            numbers << QString::number(i);
            rows << QStringList{numbers.last(), "Fahrerin", "B", "", "", "00.51,00", "00.52,00"};
        }
        setProtocol(*w, rows, numbers);
        const QStringList before = QDir(exportFolder()).entryList({"Ergebnisliste*"});
        QTest::keyClick(w->windowHandle(), Qt::Key_L, Qt::ControlModifier);
        w.reset();
        QStringList made = QDir(exportFolder()).entryList({"Ergebnisliste*"});
        for (const QString& old : before)
            made.removeOne(old);
        QCOMPARE(made.size(), 1);
        const QString file = QDir(exportFolder()).filePath(made.first());
        if (!QStandardPaths::findExecutable("pdfinfo").isEmpty())
            QCOMPARE(pdfPages(file), 74); // 41 rows under the heading on each page
        QFile::remove(file);
    }

    void exportFilesAreNew() {
        const QDateTime now(QDate(2026, 12, 15), QTime(9, 5, 7));
        const QString first = newExportPath("docx", now);
        QCOMPARE(first, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                            "/Talfix/Zeitenprotokoll 2026-12-15 09-05-07.docx");
        QFile f(first);
        // Opening does not create folders, so this also shows that the target folder exists after
        // the call. The empty file then occupies the name, and the same second must yield a name
        // with (2).
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(
            newExportPath("docx", now).endsWith("Zeitenprotokoll 2026-12-15 09-05-07 (2).docx"));
        QFile::remove(first);
    }

    // The protocol's files hold its places as "Berechnen" made them, a tie
    // for third by either rule; "Gleichstand" chosen since changes none.
    void filesHoldThePlacesOfTheLastCompute() {
        OpenedFiles opened;
        ManualClock clock;
        auto w = openMainWindow(clock);
        timeTieForThird(*w, clock);
        const QString page = dir.filePath("gleichstand.html");
        const auto shownBy = [&](TieRule ties) {
            const QString places = placesBy(ties);
            QTest::keyClick(w->windowHandle(), Qt::Key_W, Qt::ControlModifier);
            const QString docx = opened.next();
            QStringList inWord;
            for (const QStringList& row :
                 readWordBody(ZipReader(docx).read("word/document.xml")).table.mid(1))
                if (!row.value(0).isEmpty())
                    inWord << row.value(0) + ":" + row.value(8);
            inWord.sort();
            QCOMPARE(inWord.join(' '), places);

            QTest::keyClick(w->windowHandle(), Qt::Key_X, Qt::ControlModifier);
            const QString xlsx = opened.next();
            const auto cells = readSheetCells(xlsx);
            QStringList inExcel;
            for (int r = 5; cells.contains(QString("A%1").arg(r)); ++r)
                inExcel << cells.value(QString("A%1").arg(r)).second + ":" +
                               cells.value(QString("I%1").arg(r)).second;
            inExcel.sort();
            QCOMPARE(inExcel.join(' '), places);

            QFile::remove(page);
            answerFileDialog(page);
            QTest::keyClick(w->windowHandle(), Qt::Key_E, Qt::ControlModifier);
            QCOMPARE(opened.next(), page);
            const QString html = fromWindows1252(fileBytes(page));
            QCOMPARE(placesIn(html, QRegularExpression("(?m)^(\\d+) .* (\\d+) *\r$"), 2, 1),
                     places);
            QFile::remove(docx);
            QFile::remove(xlsx);
        };
        pressCompute(*w);
        shownBy(TieRule::RowOrder);
        if (QTest::currentTestFailed())
            return;
        throughBothRules(*w, TieRule::RowOrder, shownBy);
    }

    // Ctrl+P where no printer is set up says so and offers a PDF: "Nein"
    // writes nothing; "Ja" and a name write the printout there and open it.
    void printingWithoutAPrinterOffersAPdf() {
        SKIP_WITHOUT_PDF_TOOLS();
        if (!QPrinterInfo::availablePrinterNames().isEmpty())
            QSKIP("a printer is set up on this machine");
        const QByteArray path = qgetenv("PATH");
        QTemporaryDir bin;
        putOpener(bin, ("printf '%s\\n' \"$1\" >> '" + bin.filePath("opened") + "'").toUtf8());
        const auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });
        ManualClock clock;
        auto w = openMainWindow(clock);
        setProtocol(*w,
                    {{"7", "Müller, Anna", "A", "SC Öhringen", "00.50,00", "00.45,12"},
                     {"8", "Ötzi", "B", "", "00.51,30"}},
                    {"7", "8"});
        QString asked;
        answerConfirmation(false, &asked);
        onModal(
            [&](QWidget* d) { // a print dialog with nothing to print on
                asked = "the print dialog";
                qobject_cast<QDialog*>(d)->reject();
            },
            &QPrintDialog::staticMetaObject);
        QTest::keyClick(w->windowHandle(), Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(asked, QString("Es ist kein Drucker eingerichtet. Als PDF speichern?|Ja|Nein|"
                                "question"));
        QVERIFY(!QApplication::activeModalWidget()); // no file dialog after "Nein"

        const QString pdf = dir.filePath("protokoll.pdf");
        answerConfirmation(true);
        answerFileDialog(pdf);
        QTest::keyClick(w->windowHandle(), Qt::Key_P, Qt::ControlModifier);
        QFile opened(bin.filePath("opened"));
        QTRY_VERIFY_WITH_TIMEOUT(opened.exists() && opened.size() > 0, 20000);
        QVERIFY(opened.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(opened.readAll()).trimmed(), pdf);
        // The same pages as printed: written here by the printing itself.
        const QString printed = dir.filePath("gedruckt.pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printGrid(printer, w->race().texts(), part<StringGrid>(*w, "StringGrid1")->colWidths(),
                  "Zeitenprotokoll", QPageLayout::Landscape);
        QCOMPARE(pdfPages(pdf), 1);
        const QString text = pdfPageText(pdf, 1);
        QCOMPARE(text, pdfPageText(printed, 1));
        for (const char* shown : {"Zeitenprotokoll", "Müller, Anna", "SC Öhringen", "00.45,12",
                                  "Ötzi", "Seite: 1 von 1"})
            QVERIFY2(text.contains(QString::fromUtf8(shown)), shown);
    }

    void webPageThroughTheWindow() {
        ManualClock clock;
        auto w = openMainWindow(clock);
        part<QLineEdit>(*w, "Edit1")->setText("Bergrennen");
        const QString path = dir.filePath("seite.html");
        answerFileDialog(path);
        QTest::keyClick(w->windowHandle(), Qt::Key_E, Qt::ControlModifier);
        QTRY_VERIFY(QFile::exists(path)); // made beside the window, whole or not at all
        QFile page(path);
        QVERIFY(page.open(QIODevice::ReadOnly));
        QVERIFY(page.readAll().contains("<H1>Bergrennen</H1></div>\r\n<PRE>\r\nStNr.Name"));
    }
};

TALFIX_TEST_MAIN(TestOutputs)
#include "test_outputs.moc"
