// The basin-boundary file program, run as a process in a temporary site directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gridded_support.hpp"
#include "support/child.hpp"
#include "support/env.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"

namespace {

using volmar_test::run_output;
using volmar_test::slurp;

// Runs the create_bas_bound program in a child process and checks its exit status, its printed
// text and the files it leaves. The fixture points geo_data and wem_taz at a fresh directory tree,
// which the child finds through its inherited environment. A test writes cards below ascii, runs
// the program, then reads back the text file and the packed binary file made from it. Arguments
// decide which of the two stages run and on which names, so later steps of a test build on files
// left by earlier ones.
volmar_test::ChildResult run_program(const std::vector<std::string>& args) {
  return volmar_test::run_in_child([&] {
    std::vector<char*> argv;
    std::string prog = VOLMAR_BUILD_DIR "/create_bas_bound";
    argv.push_back(prog.data());
    // execv wants pointers to non-const char. The pointers borrow from args, which must stay
    // unchanged until the call has been made.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(prog.c_str(), argv.data());
    // Reached only when execv fails. 127 differs from the 0 and 1 the tests expect, and _exit
    // leaves the test process's exit handlers and buffered output alone.
    _exit(127);
  });
}

class Basins : public testing::Test {
 protected:
  volmar_test::TempDir root{"volmar_basins_"};
  volmar_test::EnvSaver env;
  std::filesystem::path site;

  // The site directory is geo_data joined with wem_taz, here root/tsju. Both subdirectories are
  // made before the program runs.
  void SetUp() override {
    env.set("geo_data", root.path().string());
    env.set("wem_taz", "tsju");
    site = root.path() / "tsju";
    std::filesystem::create_directories(site / "ascii");
    std::filesystem::create_directories(site / "binary");
  }
  // The temporary stream closes at the end of the statement, so the cards are on disk before a run
  // starts. An existing file is replaced.
  void cards(const std::string& name, const std::string& text) const { std::ofstream(site / "ascii" / name) << text; }
  std::string ascii(const std::string& name) const { return slurp(site / "ascii" / name); }
  std::string binary(const std::string& name) const { return slurp(site / "binary" / name); }
};

constexpr const char* kSample = "BASN ENGL ABC12 'Upper Creek' 40.1 95.2 40.3 95.1 40.2 94.9 END\n";

TEST_F(Basins, SampleCardToTextAndHrapPoints) {
  cards("map_basin.orig", kSample);
  volmar_test::ChildResult r = run_program({});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string a = (site / "ascii").string(), b = (site / "binary").string();
  EXPECT_EQ(r.out, "token valus is: " + site.string() + "\nvolmar basin fname=" + a + "/map_basin.orig\n" +
                       "ascii file name=" + a + "/map_basin.dat\nbin file name=" + b + "/map_basin.bin\n");
  // The header line holds the identifier, XXX, -1 and the number of points; the quoted name does
  // not reach the file. Coordinates get four decimals.
  EXPECT_EQ(ascii("map_basin.dat"), "ABC12 XXX -1 3\n40.1000  95.2000\n40.3000  95.1000\n40.2000  94.9000\n");

  // The binary record, read by Python's struct; its HRAP points against PROJ.
  std::string fields = run_output(
      "python3 -c \"import struct,sys; d=open(sys.argv[1],'rb').read(); print(len(d)); "
      "i,n,o,c=struct.unpack('=9s21sii',d[:38]); print(i.rstrip(b'\\0').decode(), n.rstrip(b'\\0').decode(), o, c, "
      "i.endswith(b'\\0'*4)); print(*struct.unpack('=6f',d[38:]))\" " +
      b + "/map_basin.bin");
  std::istringstream in(fields);
  int len = 0, order = 0, count = 0;
  std::string id, name, padded;
  in >> len >> id >> name >> order >> count >> padded;
  // The record is packed: 9 + 21 + 4 + 4 = 38 octets of header, then 3 points of two 4-byte
  // floats, 24 more.
  EXPECT_EQ(len, 62);
  EXPECT_EQ(id, "ABC12");
  EXPECT_EQ(name, "XXX");
  EXPECT_EQ(order, -1);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(padded, "True");
  // The cards give west longitudes as positive numbers, while proj wants them negative and ahead
  // of the latitude. With to_meter its results come out in grid cells of 4762.5 m.
  std::istringstream want(run_output(
      "printf ' -95.2 40.1\\n -95.1 40.3\\n -94.9 40.2\\n' | proj -f %.6f +proj=stere +lat_0=90 +lat_ts=60 "
      "+lon_0=-105 +R=6371200 +to_meter=4762.5"));
  for (int k = 0; k < 3; ++k) {
    double x = 0, y = 0, e = 0, n = 0;
    in >> x >> y;
    want >> e >> n;
    // proj counts from the pole, which has HRAP coordinates (401, 1601). The tolerance leaves room
    // for the 4-byte floats of the file.
    EXPECT_NEAR(x, e + 401, 1e-3) << k;
    EXPECT_NEAR(y, n + 1601, 1e-3) << k;
  }
}

// A list runs on over cards, even with a pair split between them (42.0, then 97.0), and commas and
// parentheses merely separate numbers. It is closed by a keyword such as ELEV, AREA or END, or by
// a blank card.
TEST_F(Basins, PointListsOverLinesAndTheirEnds) {
  std::string big = "BASN BIG 'Big one'\n";
  for (int k = 0; k < 600; ++k) big += std::to_string(30 + k * 0.01) + " " + std::to_string(100 - k * 0.01) + "\n";
  big += "AREA 1234\n";
  cards("map_basin.orig",
        "# not a basin\n"
        "BASN METR TWO 'Two Lines' 41.0,96.0\n"
        "(41.5, 96.5) 42.0\n"
        "97.0 ELEV 100 200\n"
        "BASN NAMED Plain name (35 90 36 91)\n"
        "\n"  // a blank card closes the list
        "1 2\n" +
            big +
            "BASN VERYLONGIDENT 'x' 10 20 END\n"
            "BASN LAST 'Unclosed' 50 100 51 101\n");
  ASSERT_EQ(run_program({}).status, 0);
  std::string text = ascii("map_basin.dat");
  std::string want = "TWO XXX -1 3\n41.0000  96.0000\n41.5000  96.5000\n42.0000  97.0000\n"
                     "NAMED XXX -1 2\n35.0000  90.0000\n36.0000  91.0000\nBIG XXX -1 600\n";
  ASSERT_EQ(text.substr(0, want.size()), want);
  // Point 599 of BIG is 30 + 5.99 and 100 - 5.99. The next basin follows directly, with its
  // 13-letter identifier uncut in the text file.
  EXPECT_NE(text.find("\n35.9900  94.0100\nVERYLONGIDENT XXX -1 1\n10.0000  20.0000\n"), std::string::npos);
  EXPECT_EQ(text.find("LAST"), std::string::npos);  // an unclosed list is dropped
  std::string bin = binary("map_basin.bin");
  // Four basins are written, 62 + 54 + 4838 + 46 = 5000 octets.
  EXPECT_EQ(bin.size(), (38 + 8 * 3) + (38 + 8 * 2) + (38 + 8 * 600) + (38 + 8 * 1u));
  std::size_t last = bin.size() - (38 + 8);
  EXPECT_EQ(bin.substr(last, 9), std::string("VERYLONG\0", 9));  // cut to 8 in its field
}

TEST_F(Basins, ArgumentForms) {
  cards("map_basin.orig", kSample);
  cards("other.orig", "BASN OTHER 'o' 40 100 END\n");
  const std::string a = (site / "ascii").string(), b = (site / "binary").string();

  volmar_test::ChildResult r = run_program({"x", "y", "z"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Only 2 command line arguments allowed - Try again\n");
  // Too many arguments are refused before the text file is written.
  EXPECT_FALSE(std::filesystem::exists(site / "ascii" / "map_basin.dat"));

  // A bare name is looked up below ascii, whereas a name with a path is taken as it stands. Either
  // way the output keeps the name map_basin.dat.
  r = run_program({"other.orig"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find(" 2  volmar_basin_fname=" + a + "/other.orig\n"), std::string::npos);
  EXPECT_EQ(ascii("map_basin.dat"), "OTHER XXX -1 1\n40.0000  100.0000\n");

  const std::string path = root.path().string() + "/elsewhere.cards";
  std::ofstream(path) << kSample;
  r = run_program({path});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find(" 1  volmar_basin_fname=" + path + "\n"), std::string::npos);
  EXPECT_EQ(ascii("map_basin.dat").substr(0, 15), "ABC12 XXX -1 3\n");

  // "ascii": only the binary file is rebuilt from the text file.
  std::ofstream(site / "ascii" / "map_basin.dat") << "HAND XXX -1 1\n60.0000  105.0000\n";
  // With the old binary file gone, finding one afterwards proves that this run wrote it.
  std::filesystem::remove(site / "binary" / "map_basin.bin");
  r = run_program({"ascii"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "token valus is: " + site.string() + "\nascii file name=" + a + "/map_basin.dat\nbin file name=" +
                       b + "/map_basin.bin\n");
  EXPECT_EQ(binary("map_basin.bin").substr(0, 4), std::string("HAND", 4));
  EXPECT_EQ(binary("map_basin.bin").size(), 46u);

  r = run_program({"map_basin.dat", "mine.bin"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find(" ascii_file_name=" + a + "/map_basin.dat\n bin_file_name=" + b + "/mine.bin\n"),
            std::string::npos);
  EXPECT_EQ(binary("mine.bin"), binary("map_basin.bin"));

  // Names with a directory part, and a stage whose output is its input, are refused.
  r = run_program({"map_basin.dat", "../../escape.bin"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("\nError opening output file in create_bas_bound_bin!\n"), std::string::npos);
  // From root/tsju/binary the name would lead to root/escape.bin.
  EXPECT_FALSE(std::filesystem::exists(root.path() / "escape.bin"));
  // Opening the output for writing would empty the input, so the text must come through the
  // refused run unchanged.
  std::string before = ascii("map_basin.dat");
  r = run_program({a + "/map_basin.dat"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Error when attempting to open infile or outfile \n infile name=" + a +
                       "/map_basin.dat\n outfile name=" + a + "/map_basin.dat\n"),
            std::string::npos);
  EXPECT_EQ(ascii("map_basin.dat"), before);

  // A text file whose counts are not what they claim.
  for (const char* bad : {"X XXX -1 10000001\n", "X XXX -1\n", "X XXX -1 2\n1.0  2.0\n3.0\n", "X XXX -1 2\n1 2\n"}) {
    // The bad texts are a count of 10000001, a missing count, a second point without its
    // longitude, and one point where two are announced.
    std::ofstream(site / "ascii" / "map_basin.dat") << bad;
    r = run_program({"ascii"});
    EXPECT_EQ(r.status, 1) << bad;
    EXPECT_NE(r.out.find("\nError reading infile in create_bas_bound_bin!\ninfile name=" + a + "/map_basin.dat \n"),
              std::string::npos)
        << bad;
  }

  env.unset("wem_taz");
  r = run_program({});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Tokens geo_data and wem_taz must both be set\n");
}

}  // namespace
