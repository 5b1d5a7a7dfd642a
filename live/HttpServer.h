#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <atomic>
#include <functional>

class QTcpServer;
class QTcpSocket;
class QTimer;

struct HttpRequest {
    QByteArray method, path;               // the path without its query
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray header(const QByteArray& name) const { return headers.value(name); }
};

using HttpHeader = QPair<QByteArray, QByteArray>;

struct HttpResponse {
    int status = 200;
    QByteArray type, body;
    QList<HttpHeader> headers;
};

struct HttpLimits {
    int connections = 256;
    int perAddress = 16;
    int requestMs = 10'000; // from the connection or a request's first byte
    int idleMs = 60'000;    // a kept-alive connection without a request
    int headBytes = 16 * 1024;
    qint64 unsentBytes = 4 * 1024 * 1024; // answers the client has not taken yet
};

// HTTP/1.1 for read-only pages that anyone on the network can reach, held to
// fixed limits whatever arrives: so many connections at once and per client
// address (one more is closed at once), a request complete within its time
// and no longer than its limit (431), no body (413), an idle keep-alive
// connection closed, answers not taken by the client never piling up, and
// accepting paused for a second when the system has no descriptor left.
// Lives in one thread; the handler runs there.
class BoundedHttpServer : public QObject {
    Q_OBJECT
public:
    using Limits = HttpLimits;
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    explicit BoundedHttpServer(Handler handler, Limits limits = {}, QObject* parent = nullptr);

    // On every address of this machine; 0: a free port.
    bool listen(quint16 port);
    QString errorString() const;
    quint16 port() const;
    // Connections open now; may be read from any thread.
    int connectionCount() const { return m_count; }

private:
    struct Connection {
        QTimer* timer = nullptr;
        QByteArray buffer;
        QString address;
        bool requestBegun = false;
    };
    void accept();
    void serve(QTcpSocket* socket);
    bool takeInput(QTcpSocket* socket, Connection& c);
    // False when the connection is to close after the answer.
    bool answer(QTcpSocket* socket, const QByteArray& head);
    void refuse(QTcpSocket* socket, int status);
    void drop(QTcpSocket* socket);

    Handler m_handler;
    Limits m_limits;
    QTcpServer* m_server;
    QHash<QTcpSocket*, Connection> m_connections;
    QHash<QString, int> m_perAddress;
    std::atomic<int> m_count{0};
};
