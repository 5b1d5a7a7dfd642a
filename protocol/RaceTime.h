#pragma once

#include "RunMark.h"

#include <QSharedData>
#include <QString>
#include <chrono>
#include <optional>

// A time of the protocol: hundredths of a second when its text is a time as
// the clock and "Berechnen" write it ("mm.ss,hh", "mmm.ss,hh" from 100
// minutes on); a mark (no start, no finish, disqualified), in its German form
// whichever way it was typed; otherwise the text itself, as a file or the
// operator gave it, so that nothing anyone typed is changed or lost.
class RaceTime {
public:
    RaceTime() = default; // empty
    static RaceTime fromHundredths(int hundredths);
    // A booked run: hundredths cut, not rounded, whole hours dropped, as the clock shows it.
    static RaceTime booked(qint64 elapsedMs);
    static RaceTime booked(std::chrono::milliseconds elapsed) { return booked(elapsed.count()); }
    static RaceTime fromText(const QString& text);
    // A time as the clock books it, "mm.ss,hh" under an hour; none for any
    // other text, so that a torn or edited one is not taken for a time.
    static std::optional<RaceTime> clockTime(const QString& text);
    static RaceTime fromMark(RunMark mark);

    bool isEmpty() const { return m_value == kEmpty; }
    std::optional<int> hundredths() const;
    std::optional<RunMark> mark() const;
    QString text() const;

    bool operator==(const RaceTime& other) const;

private:
    // Sixteen bytes, as a protocol holds four of them per row: a time or a
    // mark in the number alone, a text only where one stands there.
    static constexpr qint32 kEmpty = -1, kText = -2, kMarks = -16; // kMarks + int(RunMark)
    struct Text : QSharedData {
        explicit Text(const QString& t)
            : text(t) {}
        QString text;
    };
    qint32 m_value = kEmpty; // >= 0: hundredths
    QExplicitlySharedDataPointer<const Text> m_text;
};
