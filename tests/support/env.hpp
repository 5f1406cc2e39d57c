// Environment variables changed by a test and put back afterwards.
#pragma once

#include <stdlib.h>

#include <map>
#include <optional>
#include <string>

namespace volmar_test {

// Sets and unsets variables; each one's value before its first change comes
// back when the object goes (or on restore()).
class EnvSaver {
 public:
  EnvSaver() = default;
  EnvSaver(const EnvSaver&) = delete;
  EnvSaver& operator=(const EnvSaver&) = delete;
  ~EnvSaver() { restore(); }

  void set(const std::string& name, const std::string& value) {
    remember(name);
    setenv(name.c_str(), value.c_str(), 1);
  }
  void unset(const std::string& name) {
    remember(name);
    unsetenv(name.c_str());
  }
  void set_or_unset(const std::string& name, const char* value) {  // nullptr: unset
    if (value)
      set(name, value);
    else
      unset(name);
  }
  void restore() {
    for (auto& [name, old] : saved_) {
      if (old)
        setenv(name.c_str(), old->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    saved_.clear();
  }

 private:
  void remember(const std::string& name) {
    if (saved_.count(name)) return;
    const char* old = std::getenv(name.c_str());
    saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
  }
  std::map<std::string, std::optional<std::string>> saved_;
};

// One variable set (or unset, for nullptr) for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) { env_.set_or_unset(name, value); }

 private:
  EnvSaver env_;
};

}  // namespace volmar_test
