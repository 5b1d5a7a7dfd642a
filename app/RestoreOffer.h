#pragma once

#include <QString>

class Clock;
class ConfirmDialog;
class QStatusBar;
class Race;
class TimingDesk;

// After an abnormal end, or a normal one that left changes unsaved: asks,
// and restores the race as it stood at the last event journalled, the car on
// the course included; what came back goes to the status bar, what was left
// out or lost into an error box once the window is ready.
void offerRestore(ConfirmDialog& confirm, TimingDesk& desk, const Race& race, const Clock& clock,
                  QStatusBar* statusBar);

// Said once, after the command that could not be journalled has done its work.
void reportJournalFailure(const QString& error);
