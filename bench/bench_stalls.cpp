// The window's event loop while the files of a 10 000-row race are made:
// the longest gap between two ticks of a 1 ms timer, as the operator would
// feel it (keys, clock display). Each file once through the window, as the
// menu makes it, and once made in the window's own thread, the way it was
// before the work went to a thread of its own: the yardstick.
//   build/bench/talfix_bench_stalls [rows]
#include "app/LongWork.h"
#include "app/MainWindow.h"
#include "office/ExcelWorkbook.h"
#include "office/WordDocument.h"
#include "platform/Clock.h"
#include "platform/SettingsLocation.h"
#include "protocol/Printing.h"
#include "protocol/Standings.h"
#include "results/CertificatesPdf.h"
#include "results/ResultListPdf.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPrinter>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <functional>

namespace {

// Gives the same rows on each run, so that runs can be compared. Row 123 is in class K3 with the
// times "00.53,23", "00.37,26" and "00.45,00"; every fiftieth row has "NiZ" as its last entry
// instead.
QList<QStringList> field(int n) {
    QList<QStringList> rows;
    for (int i = 1; i <= n; ++i)
        rows << QStringList{
            QString::number(i),
            QStringLiteral("Müller-Lüdenscheidt, Anna %1").arg(i),
            QStringLiteral("K%1").arg(i % 20),
            QStringLiteral("SC Öhringen %1").arg(i % 40),
            QStringLiteral("00.5%1,%2").arg(i % 10).arg(i % 100, 2, 10, QChar('0')),
            QStringLiteral("00.%1,%2").arg(30 + i % 29).arg(i % 97, 2, 10, QChar('0')),
            i % 50 == 0 ? QStringLiteral("NiZ") : QStringLiteral("00.45,00")};
    return rows;
}

// The longest gap between ticks while `busy` holds, after `begin`.
struct Stall {
    // totalMs runs from just before the timer's start to the end of the work, so it also holds the
    // one round of events before `begin`.
    qint64 longestMs = 0, totalMs = 0;
};

// Serves both kinds of work. If `begin` only starts the work, the loop below keeps events going
// until `busy` turns false and the ticks show the gaps. If `begin` does all the work itself, no
// tick can fire meanwhile and its whole duration becomes the gap: 800 ms of work reads as a stall
// of about 800 ms.
Stall measure(const std::function<void()>& begin, const std::function<bool()>& busy) {
    QElapsedTimer since;
    qint64 last = 0, longest = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    // The lambda holds references to the locals above; `tick` is declared after them and so is
    // destroyed first, taking the connection with it.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = since.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    // Settled first: nothing left over from the last case.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    since.start();
    tick.start();
    QCoreApplication::processEvents();
    // The gap is counted from here, right before `begin`, not from the last tick.
    last = since.elapsed();
    begin();
    // Taken by hand, since a blocked loop delivers no tick. Should events be handled inside
    // `begin`, a tick has moved `last` on and only the remainder counts here.
    longest = std::max(longest, since.elapsed() - last);
    last = since.elapsed();
    while (busy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    // The stretch from the last tick to the end of the work, which no further tick would measure.
    longest = std::max(longest, since.elapsed() - last);
    return {longest, since.elapsed()};
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    // Set before QApplication and the window, so that settings, data and the Documents folder lie
    // in the temporary directory.
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath("data")));
    // An opener that opens nothing: the files are made, not shown.
    {
        // The block closes the file, which has to be written out and executable before anything
        // starts it.
        QFile opener(home.filePath("xdg-open"));
        opener.open(QIODevice::WriteOnly);
        opener.write("#!/bin/sh\nexit 0\n");
        opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    // Replaces the whole search path, so that the opener above is the one found. The script needs
    // no path itself: its shell is named in full and exit is built in.
    qputenv("PATH", QFile::encodeName(home.path()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Line by line even into a pipe, so that each case shows as soon as it is measured.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Talfix"));
    const int n = argc > 1 ? atoi(argv[1]) : 10000;
    {
        // Written out at the end of the block, before the window is built.
        QSettings s = programSettings();
        s.setValue(QStringLiteral("COM"), -1);
    }
    SteadyClock clock;
    MainWindow w(clock);
    w.show();
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const QList<QStringList> rows = field(n);
    QStringList numbers;
    for (const QStringList& r : rows)
        numbers << r.first();
    w.recorder().record(RaceEvents::NewProtocol{NewProtocolKind::StartersTakenOver, QString(),
                                                protocolHeader(), protocolRows(rows), numbers,
                                                QStringLiteral("Kistenrennen")});
    // Found by its object name, which has to match the window's: working() and the LongWork below
    // use this pointer.
    auto* bar = w.findChild<QProgressBar*>(QStringLiteral("workProgress"));
    // sendEvent returns only once the key is handled, so whatever the window does in its own
    // thread at the key press falls inside `begin`.
    const auto key = [&w](int k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::ControlModifier);
        QCoreApplication::sendEvent(w.windowHandle(), &press);
    };
    // measure() asks this right after the key, so the bar has to be visible by then, or the case
    // counts as finished at once.
    const auto working = [bar] { return bar->isVisible(); };
    const QString folder = home.filePath("Documents/Talfix");
    // Taken from the race after recording, so that the direct cases work on the content the window
    // holds. The lambdas below refer to these, which therefore have to outlive the cases.
    const QList<QStringList> texts = w.race().texts();
    const QList<ProtocolRow> race = w.race().rows();
    const QString title = w.race().title();

    std::printf("%d rows: longest stall of the window's event loop (ms), and the whole work (ms)\n",
                n);
    std::printf("%-16s %20s %26s\n", "", "through the window", "in the window's thread");
    struct Case {
        const char* name;
        int key;
        // Writes straight into the temporary directory, not into `folder`, which keeps these files
        // out of the count at the end.
        std::function<void()> inline_;
    };
    const QList<Case> cases{
        {"result list", Qt::Key_L,
         [&] {
             const Standings s = standingsOf(race, title, false, {});
             writeResultListPdf(home.filePath("l.pdf"), title, s.classes, QDate::currentDate());
         }},
        {"certificates", Qt::Key_U,
         [&] {
             const Standings s = standingsOf(race, title, false, {});
             writeCertificatesPdf(home.filePath("u.pdf"), title, certificateEntries(s.classes, 3),
                                  QDate::currentDate());
         }},
        {"Word", Qt::Key_W,
         [&] {
             writeWordDocument(home.filePath("p.docx"), title, texts, QDateTime::currentDateTime());
         }},
        {"Excel", Qt::Key_X, [&] { writeExcelWorkbook(home.filePath("p.xlsx"), title, texts); }},
    };
    for (const Case& c : cases) {
        // Returns only when the bar is hidden again, so the direct run that follows doesn't
        // compete with the window's work.
        const Stall through = measure([&] { key(c.key); }, working);
        // Nothing is left to wait for once the call returns, hence a `busy` that is false from the
        // start.
        const Stall inThread = measure(c.inline_, [] { return false; });
        std::printf("%-16s %12lld of %5lld %18lld of %5lld\n", c.name, through.longestMs,
                    through.totalMs, inThread.longestMs, inThread.totalMs);
    }
    // Printing: its dialog aside, the same work as the menu gives it.
    LongWork work(bar, nullptr);
    // The printer is created and destroyed inside the lambda, in whichever thread runs it. `texts`
    // and `home` are held by reference, which holds good because measure() waits until the work is
    // no longer busy.
    const auto print = [&](const Progress& progress) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(home.filePath("druck.pdf"));
        printGrid(printer, texts, {34, 142, 104, 142, 70, 70, 70, 70, 70},
                  QStringLiteral("Zeitenprotokoll"), QPageLayout::Landscape, progress);
        return QString();
    };
    // Here the LongWork itself is asked whether it is done, not the bar's visibility.
    const Stall through =
        measure([&] { work.run(QStringLiteral("Drucken"), print); }, [&] { return work.busy(); });
    // The same lambda called directly, with an empty Progress.
    const Stall inThread = measure([&] { print({}); }, [] { return false; });
    std::printf("%-16s %12lld of %5lld %18lld of %5lld\n", "printing", through.longestMs,
                through.totalMs, inThread.longestMs, inThread.totalMs);
    // Counts what the window's menu cases left in `folder`; the direct cases and both printing
    // runs write elsewhere.
    std::printf("files made: %lld\n", qint64(QDir(folder).entryList(QDir::Files).size()));
    return 0;
}
