// Wall-clock bound of a deterministic mutation run: on a loaded machine the
// run stops early instead of running into the test's timeout.
#pragma once

#include <chrono>
#include <cstdlib>

namespace volmar_test {

class FuzzBudget {
 public:
  // VOLMAR_FUZZ_SECONDS, default 90 s (the tests' timeout is 240 s).
  FuzzBudget() {
    const char* s = std::getenv("VOLMAR_FUZZ_SECONDS");
    const long seconds = s != nullptr && std::atol(s) > 0 ? std::atol(s) : 90;
    end_ = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  }
  // Looks at the clock before every input: one input of the sanitizer build can take milliseconds.
  bool spent() const { return std::chrono::steady_clock::now() >= end_; }

 private:
  std::chrono::steady_clock::time_point end_;
};

}  // namespace volmar_test
