#include "Ranking.h"

#include "platform/AppError.h"
#include "platform/Convert.h"

#include <QHash>
#include <algorithm>
#include <functional>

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

bool readable(const std::function<void()>& read) {
    try {
        read();
        return true;
    } catch (const AppError&) {
        return false;
    }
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

std::optional<int> startNumberValue(const QString& text) {
    const QString number = text.trimmed();
    if (number.isEmpty())
        return std::nullopt;
    try {
        return strToInt(number);
    } catch (const AppError&) {
        return std::nullopt;
    }
}

QList<RankedRow> rankRows(const QList<ProtocolRow>& rows, TieRule ties) {
    QList<RankedRow> ranked;
    ranked.reserve(rows.size());
    std::vector<int> numbers(size_t(rows.size()), 0);
    for (int i = 0; i < int(rows.size()); ++i) {
        RankedRow r;
        r.index = i;
        r.mark = rowMark(rows[i]);
        if (!r.mark) {
            try {
                r.total = runTotal(rows[i]);
            } catch (const AppError&) {
            }
        }
        numbers[size_t(i)] = startNumberValue(rows[i].startNumber).value_or(0);
        ranked << r;
    }
    // Typed keys: a group, then the total or the mark and number.
    const auto group = [](const RankedRow& r) { return r.total ? 0 : r.mark ? 1 : 2; };
    std::stable_sort(ranked.begin(), ranked.end(), [&](const RankedRow& a, const RankedRow& b) {
        if (group(a) != group(b))
            return group(a) < group(b);
        if (a.total)
            return *a.total < *b.total;
        if (a.mark && *a.mark != *b.mark)
            return *a.mark < *b.mark;
        return a.mark && numbers[size_t(a.index)] < numbers[size_t(b.index)];
    });
    // Places among the rows with a total and a start number; rows sharing a
    // number end with the place of the last of them.
    QHash<int, int> placeOfNumber;
    int counted = 0, place = 0;
    std::optional<int> previousTotal;
    for (const RankedRow& r : ranked) {
        if (!r.total || rows[r.index].startNumber.isEmpty())
            continue;
        ++counted;
        if (ties == TieRule::RowOrder || r.total != previousTotal)
            place = counted;
        previousTotal = r.total;
        placeOfNumber[numbers[size_t(r.index)]] = place;
    }
    for (RankedRow& r : ranked)
        if (r.total && !rows[r.index].startNumber.isEmpty())
            r.place = placeOfNumber.value(numbers[size_t(r.index)]);
    return ranked;
}

std::optional<TieRule> tiesShownBy(const QList<ProtocolRow>& rows) {
    QHash<int, QString> placeOfTotal;
    for (const ProtocolRow& row : rows) {
        const auto total = row.total.hundredths();
        if (!total || row.place.isEmpty())
            continue;
        const auto seen = placeOfTotal.constFind(*total);
        if (seen != placeOfTotal.cend())
            return *seen == row.place ? TieRule::SharedPlace : TieRule::RowOrder;
        placeOfTotal.insert(*total, row.place);
    }
    return std::nullopt;
}

namespace {

// Every text the ranking reads, read once before anything is written; among
// several rows, each placed one needs a start number to be ordered by its place.
void checkReadable(const QList<ProtocolRow>& rows, int n) {
    for (int i = 0; i < n; ++i) {
        const ProtocolRow& row = rows[i];
        if (!row.startNumber.isEmpty() && !startNumberValue(row.startNumber))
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
    for (int i = 0; i < n && n > 1; ++i)
        if (rows[i].startNumber.isEmpty() && !rowMark(rows[i]))
            throw AppError(QStringLiteral("Zeile %1: kein Platz für Startnummer „“").arg(i + 1));
}

} // namespace

void computePlaces(QList<ProtocolRow>& rows, int participants, TieRule ties) {
    const int n = std::min(participants, int(rows.size()));
    if (n <= 0)
        return;
    checkReadable(rows, n);
    const QList<RankedRow> ranked = rankRows(rows.mid(0, n), ties);
    // Placed rows in their protocol order, then ordered by place: rows
    // sharing a place keep their order. The marked follow in ranking order,
    // then the rows beyond the participants. Each row moves once.
    std::vector<RankedRow> placed;
    std::vector<RankedRow> marked;
    placed.reserve(size_t(n));
    for (const RankedRow& r : ranked)
        (r.mark ? marked : placed).push_back(r);
    std::sort(placed.begin(), placed.end(),
              [](const RankedRow& a, const RankedRow& b) { return a.index < b.index; });
    std::stable_sort(placed.begin(), placed.end(),
                     [](const RankedRow& a, const RankedRow& b) { return a.place < b.place; });
    QList<ProtocolRow> out;
    out.reserve(rows.size());
    for (const RankedRow& r : placed) {
        ProtocolRow& row = out.emplace_back(std::move(rows[r.index]));
        row.total = RaceTime::fromHundredths(*r.total);
        if (r.place > 0)
            row.place = QString::number(r.place); // a lone row without number keeps its cell
    }
    for (const RankedRow& r : marked) {
        ProtocolRow& row = out.emplace_back(std::move(rows[r.index]));
        row.total = RaceTime::fromMark(*r.mark);
        row.place.clear();
    }
    for (qsizetype i = n; i < rows.size(); ++i)
        out.emplace_back(std::move(rows[i]));
    rows = std::move(out);
}
