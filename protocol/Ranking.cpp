#include "Ranking.h"

#include "platform/AppError.h"
#include "platform/Convert.h"

#include <QHash>
#include <algorithm>
#include <functional>
#include <numeric>

namespace {

// A time the clock booked is its number; a text someone typed is read as
// "Berechnen" always read it. A marked run (only the pre-run reaches here
// with one) has no time to stand in with.
int runTime(const RaceTime& time) {
    if (time.isEmpty() || time.mark())
        return timeHundredths(kMissingRunTime);
    if (const auto hundredths = time.hundredths())
        return *hundredths;
    return timeHundredths(time.text());
}

} // namespace

int timeHundredths(const QString& text) {
    if (text.size() < 8)
        throw AppError(QStringLiteral("„%1“ ist keine gültige ganze Zahl").arg(text));
    return strToInt(text.mid(0, 2)) * 6000 + strToInt(text.mid(3, 2)) * 100 +
           strToInt(text.mid(6, 2));
}

std::optional<RunMark> rowMark(const ProtocolRow& row) {
    const auto first = row.run1.mark(), second = row.run2.mark();
    if (first && second)
        return std::min(*first, *second);
    return first ? first : second;
}

int runTotal(const ProtocolRow& row) {
    if (!row.run1.isEmpty() && !row.run2.isEmpty())
        return runTime(row.run1) + runTime(row.run2);
    if (!row.run2.isEmpty())
        return runTime(row.preRun) + runTime(row.run2);
    if (!row.run1.isEmpty())
        return runTime(row.preRun) + runTime(row.run1);
    return runTime(row.preRun) + runTime(RaceTime());
}

QString totalText(int hundredths) {
    return RaceTime::fromHundredths(hundredths).text();
}

namespace {

bool readable(const std::function<void()>& read) {
    try {
        read();
        return true;
    } catch (const AppError&) {
        return false;
    }
}

// Every text the ranking reads, read once before anything is written.
void checkReadable(const QList<ProtocolRow>& rows, int n) {
    for (int i = 0; i < n; ++i) {
        const ProtocolRow& row = rows[i];
        if (!row.startNumber.isEmpty() && !readable([&] { strToInt(row.startNumber); }))
            throw AppError(QStringLiteral("Zeile %1: Startnummer „%2“ ist keine Zahl")
                               .arg(i + 1)
                               .arg(row.startNumber));
        if (rowMark(row) || readable([&] { runTotal(row); }))
            continue;
        for (int column : {int(Column::PreRun), int(Column::Run1), int(Column::Run2)}) {
            const QString time = row.text(column);
            if (!time.isEmpty() && !readable([&] { runTime(RaceTime::fromText(time)); }))
                throw AppError(QStringLiteral("Zeile %1: %2 „%3“ ist keine Zeit")
                                   .arg(i + 1)
                                   .arg(protocolHeader().value(column), time));
        }
    }
}

void placeRows(QList<ProtocolRow>& rows, int n);

} // namespace

void computePlaces(QList<ProtocolRow>& rows, int participants) {
    const int n = std::min(participants, int(rows.size()));
    if (n <= 0)
        return;
    checkReadable(rows, n);
    QList<ProtocolRow> placed, marked;
    for (int i = 0; i < n; ++i)
        (rowMark(rows[i]) ? marked : placed) << rows[i];
    placeRows(placed, int(placed.size()));
    // Marked rows: no place, the mark as total, after everyone placed.
    for (ProtocolRow& row : marked) {
        row.total = RaceTime::fromMark(*rowMark(row));
        row.place.clear();
    }
    const auto number = [](const ProtocolRow& row) {
        return row.startNumber.isEmpty() ? 0 : strToInt(row.startNumber);
    };
    std::stable_sort(marked.begin(), marked.end(), [&](const ProtocolRow& a, const ProtocolRow& b) {
        const RunMark ma = *rowMark(a), mb = *rowMark(b);
        return ma != mb ? ma < mb : number(a) < number(b);
    });
    rows = placed + marked + rows.mid(n);
}

namespace {

void placeRows(QList<ProtocolRow>& rows, int n) {
    // Totals, and the start number of each row as a number (0 when empty).
    std::vector<int> totals(static_cast<size_t>(n)), numbers(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
        totals[size_t(i)] = runTotal(rows[i]);
        rows[i].total = RaceTime::fromHundredths(totals[size_t(i)]);
        if (!rows[i].startNumber.isEmpty())
            numbers[size_t(i)] = strToInt(rows[i].startNumber);
    }

    // Places by total; equal totals keep their row order.
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return totals[size_t(a)] < totals[size_t(b)]; });
    // A place goes to every row whose start number reads as the entry's
    // number ("007" as 7: numbers from a workbook keep their leading zeros);
    // a later entry with the same number overwrites an earlier one. A row
    // without start number is no number's row.
    QHash<int, QList<int>> rowsByNumber;
    for (int i = 0; i < n; ++i)
        if (!rows[i].startNumber.isEmpty())
            rowsByNumber[numbers[size_t(i)]] << i;
    for (int k = 0; k < n; ++k)
        for (int i : rowsByNumber.value(numbers[size_t(order[size_t(k)])]))
            rows[i].place = QString::number(k + 1);

    if (n < 2)
        return;
    // One pass of neighbour exchanges reads every place once, in row order,
    // and stops at the first that is no number, with the exchanges made so far.
    const auto place = [&](int r) {
        if (!readable([&] { strToInt(rows[r].place); }))
            throw AppError(QStringLiteral("Zeile %1: kein Platz für Startnummer „%2“")
                               .arg(r + 1)
                               .arg(rows[r].startNumber));
        return strToInt(rows[r].place);
    };
    for (int r = 0; r + 1 < n; ++r) {
        const int upper = place(r);
        const int lower = place(r + 1);
        if (lower < upper)
            rows.swapItemsAt(r, r + 1);
    }
    std::stable_sort(rows.begin(), rows.begin() + n,
                     [](const ProtocolRow& a, const ProtocolRow& b) {
                         return a.place.toInt() < b.place.toInt();
                     });
}

} // namespace
