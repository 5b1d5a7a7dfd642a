#pragma once

#include "LiveResults.h"

#include <QByteArray>
#include <QMutex>
#include <QThread>

class QHttpServer;

// Serves the live results over HTTP, read-only, from a thread of its own: the
// pages are built when the results change (publish), and a request only
// hands out the bytes last built, so spectators never wait on the timing
// and the timing never waits on them.
class LiveServer {
public:
    LiveServer();
    ~LiveServer();
    LiveServer(const LiveServer&) = delete;
    LiveServer& operator=(const LiveServer&) = delete;

    // Serves on `port` of every address of this machine (0: a free port).
    // Throws AppError with the system's reason when the port cannot be opened.
    void start(quint16 port);
    void stop();
    bool isRunning() const { return m_port != 0; }
    quint16 port() const { return m_port; }

    void publish(const LiveResults& results);

    // http://<this machine's address in the local network>:<port>/
    QString address() const;

private:
    struct Content {
        QByteArray json, page;
    };
    Content content() const;

    QThread m_thread;
    QObject* m_threadContext;        // lives in m_thread; what runs there is queued on it
    QHttpServer* m_server = nullptr; // lives in m_thread
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    Content m_content;
    QByteArray m_lastResults; // what was published last, to tell a change
    quint64 m_version = 0;
};
