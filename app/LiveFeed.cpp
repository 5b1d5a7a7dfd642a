#include "LiveFeed.h"

#include "platform/AppError.h"
#include "platform/Clock.h"
#include "platform/ErrorBox.h"
#include "protocol/Race.h"
#include "protocol/Standings.h"

QList<CarOut> carsOut(const Race& race, const Clock& clock) {
    QList<CarOut> out;
    const QDateTime now = clock.wallTime();
    const qint64 nowMs = clock.nowMs();
    for (const CarOnCourse& car : race.run().course)
        out.append({car.startNumber, race.nameOf(car.startNumber), runName(car.run),
                    now.addMSecs(msOf(car.start) - nowMs)});
    return out;
}

LiveFeed::LiveFeed(const Race& race, const Clock& clock, QObject* parent)
    : QObject(parent)
    , m_race(race)
    , m_clock(clock) {
    // Changes come in bursts (a whole protocol opened, Berechnen): the page is
    // built once after them, well within the page's second of polling.
    m_timer.setSingleShot(true);
    m_timer.setInterval(250);
    connect(&m_timer, &QTimer::timeout, this, [this] { guarded([this] { publish(); }); });
    connect(&race, &Race::applied, this, &LiveFeed::changed);
}

QString LiveFeed::applyPort(int port) {
    if (port != 0 && port == m_server.port())
        return m_server.address(); // serving already: the spectators keep their connections
    m_server.stop();
    if (port == 0)
        return QString();
    if (port < 0 || port > 65535)
        throw AppError(QStringLiteral("Live-Ergebnisse: den Port %1 gibt es nicht (1 bis 65535; "
                                      "0 schaltet sie aus)")
                           .arg(port));
    m_server.start(quint16(port));
    publish();
    return m_server.address();
}

void LiveFeed::applyPublishing(const PublishSettings& settings) {
    m_web.configure(settings);
    m_webOn = settings.isOn();
    if (m_webOn)
        publish();
}

void LiveFeed::changed() {
    if ((m_server.isRunning() || m_webOn) && !m_timer.isActive())
        m_timer.start();
}

// The window only copies the rows; ranking and the page are made in the
// server's and the publishing thread.
void LiveFeed::publish() {
    const auto results = [rows = m_race.rows(), title = m_race.title(),
                          running = m_race.run().carOnCourse(), last = m_race.run().lastTime.text(),
                          ties = m_race.ties(), course = carsOut(m_race, m_clock)] {
        Standings standings = standingsOf(rows, title, running, last, ties);
        standings.course = course;
        return standings;
    };
    if (m_server.isRunning())
        m_server.publish(results);
    if (m_webOn)
        m_web.publish(results);
}
