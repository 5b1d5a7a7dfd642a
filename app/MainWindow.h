#pragma once

#include "LiveFeed.h"
#include "MainForm.h"
#include "RaceView.h"
#include "journal/RaceRecorder.h"
#include "platform/DisplayFont.h"
#include "protocol/ProtocolTableModel.h"
#include "protocol/Race.h"
#include "timing/BarrierWatcher.h"

#include <QWidget>
#include <memory>

class BarrierStatus;
class Clock;
class ConfirmDialog;
class InfoDialog;
class ProtocolCommands;
class QTimer;
class SettingsDialog;
class Scoreboard;
class SettingsStore;
class StarterListWindow;
class StringTable;

// The main window: builds the widgets, turns what the operator does into
// events of the race, and shows the race as it stands. Every handler runs
// inside the error guard.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(Clock& clock, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The run: by button or key, stamped now; by light barrier, with the
    // stamp of the line change and how uncertain it is. True when booked.
    void startRun(RunSource source = RunSource::Button);
    bool startRunAt(qint64 stampMs, RunSource source, int uncertaintyMs = 0);
    void finishRun(RunSource source = RunSource::Button);
    bool finishRunAt(qint64 stampMs, RunSource source, int uncertaintyMs = 0);
    void stopRun();
    void falseStart();
    void clearProtocol();
    // The display tick: the running time, for the eye only.
    void tick();

    // Journals the event, then applies it to the race: every change goes here.
    void record(const RaceEvent& event);
    const Race& race() const { return m_race; }
    // The run the next finish is booked to: 1 pre-run, 2 run 1, 3 run 2.
    int run() const { return int(m_race.run().run); }
    bool startLocked() const { return m_race.run().startLocked; }
    bool finishLocked() const { return m_race.run().finishLocked; }
    bool portOpen() const { return m_barriers->isOpen(); }
    const BarrierWatcher& barriers() const { return *m_barriers; }
    SettingsStore& settings() { return *m_settings; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs `handler` inside the error guard: a member with the signal's
    // arguments, or a callable taking the window.
    template <class Sender, class Signal, class... Args>
    void bind(Sender* sender, Signal signal, void (MainWindow::*handler)(Args...));
    template <class Sender, class Signal, class Handler>
    void bind(Sender* sender, Signal signal, Handler handler);
    void wireRunControls();
    void wireProtocol();
    void wireRace();
    void buildDialogs();

    void create();
    void activate();
    void handleKey(int key, Qt::KeyboardModifiers modifiers);
    void arrangeLayout();
    void shutDown();

    void applySettings();
    void showSettings();
    void applySavedSettings();
    void barrierFired(BarrierCall call, qint64 stampMs, int uncertaintyMs);
    void showStarterList();
    void takeOverStarters(const StringTable& list);
    void toggleLock(Barrier barrier);

    void editCell(int col, int row, const QString& old, const QString& text);
    void editTitle(const QString& title);
    void computePlaces();
    void replaceRowTime();
    void deleteRow();
    void openProtocol();
    void saveProtocol();
    void printProtocol();
    void saveWebPage();
    void exportToWord();
    void exportToExcel();
    void writeResultList();
    void writeCertificates();
    void toggleScoreboard();
    void showHelp();
    void showInfo();
    void offerRestore();
    void journalFailed(const QString& error);

    // Live results for spectators: served while the setting LivePort names a port.
    void applyLivePort();

    Clock& m_clock;
    Race m_race;
    ProtocolTableModel m_protocolModel;
    RaceRecorder m_recorder;
    BarrierWatcher* m_barriers;
    BarrierStatus* m_barrierStatus;
    std::unique_ptr<SettingsStore> m_settings;
    LiveFeed m_live;
    DisplayFont m_displayFont;
    bool m_activated = false;
    MainForm m_form;
    RaceView m_view;

    ConfirmDialog* m_confirm = nullptr;
    SettingsDialog* m_settingsDialog = nullptr;
    StarterListWindow* m_starterList = nullptr;
    InfoDialog* m_info = nullptr;
    Scoreboard* m_scoreboard = nullptr;
    std::unique_ptr<ProtocolCommands> m_protocol;
};
