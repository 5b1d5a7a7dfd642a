#include "JournalLine.h"

namespace {

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");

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

QString unescaped(const QString& field) {
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] != QLatin1Char('\\') || i + 1 == field.size()) {
            out += field[i];
            continue;
        }
        const QChar next = field[++i];
        out += next == QLatin1Char('t')   ? QChar('\t')
               : next == QLatin1Char('n') ? QChar('\n')
               : next == QLatin1Char('r') ? QChar('\r')
                                          : next;
    }
    return out;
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
    if (parts.size() < 3)
        return std::nullopt;
    JournalLine line;
    line.time = QDateTime::fromString(parts[0], kTimeFormat);
    bool ok = false;
    line.stampMs = parts[1].toLongLong(&ok);
    if (!line.time.isValid() || !ok)
        return std::nullopt;
    line.event = unescaped(parts[2]);
    for (qsizetype i = 3; i < parts.size(); ++i)
        line.fields << unescaped(parts[i]);
    return line;
}
