#include "HeadGate.h"

#include "RequestHead.h"

#include <algorithm>
#ifdef Q_OS_WIN
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_WIN
using PollEntry = WSAPOLLFD;
int pollSockets(PollEntry* entries, size_t count, int ms) {
    return WSAPoll(entries, ULONG(count), ms);
}
void closeSocket(MHD_socket s) {
    closesocket(s);
}
void makeNonBlocking(MHD_socket s) {
    u_long on = 1;
    ioctlsocket(s, FIONBIO, &on);
}
bool wouldBlock() {
    return WSAGetLastError() == WSAEWOULDBLOCK;
}
#else
using PollEntry = pollfd;
int pollSockets(PollEntry* entries, size_t count, int ms) {
    return ::poll(entries, nfds_t(count), ms);
}
void closeSocket(MHD_socket s) {
    ::close(s);
}
void makeNonBlocking(MHD_socket s) {
    fcntl(s, F_SETFL, fcntl(s, F_GETFL) | O_NONBLOCK);
}
bool wouldBlock() {
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}
#endif
#ifdef MSG_NOSIGNAL
constexpr int kSendFlags = MSG_NOSIGNAL; // a client gone is no reason to end the program
#else
constexpr int kSendFlags = 0;
#endif

// Linux wakes a poll for a socket only once this many bytes are there, so a
// head still coming in is not looked at again until more of it has come.
// Elsewhere the socket is looked at again after a pause.
bool wakeOnlyAt(MHD_socket s, int bytes) {
#ifdef Q_OS_LINUX
    return setsockopt(s, SOL_SOCKET, SO_RCVLOWAT, &bytes, sizeof bytes) == 0;
#else
    Q_UNUSED(s);
    Q_UNUSED(bytes);
    return false;
#endif
}

QByteArray refusalText(int status) {
    const char* reason = status == 413   ? "Content Too Large"
                         : status == 414 ? "URI Too Long"
                         : status == 431 ? "Request Header Fields Too Large"
                                         : "Bad Request";
    const QByteArray body = QByteArray(reason) + '\n';
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
           "\r\nConnection: close\r\nContent-Type: text/plain; charset=utf-8\r\n"
           "Content-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

QByteArray addressOf(const sockaddr_storage& peer) {
    if (peer.ss_family == AF_INET6) {
        const auto& a = reinterpret_cast<const sockaddr_in6&>(peer).sin6_addr;
        return QByteArray(reinterpret_cast<const char*>(&a), sizeof a);
    }
    const auto& a = reinterpret_cast<const sockaddr_in&>(peer).sin_addr;
    return QByteArray(reinterpret_cast<const char*>(&a), sizeof a);
}

constexpr auto kLinger = std::chrono::seconds(2); // for a refused client to read its answer
constexpr auto kLookAgain = std::chrono::milliseconds(20);
constexpr auto kAcceptAgain = std::chrono::milliseconds(100);

} // namespace

HeadGate::HeadGate(MHD_socket listening, Limits limits, HandOn handOn, Served served)
    : m_listening(listening)
    , m_limits(limits)
    , m_handOn(std::move(handOn))
    , m_served(std::move(served))
    , m_buffer(size_t(limits.headBytes) + 1) {
    makeNonBlocking(m_listening);
#ifndef Q_OS_WIN
    int fds[2];
    if (pipe(fds) == 0) {
        m_wake[0] = fds[0];
        m_wake[1] = fds[1];
    }
#endif
    m_thread = std::thread([this] { run(); });
}

HeadGate::~HeadGate() {
    m_stop = true;
#ifndef Q_OS_WIN
    if (m_wake[1] != MHD_INVALID_SOCKET)
        (void)!::write(m_wake[1], "x", 1);
#endif
    m_thread.join();
    for (const auto& [s, w] : m_connections)
        closeSocket(s);
    closeSocket(m_listening);
#ifndef Q_OS_WIN
    for (MHD_socket s : m_wake)
        if (s != MHD_INVALID_SOCKET)
            ::close(s);
#endif
}

void HeadGate::run() {
    std::vector<PollEntry> entries;
    while (!m_stop) {
        const Clock::time_point now = Clock::now();
        Clock::time_point next = Clock::time_point::max();
        entries.clear();
        // Where no file is left to accept with, the waiting connections stay
        // readable: looked at again after a pause instead of at once.
        const bool accepting = m_acceptAgain <= now;
        entries.push_back(PollEntry{m_listening, short(accepting ? POLLIN : 0), 0});
        if (!accepting)
            next = m_acceptAgain;
#ifndef Q_OS_WIN
        if (m_wake[0] != MHD_INVALID_SOCKET)
            entries.push_back(PollEntry{m_wake[0], POLLIN, 0});
#endif
        for (const auto& [s, w] : m_connections) {
            next = std::min(next, w.deadline);
            if (w.quietUntil > now)
                next = std::min(next, w.quietUntil);
            else
                entries.push_back(PollEntry{s, POLLIN, 0});
        }
        int ms = next == Clock::time_point::max()
                     ? -1
                     : int(std::chrono::ceil<std::chrono::milliseconds>(next - now).count());
#ifdef Q_OS_WIN
        ms = ms < 0 ? 200 : std::min(ms, 200); // to see the end asked for
#endif
        if (pollSockets(entries.data(), entries.size(), std::max(ms, 0)) < 0)
            continue;
        if (m_stop)
            break;
        const Clock::time_point then = Clock::now();
        for (const PollEntry& e : entries) {
            if (e.fd == m_listening || e.fd == m_wake[0] || !e.revents)
                continue;
            const auto it = m_connections.find(e.fd);
            if (it != m_connections.end() && !look(it->first, it->second, then))
                m_connections.erase(it);
        }
        for (auto it = m_connections.begin(); it != m_connections.end();)
            it->second.deadline <= then ? drop(it++) : void(++it);
        if (entries.front().revents)
            accept(then);
        m_waiting = int(m_connections.size());
    }
}

void HeadGate::accept(Clock::time_point now) {
    for (int i = 0; i < 64; ++i) { // then the waiting ones get their turn
        sockaddr_storage peer{};
        socklen_t size = sizeof peer;
        const MHD_socket s = ::accept(m_listening, reinterpret_cast<sockaddr*>(&peer), &size);
        if (s == MHD_INVALID_SOCKET) {
#ifdef ECONNABORTED
            if (errno == ECONNABORTED)
                continue; // gone before it was taken
#endif
            if (!wouldBlock())
                m_acceptAgain = now + kAcceptAgain;
            return;
        }
        makeNonBlocking(s);
        const QByteArray address = addressOf(peer);
        if (!makeRoom(address)) {
            closeSocket(s);
            continue;
        }
        Waiting w;
        w.peer = QByteArray(reinterpret_cast<const char*>(&peer), int(size));
        w.address = address;
        w.since = now;
        w.deadline = now + std::chrono::seconds(m_limits.timeoutSeconds);
        m_connections.emplace(s, w);
        m_waiting = int(m_connections.size());
    }
}

// Room for one more connection from `address`: the one waiting longest goes
// when the server is full. None when that address has its share waiting, or
// every connection is being served.
bool HeadGate::makeRoom(const QByteArray& address) {
    const auto fromThere =
        std::count_if(m_connections.begin(), m_connections.end(),
                      [&](const auto& c) { return c.second.address == address; });
    if (fromThere >= m_limits.perAddress)
        return false;
    if (int(m_connections.size()) + m_served() < m_limits.connections)
        return true;
    if (m_connections.empty())
        return false;
    const auto oldest = std::min_element(
        m_connections.begin(), m_connections.end(),
        [](const auto& a, const auto& b) { return a.second.since < b.second.since; });
    drop(oldest);
    return true;
}

void HeadGate::drop(std::map<MHD_socket, Waiting>::iterator it) {
    closeSocket(it->first);
    m_connections.erase(it);
}

bool HeadGate::look(MHD_socket s, Waiting& w, Clock::time_point now) {
    if (w.closing) { // read and dropped until the client closes
        const auto n = recv(s, m_buffer.data(), int(m_buffer.size()), 0);
        if (n > 0 || (n < 0 && wouldBlock()))
            return true;
        closeSocket(s);
        return false;
    }
    const auto n = recv(s, m_buffer.data(), int(m_buffer.size()), MSG_PEEK);
    if (n < 0 && wouldBlock())
        return true;
    if (n <= 0) {
        closeSocket(s);
        return false;
    }
    const HeadCheck check = checkHeads(QByteArrayView(m_buffer.data(), n));
    if (check.refusal) {
        refuse(s, w, check.refusal, now);
        return true;
    }
    if (check.heads > 0) {
        wakeOnlyAt(s, 1);
        m_handOn(s, reinterpret_cast<const sockaddr*>(w.peer.constData()), int(w.peer.size()),
                 check.heads);
        return false;
    }
    if (n > m_limits.headBytes) {
        refuse(s, w, 431, now);
        return true;
    }
    if (!wakeOnlyAt(s, int(n) + 1))
        w.quietUntil = now + kLookAgain;
    return true;
}

// The refusal goes out whole (it is small, the socket's buffer is empty), then
// nothing more: what the client sent behind it is read and dropped, so that
// closing does not reset the connection before the client has read it.
void HeadGate::refuse(MHD_socket s, Waiting& w, int status, Clock::time_point now) {
    const QByteArray answer = refusalText(status);
    (void)!send(s, answer.constData(), int(answer.size()), kSendFlags);
#ifdef Q_OS_WIN
    shutdown(s, SD_SEND);
#else
    shutdown(s, SHUT_WR);
#endif
    wakeOnlyAt(s, 1);
    w.closing = true;
    w.quietUntil = now;
    w.deadline = now + kLinger;
}
