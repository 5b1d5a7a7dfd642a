#pragma once

#include "LiveFeed.h"
#include "MainForm.h"
#include "RaceView.h"
#include "journal/RaceRecorder.h"
#include "platform/DisplayFont.h"
#include "protocol/ProtocolTableModel.h"
#include "protocol/Race.h"
#include "publish/SecretStore.h"
#include "timing/BarrierWatcher.h"
#include "timing/KeyTable.h"
#include "timing/TimingDesk.h"

#include <QPointer>
#include <QSet>
#include <QWidget>
#include <memory>
#include <optional>

class BarrierStatus;
class Clock;
class ConfirmDialog;
class QDialog;
class InfoDialog;
class QLineEdit;
class ProtocolCommands;
class QTimer;
class SettingsDialog;
class Scoreboard;
class SettingsStore;
class StarterListWindow;
class StringTable;
class TitleEdits;

// The main window: builds the widgets, wires them to the timing table's
// commands (TimingDesk), and shows the race as it stands. Every handler runs
// inside the error guard.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(Clock& clock, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The display tick: the running time, for the eye only.
    void tick();

    const Race& race() const { return m_race; }
    TimingDesk& desk() { return m_desk; }
    RaceRecorder& recorder() { return m_recorder; }
    bool portOpen() const { return m_barriers->isOpen(); }
    const BarrierWatcher& barriers() const { return *m_barriers; }
    SettingsStore& settings() { return *m_settings; }
    // The starter list's window, made when first opened: at the start it would
    // cost the memory of its editors and its file dialogs.
    StarterListWindow& starterList();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs `handler`, a callable taking the window (and the signal's
    // arguments, if it wants them), inside the error guard.
    template <class Sender, class Signal, class Handler>
    void bind(Sender* sender, Signal signal, Handler handler);
    void wireRunControls();
    void wireProtocol();
    void wireRace();
    void wireCourse();
    void buildDialogs();

    void create();
    void activate();
    void command(KeyCommand command, RunSource source = RunSource::Button);
    bool typing(bool (QLineEdit::*hasTyping)() const) const;
    bool takesKey(KeyCommand command, bool inWindow) const;
    void passRunKeys(QWidget* beside);
    void arrangeLayout();
    bool mayQuit();
    void shutDown();

    void applySettings();
    void showSettings();
    void applySavedSettings();
    void applyBarrierSettings();
    void applyWaitingBarrierSettings();
    // Several cars on the course or one, and the start order with them.
    void applyTimingSettings();
    void showStarterList();
    // The participants kept in the protocol that the list left out.
    QList<QStringList> takeOverStarters(const StringTable& list);

    void showInfo();

    // Live results for spectators: served while the setting LivePort names a port.
    void applyLivePort();
    // Publishing to the web, with the secret from the system's store, or
    // asked for once where it has none.
    void applyPublishing();
    void askSecret(const PublishSettings& settings);
    void publishWith(PublishSettings settings, const QString& secret);
    void tellPublishingFailed(const QString& reason);

    Clock& m_clock;
    // Before the race: a race begins with the stored rule for ties.
    std::unique_ptr<SettingsStore> m_settings;
    Race m_race;
    ProtocolTableModel m_protocolModel;
    RaceRecorder m_recorder;
    TimingDesk m_desk;
    BarrierWatcher* m_barriers;
    BarrierStatus* m_barrierStatus;
    LiveFeed m_live;
    SecretStore m_secrets;
    DisplayFont m_displayFont;
    bool m_activated = false;
    bool m_barriersWaiting = false; // changed barrier settings wait for a clear course
    MainForm m_form;
    RaceView m_view;
    TitleEdits* m_title;

    ConfirmDialog* m_confirm = nullptr;
    SettingsDialog* m_settingsDialog = nullptr;
    StarterListWindow* m_starterList = nullptr;
    // Participants that arrived while the starter list was not made yet; it
    // shows them when it is. Their texts, not the rows: a copy of the rows
    // would cost the race a copy of all of them at its next change.
    std::optional<QList<QStringList>> m_arrivedParticipants;
    InfoDialog* m_info = nullptr;
    QPointer<QDialog> m_secretPrompt;
    Scoreboard* m_scoreboard = nullptr;
    std::unique_ptr<ProtocolCommands> m_protocol;
    QSet<QObject*> m_keyWindows; // windows beside the table whose run keys act here
};
