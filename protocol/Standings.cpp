/*
 * Reduces the data rows to participants and ranks copies of them through rankRows, once all
 * together and once per class. Places therefore start again at 1 in each class.
 */
#include "Standings.h"

#include <QHash>

namespace {

Standing standingOf(const ProtocolRow& row) {
    Standing e;
    e.startNumber = row.startNumber.trimmed();
    e.name = row.name;
    e.className = row.raceClass.trimmed();
    e.club = row.club;
    e.preRun = row.preRun.text();
    e.run1 = row.run1.text();
    e.run2 = row.run2.text();
    return e;
}

QList<Standing> ranked(const QList<ProtocolRow>& rows, TieRule ties) {
    QList<Standing> out;
    out.reserve(rows.size());
    for (const RankedRow& r : rankRows(rows, ties)) {
        Standing e = standingOf(rows[r.index]);
        // rankRows sets a total only for rows without a mark; with neither, the total stays empty.
        if (r.mark)
            e.total = runMarkText(*r.mark);
        else if (r.total)
            e.total = totalText(*r.total);
        if (r.place > 0)
            e.place = QString::number(r.place);
        out << e;
    }
    return out;
}

} // namespace

Standings standingsOf(const QList<ProtocolRow>& dataRows, const QString& title, bool running,
                      const QString& lastTime, TieRule ties) {
    // The entry row and times not yet given to anyone are no participants.
    QList<ProtocolRow> participants;
    QStringList classNames;
    // The hash has no order of its own, so classNames records each class when it first appears.
    QHash<QString, QList<ProtocolRow>> byClass;
    for (const ProtocolRow& row : dataRows) {
        // "007" stays in, while an empty number or "abc" drops the row from the overall list and
        // from its class.
        if (!startNumberValue(row.startNumber))
            continue;
        participants << row;
        // Trimmed, so "A" and "A " are one class; rows without a class share the empty name.
        const QString name = row.raceClass.trimmed();
        if (!byClass.contains(name))
            classNames << name;
        byClass[name] << row;
    }
    Standings results{title, running, lastTime, {}, ranked(participants, ties), {}};
    for (const QString& name : classNames)
        results.classes << ClassStandings{name, ranked(byClass.value(name), ties)};
    return results;
}

QString classHeading(const QString& className) {
    return className.isEmpty() ? QStringLiteral("ohne Klasse")
                               : QStringLiteral("Klasse ") + className;
}
