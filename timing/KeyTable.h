#pragma once

#include <Qt>

enum class KeyCommand {
    None,
    Close,
    Start,
    Finish,
    Stop,
    ClearProtocol,
    ToggleStartLock,
    ToggleFinishLock,
    Help,
    Settings,
    Info,
    Print,
    Word,
    Excel,
    Web,
    Open,
    Save,
    ResultList,
    Certificates,
    Scoreboard,
    Undo,
    Redo,
    OpenJournal, // by the grid's menu only
};

// The main window's keys. Function keys match with any Shift, Ctrl or Alt;
// letters only with exactly Ctrl. The guards are the window's business.
KeyCommand keyCommand(int key, Qt::KeyboardModifiers modifiers);

// The keys that time the run: they act from every window of the table, not only the main one.
bool isRunKey(KeyCommand command);
