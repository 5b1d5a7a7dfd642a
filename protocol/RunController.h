#pragma once

#include <QString>

// What the operator can do at the timing table: the enabled state of the run
// controls, and whether the false-start button is shown over Start.
struct Controls {
    bool start = false, finish = false, stop = false, falseStart = false, clear = false,
         settings = true, save = false, word = false, excel = false, web = false, compute = false;
    bool operator==(const Controls&) const = default;
};

inline constexpr int kControlCount = 11;

// The events of the run controller.
enum class RunEvent {
    StartUp,
    Start,
    Finish,
    Stop,
    FalseStart,
    Cleared,
    ProtocolOpened,
    StarterListClosed
};

// What each event does to the eleven controls, in the order start, finish,
// stop, false start (shown/hidden), clear protocol, settings, save, Word,
// Excel, web page, compute places: '+' enables, '-' disables, '.' leaves the
// control as it is.
QString controlStates(RunEvent event);

// The controls after `event`. Start comes back after a new starter list or an
// opened protocol only while no run is on and no times wait to be cleared.
Controls controlsAfter(Controls controls, RunEvent event);

// The controls as eleven '+' (on) and '-' (off), in the order above; and back.
QString controlsText(const Controls& controls);
Controls controlsFromText(const QString& text);
