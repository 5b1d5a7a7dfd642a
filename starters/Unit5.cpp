/*
 * Builds and runs a starter list dialog whose data live in the table inside StringGrid1: the
 * header in row 0, then the participants, and the entry row last. The button handlers find their
 * rows by these positions and run inside guarded(). "OK" hands the table over together with the
 * main window's own table and refills the main window's number box. Closing goes through done(),
 * which asks about saving unless the "OK" handler has cleared AskSaveOnClose.
 */
#include "Unit5.h"

#include "StarterFile.h"
#include "TakeOver.h"
#include "platform/AppError.h"
#include "platform/ErrorBox.h"
#include "platform/FormBuilder.h"
#include "platform/StringGrid.h"
#include "timing/Unit1.h"
#include "timing/Unit3.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace {

const QStringList kHeader = {QStringLiteral("StNr."), QStringLiteral("Name, Vorname"),
                             QStringLiteral("Klasse"), QStringLiteral("Verein")};

// Auto-default is switched off so that Enter presses Button1, the default button, and not
// whichever button was clicked last. Unless tabStop is set, the Tab key skips the button.
QPushButton* button(QWidget* parent, const char* name, QRect geometry, const QString& caption,
                    bool tabStop = false) {
    auto* b = make<QPushButton>(parent, name, geometry);
    b->setText(caption);
    b->setAutoDefault(false);
    if (!tabStop)
        b->setFocusPolicy(Qt::ClickFocus);
    return b;
}

QFileDialog* fileDialog(QWidget* parent, const char* name, QFileDialog::AcceptMode mode,
                        const QString& suffix, const QStringList& filters) {
    auto* d = new QFileDialog(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setAcceptMode(mode);
    // Saving must accept a name that does not exist yet; opening must not.
    d->setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                   : QFileDialog::ExistingFile);
    d->setDefaultSuffix(suffix);
    d->setNameFilters(filters);
    return d;
}

// An empty string means that nothing was chosen; callers test for it before they touch a file.
QString chosenFile(QFileDialog* dialog) {
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return QString();
    return dialog->selectedFiles().constFirst();
}

} // namespace

TForm5::TForm5(TForm1* main, TForm3* confirm, QWidget* parent)
    : QDialog(parent), m_main(main), m_confirm(confirm) {
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("Starterliste"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFont(arial(11));
    setFixedSize(692, 416);

    OpenBitBtn = button(this, "OpenBitBtn", {24, 8, 75, 25}, QString());
    OpenBitBtn->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    MaskEdit1 = make<QLineEdit>(this, "MaskEdit1", {136, 9, 33, 22});
    MaskEdit1->setInputMask(QStringLiteral("N"));
    MaskEdit1->setText(QStringLiteral("A"));
    MaskEdit1->setFocusPolicy(Qt::ClickFocus);
    MaskEdit1->setToolTip(QStringLiteral("Erste Spalte des Tabellenblatts"));
    MaskEdit2 = make<QLineEdit>(this, "MaskEdit2", {176, 9, 33, 22});
    MaskEdit2->setText(QStringLiteral("1"));
    MaskEdit2->setFocusPolicy(Qt::ClickFocus);
    MaskEdit2->setToolTip(QStringLiteral("Erste Zeile des Tabellenblatts"));
    BitBtn3 = button(this, "BitBtn3", {216, 8, 113, 25}, QStringLiteral("Import aus Excel"));

    Panel1 = make<QFrame>(this, "Panel1", {24, 48, 561, 73});
    Panel1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Panel1->setAutoFillBackground(true);
    Label1 = label(Panel1, "Label1", {13, 16}, QStringLiteral("Startnummer"));
    Edit1 = make<QLineEdit>(Panel1, "Edit1", {80, 8, 57, 22});
    Label2 = label(Panel1, "Label2", {163, 16}, QStringLiteral("Name, Vorname"));
    Edit2 = make<QLineEdit>(Panel1, "Edit2", {248, 8, 193, 22});
    Label3 = label(Panel1, "Label3", {40, 48}, QStringLiteral("Klasse"));
    MaskEdit3 = make<QLineEdit>(Panel1, "MaskEdit3", {80, 40, 57, 22});
    Label4 = label(Panel1, "Label4", {208, 48}, QStringLiteral("Verein"));
    Edit4 = make<QLineEdit>(Panel1, "Edit4", {248, 40, 193, 22});
    // The empty captions here and below are filled in by FormActivate().
    Button1 = button(Panel1, "Button1", {462, 41, 89, 25}, QString(), true);
    Button1->setDefault(true);

    Button7 = button(this, "Button7", {592, 91, 89, 25}, QString());
    Button2 = button(this, "Button2", {592, 124, 89, 25}, QString());
    Button4 = button(this, "Button4", {488, 124, 89, 25}, QStringLiteral("Speichern"));
    Button3 = button(this, "Button3", {488, 156, 89, 25}, QStringLiteral("OK"));

    // Four columns, and two rows for the header and the empty entry row, the smallest list the
    // handlers work with.
    StringGrid1 = new StringGrid(4, 2, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setGeometry(0, 192, 585, 217);
    StringGrid1->setFocusPolicy(Qt::ClickFocus);
    BitBtn1 = button(this, "BitBtn1", {623, 192, 33, 25}, QString());
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    BitBtn1->setToolTip(QStringLiteral("Nach oben"));
    BitBtn2 = button(this, "BitBtn2", {623, 224, 33, 25}, QString());
    BitBtn2->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    BitBtn2->setToolTip(QStringLiteral("Nach unten"));

    const QString stl = QStringLiteral("Start Liste (*.stl)");
    OpenDialog1 = fileDialog(this, "OpenDialog1", QFileDialog::AcceptOpen, QStringLiteral("stl"), {stl});
    SaveDialog1 = fileDialog(this, "SaveDialog1", QFileDialog::AcceptSave, QStringLiteral("stl"), {stl});
    OpenDialog2 = fileDialog(this, "OpenDialog2", QFileDialog::AcceptOpen, QStringLiteral("xls"),
                             {QStringLiteral("Excel (*.xls *.xlsx)"), QStringLiteral("Excel (*.xls)")});

    // Exceptions must not leave a Qt slot, so the click runs the handler within guarded(), and
    // handlers can throw to break off.
    const auto bind = [this](QPushButton* b, void (TForm5::*handler)()) {
        connect(b, &QPushButton::clicked, this,
                [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    };
    bind(OpenBitBtn, &TForm5::OpenBitBtnClick);
    bind(BitBtn3, &TForm5::Button6Click);
    bind(Button1, &TForm5::Button1Click);
    bind(Button7, &TForm5::Button7Click);
    bind(Button2, &TForm5::Button2Click);
    bind(Button4, &TForm5::Button4Click);
    bind(Button3, &TForm5::Button3Click);
    bind(BitBtn1, &TForm5::BitBtn1Click);
    bind(BitBtn2, &TForm5::BitBtn2Click);
}

void TForm5::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    guarded([this] { FormActivate(); });
}

void TForm5::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    guarded([this] { FormResize(); });
}

void TForm5::writeHeader() { StringGrid1->table().setRow(0, kHeader); }

void TForm5::FormActivate() {
    writeHeader();
    Button1->setText(QStringLiteral("Hinzufügen"));
    OpenBitBtn->setText(QStringLiteral("Öffnen"));
    Button7->setText(QStringLiteral("Satz löschen"));
    Button2->setText(QStringLiteral("Alles löschen"));
    QPalette p = Panel1->palette();
    p.setColor(QPalette::Window, QColor(241, 241, 241));
    Panel1->setPalette(p);
    // Arms the save question anew for each showing.
    AskSaveOnClose = true;
    Edit1->setFocus();
}

void TForm5::FormResize() {
    // For a grid 585 wide u is 96, and the columns get 47, 191, 142 and 191. The width of column 2
    // builds on that of column 0, which is why it is set last.
    const int u = StringGrid1->width() / 6 - 1;
    StringGrid1->setColWidth(0, u / 2 - 1);
    StringGrid1->setColWidth(1, 2 * u - 1);
    StringGrid1->setColWidth(3, 2 * u - 1);
    StringGrid1->setColWidth(2, u + StringGrid1->colWidth(0) - 1);
}

int TForm5::selectedRow() const { return StringGrid1->currentRow(); }

void TForm5::Button1Click() {
    StringTable& list = StringGrid1->table();
    // The last row is the entry row. Filling it and appending an empty one turns it into a
    // participant and keeps an entry row at the end.
    list.setRow(list.rows() - 1, {Edit1->text(), Edit2->text(), MaskEdit3->text(), Edit4->text()});
    list.appendRow();
    for (QLineEdit* e : {Edit1, Edit2, MaskEdit3, Edit4})
        e->clear();
    Edit1->setFocus(); // ready for the next participant
}

void TForm5::Button7Click() {
    StringTable& list = StringGrid1->table();
    const int r = selectedRow();
    // With two rows there is only the header and the entry row, and nothing to delete; with more,
    // the last row is still refused.
    if (list.rows() <= 2 || r >= list.rows() - 1)
        return;
    list.removeRow(r);
}

void TForm5::BitBtn1Click() {
    StringTable& list = StringGrid1->table();
    const int r = selectedRow();
    // Neither the first participant, which would change places with the header, nor the entry row
    // can move up.
    if (r <= 1 || r >= list.rows() - 1)
        return;
    list.swapRows(r, r - 1);
    // The selection goes along with the row, so repeated clicks keep moving the same participant.
    StringGrid1->setCurrentCell(StringGrid1->currentCol(), r - 1);
}

void TForm5::BitBtn2Click() {
    StringTable& list = StringGrid1->table();
    const int r = selectedRow();
    // Stops at the last participant: of five rows, row 3 would otherwise change places with the
    // entry row, row 4.
    if (r >= list.rows() - 2)
        return;
    list.swapRows(r, r + 1);
    StringGrid1->setCurrentCell(StringGrid1->currentCol(), r + 1);
}

void TForm5::Button2Click() {
    StringTable& list = StringGrid1->table();
    // One empty row rather than none, since Button1Click() needs an entry row to write into.
    list.setDataRows({QStringList()});
    writeHeader();
}

void TForm5::Button4Click() {
    const QString path = chosenFile(SaveDialog1);
    if (path.isEmpty())
        return;
    // Only the participants are written; text in the entry row stays out of the file. A failed
    // write throws, which done() relies on to keep the window open.
    saveStarterFile(path, participants(StringGrid1->table()));
}

void TForm5::OpenBitBtnClick() {
    Button2Click();
    const QString path = chosenFile(OpenDialog1);
    if (path.isEmpty())
        return;
    const StarterFileContent content = loadStarterFile(path);
    QList<QStringList> rows = content.rows;
    rows << QStringList(); // the entry row
    StringGrid1->table().setDataRows(rows);
    // Comes after the table is filled, so the complete records remain listed when the message is
    // raised.
    if (content.incomplete)
        throw AppError(QStringLiteral("Read beyond end of file: %1").arg(path));
}

void TForm5::askSave() {
    // 1 is the answer "Ja", the first button; any other result leads to saving.
    if (m_confirm->ask(QStringLiteral("Ja"), QStringLiteral("Nein"), 72,
                       QStringLiteral("  Daten gespeichert?"), TForm3::Question) != 1)
        Button4Click();
}

// Hands over first and asks about saving afterwards, so the main window already has the
// participants when a save fails and this window stays open.
void TForm5::Button3Click() {
    const StringTable& list = StringGrid1->table();
    takeOverStarters(list, m_main->StringGrid1->table());
    QComboBox* numbers = m_main->ComboBox2;
    // Emptied first, so numbers from an earlier "OK" do not remain. The items follow the list:
    // item 0 belongs to row 1.
    numbers->clear();
    for (const QStringList& row : participants(list))
        numbers->addItem(row.value(0));
    // Needed after filling, because a combo box selects its first item by itself when one is added
    // to an empty box.
    numbers->setCurrentIndex(-1); // no car picked yet
    askSave();
    // Has to come before accept(), which leads to done() and FormClose(), where the question would
    // be asked again.
    AskSaveOnClose = false;
    accept();
}

// Resets the flag whether or not it asked, so the skipped question after "OK" holds for one
// closing only. If askSave() throws, the flag is still true and the next attempt asks again.
void TForm5::FormClose() {
    if (AskSaveOnClose)
        askSave();
    AskSaveOnClose = true;
}

void TForm5::done(int result) {
    bool closing = false;
    // A failed save keeps the window open, so nothing typed is lost.
    guarded([&] {
        FormClose();
        // Reached only when FormClose() returns normally; after an exception closing stays false
        // and QDialog::done() is not called.
        closing = true;
    });
    if (closing)
        QDialog::done(result);
}
