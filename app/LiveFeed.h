#pragma once

#include "live/LiveServer.h"
#include "protocol/Standings.h"
#include "publish/Publisher.h"

#include <QObject>
#include <QTimer>

class Clock;
class Race;

// The cars on the course as spectators see them, each start as a time of day.
QList<CarOut> carsOut(const Race& race, const Clock& clock);

// Live results for spectators: while a port is set, the race's rankings are
// served, rebuilt in the server's thread shortly after every change; while an
// address is set, they are published to the web as well.
class LiveFeed : public QObject {
    Q_OBJECT
public:
    LiveFeed(const Race& race, const Clock& clock, QObject* parent = nullptr);

    // Serves on `port`, or stops for 0; the address spectators open, empty
    // when off. Throws AppError for a port that is none or cannot be opened.
    QString applyPort(int port);
    // Publishing as `settings` say (with the secret); off without an address.
    void applyPublishing(const PublishSettings& settings);
    Publisher& web() { return m_web; }

private:
    void changed();
    void publish();

    const Race& m_race;
    const Clock& m_clock;
    QTimer m_timer;
    LiveServer m_server;
    Publisher m_web;
    bool m_webOn = false;
};
