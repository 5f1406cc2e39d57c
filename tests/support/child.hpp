// Test bodies run in a child process: forked, or this test executable run
// again under a frozen clock.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/uio.hpp"
#include "support/files.hpp"

namespace volmar_test {

struct ChildResult {
  int status = -1;  // exit status, or -signal
  std::string out, err;
};

// Runs `body` in a child process with standard output and standard error on
// files; a body that returns ends the child with status 99.
inline ChildResult run_in_child(const std::function<void()>& body) {
  char out_name[] = "/tmp/volmar_child_out_XXXXXX";
  char err_name[] = "/tmp/volmar_child_err_XXXXXX";
  int out_fd = mkstemp(out_name), err_fd = mkstemp(err_name);
  ChildResult r;
  if (out_fd < 0 || err_fd < 0) return r;
  uio::flush_all();
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    body();
    uio::quit(99);
  }
  int ws = 0;
  waitpid(pid, &ws, 0);
  r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -WTERMSIG(ws);
  r.out = slurp(out_name);
  r.err = slurp(err_name);
  close(out_fd);
  close(err_fd);
  unlink(out_name);
  unlink(err_name);
  return r;
}

// True in a child started by run_frozen.
inline bool frozen() { return std::getenv("VOLMAR_FROZEN_CLOCK") != nullptr; }

// Runs the tests of this executable that match `filter` again, in a child
// whose clock stands still at `when` (local time of `tz`), through Debian's
// faketime. Returns the child's exit status; its output goes to `output`.
inline int run_frozen(const char* when, const char* tz, const char* filter, std::string& output) {
  std::array<char, 4096> self{};
  const ssize_t n = readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (n <= 0) return -1;
  const std::string cmd = std::string("TZ='") + tz +
                          "' VOLMAR_FROZEN_CLOCK=1 ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0 "
                          "faketime -f '" + when + "' '" + std::string(self.data(), static_cast<std::size_t>(n)) +
                          "' --gtest_filter='" + filter + "' 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  std::array<char, 4096> buf{};
  for (std::size_t got; (got = fread(buf.data(), 1, buf.size(), p)) > 0;) output.append(buf.data(), got);
  return pclose(p);
}

#define VOLMAR_ONLY_UNDER_FROZEN_CLOCK() \
  if (!volmar_test::frozen()) GTEST_SKIP() << "runs in a child under a frozen clock"

}  // namespace volmar_test
