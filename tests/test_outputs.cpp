#include "WindowHelpers.h"
#include "platform/AppError.h"
#include "platform/StringGrid.h"
#include "protocol/Printing.h"

#include <QPrinter>
#include <QProcess>

namespace {


// A protocol of the header and `dataRows` rows with umlauts and an ampersand.
void fillProtocol(StringTable& t, int dataRows) {
    t.setRow(0, {"StNr.", "Name, Vorname", "Klasse", "Verein", "Vorlauf", "Lauf1", "Lauf2",
                 "Ges.-Zeit", "Platz"});
    QList<QStringList> rows;
    for (int i = 1; i <= dataRows; ++i)
        rows << QStringList{QString::number(i), QString("Öz & Co %1").arg(i), "A",
                            "SC Öhringen", "00.50,00", "00.45,12", "00.46,88", "01.32,00",
                            QString::number(i)};
    t.setDataRows(rows);
}

// A4 landscape at 600 dpi: a page of 2970 x 2100 tenths of a millimetre.
void a4Pdf(QPrinter& printer, const QString& path) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setResolution(600);
    printer.setPageSize(QPageSize(QPageSize::A4));
}

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pdfPages(const QString& path) {
    const QString info = run("pdfinfo", {path});
    const auto m = QRegularExpression("Pages:\\s+(\\d+)").match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString pdfPageText(const QString& path, int page) {
    return run("pdftotext", {"-layout", "-f", QString::number(page), "-l", QString::number(page),
                             path, "-"});
}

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
        QCOMPARE(rowsPerPage(2100), 50);
        QCOMPARE(rowsPerPage(2090), 49);
        QCOMPARE(rowsPerPage(330), 0);
        printer.setPageSize(QPageSize(QSizeF(215.9, 279.4), QPageSize::Millimeter));
        QCOMPARE(pageTenthsOfMm(printer), QSize(2790, 2150)); // fractions cut
    }

    void printedPages_data() {
        QTest::addColumn<int>("dataRows");
        QTest::addColumn<int>("pages");
        QTest::newRow("100 rows") << 99 << 2;
        QTest::newRow("101 rows") << 100 << 3;
    }
    void printedPages() {
        QFETCH(int, dataRows);
        QFETCH(int, pages);
        StringTable t(9, 1);
        fillProtocol(t, dataRows);
        const QString path = dir.filePath(QString("p%1.pdf").arg(dataRows));
        QPrinter printer(QPrinter::HighResolution);
        a4Pdf(printer, path);
        PrintGrid(printer, t, {34, 142, 104, 142, 70, 70, 70, 70, 70}, "Zeitenprotokoll",
                  QPageLayout::Landscape);
        QCOMPARE(pdfPages(path), pages);
        for (int p = 1; p <= pages; ++p) {
            const QString text = pdfPageText(path, p);
            QVERIFY(text.contains("Zeitenprotokoll"));
            QVERIFY2(text.contains(QString("Seite: %1 von %2").arg(p).arg(pages)), qPrintable(text));
            QCOMPARE(text.contains("Name, Vorname"), p == 1); // the header row on page 1 only
        }
        const QString first = pdfPageText(path, 1);
        QVERIFY(first.contains("Öz & Co 49"));
        QVERIFY(!first.contains("Öz & Co 50"));
        QVERIFY(pdfPageText(path, 2).contains("Öz & Co 50"));
    }

    void paperTooSmallPrintsNothing() {
        StringTable t(9, 1);
        fillProtocol(t, 3);
        const QString path = dir.filePath("klein.pdf");
        QPrinter printer(QPrinter::HighResolution);
        a4Pdf(printer, path);
        printer.setPageSize(QPageSize(QSizeF(100, 33), QPageSize::Millimeter));
        QVERIFY_THROWS_EXCEPTION(AppError, PrintGrid(printer, t, {}, "Zeitenprotokoll",
                                                     QPageLayout::Portrait));
        QVERIFY(!QFile::exists(path));
    }
};

TALFIX_TEST_MAIN(TestOutputs)
#include "test_outputs.moc"
