// Test bodies run in a child process, and the frozen-clock guard.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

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

// True under a frozen clock. Tests that read the clock live in suites named
// Frozen...; a line "// Frozen clock: <filter> at "<time>" in <zone>" in their
// source makes tests/CMakeLists.txt register them as one ctest entry run under
// faketime with that time and TZ (and VOLMAR_FROZEN_CLOCK set); the plain run
// of the executable leaves every Frozen suite out.
inline bool frozen() { return std::getenv("VOLMAR_FROZEN_CLOCK") != nullptr; }

#define VOLMAR_ONLY_UNDER_FROZEN_CLOCK() \
  if (!volmar_test::frozen()) GTEST_SKIP() << "runs under a frozen clock: see its ctest entry"

}  // namespace volmar_test
