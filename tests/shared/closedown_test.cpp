// Close-down of a run: the write-back of the databases the run wrote (their
// notes, a failing writer's error line, counted error and kept flag, the new
// copies), the closing of the direct-access files and the program status in
// record 2 of the user-parameter file. Files are written and read back
// through the unit service; expected records are built from the layouts.
#include "shared/closedown.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "files/units.hpp"
#include "platform/uio.hpp"
#include "support/capture.hpp"
#include "support/page_state.hpp"
#include "volmar/controls_records.h"
#include "volmar/files_records.h"
#include "volmar/records.h"
#include "volmar/shared_records.h"

using namespace volmar::shared;
using Lines = std::vector<std::string>;

namespace {

constexpr int kLp = 61, kLimits = 62, kSeries = 63, kParm = 64, kOther = 65;

class CloseDown : public ::testing::Test {
 protected:
  void SetUp() override {
    volmar_test::reset_page_state();
    saved_files_ = ufiles_;
    supagx_ = {};
    suerrx_ = {};
    suoptx_ = {};
    sudbgx_ = {};
    suddsx_ = {};
    huprm2_ = {};
    uordrx_ = {};
    punits_ = {};
    pmaxdm_ = {};
    urunts_ = {};
    out_.open(kLp);
    uiox_.LP = kLp;
    supagx_.NPSMLN = 60;
    suerrx_.IOERR = kLp;
    suerrx_.MPGERR = suerrx_.MPGWRN = 500;
    suoptx_.IOPMXE = suoptx_.IOPMXW = 500;
    sudbgx_.IOSDBG = kLp;
  }
  void TearDown() override {
    for (int u : {kLimits, kSeries, kParm, kOther}) close_unit(u);
    ufiles_ = saved_files_;
    uordrx_ = {};
    punits_ = {};
    pmaxdm_ = {};
    urunts_ = {};
    pdsifc_ = {};
    pdunts_ = {};
    ppunts_ = {};
    ppxctl_ = {};
    uunits_.KUPARM = 0;
    volmar_test::reset_page_state();
  }
  // Opened for direct access as the file layer's unit opening leaves it.
  void open_words(int unit, int words, bool fresh = true) {
    if (fresh) std::remove(out_.path(unit).c_str());
    std::int32_t ic = -1;
    volmar::files::upopen(unit, out_.path(unit), words, " ", ic);
    ASSERT_EQ(ic, 0);
    ufiles_.IFILES[unit - 1] = 1;
  }
  static void close_unit(int unit) {
    std::int32_t ic = 0;
    volmar::files::upclos(unit, " ", ic);
    ufiles_.IFILES[unit - 1] = 0;
  }
  std::vector<std::int32_t> record(int unit, std::int32_t rec, int words) {
    std::vector<std::int32_t> r(static_cast<std::size_t>(words));
    const int st = uio::read_direct(unit, rec, uio::bytes_of(std::span<std::int32_t>(r)), uio::kAll);
    EXPECT_TRUE(st == uio::kOk || st == uio::kEnd) << st;
    return r;
  }
  // The notes and error lines on LP ("0***" lines), in order.
  Lines notes() {
    Lines got;
    for (const std::string& l : out_.lines(kLp))
      if (l.rfind("0***", 0) == 0) got.push_back(l);
    out_.open(kLp);
    return got;
  }

  volmar_test::Printout out_;
  volmar_ufiles saved_files_{};
};

TEST_F(CloseDown, DirectAccessFilesClosedAndCounted) {
  for (int u = 1; u <= 256; ++u) ufiles_.IFILES[u - 1] = 0;
  sufcls();
  open_words(kLimits, 60);
  open_words(kSeries, 16);
  sufcls();
  EXPECT_EQ(ufiles_.IFILES[kLimits - 1], 0);
  EXPECT_EQ(ufiles_.IFILES[kSeries - 1], 0);
  sufcls();
  EXPECT_EQ(notes(), (Lines{"0*** NOTE - NO FILES CLOSED BECAUSE NO FILES ARE CURRENTLY OPEN.",
                            "0*** NOTE -  2 FILES SUCCESSFULLY CLOSED.",
                            "0*** NOTE - NO FILES CLOSED BECAUSE NO FILES ARE CURRENTLY OPEN."}));
}

TEST_F(CloseDown, WriteBackOfTheDatabasesTheRunWrote) {
  open_words(kLimits, 60);
  open_words(kSeries, 16);
  punits_ = {{kSeries, 0, 0, 0, 0}, 0, kLimits, 5, 1};
  pmaxdm_.MAXDTP = 1;
  pmaxdm_.NUMTMS = 42;
  ppunts_.KPPIDX = 0;  // the parametric writer fails: unit 0 is not valid
  pdunts_.KPDSIF = kOther;
  open_words(kOther, 16);
  pdsifc_ = {16, 0, 0, 16, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};  // IPTTYP 0: record number not positive
  for (int d : {4, 5, 6, 7, 10}) suddsx_.IDBWRT[d - 1] = 1;
  std::int32_t istat = -7;
  sudcls(istat);
  EXPECT_EQ(istat, 0);
  open_words(kLimits, 60, false);
  EXPECT_EQ(record(kLimits, 1, 60)[12], 42);  // written, checked on the file
  const std::vector<int> flags(suddsx_.IDBWRT, suddsx_.IDBWRT + 10);
  EXPECT_EQ(flags, (std::vector<int>{0, 0, 0, 1, 1, 0, 0, 0, 0, 0}));  // failures keep their flags
  EXPECT_EQ(suerrx_.NTERR, 2);
  const Lines l = notes();
  const Lines want = {
      "0*** ERROR - IN SUDCLS - PREPROCESSOR DATA BASE FILE INFORMATION NOT SUCCESSFULLY WRITTEN. IERR=-1   IERR2= 2",
      "0*** ERROR - IN SUDCLS - PARAMETRIC   DATA BASE FILE CONTROL INFORMATION NOT SUCCESSFULLY WRITTEN. IERR= 1",
      "0*** NOTE - PROCESSED    DATA BASE FILE CONTROL INFORMATION SUCCESSFULLY UPDATED.",
  };
  for (const std::string& w : want) EXPECT_NE(std::find(l.begin(), l.end(), w), l.end()) << w;
  EXPECT_EQ(l.back(), "0*** NOTE -  3 FILES SUCCESSFULLY CLOSED.");
}

TEST_F(CloseDown, NewCopiesAreTestedLikeTheNormalOnes) {
  open_words(kLimits, 60);
  open_words(kSeries, 16);
  uordrx_.IORDER = 1;
  punits_.NMPRDF = 1;
  urunts_.KUFCPR = kLimits;
  urunts_.KRUNTS[0] = kSeries;
  urmaxm_ = {};
  urmaxm_.MXTYPE = 1;
  std::int32_t istat = -7;
  sudcls(istat);
  EXPECT_EQ(uordrx_.IAMORD, 1);
  EXPECT_EQ(suerrx_.NTERR, 2);  // the new preprocessor and parametric copies have no units
  const Lines l = notes();
  EXPECT_NE(std::find(l.begin(), l.end(), "0*** NOTE - NEW PROCESSED    DATA BASE FILE CONTROL INFORMATION SUCCESSFULLY UPDATED."),
            l.end());
  EXPECT_NE(std::find(l.begin(), l.end(),
                      "0*** ERROR - IN SUDCLS - NEW PARAMETRIC   DATA BASE FILE CONTROL INFORMATION NOT SUCCESSFULLY "
                      "WRITTEN. IERR= 1"),
            l.end());
  EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const std::string& s) { return s.find("NEW PREPROCESSOR") != std::string::npos && s.find("ERROR") != std::string::npos; }), 1);
  EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const std::string& s) { return s.find("SUCCESSFULLY UPDATED") != std::string::npos; }), 1);
}

TEST_F(CloseDown, ProgramStatusInTheUserParameterFile) {
  open_words(kParm, 60);
  uunits_.KUPARM = kParm;
  std::vector<std::int32_t> rec2(60);
  for (int i = 0; i < 60; ++i) rec2[static_cast<std::size_t>(i)] = 1000 + i;
  rec2[1] = 5;  // the status of an earlier run
  ASSERT_EQ(uio::write_direct(kParm, 2, uio::bytes_of(std::span<const std::int32_t>(rec2))), uio::kOk);

  std::int32_t stat = -7;
  suppst(0, stat);  // a normal end clears it, keeping the rest of the record
  EXPECT_EQ(stat, 0);
  EXPECT_EQ(ufiles_.IFILES[kParm - 1], 0);  // closed after the write
  open_words(kParm, 60, false);
  rec2[1] = 0;
  EXPECT_EQ(record(kParm, 2, 60), rec2);

  huprm2_.IFLSTA = 77;
  suppst(0, stat);  // nothing to clear: nothing written, the unit stays open
  EXPECT_EQ(stat, 0);
  EXPECT_EQ(huprm2_.IFLSTA, 1000);  // as read
  EXPECT_EQ(ufiles_.IFILES[kParm - 1], 1);

  huprm2_ = {};
  suppst(3, stat);  // a status: the whole record from memory
  EXPECT_EQ(stat, 0);
  open_words(kParm, 60, false);
  std::vector<std::int32_t> want(60, 0);
  want[1] = 3;
  EXPECT_EQ(record(kParm, 2, 60), want);

  uunits_.KUPARM = 0;  // a program without a user-parameter file
  suppst(0, stat);
  EXPECT_EQ(stat, 1);
}

}  // namespace
