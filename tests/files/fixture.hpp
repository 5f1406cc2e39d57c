// A file-layer test: a temporary working directory, the unit table as start-up
// leaves it (standard units 5/6/7, every other unit free), and the log and
// error-line units on files of their own, so the short lines can be read back.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/uio.hpp"
#include "support/env.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"
#include "volmar/files_records.h"

namespace volmar_test {

inline constexpr int kLogUnit = 91;    // UU
inline constexpr int kErrorUnit = 92;  // UE

class FileLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.ok());
    old_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    env_.unset("kud_fs5files");
    for (const char* v : {"APPS_DEFAULTS", "APPS_DEFAULTS_USER", "APPS_DEFAULTS_PROG", "APPS_DEFAULTS_SITE"})
      env_.unset(v);
    initial_ = updaio_;
    initial_files_ = ufiles_;
    updaio_.UR = updaio_.UTR = 5;
    updaio_.UTW = 6;
    updaio_.UW = 7;
    for (auto& e : updaio_.UPRECL) e = -1;
    updaio_.UPRECL[4] = updaio_.UPRECL[6] = 0;
    open_line_units();
  }
  void TearDown() override {
    uio::reset_for_tests();
    std::filesystem::current_path(old_cwd_);
    updaio_ = initial_;
    ufiles_ = initial_files_;
  }
  // Log and error-line units (re)opened on fresh files.
  void open_line_units() {
    uio::open(kLogUnit, uio::OpenSpec{path("log.lines"), uio::Status::Replace});
    uio::open(kErrorUnit, uio::OpenSpec{path("error.lines"), uio::Status::Replace});
    updaio_.UU = kLogUnit;
    updaio_.UE = kErrorUnit;
    updaio_.UPRECL[kLogUnit - 1] = updaio_.UPRECL[kErrorUnit - 1] = 0;
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  // The lines written so far on the log / error-line unit; the units start anew.
  std::pair<std::vector<std::string>, std::vector<std::string>> take_lines() {
    uio::close(kLogUnit);
    uio::close(kErrorUnit);
    auto r = std::make_pair(read_lines(path("log.lines")), read_lines(path("error.lines")));
    open_line_units();
    return r;
  }
  std::vector<std::string> log_lines() { return take_lines().first; }

  TempDir dir_{"volmar_files_"};
  EnvSaver env_;

 private:
  std::filesystem::path old_cwd_;
  volmar_updaio initial_{};
  volmar_ufiles initial_files_{};
};

}  // namespace volmar_test
