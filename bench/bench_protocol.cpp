// "Berechnen" and the protocol text file on large fields of participants.
#include "platform/StringTable.h"
#include "protocol/ProtocolFile.h"
#include "protocol/Ranking.h"
#include "timing/TimeText.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <random>

namespace {

// Participants with random runs, some of them missing, as a race day leaves them.
void fillField(StringTable& t, int participants) {
    std::mt19937 random(42);
    std::uniform_int_distribution<int> runMs(30'000, 180'000);
    std::uniform_int_distribution<int> percent(0, 99);
    QList<QStringList> rows;
    for (int i = 0; i < participants; ++i) {
        const auto run = [&] { return percent(random) < 8 ? QString() : timeText(runMs(random)); };
        rows << QStringList{QString::number(i + 1), QStringLiteral("Teilnehmer %1").arg(i + 1),
                            QStringLiteral("K%1").arg(i % 5), QStringLiteral("Verein %1").arg(i % 40),
                            run(), run(), run(), QString(), QString()};
    }
    t.setDataRows(rows);
}

void berechnen(benchmark::State& state) {
    const int n = int(state.range(0));
    StringTable t(9, 1);
    for (auto _ : state) {
        state.PauseTiming();
        fillField(t, n);
        state.ResumeTiming();
        computePlaces(t, n);
    }
}
BENCHMARK(berechnen)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void saveAndOpen(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("protokoll.txt"));
    StringTable t(9, 1);
    fillField(t, int(state.range(0)));
    StringTable back(9, 2);
    for (auto _ : state) {
        saveProtocolText(path, t);
        loadProtocolText(path, back);
    }
}
BENCHMARK(saveAndOpen)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
