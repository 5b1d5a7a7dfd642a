#pragma once

#include "RunMark.h"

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
    static RaceTime fromMark(RunMark mark);

    bool isEmpty() const { return m_hundredths < 0 && m_text.isEmpty(); }
    std::optional<int> hundredths() const;
    std::optional<RunMark> mark() const;
    QString text() const;

    bool operator==(const RaceTime&) const = default;

private:
    int m_hundredths = -1; // -1: not a time; then m_text holds what stands there
    QString m_text;
};
