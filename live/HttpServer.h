#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <microhttpd.h>
#include <mutex>

struct MHD_Connection;
struct MHD_Daemon;
struct MHD_Response;
class HeadGate;

using HttpHeader = QPair<QByteArray, QByteArray>;

// An answer built once and handed to every request that asks for it: all
// connections sending it share its bytes, none copies them.
class PreparedResponse {
public:
    PreparedResponse(int status, const QByteArray& type, const QByteArray& body,
                     const QList<HttpHeader>& headers = {});
    ~PreparedResponse();
    PreparedResponse(const PreparedResponse&) = delete;
    PreparedResponse& operator=(const PreparedResponse&) = delete;
    int status() const { return m_status; }
    // The answer, and the same answer closing the connection after it.
    MHD_Response* response(bool closing = false) const { return closing ? m_closing : m_response; }

private:
    int m_status;
    MHD_Response* m_response;
    MHD_Response* m_closing;
};
using Prepared = std::shared_ptr<const PreparedResponse>;

struct HttpRequest {
    QByteArray method, path; // the path without its query
    MHD_Connection* connection = nullptr;
    // A header's value, the name in any case; empty when not sent.
    QByteArray header(const char* name) const;
};

struct HttpLimits {
    int connections = 256; // fewer where the system's limit of open files asks for it
    int perAddress = 16;
    int timeoutSeconds = 10; // a connection that sends or takes nothing for so long
    // Everything a connection holds: its request's head (a longer one gets 431)
    // and the head of its answer; the answers' bodies are shared.
    int bytesPerConnection = 16 * 1024;
};

// HTTP/1.1 for read-only pages that anyone on the network can reach, served by
// libmicrohttpd in a thread of its own (epoll or poll): it holds the limits on
// connections, time and memory whatever arrives. A connection's first heads
// are read strictly before the library gets it (`HeadGate`), and the library
// answers only those: the answer to the last of them closes the connection,
// so that no head goes unread by the strict check. This layer refuses, and
// closes the connection after the refusal, what a read-only server must not
// take: another method than GET or HEAD (405), a body (413), a head that can
// be read two ways, a doubled or invalid length or host (400), another
// version than HTTP/1.0 or 1.1 (505). The handler runs in the server's thread
// and only picks a prepared answer.
class HttpServer {
public:
    using Handler = std::function<Prepared(const HttpRequest&)>;

    explicit HttpServer(Handler handler, HttpLimits limits = {});
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // On every address of this machine; 0: a free port. Empty when it serves,
    // else the system's reason. The server's thread inherits the caller's
    // priority.
    QString listen(quint16 port);
    quint16 port() const { return m_port; }
    // Connections open now; may be read from any thread.
    int connectionCount() const;

    // Called in the server's thread: the refusal of a request, or none; the answer.
    Prepared refusal(const HttpRequest& request) const;
    Prepared answer(const HttpRequest& request) const;
    // How many requests a connection handed to the library may send, taken
    // once when the library starts serving it.
    int takeHeads(MHD_socket s);

private:
    void handOn(MHD_socket s, const struct sockaddr* peer, int size, int heads);
    int servedCount() const;

    Handler m_handler;
    HttpLimits m_limits;
    MHD_Daemon* m_daemon = nullptr;
    std::unique_ptr<HeadGate> m_gate;
    std::mutex m_headsMutex;
    std::map<MHD_socket, int> m_heads;
    quint16 m_port = 0;
    Prepared m_badRequest, m_notAllowed, m_tooLarge, m_badVersion;
};
