// A Fortran client writing on unit 6 between the library's lines, with
// standard output sent to a file: the file holds every line in order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

TEST(MixedOutput, UnitSixKeepsTheOrderOfClientAndLibraryLines) {
  fs::path prog = fs::path(VOLMAR_BUILD_DIR) / "tests" / "abi_mixed_output";
  ASSERT_TRUE(fs::exists(prog)) << prog;
  char tmpl[] = "/tmp/volmar_mixed_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  fs::path dir = tmpl;
  fs::path out = dir / "stdout.txt";
  std::string cmd = "cd '" + dir.string() + "' && '" + prog.string() + "' > '" + out.string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream in(out);
  std::ostringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(),
            "six: client 1\n"
            "six: library 1\n"
            "six: printed\n"
            "six: partial ended by the client\n"
            "six: client partial ended by the library\n"
            "six: client 2\n"
            "ok mixed output\n");
  fs::remove_all(dir);
}
