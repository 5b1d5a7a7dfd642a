#include "HttpServer.h"

#include "HeadGate.h"
#include "MicroHttpdLibrary.h"
#include "platform/SystemError.h"

#include <cstring>
#ifdef Q_OS_WIN
#include "platform/win/WindowsError.h"
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

// Whatever runs once a server has started finds the library loaded.
const MicroHttpdLibrary& mhd() {
    return *microHttpdLibrary();
}

#ifdef Q_OS_WIN
QString socketError() {
    return windowsErrorText(WSAGetLastError());
}
void closeSocket(MHD_socket s) {
    closesocket(s);
}
#else
QString socketError() {
    return systemErrorText(errno);
}
void closeSocket(MHD_socket s) {
    ::close(s);
}
#endif

// `s` bound to `address` and listening; closed, and the reason in `error`, if not.
MHD_socket listening(MHD_socket s, const sockaddr* address, socklen_t size, QString& error) {
#ifndef Q_OS_WIN // a restart takes its port back at once; Windows would share it with others
    const int on = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof on);
#endif
    if (bind(s, address, size) == 0 && listen(s, 64) == 0)
        return s;
    error = socketError();
    closeSocket(s);
    return MHD_INVALID_SOCKET;
}

// A listening socket on every address, IPv6 and IPv4 alike where the system
// has both. Opened here, not by the library, so that a failure has its reason.
MHD_socket listeningSocket(quint16 port, QString& error) {
#ifdef Q_OS_WIN
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa); // counted: the library's own start and end pair with it
#endif
    if (MHD_socket s = socket(AF_INET6, SOCK_STREAM, 0); s != MHD_INVALID_SOCKET) {
        const int off = 0;
        setsockopt(s, IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&off), sizeof off);
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_any;
        address.sin6_port = htons(port);
        return listening(s, reinterpret_cast<sockaddr*>(&address), sizeof address, error);
    }
    // No IPv6 on this machine: IPv4 only.
    const MHD_socket s = socket(AF_INET, SOCK_STREAM, 0);
    if (s == MHD_INVALID_SOCKET) {
        error = socketError();
        return s;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    return listening(s, reinterpret_cast<sockaddr*>(&address), sizeof address, error);
}

// How often a header came, and whether one of them is not a plain number.
struct HeaderCount {
    const char* name;
    int count = 0;
    bool notANumber = false;
};

MHD_Result countHeader(void* cls, MHD_ValueKind, const char* key, size_t keySize, const char* value,
                       size_t valueSize) {
    auto* c = static_cast<HeaderCount*>(cls);
    if (keySize == std::strlen(c->name) && strncasecmp(key, c->name, keySize) == 0) {
        ++c->count;
        c->notANumber =
            c->notANumber || valueSize == 0 || std::strspn(value, "0123456789") != valueSize;
    }
    return MHD_YES;
}

HeaderCount counted(MHD_Connection* connection, const char* name) {
    HeaderCount c{name};
    mhd().get_connection_values_n(connection, MHD_HEADER_KIND, countHeader, &c);
    return c;
}

void freeBody(void* body) {
    delete static_cast<std::shared_ptr<const QByteArray>*>(body);
}

// How many of its requests a connection may still send; the library holds it
// with the connection from its start to its end.
void onConnection(void* cls, MHD_Connection* connection, void** context,
                  MHD_ConnectionNotificationCode code) {
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
        const MHD_ConnectionInfo* info =
            mhd().get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        *context = new int(info ? static_cast<HttpServer*>(cls)->takeHeads(info->connect_fd) : 1);
    } else {
        delete static_cast<int*>(*context);
    }
}

// True for the answer to the last request the connection's heads announced.
bool lastRequest(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info =
        mhd().get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    auto* left = info ? static_cast<int*>(info->socket_context) : nullptr;
    return !left || --*left <= 0;
}

// Called once when a request's head has arrived, and again when its body has
// (none here). A refusal goes out at once and ends the connection; an answer
// goes out on the second call: the library keeps the connection alive only
// for an answer given after the whole request was read. A request that waits
// for "100 Continue" before its body is answered at once, as it sends none.
MHD_Result onRequest(void* cls, MHD_Connection* connection, const char* url, const char* method,
                     const char* version, const char*, size_t* bodyBytes, void** state) {
    auto* server = static_cast<HttpServer*>(cls);
    HttpRequest request{method, url, connection};
    if (std::strcmp(version, MHD_HTTP_VERSION_1_1) != 0 &&
        std::strcmp(version, MHD_HTTP_VERSION_1_0) != 0)
        request.method.clear(); // refused as a version this server does not speak
    static char headRead;
    if (!*state) {
        *state = &headRead;
        const Prepared refused = server->refusal(request);
        if (refused)
            return mhd().queue_response(connection, refused->status(), refused->response());
        if (request.header(MHD_HTTP_HEADER_EXPECT).isEmpty())
            return MHD_YES;
    }
    *bodyBytes = 0;
    const Prepared answer = server->answer(request);
    return mhd().queue_response(connection, answer->status(),
                                answer->response(lastRequest(connection)));
}

} // namespace

PreparedResponse::PreparedResponse(int status, const QByteArray& type, const QByteArray& body,
                                   const QList<HttpHeader>& headers)
    : m_status(status)
    , m_response(nullptr)
    , m_closing(nullptr) {
    const MicroHttpdLibrary* lib = microHttpdLibrary();
    if (!lib)
        return; // no server can start to send it either
    // The library holds the bytes until the last connection has sent them.
    const auto held = std::make_shared<const QByteArray>(body);
    bool closes = false;
    for (const auto& [name, value] : headers)
        closes = closes || (name.toLower() == "connection" && value.toLower() == "close");
    const auto built = [&](bool closing) {
        auto* keep = new std::shared_ptr<const QByteArray>(held);
        MHD_Response* r = lib->create_response(
            size_t(held->size()), const_cast<char*>(held->constData()), freeBody, keep);
        if (!type.isEmpty())
            lib->add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE, type.constData());
        for (const auto& [name, value] : headers)
            lib->add_response_header(r, name.constData(), value.constData());
        if (closing)
            lib->add_response_header(r, MHD_HTTP_HEADER_CONNECTION, "close");
        return r;
    };
    m_response = built(false);
    m_closing = closes ? m_response : built(true);
}

PreparedResponse::~PreparedResponse() {
    if (m_closing && m_closing != m_response)
        mhd().destroy_response(m_closing);
    if (m_response)
        mhd().destroy_response(m_response);
}

QByteArray HttpRequest::header(const char* name) const {
    return QByteArray(mhd().lookup_connection_value(connection, MHD_HEADER_KIND, name));
}

namespace {

// A refusal, after which the connection closes: nothing sent behind the
// refused request is read as a request of its own.
Prepared closingAnswer(int status, const QByteArray& text, QList<HttpHeader> headers = {}) {
    headers.append(HttpHeader("Connection", "close"));
    return std::make_shared<const PreparedResponse>(status, "text/plain; charset=utf-8",
                                                    text + '\n', headers);
}

} // namespace

HttpServer::HttpServer(Handler handler, HttpLimits limits)
    : m_handler(std::move(handler))
    , m_limits(limits)
    , m_badRequest(closingAnswer(400, "Bad Request"))
    , m_notAllowed(closingAnswer(405, "Method Not Allowed", {{"Allow", "GET, HEAD"}}))
    , m_tooLarge(closingAnswer(413, "Content Too Large"))
    , m_badVersion(closingAnswer(505, "HTTP Version Not Supported")) {}

HttpServer::~HttpServer() {
    m_gate.reset(); // no connection is handed on from here
    if (m_daemon)
        mhd().stop_daemon(m_daemon); // closes the port and every connection
}

QString HttpServer::listen(quint16 port) {
    QString error;
    const MicroHttpdLibrary* lib = microHttpdLibrary(&error);
    if (!lib)
        return error;
    const MHD_socket s = listeningSocket(port, error);
    if (s == MHD_INVALID_SOCKET)
        return error;
    m_daemon = lib->start_daemon(
        MHD_USE_AUTO_INTERNAL_THREAD | MHD_USE_ITC | MHD_USE_NO_LISTEN_SOCKET, 0, nullptr, nullptr,
        onRequest, this, MHD_OPTION_NOTIFY_CONNECTION, onConnection, this,
        MHD_OPTION_CONNECTION_LIMIT, unsigned(m_limits.connections),
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, unsigned(m_limits.perAddress),
        MHD_OPTION_CONNECTION_TIMEOUT, unsigned(m_limits.timeoutSeconds),
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, size_t(m_limits.bytesPerConnection),
        MHD_OPTION_STRICT_FOR_CLIENT, 1, MHD_OPTION_END);
    if (!m_daemon) {
        closeSocket(s);
        return QStringLiteral("Der Webserver kann nicht starten");
    }
    sockaddr_in6 bound{};
    socklen_t size = sizeof bound;
    getsockname(s, reinterpret_cast<sockaddr*>(&bound), &size);
    m_port =
        ntohs(bound.sin6_family == AF_INET6 ? bound.sin6_port
                                            : reinterpret_cast<const sockaddr_in&>(bound).sin_port);
    if (!m_port)
        m_port = port;
    // A head may take what a connection holds, less what its answer's head needs.
    const HeadGate::Limits gate{m_limits.connections, m_limits.perAddress, m_limits.timeoutSeconds,
                                m_limits.bytesPerConnection / 2};
    m_gate = std::make_unique<HeadGate>(
        s, gate,
        [this](MHD_socket c, const sockaddr* peer, int size, int heads) {
            handOn(c, peer, size, heads);
        },
        [this] { return servedCount(); });
    return QString();
}

void HttpServer::handOn(MHD_socket s, const sockaddr* peer, int size, int heads) {
    {
        std::lock_guard lock(m_headsMutex);
        m_heads[s] = heads;
    }
    mhd().add_connection(m_daemon, s, peer, socklen_t(size)); // closes it when it cannot serve it
}

int HttpServer::takeHeads(MHD_socket s) {
    std::lock_guard lock(m_headsMutex);
    const auto it = m_heads.find(s);
    if (it == m_heads.end())
        return 1;
    const int heads = it->second;
    m_heads.erase(it);
    return heads;
}

int HttpServer::servedCount() const {
    if (!m_daemon)
        return 0;
    const MHD_DaemonInfo* info =
        mhd().get_daemon_info(m_daemon, MHD_DAEMON_INFO_CURRENT_CONNECTIONS);
    return info ? int(info->num_connections) : 0;
}

int HttpServer::connectionCount() const {
    return servedCount() + (m_gate ? m_gate->waiting() : 0);
}

Prepared HttpServer::refusal(const HttpRequest& request) const {
    if (request.method.isEmpty())
        return m_badVersion;
    const HeaderCount length = counted(request.connection, MHD_HTTP_HEADER_CONTENT_LENGTH);
    const HeaderCount hosts = counted(request.connection, MHD_HTTP_HEADER_HOST);
    if (length.count > 1 || length.notANumber || hosts.count > 1)
        return m_badRequest;
    if ((length.count == 1 && request.header(MHD_HTTP_HEADER_CONTENT_LENGTH).toLongLong() != 0) ||
        !request.header(MHD_HTTP_HEADER_TRANSFER_ENCODING).isEmpty())
        return m_tooLarge;
    if (request.method != "GET" && request.method != "HEAD")
        return m_notAllowed;
    return nullptr;
}

Prepared HttpServer::answer(const HttpRequest& request) const {
    return m_handler(request);
}
