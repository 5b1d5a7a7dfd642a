/* Keep-alive GET requests from many clients spread over loopback addresses
 * (127.0.0.2, .3, ...), as spectators' phones come from addresses of their
 * own: a server's limit per address then counts as it would on a race day.
 * Prints the answers per second; fails when none came.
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

enum { kHead = 1 << 14, kChunk = 1 << 16 };

/* A client reads its answers as they come, of any size: only the head is
 * kept, the body is counted off. */
struct client {
    int fd, address;
    size_t have;     /* bytes of the head so far */
    size_t body;     /* of the answer's body still to come */
    int inBody;
    char head[kHead];
};

static char request[512];
static int port;

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

static void dial(int epoll, struct client* c) {
    struct sockaddr_in from = {.sin_family = AF_INET}, to = {.sin_family = AF_INET};
    from.sin_addr.s_addr = htonl(0x7f000002 + c->address);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    c->fd = socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    setsockopt(c->fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    bind(c->fd, (struct sockaddr*)&from, sizeof from);
    c->have = c->body = 0;
    c->inBody = 0;
    if (connect(c->fd, (struct sockaddr*)&to, sizeof to) != 0 ||
        send(c->fd, request, strlen(request), MSG_NOSIGNAL) < 0) {
        close(c->fd);
        c->fd = -1;
        return;
    }
    fcntl(c->fd, F_SETFL, O_NONBLOCK);
    struct epoll_event e = {.events = EPOLLIN, .data.ptr = c};
    epoll_ctl(epoll, EPOLL_CTL_ADD, c->fd, &e);
}

/* The body's length the head names (the name in any case); 0 if none. */
static size_t bodyLength(const char* head, size_t size) {
    static const char name[] = "\r\ncontent-length:";
    const size_t n = sizeof name - 1;
    for (size_t i = 0; i + n <= size; ++i)
        if (strncasecmp(head + i, name, n) == 0)
            return strtoul(head + i + n, NULL, 10);
    return 0;
}

/* Takes the bytes read; the answers they complete, or -1 for a head too long. */
static long take(struct client* c, const char* bytes, size_t size) {
    long answers = 0;
    while (size > 0) {
        if (c->inBody) {
            const size_t part = size < c->body ? size : c->body;
            c->body -= part;
            bytes += part;
            size -= part;
        } else {
            const size_t part = size < kHead - c->have ? size : kHead - c->have;
            memcpy(c->head + c->have, bytes, part);
            c->have += part;
            const char* end = memmem(c->head, c->have, "\r\n\r\n", 4);
            if (!end) {
                if (c->have == kHead)
                    return -1;
                bytes += part;
                size -= part;
                continue;
            }
            const size_t head = end - c->head + 4;
            const size_t over = c->have - head; /* read beyond the head: its body */
            c->body = bodyLength(c->head, head);
            c->inBody = 1;
            c->have = 0;
            bytes += part - over;
            size -= part - over;
        }
        if (c->inBody && c->body == 0) {
            c->inBody = 0;
            ++answers;
            send(c->fd, request, strlen(request), MSG_NOSIGNAL);
        }
    }
    return answers;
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
        all[i].address = i % addresses;
        dial(epoll, &all[i]);
    }
    long answers = 0;
    static char chunk[kChunk];
    const double began = now();
    struct epoll_event ready[64];
    while (now() - began < seconds) {
        const int n = epoll_wait(epoll, ready, 64, 100);
        for (int i = 0; i < n; ++i) {
            struct client* c = ready[i].data.ptr;
            const ssize_t got = recv(c->fd, chunk, sizeof chunk, 0);
            if (got < 0 && errno == EAGAIN)
                continue;
            const long done = got > 0 ? take(c, chunk, (size_t)got) : 0;
            if (done < 0) {
                fprintf(stderr, "http_load: an answer's head is longer than %d bytes\n", kHead);
                return 1;
            }
            answers += done;
            if (got <= 0) { /* closed: again */
                close(c->fd);
                dial(epoll, c);
            }
        }
    }
    if (answers == 0) {
        fprintf(stderr, "http_load: no answer in %.0f s\n", seconds);
        return 1;
    }
    printf("%.0f\n", answers / (now() - began));
    return 0;
}
