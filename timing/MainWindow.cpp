/*
 * Runs the timing from the screen: a start or finish by button, key or light barrier ends in
 * startRunAt() or finishRunAt(), which take a stamp on the race clock, check the button's state
 * and the lock, and then move the clock, the journal, the protocol table and the controls in that
 * order. The widgets are built in the constructor, the dialogs and the barrier port after the
 * first show. The enabled and hidden states of the controls are themselves the state that the
 * handlers ask. Changes to the table, the title or the run start a short timer that publishes the
 * live page.
 */
#include "MainWindow.h"

#include "ClockDisplay.h"
#include "KeyTable.h"
#include "Layout.h"
#include "Pictures.h"
#include "TimeText.h"
#include "help/HelpViewer.h"
#include "help/InfoDialog.h"
#include "journal/JournalReplay.h"
#include "office/OfficeExports.h"
#include "platform/AppError.h"
#include "platform/BuildInfo.h"
#include "platform/Clock.h"
#include "platform/ConfirmDialog.h"
#include "platform/ErrorBox.h"
#include "platform/FileIo.h"
#include "platform/FirstDownPicksFirst.h"
#include "platform/FormBuilder.h"
#include "platform/StringGrid.h"
#include "protocol/Booking.h"
#include "protocol/ProtocolCommands.h"
#include "settings/ColorRef.h"
#include "settings/SettingsDialog.h"
#include "settings/SettingsStore.h"
#include "starters/StarterListWindow.h"
#include "starters/TakeOver.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

namespace {

// The order is relied on elsewhere: m_run + 3 points at columns 4 to 6, the three runs, and a
// start clears the last two, 7 and 8. Column 0 holds the start number.
const QStringList kHeader = {
    QStringLiteral("StNr."),  QStringLiteral("Name, Vorname"), QStringLiteral("Klasse"),
    QStringLiteral("Verein"), QStringLiteral("Vorlauf"),       QStringLiteral("Lauf1"),
    QStringLiteral("Lauf2"),  QStringLiteral("Ges.-Zeit"),     QStringLiteral("Platz"),
};

const QColor kGroupBackground(241, 241, 241);

QFrame* panel(QWidget* parent, QRect geometry) {
    auto* p = make<QFrame>(parent, geometry);
    p->setFrameStyle(QFrame::Panel | QFrame::Raised);
    return p;
}

QFrame* group(QWidget* parent, QRect geometry) {
    auto* p = make<QFrame>(parent, geometry);
    p->setFrameStyle(QFrame::Box | QFrame::Plain);
    // The fill is switched on so that the Window colour activate() gives both groups is painted;
    // without it a child widget lets its parent's background show through.
    p->setAutoFillBackground(true);
    return p;
}

// A flat picture button that takes no focus, so keys stay with the window.
QToolButton* toolButton(QWidget* parent, QRect geometry, const QString& hint, const QIcon& icon) {
    auto* b = make<QToolButton>(parent, geometry);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setToolTip(hint);
    b->setIcon(icon);
    // Nine pixels less than the button each way: a 41 by 41 button gets a 32 pixel icon, a 30 by
    // 30 lock button 21.
    b->setIconSize(QSize(geometry.width() - 9, geometry.height() - 9));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// The run buttons carry their words as a coloured caption.
QPushButton* captionButton(QWidget* parent, QRect geometry, const QString& hint,
                           const QString& caption, const QString& colour) {
    auto* b = make<QPushButton>(parent, geometry);
    b->setCursor(Qt::PointingHandCursor);
    b->setToolTip(hint);
    b->setText(caption);
    b->setFocusPolicy(Qt::NoFocus);
    if (!colour.isEmpty())
        b->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: white; font: bold 15px Arial;"
                           " border: 1px solid #333; border-radius: 3px; }"
                           "QPushButton:pressed { background: #333; }"
                           "QPushButton:disabled { background: #c8c8c8; color: #8a8a8a;"
                           " border-color: #aaa; }")
                .arg(colour));
    return b;
}

void setRole(QWidget* w, QPalette::ColorRole role, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(role, colour);
    w->setPalette(p);
}

} // namespace

MainWindow::MainWindow(Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_clockSource(clock)
    , m_barriers(new BarrierWatcher(clock, this))
    , m_settings(std::make_unique<SettingsStore>()) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Talfix v.1.0"));
    setWindowIcon(stopwatchIcon());
    setFont(arial(12));
    // The designed size is the smallest; maximising gives the grid the screen.
    resize(792, 566);
    // A hidden widget gets its resize event no earlier than when it is shown, so resizeEvent() and
    // arrangeLayout() do not run before the panels below exist.
    setMinimumSize(792, 566);

    // Grid and title field must exist before the live connections further down, and the run and
    // protocol panels before setControls(), which reaches into both.
    buildToolBar();
    buildRunPanel();
    buildProtocolPanel();
    buildDisplay();
    buildGrid();

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBar1"));
    m_statusBar->setSizeGripEnabled(false);
    m_statusBar->showMessage(QStringLiteral("  Talfix – Zeitmessung für Einzelstarts   ·   %1")
                                 .arg(QString::fromLatin1(kMakerWebAddress)));
    m_barrierPort = new QLabel(m_statusBar);
    m_barrierPort->setObjectName(QStringLiteral("barrierPort"));
    m_barrierPort->setContentsMargins(0, 0, 6, 0); // not against the window's edge
    m_statusBar->addPermanentWidget(m_barrierPort);
    m_liveAddress = new QLabel(m_statusBar);
    m_liveAddress->setObjectName(QStringLiteral("liveAddress"));
    m_liveAddress->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_liveAddress->hide();
    m_statusBar->insertPermanentWidget(0, m_liveAddress);
    // Changes come in bursts (a whole protocol opened, Berechnen): the page is
    // built once after them, well within the page's second of polling.
    m_liveTimer = new QTimer(this);
    m_liveTimer->setSingleShot(true);
    m_liveTimer->setInterval(250);
    bind(m_liveTimer, &QTimer::timeout, &MainWindow::publishLiveResults);
    StringTable* protocol = &m_grid->table();
    connect(protocol, &QAbstractItemModel::modelReset, this, [this] { liveResultsChanged(); });
    connect(protocol, &QAbstractItemModel::layoutChanged, this, [this] { liveResultsChanged(); });
    connect(protocol, &QAbstractItemModel::dataChanged, this, [this] { liveResultsChanged(); });
    connect(protocol, &QAbstractItemModel::rowsInserted, this, [this] { liveResultsChanged(); });
    connect(protocol, &QAbstractItemModel::rowsRemoved, this, [this] { liveResultsChanged(); });
    connect(m_titleEdit, &QLineEdit::textChanged, this, [this] { liveResultsChanged(); });
    // The signal's third argument, the uncertainty, is dropped here: a run is timed with the stamp
    // alone.
    connect(m_barriers, &BarrierWatcher::fired, this, [this](BarrierCall call, qint64 stamp) {
        guarded([&] { barrierFired(call, stamp); });
    });
    connect(m_barriers, &BarrierWatcher::portLost, this,
            [this](const QString& reason) { guarded([&] { barrierPortLost(reason); }); });
    connect(m_barriers, &BarrierWatcher::portBack, this, [this] { showBarrierPort(); });

    m_displayTimer = new QTimer(this);
    m_displayTimer->setObjectName(QStringLiteral("Timer1"));
    // One millisecond sets how often the running display is refreshed and has no part in the
    // booked time, which comes from the stamps of start and finish.
    m_displayTimer->setInterval(1);
    m_displayTimer->setTimerType(Qt::PreciseTimer);
    bind(m_displayTimer, &QTimer::timeout, &MainWindow::tick);

    setControls(RunEvent::StartUp);
    // Stop stays hidden, yet setControls() goes on switching its enabled state: F9 and
    // enableStartAfterNewList() read it to know whether a run is on.
    m_stopButton->hide();
    // Hiding the two free pictures means both lines begin locked, see startLocked(); until F11 and
    // F12 or a click release them, starts and finishes by key or button are refused too.
    m_startBarrierFree->hide();
    m_finishBarrierFree->hide();
    m_clockLabel->hide();

    // Key preview: the window's keys pass here once, before the focused control.
    winId();
    // windowHandle() is null until the native window exists; the winId() call above forces it into
    // being before the first show.
    windowHandle()->installEventFilter(this);
    // The open start-number list is a window of its own; F7 must finish from there too.
    m_startNumberBox->view()->installEventFilter(this);
    firstDownPicksFirst(m_startNumberBox);
    guarded([this] { create(); });
}

MainWindow::~MainWindow() {
    // Editors lose their focus while the widgets go: nothing more to journal.
    disconnect(m_titleEdit, nullptr, this, nullptr);
    // The child widgets are deleted by the base class, after members such as the journal and the
    // settings are gone. A late cellEdited or dataChanged would otherwise run a lambda on them.
    disconnect(&m_grid->table(), nullptr, this, nullptr);
}

// The handler type has no parameters, so what a signal carries, such as the checked flag of
// clicked(), is dropped. startRun() and finishRun() take a RunSource and do not fit, which is why
// they are connected by hand.
template <class Sender, class Signal>
void MainWindow::bind(Sender* sender, Signal signal, void (MainWindow::*handler)()) {
    connect(sender, signal, this,
            [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
}

void MainWindow::buildToolBar() {
    m_toolBar = panel(this, {0, 0, 792, 41});
    m_toolBar->setObjectName(QStringLiteral("Panel4"));
    m_helpButton = toolButton(m_toolBar, {0, 0, 41, 41}, QStringLiteral("[F1] Hilfe"),
                              tileIcon(QStringLiteral("?"), QColor(40, 110, 200)));
    m_helpButton->setObjectName(QStringLiteral("HelpSB"));
    m_settingsButton = toolButton(m_toolBar, {41, 0, 41, 41}, QStringLiteral("[F2] Einstellungen"),
                                  tileIcon(QStringLiteral("≡"), QColor(110, 110, 120)));
    m_settingsButton->setObjectName(QStringLiteral("OptionSB"));
    m_settingsButton->setCheckable(true);
    m_infoButton = toolButton(m_toolBar, {82, 0, 41, 41}, QStringLiteral("[F3] Info"),
                              tileIcon(QStringLiteral("i"), QColor(30, 150, 170)));
    m_infoButton->setObjectName(QStringLiteral("InfoSB"));
    m_infoButton->setCheckable(true);
    m_titleEdit = make<QLineEdit>(m_toolBar, {136, 7, 401, 25});
    m_titleEdit->setObjectName(QStringLiteral("Edit1"));
    m_titleEdit->setFont(arial(15));
    m_titleEdit->setFocusPolicy(Qt::ClickFocus); // no tab stop
    bind(m_helpButton, &QToolButton::clicked, &MainWindow::showHelp);
    bind(m_settingsButton, &QToolButton::clicked, &MainWindow::showSettings);
    bind(m_infoButton, &QToolButton::clicked, &MainWindow::showInfo);
    bind(m_titleEdit, &QLineEdit::editingFinished, &MainWindow::journalTitle);
}

void MainWindow::buildRunPanel() {
    m_runPanel = panel(this, {0, 42, 409, 223});
    m_runPanel->setObjectName(QStringLiteral("Panel1"));

    m_startGroup = group(m_runPanel, {16, 11, 377, 54});
    m_startGroup->setObjectName(QStringLiteral("Panel5"));
    m_starterListButton = captionButton(m_startGroup, {4, 4, 41, 41}, QStringLiteral("Start liste"),
                                        QString(), QString());
    m_starterListButton->setObjectName(QStringLiteral("BitBtn1"));
    m_starterListButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_starterListButton->setIconSize(QSize(28, 28));
    label(m_startGroup, {54, 16}, QStringLiteral("Starterliste"), arial(15))
        ->setObjectName(QStringLiteral("Label11"));
    m_startButton = captionButton(m_startGroup, {224, 4, 100, 30}, QStringLiteral("Start [F5]"),
                                  QStringLiteral("START"), QStringLiteral("#1a8a3a"));
    m_startButton->setObjectName(QStringLiteral("StartBitBtn"));
    // Lies exactly on the Start button; setControls() shows and raises it during a run, when Start
    // is disabled.
    m_falseStartButton = captionButton(m_startGroup, {224, 4, 100, 30}, QString(),
                                       QStringLiteral("FEHLSTART"), QStringLiteral("#c0392b"));
    m_falseStartButton->setObjectName(QStringLiteral("ResetBitBtn"));
    m_startBarrierFree = toolButton(m_startGroup, {335, 4, 30, 30},
                                    QStringLiteral("Start-LS frei/gesperrt [F11]"), freeIcon());
    m_startBarrierFree->setObjectName(QStringLiteral("LS1_1"));
    m_startBarrierLocked = toolButton(m_startGroup, {335, 4, 30, 30},
                                      QStringLiteral("Start-LS frei/gesperrt [F11]"), lockedIcon());
    m_startBarrierLocked->setObjectName(QStringLiteral("LS1_2"));

    m_finishGroup = group(m_runPanel, {16, 70, 377, 43});
    m_finishGroup->setObjectName(QStringLiteral("Panel6"));
    label(m_finishGroup, {39, 12}, QStringLiteral("Ziel Start-Nr.:"), arial(15))
        ->setObjectName(QStringLiteral("Label3"));
    m_startNumberBox = make<QComboBox>(m_finishGroup, {136, 4, 73, 26});
    m_startNumberBox->setObjectName(QStringLiteral("ComboBox2"));
    m_startNumberBox->setFont(arial(15));
    m_startNumberBox->setEditable(false);
    m_finishButton = captionButton(m_finishGroup, {224, 4, 100, 30}, QStringLiteral("Finish [F7]"),
                                   QStringLiteral("FINISH"), QStringLiteral("#1f4e9a"));
    m_finishButton->setObjectName(QStringLiteral("ZielBitBtn"));
    m_finishBarrierFree = toolButton(m_finishGroup, {335, 4, 30, 30},
                                     QStringLiteral("Finish - LS frei/gesperrt [F12]"), freeIcon());
    m_finishBarrierFree->setObjectName(QStringLiteral("LS2_1"));
    m_finishBarrierLocked =
        toolButton(m_finishGroup, {335, 4, 30, 30},
                   QStringLiteral("Finish - LS frei/gesperrt [F12]"), lockedIcon());
    m_finishBarrierLocked->setObjectName(QStringLiteral("LS2_2"));

    m_computeLabel = label(m_runPanel, {117, 128}, QString(), arial(15));
    m_computeLabel->setObjectName(QStringLiteral("Label9"));
    m_computeButton = captionButton(m_runPanel, {242, 120, 100, 30}, QStringLiteral("Berechnen"),
                                    QStringLiteral("Σ"), QStringLiteral("#6c4a9e"));
    m_computeButton->setObjectName(QStringLiteral("BitBtn2"));
    m_preRunRadio = make<QRadioButton>(m_runPanel, {117, 176, 85, 20});
    m_preRunRadio->setObjectName(QStringLiteral("RadioButton1"));
    m_run1Radio = make<QRadioButton>(m_runPanel, {206, 176, 75, 20});
    m_run1Radio->setObjectName(QStringLiteral("RadioButton2"));
    m_run2Radio = make<QRadioButton>(m_runPanel, {287, 176, 75, 20});
    m_run2Radio->setObjectName(QStringLiteral("RadioButton3"));
    m_preRunRadio->setText(QStringLiteral("Vorlauf"));
    m_run1Radio->setText(QStringLiteral("Lauf1"));
    m_run2Radio->setText(QStringLiteral("Lauf2"));
    for (QRadioButton* r : {m_preRunRadio, m_run1Radio, m_run2Radio}) {
        r->setFont(arial(15));
        r->setFocusPolicy(Qt::NoFocus);
    }
    // Radio buttons with the same parent exclude one another, and one is checked from the
    // beginning, so finishRunAt() finds a run whichever way it is reached.
    m_preRunRadio->setChecked(true);
    m_stopButton = captionButton(m_runPanel, {58, 199, 100, 30}, QStringLiteral("Anhalten [F9]"),
                                 QStringLiteral("ANHALTEN"), QStringLiteral("#d35400"));
    m_stopButton->setObjectName(QStringLiteral("StoppBitBtn"));
    m_clockLabel = label(m_runPanel, {2, 207}, QStringLiteral("Die Uhr:"), font());
    m_clockLabel->setObjectName(QStringLiteral("Label10"));

    // Start, Finish and Stop act on the press, not the release: no time lost.
    connect(m_startButton, &QPushButton::pressed, this,
            [this] { guarded([this] { startRun(); }); });
    connect(m_finishButton, &QPushButton::pressed, this,
            [this] { guarded([this] { finishRun(); }); });
    bind(m_stopButton, &QPushButton::pressed, &MainWindow::stopRun);
    bind(m_falseStartButton, &QPushButton::clicked, &MainWindow::falseStart);
    bind(m_starterListButton, &QPushButton::clicked, &MainWindow::showStarterList);
    bind(m_computeButton, &QPushButton::clicked, &MainWindow::computePlaces);
    bind(m_startBarrierFree, &QToolButton::clicked, &MainWindow::toggleStartLock);
    bind(m_startBarrierLocked, &QToolButton::clicked, &MainWindow::toggleStartLock);
    bind(m_finishBarrierFree, &QToolButton::clicked, &MainWindow::toggleFinishLock);
    bind(m_finishBarrierLocked, &QToolButton::clicked, &MainWindow::toggleFinishLock);
}

void MainWindow::buildProtocolPanel() {
    m_protocolPanel = panel(this, {0, 264, 409, 48});
    m_protocolPanel->setObjectName(QStringLiteral("Panel2"));
    label(m_protocolPanel, {48, 14}, QStringLiteral("Protokoll:"), arial(15))
        ->setObjectName(QStringLiteral("Label8"));
    QStyle* s = style();
    m_openButton = toolButton(m_protocolPanel, {112, 3, 41, 41}, QString(),
                              s->standardIcon(QStyle::SP_DialogOpenButton));
    m_openButton->setObjectName(QStringLiteral("OpenSB"));
    m_saveButton =
        toolButton(m_protocolPanel, {152, 3, 41, 41}, QStringLiteral("Speichern [Strg+s]"),
                   s->standardIcon(QStyle::SP_DialogSaveButton));
    m_saveButton->setObjectName(QStringLiteral("SaveSB"));
    m_wordButton = toolButton(m_protocolPanel, {193, 3, 41, 41}, QStringLiteral("In Word [Strg+w]"),
                              tileIcon(QStringLiteral("W"), QColor(43, 87, 154)));
    m_wordButton->setObjectName(QStringLiteral("MSWordSB"));
    m_excelButton =
        toolButton(m_protocolPanel, {233, 3, 41, 41}, QStringLiteral("In Excel [Strg+x]"),
                   tileIcon(QStringLiteral("X"), QColor(33, 115, 70)));
    m_excelButton->setObjectName(QStringLiteral("MSExcelSB"));
    m_webButton = toolButton(m_protocolPanel, {273, 3, 41, 41},
                             QStringLiteral("Als Webseite speichern [Strg+e]"),
                             tileIcon(QStringLiteral("www"), QColor(220, 110, 30)));
    m_webButton->setObjectName(QStringLiteral("WebSB"));
    m_clearButton = toolButton(m_protocolPanel, {312, 3, 41, 41}, QStringLiteral("Reset [F10]"),
                               tileIcon(QStringLiteral("0"), QColor(190, 40, 40)));
    m_clearButton->setObjectName(QStringLiteral("ZeroBitBtn"));
    bind(m_openButton, &QToolButton::clicked, &MainWindow::openProtocol);
    bind(m_saveButton, &QToolButton::clicked, &MainWindow::saveProtocol);
    bind(m_wordButton, &QToolButton::clicked, &MainWindow::exportToWord);
    bind(m_excelButton, &QToolButton::clicked, &MainWindow::exportToExcel);
    bind(m_webButton, &QToolButton::clicked, &MainWindow::saveWebPage);
    bind(m_clearButton, &QToolButton::clicked, &MainWindow::clearProtocol);
}

void MainWindow::buildDisplay() {
    m_displayPanel = make<QFrame>(this, {411, 41, 380, 270});
    m_displayPanel->setObjectName(QStringLiteral("Panel3"));
    m_displayPanel->setAutoFillBackground(true);
    // The frame round the two displays.
    auto* frame = make<QFrame>(m_displayPanel, {18, 32, 345, 210});
    frame->setObjectName(QStringLiteral("Image1"));
    // The selector is the object name set just above; if the two differ, the frame loses its
    // border.
    frame->setStyleSheet(
        QStringLiteral("#Image1 { border: 2px solid #5a5a5a; border-radius: 8px; }"));
    m_runningDisplay = make<ClockDisplay>(m_displayPanel, {30, 44, 321, 72});
    m_runningDisplay->setObjectName(QStringLiteral("Label1"));
    m_lastTimeDisplay = make<ClockDisplay>(m_displayPanel, {30, 157, 321, 72});
    m_lastTimeDisplay->setObjectName(QStringLiteral("Label2"));
    for (QLabel* l : {m_runningDisplay, m_lastTimeDisplay}) {
        l->setAlignment(Qt::AlignCenter);
        l->setAutoFillBackground(true);
        // The family counts here, the 77 does not last: ClockDisplay sets its own pixel size to
        // fit the room. create() replaces this font once the display font is installed.
        l->setFont(arial(77));
        l->setText(kIdleTime);
    }
    auto* units = make<QLabel>(m_displayPanel, {30, 120, 321, 33});
    units->setObjectName(QStringLiteral("Image4"));
    units->setAlignment(Qt::AlignCenter);
    units->setStyleSheet(QStringLiteral("color: #9a9a9a; font: 13px Arial;"));
    units->setText(QStringLiteral("min.                      sec.                      1/100"));
}

void MainWindow::buildGrid() {
    m_grid = new StringGrid(9, 2, this);
    m_grid->setObjectName(QStringLiteral("StringGrid1"));
    m_grid->setGeometry(0, kGridTop, 792, 566 - kGridTop - kStatusBarHeight);
    m_grid->setFont(arial(11));
    m_grid->horizontalHeader()->setFont(arial(11));
    m_grid->setFocusPolicy(Qt::ClickFocus); // no tab stop
    m_gridMenu = new QMenu(this);
    m_gridMenu->setObjectName(QStringLiteral("PopupMenu1"));
    m_replaceAction = m_gridMenu->addAction(QStringLiteral("Ersetzen"));
    m_replaceAction->setObjectName(QStringLiteral("N21"));
    m_deleteRowAction = m_gridMenu->addAction(QString());
    m_deleteRowAction->setObjectName(QStringLiteral("N11"));
    bind(m_replaceAction, &QAction::triggered, &MainWindow::replaceRowTime);
    bind(m_deleteRowAction, &QAction::triggered, &MainWindow::deleteRow);
    connect(&m_grid->table(), &StringTable::cellEdited, this,
            [this](int col, int row, const QString& old, const QString& text) {
                // The signal gives column before row, the journal entry has row before column; a
                // reader of the journal has to follow the entry's order.
                journal(JournalEvent::CellEdited,
                        {QString::number(row), QString::number(col), old, text});
            });
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // An item view reports the click in coordinates of its viewport, not of the whole widget with
    // its header, so the viewport does the mapping.
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_gridMenu->popup(m_grid->viewport()->mapToGlobal(at)); });
}

// The dialogs are made once the window is on the screen: they are not
// needed for it, and making them takes longer than the window itself.
void MainWindow::buildDialogs() {
    // A key press or a close can come before the delayed activate(), so handleKey() and
    // closeEvent() call this too; m_confirm tells whether it has run already.
    if (m_confirm)
        return;
    m_protocol = std::make_unique<ProtocolCommands>(m_grid, this);
    m_confirm = new ConfirmDialog(QStringLiteral("Gleitwerk-Software"), this);
    m_settingsDialog = new SettingsDialog(
        *m_settings, [this] { applySavedSettings(); }, this);
    m_starterList = new StarterListWindow(
        [this](const StringTable& list) { takeOverStarters(list); }, m_confirm, this);
    m_info = new InfoDialog(this);
}

void MainWindow::create() {
    m_displayTimer->start();
    m_clock = RaceClock();
    setApplicationHelpFile(helpFilePath());
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    m_settings->ensureDefaults();
    applySettings();
    const QString family = m_displayFont.install();
    for (QLabel* l : {m_runningDisplay, m_lastTimeDisplay}) {
        QFont f(family);
        f.setBold(true);
        // A new font raises FontChange, on which ClockDisplay throws away its fitted size and
        // measures again at the next paint.
        f.setPixelSize(77);
        l->setFont(f);
    }
    // Last, since it throws on a port outside the range; the displays are complete by then.
    applyLivePort();
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_activated)
        return;
    m_activated = true;
    // Once the window is on the screen, so that a message of activation sits over it.
    QTimer::singleShot(0, this, [this] { guarded([this] { activate(); }); });
}

void MainWindow::activate() {
    // offerRestore() below asks through m_confirm, so the dialogs come first.
    buildDialogs();
    m_deleteRowAction->setText(QStringLiteral("Satz löschen"));
    writeHeader();
    for (QFrame* p : {m_startGroup, m_finishGroup})
        setRole(p, QPalette::Window, kGroupBackground);
    m_openButton->setToolTip(QStringLiteral("Öffnen [Strg+o]"));
    m_computeLabel->setText(QStringLiteral("Punkte und Plätze"));
    m_computeLabel->adjustSize();
    offerRestore(); // before the barriers can change the protocol
    // The modes stand before the port is opened, so the first line change is already judged by the
    // stored ones.
    m_barriers->setModes(m_settings->readInt(QStringLiteral("Kind")),
                         m_settings->readInt(QStringLiteral("Kind2")));
    openStoredPort();
}

void MainWindow::writeHeader() {
    m_grid->table().setRow(0, kHeader);
}

void MainWindow::setControls(RunEvent event) {
    liveResultsChanged(); // every run event passes here: the clock's state changed
    // Position i in the string speaks for controls[i], so this order has to match the one listed
    // in ControlStates.h. A Start event, "-+++-------", disables Start, enables Finish and Stop,
    // shows the false start button and disables the other seven.
    QWidget* const controls[kControlCount] = {m_startButton,      m_finishButton, m_stopButton,
                                              m_falseStartButton, m_clearButton,  m_settingsButton,
                                              m_saveButton,       m_wordButton,   m_excelButton,
                                              m_webButton,        m_computeButton};
    const QString states = controlStates(event);
    for (int i = 0; i < kControlCount; ++i) {
        const QChar c = states.at(i);
        if (c == QLatin1Char('.'))
            continue;
        // The false start button covers Start, so it is shown or hidden rather than enabled or
        // greyed; a greyed one would still hide Start.
        if (controls[i] == m_falseStartButton) {
            m_falseStartButton->setVisible(c == QLatin1Char('+'));
            m_falseStartButton->raise();
        } else {
            controls[i]->setEnabled(c == QLatin1Char('+'));
        }
    }
}

// ---- the run

bool MainWindow::startLocked() const {
    // isHidden() tells whether this picture itself was hidden; isVisible() would also be false
    // while the window is not on the screen and would report a lock that nobody set.
    return m_startBarrierFree->isHidden();
}
bool MainWindow::finishLocked() const {
    return m_finishBarrierFree->isHidden();
}

namespace {

QString sourceName(MainWindow::RunSource source) {
    switch (source) {
    case MainWindow::RunSource::Barrier:
        return QStringLiteral("Lichtschranke");
    case MainWindow::RunSource::Key:
        return QStringLiteral("Taste");
    case MainWindow::RunSource::Button:
        break;
    }
    return QStringLiteral("Schaltfläche");
}

} // namespace

void MainWindow::startRun(RunSource source) {
    // The clock is read before any check or table work, so the time these take does not enter the
    // run.
    startRunAt(m_clockSource.nowMs(), source);
}

void MainWindow::startRunAt(qint64 stampMs, RunSource source) {
    // Guards all three ways in: a locked start line refuses key and button as well as the barrier,
    // and a second start during a run fails because Start is disabled.
    if (!m_startButton->isEnabled() || startLocked())
        return;
    m_clock.start(stampMs);
    m_grid->commitEdit();
    // Written before the columns below are cleared: if this is the journal's first entry,
    // beginJournal() records the table as it stood before the start.
    journal(JournalEvent::Start, {sourceName(source)}, stampMs);
    StringTable& protocol = m_grid->table();
    // Counted from the right: with nine columns, 7 and 8.
    protocol.clearColumns(protocol.cols() - 2, protocol.cols() - 1); // total and place
    arrangeLayout();
    writeHeader();
    m_lastTimeDisplay->setText(kIdleTime);
    setControls(RunEvent::Start);
}

void MainWindow::finishRun(RunSource source) {
    finishRunAt(m_clockSource.nowMs(), source);
}

void MainWindow::finishRunAt(qint64 stampMs, RunSource source) {
    // The run is read at the finish: a change during the run counts.
    if (m_preRunRadio->isChecked())
        m_run = 1;
    else if (m_run1Radio->isChecked())
        m_run = 2;
    else if (m_run2Radio->isChecked())
        m_run = 3;
    // m_run is set by now, so even a refused finish moves it to the run that is checked.
    if (!m_finishButton->isEnabled() || finishLocked())
        return;
    // One text serves the journal, the table and the display, so the three cannot differ.
    const QString booked = timeText(m_clock.stop(stampMs));
    m_grid->commitEdit();
    // Read before the box is reset below. With no car picked the text is empty, and journal and
    // booking get the empty number.
    const QString startNo = m_startNumberBox->currentText();
    // On the disk before it shows.
    journal(JournalEvent::Finish, {sourceName(source), startNo, runName(m_run + 3), booked},
            stampMs);
    // Lauf1 gives m_run 2 and so column 5, the one captioned Lauf1 in kHeader.
    bookFinish(m_grid->table(), startNo, m_run + 3, booked);
    // The choice is dropped, so the next finish is not booked on this car unless it is picked
    // again.
    m_startNumberBox->setCurrentIndex(-1);
    m_falseStartButton->hide();
    showStopped(booked);
    // Disables Finish, so further pulses at the finish line, even from the same car, change
    // nothing until the next start.
    setControls(RunEvent::Finish);
}

void MainWindow::showStopped(const QString& time) {
    m_lastTimeDisplay->setText(time);
    m_runningDisplay->setText(kIdleTime);
}

// No check of its own: the button and F9 both depend on the enabled state, and falseStart() calls
// it as its first step. The time goes to the journal and the display but not into the table.
void MainWindow::stopRun() {
    const qint64 stamp = m_clockSource.nowMs();
    const QString time = timeText(m_clock.stop(stamp));
    journal(JournalEvent::Stop, {time}, stamp);
    showStopped(time);
    m_falseStartButton->hide();
    setControls(RunEvent::Stop);
}

void MainWindow::falseStart() {
    stopRun();
    journal(JournalEvent::FalseStart);
    // Follows the Stop event from stopRun() and takes part of it back: settings, save and the
    // exports, which Stop enabled, are disabled again, while Start, Clear and Compute stay
    // enabled.
    setControls(RunEvent::FalseStart);
    // stopRun() has just shown the stopped time; a false start leaves none standing.
    m_lastTimeDisplay->setText(kIdleTime);
}

void MainWindow::clearProtocol() {
    if (m_confirm->ask(QStringLiteral("OK"), QStringLiteral("Abbrechen"), 72,
                       QStringLiteral("Protokoll wird gelöscht!"), ConfirmDialog::Information) != 1)
        return;
    m_grid->commitEdit();
    // Disables Start and Clear. With no run on, this is the state in which
    // enableStartAfterNewList() gives Start back once a list is taken over or a file opened.
    setControls(RunEvent::Cleared);
    m_runningDisplay->setText(kIdleTime);
    m_lastTimeDisplay->setText(kIdleTime);
    // A list holding one empty row, so a blank data row stays under the header, as in a new grid.
    m_grid->table().setDataRows({QStringList()});
    arrangeLayout();
    writeHeader();
    beginJournal(QStringLiteral("Protokoll gelöscht"));
}

void MainWindow::toggleStartLock() {
    const bool lock = !startLocked();
    m_startBarrierFree->setVisible(!lock);
    m_startBarrierLocked->setVisible(lock);
}

void MainWindow::toggleFinishLock() {
    const bool lock = !finishLocked();
    m_finishBarrierFree->setVisible(!lock);
    m_finishBarrierLocked->setVisible(lock);
}

void MainWindow::tick() {
    if (const auto shown = m_clock.display(m_clockSource.nowMs()))
        m_runningDisplay->setText(*shown);
}

// Start and Finish only while their button is enabled; the handlers check the locks.
void MainWindow::barrierFired(BarrierCall call, qint64 stampMs) {
    // The watcher's stamp is handed on instead of reading the clock again. A change stamped 10000
    // that reaches this thread at 10150 still starts or ends the run at 10000.
    if (call == BarrierCall::Start && m_startButton->isEnabled())
        startRunAt(stampMs, RunSource::Barrier);
    else if (call == BarrierCall::Finish && m_finishButton->isEnabled())
        finishRunAt(stampMs, RunSource::Barrier);
}

// Timing goes on by key and button; the watcher opens the port again once it answers.
void MainWindow::barrierPortLost(const QString& reason) {
    showBarrierPort();
    throw AppError(QStringLiteral("Lichtschranken: Verbindung zur Schnittstelle %1 verloren (%2).")
                       .arg(m_barriers->portName(), reason));
}

void MainWindow::showBarrierPort() {
    const QString& port = m_barriers->portName();
    if (port.isEmpty())
        m_barrierPort->setText(QStringLiteral("Lichtschranken: keine Schnittstelle"));
    else if (m_barriers->isOpen())
        m_barrierPort->setText(QStringLiteral("Lichtschranken: %1 verbunden").arg(port));
    else if (m_barriers->reconnecting())
        m_barrierPort->setText(
            QStringLiteral("Lichtschranken: %1 getrennt – neuer Versuch jede Sekunde").arg(port));
    else
        m_barrierPort->setText(QStringLiteral("Lichtschranken: %1 nicht verbunden").arg(port));
}

void MainWindow::openStoredPort() {
    const int com = m_settings->readInt(QStringLiteral("COM"));
    const QString name =
        com == 0 || com == 1 ? QString() : m_settings->readString(QStringLiteral("ComName"));
    // The status bar follows also when the port cannot be opened.
    const auto showState = qScopeGuard([this] { showBarrierPort(); });
    m_barriers->openPort(com, name);
}

// ---- the starter list

void MainWindow::showStarterList() {
    m_starterList->exec();
    enableStartAfterNewList();
}

void MainWindow::enableStartAfterNewList() {
    // After StartUp or Cleared both are disabled, so Start is freed. During a run Stop is enabled
    // and Start stays blocked; after a finish Clear is enabled, but setControls() has already
    // freed Start.
    if (!m_stopButton->isEnabled() && !m_clearButton->isEnabled())
        m_startButton->setEnabled(true);
}

void MainWindow::takeOverStarters(const StringTable& list) {
    ::takeOverStarters(list, m_grid->table());
    // The box is rebuilt with one entry for each participant, as participantCount() takes its
    // number from here.
    m_startNumberBox->clear();
    for (const QStringList& row : participants(list))
        m_startNumberBox->addItem(row.value(0));
    m_startNumberBox->setCurrentIndex(-1); // no car picked yet
    // Grid and start numbers must be complete by now: beginJournal() takes a picture of both as
    // the journal's opening state.
    beginJournal(QStringLiteral("Starterliste übernommen"));
}

// ---- the protocol

int MainWindow::participantCount() const {
    // Taken from the start-number box and not from the table's rows, so it follows a list taken
    // over, a file opened or a restore.
    return m_startNumberBox->count();
}

void MainWindow::computePlaces() {
    m_grid->commitEdit();
    journal(JournalEvent::Compute, {QString::number(participantCount())});
    m_protocol->computePlaces(participantCount());
}

void MainWindow::replaceRowTime() {
    m_grid->commitEdit();
    // Written after the work, unlike a finish: the row, column and target are known only from the
    // result, and an empty result leaves no entry.
    if (const auto done = m_protocol->replaceRowTime(participantCount()))
        journal(JournalEvent::Replace,
                {QString::number(done->row), QString::number(done->col), done->target});
}

void MainWindow::deleteRow() {
    m_grid->commitEdit();
    if (const auto row = m_protocol->deleteRow())
        journal(JournalEvent::DeleteRow, {QString::number(*row)});
}

void MainWindow::saveProtocol() {
    m_grid->commitEdit();
    if (const QString path = m_protocol->save(); !path.isEmpty())
        journal(JournalEvent::Saved, {path});
}

void MainWindow::printProtocol() {
    m_grid->commitEdit();
    m_protocol->print();
}

void MainWindow::saveWebPage() {
    m_grid->commitEdit();
    m_protocol->saveWebPage(m_titleEdit->text());
}

void MainWindow::exportToWord() {
    m_grid->commitEdit();
    ::exportToWord(m_titleEdit->text(), m_grid->table());
}

void MainWindow::exportToExcel() {
    m_grid->commitEdit();
    ::exportToExcel(m_titleEdit->text(), m_grid->table());
}

void MainWindow::openProtocol() {
    m_grid->commitEdit();
    if (m_clearButton->isEnabled())
        clearProtocol(); // asks; the opening goes on whatever the answer
    const QString path = m_protocol->chooseFileToOpen();
    if (path.isEmpty())
        return;
    m_startNumberBox->clear();
    m_protocol->load(path);
    arrangeLayout();
    // Before setControls() below: ProtocolOpened enables Clear, after which the test in
    // enableStartAfterNewList() would fail and Start would stay disabled.
    enableStartAfterNewList();
    m_startNumberBox->addItems(m_protocol->startNumbers());
    m_startNumberBox->setCurrentIndex(-1);
    setControls(RunEvent::ProtocolOpened);
    beginJournal(QStringLiteral("Protokoll geöffnet: %1").arg(path));
}

// ---- the race journal

ProtocolState MainWindow::protocolState() const {
    ProtocolState state;
    const StringTable& protocol = m_grid->table();
    // From row 0, so the header is part of the state; showProtocolState() splits it off again with
    // value(0) and mid(1).
    for (int r = 0; r < protocol.rows(); ++r)
        state.rows << protocol.row(r);
    for (int i = 0; i < m_startNumberBox->count(); ++i)
        state.startNumbers << m_startNumberBox->itemText(i);
    state.title = m_titleEdit->text();
    return state;
}

void MainWindow::showProtocolState(const ProtocolState& state) {
    StringTable& protocol = m_grid->table();
    // value(0) and mid(1) give an empty header and no data rows for a state without rows, where an
    // index would run off the list.
    protocol.setRow(0, state.rows.value(0));
    protocol.setDataRows(state.rows.mid(1));
    m_startNumberBox->clear();
    m_startNumberBox->addItems(state.startNumbers);
    m_startNumberBox->setCurrentIndex(-1);
    // setText() raises textChanged but not editingFinished: the live page follows, and no title
    // entry is journalled.
    m_titleEdit->setText(state.title);
    arrangeLayout();
    // Has to come before ProtocolOpened for the same reason as in openProtocol().
    enableStartAfterNewList();
    setControls(RunEvent::ProtocolOpened);
}

// After an abnormal end: the protocol as it stood at the last event journalled.
void MainWindow::offerRestore() {
    const QString path = RaceJournal::unfinished();
    if (path.isEmpty())
        return;
    if (m_confirm->ask(QStringLiteral("Ja"), QStringLiteral("Nein"), 64,
                       QStringLiteral("Protokoll wiederherstellen?"),
                       ConfirmDialog::Question) != 1) {
        RaceJournal::markDeclined(path, m_clockSource.nowMs());
        return;
    }
    const auto state = replayJournal(readWholeFile(path));
    if (!state)
        return;
    showProtocolState(*state);
    // The restored protocol opens a journal of its own; it is taken from the widgets, so they have
    // to be filled first.
    beginJournal(QStringLiteral("Wiederhergestellt aus %1").arg(path));
}

void MainWindow::beginJournal(const QString& reason) {
    const ProtocolState state = protocolState();
    // The opening state carries the title, so it counts as journalled and journalTitle() does not
    // write it a second time.
    m_journaledTitle = state.title;
    if (!m_journal.begin(reason, state, m_clockSource.nowMs()))
        journalFailed();
}

// A journal is begun with the protocol as it stands at the first event.
void MainWindow::journal(const QString& event, const QStringList& fields, qint64 stampMs) {
    if (!m_journal.isOpen())
        beginJournal(QStringLiteral("Programmstart"));
    // A stamp below 0 means now. beginJournal() may have failed, hence the second look at
    // isOpen(); the second journalFailed() this leads to is kept silent by its flag.
    if (m_journal.isOpen() &&
        m_journal.append(stampMs < 0 ? m_clockSource.nowMs() : stampMs, event, fields))
        return;
    journalFailed();
}

void MainWindow::journalTitle() {
    // editingFinished also comes when the field merely loses the focus, so an unchanged title
    // makes no entry.
    if (m_titleEdit->text() == m_journaledTitle)
        return;
    m_journaledTitle = m_titleEdit->text();
    journal(JournalEvent::Title, {m_journaledTitle});
}

// Said once, after the command that could not be journalled has done its work.
void MainWindow::journalFailed() {
    if (m_journalFailureShown)
        return;
    m_journalFailureShown = true;
    // Built at once and copied into the lambda: by the time the timer runs, error() may say
    // something else.
    const QString message =
        QStringLiteral("Das Rennjournal kann nicht geschrieben werden: %1. Die Zeitnahme geht "
                       "weiter; speichern Sie das Protokoll von Hand.")
            .arg(m_journal.error());
    QTimer::singleShot(0, this, [message] { showErrorBox(message); });
}

// ---- settings, help and information

void MainWindow::applySettings() {
    setRole(m_runningDisplay, QPalette::WindowText,
            fromColorRef(m_settings->readInt(QStringLiteral("Color1"))));
    setRole(m_lastTimeDisplay, QPalette::WindowText,
            fromColorRef(m_settings->readInt(QStringLiteral("Color2"))));
    const QColor display = fromColorRef(m_settings->readInt(QStringLiteral("Color3")));
    for (QWidget* w :
         {static_cast<QWidget*>(m_displayPanel), static_cast<QWidget*>(m_runningDisplay),
          static_cast<QWidget*>(m_lastTimeDisplay)})
        setRole(w, QPalette::Window, display);
    // The stored title replaces whatever stands in the field. Nothing is journalled here, as
    // setText() does not raise editingFinished; the next journalTitle() or beginJournal() picks
    // the change up.
    m_titleEdit->setText(m_settings->readString(QStringLiteral("Titul")));
}

// The port is closed while the dialog is open and opened again from the
// stored value after it, however the dialog was left.
void MainWindow::showSettings() {
    m_barriers->close();
    // Set by hand so the button looks pressed for F2 as well as for a click, which toggles it by
    // itself.
    m_settingsButton->setChecked(true);
    m_settingsDialog->exec();
    m_settingsButton->setChecked(false);
    openStoredPort();
}

// Called back from the settings dialog. The barrier port is left alone, since showSettings() has
// closed it and opens it again afterwards.
void MainWindow::applySavedSettings() {
    m_barriers->setModes(m_settings->readInt(QStringLiteral("Kind")),
                         m_settings->readInt(QStringLiteral("Kind2")));
    applySettings();
    // Last, as it throws on a port outside the range and the rest is then already in force.
    applyLivePort();
}

// ---- live results

void MainWindow::applyLivePort() {
    const int port = m_settings->readInt(QStringLiteral("LivePort"));
    if (port != 0 && port == m_liveServer.port())
        return; // serving already: the spectators keep their connections
    m_liveServer.stop();
    // Taken down before the steps that can fail, so that no address of a stopped server is left
    // standing.
    m_liveAddress->hide();
    if (port == 0)
        return;
    // Checked before the cast to 16 bits, which would wrap around: 65616 would turn into 80.
    if (port < 0 || port > 65535)
        throw AppError(QStringLiteral("Live-Ergebnisse: den Port %1 gibt es nicht (1 bis 65535; "
                                      "0 schaltet sie aus)")
                           .arg(port));
    m_liveServer.start(quint16(port));
    publishLiveResults();
    m_liveAddress->setText(QStringLiteral("Live-Ergebnisse: ") + m_liveServer.address());
    m_liveAddress->show();
}

void MainWindow::liveResultsChanged() {
    // A running timer is not started anew, so a steady flow of changes cannot put the page off.
    // Changes at 0, 100 and 240 ms give one page at 250; one at 260 gives the next at 510. The
    // state is read when the timer fires, so a call may come before the change is complete, as in
    // setControls().
    if (m_liveServer.isRunning() && !m_liveTimer->isActive())
        m_liveTimer->start();
}

void MainWindow::publishLiveResults() {
    const StringTable& protocol = m_grid->table();
    // The function gets copies of the rows and texts and captures neither this nor a widget, so
    // rankProtocol() can run later or in another thread without touching the window. Rows start at
    // 1 to leave out the header.
    m_liveServer.publish(
        [rows = protocol.dataRows(1, protocol.rows() - 1), title = m_titleEdit->text(),
         running = m_clock.running(),
         last = m_lastTimeDisplay->text()] { return rankProtocol(rows, title, running, last); });
}

void MainWindow::showHelp() {
    if (HelpViewer* viewer = helpViewer())
        viewer->showTableOfContents();
}

void MainWindow::showInfo() {
    m_infoButton->setChecked(true);
    m_info->exec();
    m_infoButton->setChecked(false);
}

// ---- keys, layout and closing

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Keys typed in a modal dialog go to that dialog's own window and are not seen here.
    if (event->type() != QEvent::KeyPress ||
        (watched != windowHandle() && watched != m_startNumberBox->view()))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    guarded([&] { handleKey(key->key(), key->modifiers()); });
    // False hands the key on, so the focused control receives it after the command has run.
    return false;
}

void MainWindow::handleKey(int key, Qt::KeyboardModifiers modifiers) {
    buildDialogs();
    switch (keyCommand(key, modifiers)) {
    case KeyCommand::None:
        break;
    case KeyCommand::Close:
        close();
        break;
    case KeyCommand::Start:
        if (m_startButton->isEnabled())
            startRun(RunSource::Key);
        break;
    case KeyCommand::Finish:
        if (m_finishButton->isEnabled())
            finishRun(RunSource::Key);
        break;
    case KeyCommand::Stop:
        // A key does not honour a disabled button as a click does, so the state is asked here;
        // stopRun() and clearProtocol() have no such check themselves.
        if (m_stopButton->isEnabled())
            stopRun();
        break;
    case KeyCommand::ClearProtocol:
        if (m_clearButton->isEnabled())
            clearProtocol();
        break;
    case KeyCommand::ToggleStartLock:
        toggleStartLock();
        break;
    case KeyCommand::ToggleFinishLock:
        toggleFinishLock();
        break;
    case KeyCommand::Help:
        showHelp();
        break;
    case KeyCommand::Settings:
        showSettings();
        break;
    case KeyCommand::Info:
        showInfo();
        break;
    case KeyCommand::Print:
        printProtocol();
        break;
    case KeyCommand::Word:
        exportToWord();
        break;
    case KeyCommand::Excel:
        exportToExcel();
        break;
    case KeyCommand::Web:
        saveWebPage();
        break;
    case KeyCommand::Open:
        openProtocol();
        break;
    case KeyCommand::Save:
        saveProtocol();
        break;
    }
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    guarded([this] { arrangeLayout(); });
}

void MainWindow::arrangeLayout() {
    const int w = width();
    const int h = height();
    m_toolBar->setGeometry(0, 0, w, m_toolBar->height());
    // The display panel keeps its width at the right edge; the panels on the left take what
    // remains, and the grid takes the height left between kGridTop and the status bar.
    m_runPanel->resize(w - kDisplayPanelWidth, m_runPanel->height());
    m_protocolPanel->resize(w - kDisplayPanelWidth, m_protocolPanel->height());
    m_displayPanel->move(w - kDisplayPanelWidth, m_displayPanel->y());
    m_grid->setGeometry(0, kGridTop, w, h - kGridTop - kStatusBarHeight);
    m_statusBar->setGeometry(0, h - kStatusBarHeight, w, kStatusBarHeight);
    // Widths depend on the column count too, so clearing, opening and restoring a protocol lay the
    // window out again without a resize.
    const std::vector<int> widths = columnWidths(w, m_grid->table().cols());
    for (int c = 0; c < int(widths.size()); ++c)
        m_grid->setColWidth(c, widths[size_t(c)]);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    buildDialogs();
    // Refused until shown otherwise: if the question is answered with Nein or fails, the window
    // stays open.
    event->ignore();
    guarded([&] {
        if (!confirmClose())
            return;
        // Accepted before shutDown(), so the window still closes when a step in there throws.
        event->accept();
        shutDown();
    });
}

bool MainWindow::confirmClose() {
    return m_confirm->ask(QStringLiteral("Ja"), QStringLiteral("Nein"), 104,
                          QStringLiteral("Beenden?"), ConfirmDialog::Question) == 1;
}

void MainWindow::shutDown() {
    // Catches a title still being typed, and has to come before ProgramEnd, the journal's last
    // entry.
    journalTitle();
    // Asked directly and not through journal(), which would begin a journal just to end it.
    if (m_journal.isOpen())
        m_journal.append(m_clockSource.nowMs(), JournalEvent::ProgramEnd);
    m_journal.close();
    m_barriers->close();
    m_displayTimer->stop();
    endHelp();
    // applySettings() reads this back into the field at the next program start.
    m_settings->writeString(QStringLiteral("Titul"), m_titleEdit->text());
}
