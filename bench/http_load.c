/* Keep-alive GET requests from many clients spread over loopback addresses
 * (127.0.0.2, .3, ...), as spectators' phones come from addresses of their
 * own: a server's limit per address then counts as it would on a race day.
 * Prints the answers per second.
 *
 *   http_load PORT PATH CLIENTS ADDRESSES SECONDS
 */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

/* The largest answer, head included, that answered() can see whole. */
enum { kBuffer = 1 << 16 };

/* The first `have` bytes of `in` are received but not yet counted as an answer; `address` is the
   offset from 127.0.0.2. */
struct client {
    int fd, address;
    size_t have;
    char in[kBuffer];
};

static char request[512];
static int port;

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

/* Serves the first connection and each later one. `have` goes back to 0, or half an answer from
   the old connection would be joined to the new one. */
static void dial(int epoll, struct client* c) {
    struct sockaddr_in from = {.sin_family = AF_INET}, to = {.sin_family = AF_INET};
    /* Added in host order, then swapped: address 3 gives 127.0.0.5. The source port stays 0, so
       the system picks a free one. */
    from.sin_addr.s_addr = htonl(0x7f000002 + c->address);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    c->fd = socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    setsockopt(c->fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    bind(c->fd, (struct sockaddr*)&from, sizeof from);
    c->have = 0;
    if (connect(c->fd, (struct sockaddr*)&to, sizeof to) != 0 ||
        send(c->fd, request, strlen(request), 0) < 0) {
        close(c->fd);
        c->fd = -1;
        return;
    }
    /* Set after connect and the first send, which may block; otherwise connect would report
       EINPROGRESS, taken here for a failure. */
    fcntl(c->fd, F_SETFL, O_NONBLOCK);
    struct epoll_event e = {.events = EPOLLIN, .data.ptr = c};
    epoll_ctl(epoll, EPOLL_CTL_ADD, c->fd, &e);
}

/* One answer complete at the head of the buffer: its length, else 0. */
static size_t answered(const struct client* c) {
    const char* end = memmem(c->in, c->have, "\r\n\r\n", 4);
    if (!end)
        return 0;
    /* A head of 120 bytes with a length of 500 gives 620 once that much has arrived, 0 before.
       strtoul stops at the line's \r, so the buffer needs no closing zero. */
    size_t head = end - c->in + 4, body = 0;
    const char* length = memmem(c->in, head, "Content-Length:", 15);
    if (length)
        body = strtoul(length + 15, NULL, 10);
    return c->have >= head + body ? head + body : 0;
}

int main(int argc, char** argv) {
    if (argc != 6) {
        fprintf(stderr, "http_load PORT PATH CLIENTS ADDRESSES SECONDS\n");
        return 2;
    }
    port = atoi(argv[1]);
    const int clients = atoi(argv[3]), addresses = atoi(argv[4]);
    const double seconds = atof(argv[5]);
    snprintf(request, sizeof request, "GET %s HTTP/1.1\r\nHost: x\r\n\r\n", argv[2]);
    const int epoll = epoll_create1(0);
    struct client* all = calloc(clients, sizeof *all);
    for (int i = 0; i < clients; ++i) {
        /* Dealt out in turn: 500 clients on 50 addresses make 10 on each. */
        all[i].address = i % addresses;
        dial(epoll, &all[i]);
    }
    long answers = 0;
    const double began = now();
    struct epoll_event ready[64];
    while (now() - began < seconds) {
        const int n = epoll_wait(epoll, ready, 64, 100);
        for (int i = 0; i < n; ++i) {
            struct client* c = ready[i].data.ptr;
            const ssize_t got = recv(c->fd, c->in + c->have, kBuffer - c->have, 0);
            if (got <= 0 && !(got < 0 && errno == EAGAIN)) { /* closed: again */
                /* Closing also takes the socket out of epoll; dial() enters the new one. */
                close(c->fd);
                dial(epoll, c);
                continue;
            }
            if (got > 0)
                c->have += got;
            size_t length;
            /* One recv can end an answer and bring more behind it, hence the loop. The rest moves
               to the front, where answered() expects a head, and each counted answer sends the
               next request. */
            while ((length = answered(c)) > 0) {
                ++answers;
                memmove(c->in, c->in + length, c->have - length);
                c->have -= length;
                send(c->fd, request, strlen(request), 0);
            }
        }
    }
    /* Divides by the time really passed, since the last epoll_wait can run up to 100 ms past
       `seconds`. */
    printf("%.0f\n", answers / (now() - began));
    return 0;
}
