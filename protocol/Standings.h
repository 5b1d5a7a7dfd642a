#pragma once

#include "Ranking.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// One participant as the result lists, certificates, live page and
// scoreboard show it.
struct Standing {
    QString place; // empty while the total cannot be computed
    QString startNumber, name, className, club, preRun, run1, run2, total;
};

struct ClassStandings {
    QString name;
    QList<Standing> entries;
};

// A car on the course, as spectators see it: its start as a time of day, so
// that a page far from the timing table can count its running time.
struct CarOut {
    QString startNumber, name, run;
    QDateTime started;
};

// The race's standings: overall and by class, the clock's state with them.
struct Standings {
    QString title;
    bool running = false; // a run is on
    QString lastTime;     // the time booked last
    QList<CarOut> course; // with several cars on the course: those out there, oldest first
    QList<Standing> overall;
    QList<ClassStandings> classes; // in the order the protocol first names them
};

// Ranks the protocol's participants (the data rows whose start number reads
// as a number) without touching the protocol, by the one ranking
// (rankRows): the same places as "Berechnen" gives them, overall and within
// each class.
Standings standingsOf(const QList<ProtocolRow>& dataRows, const QString& title, bool running,
                      const QString& lastTime, TieRule ties = TieRule::RowOrder);

// A class's heading: "Klasse A", or "ohne Klasse" for rows without one.
QString classHeading(const QString& className);
