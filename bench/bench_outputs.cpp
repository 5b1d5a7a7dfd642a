// Each export of a protocol of 1 000 participants.
#include "office/ExcelWorkbook.h"
#include "office/WordDocument.h"
#include "platform/StringTable.h"
#include "protocol/HtmlPage.h"
#include "protocol/Printing.h"

#include <QApplication>
#include <QPrinter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Runs four exports of the same generated table through one benchmark function, chosen by a
// number. The table is filled and copied into a plain list of rows before timing starts. The HTML
// page is only built in memory; the other three write into a temporary directory that goes away
// with the benchmark run.
void fillProtocol(StringTable& t, int participants) {
    t.setRow(0, {"StNr.", "Name, Vorname", "Klasse", "Verein", "Vorlauf", "Lauf1", "Lauf2",
                 "Ges.-Zeit", "Platz"});
    QList<QStringList> rows;
    for (int i = 1; i <= participants; ++i)
        rows << QStringList{QString::number(i),
                            QStringLiteral("Müller & Söhne %1").arg(i),
                            "A",
                            "SC Öhringen",
                            "00.50,00",
                            "00.45,12",
                            "00.46,88",
                            "01.32,00",
                            QString::number(i)};
    t.setDataRows(rows);
}

// `which` picks the export and must match a case below; another number would time an empty loop.
// state.range(0) is the number of participants.
void exports(benchmark::State& state, int which) {
    QTemporaryDir dir;
    StringTable table(9, 1);
    fillProtocol(table, int(state.range(0)));
    QList<QStringList> t;
    // Starts at row 0, so the header goes along: 1000 participants make 1001 rows.
    for (int r = 0; r < table.rows(); ++r)
        t << table.row(r);
    for (auto _ : state) {
        switch (which) {
        case 0:
            benchmark::DoNotOptimize(htmlPageBytes(QStringLiteral("Titel"), t));
            break;
        case 1:
            // Each round writes to the same name, so the directory holds one file per export
            // however many rounds run.
            writeWordDocument(dir.filePath("p.docx"), QStringLiteral("Titel"), t,
                              QDateTime::currentDateTime());
            break;
        case 2:
            writeExcelWorkbook(dir.filePath("p.xlsx"), QStringLiteral("Titel"), t);
            break;
        case 3: {
            // A new printer for each round, so its setup is part of the measured time.
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(dir.filePath("p.pdf"));
            // Nine numbers for the table's nine columns; keep the two in step when a column is
            // added.
            printGrid(printer, t, {34, 142, 104, 142, 70, 70, 70, 70, 70},
                      QStringLiteral("Zeitenprotokoll"), QPageLayout::Landscape);
            break;
        }
        }
    }
}
// The second size is ten times the first and shows whether the time grows in proportion to the
// rows.
BENCHMARK_CAPTURE(exports, html_page, 0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(exports, word_document, 1)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(exports, excel_workbook, 2)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(exports, print_to_pdf, 3)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, which picks its platform plugin when constructed. "offscreen"
    // lets the benchmark run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv); // printing needs fonts
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
