/*
 * Turns standings into the cells and page breaks of the result list, without drawing.
 * resultPages() only counts lines, so whoever draws must not use more height than the counts
 * allow.
 */
#include "ResultList.h"

const QStringList& resultListHeader() {
    static const QStringList header{QStringLiteral("Platz"),         QStringLiteral("StNr."),
                                    QStringLiteral("Name, Vorname"), QStringLiteral("Verein"),
                                    QStringLiteral("Vorlauf"),       QStringLiteral("Lauf1"),
                                    QStringLiteral("Lauf2"),         QStringLiteral("Ges.-Zeit")};
    return header;
}

QStringList resultListCells(const Standing& e) {
    return {e.place, e.startNumber, e.name, e.club, e.preRun, e.run1, e.run2, e.total};
}

QList<QList<ResultLine>> resultPages(const QList<ClassStandings>& classes, int linesPerPage) {
    constexpr int kHeadingLines = 3; // air above, the heading, the column header
    // At least 4, so that a heading and one participant fit; with less, no page could hold a
    // participant under its heading.
    linesPerPage = std::max(linesPerPage, kHeadingLines + 1);
    QList<QList<ResultLine>> pages;
    QList<ResultLine> page;
    int used = 0;
    const auto newPage = [&] {
        pages << page;
        page.clear();
        used = 0;
    };
    for (const ClassStandings& c : classes) {
        const QString heading = classHeading(c.name);
        // With 44 lines, a block may start at used = 40 (40 + 3 + 1 = 44); at 41 it moves to a new
        // page.
        if (used + kHeadingLines + 1 > linesPerPage && used > 0)
            newPage();
        page << ResultLine{heading, {}};
        used += kHeadingLines;
        for (const Standing& e : c.entries) {
            if (used + 1 > linesPerPage) {
                newPage();
                page << ResultLine{heading + QStringLiteral(" (Fortsetzung)"), {}};
                used += kHeadingLines;
            }
            page << ResultLine{QString(), e};
            ++used;
        }
    }
    // No classes at all still give one empty page.
    if (!page.isEmpty() || pages.isEmpty())
        pages << page;
    return pages;
}
