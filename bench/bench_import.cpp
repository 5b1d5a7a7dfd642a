// The starter list's workbook import on a large sheet: time, and the memory
// the process has taken at most once it is done (maxrss, in MB), for the
// whole sheet kept and for the import's four columns only.
#include "formats/ZipWriter.h"
#include "starters/StarterImport.h"
#include "starters/WorkbookReader.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

constexpr int kRows = 50'000, kCols = 20;

QString bigWorkbook(const QTemporaryDir& dir) {
    QByteArray sheet = "<worksheet><sheetData>";
    for (int r = 1; r <= kRows; ++r) {
        sheet += "<row r=\"" + QByteArray::number(r) + "\">";
        for (int c = 0; c < kCols; ++c)
            sheet += "<c t=\"inlineStr\"><is><t>Zelle " + QByteArray::number(r * kCols + c) +
                     "</t></is></c>";
        sheet += "</row>";
    }
    sheet += "</sheetData></worksheet>";
    const QString path = dir.filePath(QStringLiteral("gross.xlsx"));
    writeZip(path,
             {{QStringLiteral("xl/workbook.xml"),
               "<workbook xmlns:r=\"rel\"><sheets><sheet r:id=\"rId1\"/></sheets></workbook>"},
              {QStringLiteral("xl/_rels/workbook.xml.rels"),
               "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
               "</Relationships>"},
              {QStringLiteral("xl/worksheets/sheet1.xml"), sheet}});
    return path;
}

double maxRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void importSheet(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = bigWorkbook(dir);
    const SheetWindow window = state.range(0) ? importWindow(QLatin1Char('A'), 1) : SheetWindow{};
    for (auto _ : state)
        benchmark::DoNotOptimize(readActiveSheet(path, window));
    state.counters["maxrss_MB"] = maxRssMb();
}
// The import's four columns first: maxrss only grows, so the whole sheet comes second.
BENCHMARK(importSheet)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
