// A Fortran client writing on unit 6 between the library's lines, with
// standard output sent to a file: the file holds every line in order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/files.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;

TEST(MixedOutput, UnitSixKeepsTheOrderOfClientAndLibraryLines) {
  fs::path prog = fs::path(VOLMAR_BUILD_DIR) / "tests" / "abi_mixed_output";
  ASSERT_TRUE(fs::exists(prog)) << prog;
  volmar_test::TempDir tmp("volmar_mixed_");
  ASSERT_TRUE(tmp.ok());
  const fs::path& dir = tmp.path();
  fs::path out = dir / "stdout.txt";
  std::string cmd = "cd '" + dir.string() + "' && '" + prog.string() + "' > '" + out.string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(volmar_test::slurp(out),
            "six: client 1\n"
            "six: library 1\n"
            "six: printed\n"
            "six: partial ended by the client\n"
            "six: client partial ended by the library\n"
            "six: client 2\n"
            "ok mixed output\n");
}
