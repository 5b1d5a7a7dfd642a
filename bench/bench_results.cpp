// What the race hands out, for 1 000 participants in 20 classes: the result
// list and the certificates as PDF (each is to stay under half a second),
// and the scoreboard following one booking (within a frame, 16 ms).
#include "platform/Clock.h"
#include "protocol/Race.h"
#include "protocol/Standings.h"
#include "results/CertificatesPdf.h"
#include "results/ResultListPdf.h"
#include "results/Scoreboard.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QList<ProtocolRow> protocol(int participants) {
    QList<QStringList> rows;
    for (int i = 1; i <= participants; ++i)
        rows << QStringList{
            QString::number(i),
            QStringLiteral("Müller-Lüdenscheidt %1").arg(i),
            QStringLiteral("K%1").arg(i % 20),
            QStringLiteral("SC Öhringen"),
            QString(),
            QStringLiteral("00.%1,%2").arg(30 + i % 29).arg(i % 100, 2, 10, QChar('0')),
            i % 50 == 0 ? QStringLiteral("NiZ") : QStringLiteral("00.45,00")};
    return protocolRows(rows);
}

void resultList(benchmark::State& state) {
    QTemporaryDir dir;
    const QList<ProtocolRow> rows = protocol(int(state.range(0)));
    for (auto _ : state) {
        const Standings r = standingsOf(rows, QStringLiteral("Kistenrennen"), false, {});
        writeResultListPdf(dir.filePath("liste.pdf"), r.title, r.classes, QDate::currentDate());
    }
}

void certificates(benchmark::State& state) {
    QTemporaryDir dir;
    const QList<ProtocolRow> rows = protocol(int(state.range(0)));
    for (auto _ : state) {
        const Standings r = standingsOf(rows, QStringLiteral("Kistenrennen"), false, {});
        writeCertificatesPdf(dir.filePath("urkunden.pdf"), r.title,
                             certificateEntries(r.classes, 3), QDate::currentDate());
    }
}

// A finish booked into the race while the board is shown: the race applies
// it and the board has its new texts (painting follows in the same frame).
void scoreboardAfterBooking(benchmark::State& state) {
    SteadyClock clock;
    Race race;
    race.apply(RaceEvents::NewProtocol{NewProtocolKind::Opened,
                                       QString(),
                                       protocolHeader(),
                                       protocol(int(state.range(0))),
                                       {},
                                       QStringLiteral("Rennen")});
    QWidget beside;
    Scoreboard board(race, clock, QString());
    board.toggle(beside);
    int n = 0;
    for (auto _ : state) {
        const QString number = QString::number(n++ % 1000 + 1);
        const RaceTime time = RaceTime::fromHundredths(4000 + n % 900);
        race.apply(RaceEvents::Finish{clock.now(), RunSource::Key, number, Run::Run2, time});
    }
}

} // namespace

BENCHMARK(resultList)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(certificates)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(scoreboardAfterBooking)->Arg(1000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
