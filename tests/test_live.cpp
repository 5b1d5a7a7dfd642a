#include "HttpGet.h"
#include "TestSupport.h"
#include "TiedRace.h"
#include "formats/Gzip.h"
#include "live/HttpServer.h"
#include "live/LivePage.h"
#include "live/LiveServer.h"
#include "live/LocalAddress.h"
#include "live/RequestHead.h"
#include "platform/AppError.h"
#include "platform/StringTable.h"
#include "protocol/Standings.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QThread>

namespace {

const QStringList kHeader{"StNr.", "Name, Vorname", "Klasse",    "Verein", "Vorlauf",
                          "Lauf1", "Lauf2",         "Ges.-Zeit", "Platz"};

// A protocol as the grid holds it after a few runs, before "Berechnen".
void fill(StringTable& t) {
    // Row 0 is the header and the data follow from row 1, so Dora, the fourth starter, is also in
    // row 4. The serving test relies on that when it changes her times.
    t.setRow(0, kHeader);
    t.setDataRows({
        {"1", "Anna", "A", "SC", "00.50,00", "00.45,00", "00.46,00"}, // 01.31,00
        {"2", "Ben", "B", "RV", "00.40,00", "00.44,00", "00.47,00"},  // 01.31,00: tie
        {"3", "Cleo", "A", "SC", "00.30,00", "", "00.40,00"},         // pre-run stands in: 01.10,00
        {"4", "Dora", "B", "", "", "00.50,00", "00.50,00"},           // 01.40,00
        {"5", "Emil", "A", "", "kaputt", "", ""},                     // no time to read
        {"Zeile", "", "", "", "", "00.33,00", ""},                    // a time nobody has yet
        {},                                                           // the entry row
    });
}

// Leaves out the header. The row without a starter and the empty entry row are passed on, and the
// ranking has to drop them.
QList<ProtocolRow> rowsOf(const StringTable& t) {
    return protocolRows(t.dataRows(1, t.rows() - 1));
}

// Takes one field of each entry by a pointer to member, so that order, places and totals each
// compare as a plain list.
QStringList column(const QList<Standing>& entries, QString Standing::*field) {
    QStringList out;
    for (const Standing& e : entries)
        out << e.*field;
    return out;
}

// The web server with small limits, answering every request with its path.
struct OkServer {
    // The server and its handler live as long as this object, so a test's server ends with the
    // test function.
    HttpServer server;
    explicit OkServer(const HttpLimits& limits)
        : server(
              [](const HttpRequest& request) {
                  return std::make_shared<const PreparedResponse>(200, "text/plain",
                                                                  "ok " + request.path);
              },
              limits) {
        // listen() reports failure as a text and success as an empty one. A QVERIFY here would
        // leave only the constructor and let the test go on without a server, hence qFatal.
        const QString error = server.listen(0);
        if (!error.isEmpty())
            qFatal("%s", qPrintable(error));
    }
    quint16 port() const { return server.port(); }
};

std::unique_ptr<QTcpSocket> connected(quint16 port) {
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QStringLiteral("127.0.0.1"), port);
    socket->waitForConnected(3000);
    return socket;
}

// All the socket gets until the server closes it (or 3 s pass).
QByteArray readToClose(QTcpSocket& socket) {
    // The last readAll() fetches what arrived together with the close, when the loop has already
    // ended. If the server never closes, the loop gives up after 3 s, and the caller's check of
    // the socket state shows it.
    QByteArray all;
    QElapsedTimer waited;
    waited.start();
    while (socket.state() == QAbstractSocket::ConnectedState && waited.elapsed() < 3000)
        if (socket.waitForReadyRead(100))
            all += socket.readAll();
    return all + socket.readAll();
}

// The places of a ranking in the live results' JSON, as gridPlaces() writes them.
QString jsonPlaces(const QJsonArray& entries) {
    QStringList places;
    for (const QJsonValue& e : entries)
        places << e["startNumber"].toString() + ":" + e["place"].toString();
    places.sort();
    return places.join(' ');
}

// The live results once the race's newest change is in them: the title
// typed into the window as `mark`, shown on the page.
QJsonObject liveResultsWith(MainWindow& w, quint16 port, const QString& mark) {
    auto* title = part<QLineEdit>(w, "Edit1");
    title->setText(mark);
    emit title->editingFinished();
    QJsonObject json;
    if (!QTest::qWaitFor([&] {
            json = QJsonDocument::fromJson(httpGet(port, "/results.json").body).object();
            return json["title"].toString() == mark;
        }))
        qWarning("the live results never showed %s", qPrintable(mark));
    return json;
}

} // namespace

class TestLive : public QObject {
    Q_OBJECT
private slots:
    // Overall and per class by the rules of "Berechnen"; equal totals by row
    // order, or sharing a place when so set; the protocol stays as it was.
    void ranking_data() {
        // Anna and Ben tie at 01.31,00 behind Cleo. By row order they get 2 and 3; sharing, both
        // get 2, and Dora stays fourth because place 3 is skipped. Emil has no total and gets no
        // place.
        QTest::addColumn<TieRule>("ties");
        QTest::addColumn<QStringList>("places");
        QTest::newRow("row order") << TieRule::RowOrder << QStringList({"1", "2", "3", "4", ""});
        QTest::newRow("gleicher Platz")
            << TieRule::SharedPlace << QStringList({"1", "2", "2", "4", ""});
    }
    void ranking() {
        QFETCH(TieRule, ties);
        QFETCH(QStringList, places);
        StringTable t(9, 1);
        fill(t);
        // A copy to compare with after the ranking, which must not write totals or places back
        // into the table.
        const QList<QStringList> before = t.dataRows(1, t.rows() - 1);
        const Standings r = standingsOf(rowsOf(t), "Kistenrennen", true, "00.12,34", ties);
        QCOMPARE(t.dataRows(1, t.rows() - 1), before);
        // Five of the seven rows: the time under "Zeile" and the empty row belong to nobody. Emil
        // is listed last, although his only entry cannot be read as a time.
        QCOMPARE(column(r.overall, &Standing::startNumber), QStringList({"3", "1", "2", "4", "5"}));
        QCOMPARE(column(r.overall, &Standing::place), places);
        QCOMPARE(column(r.overall, &Standing::total),
                 QStringList({"01.10,00", "01.31,00", "01.31,00", "01.40,00", ""}));
        QCOMPARE(r.classes.size(), 2);
        QCOMPARE(r.classes[0].name, QString("A"));
        QCOMPARE(column(r.classes[0].entries, &Standing::startNumber),
                 QStringList({"3", "1", "5"}));
        // Places start again at 1 in each class. Anna is second in class A although her overall
        // place depends on the rule for ties.
        QCOMPARE(column(r.classes[0].entries, &Standing::place), QStringList({"1", "2", ""}));
        QCOMPARE(column(r.classes[1].entries, &Standing::place), QStringList({"1", "2"}));
        QVERIFY(r.running);
        QCOMPARE(r.lastTime, QString("00.12,34"));
    }

    // The live page, its JSON and its result list place a tie for third as
    // the last "Berechnen" did, whatever "Gleichstand" was set to since;
    // before the first, as it was stored when the program started.
    void tiesFollowTheLastCompute_data() {
        QTest::addColumn<TieRule>("stored");
        QTest::newRow("row order stored") << TieRule::RowOrder;
        QTest::newRow("gleicher Platz stored") << TieRule::SharedPlace;
    }
    void tiesFollowTheLastCompute() {
        QFETCH(TieRule, stored);
        const quint16 port = freeServerPort();
        ManualClock clock;
        auto w = openMainWindow(
            clock, {{"LivePort", port}, {"Gleichstand", stored == TieRule::SharedPlace ? 1 : 0}});
        timeTieForThird(*w, clock);
        const QRegularExpression row("<tr><td>(\\d*)</td><td>(\\d+)</td>");
        int changes = 0;
        const auto shownBy = [&](TieRule ties) {
            const QJsonObject json = liveResultsWith(*w, port, QString("Stand %1").arg(++changes));
            QCOMPARE(jsonPlaces(json["overall"].toArray()), placesBy(ties));
            const QJsonArray classes = json["classes"].toArray();
            QCOMPARE(classes.size(), 1);
            QCOMPARE(jsonPlaces(classes[0]["entries"].toArray()), placesBy(ties));
            QCOMPARE(placesIn(QString::fromUtf8(httpGet(port, "/ergebnisliste").body), row),
                     placesBy(ties));
            const QString page = QString::fromUtf8(httpGet(port, "/").body);
            QCOMPARE(placesIn(page.section("<h2>Klasse A</h2>", 0, 0), row), placesBy(ties));
            QCOMPARE(placesIn(page.section("<h2>Klasse A</h2>", 1), row), placesBy(ties));
        };
        shownBy(stored); // not computed yet
        if (QTest::currentTestFailed())
            return;
        throughBothRules(*w, stored, shownBy);
    }

    // Marked rows follow the placed ones without place, the mark as total, by
    // mark and start number; classes come in the order the protocol names them.
    void marksAndClassOrder() {
        // Dora has 01.00,00, Anna and Finn 01.20,00 each. Emil has one valid time, but "Disq." in
        // his other run takes away his total.
        const QList<ProtocolRow> rows = protocolRows({
            {"1", "Anna", "B", "", "", "00.40,00", "00.40,00"},
            {"2", "Ben", "A", "", "", "NiZ", ""},
            {"3", "Cleo", "B", "", "", "DNS", ""},
            {"4", "Dora", "A", "", "", "00.30,00", "00.30,00"},
            {"5", "Emil", "", "", "", "00.30,00", "Disq."},
            {"6", "Finn", "B", "", "", "00.40,00", "00.40,00"},
        });
        const Standings r = standingsOf(rows, "Kistenrennen", false, "", TieRule::SharedPlace);
        QCOMPARE(column(r.overall, &Standing::startNumber),
                 QStringList({"4", "1", "6", "5", "2", "3"}));
        QCOMPARE(column(r.overall, &Standing::place), QStringList({"1", "2", "2", "", "", ""}));
        // "DNS" in the protocol comes out as "NaS". The marks are listed as Disq., NiZ, NaS, which
        // puts number 5 before numbers 2 and 3.
        QCOMPARE(column(r.overall, &Standing::total).mid(3), QStringList({"Disq.", "NiZ", "NaS"}));
        QStringList classes;
        for (const ClassStandings& c : r.classes)
            classes << c.name + ":" + column(c.entries, &Standing::startNumber).join(",") + ":" +
                           column(c.entries, &Standing::place).join(",");
        // Each text is class, start numbers and places. B comes first because Anna's row is the
        // first to name a class. "1,1," ends in a comma, as Cleo has an empty place, and ":5:" is
        // the group of those without a class.
        QCOMPARE(classes, QStringList({"B:1,6,3:1,1,", "A:4,2:1,", ":5:"}));
    }

    // Texts from the protocol are texts on the page and in the JSON, never markup.
    // A total with a timed run missing is marked and explained on the page
    // and in the JSON (the phone hides the pre-run that may stand in); one of
    // both runs, or a mark without place, is not.
    void filledTotalsExplained_data() {
        QTest::addColumn<QStringList>("runs"); // Vorlauf, Lauf1, Lauf2
        QTest::addColumn<bool>("filled");
        QTest::newRow("both runs") << QStringList{"00.50,00", "00.45,12", "00.46,88"} << false;
        QTest::newRow("pre-run for Lauf1") << QStringList{"00.31,11", "", "00.41,00"} << true;
        QTest::newRow("12.60,99 for Lauf2") << QStringList{"", "00.41,11", ""} << true;
        QTest::newRow("marked") << QStringList{"", "NiZ", ""} << false;
    }
    void filledTotalsExplained() {
        QFETCH(QStringList, runs);
        QFETCH(bool, filled);
        const Standings r = standingsOf(protocolRows({QStringList{"7", "Anna", "A", ""} + runs}),
                                        "Rennen", false, "");
        const QJsonObject entry = QJsonDocument::fromJson(resultsJson(r))
                                      .object()["overall"]
                                      .toArray()
                                      .first()
                                      .toObject();
        QCOMPARE(entry["filled"].toBool(), filled);
        const QString page = QString::fromUtf8(resultsPage(r, 1));
        QCOMPARE(page.count("<td class=\"filled\">" + r.overall.first().total + "</td>"),
                 filled ? 2 : 0); // overall and the class
        QCOMPARE(page.count("<p class=\"note\">* Ges.-Zeit mit Ersatz für einen fehlenden Lauf: "
                            "der Vorlauf, sonst 12.60,99.</p>"),
                 filled ? 2 : 0);
    }

    // Texts from the protocol are texts on the page and in the JSON, never markup.
    void escaping() {
        StringTable t(9, 1);
        t.setRow(0, kHeader);
        t.setDataRows({{"7", "<script>alert(\"x\")</script>", "A&B", "O'Brien \\ Co", "00.40,00",
                        "00.41,00", "00.42,00"}});
        // The title carries markup as well, since it reaches the page by another way than the
        // cells.
        const Standings r = standingsOf(rowsOf(t), "<b>Rennen</b>", false, "00.41,00");
        const QByteArray page = resultsPage(r, 3);
        QVERIFY(!page.contains("<script>alert"));
        QVERIFY(!page.contains("<b>Rennen"));
        QVERIFY(page.contains("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;"));
        QVERIFY(page.contains("<td>A&amp;B</td>"));
        QVERIFY(page.contains("data-version=\"3\""));
        const QByteArray list = resultListPage(r); // /ergebnisliste
        QVERIFY(!list.contains("<script>alert") && !list.contains("<b>Rennen"));
        QVERIFY(list.contains("<h2>Klasse A&amp;B</h2>"));
        QVERIFY(list.contains("<td>&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;</td>"));

        // The version is put into finished JSON. Parsing the result shows that it is still valid,
        // with the quotes and the backslash of the texts inside.
        const QJsonObject json = QJsonDocument::fromJson(withVersion(resultsJson(r), 3)).object();
        QCOMPARE(json["title"].toString(), QString("<b>Rennen</b>"));
        const QJsonObject first = json["overall"].toArray().first().toObject();
        // JSON keeps the text as it was typed. HTML escapes here would show up as visible
        // characters for the reader.
        QCOMPARE(first["name"].toString(), QString("<script>alert(\"x\")</script>"));
        QCOMPARE(first["club"].toString(), QString("O'Brien \\ Co"));
        QCOMPARE(first["total"].toString(), QString("01.23,00"));
        QCOMPARE(json["classes"].toArray().first().toObject()["heading"].toString(),
                 QString("Klasse A&B"));
        QCOMPARE(json["clock"].toString(), QString("Letzte Zeit: 00.41,00"));
        // The version is a string in the JSON, so the helper in serving() reads it with toString()
        // before toInt().
        QCOMPARE(json["version"].toString(), QString("3"));
    }

    // What the server hands out, and that a change reaches it.
    void serving() {
        LiveServer server;
        server.start(0);
        QVERIFY(server.isRunning());
        const quint16 port = server.port();
        StringTable t(9, 1);
        fill(t);
        const auto version = [port] {
            return QJsonDocument::fromJson(httpGet(port, "/results.json").body)
                .object()["version"]
                .toString()
                .toInt();
        };
        // What is handed over is a function, not the finished standings. It holds its own copy of
        // the rows, so later changes to the table cannot reach a result still being computed.
        const auto publish = [&] {
            server.publish([rows = rowsOf(t)] {
                return standingsOf(rows, "Kistenrennen", false, "00.00,00");
            });
        };
        // The version before anything is published. The checks count from here and do not assume a
        // first number.
        const int empty = version();
        publish();
        // Publishing takes effect a little later, so the test waits for the version to rise.
        QTRY_COMPARE(version(), empty + 1);

        const HttpAnswer page = httpGet(port, "/");
        QCOMPARE(page.status, 200);
        QVERIFY(page.head.contains("text/html; charset=utf-8"));
        QVERIFY(page.head.contains("Content-Security-Policy: default-src 'self'"));
        QVERIFY(page.body.contains("<h2>Gesamtwertung</h2>"));
        QVERIFY(page.body.contains("<h2>Klasse B</h2>"));
        QVERIFY(page.body.contains("<td>Cleo</td>"));
        // Its files beside it, named relative: the same page works from another host's folder.
        QVERIFY(page.body.contains("<script src=\"live.js\" defer>"));
        QVERIFY(page.body.contains("href=\"live.css\""));
        // A size above 100 bytes rules out an answer with status 200 but hardly any content.
        for (const QByteArray& path : {QByteArray("/live.js"), QByteArray("/live.css")}) {
            const HttpAnswer asset = httpGet(port, path);
            QCOMPARE(asset.status, 200);
            QVERIFY(asset.body.size() > 100);
        }

        publish(); // nothing changed: the version stays
        // Column 5, row 4 is Dora's Lauf1. With 20 s in both runs she has 00.40,00 and passes
        // Cleo's 01.10,00.
        t.setCell(5, 4, "00.20,00");
        t.setCell(6, 4, "00.20,00");
        publish();
        // Two more than at the start and not three, although publish() was called three times.
        QTRY_COMPARE(version(), empty + 2);
        const QJsonObject json =
            QJsonDocument::fromJson(httpGet(port, "/results.json").body).object();
        QCOMPARE(json["overall"].toArray().first().toObject()["startNumber"].toString(),
                 QString("4"));

        // The version the client has: "not modified", nothing sent.
        const HttpAnswer again =
            httpRequest(port, "GET", "/results.json",
                        "If-None-Match: \"" + QByteArray::number(empty + 2) + "\"");
        // The version in quotes serves as the entity tag. An outdated tag, as in the request
        // below, gets the full answer again.
        QCOMPARE(again.status, 304);
        QVERIFY(again.body.isEmpty());
        QCOMPARE(httpRequest(port, "GET", "/results.json", "If-None-Match: \"1\"").status, 200);

        // Packed for a client that takes gzip, the same bytes once unpacked.
        for (const QByteArray& path : {QByteArray("/results.json"), QByteArray("/")}) {
            const HttpAnswer plain = httpGet(port, path);
            const HttpAnswer packed = httpRequest(port, "GET", path, "Accept-Encoding: gzip, br");
            // A client that does not ask for gzip must get the plain bytes, because it might not
            // be able to unpack them.
            QVERIFY(!plain.head.contains("Content-Encoding"));
            QVERIFY(packed.head.contains("Content-Encoding: gzip"));
            QVERIFY(packed.body.size() < plain.body.size() / 2);
            QCOMPARE(gunzipped(packed.body), plain.body);
        }

        // Dividing by 100 accepts any status from 400 to 499.
        QCOMPARE(httpRequest(port, "POST", "/results.json").status / 100, 4); // read-only
        QCOMPARE(httpGet(port, "/../etc/passwd").status, 404);

        server.stop();
        QVERIFY(!server.isRunning());
        // Status 0 stands for no answer at all: the port is closed.
        QCOMPARE(httpGet(port, "/").status, 0);
    }

    // Whatever a visitor sends, the server holds its limits: connections per
    // address, a connection that sends nothing closed, a head too long refused
    // once (however much more follows), pipelined requests answered in turn.
    void limitsHold() {
        HttpLimits limits;
        limits.perAddress = 3;
        // Short, so that the waits for the server to close idle connections take about a second.
        limits.timeoutSeconds = 1;
        OkServer s(limits);

        std::vector<std::unique_ptr<QTcpSocket>> idle;
        for (int i = 0; i < 5; ++i)
            idle.push_back(connected(s.port()));
        // Five connect and three stay. After the timeout these three go as well, which the next
        // check waits for.
        QTRY_COMPARE(s.server.connectionCount(), 3);
        QTRY_COMPARE_WITH_TIMEOUT(s.server.connectionCount(), 0, 3000); // none sent a request
        idle.clear();

        auto kept = connected(s.port());
        // Both requests go out in one write, so the second is already there while the first is
        // being answered.
        kept->write("GET /a HTTP/1.1\r\nHost: x\r\n\r\nGET /b HTTP/1.1\r\nHost: x\r\n\r\n");
        // Neither request asks for a close, so the reading ends only when the idle limit closes
        // the connection.
        const QByteArray answers = readToClose(*kept); // then closed when idle
        QCOMPARE(answers.count("HTTP/1.1 200 OK"), 2);
        QVERIFY(answers.contains("ok /a") && answers.contains("ok /b"));

        // A head of 20 kB, sent whole and read to the end: one refusal, then the close.
        auto greedy = connected(s.port());
        greedy->write("GET / HTTP/1.1\r\nHost: x\r\nX: " + QByteArray(20'000, 'x') + "\r\n\r\n");
        const QByteArray refused = readToClose(*greedy);
        QVERIFY2(refused.startsWith("HTTP/1.1 431"), refused.left(40).constData());
        // The part of the head beyond the limit must not be taken for new requests and refused
        // again.
        QCOMPARE(refused.count("HTTP/1."), 1);
        QCOMPARE(greedy->state(), QAbstractSocket::UnconnectedState);
        QTRY_COMPARE(s.server.connectionCount(), 0);
    }

    // A read-only server takes nothing that could be read two ways: what it
    // refuses ends the connection, and no request sent behind it is answered.
    void requestsReadOneWayOnly_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        const QByteArray get = "GET / HTTP/1.1\r\nHost: x\r\n";
        QTest::newRow("Content-Length twice")
            << get + "Content-Length: 5\r\nContent-Length: 5\r\n\r\nhallo" << 400;
        QTest::newRow("Content-Length 5, 5") << get + "Content-Length: 5, 5\r\n\r\nhallo" << 400;
        QTest::newRow("Content-Length abc") << get + "Content-Length: abc\r\n\r\n" << 400;
        QTest::newRow("a body") << get + "Content-Length: 5\r\n\r\nhallo" << 413;
        QTest::newRow("chunked") << get + "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n" << 413;
        QTest::newRow("Host twice") << get + "Host: y\r\n\r\n" << 400;
        QTest::newRow("no Host") << QByteArray("GET / HTTP/1.1\r\n\r\n") << 400;
        QTest::newRow("space before colon")
            << QByteArray("GET / HTTP/1.1\r\nHost : x\r\n\r\n") << 400;
        QTest::newRow("HTTP/1.9") << QByteArray("GET / HTTP/1.9\r\nHost: x\r\n\r\n") << 505;
        QTest::newRow("DELETE") << QByteArray("DELETE / HTTP/1.1\r\nHost: x\r\n\r\n") << 405;
        QTest::newRow("no request line") << QByteArray("kaputt\r\n\r\n") << 400;
        QTest::newRow("Connection: close") << get + "Connection: close\r\n\r\n" << 200;
        // Heads that a lenient reader takes one way and a proxy before it another.
        QTest::newRow("blank before the length's colon") << get + "Content-Length : 36\r\n\r\n"
                                                         << 400;
        QTest::newRow("length folded") << get + "Content-Length:\r\n 36\r\n\r\n" << 400;
        QTest::newRow("any line folded") << get + "X-Zusatz: a\r\n\tb\r\n\r\n" << 400;
        QTest::newRow("bare CR") << get + "X-Zusatz: a\rContent-Length: 36\r\n\r\n" << 400;
        QTest::newRow("NUL in a value") << get + QByteArray("X-Zusatz: a\0b\r\n\r\n", 18) << 400;
        QTest::newRow("tab before a colon") << get + "X-Zusatz\t: a\r\n\r\n" << 400;
        QTest::newRow("no name") << get + ": a\r\n\r\n" << 400;
        QTest::newRow("Host x y") << QByteArray("GET / HTTP/1.1\r\nHost: x y\r\n\r\n") << 400;
        QTest::newRow("Host empty") << QByteArray("GET / HTTP/1.1\r\nHost: \r\n\r\n") << 400;
        QTest::newRow("Host <script>")
            << QByteArray("GET / HTTP/1.1\r\nHost: <script>\r\n\r\n") << 400;
        QTest::newRow("%00 in the path")
            << QByteArray("GET /results.json%00.html HTTP/1.1\r\nHost: x\r\n\r\n") << 400;
        QByteArray parameters = "GET /?a0=1";
        for (int i = 1; i < 300; ++i)
            parameters += "&a" + QByteArray::number(i) + "=1";
        QTest::newRow("300 parameters") << parameters + " HTTP/1.1\r\nHost: x\r\n\r\n" << 414;
        // It sends no body to wait for: answered at once, and nothing behind it.
        QTest::newRow("Expect: 100-continue") << get + "Expect: 100-continue\r\n\r\n" << 200;
        QTest::newRow("Content-Length +0") << get + "Content-Length: +0\r\n\r\n" << 400;
        QTest::newRow("HTTP/1.1 without Host, length 0")
            << QByteArray("GET / HTTP/1.1\r\nContent-Length: 0\r\n\r\n") << 400;
    }
    void requestsReadOneWayOnly() {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        OkServer s(HttpLimits{});
        auto socket = connected(s.port());
        socket->write(request + "GET /danach HTTP/1.1\r\nHost: x\r\n\r\n");
        const QByteArray answers = readToClose(*socket);
        QCOMPARE(answers.mid(9, 3).toInt(), status);
        QCOMPARE(answers.count("HTTP/1."), 1);
        QCOMPARE(answers.contains("ok /danach"), false);
        QCOMPARE(socket->state(), QAbstractSocket::UnconnectedState);
    }

    // A request sent on a connection after its first answer is never read
    // less strictly than the first: the answer to the requests sent first
    // closes the connection.
    void laterRequestsAreNotServed() {
        OkServer s(HttpLimits{});
        auto socket = connected(s.port());
        socket->write("GET /erste HTTP/1.1\r\nHost: x\r\n\r\n");
        QVERIFY(socket->waitForReadyRead(3000));
        QTest::qWait(50);
        socket->write("GET / HTTP/1.1\r\nHost: x\r\nContent-Length : 36\r\n\r\n"
                      "GET /danach HTTP/1.1\r\nHost: x\r\n\r\n");
        const QByteArray answers = socket->readAll() + readToClose(*socket);
        QVERIFY(answers.contains("Connection: close"));
        QCOMPARE(answers.count("HTTP/1."), 1);
        QVERIFY(answers.contains("ok /erste"));
        QCOMPARE(answers.contains("ok /danach"), false);
    }

    // The heads at the start of a connection, read before the library sees
    // them: how many are whole and sound, and what the first other one gets.
    void headsReadStrictly_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("heads");
        QTest::addColumn<int>("refusal");
        QTest::addColumn<bool>("incomplete");
        const QByteArray get = "GET / HTTP/1.1\r\nHost: x\r\n\r\n";
        QTest::newRow("one") << get << 1 << 0 << false;
        QTest::newRow("two and a part") << get + get + "GET / HT" << 2 << 0 << true;
        QTest::newRow("nothing yet") << QByteArray() << 0 << 0 << false;
        QTest::newRow("no end yet")
            << QByteArray("GET / HTTP/1.1\r\nHost: x\r\n") << 0 << 0 << true;
        QTest::newRow("lines ending in LF")
            << QByteArray("GET / HTTP/1.1\nHost: x\n\n") << 1 << 0 << false;
        QTest::newRow("a blank line before") << "\r\n" + get << 1 << 0 << false;
        QTest::newRow("HTTP/1.0 without Host")
            << QByteArray("GET / HTTP/1.0\r\n\r\n") << 1 << 0 << false;
        QTest::newRow("Host with port")
            << QByteArray("GET / HTTP/1.1\r\nHost: 10.0.0.2:8080\r\n\r\n") << 1 << 0 << false;
        QTest::newRow("Host IPv6")
            << QByteArray("GET / HTTP/1.1\r\nHost: [fe80::1]:80\r\n\r\n") << 1 << 0 << false;
        QTest::newRow("Host port not a number")
            << QByteArray("GET / HTTP/1.1\r\nHost: x:8o\r\n\r\n") << 0 << 400 << false;
        QTest::newRow("UTF-8 in a value")
            << QByteArray("GET / HTTP/1.1\r\nHost: x\r\nX-Name: Müller\r\n\r\n") << 1 << 0 << false;
        QTest::newRow("Content-Length 0") << QByteArray("GET / HTTP/1.1\r\nHost: x\r\n"
                                                        "Content-Length: 0\r\n\r\n")
                                          << 1 << 0 << false;
        QTest::newRow("a body") << QByteArray("GET / HTTP/1.1\r\nHost: x\r\n"
                                              "Content-Length: 01\r\n\r\n")
                                << 0 << 413 << false;
        QTest::newRow("a sound one, then a folded one")
            << get + "GET / HTTP/1.1\r\nHost: x\r\nX: a\r\n b\r\n\r\n"
            << 1 << 400 << false;
        QTest::newRow("NUL before the end") << QByteArray("GET /\0", 6) << 0 << 400 << false;
        QTest::newRow("two spaces in the request line")
            << QByteArray("GET  / HTTP/1.1\r\nHost: x\r\n\r\n") << 0 << 400 << false;
        QTest::newRow("version unreadable")
            << QByteArray("GET / HTTP/x\r\nHost: x\r\n\r\n") << 0 << 400 << false;
        QTest::newRow("99 parameters")
            << "GET /?" + QByteArray("a=1&").repeated(98) + "a=1 HTTP/1.1\r\nHost: x\r\n\r\n"
            << 1 << 0 << false;
        QTest::newRow("101 parameters")
            << "GET /?" + QByteArray("a=1&").repeated(100) + "a=1 HTTP/1.1\r\nHost: x\r\n\r\n"
            << 0 << 414 << false;
    }
    void headsReadStrictly() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, heads);
        QFETCH(int, refusal);
        QFETCH(bool, incomplete);
        const HeadCheck check = checkHeads(bytes);
        QCOMPARE(check.heads, heads);
        QCOMPARE(check.refusal, refusal);
        QCOMPARE(check.incomplete, incomplete);
    }

    // The address spectators are shown: the first IPv4 address of an interface
    // that is up and not the loopback, in the order Qt's own list has them.
    void addressIsTheLocalNetworks() {
        QString expected = "127.0.0.1";
        const auto firstAddress = [&] {
            for (const QNetworkInterface& i : QNetworkInterface::allInterfaces())
                if ((i.flags() & QNetworkInterface::IsUp) &&
                    !(i.flags() & QNetworkInterface::IsLoopBack))
                    for (const QNetworkAddressEntry& e : i.addressEntries())
                        if (e.ip().protocol() == QAbstractSocket::IPv4Protocol) {
                            expected = e.ip().toString();
                            return;
                        }
        };
        firstAddress();
        QCOMPARE(localNetworkAddress(), expected);
        LiveServer server;
        server.start(0);
        QCOMPARE(server.address(), QString("http://%1:%2/").arg(expected).arg(server.port()));
    }

    void portInUse() {
        QTcpServer busy;
        // The system picks the port, and the socket holds it until the end of the function.
        QVERIFY(busy.listen(QHostAddress::Any, 0));
        LiveServer server;
        try {
            server.start(busy.serverPort());
            // Reached only if start() did not throw. QFAIL returns from the function and does not
            // end up in the catch block.
            QFAIL("started");
        } catch (const AppError& e) {
            // Compares the beginning only, since the reason in the brackets comes from the system
            // and differs between platforms.
            QVERIFY2(e.message().startsWith(
                         QString("Live-Ergebnisse: Port %1 kann nicht geöffnet werden (")
                             .arg(busy.serverPort())),
                     qPrintable(e.message()));
        }
        // A failed start leaves the server stopped.
        QVERIFY(!server.isRunning());
    }
};

TALFIX_TEST_MAIN(TestLive)
#include "test_live.moc"
