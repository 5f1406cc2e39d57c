// Running a program without a shell: posix_spawn of an absolute path (no
// search of PATH) with the arguments as they are, then waitpid.
#include "platform/spawn.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

#include "platform/uio.hpp"

extern char** environ;

namespace volmar::platform {

int run_program(const std::string& path, const std::vector<std::string>& args) {
  // The program writes on the same descriptors: what the units hold goes first.
  uio::flush_all();
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace volmar::platform
