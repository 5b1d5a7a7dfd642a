#include "MainWindow.h"

#include "BarrierStatus.h"
#include "Pictures.h"
#include "help/HelpViewer.h"
#include "help/InfoDialog.h"
#include "journal/JournalReplay.h"
#include "office/ExportFile.h"
#include "office/OfficeExports.h"
#include "platform/AppError.h"
#include "platform/Clock.h"
#include "platform/ConfirmDialog.h"
#include "platform/ErrorBox.h"
#include "platform/FirstDownPicksFirst.h"
#include "platform/FormBuilder.h"
#include "platform/StringGrid.h"
#include "ProtocolCommands.h"
#include "results/CertificatesPdf.h"
#include "results/ResultListPdf.h"
#include "protocol/Standings.h"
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

constexpr int kTitlePauseMs = 1500; // a title typed is one change once typing pauses

void showHelpContents() {
    if (HelpViewer* viewer = helpViewer())
        viewer->showTableOfContents();
}

} // namespace

MainWindow::MainWindow(Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_clock(clock)
    , m_protocolModel(m_race)
    , m_recorder(m_race, clock, [this](const QString& error) { journalFailed(error); })
    , m_desk(m_race, m_recorder, clock)
    , m_barriers(new BarrierWatcher(clock, this))
    , m_settings(std::make_unique<SettingsStore>())
    , m_live(m_race)
    , m_view(m_race, m_form)
    , m_titlePause(new QTimer(this)) {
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
    connect(sender, signal, this, [this, handler](Args... args) {
        guarded([&] {
            settleTitle();
            (this->*handler)(args...);
        });
    });
}

template <class Sender, class Signal, class Handler>
void MainWindow::bind(Sender* sender, Signal signal, Handler handler) {
    connect(sender, signal, this, [this, handler](const auto&... args) {
        guarded([&] {
            settleTitle();
            if constexpr (std::is_invocable_v<Handler, MainWindow*, decltype(args)...>)
                handler(this, args...);
            else if constexpr (std::is_invocable_v<Handler, MainWindow*>)
                handler(this); // a button's "checked" and the like are not needed
        });
    });
}

void MainWindow::wireRunControls() {
    const MainForm& f = m_form;
    // Start, Finish and Stop act on the press, not the release: no time lost.
    bind(f.startButton, &QPushButton::pressed, [](MainWindow* w) { w->run(RunSource::Button, true); });
    bind(f.finishButton, &QPushButton::pressed,
         [](MainWindow* w) { w->run(RunSource::Button, false); });
    bind(f.stopButton, &QPushButton::pressed, [](MainWindow* w) { w->m_desk.stop(); });
    bind(f.falseStartButton, &QPushButton::clicked,
         [](MainWindow* w) { w->m_desk.falseStart(QApplication::doubleClickInterval()); });
    bind(f.starterListButton, &QPushButton::clicked, &MainWindow::showStarterList);
    bind(f.computeButton, &QPushButton::clicked, [](MainWindow* w) {
        w->m_form.grid->commitEdit();
        w->m_desk.compute(w->m_settings->ties());
    });
    for (QToolButton* b : {f.startBarrierFree, f.startBarrierLocked})
        bind(b, &QToolButton::clicked, [](MainWindow* w) { w->m_desk.toggleLock(Barrier::Start); });
    for (QToolButton* b : {f.finishBarrierFree, f.finishBarrierLocked})
        bind(b, &QToolButton::clicked,
             [](MainWindow* w) { w->m_desk.toggleLock(Barrier::Finish); });
    const std::pair<QRadioButton*, Run> runs[] = {
        {f.preRunRadio, Run::PreRun}, {f.run1Radio, Run::Run1}, {f.run2Radio, Run::Run2}};
    for (const auto& [radio, run] : runs)
        connect(radio, &QRadioButton::toggled, this, [this, run = run](bool chosen) {
            if (chosen)
                guarded([&] { m_desk.chooseRun(run); });
        });
    bind(f.startNumberBox, &QComboBox::currentIndexChanged,
         [](MainWindow* w) { w->m_desk.pick(w->m_form.startNumberBox->currentText()); });
}

void MainWindow::wireProtocol() {
    const MainForm& f = m_form;
    const auto committed = [](void (*command)(MainWindow*)) {
        return [command](MainWindow* w) {
            w->m_form.grid->commitEdit();
            command(w);
        };
    };
    bind(f.helpButton, &QToolButton::clicked, [](MainWindow*) { showHelpContents(); });
    bind(f.settingsButton, &QToolButton::clicked, &MainWindow::showSettings);
    bind(f.infoButton, &QToolButton::clicked, &MainWindow::showInfo);
    bind(f.openButton, &QToolButton::clicked, &MainWindow::openProtocol);
    bind(f.saveButton, &QToolButton::clicked, &MainWindow::saveProtocol);
    bind(f.wordButton, &QToolButton::clicked, &MainWindow::exportWord);
    bind(f.excelButton, &QToolButton::clicked, &MainWindow::exportExcel);
    bind(f.webButton, &QToolButton::clicked, &MainWindow::saveWebPage);
    bind(f.clearButton, &QToolButton::clicked, &MainWindow::clearProtocol);
    bind(f.replaceAction, &QAction::triggered, committed([](MainWindow* w) {
             const StringGrid& grid = *w->m_form.grid;
             w->m_desk.replace(w->m_protocol->replace(w->m_race, grid.currentRow(), grid.currentCol()));
         }));
    bind(f.deleteRowAction, &QAction::triggered,
         committed([](MainWindow* w) { w->m_desk.deleteRow(w->m_form.grid->currentRow()); }));
    bind(f.resultListAction, &QAction::triggered, &MainWindow::writeResultList);
    bind(f.certificatesAction, &QAction::triggered, &MainWindow::writeCertificates);
    bind(f.scoreboardAction, &QAction::triggered,
         [](MainWindow* w) { w->m_scoreboard->toggle(*w); });
    connect(f.grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        m_form.gridMenu->popup(m_form.grid->viewport()->mapToGlobal(at));
    });
    bind(&m_protocolModel, &ProtocolTableModel::edited,
         [](MainWindow* w, int col, int row, const QString& old, const QString& text) {
             w->m_desk.edit(row, col, old, text);
         });
    // The title is one change when typing pauses or the field is left, not one per key.
    m_titlePause->setSingleShot(true);
    m_titlePause->setInterval(kTitlePauseMs);
    connect(f.titleEdit, &QLineEdit::textChanged, m_titlePause, qOverload<>(&QTimer::start));
    bind(m_titlePause, &QTimer::timeout, &MainWindow::commitTitle);
    bind(f.titleEdit, &QLineEdit::editingFinished, &MainWindow::commitTitle);
}

void MainWindow::wireRace() {
    // The title field and the stored title are one value.
    bind(&m_race, &Race::titleChanged,
         [](MainWindow* w) { w->m_settings->setTitle(w->m_race.title()); });
    bind(m_barriers, &BarrierWatcher::fired, [](MainWindow* w, BarrierCall call, qint64 stampMs,
                                                 int uncertaintyMs) {
        w->m_form.grid->commitEdit();
        w->m_desk.barrier(call, stampMs, uncertaintyMs);
    });
    bind(m_barriers, &BarrierWatcher::wayChanged, [](MainWindow* w) {
        w->m_recorder.setBarrierWay({w->m_barriers->portName(), w->m_barriers->way()});
    });
    connect(&m_desk, &TimingDesk::said, m_form.statusBar, &QStatusBar::showMessage);
    connect(&m_desk, &TimingDesk::finishBooked, m_form.grid, &StringGrid::showCell);
    bind(&m_desk, &TimingDesk::started, &MainWindow::arrangeLayout);
    bind(&m_desk, &TimingDesk::protocolReplaced, &MainWindow::arrangeLayout);
    bind(m_settings.get(), &SettingsStore::changed, [](MainWindow* w) {
        w->m_live.setTies(w->m_settings->ties());
        if (w->m_scoreboard)
            w->m_scoreboard->setTies(w->m_settings->ties());
    });
}

// The dialogs are made once the window is on the screen: they are not
// needed for it, and making them takes longer than the window itself.
void MainWindow::buildDialogs() {
    if (m_confirm)
        return;
    m_protocol = std::make_unique<ProtocolCommands>(this, *m_settings);
    m_confirm = new ConfirmDialog(QStringLiteral("Gleitwerk-Software"), this);
    m_desk.setClearQuestion([this] {
        return m_confirm->ask(QStringLiteral("OK"), QStringLiteral("Abbrechen"), 72,
                              QStringLiteral("Protokoll wird gelöscht!"),
                              ConfirmDialog::Information) == 1;
    });
    m_settingsDialog = new SettingsDialog(
        *m_settings, [this] { applySavedSettings(); }, this);
    m_starterList = new StarterListWindow(
        [this](const StringTable& list) { takeOverStarters(list); }, m_confirm, *m_settings, this);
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
    m_scoreboard->setTies(m_settings->ties());
    m_live.setTies(m_settings->ties());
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

void MainWindow::tick() {
    if (const auto shown = runningTime(m_race.run(), m_clock.nowMs()))
        m_form.runningDisplay->setText(*shown);
}

// Start or finish by hand: the cell being typed is taken first.
void MainWindow::run(RunSource source, bool start) {
    m_form.grid->commitEdit();
    start ? m_desk.start(source) : m_desk.finish(source);
}

void MainWindow::clearProtocol() {
    m_form.grid->commitEdit();
    m_desk.clear();
}

void MainWindow::commitTitle() {
    m_titlePause->stop();
    m_desk.setTitle(m_form.titleEdit->text());
}

// A command sees the title as typed so far.
void MainWindow::settleTitle() {
    if (m_titlePause->isActive())
        commitTitle();
}

// ---- the protocol

void MainWindow::showStarterList() {
    m_starterList->exec();
    m_desk.starterListClosed();
}

void MainWindow::takeOverStarters(const StringTable& list) {
    QStringList numbers;
    for (const QStringList& row : participants(list))
        numbers << row.value(0);
    m_desk.takeOver(protocolRows(takenOverRows(list)), numbers);
}

void MainWindow::saveProtocol() {
    m_form.grid->commitEdit();
    if (const QString path = m_protocol->save(m_race); !path.isEmpty())
        m_desk.saved(path);
}

void MainWindow::exportWord() {
    m_form.grid->commitEdit();
    exportToWord(m_race.title(), m_race.texts());
}

void MainWindow::exportExcel() {
    m_form.grid->commitEdit();
    exportToExcel(m_race.title(), m_race.texts());
}

void MainWindow::saveWebPage() {
    m_form.grid->commitEdit();
    m_protocol->saveWebPage(m_race);
}

void MainWindow::printProtocol() {
    m_form.grid->commitEdit();
    QList<int> widths;
    for (int c = 0; c < Column::Count; ++c)
        widths << m_form.grid->colWidth(c);
    m_protocol->print(m_race, widths);
}

void MainWindow::writeResultList() {
    m_form.grid->commitEdit();
    const QDateTime now = QDateTime::currentDateTime();
    const QString path = newExportPath(QStringLiteral("pdf"), now, QStringLiteral("Ergebnisliste"));
    const Standings standings =
        standingsOf(m_race.rows(), m_race.title(), false, {}, m_settings->ties());
    writeResultListPdf(path, m_race.title(), standings.classes, now.date());
    openExport(path);
}

void MainWindow::writeCertificates() {
    m_form.grid->commitEdit();
    const Standings standings =
        standingsOf(m_race.rows(), m_race.title(), false, {}, m_settings->ties());
    const QList<Standing> entries =
        certificateEntries(standings.classes, m_settings->certificatePlaces());
    const QDateTime now = QDateTime::currentDateTime();
    const QString path = newExportPath(QStringLiteral("pdf"), now, QStringLiteral("Urkunden"));
    writeCertificatesPdf(path, m_race.title(), entries, now.date());
    openExport(path);
}

// A file that cannot be read changes nothing; the clearing question comes first all the same.
void MainWindow::openProtocol() {
    m_form.grid->commitEdit();
    m_desk.open([this] { return m_protocol->open(m_race); });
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
    m_desk.restore(restored->protocol);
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
    m_desk.setTitle(m_settings->title());
    applyLivePort();
}

void MainWindow::applyLivePort() {
    m_form.liveAddress->hide();
    const QString address = m_live.applyPort(m_settings->livePort());
    m_form.liveAddress->setText(QStringLiteral("Live-Ergebnisse: ") + address);
    m_form.liveAddress->setVisible(!address.isEmpty());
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
    guarded([&] {
        settleTitle();
        handleKey(key->key(), key->modifiers());
    });
    return false;
}

void MainWindow::handleKey(int key, Qt::KeyboardModifiers modifiers) {
    buildDialogs();
    const KeyCommand command = keyCommand(key, modifiers);
    if (command == KeyCommand::Close) {
        close();
        return;
    }
    static const QHash<KeyCommand, void (*)(MainWindow*)> commands = {
        {KeyCommand::Start, [](MainWindow* w) { w->run(RunSource::Key, true); }},
        {KeyCommand::Finish, [](MainWindow* w) { w->run(RunSource::Key, false); }},
        {KeyCommand::Stop, [](MainWindow* w) { w->m_desk.stop(); }},
        {KeyCommand::ClearProtocol, [](MainWindow* w) { w->clearProtocol(); }},
        {KeyCommand::ToggleStartLock, [](MainWindow* w) { w->m_desk.toggleLock(Barrier::Start); }},
        {KeyCommand::ToggleFinishLock,
         [](MainWindow* w) { w->m_desk.toggleLock(Barrier::Finish); }},
        {KeyCommand::Help, [](MainWindow*) { showHelpContents(); }},
        {KeyCommand::Settings, [](MainWindow* w) { w->showSettings(); }},
        {KeyCommand::Info, [](MainWindow* w) { w->showInfo(); }},
        {KeyCommand::Print, [](MainWindow* w) { w->printProtocol(); }},
        {KeyCommand::Word, [](MainWindow* w) { w->exportWord(); }},
        {KeyCommand::Excel, [](MainWindow* w) { w->exportExcel(); }},
        {KeyCommand::Web, [](MainWindow* w) { w->saveWebPage(); }},
        {KeyCommand::Open, [](MainWindow* w) { w->openProtocol(); }},
        {KeyCommand::Save, [](MainWindow* w) { w->saveProtocol(); }},
        {KeyCommand::ResultList, [](MainWindow* w) { w->writeResultList(); }},
        {KeyCommand::Certificates, [](MainWindow* w) { w->writeCertificates(); }},
        {KeyCommand::Scoreboard, [](MainWindow* w) { w->m_scoreboard->toggle(*w); }}};
    if (const auto handler = commands.value(command))
        handler(this);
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
        commitTitle();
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
