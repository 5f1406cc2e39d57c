// Nested include files, read from a temporary directory. Note and message
// lines were rendered with gfortran from the same formats; the expected
// records and levels follow the worked examples.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cardio/includes.hpp"
#include "support/capture.hpp"
#include "support/page_state.hpp"
#include "support/temp_dir.hpp"
#include "volmar/includes.h"
#include "volmar/records.h"

namespace vc = volmar::cardio;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {

const volmar_uinclx kInitialIncludes = uinclx_;
const volmar_uerorx kInitialErrors = uerorx_;
const std::string kBanner[] = {" ", " ", "+*** ERROR", "+*** ERROR"};

class Includes : public ::testing::Test {
 protected:
  void SetUp() override {
    volmar_test::reset_page_state();
    ASSERT_TRUE(tmp_.ok());
    set_dir(dir_.string() + "/");
    print_.open(30);
    upagex_.NPSPAG[29] = 1;  // already on its first page: no header
    upagex_.NPSMLN[29] = 100000;
  }
  void TearDown() override {
    uio::reset_for_tests();
    uinclx_ = kInitialIncludes;
    uerorx_ = kInitialErrors;
    uoptnx_.NOVPRT = 2;
    volmar_test::reset_page_state();
  }

  void set_dir(const std::string& d) { volmar_test::set_text(uinclx_.DIRINCL, sizeof(uinclx_.DIRINCL), d.c_str()); }
  std::string file(const std::string& name, const Lines& records) {
    const fs::path p = dir_ / name;
    fs::create_directories(p.parent_path());
    std::ofstream out(p);
    for (const std::string& r : records) out << r << "\n";
    return p.string();
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // One call with a record of the program's own (or a blank one).
  void call(const std::string& record, const char* typmsg = "ERROR", std::int32_t ickcol = 1,
            const char* kw = "INCLUDE") {
    recold_ = (record + std::string(80, ' ')).substr(0, 80);
    recnew_.assign(80, '*');
    const std::int32_t iprerr = 1, npunit = 30;
    uincld_(kw, recold_.data(), &ickcol, &nstlvl_, recnew_.data(), &lrecnew_, &iprerr, typmsg, &npunit, &istat_,
            std::string_view(kw).size(), recold_.size(), recnew_.size(), std::string_view(typmsg).size());
  }
  std::string recnew() const { return std::string(volmar::trim_right(recnew_)); }
  std::string recold() const { return std::string(volmar::trim_right(recold_)); }

  // The program's loop over its own records: the records it gets to use.
  Lines read_all(const Lines& own) {
    Lines got;
    for (const std::string& r : own) {
      nstlvl_ = 0;
      call(r);
      if (nstlvl_ == 0) {
        if (recnew().empty()) got.push_back(recold());
        continue;
      }
      while (nstlvl_ > 0) {
        if (lrecnew_ > 0) got.push_back(recnew());
        call("");
      }
      nstlvl_ = 0;
    }
    return got;
  }

  volmar_test::TempDir tmp_{"volmar_incl_"};
  const fs::path dir_ = tmp_.path();
  volmar_test::Printout print_;
  std::string recold_, recnew_;
  std::int32_t nstlvl_ = 0, lrecnew_ = -1, istat_ = -1;
};

Lines statement(const std::string& stmt) {
  return {"0*** NOTE - THE FOLLOWING 'INCLUDE' STATEMENT WILL BE PROCESSED:", "            " + stmt};
}
std::string level_note(const std::string& p, int level) {
  char n[8];
  std::snprintf(n, sizeof n, "%2d", level);
  return "0*** NOTE - RECORDS WILL BE INCLUDED FROM FILENAME " + p + ". NEST LEVEL IS " + n + ".";
}
std::string end_note(const std::string& p, int records) {
  char n[8];
  std::snprintf(n, sizeof n, "%6d", records);
  return "0*** NOTE - " + std::string(n) + " RECORDS INCLUDED FROM FILE " + p + ".";
}
Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(Includes, ReturnsTheRecordsOfAnIncludedFileOneByOne) {
  const std::string a = file("A", {"FIRST RECORD", "SECOND"});
  call("INCLUDE A");
  EXPECT_EQ(istat_, 0);
  EXPECT_EQ(nstlvl_, 1);
  EXPECT_EQ(recnew(), "FIRST RECORD");
  EXPECT_EQ(lrecnew_, 12);
  call("");
  EXPECT_EQ(recnew(), "SECOND");
  EXPECT_EQ(nstlvl_, 1);
  call("");
  EXPECT_EQ(recnew(), "");
  EXPECT_EQ(lrecnew_, 0);
  EXPECT_EQ(nstlvl_, -1);
  EXPECT_EQ(uinclx_.NINCL, 0);
  EXPECT_EQ(print_.lines(30), (statement("INCLUDE A") + Lines{level_note(a, 1), end_note(a, 2)}));
  EXPECT_EQ(upagex_.NPSNLN[29], 3 + 2 + 2);
  uio::UnitInfo info;
  uio::inquire(100, info);
  EXPECT_FALSE(info.opened);  // closed at its end

  // A record that is no include statement passes through untouched.
  nstlvl_ = 0;
  call("DATA 1 2");
  EXPECT_EQ(nstlvl_, 0);
  EXPECT_EQ(recnew(), "");
  EXPECT_EQ(recold(), "DATA 1 2");
}

TEST_F(Includes, RecognisesOnlyTheKeywordAsTheFirstWord) {
  file("A", {"FROM A"});
  struct Case {
    const char* record;
    const char* kw;
    std::int32_t ickcol, icincl;
    bool included;
  };
  const Case cases[] = {
      {"INCLUDE A", "INCLUDE", 1, 1, true},
      {" INCLUDE A", "INCLUDE", 1, 1, false},  // keyword not in column 1
      {" INCLUDE A", "INCLUDE", 0, 1, true},
      {"  INCLUDE A", "INCLUDE", 3, 1, true},
      {"INCLUDE(A)", "INCLUDE", 1, 1, false},  // the first word is "INCLUDE(A)"
      {"INCLUDE (A)", "INCLUDE", 1, 1, true},
      {"INCLUDE  A  ", "INCLUDE   ", 1, 1, true},  // trailing blanks of the keyword do not count
      {"INCLUDEX A", "INCLUDE", 1, 1, false},
      {"include A", "INCLUDE", 1, 1, false},
      {"X INCLUDE A", "INCLUDE", 0, 1, false},
      {"$INCLUDE A", "$INCLUDE", 1, 1, false},  // a comment while ICINCL is 1
      {"$INCLUDE A", "$INCLUDE", 1, 0, true},
      {"*INCLUDE A", "*INCLUDE", 1, 1, false},
      {"", "INCLUDE", 1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "'" << c.record << "' ICKCOL " << c.ickcol << " ICINCL " << c.icincl);
    uinclx_.ICINCL = c.icincl;
    nstlvl_ = 0;
    call(c.record, "ERROR", c.ickcol, c.kw);
    EXPECT_EQ(istat_, 0);
    EXPECT_EQ(nstlvl_, c.included ? 1 : 0);
    EXPECT_EQ(recnew(), c.included ? "FROM A" : "");
    if (c.included) {
      call("", "ERROR", c.ickcol, c.kw);
      EXPECT_EQ(nstlvl_, -1);
    }
  }
}

TEST_F(Includes, NestedFilesAndTheLevelTheCallerSees) {
  const std::string a = file("A", {"A1", "INCLUDE B", "A2"});
  const std::string b = file("B", {"B1"});
  struct Step {
    const char* recnew;
    std::int32_t nstlvl;
  };
  call("INCLUDE A");
  const Step steps[] = {{"B1", 2}, {"", 2}, {"A2", 2}, {"", -1}};  // a nested end leaves NSTLVL alone
  EXPECT_EQ(recnew(), "A1");
  EXPECT_EQ(nstlvl_, 1);
  for (const Step& s : steps) {
    call("");
    EXPECT_EQ(istat_, 0);
    EXPECT_EQ(recnew(), s.recnew);
    EXPECT_EQ(nstlvl_, s.nstlvl);
  }
  EXPECT_EQ(print_.lines(30), (statement("INCLUDE A") + Lines{level_note(a, 1)} + statement("INCLUDE B") +
                               Lines{level_note(b, 2), end_note(b, 1), end_note(a, 3)}));

  // The program's loop gets its own and the included records in order.
  print_.open(30);
  EXPECT_EQ(read_all({"OWN 1", "INCLUDE A", "OWN 2"}), (Lines{"OWN 1", "A1", "B1", "A2", "OWN 2"}));
}

TEST_F(Includes, AFileAlreadyBeingReadIsRefused) {
  const std::string a = file("A", {"INCLUDE A", "AFTER"});
  call("INCLUDE A");
  EXPECT_EQ(istat_, 5);
  EXPECT_EQ(recnew(), "AFTER");  // the next record of the outer file
  EXPECT_EQ(nstlvl_, 2);         // the refused level, as the statement set it
  EXPECT_EQ(uinclx_.NINCL, 1);
  EXPECT_EQ(recold(), "");
  call("");
  EXPECT_EQ(nstlvl_, -1);
  EXPECT_EQ(print_.lines(30),
            (statement("INCLUDE A") + Lines{level_note(a, 1)} + statement("INCLUDE A") + Lines{level_note(a, 2)} +
             Lines(std::begin(kBanner), std::end(kBanner)) +
             Lines{"+*** ERROR - INCLUDE SPECIFIED IS SAME AS ONE CURRENTLY BEING PROCESSED AND WILL BE IGNORED.",
                   end_note(a, 2)}));
  EXPECT_EQ(uerorx_.MAXCDE, 8);

  // The same file under another spelling or through a link is the same file.
  file("C", {"INCLUDE ./C", "INCLUDE L", "AFTER C"});
  fs::create_symlink(path("C"), path("L"));
  print_.open(30);
  nstlvl_ = 0;
  call("INCLUDE C");  // both inner statements are refused within this call
  EXPECT_EQ(istat_, 5);
  EXPECT_EQ(uinclx_.NINCL, 1);
  EXPECT_EQ(recnew(), "AFTER C");
  const Lines refused = print_.lines(30);
  EXPECT_EQ(std::count(refused.begin(), refused.end(),
                       "+*** ERROR - INCLUDE SPECIFIED IS SAME AS ONE CURRENTLY BEING PROCESSED AND WILL BE IGNORED."),
            2);
  print_.open(30);
  call("");
  EXPECT_EQ(nstlvl_, -1);
}

TEST_F(Includes, FilesThatAreNotThereOrNotRegularAreRefused) {
  file("A", {"SECRET"});
  file("sub/x", {"X"});
  ASSERT_EQ(mkfifo(path("F").c_str(), 0600), 0);
  set_dir(path("sub") + "/");
  struct Case {
    std::string record, shown;
  };
  const Case cases[] = {
      {"INCLUDE B", path("sub") + "/B"},
      {"INCLUDE ../A", path("sub") + "/../A"},  // may not leave the include directory
      {"INCLUDE " + path("A"), path("sub") + "/" + path("A")},
      {"INCLUDE ../F", path("sub") + "/../F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    print_.open(30);
    nstlvl_ = 0;
    call(c.record);
    EXPECT_EQ(istat_, 4);
    EXPECT_EQ(nstlvl_, 0);
    EXPECT_EQ(recold(), "");
    EXPECT_EQ(uinclx_.NINCL, 0);
    EXPECT_EQ(print_.lines(30), statement(c.record) + Lines(std::begin(kBanner), std::end(kBanner)) +
                                    Lines{"+*** ERROR - FILE " + c.shown + " DOES NOT EXIST."});
  }
  // Without an include directory the word is the path; a FIFO, a directory or
  // a device is still no include file, and nothing waits on it.
  set_dir("");
  print_.open(30);
  for (const std::string& p : {path("F"), path("sub"), std::string("/dev/zero")}) {
    SCOPED_TRACE(p);
    nstlvl_ = 0;
    call("INCLUDE " + p);
    EXPECT_EQ(istat_, 4);
  }
  nstlvl_ = 0;
  call("INCLUDE " + path("A"));
  EXPECT_EQ(istat_, 0);
  EXPECT_EQ(recnew(), "SECRET");
}

TEST_F(Includes, SeverityOfTheMessages) {
  struct Case {
    const char* typmsg;
    std::int32_t novprt;
    Lines message;  // after the statement note
    std::int32_t maxcde;
  };
  const std::string missing = path("B");
  const Case cases[] = {
      {"ERROR", 2, Lines(std::begin(kBanner), std::end(kBanner)) + Lines{"+*** ERROR - FILE " + missing + " DOES NOT EXIST."}, 8},
      {"WARNING", 1, {" ", " ", "+*** WARNING", "+*** WARNING - FILE " + missing + " DOES NOT EXIST."}, 4},
      {"ERROR", -1, {"0*** ERROR - FILE " + missing + " DOES NOT EXIST."}, 8},
      {"NOTE", 2, {"0*** NOTE - FILE " + missing + " DOES NOT EXIST."}, 0},
      {"", 2, {"0***  - FILE " + missing + " DOES NOT EXIST."}, 0},
      {"NONE", 2, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "'" << c.typmsg << "' NOVPRT " << c.novprt);
    uerorx_ = kInitialErrors;
    uoptnx_.NOVPRT = c.novprt;
    print_.open(30);
    nstlvl_ = 0;
    call("INCLUDE B", c.typmsg);
    EXPECT_EQ(istat_, 4);
    EXPECT_EQ(print_.lines(30), statement("INCLUDE B") + c.message);
    EXPECT_EQ(uerorx_.MAXCDE, c.maxcde);
  }
}

TEST_F(Includes, NestingAndPathLimits) {
  // 99 files, each including the next: the 100th include is refused.
  for (int k = 1; k <= 100; ++k) file("L" + std::to_string(k), {"INCLUDE L" + std::to_string(k + 1), "END"});
  call("INCLUDE L1");
  EXPECT_EQ(istat_, 1);
  EXPECT_EQ(nstlvl_, 99);
  EXPECT_EQ(uinclx_.NINCL, 99);
  EXPECT_EQ(recnew(), "");
  Lines lines = print_.lines(30);
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[lines.size() - 8], level_note(path("L99"), 99));
  EXPECT_EQ(Lines(lines.end() - 7, lines.end()),
            statement("INCLUDE L100") + Lines(std::begin(kBanner), std::end(kBanner)) +
                Lines{"+*** ERROR - MAXIMUM NUMBER OF NESTED INCLUDES TO BE PROCESSED ( 99) EXCEEDED. INCLUDE WILL BE IGNORED."});
  // Every level then ends in turn, innermost first.
  print_.open(30);
  int ends = 0;
  Lines got;
  for (int guard = 0; nstlvl_ > 0 && guard < 1000; ++guard) {
    call("");
    if (lrecnew_ > 0) got.push_back(recnew());
    ++ends;
  }
  EXPECT_EQ(got, Lines(99, "END"));
  EXPECT_EQ(nstlvl_, -1);
  EXPECT_EQ(uinclx_.NINCL, 0);
  EXPECT_EQ(ends, 2 * 99);

  // The path table's own limit, set lower by the program.
  print_.open(30);
  uinclx_.MINCL = 1;
  nstlvl_ = 0;
  call("INCLUDE L1");
  EXPECT_EQ(istat_, 2);
  EXPECT_EQ(nstlvl_, 1);
  Lines two = print_.lines(30);
  EXPECT_EQ(two.back(), "+*** ERROR - MAXIMUM NUMBER OF NESTED INCLUDES THAT CAN BE PROCESSED (  1) EXCEEDED.");
  uinclx_.MINCL = 99;

  // A directory of 120 characters and a word of 20 make a path of 140.
  uio::reset_for_tests();
  uinclx_ = kInitialIncludes;
  print_.open(30);
  set_dir(std::string(119, 'D') + "/");
  nstlvl_ = 0;
  const std::string stmt = "INCLUDE " + std::string(20, 'W');
  call(stmt);
  EXPECT_EQ(istat_, 3);
  EXPECT_EQ(recold(), stmt);  // left as it was
  EXPECT_EQ(print_.lines(30), statement(stmt) + Lines(std::begin(kBanner), std::end(kBanner)) +
                                  Lines{"+*** ERROR - LENGTH OF PATHNAME (140 EXCEEDS MAXIMUM ALLOWED (132)."});
}

TEST_F(Includes, OpenAndReadFailures) {
  const std::string a = file("A", {"ONE", "TWO"});
  file("E", {});
  // The unit of the level is taken: the level is dropped, the unit left open.
  ASSERT_EQ(uio::open(100, uio::OpenSpec{path("other"), uio::Status::Replace}), uio::kOk);
  call("INCLUDE A");
  EXPECT_EQ(istat_, 6);
  EXPECT_EQ(nstlvl_, -1);
  EXPECT_EQ(uinclx_.NINCL, 0);
  uio::UnitInfo info;
  uio::inquire(100, info);
  EXPECT_TRUE(info.opened);
  EXPECT_EQ(print_.lines(30), statement("INCLUDE A") + Lines{level_note(a, 1)} +
                                  Lines(std::begin(kBanner), std::end(kBanner)) +
                                  Lines{"+*** ERROR - OPENING FILE " + a + ". UNIT 100 IS ALREADY OPENED."});
  uio::close(100);

  // A record that cannot be read closes the file.
  print_.open(30);
  nstlvl_ = 0;
  call("INCLUDE A");
  EXPECT_EQ(recnew(), "ONE");
  uio::inject_fault(uio::Op::Read, 1);
  call("");
  EXPECT_EQ(istat_, 7);
  EXPECT_EQ(nstlvl_, -1);
  uio::inquire(100, info);
  EXPECT_FALSE(info.opened);
  Lines lines = print_.lines(30);
  EXPECT_EQ(lines.back(), "+*** ERROR - READ ERROR READING RECORD      2 FROM FILE " + a + ".");

  // An empty file ends at once.
  print_.open(30);
  nstlvl_ = 0;
  call("INCLUDE E");
  EXPECT_EQ(istat_, 0);
  EXPECT_EQ(nstlvl_, -1);
  EXPECT_EQ(recnew(), "");
  EXPECT_EQ(print_.lines(30), (statement("INCLUDE E") + Lines{level_note(path("E"), 1), end_note(path("E"), 0)}));

  // Asked for a record while no file is open: nothing is read.
  nstlvl_ = 3;
  call("");
  EXPECT_EQ(nstlvl_, -1);
  EXPECT_EQ(istat_, 0);
}

TEST_F(Includes, LongRecordsAreCutToEightyColumns) {
  file("A", {std::string(79, 'x') + "yz", "   "});
  call("INCLUDE A");
  EXPECT_EQ(recnew(), std::string(79, 'x') + "y");
  EXPECT_EQ(lrecnew_, 80);
  call("");
  EXPECT_EQ(lrecnew_, 0);  // a blank record
  EXPECT_EQ(nstlvl_, 1);
}

TEST_F(Includes, TraceLinesShowTheLevel) {
  file("A", {"ONE"});
  ucmdbx_ = {31, 1, 0};
  print_.open(31);
  upagex_.NPSPAG[30] = 1;
  upagex_.NPSMLN[30] = 5000;
  call("INCLUDE A");
  const Lines trace = print_.lines(31);
  ASSERT_GE(trace.size(), 2u);
  EXPECT_EQ(trace.front(), " ENTER UINCLD - NSTLVL=           0");
  EXPECT_EQ(trace.back(), " EXIT  UINCLD - NSTLVL=           1");
  EXPECT_EQ(upagex_.NPSNLN[30], static_cast<std::int32_t>(trace.size()));  // each counted
}

TEST(Uincl2, FirstBlankDelimitedWord) {
  struct Case {
    const char* card;
    std::size_t xscan_len;
    const char* want;
    std::int32_t lxscan, istat;
  };
  const Case cases[] = {
      {"  ABC DEF", 8, "ABC", 4, 0},
      {"", 8, "", 1, 0},
      {"    ", 8, "", 1, 0},
      {"ABCDEF", 3, "ABC", 4, 1},  // the word does not fit: its first characters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.card);
    std::string xscan(c.xscan_len, '*');
    std::int32_t lxscan = -1, istat = -1;
    const std::string card = c.card;
    vc::uincl2(card, static_cast<std::int32_t>(card.size()), {xscan.data(), xscan.size()}, lxscan, istat);
    EXPECT_EQ(volmar::trim_right(xscan), c.want);
    EXPECT_EQ(lxscan, c.lxscan);
    EXPECT_EQ(istat, c.istat);
  }
}

}  // namespace
