#pragma once

#include "protocol/Standings.h"

#include <QByteArray>
#include <QThread>
#include <functional>

class BoundedHttpServer;
struct HttpRequest;
struct HttpResponse;

// Serves the live results over HTTP, read-only, from a thread of its own:
// the rankings and pages are built there when the protocol changes
// (publish), and a request only hands out the bytes last built, so
// spectators never wait on the timing and the timing never waits on them.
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

private:
    QThread m_thread;
    QObject* m_threadContext; // lives in m_thread; what runs there is queued on it
    HttpResponse route(const HttpRequest& request) const; // in m_thread

    BoundedHttpServer* m_server = nullptr; // lives in m_thread
    quint16 m_port = 0;
    // Touched in m_thread only:
    QByteArray m_json, m_page, m_listPage;
    QByteArray m_jsonPacked, m_pagePacked, m_listPagePacked; // the same, gzip
    QByteArray m_lastResults; // what was published last, to tell a change
    quint64 m_version = 0;
};
