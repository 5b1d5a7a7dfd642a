/*
 * Builds the settings dialog, shows the stored values in it and writes them back on "OK". The
 * constructor lays out the fields once; a show event then runs load(), which fills them from the
 * SettingsStore, and the "OK" button runs save(). Between the two the widgets alone hold what the
 * user has chosen: colours sit in the palettes of the swatches, the port and the modes in
 * positions of combo boxes. The order of the items is therefore part of how values are stored. The
 * publishing fields are left to PublishBox, from which save() fetches the settings and a typed
 * secret.
 */
#include "SettingsDialog.h"

#include "ColorRef.h"
#include "PublishBox.h"
#include "SettingsStore.h"
#include "platform/ErrorBox.h"
#include "platform/FormBuilder.h"
#include "platform/ModemPort.h"
#include "publish/SecretStore.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>

namespace {

// NoInsert keeps typed text off the list, so the positions, which save() turns into stored values,
// cannot shift.
QComboBox* box(QWidget* parent, QRect geometry, const QStringList& items) {
    auto* b = make<QComboBox>(parent, geometry);
    b->setEditable(true);
    b->setInsertPolicy(QComboBox::NoInsert);
    b->addItems(items);
    return b;
}

// A frame that stands for one colour. The colour shows because autoFillBackground paints the
// palette's Window role, the one setFill() and fill() use.
QFrame* swatch(QWidget* parent, QRect geometry) {
    auto* s = make<QFrame>(parent, geometry);
    s->setFrameStyle(QFrame::Box | QFrame::Plain);
    s->setAutoFillBackground(true);
    s->setCursor(Qt::PointingHandCursor);
    return s;
}

// The palette is the only place where a chosen colour waits for save(); another role here needs
// the same change in fill().
void setFill(QFrame* swatch, const QColor& colour) {
    QPalette p = swatch->palette();
    p.setColor(QPalette::Window, colour);
    swatch->setPalette(p);
}

QColor fill(const QFrame* swatch) {
    return swatch->palette().color(QPalette::Window);
}

// A typed text counts only when it is one of the items.
int itemIndex(const QComboBox* box) {
    // currentIndex() would not do: in an editable box it can still name the item picked earlier
    // while other text has been typed over it. Text that matches no item gives -1.
    return box->findText(box->currentText(), Qt::MatchExactly);
}

} // namespace

// The build methods set the widget pointers that load(), save() and eventFilter() use without a
// check, so they have to run before the dialog is shown.
SettingsDialog::SettingsDialog(SettingsStore& store, SecretStore& secrets,
                               std::function<void()> saved, QWidget* parent)
    : QDialog(parent)
    , m_store(store)
    , m_secrets(secrets)
    , m_saved(std::move(saved)) {
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Einstellungen"));
    setWindowFlags(fixedDialogFrame(true));
    setFont(interfaceFont(11));
    setFixedSize(369, 504);
    buildBarrierBox();
    buildColourBox();
    buildOutputFields();
}

void SettingsDialog::buildBarrierBox() {
    auto* barriers = new QGroupBox(QStringLiteral("Lichtschranken"), this);
    barriers->setObjectName(QStringLiteral("GroupBox2"));
    barriers->setGeometry(0, 0, 177, 121);
    label(barriers, {44, 22}, QStringLiteral("Port:"))->setObjectName(QStringLiteral("Label7"));
    // Left without items here: fillPortBox() lists the ports anew at each load, since they come
    // and go.
    m_portBox = box(barriers, {72, 16, 95, 21}, {});
    m_portBox->setObjectName(QStringLiteral("ComboBox1"));
    m_portBox->setAccessibleName(QStringLiteral("Port"));
    label(barriers, {9, 46}, QStringLiteral("Algorithmus:"))
        ->setObjectName(QStringLiteral("Label8"));
    label(barriers, {48, 72}, QStringLiteral("4+6"))->setObjectName(QStringLiteral("Label9"));
    // save() stores the position in this list: "Ein" is 0, "Aus" is 1, any other text -1. Another
    // order would change what values already stored mean; the same holds for the finish barrier
    // below.
    m_startModeBox =
        box(barriers, {72, 64, 65, 21}, {QStringLiteral("Ein"), QStringLiteral("Aus")});
    m_startModeBox->setObjectName(QStringLiteral("ComboBox2"));
    m_startModeBox->setAccessibleName(QStringLiteral("Algorithmus Startschranke (4+6)"));
    label(barriers, {48, 95}, QStringLiteral("7+8"))->setObjectName(QStringLiteral("Label10"));
    m_finishModeBox =
        box(barriers, {72, 88, 65, 21}, {QStringLiteral("Ein"), QStringLiteral("Aus")});
    m_finishModeBox->setObjectName(QStringLiteral("ComboBox3"));
    m_finishModeBox->setAccessibleName(QStringLiteral("Algorithmus Zielschranke (7+8)"));
}

void SettingsDialog::buildColourBox() {
    auto* colours = new QGroupBox(QStringLiteral("Farben"), this);
    colours->setObjectName(QStringLiteral("GroupBox1"));
    colours->setGeometry(184, 0, 185, 121);
    label(colours, {20, 32}, QStringLiteral("Display:"))->setObjectName(QStringLiteral("Label4"));
    m_displayColour = swatch(colours, {72, 24, 81, 25});
    m_displayColour->setObjectName(QStringLiteral("Shape3"));
    m_displayColour->setAccessibleName(QStringLiteral("Farbe des Displays"));
    label(colours, {32, 56}, QStringLiteral("Start:"))->setObjectName(QStringLiteral("Label1"));
    m_startColour = swatch(colours, {72, 48, 81, 25});
    m_startColour->setObjectName(QStringLiteral("Shape1"));
    m_startColour->setAccessibleName(QStringLiteral("Farbe der laufenden Zeit"));
    label(colours, {26, 80}, QStringLiteral("Stopp:"))->setObjectName(QStringLiteral("Label2"));
    m_stopColour = swatch(colours, {72, 72, 81, 25});
    m_stopColour->setObjectName(QStringLiteral("Shape2"));
    m_stopColour->setAccessibleName(QStringLiteral("Farbe der letzten Zeit"));
    // QFrame has no clicked signal, so the dialog watches the events of the swatches and
    // eventFilter() opens the colour choice.
    for (QFrame* s : {m_startColour, m_stopColour, m_displayColour})
        s->installEventFilter(this);
}

// The live results' port, the rule for ties, and the dialog's buttons.
void SettingsDialog::buildOutputFields() {
    label(this, {8, 133}, QStringLiteral("Live-Ergebnisse im Netz, Port (0 = aus):"))
        ->setObjectName(QStringLiteral("LivePortLabel"));
    m_livePortBox = make<QSpinBox>(this, {256, 128, 81, 21});
    m_livePortBox->setObjectName(QStringLiteral("LivePortEdit"));
    m_livePortBox->setAccessibleName(QStringLiteral("Live-Ergebnisse, Port"));
    m_livePortBox->setRange(0, 65535);
    // Shown in place of the lowest value of the range, so 0 reads "aus".
    m_livePortBox->setSpecialValueText(QStringLiteral("aus"));

    label(this, {8, 159}, QStringLiteral("Gleichstand:"))
        ->setObjectName(QStringLiteral("TiesLabel"));
    m_tiesBox = make<QComboBox>(this, {216, 154, 121, 21});
    m_tiesBox->setObjectName(QStringLiteral("TiesBox"));
    m_tiesBox->setAccessibleName(QStringLiteral("Gleichstand"));
    // load() and save() count on the shared place being item 1.
    m_tiesBox->addItems({QStringLiteral("nach Reihenfolge"), QStringLiteral("gleicher Platz")});

    m_severalCarsBox = make<QCheckBox>(this, {8, 182, 350, 19});
    m_severalCarsBox->setObjectName(QStringLiteral("SeveralCarsBox"));
    m_severalCarsBox->setText(QStringLiteral("Mehrere Fahrzeuge auf der Strecke"));
    m_run2OrderBox = make<QCheckBox>(this, {24, 203, 340, 19});
    m_run2OrderBox->setObjectName(QStringLiteral("Run2OrderBox"));
    m_run2OrderBox->setText(QStringLiteral("Lauf2 in umgekehrter Reihenfolge von Lauf1"));
    // toggled is sent only when the state changes, so load() sets the enabled state itself as
    // well.
    connect(m_severalCarsBox, &QCheckBox::toggled, m_run2OrderBox, &QWidget::setEnabled);

    m_publish = new PublishBox(m_secrets, this);
    m_publish->setGeometry(0, 228, 369, 230);

    auto* ok = make<QPushButton>(this, {40, 469, 75, 25});
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setText(QStringLiteral("OK"));
    ok->setDefault(true);
    auto* cancel = make<QPushButton>(this, {264, 469, 75, 25});
    cancel->setObjectName(QStringLiteral("Button2"));
    cancel->setText(QStringLiteral("Abbrechen"));
    // Qt does not support exceptions leaving a slot or an event handler, and the store's setters
    // throw AppError; hence guarded() here, as around load() and pickColour().
    connect(ok, &QPushButton::clicked, this, [this] { guarded([this] { save(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Loading at each showing, not in the constructor, replaces what a cancelled round left in the
// fields.
void SettingsDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    guarded([this] { load(); });
}

bool SettingsDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        for (QFrame* s : {m_startColour, m_stopColour, m_displayColour})
            if (watched == s)
                guarded([this, s] { pickColour(s); });
    }
    // The press is not swallowed: once the colour choice is over, the base class decides about the
    // event as usual.
    return QDialog::eventFilter(watched, event);
}

// The store throws for a colour, port or mode that is missing or no 32-bit number, so
// ensureDefaults() must have run before. After such an exception the fields further down keep
// their former content.
void SettingsDialog::load() {
    setFill(m_startColour, m_store.runningColour());
    setFill(m_stopColour, m_store.lastTimeColour());
    setFill(m_displayColour, m_store.displayColour());
    fillPortBox(m_store.port());
    // A stored position outside the list, say 5, selects nothing and gives index -1; the loop at
    // the end then clears the text.
    m_startModeBox->setCurrentIndex(m_store.startMode());
    m_finishModeBox->setCurrentIndex(m_store.finishMode());
    m_livePortBox->setValue(m_store.livePort());
    m_tiesBox->setCurrentIndex(m_store.ties() == TieRule::SharedPlace ? 1 : 0);
    m_severalCarsBox->setChecked(m_store.severalCars());
    m_run2OrderBox->setChecked(m_store.startOrder() == StartOrder::Run2ReversedRun1);
    // Needed when setChecked() changed nothing and so sent no toggled signal.
    m_run2OrderBox->setEnabled(m_severalCarsBox->isChecked());
    m_publish->load(m_store.publishSettings());
    for (QComboBox* b : {m_portBox, m_startModeBox, m_finishModeBox})
        if (b->currentIndex() < 0) // no item: an empty box, not the text typed last time
            b->setEditText(QString());
}

// "COM1" and "COM2", then every further port the system reports, by its name;
// a stored further port stays on the list while it is unplugged.
void SettingsDialog::fillPortBox(int com) {
    const QString stored = m_store.portName();
    m_portBox->clear();
    // These two must stay items 0 and 1, because the stored ports 0 and 1 are used as positions.
    // The item data holds the location, which is what gets stored for a further port.
    m_portBox->addItem(QStringLiteral("COM1"), serialPortLocation(QStringLiteral("COM1")));
    m_portBox->addItem(QStringLiteral("COM2"), serialPortLocation(QStringLiteral("COM2")));
    // The system may report COM1 or COM2 too; the lookup by location keeps a port from being
    // listed twice.
    for (const SerialPortEntry& port : availableSerialPorts())
        if (m_portBox->findData(port.location) < 0)
            m_portBox->addItem(port.name, port.location);
    // Only the last part of the location is shown: "/dev/ttyUSB0" is listed as "ttyUSB0".
    if (!stored.isEmpty() && m_portBox->findData(stored) < 0)
        m_portBox->addItem(QFileInfo(stored).fileName(), stored);
    // 2 stands for the port stored by name, whose position can differ at each load and is looked
    // up. Without a name, or with a value outside 0 to 2, nothing is selected.
    if (com == 2)
        m_portBox->setCurrentIndex(stored.isEmpty() ? -1 : m_portBox->findData(stored));
    else
        m_portBox->setCurrentIndex(com == 0 || com == 1 ? com : -1);
}

// Changes the swatch alone, and only when the choice is accepted; the store follows in save().
void SettingsDialog::pickColour(QFrame* swatch) {
    if (!m_colourDialog) { // made once a colour is first chosen, then kept
        m_colourDialog = new QColorDialog(Qt::black, this);
        m_colourDialog->setObjectName(QStringLiteral("ColorDialog1"));
        m_colourDialog->setOption(QColorDialog::DontUseNativeDialog);
    }
    if (m_colourDialog->exec() == QDialog::Accepted)
        setFill(swatch, m_colourDialog->currentColor());
}

// The setters write one after the other and may throw. m_saved() and accept() come last, so they
// run only if nothing before them threw; otherwise the dialog is not closed.
void SettingsDialog::save() {
    m_store.setRunningColour(fill(m_startColour));
    m_store.setLastTimeColour(fill(m_stopColour));
    m_store.setDisplayColour(fill(m_displayColour));
    // No matching item stays -1, items 0 and 1 are stored as they are, and any later one becomes 2
    // plus its location: item 3 is stored as port 2 with the data of item 3. Choosing COM1 or COM2
    // leaves the former name stored, which keeps that port on the list.
    const int port = itemIndex(m_portBox);
    m_store.setPort(port < 2 ? port : 2);
    if (port >= 2)
        m_store.setPortName(m_portBox->itemData(port).toString());
    m_store.setStartMode(itemIndex(m_startModeBox));
    m_store.setFinishMode(itemIndex(m_finishModeBox));
    m_store.setLivePort(m_livePortBox->value());
    m_store.setTies(m_tiesBox->currentIndex() == 1 ? TieRule::SharedPlace : TieRule::RowOrder);
    m_store.setSeveralCars(m_severalCarsBox->isChecked());
    m_store.setStartOrder(m_run2OrderBox->isChecked() ? StartOrder::Run2ReversedRun1
                                                      : StartOrder::StarterList);
    const PublishSettings publish = m_publish->settings();
    // An empty text means that none was typed and leaves the kept secret alone. The secret goes
    // first, so that the publishing settings are not stored should writing it throw.
    if (const QString secret = m_publish->typedSecret(); !secret.isEmpty())
        m_secrets.write(secretAccount(publish), secret);
    m_store.setPublishSettings(publish);
    m_saved();
    accept();
}
