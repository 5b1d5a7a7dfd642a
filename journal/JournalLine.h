#pragma once

#include <QDateTime>
#include <QStringList>
#include <optional>

// One line of the race journal: date and time of day, the race clock's
// monotonic stamp in milliseconds, the event and its fields, separated by
// tabs. A backslash, tab, line feed or carriage return inside a field is
// written as \\, \t, \n or \r, so that every event stays one line.
struct JournalLine {
    QDateTime time;
    qint64 stampMs = 0;
    QString event;
    QStringList fields;
};

QString journalLineText(const JournalLine& line);
// Nothing for a line that is not one (a line cut short by a crash).
std::optional<JournalLine> parseJournalLine(const QString& text);
