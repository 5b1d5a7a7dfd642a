#pragma once

#include "protocol/Standings.h"

#include <QList>
#include <QStringList>

// The result list: one block per class, in the order the protocol first names
// the classes, places within the class, the marked at the end of each block.

// Its columns; the class is the block's heading.
const QStringList& resultListHeader();
QStringList resultListCells(const Standing& entry);

// A line of a printed page: a block's heading (with the column header under
// it) or one participant.
struct ResultLine {
    QString heading; // empty for a participant
    Standing entry;
};

// The lines page by page, `linesPerPage` to a page, a heading counting as three.
// A heading never ends a page; a block going on over a page break repeats its
// heading there, marked "(Fortsetzung)".
QList<QList<ResultLine>> resultPages(const QList<ClassStandings>& classes, int linesPerPage);
