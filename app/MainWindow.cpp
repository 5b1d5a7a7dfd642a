#include "MainWindow.h"

#include "BarrierStatus.h"
#include "BesideWindows.h"
#include "CoursePanel.h"
#include "DeskQuestions.h"
#include "JournalChooser.h"
#include "JournalState.h"
#include "MoveFinishDialog.h"
#include "MoveTimeDialog.h"
#include "Pictures.h"
#include "ProtocolCommands.h"
#include "RenumberDialog.h"
#include "RestoreOffer.h"
#include "TitleEdits.h"
#include "help/HelpViewer.h"
#include "help/InfoDialog.h"
#include "platform/Clock.h"
#include "platform/ConfirmDialog.h"
#include "platform/ErrorBox.h"
#include "platform/FirstDownPicksFirst.h"
#include "platform/FormBuilder.h"
#include "platform/StringGrid.h"
#include "protocol/ProtocolFile.h"
#include "results/Scoreboard.h"
#include "settings/SettingsDialog.h"
#include "settings/SettingsStore.h"
#include "starters/StarterListWindow.h"
#include "starters/TakeOver.h"
#include "timing/ClockDisplay.h"
#include "timing/RunCommands.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

namespace {

constexpr int kNoteMs = 60000; // a note to be read between two runs

// A race not ranked yet places equal totals as the settings say; from its
// first "Berechnen" on, as that did.
TieRule storedTies(const SettingsStore& settings) {
    TieRule ties = TieRule::RowOrder;
    guarded([&] { ties = settings.ties(); });
    return ties;
}

} // namespace

MainWindow::MainWindow(Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_clock(clock)
    , m_settings(std::make_unique<SettingsStore>())
    , m_race(storedTies(*m_settings))
    , m_protocolModel(m_race)
    , m_recorder(m_race, clock, reportJournalFailure)
    , m_desk(m_race, m_recorder, clock)
    , m_barriers(new BarrierWatcher(clock, this))
    , m_live(m_race, clock)
    , m_view(m_race, m_form) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Talfix v.1.0"));
    setWindowIcon(stopwatchIcon());
    setFont(interfaceFont(12));
    // The designed size is the smallest; maximising gives the grid the screen.
    resize(792, 566);
    setMinimumSize(792, 566);
    m_form.build(this, &m_protocolModel, m_race);
    m_title = new TitleEdits(m_form.titleEdit, this);
    m_barrierStatus = new BarrierStatus(*m_barriers, *m_settings, m_form.barrierPort, this);
    new JournalState(m_recorder, m_form.journalState, this);

    // Not bound: a title being typed is no command, and the tick comes a hundred times a second.
    connect(m_form.displayTimer, &QTimer::timeout, this, [this] { guarded([this] { tick(); }); });
    wireRunControls();
    wireProtocol();
    wireRace();

    m_form.stopButton->hide();
    m_form.clockLabel->hide();
    m_view.showRunState();
    // Key preview: the window's keys pass here once, before the focused control.
    winId();
    windowHandle()->installEventFilter(this);
    // An open start-number list is a window of its own; F5 and F7 must act from there too.
    for (QComboBox* box : {m_form.startNumberBox, m_form.starterBox}) {
        box->view()->installEventFilter(this);
        firstDownPicksFirst(box);
    }
    setNoticePresenter([this](const QString& text) {
        showNoticeBeside(this, QApplication::applicationDisplayName(), text,
                         QStringLiteral("Notice"), [this](QWidget* b) { passRunKeys(b); });
    });
    guarded([this] { create(); });
}

// The grid goes first: an editor it closes on the way must not reach a race that is gone.
MainWindow::~MainWindow() {
    setNoticePresenter({});
    // The windows beside go with this one, after its members.
    for (QObject* beside : std::as_const(m_keyWindows))
        disconnect(beside, nullptr, this, nullptr);
    disconnect(&m_protocolModel, nullptr, this, nullptr);
    // QWidget's destructor closes the window after the members are gone, and the
    // focus leaving the title commits what was typed: nothing bound may reach them.
    for (QObject* child : findChildren<QObject*>())
        disconnect(child, nullptr, this, nullptr);
    delete m_form.grid;
}

template <class Sender, class Signal, class Handler>
void MainWindow::bind(Sender* sender, Signal signal, Handler handler) {
    connect(sender, signal, this, [this, handler](const auto&... args) {
        guarded([&] {
            m_title->settle();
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
    const std::pair<QAbstractButton*, KeyCommand> pressed[] = {{f.startButton, KeyCommand::Start},
                                                               {f.finishButton, KeyCommand::Finish},
                                                               {f.stopButton, KeyCommand::Stop}};
    for (const auto& [button, c] : pressed)
        bind(button, &QAbstractButton::pressed,
             [c = c](MainWindow* w) { w->command(c, RunSource::Button); });
    bind(f.falseStartButton, &QPushButton::clicked, [](MainWindow* w) {
        w->m_desk.falseStart(std::chrono::milliseconds(QApplication::doubleClickInterval()));
    });
    bind(f.starterListButton, &QPushButton::clicked, [](MainWindow* w) { w->showStarterList(); });
    bind(f.computeButton, &QPushButton::clicked, [](MainWindow* w) {
        w->m_form.grid->commitEdit();
        w->m_desk.compute(w->m_settings->ties());
    });
    for (const auto& [button, c] : f.commandButtons())
        bind(button, &QAbstractButton::clicked, [c = c](MainWindow* w) { w->command(c); });
    const std::pair<QRadioButton*, Run> runs[] = {
        {f.preRunRadio, Run::PreRun}, {f.run1Radio, Run::Run1}, {f.run2Radio, Run::Run2}};
    for (const auto& [radio, run] : runs)
        connect(radio, &QRadioButton::toggled, this, [this, run = run](bool chosen) {
            if (chosen)
                guarded([&] { m_desk.chooseRun(run); });
        });
    bind(f.startNumberBox, &QComboBox::currentIndexChanged,
         [](MainWindow* w) { w->m_desk.pick(w->m_form.startNumberBox->currentText()); });
    wireCourse();
}

// With several cars on the course: the car to start, and what is done with those out there.
void MainWindow::wireCourse() {
    const MainForm& f = m_form;
    bind(f.starterBox, &QComboBox::currentIndexChanged,
         [](MainWindow* w) { w->m_desk.pickStarter(w->m_form.starterBox->currentText()); });
    const CoursePanel* course = f.coursePanel;
    const std::pair<QPushButton*, bool> takeOffs[] = {{course->notFinishedButton, true},
                                                      {course->cancelButton, false}};
    for (const auto& [button, notFinished] : takeOffs)
        bind(button, &QPushButton::clicked, [notFinished = notFinished](MainWindow* w) {
            if (const CarOnCourse* car = w->m_form.coursePanel->chosenCar())
                w->m_desk.takeOff(*car, notFinished);
        });
    bind(course->falseStartButton, &QPushButton::clicked,
         [](MainWindow* w) { w->m_desk.falseStart(std::chrono::milliseconds(0)); });
    bind(course->moveFinishButton, &QPushButton::clicked, [](MainWindow* w) {
        if (const auto move = chooseFinishMove(w->m_race.run(), w))
            w->m_desk.moveFinish(move->finish, move->to);
    });
    // With several cars the car chosen in the course list; with one, the one out there.
    const auto renumber = [](MainWindow* w) {
        if (const auto r = chooseRenumber(w->m_race, w->m_form.coursePanel->chosenCar(), w))
            w->m_desk.renumber(r->car, r->to);
    };
    bind(course->renumberButton, &QPushButton::clicked, renumber);
    bind(f.renumberAction, &QAction::triggered, renumber);
    bind(&m_view, &RaceView::layoutChanged, [](MainWindow* w) {
        // Room for the course panel, without taking it from the grid on a small screen.
        const int extra = w->m_form.coursePanel->isHidden() ? 0 : CoursePanel::kHeight;
        w->setMinimumSize(792, 566 + extra);
        w->arrangeLayout();
    });
}

void MainWindow::wireProtocol() {
    const MainForm& f = m_form;
    const auto committed = [](void (*command)(MainWindow*)) {
        return [command](MainWindow* w) {
            w->m_form.grid->commitEdit();
            command(w);
        };
    };
    bind(f.replaceAction, &QAction::triggered, committed([](MainWindow* w) {
             const StringGrid& grid = *w->m_form.grid;
             w->m_desk.replace(
                 w->m_protocol->replace(w->m_race, grid.currentRow(), grid.currentCol()));
         }));
    bind(f.deleteRowAction, &QAction::triggered,
         committed([](MainWindow* w) { w->m_desk.deleteRow(w->m_form.grid->currentRow()); }));
    bind(f.moveTimeAction, &QAction::triggered, committed([](MainWindow* w) {
             const StringGrid& grid = *w->m_form.grid;
             if (const auto move =
                     chooseTimeMove(w->m_race, grid.currentRow(), grid.currentCol(), w))
                 w->m_desk.moveTime(move->row, move->from, move->to);
         }));
    bind(f.gridMenu, &QMenu::aboutToShow, [](MainWindow* w) {
        w->m_view.showCellCommands(w->m_form.grid->currentRow(), w->m_form.grid->currentCol());
    });
    for (const auto& [action, c] : f.commandActions())
        bind(action, &QAction::triggered, [c = c](MainWindow* w) { w->command(c); });
    connect(f.grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        m_form.gridMenu->popup(m_form.grid->viewport()->mapToGlobal(at));
    });
    bind(&m_protocolModel, &ProtocolTableModel::edited,
         [](MainWindow* w, int col, int row, const QString& old, const QString& text) {
             w->m_desk.edit(row, col, old, text);
         });
    bind(m_title, &TitleEdits::edited,
         [](MainWindow* w, const QString& title) { w->m_desk.setTitle(title); });
}

void MainWindow::wireRace() {
    // The title field and the stored title are one value.
    bind(&m_race, &Race::titleChanged,
         [](MainWindow* w) { w->m_settings->setTitle(w->m_race.title()); });
    // A pulse is nobody's command at the table: what it cannot do is told beside it.
    connect(m_barriers, &BarrierWatcher::fired, this,
            [this](BarrierCall call, qint64 stampMs, int uncertaintyMs) {
                guardedBeside([&] {
                    m_title->settle();
                    m_desk.barrier(call, stampAt(stampMs), Uncertainty(uncertaintyMs));
                });
            });
    connect(&m_race, &Race::applied, m_barriers, [this] {
        m_barriers->setStartOnChangeOnly(m_race.run().severalCars);
        if (m_barriersWaiting && !m_race.run().carOnCourse()) // after the event, not inside it
            QTimer::singleShot(0, this, [this] { applyWaitingBarrierSettings(); });
    });
    bind(m_barriers, &BarrierWatcher::wayChanged, [](MainWindow* w) {
        w->m_recorder.setBarrierWay({w->m_barriers->portName(), w->m_barriers->way()});
    });
    connect(&m_desk, &TimingDesk::said, m_form.statusBar, &QStatusBar::showMessage);
    // A note too long for one line takes the room it needs from the grid, and gives it back.
    connect(m_form.statusBar, &QStatusBar::messageChanged, this,
            [this] { m_form.arrangeRows(width(), height()); });
    connect(&m_desk, &TimingDesk::finishBooked, m_form.grid, &StringGrid::showCell);
    bind(&m_desk, &TimingDesk::participantsArrived, [](MainWindow* w) {
        if (w->m_starterList)
            w->m_starterList->showParticipants(participantsOf(w->m_race.rows()));
        else
            w->m_arrivedParticipants = participantsOf(w->m_race.rows());
    });
    for (auto signal : {&TimingDesk::started, &TimingDesk::protocolReplaced})
        bind(&m_desk, signal, [](MainWindow* w) { w->arrangeLayout(); });
    connect(&m_live.web(), &Publisher::statusChanged, m_form.publishStatus,
            [this](const QString& s) {
                m_form.publishStatus->setText(s);
                m_form.publishStatus->setVisible(!s.isEmpty());
            });
    connect(&m_live.web(), &Publisher::failedHard, this, &MainWindow::tellPublishingFailed);
}

// The dialogs are made once the window is on the screen: they are not
// needed for it, and making them takes longer than the window itself.
void MainWindow::buildDialogs() {
    if (m_confirm)
        return;
    m_confirm = new ConfirmDialog(QStringLiteral("Gleitwerk-Software"), this);
    m_protocol = std::make_unique<ProtocolCommands>(this, *m_settings, m_clock, m_form.workProgress,
                                                    *m_confirm);
    askThrough(*m_confirm, m_desk);
    m_settingsDialog = new SettingsDialog(
        *m_settings, m_secrets, [this] { applySavedSettings(); }, this);
}

StarterListWindow& MainWindow::starterList() {
    if (!m_starterList) {
        buildDialogs(); // the questions it asks
        m_starterList = new StarterListWindow(
            [this](const StringTable& list) { return takeOverStarters(list); }, m_confirm,
            *m_settings, this);
        if (m_arrivedParticipants)
            m_starterList->showParticipants(*std::exchange(m_arrivedParticipants, std::nullopt));
    }
    return *m_starterList;
}

void MainWindow::create() {
    setApplicationHelpFile(helpFilePath());
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    m_settings->ensureDefaults();
    applySettings();
    // The race begins with the stored title; the journal's first protocol holds it.
    m_race.apply(RaceEvents::SetTitle{m_settings->title()});
    m_form.setDisplayFont(m_displayFont.install());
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
    // The spectators' board, hidden until F8, is no part of the window's first picture.
    m_scoreboard = new Scoreboard(m_race, m_clock, m_form.runningDisplay->font().family(), this);
    buildDialogs();
    m_form.activate();
    // Before the barriers can change the protocol; whatever becomes of it,
    // the barriers are watched afterwards.
    guarded([this] { offerRestore(*m_confirm, m_desk, m_race, m_clock, m_form.statusBar); });
    // After the restore: the race it brings back is timed as the settings say.
    guarded([this] { applyTimingSettings(); });
    // A port that cannot be opened is said, and publishing starts all the same.
    guarded([this] { m_barrierStatus->applyStored(); });
    // With the race restored, if there was one to restore: publishing carries on with it.
    guarded([this] { applyPublishing(); });
}

void MainWindow::tick() {
    const Stamp now = m_clock.now();
    if (const auto shown = runningTime(m_race.run(), now))
        m_form.runningDisplay->setText(*shown);
    if (m_race.run().severalCars)
        m_form.coursePanel->showRunningTimes(now);
    // The next tick when the display's hundredth changes: one wake-up per change.
    if (m_race.run().carOnCourse() && m_form.displayTimer->isActive())
        m_form.displayTimer->start(msToNextHundredth(m_race.run(), now));
}

void MainWindow::showStarterList() {
    starterList().exec();
    m_desk.starterListClosed();
}

QList<QStringList> MainWindow::takeOverStarters(const StringTable& list) {
    QStringList numbers;
    for (const QStringList& row : participants(list))
        numbers << row.value(0);
    return participantsOf(m_desk.takeOver(protocolRows(takenOverRows(list)), numbers));
}

// One after the other: a value that cannot be read leaves those before it applied.
void MainWindow::applySettings() {
    m_form.setRunningColour(m_settings->runningColour());
    m_form.setLastTimeColour(m_settings->lastTimeColour());
    m_form.setDisplayBackground(m_settings->displayColour());
}

// The barriers stay watched while the dialog is open: a car may finish meanwhile.
void MainWindow::showSettings() {
    m_form.settingsButton->setChecked(true);
    m_settingsDialog->exec();
    m_form.settingsButton->setChecked(false);
}

// "OK" in the settings dialog: the stored title comes back with the colours,
// the title typed so far stored first.
void MainWindow::applySavedSettings() {
    m_title->settle();
    guarded([this] { applyBarrierSettings(); }); // a port not there stops none of the rest
    applyTimingSettings();
    applySettings();
    m_desk.setTitle(m_settings->title());
    applyLivePort();
    applyPublishing();
}

// Another port or barrier mode while a car is out could lose its finish: the
// operator says whether now, or once the course is clear.
void MainWindow::applyBarrierSettings() {
    m_barriersWaiting = false;
    if (!m_barrierStatus->storedChanged())
        return;
    if (m_race.run().carOnCourse() &&
        !m_confirm->yes(72,
                        QStringLiteral("%1 auf der Strecke. Die Lichtschranken jetzt umstellen?\n"
                                       "Ein Zielimpuls während des Umstellens kann verloren gehen.")
                            .arg(carsOutText(m_race.run())),
                        true)) {
        m_barriersWaiting = true;
        m_form.statusBar->showMessage(
            QStringLiteral("Lichtschranken: die neuen Einstellungen gelten, sobald kein Fahrzeug "
                           "mehr auf der Strecke ist"),
            kNoteMs);
        return;
    }
    m_barrierStatus->applyStored();
}

// The barrier settings that waited for a clear course; a port that cannot be
// opened then is told beside the table, as it was not asked for at that moment.
void MainWindow::applyWaitingBarrierSettings() {
    if (!m_barriersWaiting || m_race.run().carOnCourse())
        return;
    m_barriersWaiting = false;
    guardedBeside([this] {
        m_barrierStatus->applyStored();
        m_form.statusBar->showMessage(
            QStringLiteral("Lichtschranken: die neuen Einstellungen gelten jetzt"), kNoteMs);
    });
}

void MainWindow::applyTimingSettings() {
    m_desk.setStartOrder(m_settings->startOrder());
    m_desk.setSeveralCars(m_settings->severalCars());
}

void MainWindow::applyLivePort() {
    m_form.liveAddress->hide();
    const QString address = m_live.applyPort(m_settings->livePort());
    m_form.liveAddress->setText(QStringLiteral("Live-Ergebnisse: ") + address);
    m_form.liveAddress->setVisible(!address.isEmpty());
}

void MainWindow::applyPublishing() {
    const PublishSettings settings = m_settings->publishSettings();
    if (!settings.isOn() || !settings.hasSecret) {
        m_live.applyPublishing(settings);
        return;
    }
    m_secrets.read(secretAccount(settings), formerSecretAccount(settings),
                   [this, settings](std::optional<QString> secret) {
                       if (secret)
                           return publishWith(settings, *secret);
                       askSecret(settings);
                   });
}

void MainWindow::publishWith(PublishSettings settings, const QString& secret) {
    settings.secret = secret;
    m_live.applyPublishing(settings);
}

// Where the system keeps no secrets, the operator gives it once after each
// start: asked beside the table, so that the race goes on while it waits.
void MainWindow::askSecret(const PublishSettings& settings) {
    const bool store = settings.address.scheme() == QLatin1String("s3");
    const QString question =
        QStringLiteral("%1 für %2 (Benutzer %3):")
            .arg(store ? QStringLiteral("Geheimer Schlüssel") : QStringLiteral("Passwort"),
                 shownAddress(settings.address), settings.user);
    delete m_secretPrompt; // a newer question replaces one still open
    m_secretPrompt = askSecretBeside(
        this, QStringLiteral("Veröffentlichen im Internet"), question,
        [this, settings](const QString& secret) {
            guarded([&] {
                if (!secret.isEmpty())
                    m_secrets.write(secretAccount(settings), secret);
                // A newer set of settings may have come while it was open.
                if (m_settings->publishSettings() == settings)
                    publishWith(settings, secret);
            });
        },
        [this](QWidget* b) { passRunKeys(b); });
}

// Told once; the status bar keeps saying it. The window stays usable meanwhile.
void MainWindow::tellPublishingFailed(const QString& reason) {
    showNoticeBeside(this, QStringLiteral("Veröffentlichen im Internet"),
                     reason + QStringLiteral(".\n\nDie Zeitmessung läuft weiter; die "
                                             "Ergebnisse gehen wieder ins Internet, "
                                             "sobald die Einstellungen stimmen."),
                     QStringLiteral("PublishFailure"), [this](QWidget* b) { passRunKeys(b); });
}

void MainWindow::showInfo() {
    if (!m_info) // its picture is decoded only when it is first asked for
        m_info = new InfoDialog(this);
    m_form.infoButton->setChecked(true);
    m_info->exec();
    m_form.infoButton->setChecked(false);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const bool inList =
        watched == m_form.startNumberBox->view() || watched == m_form.starterBox->view();
    const bool inWindow = watched == windowHandle();
    const bool beside = m_keyWindows.contains(watched);
    if (!inWindow && !inList && !beside)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const KeyCommand c = keyCommand(key->key(), key->modifiers());
    if (!takesKey(c, inWindow))
        return false;
    guarded([&] {
        m_title->settle();
        command(c, RunSource::Key);
    });
    // The program's keys win over a text field's own (Ctrl+U, Ctrl+X there
    // would erase or cut the title while the file is made).
    return true;
}

// Which of the program's keys act here, and which the focused control keeps.
bool MainWindow::takesKey(KeyCommand c, bool inWindow) const {
    switch (c) {
    case KeyCommand::None:
        return false;
    // Esc closes an open number list, cancels a cell being typed or closes a
    // window beside the table; only where nothing of the kind is open does it quit.
    case KeyCommand::Close:
        return inWindow && !m_form.grid->isEditing();
    // In a text being typed, the keys take back the typing.
    case KeyCommand::Undo:
        return !typing(&QLineEdit::isUndoAvailable);
    case KeyCommand::Redo:
        return !typing(&QLineEdit::isRedoAvailable);
    default:
        // From a window beside the table (a notice, a question that waits),
        // the run's keys only: the rest are that window's.
        return inWindow || isRunKey(c);
    }
}

// A window beside the table (a notice, a question that waits for the
// operator) passes the run's keys on to the table: it never holds up a start.
void MainWindow::passRunKeys(QWidget* beside) {
    beside->winId();
    QWindow* window = beside->windowHandle();
    window->installEventFilter(this);
    m_keyWindows.insert(window);
    connect(window, &QObject::destroyed, this, [this, window] { m_keyWindows.remove(window); });
}

// Every command of the window, the same by key, button and menu.
void MainWindow::command(KeyCommand c, RunSource source) {
    buildDialogs();
    switch (c) {
    case KeyCommand::None:
        return;
    case KeyCommand::Close:
        close();
        return;
    case KeyCommand::Stop:
        return m_desk.stop();
    case KeyCommand::ToggleStartLock:
        return m_desk.toggleLock(Barrier::Start);
    case KeyCommand::ToggleFinishLock:
        return m_desk.toggleLock(Barrier::Finish);
    case KeyCommand::Help:
        return showHelpContents();
    case KeyCommand::Settings:
        return showSettings();
    case KeyCommand::Info:
        return showInfo();
    case KeyCommand::Scoreboard:
        return m_scoreboard->toggle(*this);
    // A start or finish leaves a cell being typed as it is: what is typed
    // there is the operator's to finish, and no time waits for it.
    case KeyCommand::Start:
        return m_desk.start(source);
    case KeyCommand::Finish:
        return m_desk.finish(source);
    case KeyCommand::Undo:
        return m_desk.undo();
    case KeyCommand::Redo:
        return m_desk.redo();
    default:
        break;
    }
    // The rest see the protocol with the cell being typed.
    m_form.grid->commitEdit();
    const Race& race = m_race;
    switch (c) {
    case KeyCommand::ClearProtocol:
        m_desk.clear();
        return;
    case KeyCommand::Print:
        return m_protocol->print(race, m_form.grid->colWidths());
    case KeyCommand::Word:
        return m_protocol->exportToWord(race);
    case KeyCommand::Excel:
        return m_protocol->exportToExcel(race);
    case KeyCommand::Web:
        return m_protocol->saveWebPage(race);
    case KeyCommand::Open:
        return m_desk.open([this] { return m_protocol->open(m_race); });
    case KeyCommand::OpenJournal:
        return m_desk.openJournal([this] {
            return JournalChooser(RaceJournal::defaultFolder(), this).choose(m_clock.bootId());
        });
    case KeyCommand::Save:
        if (const QString path = m_protocol->save(race); !path.isEmpty())
            m_desk.saved(path, protocolTextLosses(race.texts()));
        return;
    case KeyCommand::ResultList:
        return m_protocol->writeResultList(race);
    case KeyCommand::Certificates:
        return m_protocol->writeCertificates(race);
    default:
        return;
    }
}

// A cell being typed, or a text field with typing to take back or do again.
bool MainWindow::typing(bool (QLineEdit::*hasTyping)() const) const {
    if (m_form.grid->isEditing())
        return true;
    const auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    return field && (field->*hasTyping)();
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
        m_title->settle();
        if (!mayQuit())
            return;
        event->accept();
        shutDown();
    });
}

// A car on the course is the costliest thing to end by accident: "Nein" is then the default.
bool MainWindow::mayQuit() {
    if (m_race.run().course.size() > 1)
        return m_confirm->yes(72,
                              QStringLiteral("%1 Fahrzeuge sind auf der Strecke. Trotzdem beenden?")
                                  .arg(m_race.run().course.size()),
                              true);
    if (m_race.run().carOnCourse())
        return m_confirm->yes(
            72, QStringLiteral("Ein Fahrzeug ist auf der Strecke. Trotzdem beenden?"), true);
    if (m_recorder.unsaved())
        return m_confirm->yes(72, QStringLiteral("Das Protokoll ist nicht gespeichert. Beenden?"));
    return m_confirm->yes(104, QStringLiteral("Beenden?"));
}

void MainWindow::shutDown() {
    m_protocol->finishWork();
    m_recorder.close();
    m_barriers->close();
    m_form.displayTimer->stop();
    endHelp();
    m_settings->setTitle(m_race.title());
}
