/*
 * Builds the spectators' rankings from the protocol's rows. rankProtocol reads each participant
 * into a Ranked, which keeps the sort keys beside the texts to show, and placed() sorts such a
 * list and numbers it. It runs once over all rows and once per class, so places start again at 1
 * in each class.
 */
#include "LiveResults.h"

#include "platform/AppError.h"
#include "protocol/Ranking.h"

#include <QHash>
#include <algorithm>
#include <optional>

namespace {

// At most one of total and mark is set; neither means that the times could not be read. The number
// is the start number parsed, so that 9 sorts before 10.
struct Ranked {
    LiveEntry entry;
    std::optional<int> total; // hundredths
    std::optional<RunMark> mark;
    int number = 0;
};

// Places by total: equal totals share a place, the next comes after all of
// them. Then the marked, by mark and start number; last whose times cannot be read.
QList<LiveEntry> placed(QList<Ranked> rows) {
    const auto group = [](const Ranked& r) { return r.total ? 0 : r.mark ? 1 : 2; };
    std::stable_sort(rows.begin(), rows.end(), [&](const Ranked& a, const Ranked& b) {
        if (group(a) != group(b))
            return group(a) < group(b);
        // Both rows are in the same group here, so when one has a mark the other has one too.
        if (a.mark && a.mark != b.mark)
            return *a.mark < *b.mark;
        if (a.mark)
            return a.number < b.number;
        // Unreadable rows all compare as 0 and so as equal; the stable sort leaves them in row
        // order.
        return a.total.value_or(0) < b.total.value_or(0);
    });
    QList<LiveEntry> entries;
    QString place;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        LiveEntry e = rows[i].entry;
        if (rows[i].total) {
            // The place is the position, taken anew only when the total changes: totals 4500,
            // 4500, 4620 get places 1, 1, 3.
            if (i == 0 || rows[i - 1].total != rows[i].total)
                place = QString::number(i + 1);
            e.place = place;
        }
        entries << e;
    }
    return entries;
}

} // namespace

LiveResults rankProtocol(const QList<ProtocolRow>& dataRows, const QString& title, bool running,
                         const QString& lastTime) {
    QList<Ranked> rows;
    for (const ProtocolRow& row : dataRows) {
        bool number = false;
        const int startNumber = row.startNumber.trimmed().toInt(&number);
        if (!number)
            continue; // the entry row, or a time not yet given to anyone
        Ranked ranked;
        ranked.number = startNumber;
        LiveEntry& e = ranked.entry;
        e.startNumber = row.startNumber.trimmed();
        e.name = row.name;
        e.className = row.raceClass.trimmed();
        e.club = row.club;
        e.preRun = row.preRun.text();
        e.run1 = row.run1.text();
        e.run2 = row.run2.text();
        ranked.mark = rowMark(row);
        if (ranked.mark) {
            e.total = runMarkText(*ranked.mark);
        } else {
            // One row with unreadable times must not stop the whole ranking: it keeps its texts,
            // stays without total and lands in the last group.
            try {
                ranked.total = runTotal(row);
                e.total = totalText(*ranked.total);
            } catch (const AppError&) {
            }
        }
        rows << ranked;
    }
    LiveResults results{title, running, lastTime, placed(rows), {}};
    // Classes in the order the protocol first names them.
    QStringList classNames;
    // The hash has no order of its own, so classNames remembers it. Rows without a class gather
    // under the empty name.
    QHash<QString, QList<Ranked>> byClass;
    for (const Ranked& r : rows) {
        if (!byClass.contains(r.entry.className))
            classNames << r.entry.className;
        byClass[r.entry.className] << r;
    }
    for (const QString& name : classNames)
        results.classes << LiveClass{name, placed(byClass.value(name))};
    return results;
}

QString classHeading(const QString& className) {
    return className.isEmpty() ? QStringLiteral("ohne Klasse")
                               : QStringLiteral("Klasse ") + className;
}
