// What the units printed: standard output or error captured around a body,
// and units opened on files of a temporary directory.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/uio.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"

namespace volmar_test {

// What one standard stream got while `body` ran, units flushed before and after.
inline std::string captured(void (*start)(), std::string (*finish)(), const std::function<void()>& body) {
  uio::flush_all();
  start();
  body();
  uio::flush_all();
  return finish();
}

inline std::string captured_stdout(const std::function<void()>& body) {
  return captured(testing::internal::CaptureStdout, testing::internal::GetCapturedStdout, body);
}

inline std::string captured_stderr(const std::function<void()>& body) {
  return captured(testing::internal::CaptureStderr, testing::internal::GetCapturedStderr, body);
}

// Units opened on files of a temporary directory; lines() closes a unit and
// gives back its records. The unit service is reset when the object goes.
class Printout {
 public:
  Printout() : dir_("volmar_pages_") {}
  ~Printout() { uio::reset_for_tests(); }
  std::string path(int unit) const { return (dir_ / ("unit" + std::to_string(unit))).string(); }
  void open(int unit) const { uio::open(unit, uio::OpenSpec{path(unit), uio::Status::Replace}); }
  std::vector<std::string> lines(int unit) const {
    uio::close(unit);
    return read_lines(path(unit));
  }

 private:
  TempDir dir_;
};

}  // namespace volmar_test
