#pragma once

#include "protocol/Standings.h"

#include "HttpServer.h"

#include <QByteArray>
#include <QThread>
#include <functional>
#include <memory>
#include <mutex>

// Serves the live results over HTTP, read-only: the rankings and pages are
// built in a thread of their own when the protocol changes (publish), the
// answers ready for every request, plain and packed; the web server's thread
// only hands out the answers last built. So spectators never wait on the
// timing and the timing never waits on them.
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

    // `results` runs in the server's thread; it must hold copies, not
    // references to what the window may change meanwhile.
    void publish(std::function<Standings()> results);

    // http://<this machine's address in the local network>:<port>/
    QString address() const;

    // Connections open now.
    int connectionCount() const { return m_server ? m_server->connectionCount() : 0; }

private:
    struct Answers;
    Prepared route(const HttpRequest& request) const; // in the web server's thread
    void rebuild(const Standings& results);           // in m_thread
    static std::shared_ptr<const Answers> answersFor(const Standings& results,
                                                     const QByteArray& json, quint64 version);

    QThread m_thread;
    QObject* m_threadContext; // lives in m_thread; what runs there is queued on it
    std::unique_ptr<HttpServer> m_server;
    quint16 m_port = 0;
    mutable std::mutex m_answersLock;
    std::shared_ptr<const Answers> m_answers; // swapped whole under the lock
    // Touched in m_thread only:
    QByteArray m_lastResults; // what was published last, to tell a change
    quint64 m_version = 0;
};
