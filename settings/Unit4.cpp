/*
 * Lets the user edit the barrier and colour settings held in the main window's store.
 * FormActivate() copies the store into the widgets when the dialog is shown, and until OK the
 * widgets alone hold the edits, the colours as the palettes of the three frames. Button1Click()
 * reads the widgets back, writes the store and then has the main window take over modes and
 * colours. The modes are stored as positions in their combo boxes, so the order of those items
 * must not change.
 */
#include "Unit4.h"

#include "ColorRef.h"
#include "SettingsStore.h"
#include "platform/ErrorBox.h"
#include "platform/FormBuilder.h"
#include "platform/ModemPort.h"
#include "timing/Unit1.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSerialPortInfo>

namespace {

QComboBox* box(QWidget* parent, const char* name, QRect geometry, const QStringList& items) {
    auto* b = new QComboBox(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(geometry);
    b->setEditable(true);
    // The box can be typed into, but Enter must not add the text as an item. Otherwise a word
    // typed below "Ein" and "Aus" would become item 2, and itemIndex() would return 2 for it
    // instead of -1.
    b->setInsertPolicy(QComboBox::NoInsert);
    b->addItems(items);
    return b;
}

QFrame* shape(QWidget* parent, const char* name, QRect geometry) {
    auto* s = new QFrame(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setGeometry(geometry);
    s->setFrameStyle(QFrame::Box | QFrame::Plain);
    // Without this the frame would not paint its Window colour, and setFill() would have no
    // visible effect.
    s->setAutoFillBackground(true);
    s->setCursor(Qt::PointingHandCursor);
    return s;
}

void setFill(QFrame* shape, const QColor& colour) {
    QPalette p = shape->palette();
    p.setColor(QPalette::Window, colour);
    shape->setPalette(p);
}

QColor fill(const QFrame* shape) { return shape->palette().color(QPalette::Window); }

// A typed text counts only when it is one of the items.
int itemIndex(const QComboBox* box) { return box->findText(box->currentText(), Qt::MatchExactly); }

} // namespace

TForm4::TForm4(TForm1* main, QWidget* parent) : QDialog(parent), m_main(main) {
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Einstellungen"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QFont font(QStringLiteral("MS Sans Serif"));
    // Pixels, not points: the widgets below sit at fixed pixel positions, so the text must not
    // grow with the screen's resolution.
    font.setPixelSize(11);
    setFont(font);
    setFixedSize(369, 166);

    GroupBox2 = new QGroupBox(QStringLiteral("Lichtschranken"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setGeometry(0, 0, 177, 121);
    Label7 = label(GroupBox2, "Label7", {44, 22}, QStringLiteral("Port:"));
    ComboBox1 = box(GroupBox2, "ComboBox1", {72, 16, 95, 21}, {});
    Label8 = label(GroupBox2, "Label8", {9, 46}, QStringLiteral("Algorithmus:"));
    Label9 = label(GroupBox2, "Label9", {48, 72}, QStringLiteral("4+6"));
    ComboBox2 = box(GroupBox2, "ComboBox2", {72, 64, 65, 21},
                    {QStringLiteral("Ein"), QStringLiteral("Aus")});
    Label10 = label(GroupBox2, "Label10", {48, 95}, QStringLiteral("7+8"));
    ComboBox3 = box(GroupBox2, "ComboBox3", {72, 88, 65, 21},
                    {QStringLiteral("Ein"), QStringLiteral("Aus")});

    GroupBox1 = new QGroupBox(QStringLiteral("Farben"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(184, 0, 185, 121);
    Label4 = label(GroupBox1, "Label4", {20, 32}, QStringLiteral("Display:"));
    // The frames are 25 high but placed 24 apart, so neighbours share one border row: this one
    // covers rows 24 to 48, and Shape1 starts at 48.
    Shape3 = shape(GroupBox1, "Shape3", {72, 24, 81, 25});
    Label1 = label(GroupBox1, "Label1", {32, 56}, QStringLiteral("Start:"));
    Shape1 = shape(GroupBox1, "Shape1", {72, 48, 81, 25});
    Label2 = label(GroupBox1, "Label2", {26, 80}, QStringLiteral("Stopp:"));
    Shape2 = shape(GroupBox1, "Shape2", {72, 72, 81, 25});
    for (QFrame* s : {Shape1, Shape2, Shape3})
        s->installEventFilter(this);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(40, 131, 75, 25);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Abbrechen"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(264, 131, 75, 25);
    // The store's calls can throw AppError, and Qt does not support exceptions leaving a slot,
    // hence the wrapper around the handlers.
    connect(Button1, &QPushButton::clicked, this, [this] { guarded([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { guarded([this] { Button2Click(); }); });

    ColorDialog1 = new QColorDialog(Qt::black, this);
    ColorDialog1->setObjectName(QStringLiteral("ColorDialog1"));
    ColorDialog1->setOption(QColorDialog::DontUseNativeDialog);
}

void TForm4::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    guarded([this] { FormActivate(); });
}

// QFrame has no clicked signal, so presses on the three colour frames are caught here. The press
// is still passed on to the base class.
bool TForm4::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == Shape1)
            guarded([this] { Shape1MouseDown(); });
        else if (watched == Shape2)
            guarded([this] { Shape2MouseDown(); });
        else if (watched == Shape3)
            guarded([this] { Shape3MouseDown(); });
    }
    return QDialog::eventFilter(watched, event);
}

void TForm4::FormActivate() {
    SettingsStore& store = m_main->registry();
    setFill(Shape1, fromColorRef(store.readInt(QStringLiteral("Color1"))));
    setFill(Shape2, fromColorRef(store.readInt(QStringLiteral("Color2"))));
    setFill(Shape3, fromColorRef(store.readInt(QStringLiteral("Color3"))));
    fillPortBox(store.readInt(QStringLiteral("COM")));
    // A stored number that is no position in the list, such as -1 or 5, selects nothing; the loop
    // below then empties the box.
    ComboBox2->setCurrentIndex(store.readInt(QStringLiteral("Kind")));
    ComboBox3->setCurrentIndex(store.readInt(QStringLiteral("Kind2")));
    for (QComboBox* b : {ComboBox1, ComboBox2, ComboBox3})
        if (b->currentIndex() < 0) // no item: an empty box, not the text typed last time
            b->setEditText(QString());
}

// "COM1" and "COM2", then every further port the system reports, by its name;
// a stored further port stays on the list while it is unplugged.
void TForm4::fillPortBox(int com) {
    const QString stored = m_main->registry().readString(QStringLiteral("ComName"));
    // The list is rebuilt at each showing, as ports come and go. This also drops the selection, so
    // it is set again at the end.
    ComboBox1->clear();
    ComboBox1->addItem(QStringLiteral("COM1"), serialPortLocation(QStringLiteral("COM1")));
    ComboBox1->addItem(QStringLiteral("COM2"), serialPortLocation(QStringLiteral("COM2")));
    // Ports are compared by location, not by name: one already listed as COM1 or COM2 is not added
    // twice.
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts())
        if (ComboBox1->findData(port.systemLocation()) < 0)
            ComboBox1->addItem(port.portName(), port.systemLocation());
    if (!stored.isEmpty() && ComboBox1->findData(stored) < 0)
        ComboBox1->addItem(QFileInfo(stored).fileName(), stored);
    // 2 means the port stored in ComName, wherever it is in today's list. With COM1, COM2, COM5,
    // COM7 and the location of COM7 stored, index 3 is selected. 0 and 1 are positions themselves;
    // other values select nothing.
    if (com == 2)
        ComboBox1->setCurrentIndex(stored.isEmpty() ? -1 : ComboBox1->findData(stored));
    else
        ComboBox1->setCurrentIndex(com == 0 || com == 1 ? com : -1);
}

// Waits until the colour dialog is closed. Cancelling leaves the frame's colour as it was.
void TForm4::pickColour(QFrame* shape) {
    if (ColorDialog1->exec() == QDialog::Accepted)
        setFill(shape, ColorDialog1->currentColor());
}

void TForm4::Shape1MouseDown() { pickColour(Shape1); }
void TForm4::Shape2MouseDown() { pickColour(Shape2); }
void TForm4::Shape3MouseDown() { pickColour(Shape3); }

void TForm4::Button1Click() {
    SettingsStore& store = m_main->registry();
    store.writeInt(QStringLiteral("Color1"), toColorRef(fill(Shape1)));
    store.writeInt(QStringLiteral("Color2"), toColorRef(fill(Shape2)));
    store.writeInt(QStringLiteral("Color3"), toColorRef(fill(Shape3)));
    // Positions from 2 up are all stored as 2, with the location in ComName: item 3 gives 2. Text
    // that matches no item gives -1, which loads as an empty box. ComName keeps its former value
    // unless a further port is chosen.
    const int port = itemIndex(ComboBox1);
    store.writeInt(QStringLiteral("COM"), port < 2 ? port : 2);
    if (port >= 2)
        store.writeString(QStringLiteral("ComName"), ComboBox1->itemData(port).toString());
    // The match is exact, including case: "Aus" gives 1, "aus" gives -1.
    const int startMode = itemIndex(ComboBox2);
    store.writeInt(QStringLiteral("Kind"), startMode);
    m_main->setStartMode(startMode);
    const int finishMode = itemIndex(ComboBox3);
    store.writeInt(QStringLiteral("Kind2"), finishMode);
    m_main->setFinishMode(finishMode);
    // Reads the colours back from the store, so it must follow the writes above. The port needs no
    // call here: OptionSBClick() opens it from the stored value once the dialog has closed.
    m_main->ApplySettings();
    accept();
}

void TForm4::Button2Click() { reject(); }
