#include "HttpServer.h"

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
    delete static_cast<QByteArray*>(body);
}

// Called once when a request's head has arrived, and again when its body has
// (none here). A refusal goes out at once and ends the connection; an answer
// goes out on the second call: the library keeps the connection alive only
// for an answer given after the whole request was read.
MHD_Result onRequest(void* cls, MHD_Connection* connection, const char* url, const char* method,
                     const char* version, const char*, size_t* bodyBytes, void** state) {
    const auto* server = static_cast<const HttpServer*>(cls);
    HttpRequest request{method, url, connection};
    if (std::strcmp(version, MHD_HTTP_VERSION_1_1) != 0 &&
        std::strcmp(version, MHD_HTTP_VERSION_1_0) != 0)
        request.method.clear(); // refused as a version this server does not speak
    static char headRead;
    if (!*state) {
        *state = &headRead;
        const Prepared refused = server->refusal(request);
        return refused ? mhd().queue_response(connection, refused->status(), refused->response())
                       : MHD_YES;
    }
    *bodyBytes = 0;
    const Prepared answer = server->answer(request);
    return mhd().queue_response(connection, answer->status(), answer->response());
}

} // namespace

PreparedResponse::PreparedResponse(int status, const QByteArray& type, const QByteArray& body,
                                   const QList<HttpHeader>& headers)
    : m_status(status)
    , m_response(nullptr) {
    const MicroHttpdLibrary* lib = microHttpdLibrary();
    if (!lib)
        return; // no server can start to send it either
    // The library holds the bytes until the last connection has sent them.
    auto* held = new QByteArray(body);
    m_response = lib->create_response(size_t(held->size()), held->data(), freeBody, held);
    if (!type.isEmpty())
        lib->add_response_header(m_response, MHD_HTTP_HEADER_CONTENT_TYPE, type.constData());
    for (const auto& [name, value] : headers)
        lib->add_response_header(m_response, name.constData(), value.constData());
}

PreparedResponse::~PreparedResponse() {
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
        MHD_USE_AUTO_INTERNAL_THREAD | MHD_USE_ITC, 0, nullptr, nullptr, onRequest, this,
        MHD_OPTION_LISTEN_SOCKET, s, MHD_OPTION_CONNECTION_LIMIT, unsigned(m_limits.connections),
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, unsigned(m_limits.perAddress),
        MHD_OPTION_CONNECTION_TIMEOUT, unsigned(m_limits.timeoutSeconds),
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, size_t(m_limits.bytesPerConnection),
        MHD_OPTION_STRICT_FOR_CLIENT, 1, MHD_OPTION_END);
    if (!m_daemon) {
        closeSocket(s);
        return QStringLiteral("Der Webserver kann nicht starten");
    }
    const MHD_DaemonInfo* info = lib->get_daemon_info(m_daemon, MHD_DAEMON_INFO_BIND_PORT);
    m_port = info ? info->port : port;
    return QString();
}

int HttpServer::connectionCount() const {
    if (!m_daemon)
        return 0;
    const MHD_DaemonInfo* info =
        mhd().get_daemon_info(m_daemon, MHD_DAEMON_INFO_CURRENT_CONNECTIONS);
    return info ? int(info->num_connections) : 0;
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
