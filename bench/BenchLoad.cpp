/*
 * Puts load on the machine by starting this executable again as separate processes, each in one
 * role. start() launches them through spawn() and returns their ids, which stop() uses to kill and
 * collect them. In the new process main has to call runRole() before its own work, or the child
 * would run as an ordinary bench. The role loops have no end condition, so the load lasts until it
 * is killed.
 */
#include "BenchLoad.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

[[noreturn]] void hog() {
    // volatile makes each addition a real load and store, so the counting cannot be optimised
    // away.
    volatile unsigned long n = 0;
    for (;;)
        n = n + 1;
}

[[noreturn]] void diskWriter(const char* folder) {
    const std::string path = std::string(folder) + "/talfix-load.bin";
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The name goes at once while the descriptor stays usable, so a killed writer leaves no file
    // behind.
    unlink(path.c_str());
    std::string block(1 << 20, 'x');
    for (int i = 0;; ++i) {
        // Back to the start after 64 blocks of 1 MiB, which keeps the file at 64 MiB at most.
        if (i % 64 == 0)
            lseek(file, 0, SEEK_SET);
        // Any failure, a full disk or a descriptor of -1 included, leads to a short pause and
        // another try.
        if (write(file, block.data(), block.size()) < 0 || fdatasync(file) != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// One keep-alive connection, one request after another; a closed connection
// is opened again.
void client(int port) {
    const std::string request = "GET /results.json HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                "Accept-Encoding: gzip\r\n\r\n";
    std::string answer;
    char buffer[65536];
    for (;;) {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
            close(s);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        for (bool open = true; open;) {
            open = write(s, request.data(), request.size()) == ssize_t(request.size());
            answer.clear();
            size_t length = std::string::npos, headEnd = std::string::npos;
            // Ends when head, blank line and body are in: with headEnd 150 and a length of 1000,
            // at 1154 bytes. Until the head is complete, length stays npos and reading goes on.
            while (open && (length == std::string::npos || answer.size() < headEnd + 4 + length)) {
                const ssize_t n = read(s, buffer, sizeof buffer);
                open = n > 0;
                if (open)
                    answer.append(buffer, size_t(n));
                if (length == std::string::npos &&
                    (headEnd = answer.find("\r\n\r\n")) != std::string::npos) {
                    // The first letter is left out so that it may be capital or small. The text
                    // sought is 14 long, so the number follows there, and strtoul() skips the
                    // space. Without this header the answer counts as ending with its head.
                    const size_t at = answer.find("ontent-Length:");
                    length =
                        at == std::string::npos ? 0 : std::strtoul(&answer[at + 14], nullptr, 10);
                }
            }
        }
        close(s);
    }
}

[[noreturn]] void clients(int port, int count) {
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i)
        threads.emplace_back(client, port);
    for (std::thread& t : threads)
        t.join();
    // Reached only with a count of 0, as client() does not return.
    std::_Exit(0);
}

pid_t spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // An ordinary process, whatever the priority of the thread that starts it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSCHEDULER);
    posix_spawnattr_setschedpolicy(&attributes, SCHED_OTHER);
    // SCHED_OTHER takes no priority but 0, which the empty braces give.
    sched_param param{};
    posix_spawnattr_setschedparam(&attributes, &param);
    pid_t pid = -1;
    const bool spawned =
        posix_spawn(&pid, "/proc/self/exe", nullptr, &attributes, argv.data(), environ) == 0;
    posix_spawnattr_destroy(&attributes);
    return spawned ? pid : -1;
}

} // namespace

namespace BenchLoad {

// A role with too few arguments falls through to false, as if none had been named.
bool runRole(int argc, char** argv) {
    const std::string role = argc > 1 ? argv[1] : "";
    if (role == "--hog")
        hog();
    if (role == "--disk" && argc > 2)
        diskWriter(argv[2]);
    if (role == "--clients" && argc > 3)
        clients(std::atoi(argv[2]), std::atoi(argv[3]));
    return false;
}

// All clients share one process: 4 hogs and a port give 6 entries. A failed start stays in the
// list as -1.
std::vector<pid_t> start(int hogs, const char* folder, int port, int clientCount) {
    std::vector<pid_t> load;
    for (int i = 0; i < hogs; ++i)
        load.push_back(spawn({"load", "--hog"}));
    load.push_back(spawn({"load", "--disk", folder}));
    if (port > 0)
        load.push_back(
            spawn({"load", "--clients", std::to_string(port), std::to_string(clientCount)}));
    return load;
}

// All are killed before the first wait, so the load ends at once; waitpid() then keeps them from
// staying as zombies. The test for pid > 0 is vital: kill() with -1 would signal every process
// this user may signal.
void stop(std::vector<pid_t>& load) {
    for (pid_t pid : load)
        if (pid > 0)
            kill(pid, SIGKILL);
    for (pid_t pid : load)
        if (pid > 0)
            waitpid(pid, nullptr, 0);
    load.clear();
}

} // namespace BenchLoad
