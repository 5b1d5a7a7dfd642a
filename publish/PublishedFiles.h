#pragma once

#include "protocol/Standings.h"

#include <QByteArray>
#include <QList>
#include <QString>

// One file of the spectators' folder on the web, as it goes up: the same
// page as the live results', reading results.json beside it.
struct PublishedFile {
    QString name;
    QByteArray bytes;
    QByteArray contentType;
    QByteArray cacheControl; // a few seconds for the results, longer for the page
};

// The page, its script and its style: up once after each start of the program.
QList<PublishedFile> pageFiles(const Standings& results, quint64 version);
// The results: up after every change.
PublishedFile resultsFile(const Standings& results, quint64 version);
