#pragma once

#include <QByteArray>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <microhttpd.h>
#include <thread>
#include <vector>

struct sockaddr;

// Connections from their accept until the heads they sent first are in, in a
// thread of its own: sound heads hand the connection on, others are refused
// (and the connection closed), and one that has sent no whole head in time is
// closed. While they wait, nothing of theirs is read: the library reads the
// heads itself once they are handed on. When the server is full, the
// connections waiting longest make room for a new one, so that connections
// held open without a request cannot lock spectators out.
class HeadGate {
public:
    struct Limits {
        int connections;    // waiting here and served by the library together
        int perAddress;     // waiting here
        int timeoutSeconds; // for the whole first head
        int headBytes;      // the longest head; a longer one gets 431
    };
    // The connection, its peer and how many requests it sent whole; the
    // receiver owns the socket from then on.
    using HandOn = std::function<void(MHD_socket, const sockaddr*, int size, int heads)>;
    // How many connections the library serves now.
    using Served = std::function<int()>;

    HeadGate(MHD_socket listening, Limits limits, HandOn handOn, Served served);
    ~HeadGate(); // closes the listening socket and every connection waiting
    HeadGate(const HeadGate&) = delete;
    HeadGate& operator=(const HeadGate&) = delete;

    int waiting() const { return m_waiting.load(); }

private:
    using Clock = std::chrono::steady_clock;
    struct Waiting {
        QByteArray peer;    // the struct sockaddr as accepted
        QByteArray address; // the peer's address without its port
        Clock::time_point since, deadline;
        Clock::time_point quietUntil; // not looked at again before, where peeking cannot wait
        bool closing = false;         // refused: its answer is out, what it still sends is dropped
    };

    void run();
    void accept(Clock::time_point now);
    // Looks at what the connection sent; false when it is done with here.
    bool look(MHD_socket s, Waiting& w, Clock::time_point now);
    void refuse(MHD_socket s, Waiting& w, int status, Clock::time_point now);
    void drop(std::map<MHD_socket, Waiting>::iterator it);
    bool makeRoom(const QByteArray& address);

    MHD_socket m_listening;
    Limits m_limits;
    HandOn m_handOn;
    Served m_served;
    std::map<MHD_socket, Waiting> m_connections;
    Clock::time_point m_acceptAgain; // accepting paused until then: no file left
    std::vector<char> m_buffer;
    std::atomic<int> m_waiting{0};
    std::atomic<bool> m_stop{false};
    MHD_socket m_wake[2]{MHD_INVALID_SOCKET, MHD_INVALID_SOCKET};
    std::thread m_thread;
};
