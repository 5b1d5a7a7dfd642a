/*
 * Carries out the operator's commands on one grid by taking its table, current cell or column
 * widths and handing them to free functions that rank, edit, write, print or build HTML. Row 0 of
 * the table is the header, so loops over participants start at 1. The file and start number
 * dialogs are built once and reused, while the print dialog is made for each print. An empty path
 * or a print dialog not accepted ends a command before anything is written.
 */
#include "ProtocolCommands.h"

#include "HtmlPage.h"
#include "Printing.h"
#include "ProtocolFile.h"
#include "Ranking.h"
#include "RowEditing.h"
#include "StartNumberDialog.h"
#include "platform/FileIo.h"
#include "platform/FormBuilder.h"
#include "platform/ShellOpen.h"
#include "platform/StringGrid.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace {

// Files are offered in the program's folder first.
QString programFolder() {
    return QCoreApplication::applicationDirPath();
}

} // namespace

ProtocolCommands::ProtocolCommands(StringGrid* grid, QWidget* window)
    : m_grid(grid) {
    const QString txt = QStringLiteral("txt"), text = QStringLiteral("Text (*.txt)");
    m_openDialog = fileDialog(window, QFileDialog::AcceptOpen, QFileDialog::AnyFile, txt, {text});
    m_openDialog->setObjectName(QStringLiteral("OpenDialog1"));
    m_saveDialog = fileDialog(window, QFileDialog::AcceptSave, QFileDialog::AnyFile, txt, {text});
    m_saveDialog->setObjectName(QStringLiteral("SaveDialog2"));
    m_webDialog = fileDialog(window, QFileDialog::AcceptSave, QFileDialog::AnyFile,
                             QStringLiteral("html"), {QStringLiteral("Web (*.html)")});
    m_webDialog->setObjectName(QStringLiteral("SaveDialog1"));
    m_startNumberDialog = new StartNumberDialog(window);
}

void ProtocolCommands::computePlaces(int participants) {
    ::computePlaces(m_grid->table(), participants);
}

std::optional<ProtocolCommands::Replacement> ProtocolCommands::replaceRowTime(int participants) {
    StringTable& protocol = m_grid->table();
    QStringList offered;
    // Capped at the data rows, so a count larger than the table reads no cell past its end: 10
    // participants in a table of 4 rows, header included, give 3.
    const int n = std::min(participants, protocol.rows() - 1);
    for (int r = 1; r <= n; ++r)
        offered << protocol.cell(0, r);
    const QString target = m_startNumberDialog->ask(offered);
    // Row and column are read once the dialog has returned and before the replacement, so the
    // caller learns which cell was really used.
    const Replacement done{m_grid->currentRow(), m_grid->currentCol(), target};
    if (!::replaceRowTime(protocol, done.row, done.col, done.target))
        return std::nullopt;
    return done;
}

std::optional<int> ProtocolCommands::deleteRow() {
    const int row = m_grid->currentRow();
    if (!deleteUnassignedRow(m_grid->table(), row))
        return std::nullopt;
    return row;
}

QString ProtocolCommands::save() {
    // Set at each call, so the dialog starts in the program folder even after the user saved
    // elsewhere.
    m_saveDialog->setDirectory(programFolder());
    const QString path = chosenFile(m_saveDialog);
    if (path.isEmpty())
        return path;
    saveProtocolText(path, m_grid->table());
    shellOpen(path);
    return path;
}

QString ProtocolCommands::chooseFileToOpen() {
    return chosenFile(m_openDialog);
}

void ProtocolCommands::load(const QString& path) {
    StringTable& protocol = m_grid->table();
    protocol.setDataRows({QStringList()});
    loadProtocolText(path, protocol);
}

// A number carried by two rows is listed twice: rows with 7, nothing and 7 give 7, 7.
QStringList ProtocolCommands::startNumbers() const {
    const StringTable& protocol = m_grid->table();
    QStringList numbers;
    for (int r = 1; r < protocol.rows(); ++r)
        if (!protocol.cell(0, r).isEmpty())
            numbers << protocol.cell(0, r);
    return numbers;
}

void ProtocolCommands::print() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, m_grid->window());
    dialog.setObjectName(QStringLiteral("PrintDialog1"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // On-screen widths serve as proportions only; printGrid() scales them to the paper chosen in
    // the dialog.
    QList<int> widths;
    for (int c = 0; c < m_grid->table().cols(); ++c)
        widths << m_grid->colWidth(c);
    printGrid(printer, m_grid->table(), widths, QStringLiteral("Zeitenprotokoll"),
              QPageLayout::Landscape);
}

void ProtocolCommands::saveWebPage(const QString& title) {
    m_webDialog->setDirectory(programFolder());
    const QString path = chosenFile(m_webDialog);
    if (path.isEmpty())
        return;
    writeWholeFile(path, htmlPageBytes(title, m_grid->table()), WriteErrors::Stream);
    shellOpen(path);
}
