#include "Ranking.h"

#include "platform/AppError.h"
#include "platform/Convert.h"

#include <QHash>
#include <algorithm>
#include <numeric>

namespace {

constexpr int kStartNo = 0, kPreRun = 4, kRun1 = 5, kRun2 = 6, kTotal = 7, kPlace = 8;

QString twoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

int runTime(const QString& text) {
    return timeHundredths(text.isEmpty() ? kMissingRunTime : text);
}

// Writes the rows back however the computation ends, so that what was done stays.
struct WriteBack {
    StringTable& protocol;
    QList<QStringList>& rows;
    ~WriteBack() { protocol.replaceRows(1, rows); }
};

} // namespace

int timeHundredths(const QString& text) {
    if (text.size() < 8)
        throw AppError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return strToInt(text.mid(0, 2)) * 6000 + strToInt(text.mid(3, 2)) * 100 +
           strToInt(text.mid(6, 2));
}

int runTotal(const QStringList& row) {
    const QString& preRun = row[kPreRun];
    const QString& run1 = row[kRun1];
    const QString& run2 = row[kRun2];
    if (!run1.isEmpty() && !run2.isEmpty())
        return runTime(run1) + runTime(run2);
    if (!run2.isEmpty())
        return runTime(preRun) + runTime(run2);
    if (!run1.isEmpty())
        return runTime(preRun) + runTime(run1);
    return runTime(preRun) + runTime(QString());
}

QString totalText(int hundredths) {
    const int rest = hundredths % 6000;
    return twoDigits(hundredths / 6000) + QLatin1Char('.') + twoDigits(rest / 100) +
           QLatin1Char(',') + twoDigits(rest % 100);
}

void computePlaces(StringTable& protocol, int participants) {
    const int n = std::min(participants, protocol.rows() - 1);
    if (n <= 0)
        return;
    QList<QStringList> rows = protocol.dataRows(1, n);
    const WriteBack writeBack{protocol, rows};

    // Totals, and the start number of each row as a number (0 when empty).
    std::vector<int> totals(static_cast<size_t>(n)), numbers(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
        totals[size_t(i)] = runTotal(rows[i]);
        rows[i][kTotal] = totalText(totals[size_t(i)]);
        if (!rows[i][kStartNo].isEmpty())
            numbers[size_t(i)] = strToInt(rows[i][kStartNo]);
    }

    // Places by total; equal totals keep their row order.
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return totals[size_t(a)] < totals[size_t(b)]; });
    QHash<QString, QList<int>> rowsByNumber;
    for (int i = 0; i < n; ++i)
        rowsByNumber[rows[i][kStartNo]] << i;
    // A place goes to every row whose start number reads as the entry's
    // number; a later entry with the same number overwrites an earlier one.
    for (int k = 0; k < n; ++k)
        for (int i : rowsByNumber.value(QString::number(numbers[size_t(order[size_t(k)])])))
            rows[i][kPlace] = QString::number(k + 1);

    if (n < 2)
        return;
    // One pass of neighbour exchanges reads every place once, in row order,
    // and stops at the first that is no number, with the exchanges made so far.
    for (int r = 0; r + 1 < n; ++r) {
        const int upper = strToInt(rows[r][kPlace]);
        const int lower = strToInt(rows[r + 1][kPlace]);
        if (lower < upper)
            rows.swapItemsAt(r, r + 1);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const QStringList& a, const QStringList& b) {
        return a[kPlace].toInt() < b[kPlace].toInt();
    });
}
