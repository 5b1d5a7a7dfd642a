// "Berechnen" and the protocol text file on large fields of participants.
#include "protocol/ProtocolFile.h"
#include "protocol/Ranking.h"
#include "timing/TimeText.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <random>

namespace {

// Participants with random runs, some of them missing, as a race day leaves them.
QList<QStringList> field(int participants) {
    std::mt19937 random(42);
    std::uniform_int_distribution<int> runMs(30'000, 180'000);
    std::uniform_int_distribution<int> percent(0, 99);
    QList<QStringList> rows;
    for (int i = 0; i < participants; ++i) {
        const auto run = [&] { return percent(random) < 8 ? QString() : timeText(runMs(random)); };
        rows << QStringList{QString::number(i + 1),
                            QStringLiteral("Teilnehmer %1").arg(i + 1),
                            QStringLiteral("K%1").arg(i % 5),
                            QStringLiteral("Verein %1").arg(i % 40),
                            run(),
                            run(),
                            run(),
                            QString(),
                            QString()};
    }
    return rows;
}

void berechnen(benchmark::State& state) {
    const int n = int(state.range(0));
    const QList<ProtocolRow> rows = protocolRows(field(n));
    for (auto _ : state) {
        state.PauseTiming();
        QList<ProtocolRow> t = rows;
        state.ResumeTiming();
        computePlaces(t, n);
    }
}
BENCHMARK(berechnen)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void saveAndOpen(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("protokoll.txt"));
    const QList<QStringList> t = QList<QStringList>{protocolHeader()} + field(int(state.range(0)));
    for (auto _ : state) {
        saveProtocolText(path, t);
        benchmark::DoNotOptimize(protocolRows(readProtocolText(path, protocolHeader())));
    }
}
BENCHMARK(saveAndOpen)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
