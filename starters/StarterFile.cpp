/*
 * Turns starter rows into fixed 64-byte records and back, in memory, with thin wrappers that write
 * or read a whole file. Both directions go by one table of field offsets and widths, and the loss
 * report by the same widths, so a change there also changes how files saved earlier are read.
 */
#include "StarterFile.h"

#include "platform/AppError.h"
#include "platform/CodePage.h"
#include "platform/Convert.h"
#include "platform/FileIo.h"
#include "protocol/StripTrailingBlanks.h"
#include "protocol/TextLoss.h"

#include <QtEndian>

namespace {

struct Field {
    int offset;
    int width;
};
// The fields follow the 4-byte number without a gap: 4 + 30 = 34, 34 + 5 = 39, and 39 + 25 = 64,
// the record size.
const Field kName{4, 30}, kClass{34, 5}, kClub{39, 25};
const Field kTextFields[3] = {kName, kClass, kClub};

} // namespace

QByteArray starterFileBytes(const QList<QStringList>& rows) {
    QByteArray bytes;
    bytes.reserve(rows.size() * kStarterRecordSize);
    for (const QStringList& row : rows) {
        QByteArray record(kStarterRecordSize, ' ');
        const QString number = row.value(0);
        qToLittleEndian<qint32>(number.isEmpty() ? 0 : strToInt(number), record.data());
        for (int i = 0; i < 3; ++i) {
            // Cut after the conversion, because the widths count bytes. Only as many blanks as the
            // text has bytes are replaced, so the record stays at 64.
            const QByteArray text = toWindows1252(row.value(i + 1)).left(kTextFields[i].width);
            record.replace(kTextFields[i].offset, text.size(), text);
        }
        bytes += record;
    }
    return bytes;
}

QString starterFileLosses(const QList<QStringList>& rows) {
    TextLoss loss;
    for (const QStringList& row : rows)
        for (int i = 0; i < 3; ++i)
            loss.check(row.value(i + 1), kTextFields[i].width);
    return loss.message(QStringLiteral("die Starterliste"));
}

StarterFileContent parseStarterFile(const QByteArray& bytes) {
    StarterFileContent content;
    // The division drops a record cut short at the end: 130 bytes give two rows, and the 2 bytes
    // left over set incomplete.
    const qsizetype whole = bytes.size() / kStarterRecordSize;
    content.rows.reserve(whole);
    for (qsizetype r = 0; r < whole; ++r) {
        const char* record = bytes.constData() + r * kStarterRecordSize;
        QStringList row{QString::number(qFromLittleEndian<qint32>(record))};
        for (const Field& f : kTextFields)
            row << StripTrailingBlanks(fromWindows1252(QByteArrayView(record + f.offset, f.width)));
        content.rows << row;
    }
    content.incomplete = bytes.size() % kStarterRecordSize != 0;
    return content;
}

void saveStarterFile(const QString& path, const QList<QStringList>& rows) {
    writeWholeFile(path, starterFileBytes(rows));
}

StarterFileContent loadStarterFile(const QString& path) {
    return parseStarterFile(readWholeFile(path, kMaxListFileBytes));
}
