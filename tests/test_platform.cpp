/*
 * Checks the platform layer: text and font handling, window placement, the string grid, error
 * boxes, libraries loaded at run time, and size limits on zip members and files. Qt Test runs the
 * private slots in order; a slot with a partner ending in _data runs once per row of that
 * partner's table. Most cases compare plain return values, so geometry is tested with invented
 * screens and needs no real monitor. The archive and file cases write their input into a temporary
 * directory that vanishes with the test, and no state passes from one slot to the next.
 */
#include "TestSupport.h"
#include "formats/ZipReader.h"
#include "formats/ZipWriter.h"
#include "platform/AppError.h"
#include "platform/DisplayFont.h"
#include "platform/ErrorBox.h"
#include "platform/FileIo.h"
#include "platform/InterfaceFont.h"
#include "platform/PageText.h"
#ifndef Q_OS_WIN
#include "platform/OnDemandLibrary.h"
#endif
#include "platform/StringGrid.h"
#include "platform/WindowPlacement.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QHeaderView>
#include <QMessageBox>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTextLayout>

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file. A caller must
// check the contents, as the zip test does when it looks for a signature in them.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// WriteOnly truncates, so the bytes replace the old contents entirely. The QFile closes on return,
// which flushes the data before anyone reopens the path.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

} // namespace

class TestPlatform : public QObject {
    Q_OBJECT
private slots:
    // What a page draws of a text: invisible format characters left out, an
    // emoji from the program's symbol font, "\uFFFD" for what no font draws.
    void pageTextShowsWhatAPageDraws_data() {
        // The column names and types must match the QFETCH calls in the test slot, because Qt
        // looks the values up by name at run time and not at compile time.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("latin as it is") << "Öz-Müller & Co. 007 €"
                                        << "Öz-Müller & Co. 007 €";
        QTest::newRow("soft hyphen") << "Kisten\u00ADbauer"
                                     << "Kistenbauer";
        QTest::newRow("zero-width space, word joiner, byte order mark") << "a\u200Bb\u2060c\uFEFFd"
                                                                        << "abcd";
        // Both characters are invisible too, but they steer how neighbours join and in which
        // direction they run, so dropping them could change the drawing.
        QTest::newRow("joiner and mark of direction kept") << "a\u200Db\u200Fc"
                                                           << "a\u200Db\u200Fc";
        QTest::newRow("variation selector") << "\u26BD\uFE0F"
                                            << "\u26BD";
        // Only the selector U+FE0F goes; the enclosing keycap U+20E3 is a visible combining mark
        // and stays behind its digit.
        QTest::newRow("keycap") << "1\uFE0F\u20E3"
                                << "1\u20E3";
        QTest::newRow("emoji beyond 0xFFFF") << "Ali \U0001F3CE"
                                             << "Ali \U0001F3CE";
        // The emoji is two UTF-16 units in a QString but must become a single U+FFFD. Replacing
        // unit by unit would give two.
        QTest::newRow("emoji newer than every font") << "Zoe \U0001F970"
                                                     << "Zoe \uFFFD";
        // The letter and its combining mark stay two characters: the result is not normalized to a
        // single "ü".
        QTest::newRow("decomposed umlaut") << "u\u0308"
                                           << "u\u0308";
        QTest::newRow("Greek and Cyrillic") << "Ωμέγα Жук"
                                            << "Ωμέγα Жук";
    }
    void pageTextShowsWhatAPageDraws() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        const QFont font = withPageSymbols(QFont("Liberation Sans"));
        QCOMPARE(pageText(text, font), shown);
        // Feeding the result back in must change nothing, so text that has already been converted
        // can pass through again without harm.
        QCOMPARE(pageText(shown, font), shown); // shown once, shown alike
    }

    // A window that would like more than the screen has gets the screen, its frame included.
    void fitOnScreen_data() {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QSize>("wanted");
        QTest::addColumn<QSize>("size");
        const QSize help(900, 620);
        QTest::newRow("room enough") << QRect(0, 0, 1920, 1080) << help << help;
        // The frame of 4, 28, 4 and 4 comes off the screen: 800 - 4 - 4 = 792 wide and 600 - 28 -
        // 4 = 568 high.
        QTest::newRow("a small screen") << QRect(0, 0, 800, 600) << help << QSize(792, 568);
        QTest::newRow("a second screen, a task bar at its top")
            << QRect(1920, 40, 1280, 984) << help << help;
        // Each direction is limited on its own: the width of 900 fits and stays, while the height
        // drops from 620 to 600 - 32 = 568. The proportions are not kept.
        QTest::newRow("lower than wanted") << QRect(0, 0, 1366, 600) << help << QSize(900, 568);
    }
    void fitOnScreen() {
        QFETCH(QRect, area);
        QFETCH(QSize, wanted);
        QFETCH(QSize, size);
        const QMargins frame(4, 28, 4, 4);
        // The leading :: is needed: inside the class the plain name finds this test slot, which
        // hides the free function.
        const QRect place = ::fitOnScreen(area, wanted, frame);
        QCOMPARE(place.size(), size);
        const QRect framed = place.marginsAdded(frame);
        QVERIFY(area.contains(framed));
        // The gaps left and right of the framed window must match, and likewise above and below.
        // One pixel of difference is allowed because an odd remainder cannot be halved. With 900 +
        // 8 on 1920 the gaps are 506 each.
        QVERIFY(qAbs((framed.left() - area.left()) - (area.right() - framed.right())) <= 1);
        QVERIFY(qAbs((framed.top() - area.top()) - (area.bottom() - framed.bottom())) <= 1);
    }

    // The spectators' board on the operator's one screen: beside the timing
    // window where a strip holds it, else in the corner that covers least of it.
    void besideFrame_data() {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QRect>("clear");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("place");
        const QRect fullHd(0, 0, 1920, 1080);
        // The window ends at x = 564 + 792 = 1356, leaving 564 pixels. The board shrinks to that
        // width and keeps its 960:540 shape: 564 * 540 / 960 = 317.25, so 317 high. Its top is
        // level with the window's.
        QTest::newRow("right of a centred window")
            << fullHd << QRect(564, 257, 792, 566) << QMargins() << QRect(1356, 257, 564, 317);
        QTest::newRow("whole, right of a window at the left")
            << fullHd << QRect(0, 0, 792, 566) << QMargins() << QRect(792, 0, 960, 540);
        // Here the height decides: 1080 - 566 = 514 remain below, and 514 * 960 / 540 = 913.8
        // rounds to 914 wide.
        QTest::newRow("below a window as wide as the screen")
            << QRect(0, 0, 1024, 1080) << QRect(0, 0, 1024, 566) << QMargins()
            << QRect(54, 566, 914, 514);
        // Nothing is left on the right, since 1128 + 792 = 1920. The board takes its full 960 on
        // the left and touches the window: 1128 - 960 = 168.
        QTest::newRow("left of a window at the right")
            << fullHd << QRect(1128, 100, 792, 566) << QMargins() << QRect(168, 100, 960, 540);
        // The frame comes out of the strip too: 564 - 1 - 1 = 562 wide, hence 316 high. The place
        // returned is the inside of the frame, so it starts at 1356 + 1 and 257 + 24.
        QTest::newRow("with its own frame, level with the window's")
            << fullHd << QRect(564, 257, 792, 566) << QMargins(1, 24, 1, 1)
            << QRect(1357, 281, 562, 316);
        QTest::newRow("no strip holds it")
            << QRect(0, 0, 800, 600) << QRect(0, 0, 792, 566) << QMargins() << QRect();
        // Left and right each offer 287 pixels, less than the minimum width of 320; above and
        // below each offer 101, less than the minimum height of 180.
        QTest::newRow("strips too narrow on a laptop")
            << QRect(0, 0, 1366, 768) << QRect(287, 101, 792, 566) << QMargins() << QRect();
    }
    void besideFrame() {
        QFETCH(QRect, area);
        QFETCH(QRect, clear);
        QFETCH(QMargins, frame);
        QFETCH(QRect, place);
        // 960 x 540 is the size wanted and 320 x 180 the smallest accepted. No result is compared
        // as an empty QRect, which is what the rows without a strip expect.
        const auto got = ::besideFrame(area, clear, QSize(960, 540), QSize(320, 180), frame);
        QCOMPARE(got.value_or(QRect()), place);
        if (got) {
            QVERIFY(area.contains(got->marginsAdded(frame)));
            QVERIFY(!got->marginsAdded(frame).intersects(clear));
        }
    }

    void leastCoveringCorner_data() {
        QTest::addColumn<QRect>("clear");
        QTest::addColumn<QRect>("place");
        const QRect laptop(0, 0, 1366, 768);
        QTest::newRow("a window filling the screen: lower right")
            << laptop << QRect(1046, 588, 320, 180);
        // Every corner covers the same 33 x 79 pixels of this window, so the tie rule decides:
        // lower before upper, right before left.
        QTest::newRow("a centred window: lower right of equals")
            << QRect(287, 101, 792, 566) << QRect(1046, 588, 320, 180);
        // Both left corners are free of the window, which starts at x = 500; of the two the lower
        // one wins.
        QTest::newRow("a window at the right: lower left")
            << QRect(500, 101, 866, 566) << QRect(0, 588, 320, 180);
        QTest::newRow("a window at the bottom: upper right")
            << QRect(0, 202, 1366, 566) << QRect(1046, 0, 320, 180);
    }
    void leastCoveringCorner() {
        QFETCH(QRect, clear);
        QFETCH(QRect, place);
        QCOMPARE(::leastCoveringCorner(QRect(0, 0, 1366, 768), clear, QSize(320, 180), QMargins()),
                 place);
    }

    void headerRowIsTheViewsHeader() {
        // Table arguments come as column, then row: this is three columns by two rows, the first
        // row being the header. The model counts from below the header, so table row 1 is model
        // row 0, and Qt's index() takes the row first.
        StringTable cells(3, 2);
        StringGrid grid(&cells);
        cells.setRow(0, {"A", "B", "C"});
        cells.setCell(1, 1, "x");
        QCOMPARE(grid.model()->rowCount(), 1);
        QCOMPARE(grid.model()->headerData(1, Qt::Horizontal).toString(), QString("B"));
        QCOMPARE(grid.model()->index(0, 1).data().toString(), QString("x"));
        // The grid's own cursor uses table coordinates, header included, so row 1 is the first row
        // of data.
        grid.setCurrentCell(2, 1);
        QCOMPARE(grid.currentCol(), 2);
        QCOMPARE(grid.currentRow(), 1);
    }

    void rowsGrowEmptyAndShrinkFromTheEnd() {
        StringTable t(2, 3);
        t.setCell(0, 1, "one");
        t.setCell(0, 2, "two");
        // Drops row 2 with "two" in it. appendRow then brings the same index back and returns it,
        // which would expose a leftover value.
        t.setRows(2);
        QCOMPARE(t.rows(), 2);
        QCOMPARE(t.cell(0, 1), QString("one"));
        QCOMPARE(t.appendRow(), 2);
        QCOMPARE(t.cell(0, 2), QString()); // a new row is empty, not the dropped one
        t.setRows(0);
        QCOMPARE(t.rows(), 1); // the header row stays
    }

    void cellOutsideTheGridIsAnError() {
        StringTable t(2, 2);
        // Valid columns are 0 and 1, as are valid rows, so each call is one past the end: the
        // first by column, the second by row.
        QVERIFY_THROWS_EXCEPTION(AppError, t.cell(2, 0));
        QVERIFY_THROWS_EXCEPTION(AppError, t.setCell(0, 2, "x"));
    }

    void editingInTheViewWritesTheCell() {
        StringTable cells(2, 2);
        StringGrid grid(&cells);
        // An edit through the view must land one table row lower than its model row, or typing in
        // the first line would overwrite the header.
        QVERIFY(grid.model()->setData(grid.model()->index(0, 1), "typed"));
        QCOMPARE(cells.cell(1, 1), QString("typed"));
    }

    void errorBoxAddsAFullStopOnce_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "Error setting port state"
                               << "Error setting port state.";
        QTest::newRow("has stop") << "File not found."
                                  << "File not found.";
        QTest::newRow("quote") << "'x' is not a valid integer value"
                               << "'x' is not a valid integer value.";
        QTest::newRow("empty") << ""
                               << "";
    }
    void errorBoxAddsAFullStopOnce() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(errorBoxText(message), shown);
    }

    void guardShowsTheErrorAndCarriesOn() {
        QString text;
        // The handler has to be in place before guarded() runs, because the message box blocks
        // until something closes it. accept() does that, and the text is copied out first.
        onModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            QVERIFY(box);
            text = box->text();
            box->accept();
        });
        bool after = false;
        guarded([] { throw AppError("Kaputt"); });
        after = true;
        QCOMPARE(text, QString("Kaputt."));
        QVERIFY(after);
    }

    // The faces ship with the program: a system without them draws the same.
    void interfaceFontShipsRegularAndBold_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("weight");
        QTest::newRow("regular") << "LiberationSans-Regular.ttf" << int(QFont::Normal);
        QTest::newRow("bold") << "LiberationSans-Bold.ttf" << int(QFont::Bold);
    }
    void interfaceFontShipsRegularAndBold() {
        QFETCH(QString, file);
        QFETCH(int, weight);
        QFile face(":/font/" + file);
        QVERIFY(face.open(QIODevice::ReadOnly));
        // Loads the face straight from the resource bytes, past the system's font database, so an
        // installed font of the same name cannot make the test pass.
        const QRawFont raw(face.readAll(), 12);
        QVERIFY(raw.isValid());
        QCOMPARE(raw.familyName(), interfaceFamily());
        QCOMPARE(int(raw.weight()), weight);
    }

    // Labels are set letter by letter in the interface font itself: no
    // ligature ("Nr" as "№"), no letter taken from another font.
    void interfaceFontSetsLabelsLetterByLetter_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("bold");
        for (const char* text : {"StNr.", "Ziel Start-Nr.:", "Startnummer", "Punkte und Plätze",
                                 "Σ", "Zeit fi ffl Nr.", "Ä Ö Ü ß €"}) {
            // The row name carries the text itself, and the bold variant gets a suffix so that
            // each row can be told apart in the results.
            QTest::newRow(text) << QString::fromUtf8(text) << false;
            QTest::newRow(QByteArray(text) + " bold") << QString::fromUtf8(text) << true;
        }
    }
    void interfaceFontSetsLabelsLetterByLetter() {
        QFETCH(QString, text);
        QFETCH(bool, bold);
        const QFont font = interfaceFont(15, bold);
        // QFontInfo reports the font actually matched, where QFont would merely repeat the family
        // asked for.
        QCOMPARE(QFontInfo(font).family(), interfaceFamily());
        QTextLayout layout(text, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        // Qt starts a new glyph run when the font changes, so a single run means that no fallback
        // font stepped in.
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs[0].rawFont().familyName(), interfaceFamily());
        // One glyph per UTF-16 unit: a ligature would give fewer. The comparison works because
        // each sample letter is a single precomposed unit.
        QCOMPARE(runs[0].glyphIndexes().size(), text.size());
        QVERIFY(!runs[0].glyphIndexes().contains(0)); // no empty box for a missing letter
    }

    void displayFontComesAndGoes() {
        {
            DisplayFont font;
            QCOMPARE(font.install(), QString("LCD2"));
            QVERIFY(QFontDatabase::families().contains("LCD2"));
            QVERIFY(QFontMetrics(QFont("LCD2")).inFont(QChar(',')));
        }
        QVERIFY(!QFontDatabase::families().contains("LCD2"));
    }

#ifndef Q_OS_WIN
    // A library opened at first use: its functions found, or the reason why not (the start of it).
    void onDemandLibraryFindsOrSaysWhy_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("function");
        QTest::addColumn<QString>("failure");
        QTest::newRow("found") << QByteArray("libc.so.6") << QByteArray("strlen") << QString();
        QTest::newRow("no such library") // the loader's own reason follows in brackets
            << QByteArray("libtalfix-gibt-es-nicht.so.1") << QByteArray("strlen")
            << QString("Die Programmbibliothek „libtalfix-gibt-es-nicht.so.1“ lässt sich nicht "
                       "laden (libtalfix-gibt-es-nicht.so.1: ");
        QTest::newRow("no such function")
            << QByteArray("libc.so.6") << QByteArray("talfix_gibt_es_nicht")
            << QString("Der Programmbibliothek „libc.so.6“ fehlt „talfix_gibt_es_nicht“; sie ist "
                       "zu alt");
    }
    void onDemandLibraryFindsOrSaysWhy() {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, function);
        QFETCH(QString, failure);
        OnDemandLibrary library(file.constData());
        // Starts as null so that the later check can tell whether find() filled it. Its type must
        // match the C function exactly, as nothing checks a symbol looked up by name.
        size_t (*length)(const char*) = nullptr;
        library.find(length, function.constData());
        // Every string starts with an empty one, so the prefix test alone would accept any failure
        // in the "found" row. The second condition demands that there is a failure text exactly
        // when one is expected.
        QVERIFY2(library.failure().startsWith(failure) &&
                     library.failure().isEmpty() == failure.isEmpty(),
                 qPrintable(library.failure()));
        QCOMPARE(length != nullptr, failure.isEmpty());
        if (length)
            QCOMPARE(length("Talfix"), size_t(6));
    }
#endif

    // A member is read in pieces up to a limit, never on the size the archive claims.
    void zipMembersHaveALimit() {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.zip");
        writeZip(path,
                 {{"klein.xml", QByteArray(1000, 'a')}, {"gross.xml", QByteArray(3 << 20, ' ')}});
        const ZipReader zip(path);
        QCOMPARE(zip.read("klein.xml").size(), 1000);
        // The member holds 3 MiB (3 << 20 = 3,145,728 bytes): a limit of 4 MiB lets it through
        // whole, and the limit of 2 MiB below must end in an error and not in a shortened result.
        QCOMPARE(zip.read("gross.xml", 4 << 20).size(), 3 << 20);
        try {
            zip.read("gross.xml", 2 << 20);
            QFAIL("read beyond the limit");
        } catch (const AppError& e) {
            QVERIFY2(e.message().contains("zu groß"), qPrintable(e.message()));
        }
    }

    // An archive that claims 2 GB for a member of a few bytes: refused, nothing allocated.
    void zipSizeClaimsAreNotTrusted() {
        QTemporaryDir dir;
        const QString path = dir.filePath("luege.zip");
        writeZip(path, {{"sheet.xml", QByteArray("<x/>")}});
        QByteArray bytes = fileBytes(path);
        // The central directory's uncompressed size of the one member.
        const qsizetype central = bytes.indexOf(QByteArray("PK\x01\x02", 4));
        QVERIFY(central > 0);
        const char claim[4] = {'\x00', '\x00', '\x00', '\x80'};
        // The size field lies 24 bytes into the directory entry, little-endian: 00 00 00 80 reads
        // as 0x80000000, or 2,147,483,648. The length of 4 is given because the array contains
        // zero bytes, and replacing four bytes with four leaves all other offsets valid.
        bytes.replace(central + 24, 4, QByteArray(claim, 4));
        writeBytes(path, bytes);
        const ZipReader zip(path);
        QVERIFY_THROWS_EXCEPTION(AppError, zip.read("sheet.xml"));
    }

    void listFilesHaveALimit() {
        QTemporaryDir dir;
        const QString path = dir.filePath("gross.txt");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One byte over is the smallest size that must be refused, so an error of one in the
        // comparison would show here.
        QVERIFY(file.resize(kMaxListFileBytes + 1)); // sparse: no disk used
        file.close();
        try {
            readWholeFile(path, kMaxListFileBytes);
            QFAIL("read");
        } catch (const AppError& e) {
            QVERIFY2(e.message().startsWith("Die Datei „" + path + "“ ist zu groß"),
                     qPrintable(e.message()));
        }
    }
};

// The class is declared in a .cpp file, so the moc output has to be included here by hand, after
// the class it describes; without it the members declared by Q_OBJECT would have no definition.
TALFIX_TEST_MAIN(TestPlatform)
#include "test_platform.moc"
