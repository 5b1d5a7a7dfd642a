/*
 * Carries out the protocol's commands in two ways. Replacing, opening and saving run on the
 * caller's thread and return their result directly, while printing, the web page, the office
 * documents and the PDF lists are handed to LongWork as a job with a follow-up step. A job gets
 * copies of what it needs from the race, taken when the command is given, so later changes to the
 * race do not reach it. File dialogs come before the job starts, and an empty path ends the
 * command there.
 */
#include "ProtocolCommands.h"

#include "LongWork.h"
#include "office/ExcelWorkbook.h"
#include "office/ExportFile.h"
#include "office/WordDocument.h"
#include "platform/Clock.h"
#include "platform/ConfirmDialog.h"
#include "platform/FileIo.h"
#include "platform/FormBuilder.h"
#include "platform/ShellOpen.h"
#include "protocol/HtmlPage.h"
#include "protocol/Printing.h"
#include "protocol/ProtocolFile.h"
#include "protocol/Race.h"
#include "protocol/Standings.h"
#include "protocol/StartNumberDialog.h"
#include "results/CertificatesPdf.h"
#include "results/ResultListPdf.h"
#include "settings/FileDialogs.h"
#include "settings/SettingsStore.h"

#include <QDate>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

// The one place where proposed names are put together, so text, PDF and web page differ only in
// the suffix.
QString protocolName(const QString& suffix, const QString& title, const QDate& day) {
    return proposedFileName(QStringLiteral("Zeitenprotokoll"), suffix, title, day);
}

} // namespace

// Settings, clock and confirmation are kept as references, so they must outlive this object.
ProtocolCommands::ProtocolCommands(QWidget* window, SettingsStore& settings, const Clock& clock,
                                   QProgressBar* progress, ConfirmDialog& confirm)
    : m_window(window)
    , m_work(new LongWork(progress, window))
    , m_settings(settings)
    , m_clock(clock)
    , m_confirm(confirm)
    , m_openDialog(window, QStringLiteral("OpenDialog1"), QFileDialog::AcceptOpen,
                   QFileDialog::AnyFile, QStringLiteral("txt"), {QStringLiteral("Text (*.txt)")})
    , m_saveDialog(window, QStringLiteral("SaveDialog2"), QFileDialog::AcceptSave,
                   QFileDialog::AnyFile, QStringLiteral("txt"), {QStringLiteral("Text (*.txt)")})
    , m_webDialog(window, QStringLiteral("SaveDialog1"), QFileDialog::AcceptSave,
                  QFileDialog::AnyFile, QStringLiteral("html"), {QStringLiteral("Web (*.html)")})
    , m_pdfDialog(window, QStringLiteral("PdfDialog"), QFileDialog::AcceptSave,
                  QFileDialog::AnyFile, QStringLiteral("pdf"), {QStringLiteral("PDF (*.pdf)")}) {
    m_startNumberDialog = new StartNumberDialog(window);
}

std::optional<RaceEvents::Replace> ProtocolCommands::replace(const Race& race, int row,
                                                             int column) {
    // Every row's number in row order, late entrants below included; no empty one.
    const QString target = m_startNumberDialog->ask(startNumbersOf(race.rows()));
    // Tested after the dialog has closed, so the row counts as it stands then. An empty target
    // means that no number was picked.
    if (!race.isUnassignedRow(row) || target.isEmpty())
        return std::nullopt;
    return RaceEvents::Replace{row, column, target};
}

QString ProtocolCommands::save(const Race& race) {
    const QString path =
        chooseFile(m_saveDialog.get(), m_settings,
                   protocolName(QStringLiteral("txt"), race.title(), m_clock.wallTime().date()));
    if (path.isEmpty())
        return path;
    // Written on the caller's thread, before the path is returned: a caller that gets a path back
    // knows that the writing step came through without an exception.
    saveProtocolText(path, race.texts());
    shellOpen(path);
    return path;
}

std::optional<RaceEvents::NewProtocol> ProtocolCommands::open(const Race& race) {
    const QString path = chooseFile(m_openDialog.get(), m_settings);
    if (path.isEmpty())
        return std::nullopt;
    // The first entry is the header, which goes into the event as it is; mid(1) leaves the
    // participants' rows, an empty list when the header stands alone.
    const QList<QStringList> texts = readProtocolText(path, race.header());
    const QList<ProtocolRow> rows = protocolRows(texts.mid(1));
    // A protocol file names no rule for ties: where its places show one, the race takes it.
    return RaceEvents::NewProtocol{NewProtocolKind::Opened,
                                   QStringLiteral("Protokoll geöffnet: %1").arg(path),
                                   texts.first(),
                                   rows,
                                   startNumbersOf(rows),
                                   race.title(),
                                   std::nullopt,
                                   false,
                                   tiesShownBy(rows)};
}

void ProtocolCommands::print(const Race& race, const QList<int>& columnWidths) {
    // Without a printer the print dialog shows nothing at all on Windows, and
    // only a file on Linux: the operator is told, and offered the same pages as PDF.
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        return printToPdf(race, columnWidths);
    // Shared, because the job goes on using the printer after this function has returned; the
    // job's copy of the pointer keeps it alive until then.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer.get(), m_window);
    dialog.setObjectName(QStringLiteral("PrintDialog1"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // No follow-up step: paper needs nothing opened afterwards.
    printOn(printer, QStringLiteral("Drucken"), race, columnWidths, {});
}

// Takes the place of the print dialog, so what the user would set there is set here. Both ways
// meet in printOn and give the same grid.
void ProtocolCommands::printToPdf(const Race& race, const QList<int>& columnWidths) {
    if (!m_confirm.yes(72, QStringLiteral("Es ist kein Drucker eingerichtet. Als PDF speichern?")))
        return;
    const QString path =
        chooseFile(m_pdfDialog.get(), m_settings,
                   protocolName(QStringLiteral("pdf"), race.title(), m_clock.wallTime().date()));
    if (path.isEmpty())
        return;
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    // Set explicitly, so that the output is PDF even where the chosen file name ends in something
    // other than .pdf.
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printOn(printer, QStringLiteral("PDF"), race, columnWidths, openExport);
}

void ProtocolCommands::printOn(std::shared_ptr<QPrinter> printer, const QString& what,
                               const Race& race, const QList<int>& columnWidths,
                               std::function<void(const QString&)> done) {
    // The captures are evaluated here, on the calling thread; only the body runs as the job.
    // Capturing the race by reference instead would let the job read rows while they are being
    // changed.
    m_work->run(
        what,
        [printer, header = race.header(), rows = race.rows(),
         columnWidths](const Progress& progress) {
            printGrid(*printer, protocolTexts(header, rows), columnWidths,
                      QStringLiteral("Zeitenprotokoll"), QPageLayout::Landscape, progress);
            // This is what the follow-up step receives: the chosen path for a PDF, an empty string
            // for a printer that does not print to a file.
            return printer->outputFileName();
        },
        std::move(done));
}

void ProtocolCommands::saveWebPage(const Race& race) {
    const QString path =
        chooseFile(m_webDialog.get(), m_settings,
                   protocolName(QStringLiteral("html"), race.title(), m_clock.wallTime().date()));
    if (path.isEmpty())
        return;
    // The path was chosen beforehand, since a dialog may only run on the window's thread; the job
    // just builds the bytes and writes them.
    m_work->run(
        QStringLiteral("Webseite"),
        [path, title = race.title(), header = race.header(), rows = race.rows()](const Progress&) {
            writeWholeFile(path, htmlPageBytes(title, protocolTexts(header, rows)),
                           WriteErrors::Stream);
            return path;
        },
        [](const QString& made) { shellOpen(made); });
}

void ProtocolCommands::exportToWord(const Race& race) {
    // The time is read once, so the file's name and the time handed to the document writer agree
    // however long the job takes.
    m_work->run(
        QStringLiteral("Word-Dokument"),
        [now = m_clock.wallTime(), title = race.title(), header = race.header(),
         rows = race.rows()](const Progress&) {
            const QString path = newExportPath(QStringLiteral("docx"), now);
            writeWordDocument(path, title, protocolTexts(header, rows), now);
            return path;
        },
        openExport);
}

void ProtocolCommands::exportToExcel(const Race& race) {
    // Works as the Word export does, except that the time goes only into the file's name.
    m_work->run(
        QStringLiteral("Excel-Mappe"),
        [now = m_clock.wallTime(), title = race.title(), header = race.header(),
         rows = race.rows()](const Progress&) {
            const QString path = newExportPath(QStringLiteral("xlsx"), now);
            writeExcelWorkbook(path, title, protocolTexts(header, rows));
            return path;
        },
        openExport);
}

void ProtocolCommands::writeResultList(const Race& race) {
    m_work->run(
        QStringLiteral("Ergebnisliste"),
        [now = m_clock.wallTime(), title = race.title(), rows = race.rows(),
         ties = race.ties()](const Progress& progress) {
            const QString path =
                newExportPath(QStringLiteral("pdf"), now, QStringLiteral("Ergebnisliste"));
            // The places are worked out inside the job from the copied rows. The rule for ties is
            // copied along with them, so a rule changed meanwhile cannot mix with older rows.
            const Standings standings = standingsOf(rows, title, false, {}, ties);
            writeResultListPdf(path, title, standings.classes, now.date(), progress);
            return path;
        },
        openExport);
}

void ProtocolCommands::writeCertificates(const Race& race) {
    // The number of places is read from the settings here as well, so the job never touches the
    // settings object.
    m_work->run(
        QStringLiteral("Urkunden"),
        [now = m_clock.wallTime(), title = race.title(), rows = race.rows(), ties = race.ties(),
         places = m_settings.certificatePlaces()](const Progress& progress) {
            // Called with the same arguments as for the result list, so both show the same places
            // as long as the race has not changed between the two commands.
            const Standings standings = standingsOf(rows, title, false, {}, ties);
            // The entries are picked from finished standings, so the order of these steps is
            // fixed: standings, entries, then the PDF.
            const QList<Standing> entries = certificateEntries(standings.classes, places);
            const QString path =
                newExportPath(QStringLiteral("pdf"), now, QStringLiteral("Urkunden"));
            writeCertificatesPdf(path, title, entries, now.date(), progress);
            return path;
        },
        openExport);
}

// Jobs hold no pointer to this object or the race, but their output is complete only once they
// have ended; call this before the program goes down.
void ProtocolCommands::finishWork() {
    m_work->waitForDone();
}
