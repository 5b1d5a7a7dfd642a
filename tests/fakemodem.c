/* Modem lines for pseudo-terminals, which have none: preloaded into a test,
 * it answers the modem-line ioctls of every pty descriptor from one set of
 * lines that the test reads and sets through fakemodem_lines() and
 * fakemodem_set_lines(). Everything else goes to the real ioctl. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>
#include <poll.h>
#include <stdarg.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>

static int own_lines;
static long reads;

/* With FAKEMODEM_CONTROL naming a file, the lines live in that file, so that
 * another process (a script trying the program by hand) can switch them. */
static int* lines_store(void) {
    static int* store;
    if (!store) {
        int* chosen = &own_lines;
        const char* path = getenv("FAKEMODEM_CONTROL");
        int fd = path ? open(path, O_RDWR | O_CREAT, 0600) : -1;
        if (fd >= 0 && ftruncate(fd, sizeof(int)) == 0) {
            void* shared = mmap(NULL, sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (shared != MAP_FAILED)
                chosen = shared;
        }
        if (fd >= 0)
            close(fd);
        store = chosen;
    }
    return store;
}

int fakemodem_lines(void) { return __atomic_load_n(lines_store(), __ATOMIC_SEQ_CST); }

void fakemodem_set_lines(int bits) { __atomic_store_n(lines_store(), bits, __ATOMIC_SEQ_CST); }

/* How often the lines were read: a test waits on it to know that a reader
 * has seen a change, without running its own event loop. */
long fakemodem_reads(void) { return __atomic_load_n(&reads, __ATOMIC_SEQ_CST); }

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
        if (hung_up(fd)) {
            errno = EIO;
            return -1;
        }
        *(int*)arg = fakemodem_lines();
        return 0;
    case TIOCMSET:
        fakemodem_set_lines(*(int*)arg);
        return 0;
    case TIOCMBIS:
        __atomic_or_fetch(lines_store(), *(int*)arg, __ATOMIC_SEQ_CST);
        return 0;
    case TIOCMBIC:
        __atomic_and_fetch(lines_store(), ~*(int*)arg, __ATOMIC_SEQ_CST);
        return 0;
    case TIOCMIWAIT: {
        /* Waits until a line of the mask changes. */
        const int mask = (int)(long)arg;
        const int before = fakemodem_lines();
        const struct timespec pause = {0, 1000000};
        while (((fakemodem_lines() ^ before) & mask) == 0)
            nanosleep(&pause, NULL);
        return 0;
    }
    default:
        return real_ioctl(fd, request, arg);
    }
}
