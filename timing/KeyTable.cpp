/*
 * Turns a key press into a command by looking it up in one fixed table, and tells which commands
 * time the run. Both functions are plain lookups that keep no state; a key outside the table gives
 * None.
 */
#include "KeyTable.h"

namespace {

struct Row {
    int key;
    bool ctrlLetter;
    KeyCommand command;
};

// In the order the keys are tested.
const Row kKeys[] = {
    {Qt::Key_Escape, false, KeyCommand::Close},
    {Qt::Key_F5, false, KeyCommand::Start},
    {Qt::Key_F7, false, KeyCommand::Finish},
    {Qt::Key_F9, false, KeyCommand::Stop},
    {Qt::Key_F10, false, KeyCommand::ClearProtocol},
    {Qt::Key_F11, false, KeyCommand::ToggleStartLock},
    {Qt::Key_F12, false, KeyCommand::ToggleFinishLock},
    {Qt::Key_F1, false, KeyCommand::Help},
    {Qt::Key_F2, false, KeyCommand::Settings},
    {Qt::Key_F3, false, KeyCommand::Info},
    {Qt::Key_P, true, KeyCommand::Print},
    {Qt::Key_W, true, KeyCommand::Word},
    {Qt::Key_X, true, KeyCommand::Excel},
    {Qt::Key_E, true, KeyCommand::Web},
    {Qt::Key_O, true, KeyCommand::Open},
    {Qt::Key_S, true, KeyCommand::Save},
    {Qt::Key_L, true, KeyCommand::ResultList},
    {Qt::Key_U, true, KeyCommand::Certificates},
    {Qt::Key_F8, false, KeyCommand::Scoreboard},
    {Qt::Key_Z, true, KeyCommand::Undo},
    {Qt::Key_Y, true, KeyCommand::Redo},
};

} // namespace

KeyCommand keyCommand(int key, Qt::KeyboardModifiers modifiers) {
    // Other modifier bits, such as the keypad flag, are dropped so that they cannot spoil the
    // exact comparison with Ctrl.
    const auto shiftState = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    for (const Row& row : kKeys) {
        if (row.key != key)
            continue;
        // Ctrl+Shift+S ends here with None. The search does not go on, so a second row for the
        // same key would not be reached.
        if (row.ctrlLetter && shiftState != Qt::ControlModifier)
            return KeyCommand::None;
        return row.command;
    }
    return KeyCommand::None;
}

// ClearProtocol stays out, although its key F10 lies among these.
bool isRunKey(KeyCommand command) {
    switch (command) {
    case KeyCommand::Start:
    case KeyCommand::Finish:
    case KeyCommand::Stop:
    case KeyCommand::ToggleStartLock:
    case KeyCommand::ToggleFinishLock:
        return true;
    default:
        return false;
    }
}
