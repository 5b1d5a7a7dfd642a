#pragma once

#include <QString>

// What each event of the run controller does to its eleven controls, in the
// order start, finish, stop, false start (shown/hidden), clear protocol,
// settings, save, Word, Excel, web page, compute places:
// '+' enables, '-' disables, '.' leaves the control as it is.
enum class RunEvent { StartUp, Start, Finish, Stop, FalseStart, Cleared, ProtocolOpened };

inline constexpr int kControlCount = 11;

QString controlStates(RunEvent event);
