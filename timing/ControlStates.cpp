#include "ControlStates.h"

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
    // Start itself depends on the run state; the window decides it.
    case RunEvent::ProtocolOpened:
        return QStringLiteral("....+++++++");
    }
    return QString(kControlCount, QLatin1Char('.'));
}
