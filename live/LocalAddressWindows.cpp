/*
 * Returns the first IPv4 address Qt lists on an interface that is up and not loopback; an
 * interface with only IPv6 addresses is passed over.
 */
#include "LocalAddress.h"

#include <QNetworkInterface>

QString localNetworkAddress() {
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        if (!(i.flags() & QNetworkInterface::IsUp) || (i.flags() & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& e : i.addressEntries())
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol)
                return e.ip().toString();
    }
    return QStringLiteral("127.0.0.1");
}
