#include "MainWindow.h"

#include "BarrierStatus.h"
#include "Pictures.h"
#include "help/HelpViewer.h"
#include "help/InfoDialog.h"
#include "journal/JournalReplay.h"
#include "live/LiveResults.h"
#include "office/ExportFile.h"
#include "office/OfficeExports.h"
#include "platform/AppError.h"
#include "platform/Clock.h"
#include "platform/ConfirmDialog.h"
#include "platform/ErrorBox.h"
#include "platform/FirstDownPicksFirst.h"
#include "platform/FormBuilder.h"
#include "platform/StringGrid.h"
#include "protocol/ProtocolCommands.h"
#include "results/CertificatesPdf.h"
#include "results/ResultListPdf.h"
#include "results/Scoreboard.h"
#include "settings/SettingsDialog.h"
#include "settings/SettingsStore.h"
#include "starters/StarterListWindow.h"
#include "starters/TakeOver.h"
#include "timing/KeyTable.h"
#include "timing/RunCommands.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

namespace {

constexpr int kHintMs = 5000; // how long a hint stays in the status bar

} // namespace

MainWindow::MainWindow(Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_clock(clock)
    , m_protocolModel(m_race)
    , m_recorder(m_race, clock, [this](const QString& error) { journalFailed(error); })
    , m_barriers(new BarrierWatcher(clock, this))
    , m_settings(std::make_unique<SettingsStore>())
    , m_live(m_race)
    , m_view(m_race, m_form) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Talfix v.1.0"));
    setWindowIcon(stopwatchIcon());
    setFont(arial(12));
    // The designed size is the smallest; maximising gives the grid the screen.
    resize(792, 566);
    setMinimumSize(792, 566);
    m_form.build(this, &m_protocolModel);
    m_barrierStatus = new BarrierStatus(*m_barriers, *m_settings, m_form.barrierPort, this);

    bind(m_form.displayTimer, &QTimer::timeout, &MainWindow::tick);
    wireRunControls();
    wireProtocol();
    wireRace();

    m_form.stopButton->hide();
    m_form.clockLabel->hide();
    m_view.showRunState();
    // Key preview: the window's keys pass here once, before the focused control.
    winId();
    windowHandle()->installEventFilter(this);
    // The open start-number list is a window of its own; F7 must finish from there too.
    m_form.startNumberBox->view()->installEventFilter(this);
    firstDownPicksFirst(m_form.startNumberBox);
    guarded([this] { create(); });
}

// The grid goes first: an editor it closes on the way must not reach a race that is gone.
MainWindow::~MainWindow() {
    disconnect(&m_protocolModel, nullptr, this, nullptr);
    disconnect(m_form.titleEdit, nullptr, this, nullptr);
    delete m_form.grid;
}

template <class Sender, class Signal, class... Args>
void MainWindow::bind(Sender* sender, Signal signal, void (MainWindow::*handler)(Args...)) {
    connect(sender, signal, this,
            [this, handler](Args... args) { guarded([&] { (this->*handler)(args...); }); });
}

template <class Sender, class Signal, class Handler>
void MainWindow::bind(Sender* sender, Signal signal, Handler handler) {
    connect(sender, signal, this, [this, handler] { guarded([&] { handler(this); }); });
}

void MainWindow::wireRunControls() {
    const MainForm& f = m_form;
    // Start, Finish and Stop act on the press, not the release: no time lost.
    bind(f.startButton, &QPushButton::pressed, [](MainWindow* w) { w->startRun(); });
    bind(f.finishButton, &QPushButton::pressed, [](MainWindow* w) { w->finishRun(); });
    bind(f.stopButton, &QPushButton::pressed, &MainWindow::stopRun);
    bind(f.falseStartButton, &QPushButton::clicked, &MainWindow::falseStart);
    bind(f.starterListButton, &QPushButton::clicked, &MainWindow::showStarterList);
    bind(f.computeButton, &QPushButton::clicked, &MainWindow::computePlaces);
    for (QToolButton* b : {f.startBarrierFree, f.startBarrierLocked})
        bind(b, &QToolButton::clicked, [](MainWindow* w) { w->toggleLock(Barrier::Start); });
    for (QToolButton* b : {f.finishBarrierFree, f.finishBarrierLocked})
        bind(b, &QToolButton::clicked, [](MainWindow* w) { w->toggleLock(Barrier::Finish); });
    const std::pair<QRadioButton*, Run> runs[] = {
        {f.preRunRadio, Run::PreRun}, {f.run1Radio, Run::Run1}, {f.run2Radio, Run::Run2}};
    for (const auto& [radio, run] : runs)
        connect(radio, &QRadioButton::toggled, this, [this, run = run](bool chosen) {
            if (chosen)
                guarded([&] { record(RaceEvents::ChooseRun{run}); });
        });
    bind(f.startNumberBox, &QComboBox::currentIndexChanged, [](MainWindow* w) {
        w->record(RaceEvents::PickStartNumber{w->m_form.startNumberBox->currentText()});
    });
}

void MainWindow::wireProtocol() {
    const MainForm& f = m_form;
    bind(f.helpButton, &QToolButton::clicked, &MainWindow::showHelp);
    bind(f.settingsButton, &QToolButton::clicked, &MainWindow::showSettings);
    bind(f.infoButton, &QToolButton::clicked, &MainWindow::showInfo);
    bind(f.openButton, &QToolButton::clicked, &MainWindow::openProtocol);
    bind(f.saveButton, &QToolButton::clicked, &MainWindow::saveProtocol);
    bind(f.wordButton, &QToolButton::clicked, &MainWindow::exportToWord);
    bind(f.excelButton, &QToolButton::clicked, &MainWindow::exportToExcel);
    bind(f.webButton, &QToolButton::clicked, &MainWindow::saveWebPage);
    bind(f.clearButton, &QToolButton::clicked, &MainWindow::clearProtocol);
    bind(f.replaceAction, &QAction::triggered, &MainWindow::replaceRowTime);
    bind(f.deleteRowAction, &QAction::triggered, &MainWindow::deleteRow);
    bind(f.resultListAction, &QAction::triggered, &MainWindow::writeResultList);
    bind(f.certificatesAction, &QAction::triggered, &MainWindow::writeCertificates);
    bind(f.scoreboardAction, &QAction::triggered, &MainWindow::toggleScoreboard);
    connect(f.grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        m_form.gridMenu->popup(m_form.grid->viewport()->mapToGlobal(at));
    });
    bind(&m_protocolModel, &ProtocolTableModel::edited, &MainWindow::editCell);
    bind(f.titleEdit, &QLineEdit::textChanged, &MainWindow::editTitle);
}

void MainWindow::wireRace() {
    // The title field and the stored title are one value.
    bind(&m_race, &Race::titleChanged,
         [](MainWindow* w) { w->m_settings->setTitle(w->m_race.title()); });
    bind(m_barriers, &BarrierWatcher::fired, &MainWindow::barrierFired);
    bind(m_barriers, &BarrierWatcher::wayChanged, [](MainWindow* w) {
        w->m_recorder.setBarrierWay({w->m_barriers->portName(), w->m_barriers->way()});
    });
}

// The dialogs are made once the window is on the screen: they are not
// needed for it, and making them takes longer than the window itself.
void MainWindow::buildDialogs() {
    if (m_confirm)
        return;
    m_protocol = std::make_unique<ProtocolCommands>(this);
    m_confirm = new ConfirmDialog(QStringLiteral("Gleitwerk-Software"), this);
    m_settingsDialog = new SettingsDialog(
        *m_settings, [this] { applySavedSettings(); }, this);
    m_starterList = new StarterListWindow(
        [this](const StringTable& list) { takeOverStarters(list); }, m_confirm, this);
    m_info = new InfoDialog(this);
}

void MainWindow::create() {
    setApplicationHelpFile(helpFilePath());
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    m_settings->ensureDefaults();
    applySettings();
    // The race begins with the stored title; the journal's first protocol holds it.
    m_race.apply(RaceEvents::SetTitle{m_settings->title()});
    m_form.setDisplayFont(m_displayFont.install());
    m_scoreboard = new Scoreboard(m_race, m_clock, m_form.runningDisplay->font().family(), this);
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
    buildDialogs();
    m_form.activate();
    // Before the barriers can change the protocol; whatever becomes of it,
    // the barriers are watched afterwards.
    guarded([this] { offerRestore(); });
    m_barriers->setModes(m_settings->startMode(), m_settings->finishMode());
    m_barrierStatus->openStoredPort();
}

void MainWindow::record(const RaceEvent& event) {
    if (const auto* finish = std::get_if<RaceEvents::Finish>(&event); finish && m_scoreboard)
        m_scoreboard->setFinisher(finish->startNumber, finish->time.text());
    m_recorder.record(event);
}

void MainWindow::editCell(int col, int row, const QString& old, const QString& text) {
    record(RaceEvents::EditCell{row, col, old, text});
}

void MainWindow::editTitle(const QString& title) {
    if (title != m_race.title())
        record(RaceEvents::SetTitle{title});
}

void MainWindow::tick() {
    if (const auto shown = runningTime(m_race.run(), m_clock.nowMs()))
        m_form.runningDisplay->setText(*shown);
}

// ---- the run

// A key or button that does nothing because its barrier is locked says so.
void MainWindow::startRun(RunSource source) {
    if (!startRunAt(m_clock.nowMs(), source) && m_race.run().controls.start &&
        m_race.run().startLocked)
        m_form.statusBar->showMessage(QStringLiteral("Startschranke gesperrt – F11 gibt sie frei"),
                                      kHintMs);
}

bool MainWindow::startRunAt(qint64 stampMs, RunSource source, int uncertaintyMs) {
    const auto start = startCommand(m_race.run(), stampMs, source, m_clock.bootId(), uncertaintyMs);
    if (!start)
        return false;
    m_form.grid->commitEdit();
    record(*start);
    arrangeLayout();
    return true;
}

void MainWindow::finishRun(RunSource source) {
    if (!finishRunAt(m_clock.nowMs(), source) && m_race.run().controls.finish &&
        m_race.run().finishLocked)
        m_form.statusBar->showMessage(QStringLiteral("Zielschranke gesperrt – F12 gibt sie frei"),
                                      kHintMs);
}

// The booked row is shown and marked; a time already in its cell stays, and
// the new one gets a row of its own.
bool MainWindow::finishRunAt(qint64 stampMs, RunSource source, int uncertaintyMs) {
    auto event = finishCommand(m_race.run(), stampMs, source, uncertaintyMs);
    if (!event)
        return false;
    auto& finish = std::get<RaceEvents::Finish>(*event);
    const QString startNumber = finish.startNumber;
    const auto kept = keepBookedTime(finish, m_race);
    m_form.grid->commitEdit();
    if (kept)
        m_recorder.note(JournalEvent::TimeKept,
                        {startNumber, runName(runColumnOf(finish.run)), *kept});
    record(finish);
    m_form.grid->showCell(runColumnOf(finish.run), bookedRow(finish, m_race));
    if (kept)
        m_form.statusBar->showMessage(
            QStringLiteral("%1 von Startnummer %2 hatte schon %3: neue Zeit %4 als nicht "
                           "zugeordnete Zeile gebucht")
                .arg(runName(runColumnOf(finish.run)), startNumber, *kept, finish.time.text()));
    return true;
}

void MainWindow::stopRun() {
    record(stopCommand(m_race.run(), m_clock.nowMs()));
}

// The button appears where START was: the second click of a double-click on
// START is not a false start.
void MainWindow::falseStart() {
    const qint64 sinceStart = m_race.run().elapsedMs(m_clock.nowMs());
    if (m_race.run().carOnCourse() && sinceStart >= 0 &&
        sinceStart < QApplication::doubleClickInterval())
        return;
    stopRun();
    record(RaceEvents::FalseStart{});
}

void MainWindow::clearProtocol() {
    if (m_confirm->ask(QStringLiteral("OK"), QStringLiteral("Abbrechen"), 72,
                       QStringLiteral("Protokoll wird gelöscht!"), ConfirmDialog::Information) != 1)
        return;
    m_form.grid->commitEdit();
    record(clearedProtocol(m_race));
    arrangeLayout();
}

void MainWindow::toggleLock(Barrier barrier) {
    const bool locked = barrier == Barrier::Start ? startLocked() : finishLocked();
    record(RaceEvents::SetLock{barrier, !locked});
}

// Start and Finish only while they are possible, as from the buttons.
// A stamp the watcher could not take at once is booked all the same, and the
// operator told how far it may be off, to time the run again or let it stand.
void MainWindow::barrierFired(BarrierCall call, qint64 stampMs, int uncertaintyMs) {
    const bool start = call == BarrierCall::Start;
    const bool booked = start ? startRunAt(stampMs, RunSource::Barrier, uncertaintyMs)
                              : finishRunAt(stampMs, RunSource::Barrier, uncertaintyMs);
    if (booked && uncertaintyMs > kCertainWithinMs)
        m_form.statusBar->showMessage(
            QStringLiteral("%1 unsicher: ±%2 ms")
                .arg(start ? QStringLiteral("Startzeit") : QStringLiteral("Zielzeit"))
                .arg(uncertaintyMs));
}

// ---- the protocol

void MainWindow::showStarterList() {
    m_starterList->exec();
    record(RaceEvents::StarterListClosed{});
}

void MainWindow::takeOverStarters(const StringTable& list) {
    QStringList numbers;
    for (const QStringList& row : participants(list))
        numbers << row.value(0);
    record(RaceEvents::NewProtocol{NewProtocolKind::StartersTakenOver,
                                   QStringLiteral("Starterliste übernommen"), m_race.header(),
                                   protocolRows(takenOverRows(list)), numbers, m_race.title()});
}

// "Berechnen" ranks as many rows as the finish offers start numbers.
void MainWindow::computePlaces() {
    m_form.grid->commitEdit();
    record(RaceEvents::Compute{int(m_race.startNumbers().size())});
}

void MainWindow::replaceRowTime() {
    m_form.grid->commitEdit();
    const StringGrid& grid = *m_form.grid;
    if (const auto replace = m_protocol->replace(m_race, grid.currentRow(), grid.currentCol()))
        record(*replace);
}

void MainWindow::deleteRow() {
    m_form.grid->commitEdit();
    if (const int row = m_form.grid->currentRow(); m_race.isUnassignedRow(row))
        record(RaceEvents::DeleteRow{row});
}

void MainWindow::saveProtocol() {
    m_form.grid->commitEdit();
    if (const QString path = m_protocol->save(m_race); !path.isEmpty())
        m_recorder.note(JournalEvent::Saved, {path});
}

void MainWindow::printProtocol() {
    m_form.grid->commitEdit();
    QList<int> widths;
    for (int c = 0; c < Column::Count; ++c)
        widths << m_form.grid->colWidth(c);
    m_protocol->print(m_race, widths);
}

void MainWindow::saveWebPage() {
    m_form.grid->commitEdit();
    m_protocol->saveWebPage(m_race);
}

void MainWindow::exportToWord() {
    m_form.grid->commitEdit();
    ::exportToWord(m_race.title(), m_race.texts());
}

void MainWindow::exportToExcel() {
    m_form.grid->commitEdit();
    ::exportToExcel(m_race.title(), m_race.texts());
}

void MainWindow::writeResultList() {
    m_form.grid->commitEdit();
    const QDateTime now = QDateTime::currentDateTime();
    const QString path = newExportPath(QStringLiteral("pdf"), now, QStringLiteral("Ergebnisliste"));
    writeResultListPdf(path, m_race.title(),
                       rankProtocol(m_race.rows(), m_race.title(), false, {}).classes, now.date());
    openExport(path);
}

void MainWindow::writeCertificates() {
    m_form.grid->commitEdit();
    const QList<LiveEntry> entries =
        certificateEntries(rankProtocol(m_race.rows(), m_race.title(), false, {}).classes,
                           m_settings->certificatePlaces());
    const QDateTime now = QDateTime::currentDateTime();
    const QString path = newExportPath(QStringLiteral("pdf"), now, QStringLiteral("Urkunden"));
    writeCertificatesPdf(path, m_race.title(), entries, now.date());
    openExport(path);
}

void MainWindow::toggleScoreboard() {
    m_scoreboard->toggle(*this);
}

// A file that cannot be read changes nothing; the clearing question comes first all the same.
void MainWindow::openProtocol() {
    m_form.grid->commitEdit();
    if (m_race.run().controls.clear)
        clearProtocol(); // asks; the opening goes on whatever the answer
    if (const auto opened = m_protocol->open(m_race)) {
        record(*opened);
        arrangeLayout();
    }
}

// After an abnormal end, or a normal one that left changes unsaved: the race
// as it stood at the last event journalled, the car on the course included.
void MainWindow::offerRestore() {
    const auto journal = RaceJournal::unfinished();
    if (!journal)
        return;
    if (!m_confirm->yes(64, journal->question())) {
        RaceJournal::markDeclined(journal->path, m_clock.nowMs());
        return;
    }
    const auto restored = restoredRace(journal->path, m_clock.bootId());
    if (!restored)
        return;
    record(restored->protocol);
    arrangeLayout();
    m_form.statusBar->showMessage(restoredSummary(m_race, m_clock.nowMs()), 60000);
    // Said once the window is ready, not in the middle of activation.
    if (!restored->skipped.isEmpty())
        QTimer::singleShot(0, this,
                           [text = skippedText(restored->skipped)] { showErrorBox(text); });
    if (restored->lostRun)
        QTimer::singleShot(0, this,
                           [text = lostRunText(restored->lostStartNumber)] { showErrorBox(text); });
}

// Said once, after the command that could not be journalled has done its work.
void MainWindow::journalFailed(const QString& error) {
    const QString message =
        QStringLiteral("Das Rennjournal kann nicht geschrieben werden: %1. Die Zeitnahme geht "
                       "weiter; speichern Sie das Protokoll von Hand.")
            .arg(error);
    QTimer::singleShot(0, this, [message] { showErrorBox(message); });
}

// ---- settings, help and information

// One after the other: a value that cannot be read leaves those before it applied.
void MainWindow::applySettings() {
    m_form.setRunningColour(m_settings->runningColour());
    m_form.setLastTimeColour(m_settings->lastTimeColour());
    m_form.setDisplayBackground(m_settings->displayColour());
}

// The port is closed while the dialog is open and opened again from the
// stored value after it, however the dialog was left.
void MainWindow::showSettings() {
    m_barriers->close();
    m_form.settingsButton->setChecked(true);
    m_settingsDialog->exec();
    m_form.settingsButton->setChecked(false);
    m_barrierStatus->openStoredPort();
}

// "OK" in the settings dialog: the stored title comes back with the colours.
void MainWindow::applySavedSettings() {
    m_barriers->setModes(m_settings->startMode(), m_settings->finishMode());
    applySettings();
    if (const QString title = m_settings->title(); title != m_race.title())
        record(RaceEvents::SetTitle{title});
    applyLivePort();
}

void MainWindow::applyLivePort() {
    m_form.liveAddress->hide();
    const QString address = m_live.applyPort(m_settings->livePort());
    m_form.liveAddress->setText(QStringLiteral("Live-Ergebnisse: ") + address);
    m_form.liveAddress->setVisible(!address.isEmpty());
}

void MainWindow::showHelp() {
    if (HelpViewer* viewer = helpViewer())
        viewer->showTableOfContents();
}

void MainWindow::showInfo() {
    m_form.infoButton->setChecked(true);
    m_info->exec();
    m_form.infoButton->setChecked(false);
}

// ---- keys, layout and closing

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress ||
        (watched != windowHandle() && watched != m_form.startNumberBox->view()))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    guarded([&] { handleKey(key->key(), key->modifiers()); });
    return false;
}

void MainWindow::handleKey(int key, Qt::KeyboardModifiers modifiers) {
    buildDialogs();
    const KeyCommand command = keyCommand(key, modifiers);
    const Controls& can = m_race.run().controls;
    if (command == KeyCommand::Start)
        startRun(RunSource::Key);
    else if (command == KeyCommand::Finish)
        finishRun(RunSource::Key);
    else if (command == KeyCommand::Stop && can.stop)
        stopRun();
    else if (command == KeyCommand::ClearProtocol && can.clear)
        clearProtocol();
    else if (command == KeyCommand::ToggleStartLock)
        toggleLock(Barrier::Start);
    else if (command == KeyCommand::ToggleFinishLock)
        toggleLock(Barrier::Finish);
    else if (command == KeyCommand::Close)
        close();
    static const QHash<KeyCommand, void (MainWindow::*)()> commands = {
        {KeyCommand::Help, &MainWindow::showHelp},
        {KeyCommand::Settings, &MainWindow::showSettings},
        {KeyCommand::Info, &MainWindow::showInfo},
        {KeyCommand::Print, &MainWindow::printProtocol},
        {KeyCommand::Word, &MainWindow::exportToWord},
        {KeyCommand::Excel, &MainWindow::exportToExcel},
        {KeyCommand::Web, &MainWindow::saveWebPage},
        {KeyCommand::Open, &MainWindow::openProtocol},
        {KeyCommand::Save, &MainWindow::saveProtocol},
        {KeyCommand::ResultList, &MainWindow::writeResultList},
        {KeyCommand::Certificates, &MainWindow::writeCertificates},
        {KeyCommand::Scoreboard, &MainWindow::toggleScoreboard}};
    if (const auto handler = commands.value(command))
        (this->*handler)();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    guarded([this] { arrangeLayout(); });
}

void MainWindow::arrangeLayout() {
    m_form.arrange(width(), height());
}

void MainWindow::closeEvent(QCloseEvent* event) {
    buildDialogs();
    event->ignore();
    guarded([&] {
        if (!(m_recorder.unsaved()
                  ? m_confirm->yes(72,
                                   QStringLiteral("Das Protokoll ist nicht gespeichert. Beenden?"))
                  : m_confirm->yes(104, QStringLiteral("Beenden?"))))
            return;
        event->accept();
        shutDown();
    });
}

void MainWindow::shutDown() {
    m_recorder.close();
    m_barriers->close();
    m_form.displayTimer->stop();
    endHelp();
    m_settings->setTitle(m_race.title());
}
