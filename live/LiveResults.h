#pragma once

#include "protocol/ProtocolRow.h"

#include <QList>
#include <QString>
#include <QStringList>

// One participant as the live results show it.
struct LiveEntry {
    QString place; // empty while the total cannot be computed
    QString startNumber, name, className, club, preRun, run1, run2, total;
};

struct LiveClass {
    QString name;
    QList<LiveEntry> entries;
};

// What the spectators see: the rankings as "Berechnen" would make them, and
// the clock's state.
struct LiveResults {
    QString title;
    bool running = false; // a run is on
    QString lastTime;     // the time booked last
    QList<LiveEntry> overall;
    QList<LiveClass> classes; // in the order the protocol first names them
};

// Ranks the protocol's participants (the data rows whose start number is a
// whole number) without touching the protocol: the total as "Berechnen"
// computes it, ordered by total, equal totals sharing a place and keeping
// their row order; the same within each class. Rows with a mark follow
// without place, the mark as total, by mark and start number; a row whose
// times cannot be read comes last, without total and place.
LiveResults rankProtocol(const QList<ProtocolRow>& dataRows, const QString& title, bool running,
                         const QString& lastTime);

// A class's heading: "Klasse A", or "ohne Klasse" for rows without one.
QString classHeading(const QString& className);
