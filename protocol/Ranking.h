#pragma once

#include "ProtocolRow.h"

#include <QList>

// A missing run counts as this time: 78 099 hundredths.
inline const QString kMissingRunTime = QStringLiteral("12.60,99");

// Hundredths of a time text "mm.ss,hh" (characters 1-2, 4-5 and 7-8); a
// shorter text or a part that is no number throws AppError.
int timeHundredths(const QString& text);
// A total as a time text; the minutes take three digits from 100 on.
QString totalText(int hundredths);

// The weightiest mark of a row's two timed runs ("Lauf1", "Lauf2"): such a row gets no place.
std::optional<RunMark> rowMark(const ProtocolRow& row);

// The total of a protocol row in hundredths: both timed runs, or the pre-run
// standing in for one missing, every still missing time counting
// kMissingRunTime; a marked pre-run does not stand in. A time that is no
// time text throws AppError.
int runTotal(const ProtocolRow& row);

// "Berechnen" over the first `participants` of the protocol's data rows: the
// total of the two timed runs into "Ges.-Zeit", the place by total into
// "Platz", the rows ordered by place, equal totals keeping their order. Rows
// with a mark (rowMark) follow without place, their mark as total, ordered by
// mark, then start number. Rows below stay as they are. A start number or time that cannot be read
// throws AppError naming its row ("Zeile 3: Startnummer „=A2+1“ ist keine Zahl") and leaves the
// rows as they were.
void computePlaces(QList<ProtocolRow>& rows, int participants);
