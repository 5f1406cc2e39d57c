// Temporary directories that tests write their files in.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace volmar_test {

// A fresh directory /tmp/<tag>XXXXXX (mode 0700), removed with all it holds
// when the object goes.
class TempDir {
 public:
  explicit TempDir(const std::string& tag = "volmar_") {
    std::string tmpl = "/tmp/" + tag + "XXXXXX";
    if (mkdtemp(tmpl.data())) path_ = tmpl;
  }
  ~TempDir() {
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  bool ok() const { return !path_.empty(); }
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// A directory named by `tag` and this process, emptied and made again with
// the default mode (other users may enter it); it stays after the test.
inline std::filesystem::path scratch_dir(const char* tag) {
  namespace fs = std::filesystem;
  fs::path d = fs::temp_directory_path() / (std::string("volmar_") + tag + "_" + std::to_string(getpid()));
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

}  // namespace volmar_test
