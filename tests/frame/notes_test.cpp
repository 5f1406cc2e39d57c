// Model-run notes, operation-type names, named debug codes and prefixed
// lines. Golden lines are written out by hand from the place table.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frame/notes.hpp"
#include "support/capture.hpp"
#include "support/words.hpp"
#include "volmar/notes.h"
#include "volmar/records.h"

namespace vf = volmar::frame;
using Lines = std::vector<std::string>;

namespace {

using volmar_test::word;

// Fixture for tests that set fields in global records, call the note, name, debug-code or line
// routines, and compare what reaches the captured print units. Because the records are shared by
// the whole process, they are zeroed before and after each test. Every test starts from segment
// ABC, operation name MYOP and main program 1, with units 30 and 31 open, and changes only what
// its case needs.
class Notes : public ::testing::Test {
 protected:
  void SetUp() override {
    reset();
    // The names are 8 characters, blank-padded, with no terminating null, so exactly 8 bytes are
    // copied.
    std::memcpy(where_.ISEG, "ABC     ", 8);
    std::memcpy(where_.OPNAME, "MYOP    ", 8);
    ionum_.IPR = 30;
    // With IOERR equal to IPR a note is printed once. CountsKillCodeAndSecondCopy moves IOERR to
    // 31 to get the short copy as well.
    errdat_.IOERR = 30;
    fprog_.MAINUM = 1;
    print_.open(30);
    print_.open(31);
  }
  void TearDown() override { reset(); }
  // Covers the records these tests change except uiox_, which PrefixedLines restores itself.
  static void reset() {
    where_ = {};
    errdat_ = {};
    toterz_ = {};
    killcd_ = {};
    fprog_ = {};
    fdbug_ = {};
    sysbug_ = {};
    ionum_ = {};
  }
  volmar_test::Printout print_;
};

TEST_F(Notes, PlaceOfTheNoteByOperationAndMainProgram) {
  struct Case {
    std::int32_t iopnum, mainum;
    // A null line means that no text is printed, but the error is still counted: IOPNUM -4 raises
    // NERRS like the other cases.
    const char* line;  // nullptr: no note
  };
  const Case cases[] = {
      {3, 1,
       " **NOTE** THE ABOVE ERROR OCCURRED IN SEGMENT ABC      FOR OPERATION REDO-UHG AND OPERATION NAME "
       "MYOP    ."},
      {3, 2,
       " **NOTE** THE ABOVE ERROR OCCURRED IN SEGMENT ABC      FOR OPERATION REDO-UHG AND OPERATION NAME "
       "MYOP    ."},
      {1, 3, " **NOTE** THE ABOVE ERROR OCCURRED IN OPERATION SAC-SMA  FOR MYOP    ."},
      {0, 2, " **NOTE** THE ABOVE ERROR OCCURRED IN SEGMENT ABC      FOR ROUTINE MYOP    ."},
      {0, 3, " **NOTE** THE ABOVE ERROR OCCURRED IN ROUTINE MYOP    ."},
      {-1, 1, " **NOTE** THE ABOVE ERROR OCCURRED IN ROUTINE MYOP    ."},
      {-2, 1, " **NOTE** THE ABOVE ERROR OCCURRED IN AREA ABC      FOR ROUTINE MYOP    ."},
      {-3, 5, " **NOTE** THE ABOVE ERROR OCCURRED IN STATION ABC      FOR ROUTINE MYOP    ."},
      // A number without a type: a blank type name, the case still that of an operation.
      {81, 3, " **NOTE** THE ABOVE ERROR OCCURRED IN OPERATION          FOR MYOP    ."},
      {-4, 1, nullptr},
  };
  for (const Case& c : cases) {
    // Reopening gives each case an empty unit 30, so the comparison sees this case's line alone.
    // NERRS keeps growing across cases, hence the value taken before the call.
    print_.open(30);
    where_.IOPNUM = c.iopnum;
    fprog_.MAINUM = c.mainum;
    const std::int32_t before = errdat_.NERRS;
    error_();
    // For number 81 this matters most: fopcdx_ sets its number argument to 0 there, and that must
    // not reach IOPNUM.
    EXPECT_EQ(where_.IOPNUM, c.iopnum) << "WHERE belongs to the client";
    EXPECT_EQ(errdat_.NERRS, before + 1) << c.iopnum;
    EXPECT_EQ(print_.lines(30), c.line ? Lines{c.line} : Lines{}) << c.iopnum << " " << c.mainum;
  }
}

TEST_F(Notes, CountsKillCodeAndSecondCopy) {
  errdat_.IOERR = 31;
  where_.IOPNUM = -1;
  // An error raises KLCODE to at least 8 and a warning to at least 4, and neither lowers it: 4
  // becomes 8 on the error and stays 8 on the warning, later 3 becomes 4 on a warning and 12
  // survives an error.
  killcd_.KLCODE = 4;
  errwrn_("ERROR     ", 10);
  EXPECT_EQ(killcd_.KLCODE, 8);
  warn_();
  EXPECT_EQ(killcd_.KLCODE, 8);
  EXPECT_EQ((std::vector<std::int32_t>{errdat_.NERRS, errdat_.NWARN, toterz_.NERRST, toterz_.NWARNT}),
            (std::vector<std::int32_t>{1, 1, 1, 1}));
  killcd_.KLCODE = 3;
  warn_();
  EXPECT_EQ(killcd_.KLCODE, 4);
  killcd_.KLCODE = 12;
  error_();
  EXPECT_EQ(killcd_.KLCODE, 12);
  EXPECT_EQ(print_.lines(30), (Lines{
      " **NOTE** THE ABOVE ERROR OCCURRED IN ROUTINE MYOP    .",
      " **NOTE** THE ABOVE WARNING OCCURRED IN ROUTINE MYOP    .",
      " **NOTE** THE ABOVE WARNING OCCURRED IN ROUTINE MYOP    .",
      " **NOTE** THE ABOVE ERROR OCCURRED IN ROUTINE MYOP    .",
  }));
  // The copy on IOERR has the same place text, without the "**NOTE** THE ABOVE" lead.
  EXPECT_EQ(print_.lines(31), (Lines{
      " ERROR OCCURRED IN ROUTINE MYOP    .",
      " WARNING OCCURRED IN ROUTINE MYOP    .",
      " WARNING OCCURRED IN ROUTINE MYOP    .",
      " ERROR OCCURRED IN ROUTINE MYOP    .",
  }));
}

TEST_F(Notes, NoOperationNamedMeansNoNote) {
  fdbug_.ITRACE = 1;
  fdbug_.IODBUG = 31;
  where_.IOPNUM = 3;
  killcd_.KLCODE = 0;
  // Both a blank name and "**NONE**" stand for no operation: neither the counts, the totals nor
  // KLCODE may move.
  for (const char* name : {"        ", "**NONE**"}) {
    std::memcpy(where_.OPNAME, name, 8);
    error_();
    warn_();
  }
  EXPECT_EQ((std::vector<std::int32_t>{errdat_.NERRS, errdat_.NWARN, toterz_.NERRST, toterz_.NWARNT, killcd_.KLCODE}),
            (std::vector<std::int32_t>{0, 0, 0, 0, 0}));
  EXPECT_TRUE(print_.lines(30).empty());
  // The trace line still comes first.
  const Lines trace = print_.lines(31);
  // Two names times two calls, one trace line each.
  ASSERT_EQ(trace.size(), 4u);
  EXPECT_EQ(trace[0], " ENTER ERRWRN : CALLER=ERROR MAINUM=           1  IOPNUM=           3  ");
}

TEST_F(Notes, OperationTypeNames) {
  struct Case {
    std::int32_t numop;
    const char* opid;
    std::int32_t numop_after;
  };
  // Numbers 65 and 80 have no name but keep their value, while 81, 0 and -5 come back as 0.
  const Case cases[] = {{1, "SAC-SMA ", 1}, {3, "REDO-UHG", 3}, {64, "DHM-OP  ", 64}, {65, "        ", 65},
                        {80, "        ", 80}, {81, "        ", 0}, {0, "        ", 0},  {-5, "        ", 0}};
  for (const Case& c : cases) {
    char opid[8];
    // Filling with 'x' shows that all 8 characters are overwritten, blanks included.
    std::memset(opid, 'x', 8);
    std::int32_t numop = c.numop;
    fopcdx_(opid, &numop, 8);
    EXPECT_EQ(std::string(opid, 8), c.opid) << c.numop;
    EXPECT_EQ(numop, c.numop_after) << c.numop;
  }
  // Debug code "SEGI" on: the name and number on the debug unit.
  sysbug_.NDEBGS = 1;
  sysbug_.IDEBGS[0] = word("SEGI");
  fdbug_.IODBUG = 31;
  fdbug_.ITRACE = 3;
  char opid[8];
  std::int32_t numop = 1;
  vf::fopcdx(volmar::FixedText{opid, 8}, numop);
  EXPECT_EQ(print_.lines(31), (Lines{"0** FOPCDX ENTERED", "0   ROUTINE FOPCDX DEBUG-     I.D.=SAC-SMA      NUMBER=  1"}));
}

TEST_F(Notes, NamedDebugCodes) {
  EXPECT_EQ(vf::ifbug("SEGI"), 0);  // no codes
  sysbug_.IALL = 2;
  EXPECT_EQ(vf::ifbug("SEGI"), 0);  // only exactly 1 switches every code on
  sysbug_.IALL = 1;
  EXPECT_EQ(vf::ifbug("ANY "), 1);
  sysbug_.IALL = 0;
  sysbug_.NDEBGS = 2;
  sysbug_.IDEBGS[0] = word("MDYH");
  sysbug_.IDEBGS[1] = word("SEGI");
  // Stored but not yet counted, since NDEBGS is 2; the search must stop before it.
  sysbug_.IDEBGS[2] = word("THRD");
  const std::int32_t segi = word("SEGI"), thrd = word("THRD");
  EXPECT_EQ(ifbug_(&segi), 1);
  EXPECT_EQ(ifbug_(&thrd), 0);  // past NDEBGS
  EXPECT_EQ(vf::ifbug("SEG"), 0);
  sysbug_.IDEBGS[2] = word("SEG ");
  sysbug_.NDEBGS = 3;
  EXPECT_EQ(vf::ifbug("SEG"), 1);  // whole blank-padded words
  // A count above 20 looks at the 20 codes only: the word after them (IALL)
  // holds the code but is not one of them.
  sysbug_ = {};
  sysbug_.NDEBGS = 21;
  // This value is not 1, so it does not switch every code on either.
  sysbug_.IALL = word("LAST");
  EXPECT_EQ(vf::ifbug("LAST"), 0);
  sysbug_.IDEBGS[19] = word("LAST");
  EXPECT_EQ(vf::ifbug("LAST"), 1);
}

class PrefixedLines : public Notes {
 protected:
  void SetUp() override {
    Notes::SetUp();
    uiox_.LP = 30;
  }
  void TearDown() override {
    // reset() leaves uiox_ alone, so without this line later tests would inherit LP = 30.
    uiox_ = {6, 5, 6, 6, 7, 3};
    Notes::TearDown();
  }
};

TEST_F(PrefixedLines, CommandsAndPrefixes) {
  const char* lin = "LINE TEXT     ";
  // The text carries trailing blanks that the printed lines lack. "ERROR" works like "E", while
  // "X" and the blank command print nothing.
  for (const char* cmd : {"E", "W", "N", "C", "S", "M", "X", "ERROR", " "}) wlin_(cmd, lin, std::strlen(cmd), 14);
  wlin_("N", "      ", 1, 6);  // all blank: nothing
  wlin_("B", "", 1, 0);
  // "M" adds no prefix, so the text supplies its own control character, here "0".
  wlin_("M", "0SKIP", 1, 5);
  EXPECT_EQ(print_.lines(30), (Lines{
      " ** ERROR ** LINE TEXT",
      " ** WARNG ** LINE TEXT",
      "    NOTE:    LINE TEXT",
      "    CAUTION: LINE TEXT",
      "             LINE TEXT",
      "LINE TEXT",
      " ** ERROR ** LINE TEXT",
      "",
      "0SKIP",
  }));
}

// wlin's count of failed writes lasts for the process: these run in a child.
TEST_F(PrefixedLines, SilentForGoodAfterABadUnitOrTwentyFailedWrites) {
  // The exit code carries the result, as a failed expectation inside the child would not reach the
  // parent. Setting LP back to a good unit must not bring the output back.
  EXPECT_EXIT(
      {
        uiox_.LP = 100;
        vf::wlin("E", "LOST");
        uiox_.LP = 30;
        vf::wlin("E", "STILL LOST");
        std::exit(print_.lines(30).empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  // The successful write after 19 failures shows that success does not clear the count: one more
  // failure makes twenty, and then even the blank line of "B" is dropped.
  EXPECT_EXIT(
      {
        for (int i = 0; i < 19; ++i) {
          // Armed anew in each pass, so that each call meets its own failing write.
          uio::inject_fault(uio::Op::Write, 1);
          vf::wlin("E", "FAILS");
        }
        vf::wlin("E", "WRITTEN");
        uio::inject_fault(uio::Op::Write, 1);
        vf::wlin("E", "FAILS");  // the twentieth
        vf::wlin("E", "NOT WRITTEN");
        vf::wlin("B", "");
        std::exit(print_.lines(30) == Lines{" ** ERROR ** WRITTEN"} ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
