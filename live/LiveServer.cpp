#include "LiveServer.h"

#include "HttpServer.h"
#include "LivePage.h"
#include "formats/Gzip.h"
#include "platform/AppError.h"
#include "platform/ThreadScheduling.h"

#include <QFile>
#include <QNetworkInterface>

namespace {

QByteArray resource(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Read-only pages of this program's own: nothing from elsewhere runs on them.
HttpResponse answer(const QByteArray& type, const QByteArray& bytes, int status = 200) {
    return {status,
            type,
            bytes,
            {{"Cache-Control", "no-store"},
             {"X-Content-Type-Options", "nosniff"},
             {"Referrer-Policy", "no-referrer"},
             {"Content-Security-Policy",
              "default-src 'self'; frame-ancestors 'none'; form-action 'none'"}}};
}

// The bytes packed where the client takes gzip: a ranking of a thousand rows
// is a third of a megabyte, polled every second by every phone.
HttpResponse answer(const HttpRequest& request, const QByteArray& type, const QByteArray& bytes,
                    const QByteArray& packed) {
    const bool gzip = !packed.isEmpty() && request.header("accept-encoding").contains("gzip");
    HttpResponse response = answer(type, gzip ? packed : bytes);
    response.headers.append(HttpHeader("Vary", "Accept-Encoding"));
    if (gzip)
        response.headers.append(HttpHeader("Content-Encoding", "gzip"));
    return response;
}

// The server's thread gives way to everything else, the barriers' watcher first.
void yieldToTiming() {
    lowerThreadPriority();
}

} // namespace

LiveServer::LiveServer()
    : m_threadContext(new QObject) {
    m_thread.setObjectName(QStringLiteral("Live-Ergebnisse"));
    m_threadContext->moveToThread(&m_thread);
    publish([] { return Standings(); }); // waits for the thread, which starts with serving
}

LiveServer::~LiveServer() {
    stop();
    m_thread.quit();
    m_thread.wait();
    delete m_threadContext;
}

void LiveServer::start(quint16 port) {
    stop();
    if (!m_thread.isRunning()) {
        m_thread.start(QThread::LowestPriority);
        QMetaObject::invokeMethod(m_threadContext, yieldToTiming);
    }
    QString error;
    QMetaObject::invokeMethod(
        m_threadContext,
        [this, port, &error] {
            auto* server = new BoundedHttpServer(
                [this](const HttpRequest& request) { return route(request); });
            if (!server->listen(port)) {
                error = server->errorString();
                delete server;
                return;
            }
            m_server = server;
            m_port = server->port();
        },
        Qt::BlockingQueuedConnection);
    if (!error.isEmpty())
        throw AppError(QStringLiteral("Live-Ergebnisse: Port %1 kann nicht geöffnet werden (%2)")
                           .arg(port)
                           .arg(error));
}

HttpResponse LiveServer::route(const HttpRequest& request) const {
    static const QByteArray script = resource(QStringLiteral(":/live/live.js"));
    static const QByteArray style = resource(QStringLiteral(":/live/live.css"));
    if (request.path == "/")
        return answer(request, "text/html; charset=utf-8", m_page, m_pagePacked);
    if (request.path == "/results.json") {
        // A client that has the current version gets "not modified", not the
        // whole ranking again: phones poll every second.
        const QByteArray tag = '"' + QByteArray::number(m_version) + '"';
        HttpResponse response =
            request.header("if-none-match") == tag
                ? answer("application/json; charset=utf-8", QByteArray(), 304)
                : answer(request, "application/json; charset=utf-8", m_json, m_jsonPacked);
        response.headers.append(HttpHeader("ETag", tag));
        return response;
    }
    if (request.path == "/ergebnisliste")
        return answer(request, "text/html; charset=utf-8", m_listPage, m_listPagePacked);
    if (request.path == "/live.js")
        return answer("text/javascript; charset=utf-8", script);
    if (request.path == "/live.css")
        return answer("text/css; charset=utf-8", style);
    return answer("text/plain; charset=utf-8", "Nicht gefunden\n", 404);
}

void LiveServer::stop() {
    if (!m_server)
        return;
    QMetaObject::invokeMethod(
        m_threadContext,
        [this] {
            delete m_server; // closes the port and every connection
            m_server = nullptr;
        },
        Qt::BlockingQueuedConnection);
    m_port = 0;
}

void LiveServer::publish(std::function<Standings()> results) {
    QMetaObject::invokeMethod(m_threadContext, [this, results = std::move(results)] {
        const Standings r = results();
        const QByteArray json = resultsJson(r);
        if (json == m_lastResults && m_version > 0)
            return;
        m_lastResults = json;
        ++m_version;
        m_json = withVersion(json, m_version);
        m_page = resultsPage(r, m_version);
        m_jsonPacked = gzipped(m_json);
        m_pagePacked = gzipped(m_page);
        m_listPage = resultListPage(r);
        m_listPagePacked = gzipped(m_listPage);
    });
}

QString LiveServer::address() const {
    QString host = QStringLiteral("127.0.0.1");
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        if (!(i.flags() & QNetworkInterface::IsUp) || (i.flags() & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& e : i.addressEntries())
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol) {
                host = e.ip().toString();
                return QStringLiteral("http://%1:%2/").arg(host).arg(m_port);
            }
    }
    return QStringLiteral("http://%1:%2/").arg(host).arg(m_port);
}
