#pragma once

#include "protocol/Standings.h"

#include <QByteArray>

// The live results as JSON, for the page's script and for other tools, with
// a "version" that changes whenever the results do.
QByteArray resultsJson(const Standings& results);
QByteArray withVersion(const QByteArray& json, quint64 version);

// The same as a German web page for a phone, complete without its script;
// the script (live.js) then keeps it up to date. Its files are named relative
// to it, so that the page works from any host and any folder.
QByteArray resultsPage(const Standings& results, quint64 version);

// The page's script and style, as the program carries them.
QByteArray liveScript();
QByteArray liveStyle();

// The result list as a page to read or print: one table per class, without script.
QByteArray resultListPage(const Standings& results);
