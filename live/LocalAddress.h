#pragma once

#include <QString>

// This machine's IPv4 address in the local network, as spectators there type
// it: the first of an interface that is up and not the loopback; 127.0.0.1
// when there is none.
QString localNetworkAddress();
