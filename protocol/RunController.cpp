/*
 * Describes the enabled state of the eleven controls as strings and applies them through one table
 * of member pointers. controlsAfter first decides whether Start comes back, then lays the event's
 * string over the result.
 */
#include "RunController.h"

QString controlStates(RunEvent event) {
    switch (event) {
    //                                            S Z St R Ze O Sa W X We B2
    case RunEvent::StartUp:
        return QStringLiteral("-----+-----");
    case RunEvent::Start:
        return QStringLiteral("-+++-------");
    case RunEvent::Finish:
        return QStringLiteral("+---+++++++");
    case RunEvent::Stop:
        return QStringLiteral("+---+++++++");
    case RunEvent::FalseStart:
        return QStringLiteral("+---+-----+");
    case RunEvent::Cleared:
        return QStringLiteral("-...-+-----");
    case RunEvent::ProtocolOpened:
        return QStringLiteral("....+++++++");
    case RunEvent::StarterListClosed:
        break;
    }
    return QStringLiteral("...........");
}

namespace {

// Entry i belongs to character i of each state string; reordering one side alone would switch the
// wrong controls.
bool Controls::*const kOrder[] = {&Controls::start,      &Controls::finish, &Controls::stop,
                                  &Controls::falseStart, &Controls::clear,  &Controls::settings,
                                  &Controls::save,       &Controls::word,   &Controls::excel,
                                  &Controls::web,        &Controls::compute};

// Sets each control whose character is '+' or '-'; '.' leaves it.
Controls withStates(Controls controls, const QString& states) {
    // A shorter text leaves the remaining controls as they were; characters past the eleventh are
    // ignored.
    for (int i = 0; i < std::min<int>(int(states.size()), kControlCount); ++i)
        if (states[i] != QLatin1Char('.'))
            controls.*kOrder[i] = states[i] == QLatin1Char('+');
    return controls;
}

} // namespace

Controls controlsAfter(Controls controls, RunEvent event) {
    // Has to come before the string is applied: opening a protocol switches `clear` on, so a later
    // test would find it set each time. Both events have '.' for Start, so the value set here
    // survives.
    if ((event == RunEvent::StarterListClosed || event == RunEvent::ProtocolOpened) &&
        !controls.stop && !controls.clear)
        controls.start = true;
    return withStates(controls, controlStates(event));
}

QString controlsText(const Controls& controls) {
    QString text;
    for (bool Controls::*c : kOrder)
        text += controls.*c ? QLatin1Char('+') : QLatin1Char('-');
    return text;
}

Controls controlsFromText(const QString& text) {
    return withStates(Controls(), text);
}
