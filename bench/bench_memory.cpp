// The program's memory for the protocol: the window's resident memory idle,
// then with a protocol of many rows opened from its file, and the
// difference per row.
//   build/bench/talfix_bench_memory [rows]
#include "app/MainWindow.h"
#include "platform/Clock.h"
#include "platform/SettingsLocation.h"
#include "protocol/ProtocolFile.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <malloc.h>

namespace {

// Takes the VmRSS line that Linux gives in kB, drops its six-character label and keeps the number
// before the unit: "VmRSS: 20480 kB" becomes 20.0. Without such a line the result is 0.
double residentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

// Runs a real event loop for 1.5 s, so that painting and timers still pending after a step are
// done before memory is read. The loop ends only through the timer.
void settle() {
    QEventLoop loop;
    QTimer::singleShot(1500, &loop, &QEventLoop::quit);
    loop.exec();
    malloc_trim(0); // what the heap has given back counts as given back
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    // Set before the application and window exist, so that settings and data land in the temporary
    // directory. It is declared first and therefore removed last, after the window is gone.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath("data")));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Talfix"));
    const int n = argc > 1 ? atoi(argv[1]) : 100000;
    {
        // The block ends the QSettings object, which writes its value out before the window is
        // built.
        QSettings s = programSettings();
        s.setValue(QStringLiteral("COM"), -1);
    }
    SteadyClock clock;
    MainWindow w(clock);
    w.show();
    // Written as a protocol file and opened as "Öffnen" opens one.
    {
        // The block frees these texts before settle() trims the heap, so they don't count towards
        // the idle figure. Row 5 gets the time "00.35,05": 30 + 5 % 29, then 5 % 97 padded to two
        // digits.
        QList<QStringList> texts{protocolHeader()};
        for (int i = 1; i <= n; ++i)
            texts << QStringList{
                QString::number(i),
                QStringLiteral("Müller-Lüdenscheidt, Anna %1").arg(i),
                QStringLiteral("K%1").arg(i % 20),
                QStringLiteral("SC Öhringen %1").arg(i % 40),
                QString(),
                QStringLiteral("00.%1,%2").arg(30 + i % 29).arg(i % 97, 2, 10, QChar('0')),
                i % 50 == 0 ? QStringLiteral("NiZ") : QStringLiteral("00.45,00")};
        saveProtocolText(home.filePath(QStringLiteral("race.txt")), texts);
    }
    settle();
    const double idle = residentMb();
    {
        // The lists read here die with the block, so the second reading shows what the program
        // keeps, not what opening needed for a while. Row 0 is the header: mid(1) leaves it out of
        // the rows, first() hands it over separately.
        const QList<QStringList> texts =
            readProtocolText(home.filePath(QStringLiteral("race.txt")), protocolHeader());
        const QList<ProtocolRow> rows = protocolRows(texts.mid(1));
        w.recorder().record(RaceEvents::NewProtocol{NewProtocolKind::Opened, QString(),
                                                    texts.first(), rows, startNumbersOf(rows),
                                                    QStringLiteral("Kistenrennen")});
    }
    settle();
    const double full = residentMb();
    // MB to kB, then per row: a growth of 100 MB over 100000 rows prints 1.02 kB.
    std::printf("idle %.1f MB; with %d rows %.1f MB: %.2f kB per row\n", idle, n, full,
                (full - idle) * 1024 / n);
    return 0;
}
