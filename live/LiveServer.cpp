#include "LiveServer.h"

#include "LivePage.h"
#include "platform/AppError.h"

#include <QFile>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QNetworkInterface>
#include <QTcpServer>

namespace {

QByteArray resource(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Read-only pages of this program's own: nothing from elsewhere runs on them.
QHttpServerResponse
answer(const QByteArray& type, const QByteArray& bytes,
       QHttpServerResponse::StatusCode status = QHttpServerResponse::StatusCode::Ok) {
    QHttpServerResponse response(type, bytes, status);
    response.setHeader("Cache-Control", "no-store");
    response.setHeader("X-Content-Type-Options", "nosniff");
    response.setHeader("Referrer-Policy", "no-referrer");
    response.setHeader("Content-Security-Policy",
                       "default-src 'self'; frame-ancestors 'none'; form-action 'none'");
    return response;
}

} // namespace

LiveServer::LiveServer()
    : m_threadContext(new QObject) {
    m_thread.setObjectName(QStringLiteral("Live-Ergebnisse"));
    m_threadContext->moveToThread(&m_thread);
    publish([] { return LiveResults(); }); // waits for the thread, which starts with serving
}

LiveServer::~LiveServer() {
    stop();
    m_thread.quit();
    m_thread.wait();
    delete m_threadContext;
}

void LiveServer::start(quint16 port) {
    stop();
    m_thread.start(); // nothing while it runs already
    QString error;
    QMetaObject::invokeMethod(
        m_threadContext,
        [this, port, &error] {
            auto* server = new QHttpServer;
            auto* listener = new QTcpServer(server);
            if (!listener->listen(QHostAddress::Any, port)) {
                error = listener->errorString();
                delete server;
                return;
            }
            const auto get = QHttpServerRequest::Method::Get | QHttpServerRequest::Method::Head;
            server->route(QStringLiteral("/"), get,
                          [this] { return answer("text/html; charset=utf-8", m_page); });
            // A client that has the current version gets "not modified", not
            // the whole ranking again: phones poll every second.
            server->route(
                QStringLiteral("/results.json"), get, [this](const QHttpServerRequest& request) {
                    const QByteArray tag = '"' + QByteArray::number(m_version) + '"';
                    const bool same = request.value("If-None-Match") == tag;
                    QHttpServerResponse response =
                        answer("application/json; charset=utf-8", same ? QByteArray() : m_json,
                               same ? QHttpServerResponse::StatusCode::NotModified
                                    : QHttpServerResponse::StatusCode::Ok);
                    response.setHeader("ETag", tag);
                    return response;
                });
            static const QByteArray script = resource(QStringLiteral(":/live/live.js"));
            static const QByteArray style = resource(QStringLiteral(":/live/live.css"));
            server->route(QStringLiteral("/live.js"), get,
                          [] { return answer("text/javascript; charset=utf-8", script); });
            server->route(QStringLiteral("/live.css"), get,
                          [] { return answer("text/css; charset=utf-8", style); });
            server->bind(listener);
            m_server = server;
            m_port = listener->serverPort();
        },
        Qt::BlockingQueuedConnection);
    if (!error.isEmpty())
        throw AppError(QStringLiteral("Live-Ergebnisse: Port %1 kann nicht geöffnet werden (%2)")
                           .arg(port)
                           .arg(error));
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

void LiveServer::publish(std::function<LiveResults()> results) {
    QMetaObject::invokeMethod(m_threadContext, [this, results = std::move(results)] {
        const LiveResults r = results();
        const QByteArray json = resultsJson(r);
        if (json == m_lastResults && m_version > 0)
            return;
        m_lastResults = json;
        ++m_version;
        m_json = withVersion(json, m_version);
        m_page = resultsPage(r, m_version);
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
