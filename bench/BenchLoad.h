#pragma once

#include <sys/types.h>
#include <vector>

// A busy machine, for the barrier bench and for trying the program under
// load by hand: processor hogs, a disk writer that forces its data out, and
// clients that poll the live results as fast as they are answered. Each is a
// process of its own (this program started again in a role), so that it can
// be stopped by killing it.
//
//   talfix_bench_barriers --hog
//   talfix_bench_barriers --disk <folder>
//   talfix_bench_barriers --clients <port> <count>
namespace BenchLoad {

// Runs the role that argv names and does not return; false when it names none.
bool runRole(int argc, char** argv);
// `hogs` processor hogs, one disk writer in `folder` and `clients` clients of
// the live server on `port` (none with port 0).
std::vector<pid_t> start(int hogs, const char* folder, int port, int clients);
void stop(std::vector<pid_t>& load);

} // namespace BenchLoad
