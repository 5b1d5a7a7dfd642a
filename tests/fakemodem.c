/* Modem lines for pseudo-terminals, which have none: preloaded into a test,
 * it answers the modem-line ioctls of every pty descriptor from one set of
 * lines that the test reads and sets through fakemodem_lines() and
 * fakemodem_set_lines(). Like the serial drivers it counts the edges of the
 * input lines (TIOCGICOUNT) and lets a thread sleep until one comes
 * (TIOCMIWAIT); fakemodem_refuse_edges(1) or FAKEMODEM_EDGES=0 makes it
 * refuse both, as pseudo-terminals and some USB adapters do. Everything else
 * goes to the real ioctl. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/futex.h>
#include <linux/serial.h>
#include <poll.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

/* The lines first, so that a script may write them as one int; counts and
 * the change sequence after them. */
struct store {
    int lines;
    unsigned seq; /* moved on at every change; waiters sleep on it */
    int lock;
    unsigned dsr, cts, rng, dcd;
};

static struct store own_store;
static long reads, waits;
static int refused = -1;
static int quiet;

/* With FAKEMODEM_CONTROL naming a file, the lines live in that file, so that
 * another process (a script trying the program by hand) can switch them. */
static struct store* store(void) {
    static struct store* chosen;
    if (!chosen) {
        struct store* s = &own_store;
        const char* path = getenv("FAKEMODEM_CONTROL");
        int fd = path ? open(path, O_RDWR | O_CREAT, 0600) : -1;
        if (fd >= 0 && ftruncate(fd, sizeof(struct store)) == 0) {
            void* shared =
                mmap(NULL, sizeof(struct store), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (shared != MAP_FAILED)
                s = shared;
        }
        if (fd >= 0)
            close(fd);
        chosen = s;
    }
    return chosen;
}

static void lock(void) {
    while (__atomic_exchange_n(&store()->lock, 1, __ATOMIC_ACQUIRE))
        ;
}

static void unlock(void) { __atomic_store_n(&store()->lock, 0, __ATOMIC_RELEASE); }

static void wake_waiters(void) {
    __atomic_add_fetch(&store()->seq, 1, __ATOMIC_SEQ_CST);
    syscall(SYS_futex, &store()->seq, FUTEX_WAKE, INT_MAX, NULL, NULL, 0);
}

int fakemodem_lines(void) { return __atomic_load_n(&store()->lines, __ATOMIC_SEQ_CST); }

/* Sets the lines; the edges of the input lines are counted as the drivers
 * count them (the ring indicator on its trailing edge only). */
void fakemodem_set_lines(int bits) {
    struct store* s = store();
    lock();
    const int changed = s->lines ^ bits;
    if (changed & TIOCM_DSR)
        s->dsr++;
    if (changed & TIOCM_CTS)
        s->cts++;
    if (changed & TIOCM_RI && !(bits & TIOCM_RI))
        s->rng++;
    if (changed & TIOCM_CD)
        s->dcd++;
    __atomic_store_n(&s->lines, bits, __ATOMIC_SEQ_CST);
    unlock();
    if (!__atomic_load_n(&quiet, __ATOMIC_SEQ_CST))
        wake_waiters();
}

/* With 1, changes are counted but wake no waiting thread: a driver that
 * misses a wake-up. */
void fakemodem_quiet(int on) { __atomic_store_n(&quiet, on, __ATOMIC_SEQ_CST); }

/* A pulse on the lines `bits` that came and went at once: counted, never seen
 * in the lines. */
void fakemodem_pulse(int bits) {
    struct store* s = store();
    lock();
    if (bits & TIOCM_DSR)
        s->dsr += 2;
    if (bits & TIOCM_CTS)
        s->cts += 2;
    unlock();
    wake_waiters();
}

void fakemodem_refuse_edges(int refuse) { refused = refuse; }

static int refusing(void) {
    if (refused < 0) {
        const char* edges = getenv("FAKEMODEM_EDGES");
        refused = edges && strcmp(edges, "0") == 0;
    }
    return refused;
}

/* How often the lines were read, and how often a thread began to wait for an
 * edge: a test waits on them to know that a reader has seen a change and
 * gone on, without running its own event loop. */
long fakemodem_reads(void) { return __atomic_load_n(&reads, __ATOMIC_SEQ_CST); }
long fakemodem_waits(void) { return __atomic_load_n(&waits, __ATOMIC_SEQ_CST); }

/* A pty whose other side has gone answers as a pulled adapter does. */
static int hung_up(int fd) {
    struct pollfd p = {fd, 0, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLNVAL));
}

static int is_pty(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode))
        return 0;
    /* UNIX 98 pty slaves and the master multiplexer */
    return (major(st.st_rdev) >= 136 && major(st.st_rdev) <= 143) ||
           (major(st.st_rdev) == 5 && minor(st.st_rdev) == 2);
}

static int failed(int error) {
    errno = error;
    return -1;
}

static int get_counts(int fd, struct serial_icounter_struct* counts) {
    if (refusing())
        return failed(EINVAL);
    if (hung_up(fd))
        return failed(EIO);
    memset(counts, 0, sizeof *counts);
    lock();
    counts->dsr = store()->dsr;
    counts->cts = store()->cts;
    counts->rng = store()->rng;
    counts->dcd = store()->dcd;
    unlock();
    return 0;
}

/* Sleeps until a line of the mask has an edge after the call began; a signal
 * ends the sleep with EINTR, as in the drivers. */
static int wait_for_edge(int fd, int mask) {
    struct serial_icounter_struct before, now;
    if (refusing())
        return failed(ENOTTY);
    if (get_counts(fd, &before) != 0)
        return -1;
    __atomic_add_fetch(&waits, 1, __ATOMIC_SEQ_CST);
    for (;;) {
        const unsigned seq = __atomic_load_n(&store()->seq, __ATOMIC_SEQ_CST);
        if (get_counts(fd, &now) != 0)
            return -1;
        if (((mask & TIOCM_DSR) && now.dsr != before.dsr) ||
            ((mask & TIOCM_CTS) && now.cts != before.cts) ||
            ((mask & TIOCM_RNG) && now.rng != before.rng) ||
            ((mask & TIOCM_CD) && now.dcd != before.dcd))
            return 0;
        if (syscall(SYS_futex, &store()->seq, FUTEX_WAIT, seq, NULL, NULL, 0) != 0 &&
            errno == EINTR)
            return -1;
    }
}

int ioctl(int fd, unsigned long request, ...) {
    static int (*real_ioctl)(int, unsigned long, void*);
    va_list args;
    va_start(args, request);
    void* arg = va_arg(args, void*);
    va_end(args);
    if (!real_ioctl)
        real_ioctl = (int (*)(int, unsigned long, void*))dlsym(RTLD_NEXT, "ioctl");
    if (!is_pty(fd))
        return real_ioctl(fd, request, arg);

    switch (request) {
    case TIOCMGET:
        __atomic_add_fetch(&reads, 1, __ATOMIC_SEQ_CST);
        if (hung_up(fd))
            return failed(EIO);
        *(int*)arg = fakemodem_lines();
        return 0;
    case TIOCMSET:
        fakemodem_set_lines(*(int*)arg);
        return 0;
    case TIOCMBIS:
        fakemodem_set_lines(fakemodem_lines() | *(int*)arg);
        return 0;
    case TIOCMBIC:
        fakemodem_set_lines(fakemodem_lines() & ~*(int*)arg);
        return 0;
    case TIOCGICOUNT:
        return get_counts(fd, arg);
    case TIOCMIWAIT:
        return wait_for_edge(fd, (int)(long)arg);
    default:
        return real_ioctl(fd, request, arg);
    }
}
