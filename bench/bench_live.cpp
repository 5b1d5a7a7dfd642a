// The live results with 1 000 participants: building them after a change
// (in the window's thread) and answering /results.json (in the server's).
#include "live/LivePage.h"
#include "live/LiveServer.h"
#include "platform/StringTable.h"
#include "protocol/Race.h"
#include "protocol/Standings.h"

#include <QCoreApplication>
#include <QTcpSocket>
#include <benchmark/benchmark.h>

namespace {

// Measures the live results at three points: taking the rows out of the race, turning rows into
// standings, JSON and page, and fetching the JSON over a real socket. The first two work on their
// own data within the benchmark's thread. The third needs the server that main starts, publishes
// to and stores in `server` before any benchmark runs.
constexpr int kParticipants = 1000;

// Row 0 is the header, the participants follow. The remainders spread them over eight classes, K0
// to K7, and vary the run times (40 to 58 and 41 to 57 before the comma), so ranking has real work
// to do. Total time and place stay empty.
void fillProtocol(StringTable& t) {
    t.setRow(0, {"StNr.", "Name, Vorname", "Klasse", "Verein", "Vorlauf", "Lauf1", "Lauf2",
                 "Ges.-Zeit", "Platz"});
    QList<QStringList> rows;
    for (int i = 1; i <= kParticipants; ++i)
        rows << QStringList{QString::number(i),
                            QStringLiteral("Müller & Söhne %1").arg(i),
                            QStringLiteral("K%1").arg(i % 8),
                            "SC Öhringen",
                            "00.50,00",
                            QStringLiteral("00.%1,12").arg(40 + i % 19),
                            QStringLiteral("00.%1,88").arg(41 + i % 17),
                            "",
                            ""};
    t.setDataRows(rows);
}

// Not owned: points to main's local server, which outlives the benchmarks.
LiveServer* server = nullptr;

// What a change costs: the window copies the rows; the server's thread ranks
// them and builds the JSON and the page.
void copyRows(benchmark::State& state) {
    StringTable t(9, 1);
    fillProtocol(t);
    Race race;
    // Filling the race stays outside the loop and is not timed.
    race.apply(RaceEvents::NewProtocol{NewProtocolKind::Opened,
                                       QString(),
                                       protocolHeader(),
                                       protocolRows(t.dataRows(1, t.rows() - 1)),
                                       {},
                                       QString()});
    for (auto _ : state) {
        QList<ProtocolRow> rows = race.rows();
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(copyRows)->Unit(benchmark::kMicrosecond);

void buildResults(benchmark::State& state) {
    StringTable t(9, 1);
    fillProtocol(t);
    const QList<ProtocolRow> rows = protocolRows(t.dataRows(1, t.rows() - 1));
    for (auto _ : state) {
        const Standings r = standingsOf(rows, QStringLiteral("Kistenrennen"), false, "00.45,12");
        // This `resultsJson` takes standings and comes from the headers; the benchmark of that
        // name is declared only further down.
        benchmark::DoNotOptimize(withVersion(resultsJson(r), 1));
        benchmark::DoNotOptimize(resultsPage(r, 1));
    }
}
BENCHMARK(buildResults)->Unit(benchmark::kMillisecond);

// One keep-alive connection per client thread, requests one after another.
void resultsJson(benchmark::State& state) {
    // The function runs once in each benchmark thread, so every thread has a socket of its own.
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), server->port());
    if (!socket.waitForConnected(3000)) {
        state.SkipWithError("no connection");
        return;
    }
    // HTTP/1.1 keeps the connection open unless told otherwise, so the loop can reuse it.
    const QByteArray request = "GET /results.json HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    qint64 bytes = 0;
    for (auto _ : state) {
        socket.write(request);
        QByteArray answer;
        qsizetype headEnd = -1;
        qint64 length = -1;
        // An answer may arrive in pieces. It is complete at head + 4 bytes of blank line + body:
        // with the head ending at 120 and a length of 50 000, that is 50 124 bytes.
        while (length < 0 || answer.size() < headEnd + 4 + length) {
            // The 3 seconds apply to each wait, not to the whole answer.
            if (!socket.waitForReadyRead(3000)) {
                state.SkipWithError("no answer");
                return;
            }
            answer += socket.readAll();
            if (length < 0 && (headEnd = answer.indexOf("\r\n\r\n")) >= 0) {
                // Header names may come in any case, hence toLower; 15 is the length of
                // "content-length:".
                const qsizetype at = answer.toLower().indexOf("content-length:");
                length = answer.mid(at + 15, answer.indexOf("\r\n", at) - at - 15)
                             .trimmed()
                             .toLongLong();
            }
        }
        bytes += answer.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(bytes);
}
// Wall-clock time counts here, since a client spends much of its time waiting for the server.
BENCHMARK(resultsJson)->Threads(1)->Threads(8)->Threads(50)->UseRealTime()->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    StringTable t(9, 1);
    fillProtocol(t);
    LiveServer live;
    // Port 0 asks for any free port; the clients get the actual one from `port()`.
    live.start(0);
    // The closure holds its own rows, so it does not depend on `t`.
    live.publish([rows = protocolRows(t.dataRows(1, t.rows() - 1))] {
        return standingsOf(rows, QStringLiteral("Kistenrennen"), false, "00.45,12");
    });
    server = &live;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
