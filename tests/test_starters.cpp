/*
 * Tests the starter list from small text helpers up to its window: the 64-byte record file,
 * workbooks read from .xls and .xlsx, number formats, formulas, the import and the takeover into
 * the race. Helpers build inputs by hand, zip members for .xlsx and records inside a Compound File
 * for .xls, while other tests read files from the test data folder. A fresh main window is opened
 * before a test and destroyed after it, but the temporary folder is shared by the whole run.
 * Dialogs are modal, so the answers must be registered before the call or click that opens them.
 */
#include "WindowHelpers.h"
#include "app/MainWindow.h"
#include "formats/ZipWriter.h"
#include "platform/AppError.h"
#include "platform/CodePage.h"
#include "platform/Convert.h"
#include "platform/FileIo.h"
#include "platform/StringGrid.h"
#include "protocol/ProtocolRow.h"
#include "protocol/StripTrailingBlanks.h"
#include "starters/FormulaEvaluator.h"
#include "starters/GermanFormula.h"
#include "starters/NumberFormat.h"
#include "starters/StarterFile.h"
#include "starters/StarterImport.h"
#include "starters/StarterListWindow.h"
#include "starters/TakeOver.h"
#include "starters/WorkbookReader.h"
#include "starters/XlsxReader.h"

#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <QElapsedTimer>
#include <QProgressDialog>

#include <cstring>
#include <zip.h>

namespace {

// One record as the file layout has it, built by hand: the number's four
// bytes low first, then the blank-padded texts.
QByteArray record(qint32 number, QByteArray name, QByteArray cls, QByteArray club) {
    // Shifting is done on the unsigned value, so a negative number yields its two's complement
    // bytes: -3 becomes 0xFFFFFFFD and is written as fd ff ff ff.
    const auto n = quint32(number);
    QByteArray r;
    for (int shift = 0; shift < 32; shift += 8)
        r += char((n >> shift) & 0xff);
    // The widths 30 + 5 + 25 and the four bytes of the number make 64. leftJustified pads but does
    // not cut, so a text longer than its field would shift the rest of the record; callers pass
    // texts already cut, such as "Junio" for "Junior".
    r += name.leftJustified(30, ' ') + cls.leftJustified(5, ' ') + club.leftJustified(25, ' ');
    return r;
}

// TALFIX_TEST_DATA must be defined by the build as a string literal, since it is joined to "/" at
// compile time. The file itself is not checked here; a missing one shows up in the test that reads
// it.
QString dataFile(const char* name) {
    return QStringLiteral(TALFIX_TEST_DATA "/") + name;
}

// A workbook of one sheet, written by hand: its sheet XML and, where given, its styles.
void writeOneSheetWorkbook(const QString& path, const QByteArray& sheet,
                           const QByteArray& styles = QByteArray(),
                           const QByteArray& sharedStrings = QByteArray()) {
    // The smallest set of parts that leads to a sheet: the workbook names rId1, and the relations
    // turn rId1 into a target relative to xl/. No relation mentions the styles or the shared
    // texts, so tests that pass them also rely on the reader finding those two under their usual
    // names.
    QList<QPair<QString, QByteArray>> members{
        {"xl/workbook.xml",
         "<workbook xmlns:r=\"rel\"><sheets><sheet r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
         "</Relationships>"},
        {"xl/worksheets/sheet1.xml", sheet}};
    // An empty argument leaves the part out of the archive altogether, which is a different case
    // from a part that is there but empty.
    if (!styles.isEmpty())
        members.append({"xl/styles.xml", styles});
    // A cell with t="s" needs this part: its value is a zero-based index into the <si> entries
    // given here.
    if (!sharedStrings.isEmpty())
        members.append({"xl/sharedStrings.xml", sharedStrings});
    // The members are written in this order under one path, so a test with several data rows
    // writes its file anew for each row.
    writeZip(path, members);
}

// A member that is made as it is zipped: `head`, then `count` times
// `repeated`, then `tail`, so that a file unpacking to hundreds of megabytes
// costs the test no memory.
struct RepeatedMember {
    // The three texts are held once, however large the member becomes: 614400 repetitions of 1024
    // bytes stand for 629145600 bytes while one kilobyte is in memory.
    QByteArray head, repeated, tail;
    qint64 count;
    // Read position in the content as it would be if written out, from 0 up to size(). It is the
    // only state that changes between two read calls, so one object can serve one reader at a
    // time.
    qint64 at = 0;
    // Computed in 64 bits, as `count` is a qint64; the result is used both as the end of reading
    // and as the size told to the zip library, and the two have to agree.
    qint64 size() const { return head.size() + repeated.size() * count + tail.size(); }
    // Callback in the form zip_source_function expects: `self` is the pointer registered with it,
    // `data` and `len` the buffer for the command. The library calls it while the archive is
    // closed, so the object behind `self` must still exist then.
    static zip_int64_t supply(void* self, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
        auto* m = static_cast<RepeatedMember*>(self);
        switch (cmd) {
        case ZIP_SOURCE_OPEN:
            // Rewinding on opening makes every pass over the member start at its first byte, also
            // when the object has been read before.
            m->at = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            auto* out = static_cast<char*>(data);
            zip_uint64_t given = 0;
            // Fills the buffer piece by piece, since one read may span the head, many repetitions
            // and the tail. The loop ends when the buffer is full or the content is used up; a
            // later call then returns 0, which tells the library that the data is at its end.
            while (given < len && m->at < m->size()) {
                // The piece of head, repetition or tail that `at` lies in.
                const qint64 bodyEnd = m->head.size() + m->repeated.size() * m->count;
                // A view on the rest of the piece that `at` lies in, without copying. With a head
                // of 10 bytes and a repetition of 4, position 17 gives (17 - 10) % 4 = 3, so the
                // last byte of the second repetition is taken next. An empty repetition makes
                // bodyEnd equal to the head's size, so the modulo is not reached with a zero
                // divisor.
                QByteArrayView piece;
                if (m->at < m->head.size())
                    piece = QByteArrayView(m->head).sliced(m->at);
                else if (m->at < bodyEnd)
                    piece = QByteArrayView(m->repeated)
                                .sliced((m->at - m->head.size()) % m->repeated.size());
                else
                    piece = QByteArrayView(m->tail).sliced(m->at - bodyEnd);
                // The smaller of what the piece still has and what the buffer still takes. Because
                // `at` moves by exactly this amount, a piece cut off by a full buffer is continued
                // at the right byte in the next call.
                const qint64 n = qMin<qint64>(piece.size(), qint64(len - given));
                std::memcpy(out + given, piece.data(), size_t(n));
                given += zip_uint64_t(n);
                m->at += n;
            }
            // The number of bytes delivered, which can be less than asked for in the last read.
            return zip_int64_t(given);
        }
        // Nothing to release: the object belongs to the caller of zip_source_function, so neither
        // closing nor freeing the source may delete it.
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* st = static_cast<zip_stat_t*>(data);
            // zip_stat_init marks all fields as unknown; the flag set below then declares the size
            // alone as known. Without the flag the library would ignore the value in `size`.
            zip_stat_init(st);
            st->size = zip_uint64_t(m->size());
            st->valid |= ZIP_STAT_SIZE;
            // For this command success is reported by the size of the structure filled in, not by
            // 0.
            return sizeof(zip_stat_t);
        }
        // Tells the library which commands may be sent. The argument list has no count, so the
        // closing -1 is what ends it. Seeking is not listed, so the member is read from front to
        // back.
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ,
                                                  ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            return -1;
        }
    }
};

// A workbook of one sheet whose sheet part is `sheet`, made as it is zipped.
// Where `claimed` is given, the archive claims the sheet unpacks to that
// many bytes, as a crafted file may.
void writeRepeatedWorkbook(const QString& path, RepeatedMember sheet, qint64 claimed = -1) {
    // ZIP_TRUNCATE discards a file of the same name, which matters as the data rows of a test
    // write to the same path one after another.
    int code = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    // A failed QVERIFY returns from this helper only. The test that called it is marked as failed
    // but runs on, so later messages of that test may be mere consequences.
    QVERIFY(archive);
    // Both texts must stay alive until zip_close: zip_source_buffer is called with 0 as its last
    // argument, so the library neither copies nor frees them, and it reads them when the archive
    // is closed.
    const QByteArray workbook =
        "<workbook xmlns:r=\"rel\"><sheets><sheet r:id=\"rId1\"/></sheets></workbook>";
    const QByteArray rels = "<Relationships><Relationship Id=\"rId1\" "
                            "Target=\"worksheets/sheet1.xml\"/></Relationships>";
    zip_file_add(archive, "xl/workbook.xml",
                 zip_source_buffer(archive, workbook.constData(), workbook.size(), 0), 0);
    zip_file_add(archive, "xl/_rels/workbook.xml.rels",
                 zip_source_buffer(archive, rels.constData(), rels.size(), 0), 0);
    // The source gets the address of the parameter `sheet`, which is a copy owned by this
    // function. That is enough, because the archive is closed before the function returns.
    QVERIFY(zip_file_add(archive, "xl/worksheets/sheet1.xml",
                         zip_source_function(archive, RepeatedMember::supply, &sheet), 0) >= 0);
    // Here the members are read and compressed and the file is written. Until this call succeeds
    // there is nothing on disk for the patching below.
    QVERIFY(zip_close(archive) == 0);
    // Without a claimed size the true sizes stay in the archive and the file is complete.
    if (claimed < 0)
        return;
    // The sizes in the member's local header and in the central directory.
    QByteArray bytes = fileBytes(path);
    // Used to recognise the sheet's own headers. The workbook and its relations must keep their
    // true sizes, or the reading would fail at them and not at the sheet.
    const QByteArray name = "xl/worksheets/sheet1.xml";
    // A member's size stands twice in a zip file, and both places are changed so that they agree.
    // In a local header the unpacked size begins 22 bytes after the signature and the name after
    // 30; in a central directory entry these are 24 and 46. The packed size is left alone, so the
    // data can still be found.
    for (const auto& [signature, sizeAt, nameAt] :
         {std::tuple{QByteArray("PK\x03\x04"), 22, 30}, {QByteArray("PK\x01\x02"), 24, 46}}) {
        // All occurrences of the signature are visited, as each member has a header of its own.
        // The search goes on 4 bytes further, behind the signature just seen.
        for (qsizetype at = bytes.indexOf(signature); at >= 0;
             at = bytes.indexOf(signature, at + 4)) {
            // Skips the headers of the other members, and also signature bytes that merely happen
            // to occur inside packed data.
            if (bytes.mid(at + nameAt, name.size()) != name)
                continue;
            // Four bytes, low first: a claim of 1000 is 0x3E8 and is written as e8 03 00 00. A
            // claim beyond 32 bits would lose its upper part here.
            for (int i = 0; i < 4; ++i)
                bytes[at + sizeAt + i] = char((quint64(claimed) >> (8 * i)) & 0xff);
        }
    }
    // Replaces the archive as a whole; its length is unchanged, since bytes were overwritten and
    // none inserted, so the offsets in the central directory still hold.
    writeBytes(path, bytes);
}

// ---- .xls files built by hand

QByteArray le(quint32 value, int bytes) {
    // Writes the low byte first and drops what does not fit: le(0x3E, 2) gives 3e 00, and
    // le(0xFFFFFFFE, 2) would give fe ff. `bytes` may be 4 at most, as shifting a 32-bit value
    // further is undefined.
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xff);
    return out;
}

// Frames one record: type, length of the data, data. The length has two bytes, so data of 64 KiB
// or more cannot be written this way. Content that goes on in a following record has to be split
// by the caller, who passes a second record of type 0x003C.
QByteArray biff(quint16 type, const QByteArray& data) {
    return le(type, 2) + le(quint32(data.size()), 2) + data;
}

// A Compound File holding one stream, sectors of 512 bytes: the allocation
// table, the directory, then the stream (padded beyond the small-stream limit).
QByteArray compoundFile(QByteArray stream, const QString& name = "Workbook") {
    // Pads to whole sectors and to at least 4096 bytes, because shorter streams belong in a
    // separate small-stream area which is not built here. A stream of 300 bytes becomes 4096, one
    // of 5000 becomes (5000 + 511) / 512 * 512 = 5120. The padding is zeros, so it reads as bytes
    // after the last record.
    stream = stream.leftJustified(qMax<qsizetype>(4096, (stream.size() + 511) / 512 * 512), '\0');
    const quint32 sectors = quint32(stream.size() / 512);
    // The fields that fix the layout built below: sectors of 2^9 = 512 bytes, one sector of
    // allocation table, the directory in sector 1, 4096 as the small-stream limit, and no
    // small-stream table or further table sectors. The last value says that the allocation table
    // is in sector 0. Moving a part in the return line needs a change here too.
    QByteArray header = QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(16, '\0') +
                        le(0x3E, 2) + le(3, 2) + le(0xFFFE, 2) + le(9, 2) + le(6, 2) +
                        QByteArray(10, '\0') + le(1, 4) + le(1, 4) + le(0, 4) + le(4096, 4) +
                        le(0xFFFFFFFE, 4) + le(0, 4) + le(0xFFFFFFFE, 4) + le(0, 4) + le(0, 4);
    // The rest of the header lists further allocation table sectors; filled with 0xff these places
    // count as unused.
    header = header.leftJustified(512, '\xff');
    // Sector 0 is the table itself and is marked so, sector 1 is the directory, a chain of one.
    // The stream therefore begins in sector 2.
    QByteArray fat = le(0xFFFFFFFD, 4) + le(0xFFFFFFFE, 4);
    // Table entry i + 2 belongs to sector i of the stream and names the sector after it. With 8
    // sectors, entry 2 holds 3, entry 3 holds 4 and so on, and entry 9 holds the end mark.
    for (quint32 i = 0; i < sectors; ++i)
        fat += le(i + 1 == sectors ? 0xFFFFFFFE : i + 3, 4);
    // One table sector has 128 places, two of them taken above, so a stream may have up to 126
    // sectors. leftJustified does not cut, so a longer one would push the directory away from
    // sector 1.
    fat = fat.leftJustified(512, '\xff');
    // Builds one directory entry of 128 bytes: 64 for the name in 16-bit characters, the name's
    // length in bytes with its closing zero ("Workbook" gives (8 + 1) * 2 = 18), the type, zeros
    // up to byte 116, then the first sector and the size. The name's bytes are taken from memory
    // as they are, so this needs a little-endian machine.
    const auto entry = [](const QString& n, int type, quint32 start, quint32 size) {
        QByteArray e(reinterpret_cast<const char*>(n.utf16()), n.size() * 2);
        e = e.leftJustified(64, '\0') + le(quint32(n.size() + 1) * 2, 2) + char(type);
        return e.leftJustified(116, '\0') + le(start, 4) + le(size, 4) + le(0, 4);
    };
    // The root has no sectors of its own, as there is no small-stream area. The stream starts in
    // sector 2, matching the table above, and its size is the padded one, so a reader gets the
    // padding as part of it.
    QByteArray directory = entry("Root Entry", 5, 0xFFFFFFFE, 0) + entry(name, 2, 2, sectors * 512);
    directory = directory.leftJustified(512, '\0');
    // The order defines the sector numbers: after the header come sector 0 (table), 1 (directory)
    // and 2 onwards (stream).
    return header + fat + directory + stream;
}

// A workbook of one sheet: the workbook's records, a sheet entry, then the sheet's.
QByteArray xlsFile(const QByteArray& globals, const QByteArray& cells, quint16 version = 0x0600,
                   quint8 sheetKind = 0) {
    // Each part of the stream opens with such a record, which carries the version and the kind of
    // part: 0x0005 for the records of the workbook, 0x0010 for a worksheet. A version of 0x0600
    // means 16-bit texts are possible, 0x0500 the older layout with byte texts.
    const QByteArray bof = biff(0x0809, le(version, 2) + le(0x0005, 2) + QByteArray(12, '\0'));
    const QByteArray sheetBof = biff(0x0809, le(version, 2) + le(0x0010, 2) + QByteArray(12, '\0'));
    const QByteArray eof = biff(0x000A, {});
    // The newer layout has a byte for the character width between length and text, the older one
    // has none; hence 8 bytes against 7. The literal is split because "B" is a hex digit: written
    // in one piece, "\x00B" would be a single character.
    const QByteArray name = version == 0x0600 ? QByteArray("\x06\x00"
                                                           "Blatt1",
                                                           8)
                                              : QByteArray("\x06"
                                                           "Blatt1",
                                                           7);
    // Position of the sheet's first record in the stream, which the sheet entry must name. The
    // entry has 4 bytes of record header, 6 of position and flags, and the name. Without globals
    // in the newer layout this is 20 + 0 + 4 + 6 + 8 + 4 = 42. A record added around the sheet
    // entry has to be counted here.
    const qsizetype sheetAt = bof.size() + globals.size() + 4 + 6 + name.size() + eof.size();
    return compoundFile(bof + globals +
                        biff(0x0085, le(quint32(sheetAt), 4) + char(0) + char(sheetKind) + name) +
                        eof + sheetBof + cells + eof);
}

// Gives the refusal's text, or an empty one where the file was read. The checks on the result look
// for the file name in it, so a workbook read against expectation fails them. Exceptions of other
// types pass through to the test.
QString xlsError(const QByteArray& file) {
    try {
        readWorkbook(file, "kaputt.xls");
    } catch (const AppError& e) {
        return e.message();
    }
    return {};
}

// Answers every question of the confirmation dialog in this test as it
// comes, keeping its text: "Behalten" to removing participants, "Ja" to the rest.
void answerQuestions(QStringList* asked) {
    // The handler is registered for the confirmation dialog alone, so the starter list and file
    // dialogs opened in between are left to their own handlers.
    onModal(
        [asked](QWidget* d) {
            const QString text = part<QLabel>(*d, "Label1")->text();
            *asked << text;
            // Registered again before the click, as the click can bring the next question before
            // it returns. One registration is thus left waiting after the last question:
            // keptParticipantsAreShownInTheList uses this for its second round, and `asked` has to
            // live until then.
            answerQuestions(asked);
            const bool removing = text.contains("würden entfernt");
            part<QPushButton>(*d, removing ? "Button2" : "Button1")->click();
        },
        &ConfirmDialog::staticMetaObject);
}

// A starter list of these participants and its entry row.
void fillList(StringTable& t, const QList<QStringList>& rows) {
    // The window expects the last row to be the empty entry row, so a table filled without it
    // would have its last participant taken for that row. An empty `rows` leaves just the entry
    // row.
    QList<QStringList> withEntry = rows;
    withEntry << QStringList();
    t.setDataRows(withEntry);
}

} // namespace

// Qt Test runs the functions under "private slots" as tests, apart from init, cleanup and those
// ending in _data, which supply the rows of the test they are named after. Helpers have to stay
// outside that section, or they would be run as tests.
class TestStarters : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Time passes only by advance(), so the runs in startNumbersWithLeadingZerosAreRanked give
    // exact times. Declared before the window, it is destroyed after it.
    ManualClock clock;
    std::unique_ptr<MainWindow> w;
    // Belongs to the main window and is not deleted here. It is set by init and refers to nothing
    // valid once cleanup has destroyed the window.
    StarterListWindow* f5 = nullptr;

    // The table behind the grid, so that checks see the stored texts and not their display. It
    // relies on the grid having a StringTable as its model. Columns count from 0 and come before
    // the row: cell(0, 3) is the start number in the third data row.
    StringTable& list() {
        return *qobject_cast<StringTable*>(part<StringGrid>(*f5, "StringGrid1")->model());
    }

    // Fills the entry fields in the order number, name, class, club and adds them as one
    // participant above the entry row. The texts are set by code, so no key presses are involved.
    void type(const QString& no, const QString& name, const QString& cls, const QString& club) {
        part<QLineEdit>(*f5, "Edit1")->setText(no);
        part<QLineEdit>(*f5, "Edit2")->setText(name);
        part<QLineEdit>(*f5, "MaskEdit3")->setText(cls);
        part<QLineEdit>(*f5, "Edit4")->setText(club);
        f5->addParticipant();
    }

    // Row 0 holds the headings and is left out, while the entry row at the end is included. That
    // is why expected lists mostly finish with a row of four empty texts.
    QList<QStringList> listRows() { return list().dataRows(1, list().rows() - 1); }

private slots:
    // Called before each test and again for every data row, so no test sees participants or
    // settings of fields left by another. Files in `dir` do stay.
    void init() {
        w = openMainWindow(clock);
        f5 = &w->starterList();
    }
    // Destroying the window here, and not with the test object, lets whatever it does on the way
    // out happen within the test that used it.
    void cleanup() { w.reset(); }

    // ---- plain logic

    void stripTrailingBlanks_data() {
        // Only blanks at the very end go. A tab is no blank here, and a blank in front of another
        // character is kept, even if that character is itself invisible.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stripped");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("blanks only") << "   "
                                     << "";
        QTest::newRow("leading stay") << "  Anna  "
                                      << "  Anna";
        QTest::newRow("tab stays") << "Anna\t"
                                   << "Anna\t";
        // The zero is appended as a QChar, because a text made from a plain literal would end at
        // it.
        QTest::newRow("zero byte stays")
            << QString("Anna") + QChar(0) << QString("Anna") + QChar(0);
        QTest::newRow("inner blanks stay") << "Anna  Berg "
                                           << "Anna  Berg";
    }
    void stripTrailingBlanks() {
        QFETCH(QString, text);
        QFETCH(QString, stripped);
        QCOMPARE(StripTrailingBlanks(text), stripped);
    }

    void codePage_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        // The byte texts are split after an escape where the next letter is a hex digit: "\xdf"
        // followed directly by "e" would be read as one longer escape.
        QTest::newRow("umlauts") << "Grüße ÄÖÜ"
                                 << QByteArray("Gr\xfc\xdf"
                                               "e \xc4\xd6\xdc");
        QTest::newRow("euro and quotes") << "€„“" << QByteArray("\x80\x84\x93");
        // One question mark stands for each character the code page lacks, while "ó" has a place
        // at 0xF3: "Łódź 漢" becomes ?, ó, d, ?, blank, ?.
        QTest::newRow("no such character") << "Łódź 漢"
                                           << QByteArray("?\xf3"
                                                         "d? ?");
        // The emoji takes two 16-bit units in a QString but must give one question mark, not two.
        QTest::newRow("beyond the BMP") << "a😀b" << QByteArray("a?b");
    }
    void codePage() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        // The way back is compared just for texts without a question mark on either side, since a
        // replaced character cannot be recovered from its "?".
        QCOMPARE(toWindows1252(text), bytes);
        if (!text.contains(QChar('?')) && !bytes.contains('?'))
            QCOMPARE(fromWindows1252(bytes), text);
    }

    void wholeNumbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("value");
        QTest::newRow("plain") << "42" << true << 42;
        QTest::newRow("leading zeros") << "007" << true << 7;
        QTest::newRow("signs") << "-3" << true << -3;
        QTest::newRow("plus") << "+5" << true << 5;
        // Written as a 64-bit literal and then converted, because 2147483648 does not fit an int
        // before the minus is applied. The next row is the first value above the range.
        QTest::newRow("lowest") << "-2147483648" << true << int(-2147483648LL);
        QTest::newRow("too large") << "2147483648" << false << 0;
        QTest::newRow("fraction") << "3,5" << false << 0;
        // Blanks are not skipped, so a number copied with one in front is refused like a word.
        QTest::newRow("blank") << " 4" << false << 0;
        QTest::newRow("sign only") << "-" << false << 0;
        QTest::newRow("word") << "zwölf" << false << 0;
    }
    void wholeNumbers() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, value);
        if (valid) {
            QCOMPARE(strToInt(text), value);
            return;
        }
        // QFAIL leaves the function by a return and not by an exception, so a conversion that
        // wrongly succeeds is reported as "converted" and cannot end up in the catch block.
        try {
            strToInt(text);
            QFAIL("converted");
        } catch (const AppError& e) {
            QCOMPARE(e.message(), QString("„%1“ ist keine gültige ganze Zahl").arg(text));
        }
    }

    void fileIsWrittenByTheRecordLayout() {
        // Each row has its own difficulty: "007" is stored as the number 7 and an empty number as
        // 0, "Junior" is cut to five bytes and the club to 25, "Ł" becomes "?", and the blanks in
        // front of "Öz" are kept.
        const QByteArray bytes = starterFileBytes({
            {"007", "Müller, Anna", "A", "SC Talheim"},
            {"-3", "  Öz", "Junior", "Ein Verein mit sehr langem Namen"},
            {"", "Łukasz", "", ""},
        });
        const QByteArray expected = record(7, "M\xfcller, Anna", "A", "SC Talheim") +
                                    record(-3, "  \xd6z", "Junio", "Ein Verein mit sehr lange") +
                                    record(0, "?ukasz", "", "");
        QCOMPARE(bytes.size(), 3 * 64);
        // Compared as hex text, so that a failure prints the bytes readably.
        QCOMPARE(bytes.toHex(' '), expected.toHex(' '));
    }

    void fileIsReadByTheRecordLayout() {
        // The blanks that fill up a field are dropped on reading, leading ones are not. A number
        // comes back as plain decimal text, so "007" written to a file returns as "7".
        const StarterFileContent content = parseStarterFile(
            record(7, "M\xfcller, Anna  ", "A", "SC Talheim") + record(-3, "  \xd6z", "", "x"));
        QVERIFY(!content.incomplete);
        QCOMPARE(content.rows, (QList<QStringList>{{"7", "Müller, Anna", "A", "SC Talheim"},
                                                   {"-3", "  Öz", "", "x"}}));
    }

    void incompleteFileKeepsTheWholeRecords() {
        // 64 bytes make one whole record, and the 36 that follow are too few for another. They
        // must not appear as a second row, but the flag has to tell that something was cut off.
        const StarterFileContent content =
            parseStarterFile(record(1, "Anna", "A", "SC") + QByteArray(36, 'x'));
        QVERIFY(content.incomplete);
        QCOMPARE(content.rows.size(), 1);
        QCOMPARE(content.rows[0][1], QString("Anna"));
    }

    void badStartNumberLeavesTheOldFile() {
        // The first row is good and the second bad, so a writer that converted row by row into the
        // target would already have destroyed the old file.
        const QString path = dir.filePath("bad.stl");
        const QByteArray old = record(1, "Alt", "A", "SC");
        writeBytes(path, old);
        try {
            saveStarterFile(path, {{"1", "Anna", "A", ""}, {"1a", "Bernd", "B", ""}});
            QFAIL("saved");
        } catch (const AppError& e) {
            QCOMPARE(e.message(), QString("„1a“ ist keine gültige ganze Zahl"));
        }
        QCOMPARE(fileBytes(path), old);
        // Lists the whole shared folder, so it also holds that no test before this one has left a
        // file in `dir`. A test that writes files must therefore be placed after it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"bad.stl"}); // no leftovers
    }

    void takingOver() {
        // Two participants with the same number 5 are both taken over, as numbers are not required
        // to differ. The entry row is not taken over, hence 2 rows and not 3. A protocol row has
        // nine texts, of which the list supplies the first four.
        StringTable starters(4, 2);
        fillList(starters, {{"5", "Anna", "A", "SC"}, {"5", "Bernd", "B", "RV"}});
        QList<ProtocolRow> protocol = protocolRows(takenOverRows(starters));
        QCOMPARE(protocol.size(), 2);
        QCOMPARE(protocol[0].texts(), QStringList({"5", "Anna", "A", "SC", "", "", "", "", ""}));
        QCOMPARE(protocol[1].texts(), QStringList({"5", "Bernd", "B", "RV", "", "", "", "", ""}));

        // Without participants the protocol still gets two rows, both empty in all nine texts.
        fillList(starters, {});
        protocol = protocolRows(takenOverRows(starters));
        QCOMPARE(protocol.size(), 2); // two empty rows
        QCOMPARE(protocol[0].texts(), QStringList(9, QString()));
        QCOMPARE(protocol[1].texts(), QStringList(9, QString()));
    }

    // ---- the window

    void entryRowRules() {
        // After the three calls the rows are 0 for the headings, 1 to 3 for the participants and 4
        // for the entry row, which the positions below count on.
        type("1", "Anna", "A", "SC");
        type("2", "Bernd", "B", "RV");
        type("3", "Carla", "C", "TSV");
        QCOMPARE(list().rows(), 5); // header, three, entry row
        QCOMPARE(part<QLineEdit>(*f5, "Edit1")->text(), QString());
        QCOMPARE(list().row(4), QStringList(4, QString()));

        part<StringGrid>(*f5, "StringGrid1")
            ->setCurrentCell(1, 4); // the entry row: nothing moves or goes
        f5->deleteRow();
        f5->moveUp();
        f5->moveDown();
        QCOMPARE(list().rows(), 5);
        QCOMPARE(list().cell(0, 3), QString("3"));

        // Start of a chain in which each step builds on the one before: from 1, 2, 3, moving row 1
        // down gives 2, 1, 3.
        part<StringGrid>(*f5, "StringGrid1")->setCurrentCell(1, 1);
        f5->moveUp(); // first row cannot go up
        QCOMPARE(list().cell(0, 1), QString("1"));
        f5->moveDown();
        QCOMPARE(list().row(2), QStringList({"1", "Anna", "A", "SC"}));
        QCOMPARE(part<StringGrid>(*f5, "StringGrid1")->currentRow(), 2); // the selection follows
        // Selects number 3 in the last data row. Moving it up then gives 2, 3, 1 with the
        // selection in row 2.
        part<StringGrid>(*f5, "StringGrid1")->setCurrentCell(0, 3);
        f5->moveDown(); // last data row cannot pass the entry row
        QCOMPARE(list().cell(0, 3), QString("3"));
        f5->moveUp();
        QCOMPARE(list().cell(0, 2), QString("3"));
        QCOMPARE(part<StringGrid>(*f5, "StringGrid1")->currentRow(), 2);

        // Deletes the selected row without choosing one anew, so it takes number 3 only because
        // the selection followed that row when it moved.
        f5->deleteRow();
        QCOMPARE(listRows(),
                 (QList<QStringList>{
                     {"2", "Bernd", "B", "RV"}, {"1", "Anna", "A", "SC"}, {"", "", "", ""}}));
        // Headings and entry row remain, which makes two rows.
        f5->clearList();
        QCOMPARE(list().rows(), 2);
        QCOMPARE(list().cell(1, 0), QString("Name, Vorname"));
    }

    void saveAndOpenThroughTheWindow() {
        // The blank after "Anna" and the zeros of "007" are there to be lost: the record fills
        // fields with blanks and keeps the number as an integer.
        type("007", "Müller, Anna ", "A", "SC");
        type("-3", "Öz", "B", "");
        const QString path = dir.filePath("liste.stl");
        answerFileDialog(path);
        f5->save();
        QCOMPARE(fileBytes(path),
                 record(7, "M\xfcller, Anna", "A", "SC") + record(-3, "\xd6z", "B", ""));

        // Reads the file just written back into the same list. The rows replace those typed, so
        // there are two participants afterwards and not four.
        answerFileDialog(path);
        f5->openFile();
        QCOMPARE(listRows(),
                 (QList<QStringList>{
                     {"7", "Müller, Anna", "A", "SC"}, {"-3", "Öz", "B", ""}, {"", "", "", ""}}));

        // An empty path stands for a cancelled dialog. Four rows are the headings, two
        // participants and the entry row.
        answerFileDialog(QString()); // cancelled: the list stays
        f5->openFile();
        QCOMPARE(list().rows(), 4);
    }

    // The file as always; a box names, once, what it could not keep.
    void savingNamesWhatTheFileCannotKeep() {
        // The first participant has both kinds of loss, a character without a place and a class of
        // more than 5, the second a club of more than 25. One message has to cover all three, in
        // the singular for one name and in the plural for two.
        type("1", "Nowak, Łukasz", "Junioren", "SC");
        type("2", "Anna", "A", "Radsportverein Oberhinterstadt");
        const QString path = dir.filePath("verlust.stl");
        answerFileDialog(path);
        QString said;
        int boxes = 0;
        // Registered before save(), which does not return until the box is closed. The counter
        // shows that the box came once for the whole list and not once per participant.
        onModal(
            [&said, &boxes](QWidget* box) {
                QCOMPARE(box->objectName(), QString("LostTexts"));
                said = qobject_cast<QMessageBox*>(box)->text();
                ++boxes;
                qobject_cast<QMessageBox*>(box)->accept();
            },
            &QMessageBox::staticMetaObject);
        f5->save();
        // The loss is reported but does not stop the saving: the file has the question mark and
        // the cut texts.
        QCOMPARE(fileBytes(path), record(1, "Nowak, ?ukasz", "Junio", "SC") +
                                      record(2, "Anna", "A", "Radsportverein Oberhinter"));
        QCOMPARE(said, QString("1 Name enthält Zeichen, die die Starterliste nicht fassen kann: "
                               "„Nowak, Łukasz“. 2 Namen sind für die Starterliste zu lang und "
                               "wurden gekürzt: „Junioren“, „Radsportverein Oberhinterstadt“."));
        QCOMPARE(boxes, 1);
    }

    void emptyListSavesAnEmptyFile() {
        // The old file has a record in it, so the empty result proves that saving an empty list
        // really replaces the content.
        const QString path = dir.filePath("leer.stl");
        writeBytes(path, record(1, "Alt", "", ""));
        answerFileDialog(path);
        f5->save();
        QCOMPARE(fileBytes(path), QByteArray());
    }

    void openingAShortFileKeepsTheRecordsAndReports() {
        // Opened by the button, so that the failure reaches the user as an error box. The whole
        // record has to be in the list all the same.
        const QString path = dir.filePath("kurz.stl");
        writeBytes(path, record(4, "Anna", "A", "SC") + QByteArray(36, ' '));
        answerFileDialog(path);
        QString said;
        answerErrorBox(&said);
        part<QPushButton>(*f5, "OpenBitBtn")->click();
        QVERIFY2(said.startsWith("Die Datei endet mitten in einem Eintrag"), qPrintable(said));
        QCOMPARE(listRows(), (QList<QStringList>{{"4", "Anna", "A", "SC"}, {"", "", "", ""}}));
    }

    void okTakesTheListOverAndAsksOnce() {
        // Number 9 has a time but is missing from the list typed below, which is what makes the
        // window ask before removing it.
        setProtocol(*w, {{"9", "Alt", "", "", "00.50,00", "", "", "", ""}}, {"9"});
        const Race& protocol = w->race();
        type("5", "Anna", "A", "SC");
        type("5", "Bernd", "B", "RV");
        type("8", "Carla", "C", "TSV");

        int asked = 0;
        int rowsWhenAsked = 0;
        QString leaving;
        // The answers are nested in the order the dialogs come. Each is registered inside the one
        // before it, ahead of the click that opens the next, because such a click does not return
        // until the inner dialogs are closed.
        onModal([&](QWidget* d) {            // the starter list
            onModal([&](QWidget* question) { // 9 has a time and is not on the list
                leaving = part<QLabel>(*question, "Label1")->text();
                onModal([&](QWidget* question) {
                    // Counted while the question is still open: four rows, the headings and three
                    // participants, show that the protocol had already been replaced by then.
                    rowsWhenAsked = w->race().rowCount();
                    ++asked;
                    part<QPushButton>(*question, "Button1")->click(); // "Ja": not saved again
                });
                part<QPushButton>(*question, "Button1")->click(); // "Entfernen"
            });
            part<QPushButton>(*d, "Button3")->click();
        });
        part<QPushButton>(*w, "BitBtn1")->click();
        QCOMPARE(leaving, QString("1 Teilnehmer mit Zeiten würden entfernt: 9"));
        QCOMPARE(asked, 1);
        QCOMPARE(rowsWhenAsked, 4); // replaced before the question
        QVERIFY(!f5->isVisible());
        QCOMPARE(protocol.rowCount(), 4);
        QCOMPARE(protocol.texts()[1], QStringList({"5", "Anna", "A", "SC", "", "", "", "", ""}));
        QCOMPARE(protocol.cell(0, 2), QString("5"));
        QCOMPARE(protocol.cell(0, 3), QString("8"));
        // Three entries for three participants, although two share the number 5; the list of start
        // numbers is not reduced to distinct ones. None is selected afterwards, so the operator
        // has to choose.
        QCOMPARE(part<QComboBox>(*w, "ComboBox2")->count(), 3);
        QCOMPARE(part<QComboBox>(*w, "ComboBox2")->itemText(1), QString("5"));
        QCOMPARE(part<QComboBox>(*w, "ComboBox2")->currentIndex(), -1);
        QVERIFY(part<QPushButton>(*w, "StartBitBtn")->isEnabled());
    }

    // "Behalten": the participant kept in the protocol is in the list too, as
    // the protocol has him, so the next "OK" keeps him without asking again.
    void keptParticipantsAreShownInTheList() {
        // Both participants have times, but number 5 is also typed into the list and so gives no
        // reason to ask. Number 9 is the one to be kept.
        setProtocol(*w,
                    {{"5", "Anna", "A", "SC", "00.48,00", "", "", "", ""},
                     {"9", "Alt, Otto", "B", "RSV", "00.50,00", "", "", "", ""}},
                    {"5", "9"});
        type("5", "Anna", "A", "SC");
        type("8", "Carla", "C", "TSV");
        QStringList asked;
        answerQuestions(&asked);
        // Presses OK in the starter list. It is a lambda because it is needed twice, and its
        // handler has to be registered for each opening.
        const auto ok = [this] {
            onModal([](QWidget* d) { part<QPushButton>(*d, "Button3")->click(); },
                    &StarterListWindow::staticMetaObject);
            part<QPushButton>(*w, "BitBtn1")->click();
        };
        ok();
        QCOMPARE(asked, QStringList({"1 Teilnehmer mit Zeiten würden entfernt: 9",
                                     "  Daten gespeichert?"}));
        // Number 9 comes after the participants typed and before the entry row, with the name,
        // class and club of the protocol.
        QCOMPARE(listRows(), (QList<QStringList>{{"5", "Anna", "A", "SC"},
                                                 {"8", "Carla", "C", "TSV"},
                                                 {"9", "Alt, Otto", "B", "RSV"},
                                                 {"", "", "", ""}}));
        // Cleared so that the second round's questions stand alone. The question about removing
        // must be missing this time, as number 9 is now in the list.
        asked.clear();
        ok();
        QCOMPARE(asked, QStringList{"  Daten gespeichert?"});
        QCOMPARE(w->race().rowCount(), 4);
        // The time of number 9 has survived both takeovers.
        QCOMPARE(w->race().texts()[3],
                 QStringList({"9", "Alt, Otto", "B", "RSV", "00.50,00", "", "", "", ""}));
        QCOMPARE(w->race().startNumbers(), QStringList({"5", "8", "9"}));
    }

    void closingByTheTitleBarAsksAndSavesOnNo() {
        type("1", "Anna", "A", "SC");
        const QString path = dir.filePath("beim-schliessen.stl");
        QString asked;
        // Closing asks whether the data is saved; "Nein" then opens the file dialog. The answer to
        // that dialog is registered just before the click, since the click runs the whole saving.
        onModal([&](QWidget*) {
            onModal([&](QWidget* d) {
                asked = part<QLabel>(*d, "Label1")->text();
                answerFileDialog(path); // "Nein": the list is saved
                part<QPushButton>(*d, "Button2")->click();
            });
            f5->close();
        });
        part<QPushButton>(*w, "BitBtn1")->click();
        QCOMPARE(asked, QString("  Daten gespeichert?"));
        QCOMPARE(fileBytes(path), record(1, "Anna", "A", "SC"));
        QVERIFY(!f5->isVisible());
    }

    // ---- the workbook import

    void sheetCells_data() {
        QTest::addColumn<QString>("file");
        // Both files hold the same sheet, so one set of checks serves the two readers and shows
        // that they agree.
        QTest::newRow("xls") << dataFile("starters.xls");
        QTest::newRow("xlsx") << dataFile("starters.xlsx");
    }
    void sheetCells() {
        QFETCH(QString, file);
        const SheetText sheet = readActiveSheet(file);
        // Columns count from 0 and rows from 1, as in the sheet's own row numbers: cell(0, 1) is
        // A1 and cell(3, 4) is D4.
        QCOMPARE(sheet.cell(0, 1), QString("StNr."));
        QCOMPARE(sheet.cell(1, 2), QString("Müller, Anna"));
        QCOMPARE(sheet.cell(0, 2), QString("1"));
        // The number 3.5 arrives as text with a decimal comma.
        QCOMPARE(sheet.cell(2, 3), QString("3,5"));
        QCOMPARE(sheet.cell(3, 4), QString("Verein & Co"));
        QCOMPARE(sheet.cell(3, 5), QString());
        QCOMPARE(sheet.cell(5, 10), QString("Club C"));
    }

    void importBlocks_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QList<QStringList>>("rows");
        // An import reads up to and including the first row without a club. Where that row is
        // entirely empty, it shows up as this closing row of the list.
        const QStringList empty(4, QString());
        for (const char* f : {"starters.xls", "starters.xlsx"}) {
            const QString file = dataFile(f);
            QTest::addRow("%s: header imported at A1", f)
                << file << "A"
                << "1"
                << QList<QStringList>{{"StNr.", "Name, Vorname", "Klasse", "Verein"},
                                      {"1", "Müller, Anna", "A", "SC Talheim"},
                                      {"2", "Schmidt, Bernd", "3,5", "RV Berg"},
                                      {"3", "Öz, Ümit", "B", "Verein & Co"},
                                      empty};
            QTest::addRow("%s: block of three from row 2", f)
                << file << "A"
                << "2"
                << QList<QStringList>{{"1", "Müller, Anna", "A", "SC Talheim"},
                                      {"2", "Schmidt, Bernd", "3,5", "RV Berg"},
                                      {"3", "Öz, Ümit", "B", "Verein & Co"},
                                      empty};
            // The row without a club is still read and remains as the last row, in place of an
            // empty one.
            QTest::addRow("%s: empty club ends it", f)
                << file << "A"
                << "7"
                << QList<QStringList>{{"10", "Voll, Vera", "C", "TSV"},
                                      {"11", "Ohne, Verein", "D", ""}};
            // The column may be given in lower case. From C, the four columns read are C to F.
            QTest::addRow("%s: start column c", f)
                << file << "c"
                << "10"
                << QList<QStringList>{{"12", "Spalte, Carla", "E", "Club C"},
                                      {"13", "Zweite, Doris", "F", "Club D"},
                                      empty};
        }
        // A starter list numbered by formulas, as LibreOffice and Gnumeric save
        // it (tests/data/make_workbooks.py): the numbers as the sheet shows
        // them, dates written with "/" in German, errors by their German names.
        for (const char* f : {"numbered-gnumeric.xls", "numbered-gnumeric.xlsx",
                              "numbered-libreoffice.xls", "numbered-libreoffice.xlsx"})
            QTest::addRow("%s: numbered by formulas", f)
                << dataFile(f) << "A"
                << "2"
                << QList<QStringList>{{"1", "Müller, Anna", "23.07.1928", "#DIV/0!"},
                                      {"2", "Schmidt, Bernd", "01.01.2000", "#NV"},
                                      {"3", "Öz, Ümit", "06.07.2009", "#WERT!"},
                                      {"4", "Nowak, Łukasz", "01.05.2024", "TSV"},
                                      empty};
        // Every participant arrives, numbered by formulas, the line break of a
        // cell as a blank. LibreOffice's .xls keeps no text result of a
        // formula: a 0 stands in its place in the file.
        for (const bool xls : {true, false})
            QTest::addRow("%s: formulas and a cell of two lines", xls ? "mixed.xls" : "mixed.xlsx")
                << dataFile(xls ? "mixed.xls" : "mixed.xlsx") << "A"
                << "2"
                << QList<QStringList>{{"1", "Müller Anna", "A", "RSV"},
                                      {"2", "Dvořák 🚀", "01.05.2024", "WAHR"},
                                      {"3", "Zeit", "12:30:00", "FALSCH"},
                                      {"4", "Formel", "6", xls ? "0" : "TSV"},
                                      {"5", "Schluss", xls ? "0" : "Müller", "TRUE"},
                                      empty};
    }
    void importBlocks() {
        QFETCH(QString, file);
        QFETCH(QString, column);
        QFETCH(QString, row);
        QFETCH(QList<QStringList>, rows);
        // With one participant in the list the import asks before replacing, which the answer
        // registered below relies on. It also shows that the old row is gone afterwards.
        type("99", "Vorher", "", "");
        part<QLineEdit>(*f5, "MaskEdit1")->setText(column);
        part<QLineEdit>(*f5, "MaskEdit2")->setText(row);
        answerFileDialog(file);
        answerConfirmation(true); // "Ersetzen"
        f5->importWorkbook();
        QCOMPARE(listRows(), rows);
    }

    // Participants already in the list go only when the operator says so:
    // replaced, or the workbook's added below them; closing the question
    // leaves the list as it was. An empty list is filled without a word.
    void importAsksBeforeReplacing_data() {
        // `typed` and `entryRow` describe the list before the import, `answer` how the question is
        // met, `asked` its whole text with buttons and icon, `rows` the list afterwards.
        QTest::addColumn<QList<QStringList>>("typed");
        QTest::addColumn<QStringList>("entryRow"); // left there by an earlier import
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QList<QStringList>>("rows");
        const QStringList empty(4, QString());
        const QList<QStringList> sheet{{"1", "Müller, Anna", "A", "SC Talheim"},
                                       {"2", "Schmidt, Bernd", "3,5", "RV Berg"},
                                       {"3", "Öz, Ümit", "B", "Verein & Co"},
                                       empty};
        // One complete participant and one without class and club: both count towards the "schon
        // 2" of the question.
        const QList<QStringList> typed{{"99", "Vorher", "K", "TSV"}, {"98", "Auch", "", ""}};
        const QString question = "Die Arbeitsmappe hat 3 Teilnehmer, die Starterliste schon 2: "
                                 "ersetzen oder anhängen?|Ersetzen|Anhängen|question";
        QTest::newRow("Ersetzen") << typed << empty << "Button1" << question << sheet;
        QTest::newRow("Anhängen") << typed << empty << "Button2" << question << typed + sheet;
        QTest::newRow("Enter appends") << typed << empty << "Enter" << question << typed + sheet;
        QTest::newRow("closed") << typed << empty << "close" << question
                                << typed + QList<QStringList>{empty};
        QTest::newRow("Esc") << typed << empty << "Esc" << question
                             << typed + QList<QStringList>{empty};
        // A row that holds a name in the place of the entry row counts as a participant too: the
        // question speaks of 1, and appending keeps the row above the three new ones.
        const QStringList partial{"11", "Ohne, Verein", "D", ""};
        QTest::newRow("a row without club kept")
            << QList<QStringList>() << partial << "Button2"
            << "Die Arbeitsmappe hat 3 Teilnehmer, die Starterliste schon 1: ersetzen oder "
               "anhängen?|Ersetzen|Anhängen|question"
            << QList<QStringList>{partial} + sheet;
        // `asked` is empty because the dialog must not come at all; `question` then keeps its
        // initial value.
        QTest::newRow("empty list") << QList<QStringList>() << empty << ""
                                    << "" << sheet;
    }
    void importAsksBeforeReplacing() {
        QFETCH(QList<QStringList>, typed);
        QFETCH(QStringList, entryRow);
        QFETCH(QString, answer);
        QFETCH(QString, asked);
        QFETCH(QList<QStringList>, rows);
        for (const QStringList& p : typed)
            type(p[0], p[1], p[2], p[3]);
        QAbstractItemModel* cells = part<StringGrid>(*f5, "StringGrid1")->model();
        // Written through the model and not by type(), since addParticipant would put the row
        // above the entry row and leave that one empty.
        for (int c = 0; c < 4; ++c) // typed into the entry row's cells
            cells->setData(cells->index(cells->rowCount() - 1, c), entryRow[c], Qt::EditRole);
        part<QLineEdit>(*f5, "MaskEdit2")->setText("2");
        answerFileDialog(dataFile("starters.xlsx"));
        QString question;
        onModal(
            [&](QWidget* d) {
                auto* dialog = qobject_cast<ConfirmDialog*>(d);
                // Label, both buttons and the icon are joined into one text, so a single
                // comparison covers the whole dialog. A hidden Image1 is written as "info".
                question = part<QLabel>(*dialog, "Label1")->text() + "|" +
                           part<QPushButton>(*dialog, "Button1")->text() + "|" +
                           part<QPushButton>(*dialog, "Button2")->text() + "|" +
                           (part<QLabel>(*dialog, "Image1")->isHidden() ? "info" : "question");
                // The keys go to the dialog's window and not to a button, so Enter tests which
                // button is the default and Esc that the dialog closes without an answer.
                if (answer == "close")
                    dialog->close();
                else if (answer == "Esc")
                    QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape);
                else if (answer == "Enter")
                    QTest::keyClick(dialog->windowHandle(), Qt::Key_Return);
                else
                    part<QPushButton>(*dialog, qPrintable(answer))->click();
            },
            &ConfirmDialog::staticMetaObject);
        part<QPushButton>(*f5, "BitBtn3")->click();
        QCOMPARE(question, asked);
        QCOMPARE(listRows(), rows);
    }

    void importErrors() {
        const SheetText sheet = readActiveSheet(dataFile("starters.xlsx"));
        StringTable table(4, 2);
        table.setCell(3, 1, "alt");
        try {
            // The columns follow each other as characters, so from X they are X, Y, Z and then
            // "[", which is the character after Z and no column. The error therefore names "[2".
            importStarters(sheet, QChar('X'), 2, table);
            QFAIL("imported");
        } catch (const AppError& e) {
            QVERIFY2(e.message().contains("„[2“"), qPrintable(e.message()));
        }
        // The direct call changes the table before it fails: the three empty cells are in, the
        // fourth still has "alt". The window has to guard the list against this itself, which the
        // steps below check.
        QCOMPARE(table.row(1), QStringList({"", "", "", "alt"})); // X2:Z2 read, then the error

        // The row is no number, so this fails before anything is imported. The message in the box
        // has a full stop that the exception's own text lacks.
        part<QLineEdit>(*f5, "MaskEdit2")->setText("zwei");
        answerFileDialog(dataFile("starters.xls"));
        QString said;
        answerErrorBox(&said);
        part<QPushButton>(*f5, "BitBtn3")->click();
        QCOMPARE(said, QString("„zwei“ ist keine gültige ganze Zahl."));
        part<QLineEdit>(*f5, "MaskEdit2")->setText("2");

        // Whatever goes wrong, the list typed before stays as it was.
        type("1", "Anna", "", "");
        // Taken once and compared after each of the failures below.
        const QList<QStringList> typed = listRows();
        answerFileDialog(dataFile("starters.csv"));
        answerErrorBox(&said);
        part<QPushButton>(*f5, "BitBtn3")->click();
        QVERIFY2(said.contains("keine Excel-Arbeitsmappe"), qPrintable(said));
        QCOMPARE(listRows(), typed);

        // The same failure as in the direct call above, now through the window: the typed list
        // must not show any of the cells read before the error.
        part<QLineEdit>(*f5, "MaskEdit1")->setText("X"); // fails after the first cells
        answerFileDialog(dataFile("starters.xlsx"));
        answerErrorBox(&said);
        part<QPushButton>(*f5, "BitBtn3")->click();
        QVERIFY2(said.contains("„[2“"), qPrintable(said));
        QCOMPARE(listRows(), typed);

        answerFileDialog(QString()); // cancelled
        f5->importWorkbook();
        QCOMPARE(listRows(), typed);
    }

    // The sheet in front when the workbook was saved is read, and cells that
    // leave out their address follow the cell before them.
    void xlsxActiveSheetAndCellsWithoutAddress() {
        const QString path = dir.filePath("zwei-blaetter.xlsx");
        const auto inlineCell = [](const char* text) {
            return QByteArray("<c t=\"inlineStr\"><is><t>") + text + "</t></is></c>";
        };
        writeZip(
            path,
            {{"xl/workbook.xml",
              "<workbook xmlns:r=\"rel\"><bookViews><workbookView activeTab=\"1\"/></bookViews>"
              "<sheets><sheet name=\"Alt\" r:id=\"rId1\"/><sheet name=\"Neu\" r:id=\"rId2\"/>"
              "</sheets></workbook>"},
             {"xl/_rels/workbook.xml.rels",
              "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
              "<Relationship Id=\"rId2\" Target=\"worksheets/sheet2.xml\"/></Relationships>"},
             {"xl/worksheets/sheet1.xml",
              "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>99</v></c></row></sheetData>"
              "</worksheet>"},
             {"xl/worksheets/sheet2.xml",
              "<worksheet><sheetData><row>" + inlineCell("7") + inlineCell("Anna") +
                  inlineCell("K1") + inlineCell("SC") + "</row><row><c><v>8</v></c>" +
                  inlineCell("Ben") +
                  "<c r=\"D2\" t=\"inlineStr\"><is><t>RV</t></is></c></row>"
                  "</sheetData></worksheet>"}});
        const SheetText sheet = readActiveSheet(path);
        // The first row has no number and becomes row 1, the next row 2. Their cells run from A
        // on, except for the one that names D2 and so skips C2.
        QCOMPARE(sheet.cell(0, 1), QString("7"));
        QCOMPARE(sheet.cell(3, 1), QString("SC"));
        QCOMPARE(sheet.cell(0, 2), QString("8"));
        QCOMPARE(sheet.cell(1, 2), QString("Ben"));
        QCOMPARE(sheet.cell(3, 2), QString("RV"));
    }

    // Characters XML cannot hold are written _xHHHH_; "_x005F_" is an
    // underscore, so "_x005F_x000D_" stays the text "_x000D_".
    void xlsxEscapedCharacters_data() {
        // An escape needs a small x, exactly four hex digits and the closing underscore; the hex
        // digits themselves may be in either case. What misses one of these stays as it is.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("text");
        QTest::newRow("carriage return") << "Zeile_x000D_zwei"
                                         << "Zeile\rzwei";
        QTest::newRow("tab, lower-case hex") << "Nr_x0009_1_x00e4_"
                                             << "Nr\t1ä";
        QTest::newRow("escaped underscore") << "_x005F_x000D_"
                                            << "_x000D_";
        QTest::newRow("no escape") << "A_x12_B_xZZZZ_"
                                   << "A_x12_B_xZZZZ_";
        QTest::newRow("capital X is text") << "_X0041_ und _x0042_"
                                           << "_X0041_ und B";
    }
    void xlsxEscapedCharacters() {
        QFETCH(QString, stored);
        QFETCH(QString, text);
        // A text of its own stands before the one tested, so its index is 1. Asking for index 1
        // has to return that entry alone and not the text at 0.
        QByteArray xml = "<sst><si><t>x</t></si><si><t>" + stored.toUtf8() + "</t></si></sst>";
        QBuffer buffer(&xml);
        buffer.open(QIODevice::ReadOnly);
        QCOMPARE(xlsxSharedStrings(buffer, {1}), (QHash<int, QString>{{1, text}}));
        const QString path = dir.filePath("escapes.xlsx");
        // The same text is stored once more in the cell itself, since inline and shared texts
        // reach the reader by different ways.
        writeOneSheetWorkbook(path, "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" "
                                    "t=\"inlineStr\"><is><t>" +
                                        stored.toUtf8() +
                                        "</t></is></c></row></sheetData></worksheet>");
        QCOMPARE(readActiveSheet(path).cell(0, 1), text);
    }

    // Part names are compared without case, as office programs compare them:
    // a 1C export keeps its texts in "xl/SharedStrings.xml".
    void xlsxPartNamesWithoutCase_data() {
        QTest::addColumn<QStringList>("names"); // workbook, its relations, sheet, shared texts
        // Only the shared texts differ from the usual spelling here, while the other row changes
        // all four names.
        QTest::newRow("SharedStrings.xml")
            << QStringList{"xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                           "xl/worksheets/sheet1.xml", "xl/SharedStrings.xml"};
        QTest::newRow("every part")
            << QStringList{"XL/Workbook.xml", "XL/_rels/Workbook.xml.rels",
                           "XL/Worksheets/Sheet1.xml", "XL/SHAREDSTRINGS.XML"};
    }
    void xlsxPartNamesWithoutCase() {
        QFETCH(QStringList, names);
        const QString path = dir.filePath("gross-klein.xlsx");
        // The relations keep the usual spelling throughout, so target and part name differ in
        // case. The shared texts have no relation at all and must be found by name.
        writeZip(path,
                 {{names[0], "<workbook xmlns:r=\"rel\"><sheets><sheet r:id=\"rId1\"/></sheets>"
                             "</workbook>"},
                  {names[1], "<Relationships><Relationship Id=\"rId1\" "
                             "Target=\"worksheets/sheet1.xml\"/></Relationships>"},
                  {names[2], "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v>"
                             "</c><c r=\"B1\"><v>7</v></c></row></sheetData></worksheet>"},
                  {names[3], "<sst><si><t>Leer</t></si><si><t>Anna</t></si></sst>"}});
        const SheetText sheet = readActiveSheet(path);
        // Index 1 is the second shared text; "Leer" here would mean that the index is off by one.
        QCOMPARE(sheet.cell(0, 1), QString("Anna"));
        QCOMPARE(sheet.cell(1, 1), QString("7"));
    }

    // A zip archive that is no Excel workbook says so, whatever it is named:
    // it is not "beschädigt".
    void otherArchivesAreNoWorkbooks_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("why");
        QTest::newRow("OpenDocument as .xlsm") << "liste.xlsm"
                                               << "OpenDocument";
        QTest::newRow("any zip") << "liste.xlsx"
                                 << "(.xls oder .xlsx)";
    }
    void otherArchivesAreNoWorkbooks() {
        QFETCH(QString, name);
        QFETCH(QString, why);
        const QString path = dir.filePath(name);
        // The expected reason also chooses the content: for OpenDocument a mimetype member with
        // its manifest, otherwise a zip holding one text file.
        if (why == "OpenDocument")
            writeZip(path, {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                            {"content.xml", "<office:document-content/>"},
                            {"META-INF/manifest.xml", "<manifest/>"}});
        else
            writeZip(path, {{"liesmich.txt", "Teilnehmer"}});
        try {
            readActiveSheet(path);
            QFAIL("read");
        } catch (const AppError& e) {
            // Four conditions on one message: it says that this is no workbook, gives the reason,
            // names the file and does not call it damaged.
            QVERIFY2(e.message().contains("keine Excel-Arbeitsmappe") &&
                         e.message().contains(why) && !e.message().contains("beschädigt") &&
                         e.message().contains(path),
                     qPrintable(e.message()));
        }
    }

    // A cell holds at most 32 767 characters in Excel: one that has more, or
    // a text of more anywhere in the sheet, is refused, naming why.
    void overlongTextsAreRefused_data() {
        QTest::addColumn<QByteArray>("sheet");
        QTest::addColumn<QByteArray>("sharedStrings");
        QTest::addColumn<QString>("why"); // empty: read
        // Builds a sheet with one cell; `runs` is the inner XML, so that a text can be given whole
        // or in several formatted runs.
        const auto inlineCell = [](const char* ref, const QByteArray& runs) {
            return "<worksheet><sheetData><row r=\"1\"><c r=\"" + QByteArray(ref) +
                   "\" t=\"inlineStr\"><is>" + runs + "</is></c></row></sheetData></worksheet>";
        };
        const auto run = [](qsizetype n, char c = 'x') {
            return "<r><t>" + QByteArray(n, c) + "</t></r>";
        };
        QTest::newRow("32 767 characters")
            << inlineCell("A1", "<t>" + QByteArray(32767, 'x') + "</t>") << QByteArray() << "";
        // The limit counts characters: these 32767 signs take 98301 bytes and are still accepted.
        QTest::newRow("32 767 of three bytes")
            << inlineCell("A1", "<t>" + QString(32767, u'€').toUtf8() + "</t>") << QByteArray()
            << "";
        QTest::newRow("32 768 characters")
            << inlineCell("A1", "<t>" + QByteArray(32768, 'x') + "</t>") << QByteArray()
            << "die Zelle A1 hat mehr als 32 767 Zeichen";
        // Neither run is too long alone, but 16384 + 16384 = 32768 is one more than allowed. The
        // reader has to add up the runs of a cell.
        QTest::newRow("in two runs") << inlineCell("B1", run(16384) + run(16384)) << QByteArray()
                                     << "die Zelle B1 hat mehr als 32 767 Zeichen";
        // The import reads A to D, so F is not wanted; a text there must still be refused and not
        // read to its end.
        QTest::newRow("right of the import's columns")
            << inlineCell("F1", "<t>" + QByteArray(200000, 'x') + "</t>") << QByteArray()
            << "die Zelle F1 hat mehr als 32 767 Zeichen";
        QTest::newRow("blanks between cells")
            << "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c>" +
                   QByteArray(200000, ' ') + "</row></sheetData></worksheet>"
            << QByteArray() << "in Zeile 1 seiner XML-Daten einen Text von mehr als 32 767 Zeichen";
        // The message counts shared texts from 1, so index 1 is "Nr. 2". Its two runs add up to
        // 40000 characters.
        QTest::newRow("shared text")
            << QByteArray("<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c>"
                          "</row></sheetData></worksheet>")
            << "<sst><si><t>a</t></si><si>" + run(20000) + run(20000) + "</si></sst>"
            << "der geteilte Text Nr. 2 hat mehr als 32 767 Zeichen";
        // The cell shows the second text and the first is the long one: a text that no cell wants
        // is held to the limit as well.
        QTest::newRow("shared text not shown")
            << QByteArray("<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c>"
                          "</row></sheetData></worksheet>")
            << "<sst><si>" + run(200000) + "</si><si><t>b</t></si></sst>"
            << "der geteilte Text Nr. 1 hat mehr als 32 767 Zeichen";
        // 1048577 is one more than the number of rows a sheet can have.
        QTest::newRow("row beyond the sheet")
            << QByteArray("<worksheet><sheetData><row r=\"1048577\"><c><v>1</v></c></row>"
                          "</sheetData></worksheet>")
            << QByteArray() << "mehr als die 1 048 576 Zeilen";
        QByteArray wide = "<worksheet><sheetData><row r=\"2\">";
        // The loop includes its end and writes 16385 cells, one more than a row can hold.
        for (int c = 0; c <= 16384; ++c)
            wide += "<c/>";
        QTest::newRow("cells beyond the last column")
            << wide + "</row></sheetData></worksheet>" << QByteArray()
            << "die Zeile 2 des Tabellenblatts hat mehr als die 16 384 Spalten";
    }
    void overlongTextsAreRefused() {
        QFETCH(QByteArray, sheet);
        QFETCH(QByteArray, sharedStrings);
        QFETCH(QString, why);
        const QString path = dir.filePath("lang.xlsx");
        writeOneSheetWorkbook(path, sheet, QByteArray(), sharedStrings);
        try {
            // The window is the one an import from A1 uses, so cells outside it are skipped and
            // yet checked.
            const SheetText read = readActiveSheet(path, importWindow('A', 1));
            // Reached when nothing was thrown: right for rows with an empty `why`, a failure with
            // the message "read" for the others.
            QVERIFY2(why.isEmpty(), "read");
            QCOMPARE(read.cell(0, 1).size(), 32767);
        } catch (const AppError& e) {
            QVERIFY2(!why.isEmpty() && e.message().contains(why) && e.message().contains(path),
                     qPrintable(e.message()));
        }
    }

    // A workbook that inflates (600 kB unpacking to 600 MB of blanks in one
    // cell) is refused at once, whether its archive tells the size or hides
    // it, and the list stays as it was.
    void inflatingWorkbookIsRefusedAtOnce_data() {
        // `claimed` is the size the archive is made to state, -1 leaving the true one. The three
        // rows are stopped by different checks: the stated size, the real size exceeding the
        // stated one, and the length of the cell's text.
        QTest::addColumn<int>("megabytes");
        QTest::addColumn<qint64>("claimed");
        QTest::addColumn<QString>("why");
        QTest::newRow("size told") << 600 << qint64(-1)
                                   << "ist zu groß: „xl/worksheets/sheet1.xml“ wäre entpackt "
                                      "größer als 200 MB";
        QTest::newRow("size hidden")
            << 600 << qint64(1000)
            << "ist beschädigt: „xl/worksheets/sheet1.xml“ ist größer, als das Zip-Archiv angibt";
        QTest::newRow("below the size limit")
            << 150 << qint64(-1) << "die Zelle A1 hat mehr als 32 767 Zeichen";
    }
    void inflatingWorkbookIsRefusedAtOnce() {
        QFETCH(int, megabytes);
        QFETCH(qint64, claimed);
        QFETCH(QString, why);
        const QString path = dir.filePath("bombe.xlsx");
        // One cell of blanks: megabytes * 1024 repetitions of 1024 bytes. With 600 these are
        // 629145600 bytes, above the 200 MB of the message; with 150 the sheet is below that limit
        // and fails at the cell.
        writeRepeatedWorkbook(path,
                              {"<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\">"
                               "<is><t>",
                               QByteArray(1024, ' '), "</t></is></c></row></sheetData></worksheet>",
                               megabytes * 1024},
                              claimed);
        // Makes sure that the file is small on disk, so that a refusal cannot come from its size
        // there.
        QVERIFY(QFileInfo(path).size() < 1024 * 1024);
        type("1", "Anna", "", "");
        const QList<QStringList> typed = listRows();
        QString said;
        answerFileDialog(path);
        answerErrorBox(&said);
        // Started right before the click, so that the writing of the archive is not measured.
        QElapsedTimer took;
        took.start();
        part<QPushButton>(*f5, "BitBtn3")->click();
        // Before, 3 min 26 s and 438 MB: a bound that only that fault crosses.
        QVERIFY2(took.elapsed() < 10000, qPrintable(QString::number(took.elapsed())));
        QVERIFY2(said.contains(why) && said.contains(path), qPrintable(said));
        // The participant typed before is still there, and no row has been added.
        QCOMPARE(listRows(), typed);
    }

    // A long reading shows its progress over the window, which stays live;
    // "Abbrechen" ends it and leaves the list as it was, and the next import
    // is read at once.
    void abbrechenEndsTheImport() {
        const QString path = dir.filePath("gross.xlsx");
        // 180 MB of cells: well beyond the moment the progress shows.
        writeRepeatedWorkbook(path,
                              {"<worksheet><sheetData><row r=\"1\">", "<c r=\"A1\"><v>1</v></c>",
                               "</row></sheetData></worksheet>", 180 * 1024 * 1024 / 22});
        // One participant, so that the list has something to lose if the cancelled import touched
        // it.
        type("1", "Anna", "", "");
        const QList<QStringList> typed = listRows();
        QString label, cancel, error;
        // The button is looked up by its type, as it belongs to the progress dialog itself. The
        // mouse click is handled while the reading is still going on, which is what shows that the
        // window stays live.
        onModal(
            [&](QWidget* d) {
                auto* progress = qobject_cast<QProgressDialog*>(d);
                QCOMPARE(progress->objectName(), QString("ImportProgress"));
                label = progress->labelText();
                auto* button = progress->findChild<QPushButton*>();
                QVERIFY(button);
                cancel = button->text();
                QTest::mouseClick(button, Qt::LeftButton);
            },
            &QProgressDialog::staticMetaObject);
        // Registered to catch a box that must not come: cancelling is the user's wish and no
        // error. `error` stays empty as long as no message box opens, and it is checked again
        // after the second import.
        onModal(
            [&](QWidget* d) {
                error = qobject_cast<QMessageBox*>(d)->text();
                d->close();
            },
            &QMessageBox::staticMetaObject);
        answerFileDialog(path);
        part<QPushButton>(*f5, "BitBtn3")->click();
        QCOMPARE(label, QString("Die Arbeitsmappe „gross.xlsx“ wird gelesen …"));
        QCOMPARE(cancel, QString("Abbrechen"));
        QCOMPARE(error, QString());
        QCOMPARE(listRows(), typed);

        // Second import in the same window, to show that the cancelling has left nothing behind.
        // The list is not empty, so the question about replacing has to be answered.
        part<QLineEdit>(*f5, "MaskEdit2")->setText("2");
        answerFileDialog(dataFile("starters.xlsx"));
        answerConfirmation(true); // "Ersetzen"
        part<QPushButton>(*f5, "BitBtn3")->click();
        // Three participants and the closing empty row.
        QCOMPARE(listRows().size(), 4);
        QCOMPARE(listRows().first().first(), QString("1"));
        QCOMPARE(error, QString());
    }

    // A chart in front has no cells: the first worksheet is read, and the
    // user is told which, in the starter list window too.
    void chartSheetInFront_data() {
        QTest::addColumn<QString>("file");
        // The files are built in the _data function, as their paths are the data. Both say that
        // the first sheet is in front, and that one is a chart.
        const QString xlsx = dir.filePath("diagramm-vorn.xlsx");
        writeZip(
            xlsx,
            {{"xl/workbook.xml",
              "<workbook xmlns:r=\"rel\"><bookViews><workbookView activeTab=\"0\"/></bookViews>"
              "<sheets><sheet name=\"Diagramm1\" r:id=\"rId1\"/><sheet name=\"Teilnehmer\" "
              "r:id=\"rId2\"/></sheets></workbook>"},
             {"xl/_rels/workbook.xml.rels",
              "<Relationships><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/"
              "officeDocument/2006/relationships/chartsheet\" Target=\"chartsheets/sheet1.xml\"/>"
              "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
              "2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
             {"xl/chartsheets/sheet1.xml", "<chartsheet/>"},
             {"xl/worksheets/sheet1.xml",
              "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>7</v></c><c r=\"B1\" "
              "t=\"inlineStr\"><is><t>Anna</t></is></c><c r=\"C1\" t=\"inlineStr\"><is><t>A</t>"
              "</is></c><c r=\"D1\" t=\"inlineStr\"><is><t>SC</t></is></c></row></sheetData>"
              "</worksheet>"}});
        QTest::newRow("xlsx") << xlsx;
        // Two sheets: a chart in front, then the worksheet (both entries point
        // to the one sheet part; only the worksheet's is read).
        const QByteArray bof = biff(0x0809, le(0x0600, 2) + le(0x0005, 2) + QByteArray(12, '\0'));
        const QByteArray sheetBof =
            biff(0x0809, le(0x0600, 2) + le(0x0010, 2) + QByteArray(12, '\0'));
        const QByteArray eof = biff(0x000A, {});
        // The two bytes after the first ten hold the index of the sheet in front, here 0, the
        // chart.
        const QByteArray window =
            biff(0x003D, QByteArray(10, '\0') + le(0, 2) + QByteArray(6, '\0'));
        // One entry in the list of sheets: position, a zero byte, kind (0 worksheet, 2 chart),
        // length of the name, character width, name.
        const auto bound = [&](quint32 at, quint8 kind, const QByteArray& name) {
            return biff(0x0085,
                        le(at, 4) + char(0) + char(kind) + char(name.size()) + char(0) + name);
        };
        // The entries have to name a position that depends on their own length. An entry is
        // equally long whatever position it holds, so they are measured with 0 first and built
        // with the true value afterwards.
        const qsizetype sheetAt = bof.size() + window.size() + bound(0, 0, "Diagramm1").size() +
                                  bound(0, 0, "Teilnehmer").size() + eof.size();
        // The cells A1 to D1. The first is a number record whose eight bytes are 7.0 as a double,
        // the others are texts with their length and a zero byte for the character width.
        const QByteArray cells =
            biff(0x0203, le(0, 2) + le(0, 2) + le(0, 2) + QByteArray("\0\0\0\0\0\0\x1c\x40", 8)) +
            biff(0x0204, le(0, 2) + le(1, 2) + le(0, 2) + le(4, 2) + char(0) + "Anna") +
            biff(0x0204, le(0, 2) + le(2, 2) + le(0, 2) + le(1, 2) + char(0) + "A") +
            biff(0x0204, le(0, 2) + le(3, 2) + le(0, 2) + le(2, 2) + char(0) + "SC");
        const QString xls = dir.filePath("diagramm-vorn.xls");
        writeBytes(xls, compoundFile(bof + window + bound(quint32(sheetAt), 2, "Diagramm1") +
                                     bound(quint32(sheetAt), 0, "Teilnehmer") + eof + sheetBof +
                                     cells + eof));
        QTest::newRow("xls") << xls;
    }
    void chartSheetInFront() {
        QFETCH(QString, file);
        const SheetText sheet = readActiveSheet(file);
        QCOMPARE(sheet.cell(1, 1), QString("Anna"));
        QCOMPARE(sheet.note(), QString("Das vordere Blatt „Diagramm1“ ist kein Tabellenblatt; "
                                       "gelesen wurde das Blatt „Teilnehmer“"));
        part<QLineEdit>(*f5, "MaskEdit1")->setText("A");
        part<QLineEdit>(*f5, "MaskEdit2")->setText("1");
        answerFileDialog(file);
        QString said;
        // The note comes in a box after the import, so the handler is registered before it and
        // accepts the box, or importWorkbook would not return.
        onModal([&](QWidget* box) {
            said = qobject_cast<QMessageBox*>(box)->text();
            qobject_cast<QMessageBox*>(box)->accept();
        });
        f5->importWorkbook();
        QCOMPARE(said, sheet.note() + ".");
        // value(0) gives an empty row where the list has none, so an import that read nothing
        // fails in the comparison and does not crash.
        QCOMPARE(listRows().value(0), QStringList({"7", "Anna", "A", "SC"}));
    }

    // Dates and times arrive as Excel shows them under German settings.
    void xlsxDatesAndTimesInGermanNotation() {
        const QString path = dir.filePath("daten.xlsx");
        // The s attribute is an index into cellXfs, not a format number: s="1" leads to format 14,
        // s="2" to 21, and 3 and 4 to the file's own 164 and 165.
        writeOneSheetWorkbook(
            path,
            "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>45413</v></c>"
            "<c r=\"B1\" s=\"2\"><v>0.520833333333333</v></c>"
            "<c r=\"C1\" s=\"3\"><v>45413.75</v></c><c r=\"D1\" s=\"4\"><v>3.5</v></c>"
            "<c r=\"E1\"><v>12</v></c><c r=\"F1\" s=\"1\"><v>61</v></c></row>"
            "</sheetData></worksheet>",
            "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy hh:mm\"/>"
            "<numFmt numFmtId=\"165\" formatCode=\"0.00&quot; s&quot;\"/></numFmts>"
            "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"21\"/>"
            "<xf numFmtId=\"164\"/><xf numFmtId=\"165\"/></cellXfs></styleSheet>");
        const SheetText sheet = readActiveSheet(path);
        // Serials count days, their fraction is the time of day: 45413 is 1 May 2024, and 0.75 of
        // a day is 18:00. 0.520833 of a day is 12.5 hours.
        QCOMPARE(sheet.cell(0, 1), QString("01.05.2024"));
        QCOMPARE(sheet.cell(1, 1), QString("12:30:00"));
        QCOMPARE(sheet.cell(2, 1), QString("01.05.2024 18:00"));
        QCOMPARE(sheet.cell(3, 1), QString("3,50 s")); // a number format, no date: "s" is quoted
        QCOMPARE(sheet.cell(4, 1), QString("12"));
        // Serial 60 is counted as 29 February 1900, a day that did not exist, so 61 is 1 March.
        QCOMPARE(sheet.cell(5, 1), QString("01.03.1900"));
    }

    // A date cell whose number lies outside the calendar (which spreadsheets
    // show only as "###") keeps its number; so does one that is no number at all.
    void serialsOutsideTheCalendarStayNumbers_data() {
        QTest::addColumn<double>("serial");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("from1904");
        QTest::addColumn<QString>("text");
        const QString date = "DD.MM.YYYY", time = "hh:mm:ss";
        // A time within the last day does no harm: the half day is dropped by a format showing the
        // date alone.
        QTest::newRow("last day") << 2958465.5 << date << false << "31.12.9999";
        QTest::newRow("after the last day") << 2958466.0 << date << false << "2958466";
        QTest::newRow("rounded past the last day")
            << 2958465.999999999 << time << false << "2958466";
        // The calendar from 1904 begins 1462 days later, so its last serial is 2958465 - 1462 =
        // 2957003, and 0 is a valid first day.
        QTest::newRow("last day, 1904") << 2957003.0 << date << true << "31.12.9999";
        QTest::newRow("after it, 1904") << 2957004.0 << date << true << "2957004";
        QTest::newRow("first day, 1904") << 0.0 << date << true << "01.01.1904";
        QTest::newRow("negative") << -0.25 << time << false << "-0,25";
        QTest::newRow("far too large") << 1.0e300 << time << false << "1E+300";
        // These two are no finite numbers, and neither a date format nor "0.00" may do arithmetic
        // on them; their plain names are shown.
        QTest::newRow("not a number") << qQNaN() << date << false << "nan";
        QTest::newRow("infinite") << qInf() << "0.00" << false << "inf";
    }
    void serialsOutsideTheCalendarStayNumbers() {
        QFETCH(double, serial);
        QFETCH(QString, code);
        QFETCH(bool, from1904);
        QFETCH(QString, text);
        // Called without a workbook around it, as values such as these can be passed directly
        // whatever a file could hold.
        QCOMPARE(NumberFormat(code).show(serial, from1904), text);
    }

    // A number cell as the sheet shows it, in German notation, read from an
    // .xls and an .xlsx alike. `id` is the format's number in the file; an
    // empty code means the file defines none for it (a built-in one).
    void numberFormats_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("code");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        const struct {
            const char* name;
            int id;
            const char* code;
            // Given as the number stored, before the format acts on it: 0.5 under "0%" shows 50%,
            // and 1234567 under "#,##0.0,," is divided by a million and shows 1,2.
            double value;
            const char* text;
        } rows[] = {
            {"leading zeros", 164, "000", 7, "007"},
            {"more digits than zeros", 164, "000", 1234, "1234"},
            {"file's own number 50 is no date", 50, "000", 1, "001"},
            {"file's own code over a built-in date", 14, "0.00", 3, "3,00"},
            {"fixed decimals", 164, "0.00", 12.5, "12,50"},
            {"rounded as shown", 164, "0.00", 2.675, "2,68"},
            {"rounded to nothing keeps its sign", 164, "0.00", -0.001, "-0,00"},
            {"one decimal", 164, "0.0", 3, "3,0"},
            {"thousands", 164, "#,##0", 1234567.891, "1.234.568"},
            {"thousands, negative", 164, "#,##0.00", -1234.5, "-1.234,50"},
            {"thousands of a zero", 164, "#,##0", 0, "0"},
            {"optional digits", 164, "#.##", 0.5, ",5"},
            {"blank digits", 164, "0.0??", 1.5, "1,5"},
            {"percent", 164, "0%", 0.5, "50%"},
            {"percent with decimals", 164, "0.00%", 0.125, "12,50%"},
            {"currency as literal text", 164, "#,##0.00 \"€\"", 12.5, "12,50 €"},
            {"currency symbol", 164, "#,##0.00\\ [$€-407]", 12.5, "12,50 €"},
            {"escaped text and a space", 164, "0\\ \\k\\m_)", 42, "42 km"},
            {"negative section", 164, "#,##0.00 \"€\";[Red]-#,##0.00 \"€\"", -3, "-3,00 €"},
            {"negative in brackets", 164, "0;(0);\"null\"", -5, "(5)"},
            {"zero section", 164, "0;(0);\"null\"", 0, "null"},
            {"empty zero section", 164, "0;-0;;@", 0, ""},
            {"colour skipped", 164, "[Blue]0.0", 3, "3,0"},
            {"condition met", 164, "[>=100]\"viel\";[<0]\"neg\";0", 150, "viel"},
            {"second condition", 164, "[>=100]\"viel\";[<0]\"neg\";0", -1, "neg"},
            {"no condition met", 164, "[>=100]\"viel\";[<0]\"neg\";0", 5, "5"},
            {"scaled by a thousand", 164, "#,##0.0,,\" Mio\"", 1234567, "1,2 Mio"},
            {"scientific", 164, "0.00E+00", 12345, "1,23E+04"},
            {"scientific, small", 164, "0.00E+00", 0.00012345, "1,23E-04"},
            {"engineering", 164, "##0.0E+0", 0.0001234, "123,4E-6"},
            {"text section", 164, "@", 5, "5"},
            {"general with text", 164, "General\" kg\"", 2.5, "2,5 kg"},
            {"date and time", 164, "DD.MM.YYYY hh:mm:ss", 45413.75, "01.05.2024 18:00:00"},
            {"slashes are the German date separator", 164, "dd/mm/yyyy", 45413, "01.05.2024"},
            {"an escaped slash stays", 164, "dd\\/mm", 45413, "01/05"},
            {"dashes stay", 164, "yyyy-mm-dd", 45413, "2024-05-01"},
            {"system long date", 164, "[$-F800]dddd\\,\\ mmmm\\ dd\\,\\ yyyy", 45413,
             "Mittwoch, 1. Mai 2024"},
            {"system long date, new notation", 164, "[$-x-sysdate]dddd, mmmm dd, yyyy", 45413,
             "Mittwoch, 1. Mai 2024"},
            {"system time", 164, "[$-F400]h:mm:ss\\ AM/PM", 0.75, "18:00:00"},
            {"English locale", 164, "[$-409]dddd d mmmm yyyy", 45413, "Wednesday 1 May 2024"},
            {"English locale, short names", 164, "[$-en-US]ddd d mmm", 45413, "Wed 1 May"},
            {"German locale", 164, "[$-407]d. mmmm", 45413, "1. Mai"},
            {"currency and locale", 164, "0.00 [$€-407]", 3, "3,00 €"},
            {"German names", 164, "dddd, d. mmmm yyyy", 45413, "Mittwoch, 1. Mai 2024"},
            {"short names", 164, "ddd d. mmm yy", 45367, "Sa 16. Mrz 24"},
            {"elapsed hours", 164, "[h]:mm:ss", 1.0 + 1.0 / 24, "25:00:00"},
            {"elapsed minutes", 164, "[mm]:ss", 1.0 / 24, "60:00"},
            {"minutes before seconds", 164, "m:ss", 70.0 / 86400, "1:10"},
            {"tenths of a second", 164, "mm:ss.0", 70.25 / 86400, "01:10,3"},
            {"twelve hours", 164, "h:mm AM/PM", 0.75, "6:00 PM"},
            {"day 0 of 1900", 164, "DD.MM.YYYY", 0, "00.01.1900"},
            {"29 February 1900", 164, "DD.MM.YYYY", 60, "29.02.1900"},
            {"negative date", 164, "DD.MM.YYYY", -1, "-1"},
            {"fraction", 164, "# ?/?", 1.5, "1 1/2"},
            {"fraction of two digits", 164, "# ?\?/??", 3.14159265358979, "3 14/99"},
            {"fraction of three digits", 164, "# ?\?\?/???", 3.14159265358979, "3  16/113"},
            {"fraction, nearest of one digit", 164, "# ?/?", 0.3, "2/7"},
            {"fraction without whole part", 164, "?/?", 1.5, "3/2"},
            {"fraction of a whole number", 164, "# ?/?", 5, "5"},
            {"fraction of zero", 164, "# ?/?", 0, "0"},
            {"fraction rounded up to a whole", 164, "# ?/?", 0.99, "1"},
            {"fraction, negative", 164, "# ?/?", -1.5, "-1 1/2"},
            {"fraction over a fixed denominator", 164, "# ?/8", 1.3, "1 2/8"},
            {"fraction over a hundred", 164, "?/100", 0.25, "25/100"},
            {"code too long", 164,
             "0000000000000000000000000000000000000000000000000000000000000000"
             "0000000000000000000000000000000000000000000000000000000000000000"
             "0000000000000000000000000000000000000000000000000000000000000000"
             "0000000000000000000000000000000000000000000000000000000000000000",
             5, "5"},
            {"unclosed bracket", 164, "[Red0", 5, "5"},
            {"general", 164, "General", 3.5, "3,5"},
            {"built-in date", 14, "", 45413, "01.05.2024"},
            {"built-in date and time", 22, "", 45413.75, "01.05.2024 18:00"},
            {"built-in percent", 9, "", 0.5, "50%"},
            {"built-in thousands", 3, "", 1234, "1.234"},
            {"built-in elapsed time", 46, "", 1.5, "36:00:00"},
            {"East Asian built-in date", 57, "", 45413, "01.05.2024"},
            {"number the file does not define", 164, "", 45413, "45413"},
        };
        // Codes and results are converted from UTF-8 explicitly, as some contain "€".
        for (const auto& r : rows)
            QTest::newRow(r.name) << r.id << QString::fromUtf8(r.code) << r.value
                                  << QString::fromUtf8(r.text);
    }
    void numberFormats() {
        QFETCH(int, id);
        QFETCH(QString, code);
        QFETCH(double, value);
        QFETCH(QString, text);
        // 17 significant digits are enough to give back the same double. The .xlsx, which stores
        // text, thus holds exactly the value that the .xls stores as eight bytes.
        const QString number = QString::number(value, 'g', 17);

        const QString path = dir.filePath("formate.xlsx");
        QString styles = "<styleSheet>";
        // Without a code the file defines no format, and the number alone has to decide. The code
        // is escaped, as it may contain quotes or "<", and it is inserted last so that a percent
        // sign in it cannot be taken for a placeholder.
        if (!code.isEmpty())
            styles += QString("<numFmts><numFmt numFmtId=\"%1\" formatCode=\"%2\"/></numFmts>")
                          .arg(id)
                          .arg(code.toHtmlEscaped());
        // Two cell styles: 0 is the default and 1 has the format tested. The cell in both files
        // refers to style 1.
        styles += QString("<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"%1\"/></cellXfs>"
                          "</styleSheet>")
                      .arg(id);
        writeOneSheetWorkbook(path,
                              "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>" +
                                  number.toLatin1() + "</v></c></row></sheetData></worksheet>",
                              styles.toUtf8());
        QCOMPARE(readActiveSheet(path).cell(0, 1), text);

        // The same workbook as records. A format record holds its number, the length in 16-bit
        // characters, a 1 for that width, and the code.
        QByteArray globals;
        if (!code.isEmpty())
            globals += biff(0x041E, le(quint32(id), 2) + le(quint32(code.size()), 2) + char(1) +
                                        QByteArray(reinterpret_cast<const char*>(code.utf16()),
                                                   code.size() * 2));
        // The two cell styles of the .xls, in the same order as above; the second field is the
        // number of the format.
        globals += biff(0x00E0, le(0, 2) + le(0, 2) + QByteArray(16, '\0')) +
                   biff(0x00E0, le(0, 2) + le(quint32(id), 2) + QByteArray(16, '\0'));
        // The double's bytes are copied from memory, which matches the file's order on a
        // little-endian machine.
        QByteArray bits(8, '\0');
        std::memcpy(bits.data(), &value, 8);
        const QByteArray cell = biff(0x0203, le(0, 2) + le(0, 2) + le(1, 2) + bits);
        QCOMPARE(readWorkbook(xlsFile(globals, cell), "formate.xls").cell(0, 1), text);
    }

    // The package names its parts: a workbook elsewhere than xl/workbook.xml,
    // its styles and shared texts under names of their own, are found.
    void xlsxPartsFoundThroughTheirRelations() {
        const QString path = dir.filePath("anders.xlsx");
        writeZip(
            path,
            {{"_rels/.rels",
              "<Relationships><Relationship Id=\"r1\" Type=\"http://schemas.openxmlformats.org/"
              "officeDocument/2006/relationships/officeDocument\" Target=\"/mappe/haupt.xml\"/>"
              "</Relationships>"},
             {"mappe/haupt.xml",
              "<workbook xmlns:r=\"rel\"><sheets><sheet r:id=\"b\"/></sheets></workbook>"},
             {"mappe/_rels/haupt.xml.rels",
              "<Relationships><Relationship Id=\"b\" Type=\"x/worksheet\" "
              "Target=\"blaetter/b1.xml\"/>"
              "<Relationship Id=\"s\" Type=\"x/styles\" Target=\"stil.xml\"/>"
              "<Relationship Id=\"t\" Type=\"x/sharedStrings\" Target=\"../texte.xml\"/>"
              "</Relationships>"},
             {"mappe/blaetter/b1.xml",
              "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
              "<c r=\"B1\" s=\"1\"><v>7</v></c></row></sheetData></worksheet>"},
             {"mappe/stil.xml", "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"000\"/>"
                                "</numFmts><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/>"
                                "</cellXfs></styleSheet>"},
             {"texte.xml", "<sst><si><t>Anna</t></si></sst>"}});
        const SheetText sheet = readActiveSheet(path);
        QCOMPARE(sheet.cell(0, 1), QString("Anna"));
        // "007" shows that the styles under their unusual name were applied; without them the cell
        // would read "7".
        QCOMPARE(sheet.cell(1, 1), QString("007"));
    }

    // Every refusal is a German sentence naming the file, never a library's text.
    void xlsxRefusalsInGerman_data() {
        QTest::addColumn<QByteArray>("sheet");
        QTest::addColumn<QString>("why");
        // The cases are damage at different depths: an end in the middle of a cell, tags closed in
        // the wrong order on the second line, bytes that are no valid text, and a declared
        // encoding that is not known.
        QTest::newRow("cut short") << QByteArray("<worksheet><sheetData><row r=\"1\"><c r=\"A1\">")
                                   << "bricht mitten in Zeile 1";
        QTest::newRow("tags crossed")
            << QByteArray("<worksheet><sheetData><row>\n</sheetData></row></worksheet>")
            << "in Zeile 2 seiner XML-Daten beschädigt";
        QTest::newRow("bytes of no encoding")
            << QByteArray("<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>"
                          "\xff\xfe\x15</t></is></c></row></sheetData></worksheet>")
            << "in Zeile 1 seiner XML-Daten beschädigt";
        QTest::newRow("an encoding it does not have")
            << QByteArray("<?xml version=\"1.0\" encoding=\"EBCDIC-XY\"?><worksheet/>")
            << "beschädigt";
    }
    void xlsxRefusalsInGerman() {
        QFETCH(QByteArray, sheet);
        QFETCH(QString, why);
        const QString path = dir.filePath("kaputt.xlsx");
        writeOneSheetWorkbook(path, sheet);
        try {
            readActiveSheet(path);
            QFAIL("read");
        } catch (const AppError& e) {
            QVERIFY2(e.message().contains("„" + path + "“") && e.message().contains(why),
                     qPrintable(e.message()));
        }
        // These two are no zip archives at all: one starts like one and then breaks off, the other
        // is empty. They go to readWorkbook as bytes, so no file is needed.
        for (const auto& [bytes, said] :
             {std::pair{QByteArray("PK\x03\x04 nichts weiter"), QString("kein Zip-Archiv")},
              {QByteArray(), QString("keine Excel-Arbeitsmappe")}}) {
            try {
                readWorkbook(bytes, "kaputt.xlsx");
                QFAIL("read");
            } catch (const AppError& e) {
                // "archive" would come from an English text of the zip library. The comparison
                // heeds case and spelling, so the German "Zip-Archiv" does not trigger it.
                QVERIFY2(e.message().contains(said) && !e.message().contains("archive"),
                         qPrintable(e.message()));
            }
        }
    }

    // A text cell shows through its format's text section, in both formats.
    void textSections_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("prefix") << "\"KABA:\"@"
                                << "ASC"
                                << "KABA:ASC";
        QTest::newRow("fourth section") << "0;-0;0;\"Nr. \"@\" (neu)\""
                                        << "7a"
                                        << "Nr. 7a (neu)";
        // In the code "_-" leaves room for a character and "* " fills with blanks; neither may add
        // blanks to the text, while the one that belongs to the text stays.
        QTest::newRow("accounting blanks, the text's own kept")
            << "_-* #,##0.00 \"€\"_-;-* #,##0.00 \"€\"_-;_-* \"-\"?? \"€\"_-;_-@_-"
            << " Anna"
            << " Anna";
        QTest::newRow("no text section") << "0.00"
                                         << "Berg"
                                         << "Berg";
        // A text section without "@" does not show the cell's text, just its own.
        QTest::newRow("text section without the text") << "0;0;0;\"fest\""
                                                       << "Berg"
                                                       << "fest";
    }
    void textSections() {
        QFETCH(QString, code);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        const QString path = dir.filePath("text.xlsx");
        // The cell points to shared text 1 with style 1. The attribute xml:space keeps the leading
        // blank of " Anna", which would otherwise be open to trimming.
        writeOneSheetWorkbook(
            path,
            "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" s=\"1\" t=\"s\"><v>1</v></c>"
            "</row></sheetData></worksheet>",
            "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"" +
                code.toHtmlEscaped().toUtf8() +
                "\"/></numFmts><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/></cellXfs>"
                "</styleSheet>",
            "<sst><si><t>nicht gelesen</t></si><si><t xml:space=\"preserve\">" +
                text.toHtmlEscaped().toUtf8() + "</t></si></sst>");
        QCOMPARE(readActiveSheet(path).cell(0, 1), shown);

        // A text as the .xls records hold it: length in 16-bit characters, a 1 for that width,
        // then the characters. It serves for the format's code as well as for the cell.
        const auto utf16 = [](const QString& t) {
            return le(quint32(t.size()), 2) + char(1) +
                   QByteArray(reinterpret_cast<const char*>(t.utf16()), t.size() * 2);
        };
        const QByteArray globals = biff(0x041E, le(164, 2) + utf16(code)) +
                                   biff(0x00E0, le(0, 2) + le(0, 2) + QByteArray(16, '\0')) +
                                   biff(0x00E0, le(0, 2) + le(164, 2) + QByteArray(16, '\0'));
        const QByteArray label = biff(0x0204, le(0, 2) + le(0, 2) + le(1, 2) + utf16(text));
        QCOMPARE(readWorkbook(xlsFile(globals, label), "text.xls").cell(0, 1), shown);
    }

    // Every workbook of the test data, as German Excel shows its cells (the
    // texts the scripts that made them put there), or refused with its reason.
    // A workbook added to the folder without its row here fails the test.
    void everyWorkbookOfTheTestData_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("cells"); // "col,row=text"
        QTest::addColumn<QString>("refusal");
        // Expected content by file name. Each file is checked in one of two ways: with cells, if
        // the refusal is empty, or with the refusal, and then the cells are not looked at.
        QHash<QString, QPair<QStringList, QString>> shown;
        // Both starter workbooks share these cells. "2,3=3,5" means column 2, row 3, text "3,5".
        const QStringList starters = {"0,1=StNr.", "0,2=1", "1,2=Müller, Anna", "2,3=3,5",
                                      "3,4=Verein & Co"};
        shown["starters.xls"] = {starters, {}};
        shown["starters.xlsx"] = {starters, {}};
        const QStringList numbered = {"0,2=1",          "2,2=23.07.1928", "3,2=#DIV/0!",
                                      "3,3=#NV",        "3,4=#WERT!",     "1,5=Nowak, Łukasz",
                                      "2,5=01.05.2024", "3,5=TSV"};
        for (const char* f : {"numbered-gnumeric.xls", "numbered-gnumeric.xlsx",
                              "numbered-libreoffice.xls", "numbered-libreoffice.xlsx"})
            shown[f] = {numbered, {}};
        shown["mixed.xls"] = {
            {"0,2=1", "2,3=01.05.2024", "3,3=WAHR", "2,4=12:30:00", "3,4=FALSCH", "2,5=6", "3,5=0"},
            {}};
        shown["mixed.xlsx"] = {{"0,2=1", "2,3=01.05.2024", "3,3=WAHR", "2,4=12:30:00", "3,4=FALSCH",
                                "2,5=6", "3,5=TSV", "2,6=Müller"},
                               {}};
        shown["dual-gnumeric.xls"] = {
            {"1,2=Nowak, Łukasz", "3,2=KS Łódź", "0,3=2", "1,3=Dvořák, Jiří"}, {}};
        shown["geschuetzt-libreoffice.xls"] = {
            {"1,2=Berg, Anna", "3,3=RV Berg", "0,80=79", "1,80=Läufer 79"}, {}};
        for (const char* f : {"geschuetzt-cryptoapi-128.xls", "geschuetzt-cryptoapi-40.xls"})
            shown[f] = {{"1,2=Müller, Anna", "2,3=3,5"}, {}};
        shown["passwort-libreoffice.xls"] = {{}, "mit einem Kennwort geschützt"};
        shown["starters-000-gnumeric.xls"] = {
            {"0,2=001", "1,2=Müller, Anna", "0,4=003", "3,4=Verein & Co"}, {}};
        // Each of these holds a format's code, a number in it and what the sheet shows.
        for (const char* f : {"formats-gnumeric.xls", "formats-gnumeric.xlsx",
                              "formats-libreoffice.xls", "formats-libreoffice.xlsx"})
            shown[f] = {{"formats"}, {}};
        const QDir data(QFileInfo(dataFile("starters.xls")).path());
        // The folder decides which rows there are, not the table above. A file without an entry
        // gets "?" and fails in the test, but an entry whose file is gone makes no row and goes
        // unnoticed.
        for (const QString& name : data.entryList({"*.xls", "*.xlsx"}, QDir::Files, QDir::Name)) {
            const auto expected = shown.value(name, {{"?"}, {}});
            QTest::newRow(qPrintable(name))
                << data.filePath(name) << expected.first << expected.second;
        }
    }
    void everyWorkbookOfTheTestData() {
        QFETCH(QString, file);
        QFETCH(QStringList, cells);
        QFETCH(QString, refusal);
        QVERIFY2(cells != QStringList{"?"}, "a workbook of the test data without its row here");
        if (!refusal.isEmpty()) {
            // The macro checks that the reading throws but gives no access to the exception, so
            // the file is read once more for its message.
            QVERIFY_THROWS_EXCEPTION(AppError, readActiveSheet(file));
            try {
                readActiveSheet(file);
            } catch (const AppError& e) {
                QVERIFY2(e.message().contains(refusal), qPrintable(e.message()));
            }
            return;
        }
        const SheetText sheet = readActiveSheet(file);
        // A marker for the workbooks that carry their expected texts themselves: column B has the
        // formatted number and column C the text for it, in rows 2 to 26.
        if (cells == QStringList{"formats"}) {
            for (int row = 2; row <= 26; ++row)
                QCOMPARE(sheet.cell(1, row), sheet.cell(2, row));
            return;
        }
        for (const QString& cell : cells) {
            // Cut at the first comma and the first equals sign, so the text may contain both: in
            // "2,3=3,5" the comma is at 1 and the equals sign at 3, giving column 2, row 3 and
            // "3,5".
            const int comma = cell.indexOf(','), equals = cell.indexOf('=');
            const int col = cell.left(comma).toInt(),
                      row = cell.mid(comma + 1, equals - comma - 1).toInt();
            QVERIFY2(sheet.cell(col, row) == cell.mid(equals + 1),
                     qPrintable(QString("%1: „%2“").arg(cell, sheet.cell(col, row))));
        }
    }

    // Workbooks of formatted numbers as office programs write them
    // (tests/data/make_workbooks.py): each row holds a format's code, a number
    // in it and the text the sheet shows for it.
    void formatsAsOfficeProgramsWriteThem_data() {
        QTest::addColumn<QString>("file");
        for (const char* f : {"formats-gnumeric.xls", "formats-gnumeric.xlsx",
                              "formats-libreoffice.xls", "formats-libreoffice.xlsx"})
            QTest::newRow(f) << dataFile(f);
    }
    void formatsAsOfficeProgramsWriteThem() {
        QFETCH(QString, file);
        const SheetText sheet = readActiveSheet(file);
        // Counted because the loop ends at the first empty cell in column C. A reader that
        // returned nothing would otherwise pass without a single comparison.
        int rows = 0;
        // Column A has the code, B the number as read and C the text it should show; A appears
        // only in the message of a failure.
        for (int row = 2; !sheet.cell(2, row).isEmpty(); ++row, ++rows)
            QVERIFY2(
                sheet.cell(1, row) == sheet.cell(2, row),
                qPrintable(QString("%1: „%2“ shows „%3“, read „%4“")
                               .arg(row)
                               .arg(sheet.cell(0, row), sheet.cell(2, row), sheet.cell(1, row))));
        QCOMPARE(rows, 25);
    }

    // A file saved as "Excel 97 & 5.0/95" holds the workbook twice; its Excel
    // 95 copy (first here) has no place for "Ł".
    void dualFormatXlsIsReadFromItsNewerCopy() {
        const SheetText sheet = readActiveSheet(dataFile("dual-gnumeric.xls"));
        // "Ł" in the result is the proof: it could not have come from the older copy.
        QCOMPARE(sheet.cell(1, 2), QString("Nowak, Łukasz"));
        QCOMPARE(sheet.cell(3, 2), QString("KS Łódź"));
        QCOMPARE(sheet.cell(0, 3), QString("2"));
        QCOMPARE(sheet.cell(1, 3), QString("Dvořák, Jiří"));
    }

    // Only the cells an import reads are kept: its four columns from its row down.
    void importKeepsOnlyItsCells_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("xls") << dataFile("starters.xls");
        QTest::newRow("xlsx") << dataFile("starters.xlsx");
    }
    void importKeepsOnlyItsCells() {
        QFETCH(QString, file);
        // A lower-case letter is accepted. C is column 2, counted from 0, and four columns end at
        // 5.
        const SheetWindow window = importWindow('c', 10);
        QCOMPARE(window.firstCol, 2);
        QCOMPARE(window.lastCol, 5);
        const SheetText sheet = readActiveSheet(file, window);
        QCOMPARE(sheet.cell(5, 10), QString("Club C"));
        QCOMPARE(sheet.cell(2, 10), QString("12"));
        // Cells outside the window are empty although the sheet has texts there. The last reading,
        // without a window, shows that they do exist in the file.
        QCOMPARE(sheet.cell(1, 2), QString()); // "Müller, Anna": another column
        QCOMPARE(sheet.cell(2, 3), QString()); // "3,5": a row above
        QCOMPARE(readActiveSheet(file).cell(1, 2), QString("Müller, Anna"));
        QCOMPARE(importWindow('1', 1).lastCol, std::numeric_limits<int>::max()); // no cell
    }

    // A workbook protected only against changes to its structure is saved
    // encrypted with the password of files that have none: read as any
    // spreadsheet program reads it, over several of its key blocks. One with
    // a password to open is refused as such (tests/data/make_protected.py).
    void protectedWorkbooks() {
        const SheetText sheet = readActiveSheet(dataFile("geschuetzt-libreoffice.xls"));
        QCOMPARE(sheet.cell(1, 2), QString("Berg, Anna"));
        QCOMPARE(sheet.cell(3, 3), QString("RV Berg"));
        // Row 80 lies far behind the first rows in the stream, so a decryption that went wrong
        // after its beginning would show here.
        QCOMPARE(sheet.cell(0, 80), QString("79"));
        QCOMPARE(sheet.cell(1, 80), QString("Läufer 79"));
        try {
            readActiveSheet(dataFile("passwort-libreoffice.xls"));
            QFAIL("read");
        } catch (const AppError& e) {
            QVERIFY2(e.message().contains("mit einem Kennwort geschützt"), qPrintable(e.message()));
        }
    }

    // As Excel 2003 and later save such a workbook: RC4 through the CryptoAPI,
    // 128- and 40-bit keys (tests/data/make_cryptoapi.py, checked there by an
    // independent reader). A verifier that does not match means a password
    // the user set.
    void excelProtectedStructure_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("128-bit key") << dataFile("geschuetzt-cryptoapi-128.xls");
        QTest::newRow("40-bit key") << dataFile("geschuetzt-cryptoapi-40.xls");
    }
    void excelProtectedStructure() {
        QFETCH(QString, file);
        const SheetText sheet = readActiveSheet(file);
        QCOMPARE(sheet.cell(1, 2), QString("Müller, Anna"));
        QCOMPARE(sheet.cell(2, 3), QString("3,5"));
        QCOMPARE(sheet.cell(5, 10), QString("Club C"));
        // Works on a copy of the file's bytes. The position is found by a search: with nothing
        // found indexOf gives -1 and the sum 19, which the check below refuses.
        QByteArray other = readWholeFile(file);
        const qsizetype verifier = other.indexOf(QByteArray::fromHex("1000000000010203")) + 20;
        QVERIFY(verifier > 20);
        // One changed bit is enough for the verifier not to match any more. The rest of the file
        // is as before, so the refusal can only come from that.
        other[verifier] = char(other[verifier] ^ 1);
        try {
            readWorkbook(other, "anders.xls");
            QFAIL("read");
        } catch (const AppError& e) {
            QVERIFY2(e.message().contains("mit einem Kennwort geschützt"), qPrintable(e.message()));
        }
    }

    // Start numbers in "000" from Gnumeric (which numbers its own formats from
    // 50, where built-in dates once were) arrive as the sheet shows them, are
    // taken over and ranked.
    void startNumbersWithLeadingZerosAreRanked() {
        part<QLineEdit>(*f5, "MaskEdit1")->setText("A");
        part<QLineEdit>(*f5, "MaskEdit2")->setText("2");
        answerFileDialog(dataFile("starters-000-gnumeric.xls"));
        // The import starts at row 2, behind the headings, and finds the list empty, so no
        // question has to be answered here.
        f5->importWorkbook();
        const QStringList empty(4, QString());
        QCOMPARE(listRows(), (QList<QStringList>{{"001", "Müller, Anna", "A", "SC Talheim"},
                                                 {"002", "Schmidt, Bernd", "B", "RV Berg"},
                                                 {"003", "Öz, Ümit", "A", "Verein & Co"},
                                                 empty}));
        // OK in the starter list brings one question, answered with its first button. The inner
        // handler is registered before the click on Button3 that opens it.
        onModal([&](QWidget* d) {
            onModal([](QWidget* question) { part<QPushButton>(*question, "Button1")->click(); });
            part<QPushButton>(*d, "Button3")->click();
        });
        part<QPushButton>(*w, "BitBtn1")->click();
        // Both runs of each, the barriers freed, the number picked at the finish.
        part<QToolButton>(*w, "LS1_2")->click();
        part<QToolButton>(*w, "LS2_2")->click();
        // Times of the numbers 001, 002 and 003 in both runs. The fastest is not the first, so the
        // ranking has to change the order.
        const qint64 ms[] = {50000, 20000, 30000};
        for (const char* run : {"RadioButton2", "RadioButton3"}) {
            part<QRadioButton>(*w, run)->click();
            for (int i = 0; i < 3; ++i) {
                // The start key comes before a number is chosen, and the number is selected while
                // the car is out. The keys go to the window's handle, as a key press of the
                // operator would.
                QTest::keyClick(w->windowHandle(), Qt::Key_F5);
                clock.advance(ms[i]);
                auto* numbers = part<QComboBox>(*w, "ComboBox2");
                // The number is searched as text, "001" to "003". Had the zeros been lost in the
                // import, findText would give -1 and no number would be booked.
                numbers->setCurrentIndex(numbers->findText(QString("00%1").arg(i + 1)));
                QTest::keyClick(w->windowHandle(), Qt::Key_F7);
            }
        }
        part<QPushButton>(*w, "BitBtn2")->click();
        const Race& race = w->race();
        // Twice 20 s is 00.40,00, twice 30 s is 01.00,00 and twice 50 s is 01.40,00, so the order
        // becomes 002, 003, 001. mid(1) leaves out the headings.
        QCOMPARE(race.texts().mid(1),
                 (QList<QStringList>{{"002", "Schmidt, Bernd", "B", "RV Berg", "", "00.20,00",
                                      "00.20,00", "00.40,00", "1"},
                                     {"003", "Öz, Ümit", "A", "Verein & Co", "", "00.30,00",
                                      "00.30,00", "01.00,00", "2"},
                                     {"001", "Müller, Anna", "A", "SC Talheim", "", "00.50,00",
                                      "00.50,00", "01.40,00", "3"}}));
    }

    // A formula shows the result the file keeps, as its cell's format shows
    // it; where the file keeps none (some generators write none), the result
    // worked out, a shared formula's as it stands for its cell, and where it
    // cannot be worked out its text in German notation.
    void xlsxFormulas() {
        const QString path = dir.filePath("formeln.xlsx");
        // Row 3 has formulas with kept results of each type, row 4 the same kind without results,
        // row 5 a shared formula that keeps its result. The shared one is written out in A3 and
        // only referred to in A4 and A5.
        writeOneSheetWorkbook(
            path,
            "<worksheet><sheetData>"
            "<row r=\"2\"><c r=\"A2\"><v>1</v></c></row>"
            "<row r=\"3\"><c r=\"A3\"><f t=\"shared\" ref=\"A3:A5\" si=\"0\">A2+1</f><v>2</v></c>"
            "<c r=\"B3\" s=\"1\"><f>A3/4</f><v>0.5</v></c>"
            "<c r=\"C3\" s=\"2\" t=\"str\"><f>UPPER(\"x\")</f><v>X</v></c>"
            "<c r=\"D3\" t=\"b\"><f>A3=2</f><v>1</v></c>"
            "<c r=\"E3\" t=\"e\"><f>A3/0</f><v>#DIV/0!</v></c>"
            "<c r=\"F3\" t=\"e\"><f>VLOOKUP(9,A2:A5,1,0)</f><v>#N/A</v></c>"
            "<c r=\"G3\" t=\"str\"><f>\"\"</f><v></v></c></row>"
            "<row r=\"4\"><c r=\"A4\"><f t=\"shared\" si=\"0\"/></c>"
            "<c r=\"B4\"><f>ROUND(A4*0.5,0)</f></c>"
            "<c r=\"C4\" t=\"e\"><v>#VALUE!</v></c>"
            "<c r=\"D4\"><f>VLOOKUP(9,A2:A5,1,0)</f></c></row>"
            "<row r=\"5\"><c r=\"A5\"><f t=\"shared\" si=\"0\"/><v>4</v></c></row>"
            "</sheetData></worksheet>",
            "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"&quot;Nr. &quot;@\"/>"
            "</numFmts><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"2\"/><xf numFmtId=\"164\"/>"
            "</cellXfs></styleSheet>");
        const SheetText sheet = readActiveSheet(path);
        // B3 shows 0.5 with two decimals, C3 its text after the "Nr. " of its format, the truth
        // value and the errors by their German names, and G3 nothing, as its result is an empty
        // text.
        const QStringList row3{"2", "0,50", "Nr. X", "WAHR", "#DIV/0!", "#NV", ""};
        for (int col = 0; col < row3.size(); ++col)
            QCOMPARE(sheet.cell(col, 3), row3[col]);
        // The shared A2+1 moved down by one row is A3+1, and A3 keeps 2, so A4 is 3. B4 builds on
        // that result: 3 * 0.5 = 1.5 rounds to 2.
        QCOMPARE(sheet.cell(0, 4), QString("3"));
        QCOMPARE(sheet.cell(1, 4), QString("2"));
        // This lookup is not worked out, so the formula itself is shown, with the German function
        // name and semicolons. F3 has the same formula but a kept result, and shows that.
        QCOMPARE(sheet.cell(3, 4), QString("=SVERWEIS(9;A2:A5;1;0)"));
        QCOMPARE(sheet.cell(2, 4), QString("#WERT!"));
        QCOMPARE(sheet.cell(0, 5), QString("4"));
    }

    // A workbook as scripts write it: the sheet in front second, numbers and
    // clubs given by formulas (one on the other sheet) whose results the file
    // does not keep, or keeps as 0 and asks to be worked out on opening. All
    // five participants arrive, the formulas as their values, and the window
    // says how many were read and why the import ended.
    void importFormulasWithoutResults_data() {
        QTest::addColumn<bool>("staleResults");
        QTest::newRow("no results kept") << false;
        QTest::newRow("stale results, worked out on opening") << true;
    }
    void importFormulasWithoutResults() {
        QFETCH(bool, staleResults);
        // With stale results the kept 0 must be ignored, because the workbook asks for a new
        // calculation; without them the value is there but empty.
        const QByteArray kept = staleResults ? "<v>0</v>" : "<v></v>";
        const auto text = [](const char* ref, const char* t) {
            return QByteArray("<c r=\"") + ref + "\" t=\"inlineStr\"><is><t>" + t + "</t></is></c>";
        };
        // The style is 0 unless given; C4 gets style 1 to show its result as a date.
        const auto formula = [&](const char* ref, const char* f, const char* style = "0") {
            return QByteArray("<c r=\"") + ref + "\" s=\"" + style + "\"><f>" + f + "</f>" + kept +
                   "</c>";
        };
        // The first cell carries the formula and its range, the following ones just the index.
        // Moved down row by row, D2 becomes D3, D4 and D5, so the club in D2 passes from each row
        // to the next.
        const auto shared = [&](const char* ref, bool first) {
            return QByteArray("<c r=\"") + ref + "\">" +
                   (first ? QByteArray("<f t=\"shared\" ref=\"D3:D6\" si=\"0\">D2</f>")
                          : QByteArray("<f t=\"shared\" si=\"0\"/>")) +
                   kept + "</c>";
        };
        // The values build on one another: A3 to A5 count up from 1, and A6 takes the largest of
        // them plus one. D2 and C4 come from the other sheet, C3 holds a plain date, and B3 a line
        // break that the import turns into a blank.
        const QByteArray starters =
            "<worksheet><sheetData><row r=\"1\">" + text("A1", "StNr.") + text("B1", "Name") +
            text("C1", "Klasse") + text("D1", "Verein") +
            "</row><row r=\"2\"><c r=\"A2\"><v>1</v></c>" + text("B2", "Müller, Anna") +
            text("C2", "A") + formula("D2", "Vereine!$A$1") + "</row><row r=\"3\">" +
            formula("A3", "A2+1") +
            "<c r=\"B3\" t=\"inlineStr\"><is><t xml:space=\"preserve\">Schmidt,\nBernd</t></is></c>"
            "<c r=\"C3\" s=\"1\"><v>45000</v></c>" +
            shared("D3", true) + "</row><row r=\"4\">" + formula("A4", "A3+1") +
            text("B4", "Dvořák 🚀") + formula("C4", "Vereine!B1", "1") + shared("D4", false) +
            "</row><row r=\"5\">" + formula("A5", "A4+1") + "<c r=\"B5\" t=\"s\"><v>1</v></c>" +
            formula("C5", "UPPER(LEFT(\"b-Klasse\",1))") + shared("D5", false) +
            "</row><row r=\"6\">" + formula("A6", "MAX(A2:A5)+1") +
            formula("B6", "CONCATENATE(\"Nowak\",\", \",\"Łukasz\")") + text("C6", "C") +
            shared("D6", false) + "</row></sheetData></worksheet>";
        const QString path = dir.filePath("formeln-ohne-ergebnis.xlsx");
        writeZip(
            path,
            {{"xl/workbook.xml",
              "<workbook xmlns:r=\"rel\"><bookViews><workbookView activeTab=\"1\"/>"
              "</bookViews><sheets><sheet name=\"Vereine\" r:id=\"rId1\"/>"
              "<sheet name=\"Starter\" r:id=\"rId2\"/></sheets>" +
                  QByteArray(staleResults ? "<calcPr fullCalcOnLoad=\"1\"/>" : "") + "</workbook>"},
             {"xl/_rels/workbook.xml.rels",
              "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
              "<Relationship Id=\"rId2\" Target=\"worksheets/sheet2.xml\"/>"
              "<Relationship Id=\"rId3\" Type=\"http://x/sharedStrings\" "
              "Target=\"sharedStrings.xml\"/></Relationships>"},
             {"xl/worksheets/sheet1.xml",
              "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
              "<c r=\"B1\" s=\"1\"><v>45001</v></c></row></sheetData></worksheet>"},
             {"xl/worksheets/sheet2.xml", starters},
             {"xl/sharedStrings.xml", "<sst><si><t>SV Nord</t></si><si><t>Öz, Ümit</t></si></sst>"},
             {"xl/styles.xml",
              "<styleSheet><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs>"
              "</styleSheet>"}});
        part<QLineEdit>(*f5, "MaskEdit2")->setText("2");
        answerFileDialog(path);
        part<QPushButton>(*f5, "BitBtn3")->click();
        // Each row ends in "SV Nord", which reaches D6 only if the whole chain from the other
        // sheet was worked out. 45000 and 45001 are 15 and 16 March 2023.
        QCOMPARE(listRows(), (QList<QStringList>{{"1", "Müller, Anna", "A", "SV Nord"},
                                                 {"2", "Schmidt, Bernd", "15.03.2023", "SV Nord"},
                                                 {"3", "Dvořák 🚀", "16.03.2023", "SV Nord"},
                                                 {"4", "Öz, Ümit", "B", "SV Nord"},
                                                 {"5", "Nowak, Łukasz", "C", "SV Nord"},
                                                 QStringList(4, QString())}));
        QCOMPARE(part<QLabel>(*f5, "ImportStatus")->text(),
                 QString("5 Teilnehmer gelesen; Zeile 7 ist leer"));
        // Clearing the list also removes the status line, which would otherwise speak of
        // participants no longer there.
        part<QPushButton>(*f5, "Button2")->click(); // "Alles löschen": nothing read to speak of
        QCOMPARE(part<QLabel>(*f5, "ImportStatus")->text(), QString());
    }

    // A formula that refers to itself, also through another, is not worked
    // out: its text arrives, and the cells beside it are worked out still.
    void xlsxFormulaCircle() {
        const QString path = dir.filePath("kreis.xlsx");
        // Two kinds of circle: A1 and B1 refer to each other, C1 to itself. D1 has no part in them
        // and must give 6.
        writeOneSheetWorkbook(path, "<worksheet><sheetData><row r=\"1\">"
                                    "<c r=\"A1\"><f>B1+1</f></c><c r=\"B1\"><f>A1</f></c>"
                                    "<c r=\"C1\"><f>C1</f></c><c r=\"D1\"><f>2*3</f></c>"
                                    "</row></sheetData></worksheet>");
        const SheetText sheet = readActiveSheet(path);
        QCOMPARE(sheet.cell(0, 1), QString("=B1+1"));
        QCOMPARE(sheet.cell(1, 1), QString("=A1"));
        QCOMPARE(sheet.cell(2, 1), QString("=C1"));
        QCOMPARE(sheet.cell(3, 1), QString("6"));
    }

    // A formula on another sheet refers to that sheet's cells where it names
    // no sheet; an unknown sheet leaves the formula's text.
    void xlsxFormulasAcrossSheets() {
        const QString path = dir.filePath("blaetter.xlsx");
        // 'Alt Liste' needs quotes in the formula for its blank. Its relation has an absolute
        // target and the other a relative one, and both have to lead to the right part.
        writeZip(path,
                 {{"xl/workbook.xml",
                   "<workbook xmlns:r=\"rel\"><sheets><sheet name=\"Neu\" r:id=\"rId1\"/>"
                   "<sheet name=\"Alt Liste\" r:id=\"rId2\"/></sheets></workbook>"},
                  {"xl/_rels/workbook.xml.rels",
                   "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
                   "<Relationship Id=\"rId2\" Target=\"/xl/worksheets/sheet2.xml\"/>"
                   "</Relationships>"},
                  {"xl/worksheets/sheet1.xml",
                   "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c>"
                   "<c r=\"B1\"><f>'Alt Liste'!B1+A1</f></c><c r=\"C1\"><f>Weg!A1</f></c>"
                   "</row></sheetData></worksheet>"},
                  {"xl/worksheets/sheet2.xml",
                   "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>5</v></c>"
                   "<c r=\"B1\"><f>A1*2</f></c></row></sheetData></worksheet>"}});
        const SheetText sheet = readActiveSheet(path);
        // B1 on the other sheet is its own A1 times two, 5 * 2 = 10, and the A1 added here is 1.
        // Taking the wrong A1 inside the other formula would give 2 + 1 = 3.
        QCOMPARE(sheet.cell(1, 1), QString("11"));
        QCOMPARE(sheet.cell(2, 1), QString("=Weg!A1"));
    }

    // The import ends at the first row whose fourth cell holds nothing: a
    // formula there, even one that shows nothing, goes on. The summary says
    // how many were read and why it ended.
    void importEnd_data() {
        // Rows shorter than the sheet are not needed: the reading goes on behind the last one
        // given, where the sheet is empty.
        QTest::addColumn<QList<QStringList>>("sheetRows"); // from A2; "=" marks a formula
        QTest::addColumn<int>("participants");
        QTest::addColumn<QString>("summary");
        QTest::newRow("empty row") << QList<QStringList>{{"1", "A", "K", "V"}, {"2", "B", "K", "V"}}
                                   << 2 << "2 Teilnehmer gelesen; Zeile 4 ist leer";
        QTest::newRow("no club") << QList<QStringList>{{"1", "A", "K", "V"}, {"2", "B", "K", ""}}
                                 << 1 << "1 Teilnehmer gelesen; Zeile 3 hat keinen Verein";
        // The fourth cell of row 2 has a formula without text, so the reading must not end there
        // and reaches row 4.
        QTest::newRow("club a formula showing nothing")
            << QList<QStringList>{{"1", "A", "K", "="}, {"2", "B", "K", "V"}} << 2
            << "2 Teilnehmer gelesen; Zeile 4 ist leer";
        QTest::newRow("nothing at all")
            << QList<QStringList>{} << 0 << "0 Teilnehmer gelesen; Zeile 2 ist leer";
    }
    void importEnd() {
        QFETCH(QList<QStringList>, sheetRows);
        QFETCH(int, participants);
        QFETCH(QString, summary);
        SheetText sheet;
        for (int r = 0; r < sheetRows.size(); ++r)
            for (int c = 0; c < 4; ++c) {
                // Marks the cell as holding a formula without giving it a text. This is how the
                // sheet tells a cell that shows nothing from one that is empty.
                if (sheetRows[r][c] == "=")
                    sheet.setHoldsFormula(c, r + 2);
                else
                    sheet.set(c, r + 2, sheetRows[r][c]);
            }
        StringTable table(4, 2);
        const ImportEnd end = importStarters(sheet, QChar('A'), 2, table);
        QCOMPARE(end.participants, participants);
        // The row that ended the import stays in the table although it is not counted: for one
        // participant there are three rows.
        QCOMPARE(table.rows(), participants + 2); // header, participants, the last row read
        QCOMPARE(importSummary(end), summary);
    }

    // Formulas worked out as a spreadsheet does, from cells A2:A4 = 1, 2, 3,
    // B2 = "  Müller  ", "SV Nord" in A1 of the sheets "Vereine" and "Meine
    // Liste", C2 not known. A result is written kind:value, "-" for none.
    void formulaEvaluation_data() {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("result");
        // The cases point into it: it lives as long as they do.
        const QByteArray deepNesting = QByteArray(200, '(') + "1" + QByteArray(200, ')');
        // Expected results worth knowing: powers are taken from left to right, so 2^3^2 is 8^2 =
        // 64; the minus binds tighter than the power, so -2^2 is 4; an empty cell equals 0; SUM
        // skips the text in B2. Names, lookups, whole columns and a range over the entire sheet
        // are not worked out, nor are 200 nested brackets.
        const QList<QPair<const char*, const char*>> cases{
            {"A2+1", "n:2"},
            {"$A$3*2", "n:4"},
            {"A$4-A2/2", "n:2.5"},
            {"Vereine!A1", "t:SV Nord"},
            {"'Meine Liste'!$A$1&\" e.V.\"", "t:SV Nord e.V."},
            {"vereine!a1", "t:SV Nord"},
            {"2^3^2", "n:64"},
            {"-2^2", "n:4"},
            {"50%", "n:0.5"},
            {"1/0", "e:#DIV/0!"},
            {"A2+\"x\"", "e:#VALUE!"},
            {"A2+\"3\"", "n:4"},
            {"#N/A", "e:#N/A"},
            {"2.5&\"\"", "t:2,5"},
            {"A2=1", "b:1"},
            {"\"a\"<\"B\"", "b:1"},
            {"9<\"a\"", "b:1"},
            {"D9=0", "b:1"},
            {"D9", "n:0"},
            {"D9&\"\"", "t:"},
            {"TRUE&1", "t:WAHR1"},
            {"SUM(A2:A4,10)", "n:16"},
            {"SUM(A2:B4)", "n:6"},
            {"ROUND(2.675,2)", "n:2.68"},
            {"ROUND(-1.5,0)", "n:-2"},
            {"ROUND(1234,-2)", "n:1200"},
            {"ROUND(1.5,400)+ROUND(7,-400)", "n:1.5"},
            {"CONCATENATE(\"Nr. \",A2,TRUE)", "t:Nr. 1WAHR"},
            {"_xlfn.CONCAT(A2:A4,\"!\")", "t:123!"},
            {"LEFT(\"Schmidt\",3)&RIGHT(\"abc\")&MID(\"abcdef\",2,3)", "t:Schcbcd"},
            {"LEFT(\"abc\",-1)", "e:#VALUE!"},
            {"UPPER(\"müller\")&LOWER(\"ÄB\")", "t:MÜLLERäb"},
            {"TRIM(B2&\"  und   so \")", "t:Müller und so"},
            {"IF(A2>0,\"ja\",\"nein\")", "t:ja"},
            {"IF(A2>5,1/0,\"x\")", "t:x"},
            {"IF(A2<0,1)", "b:0"},
            {"IF(A2,,1)", "n:0"},
            {"TEXT(7,\"000\")", "t:007"},
            {"TEXT(3.5,\"0,00\")", "t:3,50"},
            {"TEXT(45000,\"TT.MM.JJJJ\")", "t:15.03.2023"},
            {"YEAR(45000)", "n:2023"},
            {"YEAR(2958465)&MONTH(0)&DAY(0)", "t:999910"},
            {"YEAR(2958466)", "e:#NUM!"},
            {"YEAR(-1)", "e:#NUM!"},
            {"YEAR(8.9E+51)", "e:#NUM!"},
            {"COUNT(A2:B4,\"5\",\"x\")", "n:4"},
            {"MIN(A2:A4)+MAX(A2:A4,7)", "n:8"},
            {"MAX()", "n:0"},
            {" ( A2 + 1 ) * 2 ", "n:4"},
            {"C2", "-"},
            {"C2*0", "-"},
            {"VLOOKUP(1,A2:B4,2,0)", "-"},
            {"Startnummer+1", "-"},
            {"A:A", "-"},
            {"[1]Blatt!A1", "-"},
            {"SUM(A1:XFD1048576)", "-"},
            {"A2:A4+1", "-"},
            {"(1", "-"},
            {"\"offen", "-"},
            {"SUM(1,", "-"},
            {"1+", "-"},
            {deepNesting.constData(), "-"},
        };
        // The formula is its own row name, passed through "%s" so that a percent sign in it, as in
        // "50%", is not taken for a format.
        for (const auto& [formula, result] : cases)
            QTest::addRow("%s", formula) << QString::fromUtf8(formula) << QString::fromUtf8(result);
    }
    void formulaEvaluation() {
        QFETCH(QString, formula);
        QFETCH(QString, result);
        // Stands in for a workbook: it answers for the few cells named above and returns an empty
        // value for the rest of the sheet. Throwing FormulaUnknown means that a cell has no known
        // value, which has to make the whole formula unknown.
        struct Cells : FormulaCells {
            FormulaValue value(const QString& sheet, int col, int row) override {
                if (sheet.isEmpty() && col == 0 && row >= 2 && row <= 4)
                    return FormulaValue::ofNumber(row - 1);
                if (sheet.isEmpty() && col == 1 && row == 2)
                    return FormulaValue::ofText("  Müller  ");
                if (sheet.isEmpty() && col == 2 && row == 2)
                    throw FormulaUnknown{};
                // The sheet's name arrives as the formula spells it, so the lower-case form is
                // listed too; ignoring case is left to the cells and not to the evaluation.
                if ((sheet == "Vereine" || sheet == "vereine" || sheet == "Meine Liste") &&
                    col == 0 && row == 1)
                    return FormulaValue::ofText("SV Nord");
                if (!sheet.isEmpty())
                    throw FormulaUnknown{};
                return {};
            }
        } cells;
        // No value means that the formula could not be worked out, which stays "-". An error such
        // as a division by zero is a value and gives "e:".
        const std::optional<FormulaValue> v = evaluateFormula(formula, cells, false);
        QString got = "-";
        if (v) {
            switch (v->kind) {
            case FormulaValue::Kind::Empty:
                got = "empty";
                break;
            case FormulaValue::Kind::Number:
                // 15 digits hide the last bits of a double, so that results such as 2.68 can be
                // compared as text.
                got = "n:" + QString::number(v->number, 'g', 15);
                break;
            case FormulaValue::Kind::Text:
                got = "t:" + v->text;
                break;
            case FormulaValue::Kind::Boolean:
                got = "b:" + QString::number(v->number);
                break;
            case FormulaValue::Kind::Error:
                got = "e:" + v->text;
                break;
            }
        }
        QCOMPARE(got, result);
    }

    void germanFormulaNotation_data() {
        // Separators change their meaning together: the comma between arguments becomes a
        // semicolon, and the decimal point becomes a comma. Texts in quotes and quoted sheet names
        // are left as they are.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("function") << "SUM(A1:A3)"
                                  << "SUMME(A1:A3)";
        QTest::newRow("nested, with a sheet and a newer function")
            << "IF(ISNA(VLOOKUP(A2,Tabelle2!A:B,2,FALSE)),\"-, \",_xlfn.CONCAT(\"x\",B2))"
            << "WENN(ISTNV(SVERWEIS(A2;Tabelle2!A:B;2;FALSCH));\"-, \";TEXTKETTE(\"x\";B2))";
        QTest::newRow("decimal comma") << "D2-0.14*1.5E+3"
                                       << "D2-0,14*1,5E+3";
        QTest::newRow("quoted sheet, unknown and same-named functions")
            << "'Blatt, 1.5'!A1+LOG10(A1)+Eigene(1,2)"
            << "'Blatt, 1.5'!A1+LOG10(A1)+Eigene(1;2)";
        QTest::newRow("error value") << "IFERROR(A1,#N/A)"
                                     << "WENNFEHLER(A1;#NV)";
        // Inside braces the comma becomes a point and the semicolon stays, so {1,2;3.5,4} turns
        // into {1.2;3,5.4}, where 3,5 is one number.
        QTest::newRow("array constant") << "SUM({1,2;3.5,4})"
                                        << "SUMME({1.2;3,5.4})";
        QTest::newRow("text with quotes and commas") << "\"a\"\"b,c\"&TRUE"
                                                     << "\"a\"\"b,c\"&WAHR";
        // The digits in cell addresses and in R2C3 belong to names and must not be treated as
        // numbers.
        QTest::newRow("cell that looks like a number") << "$A$1+B12+R2C3"
                                                       << "$A$1+B12+R2C3";
    }
    void germanFormulaNotation() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(germanFormula(stored), shown);
    }

    // Workbooks saved by an office program (tests/data/make_mixed.py): the
    // second sheet in front, formulas as their results, dates, times,
    // booleans (LibreOffice writes the result of "=1=1" as 1 in a format
    // "TRUE";"TRUE";"FALSE"), a cell of two lines and a character beyond the
    // 16-bit range. LibreOffice's .xls keeps a formula's text result as 0.
    void workbookAsTheUserSeesIt_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("textResults");
        // The texts expected from the two formulas with a text result, which differ between the
        // two files.
        QTest::newRow("xls") << dataFile("mixed.xls") << QStringList{"0", "0"};
        QTest::newRow("xlsx") << dataFile("mixed.xlsx") << QStringList{"TSV", "Müller"};
    }
    void workbookAsTheUserSeesIt() {
        QFETCH(QString, file);
        QFETCH(QStringList, textResults);
        // The line break is still in the cell at this stage; it becomes a blank in the import and
        // not in the reading.
        const QList<QStringList> expected{{"Nr", "Name", "Klasse", "Verein", ""},
                                          {"1", "Müller\nAnna", "A", "RSV", "3,14159265358979"},
                                          {"2", "Dvořák 🚀", "01.05.2024", "WAHR", ""},
                                          {"3", "Zeit", "12:30:00", "FALSCH", ""},
                                          {"4", "Formel", "6", textResults[0], ""},
                                          {"5", "Schluss", textResults[1], "TRUE", ""}};
        const SheetText sheet = readActiveSheet(file);
        // The list starts with the sheet's first row, which is row 1, hence r + 1.
        for (int r = 0; r < expected.size(); ++r)
            for (int c = 0; c < 5; ++c)
                QCOMPARE(sheet.cell(c, r + 1), expected[r][c]);
    }

    // Text split over CONTINUE records, each part with its own character width;
    // formulas; an Excel 5/95 workbook with texts in the Windows code page.
    void xlsRecordsBuiltByHand() {
        // The first text has 6 characters. Two of them, one byte each, are in the first record;
        // the other record starts with a new width byte and gives four in 16 bits: "Äp" and
        // "fel€". The second text follows with a width of its own.
        const QByteArray sst =
            biff(0x00FC, le(2, 4) + le(2, 4) + le(6, 2) + char(0) + "\xC4p") +
            biff(0x003C, QByteArray(1, '\x01') + QByteArray("f\0e\0l\0\xAC\x20", 8) + le(2, 2) +
                             char(0) + "SC");
        // Formulas show the value the file keeps (1), however deep their tokens nest.
        const auto formula = [](int col, const QByteArray& tokens) {
            // The result is stored as a double, here 1.0, ahead of the tokens. Thousands of nested
            // brackets among the tokens must not matter, since that stored result is what has to
            // be shown.
            return biff(0x0006, le(1, 2) + le(col, 2) + le(0, 2) +
                                    QByteArray("\0\0\0\0\0\0\xF0\x3F", 8) + le(0, 2) + le(0, 4) +
                                    le(quint32(tokens.size()), 2) + tokens);
        };
        // Rows and columns count from 0 in the records, so row 1 there is row 2 in the checks. The
        // third record packs the integer 7 into 4 bytes: shifted by two, with the 2 marking an
        // integer.
        const QByteArray labels =
            biff(0x00FD, le(0, 2) + le(0, 2) + le(0, 2) + le(0, 4)) +
            biff(0x00FD, le(0, 2) + le(1, 2) + le(0, 2) + le(1, 4)) +
            biff(0x027E, le(1, 2) + le(0, 2) + le(0, 2) + le((7 << 2) | 2, 4)) +
            formula(1, "\x1E" + le(1, 2) + QByteArray(3000, '\x15')) +
            formula(2, "\x1E" + le(1, 2) + QByteArray(2, '\x15'));
        SheetText sheet = readWorkbook(xlsFile(sst, labels), "sst.xls");
        QCOMPARE(sheet.cell(0, 1), QString("Äpfel€"));
        QCOMPARE(sheet.cell(1, 1), QString("SC"));
        QCOMPARE(sheet.cell(0, 2), QString("7"));
        QCOMPARE(sheet.cell(1, 2), QString("1"));
        QCOMPARE(sheet.cell(2, 2), QString("1"));

        // In the older layout the text follows its length directly, without a width byte. The
        // eight bytes of the second record are 3.5.
        const QByteArray old =
            biff(0x0204, le(0, 2) + le(0, 2) + le(0, 2) + le(6, 2) + "M\xFCller") +
            biff(0x0203, le(0, 2) + le(1, 2) + le(0, 2) + QByteArray("\0\0\0\0\0\0\x0C\x40", 8));
        sheet = readWorkbook(xlsFile({}, old, 0x0500), "alt.xls");
        QCOMPARE(sheet.cell(0, 1), QString("Müller"));
        QCOMPARE(sheet.cell(1, 1), QString("3,5"));
    }

    // Shared texts are read only where a cell wanted shows them: the formatting
    // runs and reading aids of those before are stepped over, also across a
    // CONTINUE record, and a text outside the window costs nothing.
    void sharedTextsReadWhereShown() {
        // Three characters with the flags 0x0C for what follows the text: one formatting run of
        // four bytes, and four bytes of reading aids. A reader that did not skip these eight bytes
        // would take them for the next text.
        const QByteArray rich = le(3, 2) + char(0x0C) + le(1, 2) + le(4, 4) + "Rot" + le(0, 2) +
                                le(0, 2) + "\1\2\3\4"; // one run, four bytes of reading aids
        // The split falls right after the head of "Blau", before its first character, so the next
        // record begins with a width byte and then has all four characters.
        const QByteArray sst = biff(0x00FC, le(3, 4) + le(3, 4) + rich + le(4, 2) + char(1)) +
                               biff(0x003C, QByteArray(1, '\x01') + QByteArray("B\0l\0a\0u\0", 8) +
                                                le(4, 2) + char(0) + "Gr\xFCn");
        // Text 2 is shown in A1 and text 1 in A2 as well as in column 9, which the window 0 to 3
        // leaves out. Text 0 is not shown anywhere and has to be stepped over.
        const QByteArray labels = biff(0x00FD, le(0, 2) + le(0, 2) + le(0, 2) + le(2, 4)) +
                                  biff(0x00FD, le(0, 2) + le(9, 2) + le(0, 2) + le(1, 4)) +
                                  biff(0x00FD, le(1, 2) + le(0, 2) + le(0, 2) + le(1, 4));
        const SheetText sheet = readWorkbook(xlsFile(sst, labels), "sst.xls", {0, 3, 1});
        QCOMPARE(sheet.cell(0, 1), QString("Grün"));
        QCOMPARE(sheet.cell(9, 1), QString()); // outside the window
        QCOMPARE(sheet.cell(0, 2), QString("Blau"));
    }

    // A formula cell of an .xls whose result is an empty text holds an entry:
    // the import goes on below it.
    void xlsFormulaShowingNothingGoesOn() {
        // Not a number: the last two bytes 0xFF say that the field holds something else, and the 3
        // at its start that it is an empty text.
        const QByteArray emptyText("\x03\0\0\0\0\0\xFF\xFF", 8);
        const QByteArray cells =
            biff(0x0006, le(1, 2) + le(3, 2) + le(0, 2) + emptyText + le(0, 2) + le(0, 4) +
                             le(3, 2) + "\x17\x00\x00") + // ="" as its tokens
            biff(0x027E, le(2, 2) + le(3, 2) + le(0, 2) + le((7 << 2) | 2, 4));
        const SheetText sheet = readWorkbook(xlsFile({}, cells), "leer.xls");
        QCOMPARE(sheet.cell(3, 2), QString());
        // The cell's text is empty as for a cell that is not there; holdsEntry is what tells them
        // apart and lets the import go on.
        QVERIFY(sheet.holdsEntry(3, 2));
        StringTable table(4, 2);
        const ImportEnd end = importStarters(sheet, QChar('A'), 2, table);
        // Rows 2 and 3 count because their fourth cell holds something, the formula in one and the
        // 7 in the other, although their first three cells are empty.
        QCOMPARE(end.participants, 2);
        QCOMPARE(importSummary(end), QString("2 Teilnehmer gelesen; Zeile 4 ist leer"));
    }

    // Excel 5/95 texts are bytes in the code page the workbook names.
    void excel95CodePages_data() {
        QTest::addColumn<int>("codePage");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // The "d" is written as \x64, because a plain d after \xF3 would be read as part of that
        // escape.
        QTest::newRow("Central European") << 1250 << QByteArray("\xA3\xF3\x64\x9F") << "Łódź";
        QTest::newRow("Japanese") << 932 << QByteArray("\x93\xFA\x96\x7B") << "日本";
        QTest::newRow("Cyrillic") << 1251 << QByteArray("\xCC\xE8\xF0") << "Мир";
        QTest::newRow("Macintosh, as Excel names it")
            << 32768 << QByteArray("M\x9Fller") << "Müller";
        QTest::newRow("Western") << 1252 << QByteArray("M\xFCller \x80") << "Müller €";
        // A code page that is not known falls back to the Western one and does not lead to a
        // refusal.
        QTest::newRow("unknown: Western") << 12345 << QByteArray("M\xFCller") << "Müller";
    }
    void excel95CodePages() {
        QFETCH(int, codePage);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        const QByteArray label =
            biff(0x0204, le(0, 2) + le(0, 2) + le(0, 2) + le(quint32(bytes.size()), 2) + bytes);
        // The code page is a record among those of the workbook, ahead of the sheet, and it
        // applies to all byte texts after it.
        const SheetText sheet =
            readWorkbook(xlsFile(biff(0x0042, le(quint32(codePage), 2)), label, 0x0500), "alt.xls");
        QCOMPARE(sheet.cell(0, 1), text);
    }

    // A formula record with an empty token stream shows its value; the byte
    // after the record (here a BLANK record's 0x01) is never read as a token.
    void xlsFormulaWithoutTokens() {
        // The formula's last field is the length of its tokens, 0 here, so the record ends right
        // there and the next one follows without a gap.
        const QByteArray cells =
            biff(0x0006, le(0, 2) + le(0, 2) + le(0, 2) + QByteArray("\0\0\0\0\0\0\xF0\x3F", 8) +
                             le(0, 2) + le(0, 4) + le(0, 2)) +
            biff(0x0201, le(0, 2) + le(1, 2) + le(0, 2));
        const SheetText sheet = readWorkbook(xlsFile({}, cells), "leer.xls");
        QCOMPARE(sheet.cell(0, 1), QString("1"));
    }

    // A sheet read in pieces: every text, value and empty cell arrives whole,
    // wherever a piece ends (texts with entities and of every length up to
    // beyond a piece, shared texts far into their part).
    void xlsxSheetReadInPieces() {
        QByteArray sheet = "<worksheet><sheetData>", strings = "<sst>";
        QStringList texts;
        for (int r = 1; r <= 3000; ++r) {
            // The row of "ä" grows from 0 to 96 characters and starts over, so the ends of the
            // texts fall at ever different positions. Row 1500 adds 32000 signs of three bytes,
            // large enough to reach beyond a piece and still below the limit of a cell.
            const QString text = QString("Zeile %1 & <%2> ").arg(r).arg(QString(r % 97, u'ä')) +
                                 (r == 1500 ? QString(32000, u'€') : QString()); // 96 kB
            texts << text;
            // Escaping turns "&", "<" and ">" into entities, which a piece may also cut in two.
            const QByteArray xml = text.toHtmlEscaped().toUtf8();
            strings += "<si><t xml:space=\"preserve\">" + xml + "</t></si>";
            // Four cells in each row: the text inline, an empty cell, the same text by its shared
            // index r - 1, and a number. The empty one shows that a cell without a value does not
            // take over its neighbour's.
            sheet += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) +
                     "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" + xml +
                     "</t></is></c><c r=\"B" + QByteArray::number(r) + "\"/><c r=\"C" +
                     QByteArray::number(r) + "\" t=\"s\"><v>" + QByteArray::number(r - 1) +
                     "</v></c><c r=\"D" + QByteArray::number(r) + "\"><v>" + QByteArray::number(r) +
                     ".5</v></c></row>";
        }
        sheet += "</sheetData></worksheet>";
        strings += "</sst>";
        const QString path = dir.filePath("stuecke.xlsx");
        writeOneSheetWorkbook(path, sheet, QByteArray(), strings);
        const SheetText read = readActiveSheet(path);
        for (int r = 1; r <= 3000; ++r) {
            QCOMPARE(read.cell(0, r), texts[r - 1]);
            QCOMPARE(read.cell(1, r), QString());
            QCOMPARE(read.cell(2, r), texts[r - 1]);
            // The numbers run up to 3000.5, so each row can be told from the others and a row
            // shifted by one would show.
            QCOMPARE(read.cell(3, r), QString("%1,5").arg(r));
        }
    }

    // A cell address of more letters than a sheet has columns is no address
    // (13 letters overflowed the column number).
    void xlsxOverlongCellAddressIsNoAddress() {
        // XFD is the last column, index 16383, and XFE the one after it. The cells with an address
        // beyond that must not appear anywhere else, A1 included, and the cells after them still
        // arrive.
        const QString path = dir.filePath("lang.xlsx");
        writeOneSheetWorkbook(path, "<worksheet><sheetData><row r=\"1\">"
                                    "<c r=\"AAAAAAAAAAAAA1\"><v>5</v></c><c r=\"XFD1\"><v>6</v></c>"
                                    "<c r=\"XFE1\"><v>7</v></c><c r=\"B1\"><v>8</v></c>"
                                    "</row></sheetData></worksheet>");
        const SheetText sheet = readWorkbook(readWholeFile(path), "lang.xlsx");
        QCOMPARE(sheet.cell(16383, 1), QString("6"));
        QCOMPARE(sheet.cell(1, 1), QString("8"));
        QCOMPARE(sheet.cell(0, 1), QString());
    }

    // A damaged or unusable .xls gives a message naming the file and why.
    void xlsErrors_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("why");
        // The record with the password comes among the workbook's own, so the reading has to stop
        // before any cell.
        QTest::newRow("password") << xlsFile(biff(0x002F, QByteArray(6, '\0')), {})
                                  << "mit einem Kennwort geschützt";
        // The sheet's kind 2 is a chart, and there is no other sheet to read in its place.
        QTest::newRow("only a chart") << xlsFile({}, {}, 0x0600, 2) << "kein Tabellenblatt";
        QTest::newRow("Excel 4 in a compound file")
            << xlsFile({}, {}, 0x0400) << "Excel 2.x bis 4.0";
        // These old files are not compound files: the stream of records stands alone. The first
        // record's second byte gives the version.
        for (const char version : {'\x00', '\x02', '\x04'}) // Excel 2.x, 3.0, 4.0: bare records
            QTest::addRow("Excel 2.x-4.0, BOF %d", version)
                << QByteArray("\x09") + version +
                       QByteArray("\x06\x00\x00\x00\x10\x00\x00\x00", 8) + biff(0x000A, {})
                << "Excel 2.x bis 4.0";
        QTest::newRow("no workbook stream") << compoundFile("x", "Daten") << "keine Arbeitsmappe";
        QTest::newRow(".xlsx with a password to open")
            << compoundFile("x", "EncryptedPackage") << "mit einem Kennwort geschützt";
        // The allocation table begins at byte 512. Entry 2, at 512 + 8, is the stream's first
        // sector and entry 3 its second, which normally holds 4. Set to 3 it leads to itself, and
        // a reader that just followed the chain would not come to an end.
        QByteArray circle = xlsFile({}, {});
        circle.replace(512 + 8 + 4, 4, le(3, 4)); // the stream's second sector points back
        QTest::newRow("chain in a circle") << circle << "beschädigt";
        // A cell that shows a shared text needs ten bytes, but this record has two, so reading its
        // column would run past its end.
        QByteArray record = xlsFile({}, biff(0x00FD, le(0, 2)));
        QTest::newRow("record too short") << record << "beschädigt";
    }
    void xlsErrors() {
        QFETCH(QByteArray, file);
        QFETCH(QString, why);
        // An empty message means that the file was read, and then the search for the file name in
        // it fails.
        const QString message = xlsError(file);
        QVERIFY2(message.contains("„kaputt.xls“") && message.contains(why), qPrintable(message));
    }

    // Cut anywhere, a workbook is refused with a message naming it, or read:
    // then every cell read is the whole workbook's.
    void xlsCutAnywhere() {
        const QByteArray whole = readWholeFile(dataFile("mixed.xls"));
        const SheetText full = readWorkbook(whole, "teil.xls");
        int refused = 0;
        // 61 has no factor in common with the sector size of 512, so the cuts fall at changing
        // places within the sectors and are not all at the same spot.
        for (qsizetype size = 0; size < whole.size(); size += 61) {
            try {
                const SheetText part = readWorkbook(whole.left(size), "teil.xls");
                // An area larger than the table in the file. Cells missing from the part are
                // allowed, as the cut may have taken them, but a cell that has a text must have
                // the right one.
                for (int row = 1; row <= 60; ++row)
                    for (int col = 0; col < 12; ++col)
                        if (!part.cell(col, row).isEmpty())
                            QCOMPARE(part.cell(col, row), full.cell(col, row));
            } catch (const AppError& e) {
                ++refused;
                QVERIFY2(e.message().contains("„teil.xls“"), qPrintable(e.message()));
            }
        }
        // Without a single refusal the loop would have shown nothing about the messages.
        QVERIFY(refused > 0);
    }

    void startRowBeyondTheSheetIsAClearError() {
        // The sheet is empty, so the error comes from the row number alone. The message has to
        // give the last row that is allowed, 1048576.
        StringTable table(4, 2);
        try {
            importStarters(SheetText(), QChar('A'), 1'048'577, table);
            QFAIL("imported");
        } catch (const AppError& e) {
            QVERIFY2(e.message().contains("1048576"), qPrintable(e.message()));
        }
    }
};

// The macro supplies the program's entry for this class. The moc output is included after it
// because a class with Q_OBJECT declared in a .cpp file needs its generated code compiled in the
// same unit.
TALFIX_TEST_MAIN(TestStarters)
#include "test_starters.moc"
