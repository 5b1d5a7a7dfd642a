// The starter list's workbook import on a large sheet (60 000 rows × 20
// columns, texts kept shared as office programs keep them, and numbers): for
// .xlsx and, where LibreOffice is installed to make it, the same sheet as .xls;
// for the import's four columns and for the whole sheet: the time and the
// memory the reading takes at its peak above the program's own. Each case runs
// in a process of its own, so one case's peak never hides the next one's.
#include "formats/ZipWriter.h"
#include "starters/StarterImport.h"
#include "starters/WorkbookReader.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Both stay inside the .xls limits of 65 536 rows and 256 columns, so the same sheet can be saved
// in either format. The largest cell number, 60 000 × 20 + 19 = 1 200 019, fits an int.
constexpr int kRows = 60'000, kCols = 20;

// Writes the sheet and its table of shared texts side by side, then packs both. The cells carry no
// reference of their own, so their order within the row gives the column. The file lives only as
// long as `dir`.
QString bigXlsx(const QTemporaryDir& dir) {
    QByteArray sheet = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
                       "main\"><sheetData>";
    QByteArray strings = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
                         "main\">";
    // Index of the next entry in the shared texts. It must advance once per <si> appended, or the
    // cells would point at the wrong text: row 1, column 1 takes index 0, "Zelle 21".
    int shared = 0;
    for (int r = 1; r <= kRows; ++r) {
        sheet += "<row r=\"" + QByteArray::number(r) + "\">";
        for (int c = 0; c < kCols; ++c) {
            // Columns 0, 4, 8, 12 and 16 hold numbers, which leaves 15 texts a row and 900 000
            // shared entries in all.
            if (c % 4 == 0) { // every fourth column a number, the others texts
                sheet += "<c><v>" + QByteArray::number(r * kCols + c) + "</v></c>";
                continue;
            }
            sheet += "<c t=\"s\"><v>" + QByteArray::number(shared++) + "</v></c>";
            strings += "<si><t>Zelle " + QByteArray::number(r * kCols + c) + "</t></si>";
        }
        sheet += "</row>";
    }
    sheet += "</sheetData></worksheet>";
    strings += "</sst>";
    const QString path = dir.filePath(QStringLiteral("gross.xlsx"));
    // A whole package, as LibreOffice needs it to open the workbook.
    const QByteArray ns = "http://schemas.openxmlformats.org/";
    const QByteArray rel = ns + "officeDocument/2006/relationships/";
    const QByteArray type = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
    // The parts refer to each other by name and id: rId1 in the workbook leads through
    // workbook.xml.rels to sheet1.xml. The workbook's "r" namespace is `rel` without its closing
    // slash, hence chopped(1).
    writeZip(path,
             {{QStringLiteral("[Content_Types].xml"),
               "<Types xmlns=\"" + ns +
                   "package/2006/content-types\">"
                   "<Default Extension=\"rels\" ContentType=\"application/"
                   "vnd.openxmlformats-package.relationships+xml\"/>"
                   "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                   "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" +
                   type +
                   "sheet.main+xml\"/>"
                   "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"" +
                   type +
                   "worksheet+xml\"/>"
                   "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"" +
                   type + "sharedStrings+xml\"/></Types>"},
              {QStringLiteral("_rels/.rels"), "<Relationships xmlns=\"" + ns +
                                                  "package/2006/relationships\"><Relationship "
                                                  "Id=\"rId1\" Type=\"" +
                                                  rel +
                                                  "officeDocument\" Target=\"xl/workbook.xml\"/>"
                                                  "</Relationships>"},
              {QStringLiteral("xl/workbook.xml"),
               "<workbook xmlns=\"" + ns + "spreadsheetml/2006/main\" xmlns:r=\"" + rel.chopped(1) +
                   "\"><sheets><sheet name=\"Starter\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
                   "</workbook>"},
              {QStringLiteral("xl/_rels/workbook.xml.rels"),
               "<Relationships xmlns=\"" + ns +
                   "package/2006/relationships\">"
                   "<Relationship Id=\"rId1\" Type=\"" +
                   rel +
                   "worksheet\" "
                   "Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" +
                   rel + "sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
              {QStringLiteral("xl/worksheets/sheet1.xml"), sheet},
              {QStringLiteral("xl/sharedStrings.xml"), strings}});
    return path;
}

// The same workbook as .xls, saved by LibreOffice; empty where it is not installed.
QString bigXls(const QTemporaryDir& dir, const QString& xlsx) {
    QProcess office;
    // A profile of its own under `dir` keeps the conversion apart from the user's settings and
    // from a LibreOffice already running.
    office.start(QStringLiteral("soffice"),
                 {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                  QStringLiteral("-env:UserInstallation=file://") + dir.filePath("profile"),
                  QStringLiteral("--convert-to"), QStringLiteral("xls:MS Excel 97"),
                  QStringLiteral("--outdir"), dir.path(), xlsx});
    // A program that could not be started also makes waitForFinished return false, so a missing
    // LibreOffice ends here as well.
    if (!office.waitForFinished(15 * 60 * 1000) || office.exitCode() != 0)
        return {};
    const QString xls = dir.filePath(QStringLiteral("gross.xls"));
    return QFile::exists(xls) ? xls : QString();
}

// The peak is measured by the parent; the time, the cells and the kept memory are reported by the
// child and stay 0 when its answer does not arrive.
struct Measured {
    double seconds = 0, peakMb = 0, keptMb = 0;
    qsizetype cells = 0;
};

// The resident memory now, MB.
double residentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The line reads like "VmRSS:   204800 kB": the six characters of the label are cut off, the
    // first word is taken, and 204800 / 1024 gives 200 MB.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// `work` in a child process: its time, its cells, and its peak resident memory.
template <typename Work> Measured inChild(Work work) {
    // The child works on a copy of the memory, so its results can come back only through this
    // pipe.
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        QElapsedTimer timer;
        timer.start();
        // What `work` held locally is gone once it returns, so the time includes releasing it and
        // residentMb() below sees only what the process still keeps.
        const qsizetype cells = work();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        const QByteArray answer = QByteArray::number(seconds, 'f', 3) + ' ' +
                                  QByteArray::number(cells) + ' ' +
                                  QByteArray::number(residentMb(), 'f', 1);
        if (write(pipeEnds[1], answer.constData(), size_t(answer.size())) < 0)
            _exit(1);
        // _exit leaves out the flush of stdio: output still buffered in the parent at the fork
        // would otherwise be printed a second time by the child.
        _exit(0);
    }
    // With the parent's writing end open, the read below would never see the end of the pipe if
    // the child died without an answer.
    close(pipeEnds[1]);
    char answer[64] = {};
    const ssize_t got = read(pipeEnds[0], answer, sizeof answer - 1);
    close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    // wait4 gives the usage of this one child, where RUSAGE_CHILDREN would give the largest peak
    // of all children so far. Linux counts ru_maxrss in kB.
    wait4(child, &status, 0, &usage);
    Measured m;
    m.peakMb = double(usage.ru_maxrss) / 1024.0;
    // A failed or empty read gives a single empty part, not three, and so leaves the fields at 0.
    const QList<QByteArray> parts = QByteArray(answer, got > 0 ? got : 0).split(' ');
    if (parts.size() == 3) {
        m.seconds = parts[0].toDouble();
        m.cells = parts[1].toLongLong();
        m.keptMb = parts[2].toDouble();
    }
    return m;
}

void report(const char* format, const char* part, const Measured& m, double baselineMb) {
    std::printf("%-5s  %-14s  %6.2f s  %7.1f MB  %7.1f MB  %9lld cells\n", format, part, m.seconds,
                m.peakMb - baselineMb, m.keptMb - baselineMb, static_cast<long long>(m.cells));
}

} // namespace

int main() {
    QTemporaryDir dir;
    std::printf("Making a workbook of %d rows × %d columns …\n", kRows, kCols);
    const QString xlsx = bigXlsx(dir);
    const QString xls = bigXls(dir, xlsx);
    // Taken after the workbooks are made, because a forked child starts with the memory the parent
    // holds by then; the cases below start from much the same level.
    const double baseline = inChild([] { return qsizetype(0); }).peakMb;
    std::printf("format part            time  peak and kept after the reading, above the "
                "program's own (%.1f MB)\n",
                baseline);
    for (const QString& path : {xlsx, xls}) {
        if (path.isEmpty()) {
            std::printf("xls    (LibreOffice is not installed to make it)\n");
            continue;
        }
        const QByteArray format = path.endsWith(QLatin1String("x")) ? "xlsx" : "xls";
        for (const bool whole : {false, true}) {
            const SheetWindow window = whole ? SheetWindow{} : importWindow(QLatin1Char('A'), 1);
            const Measured m = inChild([&] {
                const SheetText sheet = readActiveSheet(path, window);
                qsizetype cells = 0;
                // Rows count from 1 and columns from 0, as in bigXlsx. It leaves no cell empty, so
                // a complete reading of the whole sheet counts 1 200 000.
                for (int row = 1; row <= kRows; ++row)
                    for (int col = 0; col < kCols; ++col)
                        cells += !sheet.cell(col, row).isEmpty();
                return cells;
            }); // "kept": what the process holds once the sheet read is let go
            report(format.constData(), whole ? "whole sheet" : "import window", m, baseline);
        }
    }
    return 0;
}
