// A SHEF decoder run in a test: input, error and parameter files in a
// temporary directory on registered units, and what the error unit got.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/uio.hpp"
#include "shef/shef.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"

namespace volmar_test {

class ShefRun : public ::testing::Test {
 protected:
  static constexpr int kIn = 61, kErr = 62, kParm = 63, kCopy = 64, kOut = 65;

  void TearDown() override {
    uio::clear_faults();
    for (auto s : {volmar::shef::Stream::In, volmar::shef::Stream::Out, volmar::shef::Stream::Parm,
                   volmar::shef::Stream::Error, volmar::shef::Stream::Copy})
      volmar::shef::put_unit(s, -1);
    uio::reset_for_tests();
  }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  void write_file(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }

  // Registers the input (bytes as given) and an error file; `parm` is the
  // parameter file's text, or nullptr for no parameter unit. Starts a run:
  // limit, counters and line reader as the decoder starts them.
  void start(const std::string& input, const char* parm = nullptr, bool error_unit = true) {
    using namespace volmar::shef;
    write_file("in", input);
    ASSERT_EQ(uio::open(kIn, uio::OpenSpec{path("in"), uio::Status::Old}), 0);
    put_unit(Stream::In, kIn);
    if (error_unit) {
      ASSERT_EQ(uio::open(kErr, uio::OpenSpec{path("err"), uio::Status::Replace}), 0);
      put_unit(Stream::Error, kErr);
    } else {
      put_unit(Stream::Error, -1);
    }
    if (parm) {
      write_file("parm", parm);
      ASSERT_EQ(uio::open(kParm, uio::OpenSpec{path("parm"), uio::Status::Old}), 0);
      put_unit(Stream::Parm, kParm);
    } else {
      put_unit(Stream::Parm, -1);
    }
    check_parameter_file();
    std::int32_t limit = 0;
    shmaxe(TableCmd::Initialize, s_, limit);
    s_ = {};
    shline(LineCmd::Initialize, s_);  // no line of an earlier test stays current
    s_ = {};
    sherr('I', 0, s_);
    shline(LineCmd::Initialize, s_);
  }

  // The error file's lines so far (the unit is closed).
  std::vector<std::string> error_lines() {
    uio::close(kErr);
    return read_lines(path("err"));
  }

  std::pair<std::int32_t, std::int32_t> counts() const {
    std::int32_t w = 0, e = 0;
    volmar::shef::sherrk('N', 0, w, e);
    return {w, e};
  }

  // The test parameter file, and a live scan for a lookup on its own.
  static std::string fixture_parm() { return slurp(std::string(VOLMAR_TEST_DATA) + "/SHEFPARM"); }
  void live_line() {
    s_.khar = 'X';
    s_.khpos = 10;
  }
  // The last warning and error numbers; the counters start again.
  std::pair<std::int32_t, std::int32_t> last_messages() {
    std::int32_t w = 0, e = 0;
    volmar::shef::sherrk('L', 0, w, e);
    volmar::shef::sherrk('I', 0, w, e);
    return {w, e};
  }

  // What a Python script printed (the script gets the test's directory as argv[1]).
  std::string python(const std::string& script) {
    write_file("script.py", script);
    std::string got;
    FILE* p = popen(("python3 " + path("script.py") + " " + dir_.str()).c_str(), "r");
    if (!p) return got;
    char buf[65536];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) got.append(buf, n);
    EXPECT_EQ(pclose(p), 0) << got.substr(0, 2000);
    return got;
  }

  TempDir dir_{"volmar_shef_"};
  volmar::shef::Scan s_;
};

}  // namespace volmar_test
