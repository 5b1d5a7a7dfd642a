/*
 * Builds the main window by hand at fixed pixel positions, wires its controls to handler methods
 * and brings it to its starting state. The constructor creates all widgets first, then sets the
 * controls' states and runs FormCreate, which loads the settings and the display font;
 * FormActivate follows once, after the first show, and opens the stored port. Handlers connected
 * here run through guarded. Several buttons lie in pairs on the same spot, and which one is
 * visible tells the operator the state.
 */
#include "Unit1.h"

#include "Layout.h"
#include "help/HtmlHelp.h"
#include "Pictures.h"
#include "TimeText.h"
#include "platform/BuildInfo.h"
#include "platform/Clock.h"
#include "platform/ErrorBox.h"
#include "platform/FormBuilder.h"
#include "platform/StringGrid.h"
#include "settings/SettingsStore.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QAbstractItemView>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

namespace {

// The order is the grid's column order, and its nine texts match the nine columns buildGrid
// creates. A column added or moved here has to change there and wherever columns are addressed by
// number.
const QStringList kHeader = {
    QStringLiteral("StNr."),   QStringLiteral("Name, Vorname"), QStringLiteral("Klasse"),
    QStringLiteral("Verein"),  QStringLiteral("Vorlauf"),       QStringLiteral("Lauf1"),
    QStringLiteral("Lauf2"),   QStringLiteral("Ges.-Zeit"),     QStringLiteral("Platz"),
};

const QColor kGroupBackground(241, 241, 241);

QFrame* panel(QWidget* parent, const char* name, QRect geometry) {
    auto* p = make<QFrame>(parent, name, geometry);
    p->setFrameStyle(QFrame::Panel | QFrame::Raised);
    return p;
}

// The background is filled so that the grey which FormActivate puts into the palette becomes
// visible; without it the parent would show through.
QFrame* group(QWidget* parent, const char* name, QRect geometry) {
    auto* p = make<QFrame>(parent, name, geometry);
    p->setFrameStyle(QFrame::Box | QFrame::Plain);
    p->setAutoFillBackground(true);
    return p;
}

QToolButton* speedButton(QWidget* parent, const char* name, QRect geometry, const QString& hint,
                         const QIcon& icon) {
    auto* b = make<QToolButton>(parent, name, geometry);
    b->setAutoRaise(true); // flat
    b->setCursor(Qt::PointingHandCursor);
    b->setToolTip(hint);
    b->setIcon(icon);
    // The icon is kept nine pixels smaller than the button on both sides: a 41-pixel button gets a
    // 32-pixel icon, a 30-pixel one gets 21.
    b->setIconSize(QSize(geometry.width() - 9, geometry.height() - 9));
    // A click must not move the keyboard focus away from the control that has it.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// The picture buttons carry their words as a coloured caption.
QPushButton* bitButton(QWidget* parent, const char* name, QRect geometry, const QString& hint,
                       const QString& caption, const QString& colour) {
    auto* b = make<QPushButton>(parent, name, geometry);
    b->setCursor(Qt::PointingHandCursor);
    b->setToolTip(hint);
    b->setText(caption);
    b->setFocusPolicy(Qt::NoFocus);
    // Without a colour the button keeps the platform's look, as the starter list button does,
    // which gets an icon in place of a caption. The disabled rule is needed because a style sheet
    // replaces the native greying.
    if (!colour.isEmpty())
        b->setStyleSheet(QStringLiteral(
                             "QPushButton { background: %1; color: white; font: bold 15px Arial;"
                             " border: 1px solid #333; border-radius: 3px; }"
                             "QPushButton:pressed { background: #333; }"
                             "QPushButton:disabled { background: #c8c8c8; color: #8a8a8a;"
                             " border-color: #aaa; }")
                             .arg(colour));
    return b;
}

} // namespace

TForm1::TForm1(Clock& clock, QWidget* parent)
    : QWidget(parent), FClockSource(clock), FRegistry(std::make_unique<SettingsStore>()) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Talfix v.1.0"));
    setWindowIcon(stopwatchIcon());
    // Set before any child is built, since children inherit it and Label10 copies it through
    // font().
    setFont(arial(12));
    // The size is fixed by design; maximising gives the grid the screen.
    resize(792, 566);
    // The minimum equals the starting size: the panels sit at fixed coordinates and would be cut
    // off in a smaller window.
    setMinimumSize(792, 566);

    buildToolBar();
    buildRunPanel();
    buildProtocolPanel();
    buildDisplay();
    buildGrid();
    buildDialogs();

    // A plain QWidget brings no status bar, unlike QMainWindow, so one is made as an ordinary
    // child.
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->showMessage(QStringLiteral("  Talfix – Zeitmessung für Einzelstarts   ·   %1")
                                .arg(QString::fromLatin1(kMakerWebAddress)));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1);
    // Asks Qt for millisecond accuracy; the default coarse type may be off by some percent of the
    // interval.
    Timer1->setTimerType(Qt::PreciseTimer);
    connect(Timer1, &QTimer::timeout, this, [this] { guarded([this] { Timer1Timer(); }); });

    // Needs every button to exist, because setControls reaches them through pointers; it therefore
    // comes after all the build steps.
    setControls(RunEvent::StartUp);
    // Hiding the two "free" pictures leaves the "locked" ones beneath visible, so both barriers
    // are shown as locked at the start.
    StoppBitBtn->hide();
    LS1_1->hide();
    LS2_1->hide();
    Label10->hide();

    // Key preview: the window's keys pass here once, before the focused control.
    winId();
    // windowHandle() is null until the native window exists, which the call to winId() above
    // forces.
    windowHandle()->installEventFilter(this);
    // The open start-number list is a window of its own; F7 must finish from there too.
    ComboBox2->view()->installEventFilter(this);
    // Comes last because it starts the timer and sets fonts on labels that must already be there.
    // An error in it goes through guarded like one in a handler.
    guarded([this] { FormCreate(); });
}

// Defaulted here, where SettingsStore is a complete type; a unique_ptr needs that to delete its
// object.
TForm1::~TForm1() = default;

// The pointers arrive after construction, so nothing the constructor runs, FormCreate included,
// can count on the dialogs. They are stored as given, without a new parent or owner.
void TForm1::setDialogs(TForm3* form3, TForm4* form4, TForm5* form5, TForm6* form6,
                        TForm2* form2) {
    Form3 = form3;
    Form4 = form4;
    Form5 = form5;
    Form6 = form6;
    Form2 = form2;
}

// The lambda takes no arguments, so signals that carry one, such as clicked(bool), fit handlers
// without parameters. Naming this as context ends the connection when the form is destroyed.
template <class Sender, class Signal>
void TForm1::bind(Sender* sender, Signal signal, void (TForm1::*handler)()) {
    connect(sender, signal, this, [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
}

void TForm1::buildToolBar() {
    Panel4 = panel(this, "Panel4", {0, 0, 792, 41});
    HelpSB = speedButton(Panel4, "HelpSB", {0, 0, 41, 41}, QStringLiteral("[F1] Hilfe"),
                         tileIcon(QStringLiteral("?"), QColor(40, 110, 200)));
    OptionSB = speedButton(Panel4, "OptionSB", {41, 0, 41, 41},
                           QStringLiteral("[F2] Einstellungen"),
                           tileIcon(QStringLiteral("≡"), QColor(110, 110, 120)));
    OptionSB->setCheckable(true);
    InfoSB = speedButton(Panel4, "InfoSB", {82, 0, 41, 41}, QStringLiteral("[F3] Info"),
                         tileIcon(QStringLiteral("i"), QColor(30, 150, 170)));
    InfoSB->setCheckable(true);
    Edit1 = make<QLineEdit>(Panel4, "Edit1", {136, 7, 401, 25});
    Edit1->setFont(arial(15));
    Edit1->setFocusPolicy(Qt::ClickFocus); // no tab stop
    bind(HelpSB, &QToolButton::clicked, &TForm1::HelpSBClick);
    bind(OptionSB, &QToolButton::clicked, &TForm1::OptionSBClick);
    bind(InfoSB, &QToolButton::clicked, &TForm1::InfoSBClick);
}

void TForm1::buildRunPanel() {
    Panel1 = panel(this, "Panel1", {0, 42, 409, 223});

    Panel5 = group(Panel1, "Panel5", {16, 11, 377, 54});
    BitBtn1 = bitButton(Panel5, "BitBtn1", {4, 4, 41, 41}, QStringLiteral("Start liste"),
                        QString(), QString());
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    BitBtn1->setIconSize(QSize(28, 28));
    label(Panel5, "Label11", {54, 16}, QStringLiteral("Starterliste"), arial(15));
    StartBitBtn = bitButton(Panel5, "StartBitBtn", {224, 4, 100, 30}, QStringLiteral("Start [F5]"),
                            QStringLiteral("START"), QStringLiteral("#1a8a3a"));
    // Lies exactly over StartBitBtn. setControls shows or hides it, so the operator finds either
    // START or FEHLSTART in the same place.
    ResetBitBtn = bitButton(Panel5, "ResetBitBtn", {224, 4, 100, 30}, QString(),
                            QStringLiteral("FEHLSTART"), QStringLiteral("#c0392b"));
    // The free and the locked picture are two buttons in one place, each with its own click
    // handler. One of them has to be hidden whenever the other is shown, and the same holds for
    // the finish pair below.
    LS1_1 = speedButton(Panel5, "LS1_1", {335, 4, 30, 30},
                        QStringLiteral("Start-LS frei/gesperrt [F11]"), freeIcon());
    LS1_2 = speedButton(Panel5, "LS1_2", {335, 4, 30, 30},
                        QStringLiteral("Start-LS frei/gesperrt [F11]"), lockedIcon());

    Panel6 = group(Panel1, "Panel6", {16, 70, 377, 43});
    Label3 = label(Panel6, "Label3", {39, 12}, QStringLiteral("Ziel Start-Nr.:"), arial(15));
    ComboBox2 = make<QComboBox>(Panel6, "ComboBox2", {136, 4, 73, 26});
    ComboBox2->setFont(arial(15));
    // Start numbers can only be chosen from the list, not typed, so keys pressed here do not
    // become text.
    ComboBox2->setEditable(false);
    ZielBitBtn = bitButton(Panel6, "ZielBitBtn", {224, 4, 100, 30}, QStringLiteral("Finish [F7]"),
                           QStringLiteral("FINISH"), QStringLiteral("#1f4e9a"));
    LS2_1 = speedButton(Panel6, "LS2_1", {335, 4, 30, 30},
                        QStringLiteral("Finish - LS frei/gesperrt [F12]"), freeIcon());
    LS2_2 = speedButton(Panel6, "LS2_2", {335, 4, 30, 30},
                        QStringLiteral("Finish - LS frei/gesperrt [F12]"), lockedIcon());

    Label9 = label(Panel1, "Label9", {117, 128}, QString(), arial(15));
    BitBtn2 = bitButton(Panel1, "BitBtn2", {242, 120, 100, 30}, QStringLiteral("Berechnen"),
                        QStringLiteral("Σ"), QStringLiteral("#6c4a9e"));
    RadioButton1 = make<QRadioButton>(Panel1, "RadioButton1", {117, 176, 85, 20});
    RadioButton2 = make<QRadioButton>(Panel1, "RadioButton2", {206, 176, 75, 20});
    RadioButton3 = make<QRadioButton>(Panel1, "RadioButton3", {287, 176, 75, 20});
    RadioButton1->setText(QStringLiteral("Vorlauf"));
    RadioButton2->setText(QStringLiteral("Lauf1"));
    RadioButton3->setText(QStringLiteral("Lauf2"));
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3}) {
        r->setFont(arial(15));
        r->setFocusPolicy(Qt::NoFocus);
    }
    // Buttons with the same parent exclude one another in Qt, so checking this one is enough to
    // have exactly one run chosen from the start.
    RadioButton1->setChecked(true);
    StoppBitBtn = bitButton(Panel1, "StoppBitBtn", {58, 199, 100, 30},
                            QStringLiteral("Anhalten [F9]"), QStringLiteral("ANHALTEN"),
                            QStringLiteral("#d35400"));
    Label10 = label(Panel1, "Label10", {2, 207}, QStringLiteral("Die Uhr:"), font());

    // Start, finish and stop act when the mouse button goes down. With clicked they would wait for
    // its release, and the time it was held would be added to the stamp.
    connect(StartBitBtn, &QPushButton::pressed, this,
            [this] { guarded([this] { StartBitBtnMouseDown(); }); });
    connect(ZielBitBtn, &QPushButton::pressed, this,
            [this] { guarded([this] { ZielBitBtnMouseDown(); }); });
    connect(StoppBitBtn, &QPushButton::pressed, this,
            [this] { guarded([this] { StoppBitBtnMouseDown(); }); });
    // The false start and the remaining buttons use clicked, so a press can still be called off by
    // moving the pointer away before letting go.
    bind(ResetBitBtn, &QPushButton::clicked, &TForm1::ResetBitBtnClick);
    bind(BitBtn1, &QPushButton::clicked, &TForm1::BitBtn1Click);
    bind(BitBtn2, &QPushButton::clicked, &TForm1::BitBtn2Click);
    bind(LS1_1, &QToolButton::clicked, &TForm1::LS1_1Click);
    bind(LS1_2, &QToolButton::clicked, &TForm1::LS1_2Click);
    bind(LS2_1, &QToolButton::clicked, &TForm1::LS2_1Click);
    bind(LS2_2, &QToolButton::clicked, &TForm1::LS2_2Click);
}

void TForm1::buildProtocolPanel() {
    Panel2 = panel(this, "Panel2", {0, 264, 409, 48});
    Label8 = label(Panel2, "Label8", {48, 14}, QStringLiteral("Protokoll:"), arial(15));
    QStyle* s = style();
    // The hint is left empty here and filled in by FormActivate.
    OpenSB = speedButton(Panel2, "OpenSB", {112, 3, 41, 41}, QString(),
                         s->standardIcon(QStyle::SP_DialogOpenButton));
    SaveSB = speedButton(Panel2, "SaveSB", {152, 3, 41, 41}, QStringLiteral("Speichern [Strg+s]"),
                         s->standardIcon(QStyle::SP_DialogSaveButton));
    MSWordSB = speedButton(Panel2, "MSWordSB", {193, 3, 41, 41}, QStringLiteral("In Word [Strg+w]"),
                           tileIcon(QStringLiteral("W"), QColor(43, 87, 154)));
    MSExcelSB = speedButton(Panel2, "MSExcelSB", {233, 3, 41, 41},
                            QStringLiteral("In Excel [Strg+x]"),
                            tileIcon(QStringLiteral("X"), QColor(33, 115, 70)));
    WebSB = speedButton(Panel2, "WebSB", {273, 3, 41, 41},
                        QStringLiteral("Als Webseite speichern [Strg+e]"),
                        tileIcon(QStringLiteral("www"), QColor(220, 110, 30)));
    ZeroBitBtn = speedButton(Panel2, "ZeroBitBtn", {312, 3, 41, 41}, QStringLiteral("Reset [F10]"),
                             tileIcon(QStringLiteral("0"), QColor(190, 40, 40)));
    bind(OpenSB, &QToolButton::clicked, &TForm1::OpenSBClick);
    bind(SaveSB, &QToolButton::clicked, &TForm1::SaveSBClick);
    bind(MSWordSB, &QToolButton::clicked, &TForm1::MSWordSBClick);
    bind(MSExcelSB, &QToolButton::clicked, &TForm1::MSExcelSBClick);
    bind(WebSB, &QToolButton::clicked, &TForm1::WebSBClick);
    bind(ZeroBitBtn, &QToolButton::clicked, &TForm1::ZeroBitBtnClick);
}

void TForm1::buildDisplay() {
    Panel3 = make<QFrame>(this, "Panel3", {411, 41, 380, 270});
    Panel3->setAutoFillBackground(true);
    // The frame round the two displays.
    auto* frame = make<QFrame>(Panel3, "Image1", {18, 32, 345, 210});
    frame->setStyleSheet(QStringLiteral("#Image1 { border: 2px solid #5a5a5a; border-radius: 8px; }"));
    // The sixth character of the name decides both place and member: '1' puts the label at y 44
    // and stores it in Label1, '2' puts it at 157 and stores it in Label2. The conditional in the
    // last line yields the member itself, so it can be assigned to.
    for (const char* name : {"Label1", "Label2"}) {
        auto* l = make<QLabel>(Panel3, name, {30, name[5] == '1' ? 44 : 157, 321, 72});
        l->setAlignment(Qt::AlignCenter);
        l->setAutoFillBackground(true);
        // A stand-by font until FormCreate installs the display font and sets it on both labels.
        l->setFont(arial(77));
        l->setText(kIdleTime);
        (name[5] == '1' ? Label1 : Label2) = l;
    }
    Image4 = make<QLabel>(Panel3, "Image4", {30, 120, 321, 33});
    Image4->setAlignment(Qt::AlignCenter);
    Image4->setStyleSheet(QStringLiteral("color: #9a9a9a; font: 13px Arial;"));
    // The runs of spaces place the words beneath minutes, seconds and hundredths; they fit this
    // font size and label width, so a change to either needs them counted again.
    Image4->setText(QStringLiteral("min.                      sec.                      1/100"));
}

void TForm1::buildGrid() {
    // Nine columns and two rows: the header, which writeHeader fills at activation, and one empty
    // data row.
    StringGrid1 = new StringGrid(9, 2, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    // The grid takes what is left of the 566-pixel window between the panels and the status bar.
    StringGrid1->setGeometry(0, kGridTop, 792, 566 - kGridTop - kStatusBarHeight);
    StringGrid1->setFont(arial(11));
    StringGrid1->horizontalHeader()->setFont(arial(11));
    StringGrid1->setFocusPolicy(Qt::ClickFocus); // no tab stop
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N21 = PopupMenu1->addAction(QStringLiteral("Ersetzen"));
    N21->setObjectName(QStringLiteral("N21"));
    // Made without a text, which FormActivate supplies before the menu is of use.
    N11 = PopupMenu1->addAction(QString());
    N11->setObjectName(QStringLiteral("N11"));
    bind(N21, &QAction::triggered, &TForm1::N21Click);
    bind(N11, &QAction::triggered, &TForm1::N11Click);
    StringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the position relative to its viewport, not to the whole widget.
    // Mapping from the grid itself would shift the menu by the size of the headers.
    connect(StringGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PopupMenu1->popup(StringGrid1->viewport()->mapToGlobal(at));
    });
}

void TForm1::buildDialogs() {
    const auto fileDialog = [this](const char* name, QFileDialog::AcceptMode mode,
                                   const QString& suffix, const QString& filter) {
        auto* d = new QFileDialog(this);
        d->setObjectName(QString::fromLatin1(name));
        d->setAcceptMode(mode);
        // Lets a name be given that does not exist yet, which saving needs.
        d->setFileMode(QFileDialog::AnyFile);
        // Added when the typed name has no ending: "lauf" becomes "lauf.txt" with the txt suffix.
        d->setDefaultSuffix(suffix);
        d->setNameFilter(filter);
        return d;
    };
    const QString txt = QStringLiteral("txt"), text = QStringLiteral("Text (*.txt)");
    // Each dialog is created once and reused, as a child of the form that is deleted along with
    // it.
    OpenDialog1 = fileDialog("OpenDialog1", QFileDialog::AcceptOpen, txt, text);
    SaveDialog2 = fileDialog("SaveDialog2", QFileDialog::AcceptSave, txt, text);
    SaveDialog1 = fileDialog("SaveDialog1", QFileDialog::AcceptSave, QStringLiteral("html"),
                             QStringLiteral("Web (*.html)"));
}

void TForm1::FormCreate() {
    Timer1->start();
    FClock = RaceClock();
    FBarrier = BarrierState();
    setApplicationHelpFile(QCoreApplication::applicationDirPath() + QStringLiteral("/Talfix.qhc"));
    FExeDir = QCoreApplication::applicationDirPath();
    // Relative file names are resolved from the program's folder from here on, wherever the
    // program was started from.
    QDir::setCurrent(FExeDir);
    // Missing settings have to be filled in before ApplySettings reads them, or a first start
    // would find none.
    FRegistry->ensureDefaults();
    ApplySettings();
    // The family name comes from the installed font, so the labels can be set only after this
    // call.
    const QString family = FDisplayFont.install();
    for (QLabel* l : {Label1, Label2}) {
        QFont f(family);
        f.setBold(true);
        // Given in pixels so that the digits keep their size in the fixed labels whatever the
        // screen's resolution in dots per inch.
        f.setPixelSize(77);
        l->setFont(f);
    }
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Qt sends a show event each time the window reappears, for instance after being hidden;
    // activation must run once. The flag is set before the timer is queued, so a second show in
    // between cannot queue it again.
    if (FActivated)
        return;
    FActivated = true;
    // Once the window is on the screen, so that a message of activation sits over it.
    QTimer::singleShot(0, this, [this] { guarded([this] { FormActivate(); }); });
}

void TForm1::FormActivate() {
    N11->setText(QStringLiteral("Satz löschen"));
    writeHeader();
    // Works together with setAutoFillBackground in group(): the palette gives the colour, the flag
    // has it painted.
    for (QFrame* p : {Panel5, Panel6}) {
        QPalette pal = p->palette();
        pal.setColor(QPalette::Window, kGroupBackground);
        p->setPalette(pal);
    }
    OpenSB->setToolTip(QStringLiteral("Öffnen [Strg+o]"));
    Label9->setText(QStringLiteral("Punkte und Plätze"));
    // The label was built with an empty text, so its size has to be worked out again or the new
    // words would be cut off.
    Label9->adjustSize();
    const int com = FRegistry->readInt(QStringLiteral("COM"));
    // Both modes are read before the port is opened, so they are already in place if opening it
    // sets anything going.
    FStartMode = FRegistry->readInt(QStringLiteral("Kind"));
    FFinishMode = FRegistry->readInt(QStringLiteral("Kind2"));
    openStoredPort(com);
}

void TForm1::writeHeader() { StringGrid1->table().setRow(0, kHeader); }

// Applies one character per control, in the order of the array: '+' switches on, '.' leaves as it
// is, anything else switches off. A text beginning ".+-" leaves the start button alone, enables
// finish and disables stop. The array and the texts from controlStates must keep the same order
// and length, since at(i) needs a character for every control.
void TForm1::setControls(RunEvent event) {
    QWidget* const controls[kControlCount] = {StartBitBtn, ZielBitBtn, StoppBitBtn, ResetBitBtn,
                                              ZeroBitBtn,  OptionSB,   SaveSB,      MSWordSB,
                                              MSExcelSB,   WebSB,      BitBtn2};
    const QString states = controlStates(event);
    for (int i = 0; i < kControlCount; ++i) {
        const QChar c = states.at(i);
        if (c == QLatin1Char('.'))
            continue;
        // The false-start button is shown or hidden instead of enabled or disabled, because it
        // covers the start button: greyed out, it would still block it. Raising it keeps it on top
        // when visible.
        if (controls[i] == ResetBitBtn) {
            ResetBitBtn->setVisible(c == QLatin1Char('+'));
            ResetBitBtn->raise();
        } else {
            controls[i]->setEnabled(c == QLatin1Char('+'));
        }
    }
}
