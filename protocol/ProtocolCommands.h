#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QFileDialog;
class QWidget;
class StartNumberDialog;
class StringGrid;

// The commands on the protocol grid: totals and places, repairing rows
// without start number, the protocol text file, printing and the web page.
// Its dialogs belong to the window that shows the grid.
class ProtocolCommands {
public:
    ProtocolCommands(StringGrid* grid, QWidget* window);

    // "Berechnen" over the first `participants` data rows.
    void computePlaces(int participants);
    // "Ersetzen": copies the current cell of a row without start number into
    // every row of the start number picked from the first `participants`.
    struct Replacement {
        int row;
        int col;
        QString target;
    };
    std::optional<Replacement> replaceRowTime(int participants);
    // "Satz löschen": deletes the current row when it has no start number;
    // the row deleted.
    std::optional<int> deleteRow();

    // The file saved; empty when none.
    QString save();
    // The protocol file the user picks to open; empty when none.
    QString chooseFileToOpen();
    // Replaces the grid's rows by the file's.
    void load(const QString& path);
    // The start numbers of the rows that have one, in grid order.
    QStringList startNumbers() const;

    void print();
    void saveWebPage(const QString& title);

private:
    StringGrid* m_grid;
    StartNumberDialog* m_startNumberDialog;
    QFileDialog* m_openDialog;
    QFileDialog* m_saveDialog;
    QFileDialog* m_webDialog;
};
