#include "LiveServer.h"

#include "LivePage.h"
#include "LocalAddress.h"
#include "MicroHttpdLibrary.h"
#include "formats/Gzip.h"
#include "platform/AppError.h"
#include "platform/Descriptors.h"

namespace {

// Read-only pages of this program's own: nothing from elsewhere runs on them.
QList<HttpHeader> headers(QList<HttpHeader> more = {}) {
    return more +
           QList<HttpHeader>{{"Cache-Control", "no-store"},
                             {"X-Content-Type-Options", "nosniff"},
                             {"Referrer-Policy", "no-referrer"},
                             {"Content-Security-Policy",
                              "default-src 'self'; frame-ancestors 'none'; form-action 'none'"}};
}

Prepared prepared(const QByteArray& type, const QByteArray& bytes,
                  const QList<HttpHeader>& more = {}, int status = 200) {
    return std::make_shared<const PreparedResponse>(status, type, bytes, headers(more));
}

// The same bytes as they are and packed for a client that takes gzip: a
// ranking of a thousand rows is a third of a megabyte, polled every second by
// every phone.
struct Packable {
    Prepared plain, packed;
    Packable(const QByteArray& type, const QByteArray& bytes, const QList<HttpHeader>& more = {})
        : plain(prepared(type, bytes, more + QList<HttpHeader>{{"Vary", "Accept-Encoding"}}))
        , packed(prepared(type, gzipped(bytes),
                          more + QList<HttpHeader>{{"Vary", "Accept-Encoding"},
                                                   {"Content-Encoding", "gzip"}})) {}
    const Prepared& to(const HttpRequest& request) const {
        return request.header("Accept-Encoding").contains("gzip") ? packed : plain;
    }
};

// The server's limit of connections: what the system lets the program open,
// less what the program keeps for itself.
int connectionsWithin(int wanted) {
    return std::min<qint64>(wanted, qint64(descriptorLimit()) - kReservedDescriptors);
}

} // namespace

// Everything the server hands out for one version of the results.
struct LiveServer::Answers {
    QByteArray tag; // the version, as the JSON's ETag
    Packable page, json, list;
    Prepared notModified;
};

LiveServer::LiveServer()
    : m_threadContext(new QObject) {
    m_thread.setObjectName(QStringLiteral("Live-Ergebnisse"));
    m_threadContext->moveToThread(&m_thread);
    m_thread.start();
}

LiveServer::~LiveServer() {
    stop();
    m_thread.quit();
    m_thread.wait();
    delete m_threadContext;
}

void LiveServer::start(quint16 port) {
    stop();
    HttpLimits limits;
    limits.connections = connectionsWithin(limits.connections);
    if (limits.connections < limits.perAddress)
        throw AppError(QStringLiteral("Live-Ergebnisse: das System erlaubt dem Programm zu wenige "
                                      "offene Dateien (%1)")
                           .arg(descriptorLimit()));
    QString missing;
    if (!microHttpdLibrary(&missing))
        throw AppError(QStringLiteral("Live-Ergebnisse: ") + missing);
    {
        // Served until the first results arrive; made only now, when the
        // server's library is there to hold them.
        std::lock_guard lock(m_answersLock);
        if (!m_answers)
            m_answers = answersFor(Standings(), resultsJson(Standings()), 0);
    }
    auto server =
        std::make_unique<HttpServer>([this](const HttpRequest& r) { return route(r); }, limits);
    const QString error = server->listen(port);
    if (!error.isEmpty())
        throw AppError(QStringLiteral("Live-Ergebnisse: Port %1 kann nicht geöffnet werden (%2)")
                           .arg(port)
                           .arg(error));
    m_server = std::move(server);
    m_port = m_server->port();
}

Prepared LiveServer::route(const HttpRequest& request) const {
    static const Prepared script = prepared("text/javascript; charset=utf-8", liveScript());
    static const Prepared style = prepared("text/css; charset=utf-8", liveStyle());
    static const Prepared notFound =
        prepared("text/plain; charset=utf-8", "Nicht gefunden\n", {}, 404);
    std::shared_ptr<const Answers> a;
    {
        std::lock_guard lock(m_answersLock);
        a = m_answers;
    }
    if (request.path == "/")
        return a->page.to(request);
    if (request.path == "/results.json")
        // A client that has the current version gets "not modified", not the
        // whole ranking again: phones poll every second.
        return request.header("If-None-Match") == a->tag ? a->notModified : a->json.to(request);
    if (request.path == "/ergebnisliste")
        return a->list.to(request);
    if (request.path == "/live.js")
        return script;
    if (request.path == "/live.css")
        return style;
    return notFound;
}

void LiveServer::stop() {
    m_server.reset(); // closes the port and every connection
    m_port = 0;
}

void LiveServer::publish(std::function<Standings()> results) {
    QMetaObject::invokeMethod(m_threadContext,
                              [this, results = std::move(results)] { rebuild(results()); });
}

void LiveServer::rebuild(const Standings& r) {
    const QByteArray json = resultsJson(r);
    if (json == m_lastResults && m_version > 0)
        return;
    m_lastResults = json;
    ++m_version;
    auto answers = answersFor(r, json, m_version);
    std::lock_guard lock(m_answersLock);
    m_answers = std::move(answers);
}

std::shared_ptr<const LiveServer::Answers>
LiveServer::answersFor(const Standings& r, const QByteArray& json, quint64 version) {
    const QByteArray tag = '"' + QByteArray::number(version) + '"';
    const QList<HttpHeader> etag{{"ETag", tag}};
    return std::make_shared<const Answers>(
        Answers{tag, Packable("text/html; charset=utf-8", resultsPage(r, version)),
                Packable("application/json; charset=utf-8", withVersion(json, version), etag),
                Packable("text/html; charset=utf-8", resultListPage(r)),
                prepared("application/json; charset=utf-8", QByteArray(), etag, 304)});
}

QString LiveServer::address() const {
    return QStringLiteral("http://%1:%2/").arg(localNetworkAddress()).arg(m_port);
}
