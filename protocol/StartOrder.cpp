/*
 * Works out who starts next. startOrder gives the sequence, and nextStarter walks a sequence in a
 * circle, passing over those who have run or are on the course. Start numbers are compared as
 * exact text, so "7" and "07" are two participants.
 */
#include "StartOrder.h"

#include <QHash>
#include <algorithm>

namespace {

// A run's cell of each start number: a participant with a time or a mark there has run it.
QHash<QString, RaceTime> cellsOf(const QList<ProtocolRow>& rows, Run run) {
    // Where a number stands in several rows, insert overwrites, so the last filled cell counts.
    QHash<QString, RaceTime> cells;
    const int column = runColumnOf(run);
    for (const ProtocolRow& row : rows)
        if (!row.startNumber.isEmpty() && !row.text(column).isEmpty())
            cells.insert(row.startNumber, RaceTime::fromText(row.text(column)));
    return cells;
}

} // namespace

QStringList startOrder(const QStringList& startNumbers, const QList<ProtocolRow>& rows, Run run,
                       StartOrder order) {
    if (order != StartOrder::Run2ReversedRun1 || run != Run::Run2)
        return startNumbers;
    const QHash<QString, RaceTime> run1 = cellsOf(rows, Run::Run1);
    const auto hundredths = [&](const QString& number) {
        // -1 stands for a missing cell or one without hundredths.
        return run1.value(number).hundredths().value_or(-1);
    };
    QStringList reversed = startNumbers;
    // Slowest first; equal times keep the starter list's order.
    std::stable_sort(reversed.begin(), reversed.end(), [&](const QString& a, const QString& b) {
        const int ta = hundredths(a), tb = hundredths(b);
        // Without this test -1 would sort last as the smallest time. Numbers 1 to 4 with 4500,
        // none, 4300 and 4500 come out as 2, 1, 4, 3.
        if ((ta < 0) != (tb < 0))
            return ta < 0;
        return ta > tb;
    });
    return reversed;
}

QString nextStarter(const QStringList& order, const QList<ProtocolRow>& rows,
                    const QList<CarOnCourse>& course, Run run, const QString& after) {
    const QHash<QString, RaceTime> ran = cellsOf(rows, run);
    const auto waiting = [&](const QString& number) {
        return !number.isEmpty() && number != after && !ran.contains(number) &&
               std::none_of(course.cbegin(), course.cend(),
                            [&](const CarOnCourse& car) { return car.startNumber == number; });
    };
    const qsizetype from = order.indexOf(after) + 1; // 0 when `after` is not in the order
    // For A, B, C after B the walk is C, A, B, and `waiting` refuses B itself. An empty order
    // never reaches the modulo.
    for (qsizetype i = 0; i < order.size(); ++i) {
        const QString& number = order.at((from + i) % order.size());
        if (waiting(number))
            return number;
    }
    return QString();
}
