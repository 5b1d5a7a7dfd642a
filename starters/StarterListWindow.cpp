/*
 * Runs the dialog in which participants are typed, ordered, loaded, imported and handed on. Its
 * state is the table behind the grid: row 0 is the header, the last row the entry row, and the
 * participants stand between, so the commands tell rows apart by position alone. Whatever replaces
 * the rows has to put an entry row last. Button commands run inside guarded() and may throw to
 * give up. Closing passes through done(), which asks about saving unless "OK" has asked already.
 */
#include "StarterListWindow.h"

#include "StarterFile.h"
#include "StarterImport.h"
#include "TakeOver.h"
#include "WorkbookReader.h"
#include "WorkbookReading.h"
#include "platform/AppError.h"
#include "platform/ConfirmDialog.h"
#include "platform/Convert.h"
#include "platform/ErrorBox.h"
#include "platform/FormBuilder.h"
#include "platform/StringGrid.h"
#include "platform/StringTable.h"
#include "protocol/ProtocolRow.h"
#include "settings/FileDialogs.h"
#include "settings/SettingsStore.h"

#include <QDate>
#include <QFileDialog>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>

namespace {

const QStringList kHeader = {QStringLiteral("StNr."), QStringLiteral("Name, Vorname"),
                             QStringLiteral("Klasse"), QStringLiteral("Verein")};

// Push buttons in a dialog are auto-default unless told otherwise, and Enter would then press the
// focused one instead of the default button. Without a tab stop a button takes the focus by a
// click only, so Tab passes it by.
QPushButton* button(QWidget* parent, QRect geometry, const QString& caption, bool tabStop = false) {
    auto* b = make<QPushButton>(parent, geometry);
    b->setText(caption);
    b->setAutoDefault(false);
    if (!tabStop)
        b->setFocusPolicy(Qt::ClickFocus);
    return b;
}

QString starterListFilter() {
    return QStringLiteral("Start Liste (*.stl)");
}

} // namespace

StarterListWindow::StarterListWindow(TakeOver takeOver, ConfirmDialog* confirm,
                                     SettingsStore& settings, QWidget* parent)
    : QDialog(parent)
    , m_takeOver(std::move(takeOver))
    , m_confirm(confirm)
    , m_settings(settings)
    , m_openDialog(this, QStringLiteral("OpenDialog1"), QFileDialog::AcceptOpen,
                   QFileDialog::ExistingFile, QStringLiteral("stl"), {starterListFilter()})
    , m_saveDialog(this, QStringLiteral("SaveDialog1"), QFileDialog::AcceptSave,
                   QFileDialog::AnyFile, QStringLiteral("stl"), {starterListFilter()})
    , m_importDialog(this, QStringLiteral("OpenDialog2"), QFileDialog::AcceptOpen,
                     QFileDialog::ExistingFile, QStringLiteral("xls"),
                     {QStringLiteral("Excel (*.xls *.xlsx)"), QStringLiteral("Excel (*.xls)")})
    , m_reading(new WorkbookReading(this)) {
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("Starterliste"));
    setWindowFlags(fixedDialogFrame(true));
    setFont(interfaceFont(11));
    setFixedSize(692, 416);
    // The builders come first: wireButtons() needs every button and writeHeader() needs m_list.
    buildImportBar();
    buildEntryPanel();
    buildList();
    wireButtons();
    writeHeader();
}

// The file and workbook import above the list.
void StarterListWindow::buildImportBar() {
    m_openButton = button(this, {24, 8, 75, 25}, QString());
    m_openButton->setObjectName(QStringLiteral("OpenBitBtn"));
    m_openButton->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    m_importColumn = make<QLineEdit>(this, {136, 9, 33, 22});
    m_importColumn->setObjectName(QStringLiteral("MaskEdit1"));
    m_importColumn->setAccessibleName(QStringLiteral("Erste Spalte des Tabellenblatts"));
    // The mask lets one letter or digit through; a digit is turned down later, when the import
    // works out its first column.
    m_importColumn->setInputMask(QStringLiteral("N"));
    m_importColumn->setText(QStringLiteral("A"));
    m_importColumn->setFocusPolicy(Qt::ClickFocus);
    m_importColumn->setToolTip(QStringLiteral("Erste Spalte des Tabellenblatts"));
    m_importRow = make<QLineEdit>(this, {176, 9, 33, 22});
    m_importRow->setObjectName(QStringLiteral("MaskEdit2"));
    m_importRow->setAccessibleName(QStringLiteral("Erste Zeile des Tabellenblatts"));
    m_importRow->setText(QStringLiteral("1"));
    m_importRow->setFocusPolicy(Qt::ClickFocus);
    m_importRow->setToolTip(QStringLiteral("Erste Zeile des Tabellenblatts"));
    m_importButton = button(this, {216, 8, 113, 25}, QStringLiteral("Import aus Excel"));
    m_importButton->setObjectName(QStringLiteral("BitBtn3"));
    m_importStatus = make<QLabel>(this, {340, 12, 344, 20});
    m_importStatus->setObjectName(QStringLiteral("ImportStatus"));
}

// One participant typed in, and "Hinzufügen".
void StarterListWindow::buildEntryPanel() {
    m_entryPanel = make<QFrame>(this, {24, 48, 561, 73});
    m_entryPanel->setObjectName(QStringLiteral("Panel1"));
    m_entryPanel->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_entryPanel->setAutoFillBackground(true);
    label(m_entryPanel, {13, 16}, QStringLiteral("Startnummer"))
        ->setObjectName(QStringLiteral("Label1"));
    m_startNoEdit = make<QLineEdit>(m_entryPanel, {80, 8, 57, 22});
    m_startNoEdit->setObjectName(QStringLiteral("Edit1"));
    m_startNoEdit->setAccessibleName(QStringLiteral("Startnummer"));
    label(m_entryPanel, {163, 16}, QStringLiteral("Name, Vorname"))
        ->setObjectName(QStringLiteral("Label2"));
    m_nameEdit = make<QLineEdit>(m_entryPanel, {248, 8, 193, 22});
    m_nameEdit->setObjectName(QStringLiteral("Edit2"));
    m_nameEdit->setAccessibleName(QStringLiteral("Name, Vorname"));
    label(m_entryPanel, {40, 48}, QStringLiteral("Klasse"))
        ->setObjectName(QStringLiteral("Label3"));
    m_classEdit = make<QLineEdit>(m_entryPanel, {80, 40, 57, 22});
    m_classEdit->setObjectName(QStringLiteral("MaskEdit3"));
    m_classEdit->setAccessibleName(QStringLiteral("Klasse"));
    label(m_entryPanel, {208, 48}, QStringLiteral("Verein"))
        ->setObjectName(QStringLiteral("Label4"));
    m_clubEdit = make<QLineEdit>(m_entryPanel, {248, 40, 193, 22});
    m_clubEdit->setObjectName(QStringLiteral("Edit4"));
    m_clubEdit->setAccessibleName(QStringLiteral("Verein"));
    // Captions left empty here and in the other builders are set by activate().
    m_addButton = button(m_entryPanel, {462, 41, 89, 25}, QString(), true);
    m_addButton->setObjectName(QStringLiteral("Button1"));
    // Enter in a line edit presses this button, so participants can be typed one after another
    // without the mouse.
    m_addButton->setDefault(true);
}

void StarterListWindow::buildList() {
    m_deleteRowButton = button(this, {592, 91, 89, 25}, QString());
    m_deleteRowButton->setObjectName(QStringLiteral("Button7"));
    m_clearButton = button(this, {592, 124, 89, 25}, QString());
    m_clearButton->setObjectName(QStringLiteral("Button2"));
    m_saveButton = button(this, {488, 124, 89, 25}, QStringLiteral("Speichern"));
    m_saveButton->setObjectName(QStringLiteral("Button4"));
    m_okButton = button(this, {488, 156, 89, 25}, QStringLiteral("OK"));
    m_okButton->setObjectName(QStringLiteral("Button3"));

    // Two rows are the least the list may have: the header and an empty entry row. The commands
    // take rows() - 1 for the entry row without checking.
    m_list = new StringTable(4, 2, this);
    m_grid = new StringGrid(m_list, this);
    m_grid->setObjectName(QStringLiteral("StringGrid1"));
    m_grid->setAccessibleName(QStringLiteral("Starterliste"));
    m_grid->setGeometry(0, 192, 585, 217);
    m_grid->setFocusPolicy(Qt::ClickFocus);
    m_upButton = button(this, {623, 192, 33, 25}, QString());
    m_upButton->setObjectName(QStringLiteral("BitBtn1"));
    m_upButton->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    m_upButton->setToolTip(QStringLiteral("Nach oben"));
    m_upButton->setAccessibleName(QStringLiteral("Nach oben"));
    m_downButton = button(this, {623, 224, 33, 25}, QString());
    m_downButton->setObjectName(QStringLiteral("BitBtn2"));
    m_downButton->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    m_downButton->setToolTip(QStringLiteral("Nach unten"));
    m_downButton->setAccessibleName(QStringLiteral("Nach unten"));
}

void StarterListWindow::wireButtons() {
    // Qt does not support exceptions that leave a slot, so each command is called within
    // guarded(). A new button should be connected through this helper as well.
    const auto bind = [this](QPushButton* b, void (StarterListWindow::*handler)()) {
        connect(b, &QPushButton::clicked, this,
                [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    };
    bind(m_openButton, &StarterListWindow::openFile);
    bind(m_importButton, &StarterListWindow::importWorkbook);
    bind(m_addButton, &StarterListWindow::addParticipant);
    bind(m_deleteRowButton, &StarterListWindow::deleteRow);
    bind(m_clearButton, &StarterListWindow::clearList);
    bind(m_saveButton, &StarterListWindow::save);
    bind(m_okButton, &StarterListWindow::takeOver);
    bind(m_upButton, &StarterListWindow::moveUp);
    bind(m_downButton, &StarterListWindow::moveDown);
}

void StarterListWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    guarded([this] { activate(); });
}

void StarterListWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    guarded([this] { fitColumns(); });
}

void StarterListWindow::writeHeader() {
    m_list->setRow(0, kHeader);
}

void StarterListWindow::activate() {
    writeHeader();
    m_addButton->setText(QStringLiteral("Hinzufügen"));
    m_openButton->setText(QStringLiteral("Öffnen"));
    m_deleteRowButton->setText(QStringLiteral("Satz löschen"));
    m_clearButton->setText(QStringLiteral("Alles löschen"));
    QPalette p = m_entryPanel->palette();
    p.setColor(QPalette::Window, QColor(241, 241, 241));
    m_entryPanel->setPalette(p);
    // Each showing starts with the save question armed, however the last one ended.
    m_askSaveOnClose = true;
    m_startNoEdit->setFocus();
}

void StarterListWindow::fitColumns() {
    // The width is shared out in sixths: half a one for the number, two each for name and club,
    // one and a half for the class. At 585 pixels u is 96, which gives 47, 191, 191 and 142,
    // leaving 14 over. Column 2 is worked out from the width of column 0, so that one must be set
    // before it.
    const int u = m_grid->width() / 6 - 1;
    m_grid->setColWidth(0, u / 2 - 1);
    m_grid->setColWidth(1, 2 * u - 1);
    m_grid->setColWidth(3, 2 * u - 1);
    m_grid->setColWidth(2, u + m_grid->colWidth(0) - 1);
}

int StarterListWindow::selectedRow() const {
    return m_grid->currentRow();
}

// Fills the entry row, which becomes a participant once appendRow() has put a new last row below
// it. The start number stays text until saving, when starterFileBytes() converts it and throws if
// it is no whole number.
void StarterListWindow::addParticipant() {
    StringTable& list = *m_list;
    list.setRow(list.rows() - 1, {m_startNoEdit->text(), m_nameEdit->text(), m_classEdit->text(),
                                  m_clubEdit->text()});
    list.appendRow();
    for (QLineEdit* e : {m_startNoEdit, m_nameEdit, m_classEdit, m_clubEdit})
        e->clear();
    m_startNoEdit->setFocus(); // ready for the next participant
}

void StarterListWindow::deleteRow() {
    StringTable& list = *m_list;
    const int r = selectedRow();
    // The first test keeps header and entry row when there are no participants, the second spares
    // the entry row: of four rows, row 3 stays.
    if (list.rows() <= 2 || r >= list.rows() - 1)
        return;
    list.removeRow(r);
}

void StarterListWindow::moveUp() {
    StringTable& list = *m_list;
    const int r = selectedRow();
    // Row 1 has only the header above it, and the entry row must stay last. The selection follows
    // the moved row, so further clicks carry the same participant on.
    if (r <= 1 || r >= list.rows() - 1)
        return;
    list.swapRows(r, r - 1);
    m_grid->setCurrentCell(m_grid->currentCol(), r - 1);
}

void StarterListWindow::moveDown() {
    StringTable& list = *m_list;
    const int r = selectedRow();
    // rows() - 2 is the last participant, which must not change places with the entry row: of five
    // rows, row 3 cannot go down.
    if (r >= list.rows() - 2)
        return;
    list.swapRows(r, r + 1);
    m_grid->setCurrentCell(m_grid->currentCol(), r + 1);
}

void StarterListWindow::clearList() {
    // The single empty row is the entry row, needed even without participants because
    // addParticipant() writes into whatever row is last.
    m_list->setDataRows({QStringList()});
    writeHeader();
    m_importStatus->clear(); // it spoke of the rows now gone
}

void StarterListWindow::save() {
    const QString path =
        chooseFile(m_saveDialog.get(), m_settings,
                   proposedFileName(QStringLiteral("Starterliste"), QStringLiteral("stl"),
                                    m_settings.title(), QDate::currentDate()));
    // Cancelling returns normally, unlike a failed write, which throws; so a cancelled save does
    // not keep done() from closing the window.
    if (path.isEmpty())
        return;
    // Text still standing in the entry row is not part of the file.
    const QList<QStringList> rows = participants(*m_list);
    saveStarterFile(path, rows);
    // Cut or unstorable texts do not stop the save; they are reported once the file is written.
    if (const QString lost = starterFileLosses(rows); !lost.isEmpty())
        showNote(lost, QStringLiteral("LostTexts"));
}

// The list is replaced only by a file chosen and read: cancelling, or a
// file that cannot be read, leaves what was typed.
void StarterListWindow::openFile() {
    const QString path = chooseFile(m_openDialog.get(), m_settings);
    if (path.isEmpty())
        return;
    const StarterFileContent content = loadStarterFile(path);
    clearList();
    QList<QStringList> rows = content.rows;
    rows << QStringList(); // the entry row
    m_list->setDataRows(rows);
    // Thrown only after the rows are in the list, so the whole records stay and the exception just
    // carries the message out.
    if (content.incomplete)
        throw AppError(
            QStringLiteral(
                "Die Datei endet mitten in einem Eintrag; die ganzen Einträge wurden gelesen: %1")
                .arg(path));
}

void StarterListWindow::importWorkbook() {
    const QString path = chooseFile(m_importDialog.get(), m_settings);
    if (path.isEmpty())
        return;
    const QString typed = m_importColumn->text();
    // An empty field gives the null character, which is no column: importWindow() then falls back
    // to the whole sheet, and importStarters() throws before m_list is touched.
    const QChar column = typed.isEmpty() ? QChar() : typed.front();
    const int row = strToInt(m_importRow->text());
    // Read beside the window; "Abbrechen" leaves the list as it was.
    const std::optional<SheetText> read = m_reading->read(path, importWindow(column, row));
    if (!read)
        return;
    const SheetText& sheet = *read;
    // The import fills a table of its own, so an exception halfway or a cancelled question leaves
    // m_list unchanged.
    StringTable imported(m_list->cols(), 2);
    const ImportEnd end = importStarters(sheet, column, row, imported);
    const auto rows = importedList(imported);
    if (!rows)
        return;
    // clearList() also blanks the status label, so the summary has to be set after it. No empty
    // row is added to the imported ones: the row that ended the import, the one without a club, is
    // last and becomes the entry row.
    clearList();
    m_list->setDataRows(*rows);
    m_importStatus->setText(importSummary(end));
    if (!sheet.note().isEmpty())
        showNote(sheet.note(), QStringLiteral("SheetNote"));
}

// What the operator should know of the file just made or read; this window
// has no status bar, and the file was asked for.
void StarterListWindow::showNote(const QString& text, const QString& name) {
    // The notes come without a full stop, so it is added here.
    QMessageBox box(QMessageBox::Information, windowTitle(), text + QLatin1Char('.'),
                    QMessageBox::Ok, this);
    box.setObjectName(name);
    box.exec();
}

// Participants typed or opened before are replaced only when the operator says so.
std::optional<QList<QStringList>> StarterListWindow::importedList(const StringTable& imported) {
    // Unlike participants(), this takes the last row too, the one that ended the import, so that
    // the result brings its own entry row.
    const QList<QStringList> read = imported.dataRows(1, imported.rows() - 1);
    const QList<QStringList> listed = listedRows(*m_list);
    if (listed.isEmpty())
        return read;
    // The ending row counts if it holds any text: after 12 participants and a row with a name but
    // no club, the question says 13 while the import summary says 12.
    const qsizetype found = listedRows(imported).size();
    const QString question =
        QStringLiteral("Die Arbeitsmappe hat %1 Teilnehmer, die Starterliste schon %2: "
                       "ersetzen oder anhängen?")
            .arg(found == 0 ? QStringLiteral("keine") : QString::number(found))
            .arg(listed.size());
    // Appending loses nothing, so Enter appends.
    switch (m_confirm->ask(QStringLiteral("Ersetzen"), QStringLiteral("Anhängen"), 72, question,
                           ConfirmDialog::Question, true)) {
    case 1:
        return read;
    case 2:
        // listedRows() leaves out an empty entry row and keeps a filled one, which thus becomes an
        // ordinary row; the last row read is the new entry row.
        return listed + read;
    default: // closed: the import is cancelled
        return std::nullopt;
    }
}

QList<QStringList> participantsOf(const QList<ProtocolRow>& protocol) {
    QList<QStringList> participants;
    // A row is dropped only if it is unassigned and nameless; an unassigned row with a name stays.
    for (const ProtocolRow& row : protocol)
        if (!row.isUnassigned() || !row.name.isEmpty())
            participants << QStringList{row.startNumber, row.name, row.raceClass, row.club};
    return participants;
}

void StarterListWindow::showParticipants(const QList<QStringList>& participants) {
    clearList();
    m_list->setDataRows(participants + QList<QStringList>{QStringList()}); // the entry row last
}

// An exception from save() passes through here, and both callers rely on that: it stops them
// before the window closes.
void StarterListWindow::askSave() {
    if (!m_confirm->yes(72, QStringLiteral("  Daten gespeichert?")))
        save();
}

// The list is handed over before the save question, so a save that fails keeps the window open
// although the receiver has already had the list.
void StarterListWindow::takeOver() {
    const QList<QStringList> kept = m_takeOver(*m_list);
    // Shown as the protocol has them, so that the next "OK" keeps them without asking again.
    if (!kept.isEmpty())
        m_list->setDataRows(participants(*m_list) + kept +
                            QList<QStringList>{m_list->row(m_list->rows() - 1)});
    askSave();
    // Must be cleared before accept(), which ends in done() and would ask a second time.
    m_askSaveOnClose = false;
    accept();
}

void StarterListWindow::done(int result) {
    bool closing = false;
    // A failed save keeps the window open, so nothing typed is lost.
    guarded([&] {
        if (m_askSaveOnClose)
            askSave();
        m_askSaveOnClose = true;
        // Set as the last step, so it stays false when anything before it throws.
        closing = true;
    });
    if (closing)
        QDialog::done(result);
}
