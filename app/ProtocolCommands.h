#pragma once

#include "platform/KeptFileDialog.h"
#include "protocol/RaceEvent.h"

#include <functional>
#include <memory>
#include <optional>

class Clock;
class ConfirmDialog;
class LongWork;
class QFileDialog;
class QPrinter;
class QProgressBar;
class Race;
class SettingsStore;
class QWidget;
class StartNumberDialog;

// The protocol's dialogs and files: "Ersetzen" with its start-number
// dialog, the protocol text file, printing, the web page, the office
// documents, the result list and the certificates. They change nothing of
// the race themselves: what would change it comes back as an event. The
// dialogs belong to `window`. Printing and the files made for others are
// made off the window's thread from the race as it stood when asked for,
// their progress in `progress`. `confirm` asks what needs a yes.
class ProtocolCommands {
public:
    ProtocolCommands(QWidget* window, SettingsStore& settings, const Clock& clock,
                     QProgressBar* progress, ConfirmDialog& confirm);

    // "Ersetzen" of cell (column, row): the start number picked among the
    // rows'; nothing when none is picked or the row has a start number.
    std::optional<RaceEvents::Replace> replace(const Race& race, int row, int column);

    // The file saved; empty when none.
    QString save(const Race& race);
    // The protocol file the user picks, read; nothing when none is picked.
    // Throws AppError when it cannot be read.
    std::optional<RaceEvents::NewProtocol> open(const Race& race);

    // Through the print dialog; where no printer is set up, as a PDF file if the user wants.
    void print(const Race& race, const QList<int>& columnWidths);
    void saveWebPage(const Race& race);
    void exportToWord(const Race& race);
    void exportToExcel(const Race& race);
    // Written to the documents folder and opened; placed as the race places equal totals.
    void writeResultList(const Race& race);
    void writeCertificates(const Race& race);
    // Waits for the file being made.
    void finishWork();

private:
    void printToPdf(const Race& race, const QList<int>& columnWidths);
    // `what` names the work in the status bar; `done` gets the file made, if any.
    void printOn(std::shared_ptr<QPrinter> printer, const QString& what, const Race& race,
                 const QList<int>& columnWidths, std::function<void(const QString&)> done);

    QWidget* m_window;
    LongWork* m_work;
    SettingsStore& m_settings;
    const Clock& m_clock;
    ConfirmDialog& m_confirm;
    StartNumberDialog* m_startNumberDialog;
    KeptFileDialog m_openDialog, m_saveDialog, m_webDialog, m_pdfDialog;
};
