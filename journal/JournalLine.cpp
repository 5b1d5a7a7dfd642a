/*
 * Turns journal entries into single lines of text and back. Writing joins the time, the stamp and
 * the escaped event and fields with tabs; reading splits at the tabs first and unescapes each
 * piece afterwards, which works because escaping leaves no raw tab inside a piece. Times are read
 * through a cache of the last minute met, shared by all callers and guarded by a mutex.
 */
#include "JournalLine.h"

#include <mutex>

namespace {

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");

// The backslash has to be doubled as well: a field holding a backslash and a "t" would otherwise
// come back as a tab.
QString escaped(const QString& field) {
    QString out;
    out.reserve(field.size());
    for (QChar c : field) {
        switch (c.unicode()) {
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Goes from left to right in a single pass, so an escaped backslash followed by "t" gives a
// backslash and a "t". Replacing one escape after another would make a tab of it.
QString unescaped(const QString& field) {
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // A backslash at the very end has no partner and is kept as it is.
        if (field[i] != QLatin1Char('\\') || i + 1 == field.size()) {
            out += field[i];
            continue;
        }
        const QChar next = field[++i];
        // A doubled backslash ends in the last branch, as does an unknown escape: the character
        // after the backslash stands for itself.
        out += next == QLatin1Char('t')   ? QChar('\t')
               : next == QLatin1Char('n') ? QChar('\n')
               : next == QLatin1Char('r') ? QChar('\r')
                                          : next;
    }
    return out;
}

// A digit field of `text`; -1 when it holds anything else.
int number(QStringView text, qsizetype from, qsizetype length) {
    int n = 0;
    for (qsizetype i = from; i < from + length; ++i) {
        const char16_t c = text[i].unicode();
        if (c < '0' || c > '9')
            return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

// kTimeFormat read by hand: a long journal holds a million of them, and the
// system's time zone is asked once a minute of the journal, not once a line.
// The time keeps the local offset it had then.
QDateTime journalTime(QStringView text) {
    static const QStringView shape = u"0000-00-00 00:00:00.000";
    if (text.size() != shape.size())
        return {};
    // A '0' in the shape stands for a digit, any other character for itself. Only after this do
    // the fixed positions below hold.
    for (qsizetype i = 0; i < shape.size(); ++i)
        if ((shape[i] == u'0') != text[i].isDigit() || (shape[i] != u'0' && text[i] != shape[i]))
            return {};
    struct Minute {
        QString text; // "yyyy-MM-dd HH:mm"
        QDate date;
        int hour = 0, minute = 0, offset = 0; // the offset from UTC in seconds
        bool valid = false;
    };
    static Minute last;
    static std::mutex lastLock;
    // Held until the return, because `held` refers to the shared `last`.
    std::lock_guard lock(lastLock);
    // The first 16 characters reach up to the minute. For "2024-05-04 14:05:07.250" the cache
    // answers for "2024-05-04 14:05", and only 7 and 250 are read from the line. An invalid minute
    // is cached too, with `valid` false.
    if (text.left(16) != QStringView(last.text)) {
        const QDateTime local(QDate(number(text, 0, 4), number(text, 5, 2), number(text, 8, 2)),
                              QTime(number(text, 11, 2), number(text, 14, 2)));
        last = {text.left(16).toString(), local.date(),          local.time().hour(),
                local.time().minute(),    local.offsetFromUtc(), local.isValid()};
    }
    const Minute& held = last;
    const QTime time(held.hour, held.minute, number(text, 17, 2), number(text, 20, 3));
    if (!held.valid || !time.isValid())
        return {};
    return QDateTime(held.date, time, Qt::OffsetFromUTC, held.offset);
}

} // namespace

QString journalLineText(const JournalLine& line) {
    QStringList parts{line.time.toString(kTimeFormat), QString::number(line.stampMs),
                      escaped(line.event)};
    for (const QString& f : line.fields)
        parts << escaped(f);
    return parts.join(QLatin1Char('\t'));
}

std::optional<JournalLine> parseJournalLine(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('\t'));
    // Exactly three parts is an event without fields. One empty field leaves a trailing tab and so
    // a fourth part, which keeps the two cases apart.
    if (parts.size() < 3)
        return std::nullopt;
    JournalLine line;
    line.time = journalTime(parts[0]);
    bool ok = false;
    line.stampMs = parts[1].toLongLong(&ok);
    if (!line.time.isValid() || !ok)
        return std::nullopt;
    line.event = unescaped(parts[2]);
    for (qsizetype i = 3; i < parts.size(); ++i)
        line.fields << unescaped(parts[i]);
    return line;
}
