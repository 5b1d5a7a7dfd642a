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

Controls controlsAfter(Controls controls, RunEvent event) {
    if ((event == RunEvent::StarterListClosed || event == RunEvent::ProtocolOpened) &&
        !controls.stop && !controls.clear)
        controls.start = true;
    bool Controls::*const order[] = {&Controls::start,      &Controls::finish, &Controls::stop,
                                     &Controls::falseStart, &Controls::clear,  &Controls::settings,
                                     &Controls::save,       &Controls::word,   &Controls::excel,
                                     &Controls::web,        &Controls::compute};
    const QString states = controlStates(event);
    for (int i = 0; i < states.size(); ++i)
        if (states[i] != QLatin1Char('.'))
            controls.*order[i] = states[i] == QLatin1Char('+');
    return controls;
}
