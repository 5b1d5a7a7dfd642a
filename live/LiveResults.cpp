#include "LiveResults.h"

#include "platform/AppError.h"
#include "protocol/Ranking.h"

#include <QMap>
#include <algorithm>
#include <optional>

namespace {

struct Ranked {
    LiveEntry entry;
    std::optional<int> total; // hundredths
};

// Places by total: equal totals share a place, the next comes after all of them.
QList<LiveEntry> placed(QList<Ranked> rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const Ranked& a, const Ranked& b) {
        if (a.total.has_value() != b.total.has_value())
            return a.total.has_value();
        return a.total.value_or(0) < b.total.value_or(0);
    });
    QList<LiveEntry> entries;
    QString place;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        LiveEntry e = rows[i].entry;
        if (rows[i].total) {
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
        row.startNumber.trimmed().toInt(&number);
        if (!number)
            continue; // the entry row, or a time not yet given to anyone
        Ranked ranked;
        LiveEntry& e = ranked.entry;
        e.startNumber = row.startNumber.trimmed();
        e.name = row.name;
        e.className = row.raceClass.trimmed();
        e.club = row.club;
        e.preRun = row.preRun.text();
        e.run1 = row.run1.text();
        e.run2 = row.run2.text();
        try {
            ranked.total = runTotal(row);
            e.total = totalText(*ranked.total);
        } catch (const AppError&) {
        }
        rows << ranked;
    }
    LiveResults results{title, running, lastTime, placed(rows), {}};
    QMap<QString, QList<Ranked>> byClass;
    for (const Ranked& r : rows)
        byClass[r.entry.className] << r;
    for (auto it = byClass.cbegin(); it != byClass.cend(); ++it)
        results.classes << LiveClass{it.key(), placed(it.value())};
    return results;
}
