// Running a program with an argument vector, without a shell.
#pragma once

#include <string>
#include <vector>

namespace volmar::platform {

// Flushes all units, runs the program at `path` (no search of PATH) with
// `args` as its argument vector (args[0] is its name) sharing this process's
// standard streams, and waits for it. Returns its exit status, 128 + signal
// number when a signal ended it, -1 when it could not be started.
int run_program(const std::string& path, const std::vector<std::string>& args);

}  // namespace volmar::platform
