#include "WorkbookReader.h"

#include "XlsReader.h"
#include "XlsxReader.h"
#include "formats/ZipReader.h"
#include "platform/AppError.h"
#include "platform/FileIo.h"

namespace {

// A workbook larger than this is no starter list.
constexpr qint64 kMaxWorkbookBytes = ZipReader::kMaxUnpackedBytes;

AppError unreadable(const QString& name, const QString& why) {
    return AppError(
        QStringLiteral("Die Arbeitsmappe „%1“ kann nicht gelesen werden: %2").arg(name, why));
}

} // namespace

SheetText readWorkbook(QByteArray file, const QString& name, SheetWindow window,
                       const ReadWatch& watch) {
    try {
        if (file.startsWith("PK"))
            return readXlsx(file, name, window, watch);
        if (file.startsWith(QByteArrayView("\xD0\xCF\x11\xE0", 4)))
            return readXls(std::move(file), window);
        // Excel 2.x to 4.0 wrote the workbook's records bare, beginning with
        // their BOF record (0x0009, 0x0209, 0x0409) of a few bytes.
        if (file.size() >= 4 && file[0] == '\x09' &&
            (file[1] == '\x00' || file[1] == '\x02' || file[1] == '\x04') && quint8(file[2]) >= 4 &&
            quint8(file[2]) <= 16 && file[3] == '\0')
            throw BadWorkbook{xlsTooOld()};
    } catch (const BadWorkbook& e) {
        throw unreadable(name, e.why);
    }
    throw unreadable(name, QStringLiteral("keine Excel-Arbeitsmappe (.xls oder .xlsx)"));
}

SheetText readActiveSheet(const QString& path, SheetWindow window, const ReadWatch& watch) {
    SheetText sheet = readWorkbook(readWholeFile(path, kMaxWorkbookBytes), path, window, watch);
    if (watch.stopped())
        throw ReadingStopped{}; // an .xls is read whole: its cells are passed over
    return sheet;
}
