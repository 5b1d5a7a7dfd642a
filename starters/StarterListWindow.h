#pragma once

#include "platform/KeptFileDialog.h"

#include <QDialog>
#include <functional>
#include <optional>

class ConfirmDialog;
struct ProtocolRow;
class SettingsStore;
class QFileDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class StringGrid;
class StringTable;
class WorkbookReading;

// The starter list: participants typed in, reordered, saved, opened or
// imported, and handed to the protocol with "OK". The list stays in memory
// from one showing to the next.
class StarterListWindow : public QDialog {
    Q_OBJECT
public:
    // `takeOver` receives the list when the user confirms it with "OK", and
    // returns the participants the protocol kept that the list left out.
    using TakeOver = std::function<QList<QStringList>(const StringTable& list)>;

    StarterListWindow(TakeOver takeOver, ConfirmDialog* confirm, SettingsStore& settings,
                      QWidget* parent = nullptr);

    // The window's commands, one per button.
    void addParticipant();
    void deleteRow();
    void clearList();
    void moveUp();
    void moveDown();
    void save();
    void openFile();
    void importWorkbook();
    void takeOver();

    void done(int result) override;
    // The list replaced by the protocol's participants (participantsOf), so
    // that "OK" starts from what the protocol holds.
    void showParticipants(const QList<QStringList>& participants);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showNote(const QString& text, const QString& name);
    void buildImportBar();
    void buildEntryPanel();
    void buildList();
    void wireButtons();
    void activate();
    void fitColumns();
    void writeHeader();
    int selectedRow() const;
    // Asks "  Daten gespeichert?" and saves unless the answer is "Ja".
    void askSave();
    // The rows read from a workbook: in place of the list's, below them, or
    // none when the operator closes the question.
    std::optional<QList<QStringList>> importedList(const StringTable& imported);

    TakeOver m_takeOver;
    ConfirmDialog* m_confirm;
    SettingsStore& m_settings;
    QPushButton* m_openButton;
    QLineEdit* m_importColumn;
    QLineEdit* m_importRow;
    QPushButton* m_importButton;
    QLabel* m_importStatus; // what the last import read, and why it ended
    QFrame* m_entryPanel;
    QLineEdit* m_startNoEdit;
    QLineEdit* m_nameEdit;
    QLineEdit* m_classEdit;
    QLineEdit* m_clubEdit;
    QPushButton* m_addButton;
    QPushButton* m_deleteRowButton;
    QPushButton* m_clearButton;
    QPushButton* m_saveButton;
    QPushButton* m_okButton;
    StringTable* m_list;
    StringGrid* m_grid;
    QPushButton* m_upButton;
    QPushButton* m_downButton;
    KeptFileDialog m_openDialog, m_saveDialog, m_importDialog;
    WorkbookReading* m_reading;
    bool m_askSaveOnClose = true;
};

// A protocol's participants as the starter list shows them: start number,
// name, class and club of every row that is not an empty, unassigned one.
QList<QStringList> participantsOf(const QList<ProtocolRow>& protocol);
