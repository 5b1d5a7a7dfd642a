/*
 * Holds the protocol row as typed fields and converts it to and from the texts that grid and files
 * use. Texts enter through setText(), which makes them one line and parses the time columns, and
 * leave through text(), so a time is written out again from its parsed value. Lists of rows are
 * built by protocolRows(), which also moves their texts into compact storage, and go back out
 * through protocolTexts() with the header on top.
 */
#include "ProtocolRow.h"

#include "platform/AppError.h"
#include "platform/OneLine.h"

#include <QSet>

const QStringList& protocolHeader() {
    static const QStringList header = {
        QStringLiteral("StNr."),  QStringLiteral("Name, Vorname"), QStringLiteral("Klasse"),
        QStringLiteral("Verein"), QStringLiteral("Vorlauf"),       QStringLiteral("Lauf1"),
        QStringLiteral("Lauf2"),  QStringLiteral("Ges.-Zeit"),     QStringLiteral("Platz"),
    };
    return header;
}

QString runName(Run run) {
    // Run::Run2 is 3, so column 6 and "Lauf2". value() gives an empty text for a number outside
    // the header instead of failing.
    return protocolHeader().value(runColumnOf(run));
}

std::optional<Run> runNamed(const QString& name) {
    for (Run run : {Run::PreRun, Run::Run1, Run::Run2})
        if (runName(run) == name)
            return run;
    return std::nullopt;
}

QString ProtocolRow::text(int column) const {
    switch (column) {
    case Column::StartNumber:
        return startNumber;
    case Column::Name:
        return name;
    case Column::Class:
        return raceClass;
    case Column::Club:
        return club;
    case Column::PreRun:
        return preRun.text();
    case Column::Run1:
        return run1.text();
    case Column::Run2:
        return run2.text();
    case Column::Total:
        return total.text();
    case Column::Place:
        return place;
    }
    throw AppError(QStringLiteral("Zeile oder Spalte außerhalb des Protokolls"));
}

void ProtocolRow::setText(int column, const QString& text) {
    const QString cell = oneLine(text);
    switch (column) {
    case Column::StartNumber:
        startNumber = cell;
        return;
    case Column::Name:
        name = cell;
        return;
    case Column::Class:
        raceClass = cell;
        return;
    case Column::Club:
        club = cell;
        return;
    case Column::PreRun:
        preRun = RaceTime::fromText(cell);
        return;
    case Column::Run1:
        run1 = RaceTime::fromText(cell);
        return;
    case Column::Run2:
        run2 = RaceTime::fromText(cell);
        return;
    case Column::Total:
        total = RaceTime::fromText(cell);
        return;
    case Column::Place:
        place = cell;
        return;
    }
    throw AppError(QStringLiteral("Zeile oder Spalte außerhalb des Protokolls"));
}

// Hands out the field itself, so a caller can store a time without going through text. The text
// columns have no time and throw like a column out of range.
RaceTime& ProtocolRow::time(int column) {
    switch (column) {
    case Column::PreRun:
        return preRun;
    case Column::Run1:
        return run1;
    case Column::Run2:
        return run2;
    case Column::Total:
        return total;
    }
    throw AppError(QStringLiteral("Zeile oder Spalte außerhalb des Protokolls"));
}

QStringList ProtocolRow::texts() const {
    QStringList out;
    out.reserve(Column::Count);
    for (int c = 0; c < Column::Count; ++c)
        out << text(c);
    return out;
}

ProtocolRow ProtocolRow::fromTexts(const QStringList& texts) {
    ProtocolRow row;
    // Missing texts leave their fields as a new row has them; texts beyond the ninth are dropped.
    for (int c = 0; c < std::min<int>(int(texts.size()), Column::Count); ++c)
        row.setText(c, texts[c]);
    return row;
}

namespace {

// Building from pointer and length allocates a buffer of its own; plain assignment would go on
// sharing the source's buffer and keep it alive.
QString copied(const QString& text) {
    return text.isEmpty() ? QString() : QString(text.constData(), text.size());
}

// Keeps one set of class and club texts for the length of one protocolRows() call; the rows go on
// sharing those buffers after the set is gone.
class CompactRowTexts {
public:
    void keep(ProtocolRow& row);

private:
    QSet<QString> m_shared;
};

void CompactRowTexts::keep(ProtocolRow& row) {
    for (QString* text : {&row.startNumber, &row.name, &row.place})
        *text = copied(*text);
    for (QString* text : {&row.raceClass, &row.club}) {
        if (text->isEmpty())
            continue;
        const auto known = m_shared.constFind(*text);
        // The first row with a text puts its copy into the set and keeps it too; each later row
        // with an equal text takes the buffer from the set.
        if (known == m_shared.cend())
            m_shared.insert(*text = copied(*text));
        else
            *text = *known;
    }
}

} // namespace

QList<ProtocolRow> protocolRows(const QList<QStringList>& texts) {
    QList<ProtocolRow> rows;
    rows.reserve(texts.size());
    CompactRowTexts compact;
    for (const QStringList& t : texts) {
        rows << ProtocolRow::fromTexts(t);
        compact.keep(rows.back());
    }
    return rows;
}

QList<QStringList> protocolTexts(const QStringList& header, const QList<ProtocolRow>& rows) {
    QList<QStringList> out;
    out.reserve(rows.size() + 1);
    out << header;
    for (const ProtocolRow& row : rows)
        out << row.texts();
    return out;
}

QStringList startNumbersOf(const QList<ProtocolRow>& rows) {
    QStringList numbers;
    for (const ProtocolRow& row : rows)
        if (!row.startNumber.isEmpty())
            numbers << row.startNumber;
    return numbers;
}
