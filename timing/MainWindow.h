#pragma once

#include "BarrierWatcher.h"
#include "ControlStates.h"
#include "RaceClock.h"
#include "journal/RaceJournal.h"
#include "live/LiveServer.h"
#include "platform/DisplayFont.h"

#include <QWidget>
#include <memory>

class Clock;
class ConfirmDialog;
class InfoDialog;
class ProtocolCommands;
class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTimer;
class QToolButton;
class SettingsDialog;
class SettingsStore;
class StarterListWindow;
class StringGrid;
class StringTable;

// The main window: the race clock with its run controls, the protocol grid
// and the tool bars. It builds the widgets and hands each command to the
// subsystem that does it; every handler runs inside the error guard.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(Clock& clock, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Where a start or finish came from; the journal names it.
    enum class RunSource { Barrier, Key, Button };
    // The run: by button or key, stamped now; by light barrier, with the
    // stamp of the line change.
    void startRun(RunSource source = RunSource::Button);
    void startRunAt(qint64 stampMs, RunSource source);
    void finishRun(RunSource source = RunSource::Button);
    void finishRunAt(qint64 stampMs, RunSource source);
    void stopRun();
    void falseStart();
    void clearProtocol();
    // The display tick: the running time, for the eye only.
    void tick();

    // The run the last finish was booked to: 1 pre-run, 2 run 1, 3 run 2.
    int run() const { return m_run; }
    bool startLocked() const;
    bool finishLocked() const;
    bool portOpen() const { return m_barriers->isOpen(); }
    const BarrierWatcher& barriers() const { return *m_barriers; }
    SettingsStore& settings() { return *m_settings; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolBar();
    void buildRunPanel();
    void buildProtocolPanel();
    void buildDisplay();
    void buildGrid();
    void buildDialogs();
    template <class Sender, class Signal>
    void bind(Sender* sender, Signal signal, void (MainWindow::*handler)());

    void create();
    void activate();
    void handleKey(int key, Qt::KeyboardModifiers modifiers);
    void arrangeLayout();
    bool confirmClose();
    void shutDown();

    void applySettings();
    void showSettings();
    void applySavedSettings();
    void openStoredPort();
    void barrierFired(BarrierCall call, qint64 stampMs);
    void barrierPortLost(const QString& reason);
    void showBarrierPort();
    void showStarterList();
    void takeOverStarters(const StringTable& list);
    void toggleStartLock();
    void toggleFinishLock();

    void computePlaces();
    void replaceRowTime();
    void deleteRow();
    void openProtocol();
    void saveProtocol();
    void printProtocol();
    void saveWebPage();
    void exportToWord();
    void exportToExcel();
    void showHelp();
    void showInfo();

    // The protocol as shown, and showing one; the journal keeps and restores it.
    ProtocolState protocolState() const;
    void showProtocolState(const ProtocolState& state);
    void offerRestore();
    void beginJournal(const QString& reason);
    void journal(const QString& event, const QStringList& fields = {}, qint64 stampMs = -1);
    void journalTitle();
    void journalFailed();

    // The number of start numbers in the finish's list: the rows "Berechnen" ranks.
    int participantCount() const;
    void enableStartAfterNewList();
    void writeHeader();
    void setControls(RunEvent event);
    void showStopped(const QString& time);

    // Live results for spectators: served while the setting LivePort names a port.
    void applyLivePort();
    void liveResultsChanged();
    void publishLiveResults();

    Clock& m_clockSource;
    RaceClock m_clock;
    BarrierWatcher* m_barriers;
    int m_run = 1;
    std::unique_ptr<SettingsStore> m_settings;
    DisplayFont m_displayFont;
    bool m_activated = false;
    RaceJournal m_journal;
    bool m_journalFailureShown = false;
    QString m_journaledTitle;

    // Tool bar
    QFrame* m_toolBar;
    QToolButton* m_helpButton;
    QToolButton* m_settingsButton;
    QToolButton* m_infoButton;
    QLineEdit* m_titleEdit;
    // Run controls
    QFrame* m_runPanel;
    QFrame* m_startGroup;
    QPushButton* m_starterListButton;
    QPushButton* m_startButton;
    QPushButton* m_falseStartButton;
    QToolButton* m_startBarrierFree;
    QToolButton* m_startBarrierLocked;
    QFrame* m_finishGroup;
    QComboBox* m_startNumberBox;
    QPushButton* m_finishButton;
    QToolButton* m_finishBarrierFree;
    QToolButton* m_finishBarrierLocked;
    QLabel* m_computeLabel;
    QPushButton* m_computeButton;
    QRadioButton* m_preRunRadio;
    QRadioButton* m_run1Radio;
    QRadioButton* m_run2Radio;
    QPushButton* m_stopButton;
    QLabel* m_clockLabel;
    // Protocol buttons
    QFrame* m_protocolPanel;
    QToolButton* m_openButton;
    QToolButton* m_saveButton;
    QToolButton* m_wordButton;
    QToolButton* m_excelButton;
    QToolButton* m_webButton;
    QToolButton* m_clearButton;
    // Display
    QFrame* m_displayPanel;
    QLabel* m_runningDisplay;
    QLabel* m_lastTimeDisplay;
    // Protocol
    StringGrid* m_grid;
    QMenu* m_gridMenu;
    QAction* m_replaceAction;
    QAction* m_deleteRowAction;
    QStatusBar* m_statusBar;
    QLabel* m_barrierPort;
    QLabel* m_liveAddress;
    QTimer* m_displayTimer;
    QTimer* m_liveTimer;
    LiveServer m_liveServer;

    ConfirmDialog* m_confirm = nullptr;
    SettingsDialog* m_settingsDialog = nullptr;
    StarterListWindow* m_starterList = nullptr;
    InfoDialog* m_info = nullptr;
    std::unique_ptr<ProtocolCommands> m_protocol;
};
