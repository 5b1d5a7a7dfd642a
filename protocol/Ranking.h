#pragma once

#include "ProtocolRow.h"

#include <QList>
#include <optional>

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

// A start number as a number: blanks around it and leading zeros ("007")
// allowed; none when empty or no whole number. Every ranking reads it so.
std::optional<int> startNumberValue(const QString& text);

// How equal totals are placed: by their order in the protocol, the upper row
// first (1, 2, 3, 4), or sharing a place, the next coming after all of them
// (1, 2, 2, 4).
enum class TieRule { RowOrder, SharedPlace };

// The rule the protocol's places were made by, where they show it: two
// placed rows of equal total sharing their place, or placed one after the
// other (the first such pair decides); none where no two placed rows tie.
std::optional<TieRule> tiesShownBy(const QList<ProtocolRow>& rows);

// One row as ranked: its index in the rows given, its total (none for a
// marked row or one whose times cannot be read), its mark and its place.
struct RankedRow {
    int index = 0;
    std::optional<int> total;
    std::optional<RunMark> mark;
    int place = 0; // 0: none
};

// The one ranking behind the protocol's places, the result lists, the
// certificates, the live page and the scoreboard: rows with a total by
// total (equal totals keeping their order), placed by `ties`; then the
// marked rows without place, by mark and start number; last those whose
// times cannot be read. Rows sharing a start number share the place of the
// last of them; a row without start number gets no place.
QList<RankedRow> rankRows(const QList<ProtocolRow>& rows, TieRule ties);

// "Berechnen" over the first `participants` of the protocol's data rows: the
// total into "Ges.-Zeit", the place into "Platz" (rankRows), the rows ordered
// by place; marked rows follow without place, their mark as total. Rows below
// stay as they are. A start number or time that cannot be read, or a row
// without start number among several, throws AppError naming its row
// ("Zeile 3: Startnummer „=A2+1“ ist keine Zahl") and leaves the rows as they were.
void computePlaces(QList<ProtocolRow>& rows, int participants, TieRule ties = TieRule::RowOrder);
// Ranks every row with a start number, wherever it stands (a late entrant
// typed below the times without number too); rows without one follow, in
// their order.
inline constexpr int kEveryParticipant = -1;
