#include "HttpServer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

constexpr int kAcceptPauseMs = 1000;

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 413:
        return "Payload Too Large";
    case 431:
        return "Request Header Fields Too Large";
    default:
        return "Error";
    }
}

QByteArray responseBytes(const HttpResponse& r, bool headOnly, bool keepAlive) {
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + reasonPhrase(r.status) + "\r\n";
    if (!r.type.isEmpty())
        out += "Content-Type: " + r.type + "\r\n";
    for (const auto& [name, value] : r.headers)
        out += name + ": " + value + "\r\n";
    const bool body = r.status != 304;
    if (body)
        out += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    if (body && !headOnly)
        out += r.body;
    return out;
}

// "GET /path?query HTTP/1.1" and its header lines; false for anything else.
bool parseHead(const QByteArray& head, HttpRequest& request, QByteArray& version) {
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> parts = lines.value(0).trimmed().split(' ');
    if (parts.size() != 3 || !parts[1].startsWith('/') || !parts[2].startsWith("HTTP/1."))
        return false;
    for (char c : parts[0])
        if (c < 'A' || c > 'Z')
            return false;
    request.method = parts[0];
    const qsizetype query = parts[1].indexOf('?');
    request.path = query < 0 ? parts[1] : parts[1].left(query);
    version = parts[2];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon <= 0)
            return false;
        const QByteArray name = lines[i].left(colon).trimmed().toLower();
        const QByteArray value = lines[i].mid(colon + 1).trimmed();
        QByteArray& held = request.headers[name];
        held = held.isEmpty() ? value : held + ", " + value;
    }
    return true;
}

} // namespace

BoundedHttpServer::BoundedHttpServer(Handler handler, Limits limits, QObject* parent)
    : QObject(parent)
    , m_handler(std::move(handler))
    , m_limits(limits)
    , m_server(new QTcpServer(this)) {
    connect(m_server, &QTcpServer::newConnection, this, &BoundedHttpServer::accept);
    // Out of descriptors (EMFILE, ENFILE): the server has paused; it tries
    // again in a second instead of at once and again.
    connect(m_server, &QTcpServer::acceptError, this, [this] {
        m_server->pauseAccepting();
        QTimer::singleShot(kAcceptPauseMs, m_server, [this] { m_server->resumeAccepting(); });
    });
}

bool BoundedHttpServer::listen(quint16 port) {
    return m_server->listen(QHostAddress::Any, port);
}

QString BoundedHttpServer::errorString() const {
    return m_server->errorString();
}

quint16 BoundedHttpServer::port() const {
    return m_server->serverPort();
}

void BoundedHttpServer::accept() {
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        const QString address = socket->peerAddress().toString();
        if (m_connections.size() >= m_limits.connections ||
            m_perAddress.value(address) >= m_limits.perAddress) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Nothing read beyond one request's head: the rest waits in the system.
        socket->setReadBufferSize(m_limits.headBytes + 1);
        Connection& c = m_connections[socket];
        c.address = address;
        c.timer = new QTimer(socket);
        c.timer->setSingleShot(true);
        c.timer->start(m_limits.requestMs);
        ++m_perAddress[address];
        ++m_count;
        connect(c.timer, &QTimer::timeout, this, [this, socket] { drop(socket); });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { serve(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket); });
    }
}

// Takes what arrived, up to one head's worth; false once the head is too long.
bool BoundedHttpServer::takeInput(QTcpSocket* socket, Connection& c) {
    while (socket->bytesAvailable() > 0 && c.buffer.size() <= m_limits.headBytes)
        c.buffer += socket->read(m_limits.headBytes + 1 - c.buffer.size());
    const qsizetype end = c.buffer.indexOf("\r\n\r\n");
    return end >= 0 ? end + 4 <= m_limits.headBytes : c.buffer.size() <= m_limits.headBytes;
}

void BoundedHttpServer::serve(QTcpSocket* socket) {
    if (!m_connections.contains(socket))
        return;
    for (;;) {
        Connection& c = m_connections[socket];
        // A client that does not take its answers gets no more until it does.
        if (socket->bytesToWrite() > m_limits.unsentBytes)
            return;
        if (!takeInput(socket, c))
            return refuse(socket, 431);
        const qsizetype end = c.buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            if (!c.buffer.isEmpty() && !c.requestBegun) {
                c.requestBegun = true; // the request's time runs from its first byte
                c.timer->start(m_limits.requestMs);
            }
            return;
        }
        const QByteArray head = c.buffer.left(end);
        c.buffer.remove(0, end + 4);
        if (!answer(socket, head)) {
            socket->disconnectFromHost();
            return;
        }
        if (!m_connections.contains(socket))
            return;
        Connection& after = m_connections[socket];
        after.requestBegun = !after.buffer.isEmpty();
        after.timer->start(after.requestBegun ? m_limits.requestMs : m_limits.idleMs);
    }
}

bool BoundedHttpServer::answer(QTcpSocket* socket, const QByteArray& head) {
    HttpRequest request;
    QByteArray version;
    if (!parseHead(head, request, version)) {
        refuse(socket, 400);
        return false;
    }
    if (request.header("content-length").toLongLong() != 0 ||
        !request.header("transfer-encoding").isEmpty()) {
        refuse(socket, 413);
        return false;
    }
    if (request.method != "GET" && request.method != "HEAD") {
        refuse(socket, 405);
        return false;
    }
    const QByteArray connection = request.header("connection").toLower();
    const bool keepAlive =
        version == "HTTP/1.1" ? !connection.contains("close") : connection.contains("keep-alive");
    socket->write(responseBytes(m_handler(request), request.method == "HEAD", keepAlive));
    return keepAlive;
}

void BoundedHttpServer::refuse(QTcpSocket* socket, int status) {
    HttpResponse r{status, "text/plain; charset=utf-8", reasonPhrase(status) + '\n', {}};
    if (status == 405)
        r.headers.append(HttpHeader("Allow", "GET, HEAD"));
    socket->write(responseBytes(r, false, false));
    socket->disconnectFromHost();
}

void BoundedHttpServer::drop(QTcpSocket* socket) {
    const auto c = m_connections.constFind(socket);
    if (c == m_connections.cend())
        return;
    if (--m_perAddress[c->address] <= 0)
        m_perAddress.remove(c->address);
    m_connections.erase(c);
    --m_count;
    socket->abort();
    socket->deleteLater();
}
