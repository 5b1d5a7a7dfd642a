// "Berechnen" and the protocol text file on large fields of participants;
// the look at the last race journal that every start of the program takes.
#include "journal/JournalLine.h"
#include "journal/JournalReplay.h"
#include "journal/RaceJournal.h"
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
        t.detach(); // as the race's own rows, which it holds alone
        state.ResumeTiming();
        computePlaces(t, n);
    }
}
BENCHMARK(berechnen)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The yardstick for "Berechnen": the same rows (copied, as it gets them)
// put in order of their first run by a plain std::sort.
void plainSort(benchmark::State& state) {
    const QList<ProtocolRow> rows = protocolRows(field(int(state.range(0))));
    for (auto _ : state) {
        state.PauseTiming();
        QList<ProtocolRow> t = rows;
        t.detach();
        state.ResumeTiming();
        std::sort(t.begin(), t.end(), [](const ProtocolRow& a, const ProtocolRow& b) {
            return a.run1.hundredths().value_or(0) < b.run1.hundredths().value_or(0);
        });
        benchmark::DoNotOptimize(t.data());
    }
}
BENCHMARK(plainSort)->Arg(100000)->Unit(benchmark::kMillisecond);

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

// A journal of a long day (a million events after its protocol), ended
// normally: whether to offer it again is read from its end.
void journalAtStart(benchmark::State& state) {
    QTemporaryDir dir;
    const ProtocolState start{{{"StNr."}}, {}, QString(), {}, false};
    QByteArray text;
    const QDateTime now = QDateTime::currentDateTime();
    for (const JournalLine& line : protocolLines(QStringLiteral("x"), start, now, 0))
        text += journalLineText(line).toUtf8() + '\n';
    const QByteArray event =
        journalLineText({now, 1, QStringLiteral("Zelle"), {"1", "4", "", "00.40,00"}}).toUtf8() +
        '\n';
    for (int i = 0; i < state.range(0); ++i)
        text += event;
    text += journalLineText({now, 2, QStringLiteral("Programm beendet"), {}}).toUtf8() + '\n';
    QFile file(dir.filePath(QStringLiteral("Journal 2026-05-01 10-00-00.000.txt")));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        state.SkipWithError("cannot write the journal");
    file.close();
    for (auto _ : state)
        benchmark::DoNotOptimize(RaceJournal::unfinished(dir.path()));
}
BENCHMARK(journalAtStart)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
