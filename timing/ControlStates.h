#pragma once

#include <QString>

// What each event of the run controller does to its eleven controls, in the
// order StartBitBtn, ZielBitBtn, StoppBitBtn, ResetBitBtn (shown/hidden),
// ZeroBitBtn, OptionSB, SaveSB, MSWordSB, MSExcelSB, WebSB, BitBtn2:
// '+' enables, '-' disables, '.' leaves the control as it is.
enum class RunEvent { StartUp, Start, Finish, Stop, FalseStart, Cleared, ProtocolOpened };

inline constexpr int kControlCount = 11;

QString controlStates(RunEvent event);
