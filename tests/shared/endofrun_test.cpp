// End of a run of the single-print-unit family, each run in a child process:
// LP, LPE and the console log against golden lines counted by hand (banner,
// notes, short and long summaries, page lists of 16 and 30 pages, heading at
// a frozen clock), exit statuses with "STOP n", the stop switch leaving the
// temporary files, the write-back end to end with its failures, and the
// user-parameter file written by Python's struct and read back by it. Clock
// times across midnight, New Year and daylight-saving changes are checked
// against Python's datetime.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "files/units.hpp"
#include "frame/identity.hpp"
#include "platform/uio.hpp"
#include "shared/closedown.hpp"
#include "shared/printunit.hpp"
#include "support/capture.hpp"
#include "support/child.hpp"
#include "support/files.hpp"
#include "support/page_state.hpp"
#include "support/temp_dir.hpp"
#include "volmar/controls_records.h"
#include "volmar/files_records.h"
#include "volmar/records.h"
#include "volmar/shared_records.h"

using namespace volmar::shared;
using volmar_test::set_text;
using Lines = std::vector<std::string>;

namespace {

constexpr int kLp = 81, kLpe = 82, kConsole = 83, kPunch = 84, kParm = 85;
constexpr int kSif = 87, kRrs = 88, kIndex = 89, kParmFile = 90, kLimits = 91, kSeries = 92;

// Output of a command (its trailing newline cut).
std::string command_output(const std::string& cmd) {
  std::string out;
  if (std::FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::string oracle(const std::string& args) {
  return command_output("python3 " VOLMAR_TEST_DATA "/end_of_run.py " + args);
}

const std::string kBanner =
    "+*****   TESTPGM  RUN COMPLETED   *****   TESTPGM  RUN COMPLETED   *****   TESTPGM  RUN COMPLETED   *****";
const std::string kStars = "0" + std::string(132, '*');
const std::string kNoFiles = "0*** NOTE - NO FILES CLOSED BECAUSE NO FILES ARE CURRENTLY OPEN.";
const std::string kCleanUp = " Cleaning up kud temporary files...";
const std::string kSummary = "0               SUMMARY OF ERRORS AND WARNINGS FOR THIS RUN :";

std::string errors_line(const char* n) { return std::string("0                       TOTAL NUMBER OF ERRORS   = ") + n; }
std::string warnings_line(const char* n) { return std::string("0                       TOTAL NUMBER OF WARNINGS = ") + n; }
std::string code_line(const char* c) { return std::string("0               COMPLETION CODE = ") + c; }
std::string cpu_line(const char* t) { return std::string("0               CPU   TIME USED = ") + t; }
std::string clock_line(const char* t) { return std::string("0               CLOCK TIME USED = ") + t; }
// 15 blanks, the organisation, 15 blanks and the frozen date.
const std::string kHeading = "0" + std::string(15, ' ') + "TALMORAN VESTRIL COUNCIL   -   BASIN OUTLOOK MACHINE" +
                             std::string(15, ' ') + "DATE: Apr 11, 2026 - 00:00:10";

class EndOfRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.ok());
    volmar_test::reset_page_state();
    saved_files_ = ufiles_;
    for (int u = 1; u <= 256; ++u) ufiles_.IFILES[u - 1] = 0;
    supagx_ = {};
    suerrx_ = {};
    suoptx_ = {};
    sudbgx_ = {};
    sutmrx_ = {};
    surunx_ = {};
    suddsx_ = {};
    huprm2_ = {};
    uordrx_ = {};
    cmtekova_ = {};
    ufreex_.NRDCRD = ufreex_.NPUCRD = 0;
    udaiox_.IDAERP = 0;
    uunits_.KUPARM = 0;
    uiox_ = {kLp, 5, kLp, kLp, kPunch, 3};
    uio_ = {kLp, 5, kLp, kLp, 0};
    supagx_.NPSMLN = 200;
    suerrx_.MPGERR = suerrx_.MPGWRN = 500;
    suerrx_.ISTDAY = 100;  // 23:59:50 on the day before the frozen clock
    suerrx_.ISTHMS = 235950;
    suoptx_.IOPMXE = suoptx_.IOPMXW = 500;
    suoptx_.IOPCLG[1] = kConsole;
    sudbgx_.IOSDBG = kLp;
    sutmrx_.ITMRUN = 149;  // 1.49 seconds: one second shown
    set_text(cmtekova_.PGMNAM, 8, "TESTPGM");
    set_text(cmtekova_.PGMVRN, 10, "V2.0");
  }
  void TearDown() override {
    ufiles_ = saved_files_;
    uiox_ = {6, 5, 6, 6, 7, 3};
    uio_ = {};
    uunits_.KUPARM = 0;
    volmar_test::reset_page_state();
  }
  std::string path(const char* name) const { return (dir_ / name).string(); }

  // Runs `setup` and then suend in a child, its print units on files.
  volmar_test::ChildResult end_run(const std::function<void()>& setup) {
    const std::string lp = path("lp"), lpe = path("lpe"), console = path("console");
    for (const std::string& p : {lp, lpe, console}) std::remove(p.c_str());
    return volmar_test::run_in_child([&] {
      uio::open(kLp, uio::OpenSpec{lp, uio::Status::Replace});
      uio::open(kLpe, uio::OpenSpec{lpe, uio::Status::Replace});
      uio::open(kConsole, uio::OpenSpec{console, uio::Status::Replace});
      updaio_.UU = -1;  // no log lines of the file layer
      setup();
      suend();
    });
  }
  Lines lp() const { return volmar_test::read_lines(path("lp")); }
  Lines lpe() const { return volmar_test::read_lines(path("lpe")); }
  Lines console() const { return volmar_test::read_lines(path("console")); }
  // Standard error ends with the stop line (the close-out's lock notes before it).
  static void stopped_with(const volmar_test::ChildResult& r, int code) {
    const std::string stop = "STOP " + std::to_string(code) + "\n";
    EXPECT_TRUE(r.err.size() >= stop.size() && r.err.compare(r.err.size() - stop.size(), stop.size(), stop) == 0)
        << r.err;
    EXPECT_EQ(r.err.find("STOP "), r.err.size() - stop.size()) << r.err;  // once
  }

  // A unit opened for direct access as start-up leaves it.
  void open_direct(int unit, int words, const char* name) {
    std::int32_t ic = -1;
    volmar::files::upopen(unit, path(name), words, " ", ic);
    if (ic != 0) uio::quit(91);
    ufiles_.IFILES[unit - 1] = 1;
  }

  volmar_test::TempDir dir_{"volmar_end_"};
  volmar_ufiles saved_files_{};
};

// ---- golden runs at a frozen clock: 11 April 2026 (day 101), 00:00:10 ------------
// Frozen clock: FrozenEndOfRun.* at "2026-04-11 00:00:10" in UTC

class FrozenEndOfRun : public EndOfRun {};

// No errors, short form: six summary lines after the notes; the temporary
// files go; a status left in the user-parameter file by an earlier run is
// cleared, the rest of its record kept.
TEST_F(FrozenEndOfRun, CleanRunShortFormExitsZero) {
  VOLMAR_ONLY_UNDER_FROZEN_CLOCK();
  ASSERT_EQ(oracle("parm-make " + path("uparm")), "");
  const std::string tag = "volmar_end_" + std::to_string(getpid());
  const volmar_test::ChildResult r = end_run([&] {
    setenv("kud_fs5files", dir_.str().c_str(), 1);
    std::ofstream("/tmp/TEMP." + tag + "." + volmar::frame::process_suffix()) << "x";
    suoptx_.IOPTSO = 1;
    std::int32_t ic = -1;
    volmar::files::upopen(kParm, path("uparm"), 60, " ", ic);
    uunits_.KUPARM = kParm;
  });
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(lp(), (Lines{"0", "0", kBanner, "0*** NOTE -    0  COMMANDS AND     0  CARD IMAGES PROCESSED.",
                         "0*** NOTE -      6 LINES WRITTEN TO UNIT 81.", kNoFiles, kSummary, errors_line("   0"),
                         warnings_line("   0"), cpu_line("   0 MINUTES,  1 SECONDS"),
                         clock_line("   0 MINUTES, 20 SECONDS"), code_line(" 0")}));
  EXPECT_EQ(lpe(), Lines{});
  EXPECT_EQ(console(), Lines{});
  EXPECT_EQ(volmar_test::split_lines(r.out), Lines{kCleanUp});
  stopped_with(r, 0);
  std::string words = "11 0";
  for (int i = 1; i <= 58; ++i) words += " " + std::to_string(100 + i);
  EXPECT_EQ(oracle("parm-show " + path("uparm")), words);
  bool left = false;
  for (const auto& e : std::filesystem::directory_iterator("/tmp"))
    left |= e.path().filename().string().rfind("TEMP." + tag + ".", 0) == 0;
  EXPECT_FALSE(left);
}

// Errors on 16 pages in the long form on LP, repeated on LPE with the user;
// banner three times; cards not decoded, after "@STOP" and punched; the
// console log; no user-parameter file (the file layer's line); status 8.
TEST_F(FrozenEndOfRun, ErrorsLongFormOnLpAndLpeExitEight) {
  VOLMAR_ONLY_UNDER_FROZEN_CLOCK();
  const volmar_test::ChildResult r = end_run([] {
    uiox_.LPE = kLpe;
    suoptx_.IOPOVP = 1;
    suoptx_.IOPCLG[0] = 1;
    set_text(upagex_.PUSRID, 8, "HYDROPS1");
    surunx_ = {1, 0, 2, 3};
    ufreex_.NRDCRD = 12;
    ufreex_.NPUCRD = 5;
    udaiox_.IDAERP = 1;
    suerrx_.NTERR = suerrx_.NRERR = 16;
    suerrx_.NPGERR = 16;
    for (int p = 1; p <= 16; ++p) suerrx_.LPGERR[p - 1] = static_cast<std::int16_t>(p);
  });
  EXPECT_EQ(r.status, 8) << r.out << r.err;
  const std::string pages1 =
      "0*** NOTE - ERRORS   OCCURRED ON THE FOLLOWING PAGES :     1    2    3    4    5    6    7    8    9   10   11   "
      "12   13   14   15";
  const std::string pages2 = std::string(56, ' ') + "  16";
  const std::string cpu = cpu_line("   0 MINUTES,  1 SECONDS"), clock = clock_line("   0 MINUTES, 20 SECONDS");
  EXPECT_EQ(lp(), (Lines{"0", "0", kBanner, kBanner, kBanner,
                         "0*** NOTE -    1  COMMANDS AND    10  CARD IMAGES NOT DECODED.",
                         "0*** NOTE -    3  COMMANDS AND    12  CARD IMAGES PROCESSED.",
                         "0*** NOTE -    2  CARD IMAGES FOUND AFTER @STOP COMMAND.",
                         "0*** NOTE -     10 LINES WRITTEN TO UNIT 81.", "0*** NOTE -      5 LINES WRITTEN TO UNIT 84.",
                         kNoFiles, "0**ERROR** UNIT NUMBER    0 IS INVALID. VALID UNIT NUMBERS ARE 1 THRU 256.", "0", "0",
                         pages1, pages2, "0", "0", kStars, kSummary, errors_line("  16"), warnings_line("   0"), cpu,
                         clock, code_line(" 8"), kHeading, kStars, "           8"}));
  EXPECT_EQ(lpe(), (Lines{"0", "0", pages1, pages2, "0", "0", kStars, "0               USER NAME = HYDROPS1", kSummary,
                          errors_line("  16"), warnings_line("   0"), code_line(" 8"), cpu, clock, kHeading, "0",
                          kStars}));
  EXPECT_EQ(console(), (Lines{" ", " *** TESTPGM  RUN COMPLETED ***", " NOTE:      0 PAGES WRITTEN TO UNIT 81.",
                              " NOTE:     10 LINES WRITTEN TO UNIT 81.", " NOTE:      5 LINES WRITTEN TO UNIT 84.",
                              " TOTAL NUMBER OF WARNINGS =    0", " TOTAL NUMBER OF ERRORS   =   16",
                              " CPU   TIME USED =    0 MINUTES,  1 SECONDS",
                              " CLOCK TIME USED =    0 MINUTES, 20 SECONDS", " COMPLETION CODE =  8"}));
  EXPECT_EQ(volmar_test::split_lines(r.out), Lines{kCleanUp});
  stopped_with(r, 8);
}

// 30 error pages make exactly two lines; warnings on two pages; the run code
// 16 turns the 8 into 16. Console switch 2: the notes go to the console log,
// the summary lines do not.
TEST_F(FrozenEndOfRun, RunCodeSixteenWithThirtyErrorPages) {
  VOLMAR_ONLY_UNDER_FROZEN_CLOCK();
  const volmar_test::ChildResult r = end_run([] {
    suoptx_.IOPCLG[0] = 2;
    sutmrx_.ITMRUN = 6110;  // 61.1 seconds
    suerrx_.NTERR = 30;
    suerrx_.NPGERR = 30;
    for (int p = 1; p <= 30; ++p) suerrx_.LPGERR[p - 1] = static_cast<std::int16_t>(10 * p);
    suerrx_.NTWARN = 2;
    suerrx_.NPGWRN = 2;
    suerrx_.LPGWRN[0] = 3;
    suerrx_.LPGWRN[1] = 7;
    suerrx_.KLCODE = 16;
  });
  EXPECT_EQ(r.status, 16) << r.out << r.err;
  std::string pages1 = "0*** NOTE - ERRORS   OCCURRED ON THE FOLLOWING PAGES :  ", pages2(56, ' ');
  for (int p = 1; p <= 15; ++p) {
    char n[8];
    std::snprintf(n, sizeof n, "%4d ", 10 * p);
    pages1 += n;
    std::snprintf(n, sizeof n, "%4d ", 10 * (p + 15));
    pages2 += n;
  }
  pages1.pop_back();  // a trailing blank is never written
  pages2.pop_back();
  EXPECT_EQ(lp(), (Lines{"0", "0", kBanner, "0*** NOTE -    0  COMMANDS AND     0  CARD IMAGES PROCESSED.",
                         "0*** NOTE -      6 LINES WRITTEN TO UNIT 81.", kNoFiles, "0", "0", pages1, pages2,
                         "0*** NOTE - WARNINGS OCCURRED ON THE FOLLOWING PAGES :     3    7", "0", "0", kStars, kSummary,
                         errors_line("  30"), warnings_line("   2"), cpu_line("   1 MINUTES,  1 SECONDS"),
                         clock_line("   0 MINUTES, 20 SECONDS"), code_line("16"), kHeading, kStars,
                         "          16"}));
  EXPECT_EQ(console(), (Lines{" ", " *** TESTPGM  RUN COMPLETED ***", " NOTE:      0 PAGES WRITTEN TO UNIT 81.",
                              " NOTE:      6 LINES WRITTEN TO UNIT 81."}));
  stopped_with(r, 16);
}

// The stop switch with one warning: the run's counts are shown, the process
// ends with 4 right after the summary, and its temporary files stay.
TEST_F(FrozenEndOfRun, StopSwitchEndsAfterTheSummaryLeavingTemporaryFiles) {
  VOLMAR_ONLY_UNDER_FROZEN_CLOCK();
  const std::string tag = "volmar_end_" + std::to_string(getpid());
  const volmar_test::ChildResult r = end_run([&] {
    setenv("kud_fs5files", dir_.str().c_str(), 1);
    std::ofstream("/tmp/TEMP." + tag + "." + volmar::frame::process_suffix()) << "x";
    suoptx_.IOPTSO = 1;
    suoptx_.IOPCLG[0] = 1;
    suerrx_.KLSTOP = 1;
    suerrx_.NTWARN = 1;
    suerrx_.NRWARN = 3;
  });
  EXPECT_EQ(r.status, 4) << r.out << r.err;
  const Lines got = lp();
  ASSERT_GE(got.size(), 6u);
  EXPECT_EQ(Lines(got.begin() + 6, got.end()),
            (Lines{"0", "0", kStars, kSummary, errors_line("   0"), warnings_line("   3"),
                   cpu_line("   0 MINUTES,  1 SECONDS"), clock_line("   0 MINUTES, 20 SECONDS"), code_line(" 4"),
                   kHeading, kStars, "           4"}));
  const Lines log = console();
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(Lines(log.begin() + 4, log.end()),
            (Lines{" TOTAL NUMBER OF WARNINGS =    3", " TOTAL NUMBER OF ERRORS   =    0",
                   " CPU   TIME USED =    0 MINUTES,  1 SECONDS", " CLOCK TIME USED =    0 MINUTES, 20 SECONDS",
                   " COMPLETION CODE =  4"}));
  EXPECT_EQ(r.out, "");  // no clean-up
  stopped_with(r, 4);
  int left = 0;
  for (const auto& e : std::filesystem::directory_iterator("/tmp")) {
    if (e.path().filename().string().rfind("TEMP." + tag + ".", 0) != 0) continue;
    ++left;
    std::filesystem::remove(e.path());
  }
  EXPECT_EQ(left, 1);
}

// ---- write-back end to end ---------------------------------------------------------

// Every database the run wrote, written back and checked on the files after
// the process ended.
TEST_F(FrozenEndOfRun, DatabasesTheRunWroteAreOnTheFilesAfterwards) {
  VOLMAR_ONLY_UNDER_FROZEN_CLOCK();
  const volmar_test::ChildResult r = end_run([this] {
    open_direct(kSif, 16, "sif");
    open_direct(kRrs, 16, "rrs");
    open_direct(kIndex, 4, "index");
    open_direct(kParmFile, 16, "parm");
    open_direct(kLimits, 60, "limits");
    open_direct(kSeries, 16, "series");
    pdunts_ = {};
    pdunts_.KPDSIF = kSif;
    pdunts_.KPDRRS = kRrs;
    pdsifc_ = {16, 0, 0, 16, 30, 1, 4, 32, 5, 6, 77, 0, 0, 0, 5, 1};
    std::memcpy(&pddtdr_.IDDTDR[0][1], "PP24", 4);
    pdhshc_.MXHSHC = 32;
    pdhshc_.IPDHSC[0] = 123;
    pdhshi_.IPDHSI[0] = -5;
    pdrrsc_.NPDSTA = 321;
    pdrrsc_.INUSEF = 1;
    ppunts_ = {};
    ppunts_.KPPIDX = kIndex;
    ppunts_.KPPRMU[0] = kParmFile;
    ppxctl_ = {90, 50, 1, 1, 7, {}, 8};
    ppdtdr_.IPDTDR[0][0] = 4242;
    ppmctl_.IPMCTL[0][0] = 5151;
    punits_ = {{kSeries, 0, 0, 0, 0}, 0, kLimits, 5, 1};
    pmaxdm_.MAXDTP = 1;
    pmaxdm_.NUMTMS = 42;
    ptsctl_.TSCNTR[0][0] = 6161;
    for (int d : {4, 5, 6}) suddsx_.IDBWRT[d - 1] = 1;
  });
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const Lines l = lp();
  for (const char* note : {"0*** NOTE - PREPROCESSOR DATA BASE FILE CONTROL INFORMATION SUCCESSFULLY UPDATED.",
                           "0*** NOTE - PARAMETRIC   DATA BASE FILE CONTROL INFORMATION SUCCESSFULLY UPDATED.",
                           "0*** NOTE - PROCESSED    DATA BASE FILE CONTROL INFORMATION SUCCESSFULLY UPDATED.",
                           "0*** NOTE -  6 FILES SUCCESSFULLY CLOSED."})
    EXPECT_NE(std::find(l.begin(), l.end(), note), l.end()) << note;
  // Word W (from 0) of record REC of a file of WORDS-word records, as stored.
  auto word = [this](const char* name, int words, int rec, int w) {
    const std::string bytes = volmar_test::slurp(path(name));
    std::int32_t v = -999999;
    const std::size_t at = (static_cast<std::size_t>(rec - 1) * words + w) * 4;
    if (at + 4 <= bytes.size()) std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  EXPECT_EQ(word("sif", 16, 1, 10), 77);                    // INFREC of the file control
  const std::int32_t code = word("sif", 16, 4, 0);          // half-words 1-2 of the directory
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&code) + 2, 2), "PP");
  EXPECT_EQ(static_cast<std::int16_t>(word("sif", 16, 5, 0) & 0xffff), 123);  // the hashes
  EXPECT_EQ(static_cast<std::int16_t>(word("sif", 16, 6, 0) & 0xffff), -5);
  EXPECT_EQ(word("rrs", 16, 1, 8), 321);
  EXPECT_EQ(word("rrs", 16, 1, 9), 0);  // the in-use flag cleared
  EXPECT_EQ(word("index", 4, 1, 2), 1);
  EXPECT_EQ(word("index", 4, 3, 0), 4242);
  EXPECT_EQ(word("parm", 16, 1, 0), 5151);
  EXPECT_EQ(word("limits", 60, 1, 12), 42);
  EXPECT_EQ(word("series", 16, 1, 0), 6161);
  EXPECT_EQ(word("series", 16, 1, 4), 1);
}

// A failing writer: its error line, one counted error, status 8. With no
// error allowed the error ends the process once, with 16. With IORDER the new
// copies are tested too: each failure is a counted error, none noted done.
TEST_F(FrozenEndOfRun, FailedWriteBackCountsAnErrorAndEndsOnce) {
  VOLMAR_ONLY_UNDER_FROZEN_CLOCK();
  const std::string failed =
      "0*** ERROR - IN SUDCLS - PROCESSED    DATA BASE FILE CONTROL INFORMATION NOT SUCCESSFULLY UPDATED. IERR= 3";
  const std::string fatal =
      "+*** FATAL ERROR - MAXIMUM NUMBER OF ERRORS ALLOWED (   0) EXCEEDED. PROGRAM EXECUTION STOPPED.";
  struct Case {
    const char* what;
    int iopmxe, iorder;
    int status;
    const char* errors;
  };
  const Case cases[] = {
      {"one failure", 500, 0, 8, "   1"},
      {"no error allowed", 0, 0, 16, "   1"},
      {"the new copies fail", 500, 1, 8, "   4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const volmar_test::ChildResult r = end_run([&] {
      open_direct(kLimits, 60, "limits");
      punits_ = {{0, 0, 0, 0, 0}, 0, kLimits, 5, 0};
      pmaxdm_.MAXDTP = 1;
      suddsx_.IDBWRT[5] = 1;
      suoptx_.IOPMXE = c.iopmxe;
      uordrx_.IORDER = c.iorder;
      urunts_ = {};  // no units for the new copies
      // The five lines on LP before the write-back, then the limits record.
      uio::inject_fault(uio::Op::Write, 6, 77);
    });
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    stopped_with(r, c.status);
    const Lines l = lp();
    auto count = [&](const std::string& text) { return std::count(l.begin(), l.end(), text); };
    EXPECT_EQ(count(failed), 1);
    EXPECT_EQ(count(kBanner), 1);  // the run ended once
    EXPECT_EQ(count(errors_line(c.errors)), 1);
    EXPECT_EQ(count(fatal), c.iopmxe == 0 ? 1 : 0);
    const bool news = c.iorder != 0;
    for (const char* db : {"NEW PREPROCESSOR DATA BASE FILE INFORMATION NOT SUCCESSFULLY WRITTEN.",
                           "NEW PARAMETRIC   DATA BASE FILE CONTROL INFORMATION NOT SUCCESSFULLY WRITTEN.",
                           "NEW PROCESSED    DATA BASE FILE CONTROL INFORMATION NOT SUCCESSFULLY UPDATED."})
      EXPECT_EQ(std::count_if(l.begin(), l.end(),
                              [&](const std::string& s) { return s.find("ERROR - IN SUDCLS - " + std::string(db)) != std::string::npos; }),
                news ? 1 : 0)
          << db;
    EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const std::string& s) { return s.find("SUCCESSFULLY UPDATED") != std::string::npos && s.find("NOT") == std::string::npos; }), 0);
  }
}

// ---- summaries asked for during the run ---------------------------------------------

// sustop(-1) shows code 0 after errors and measures from IELDAY, IELHMS; a
// summary updates the run codes and returns.
TEST_F(FrozenEndOfRun, SummaryDuringTheRunReturnsItsCode) {
  VOLMAR_ONLY_UNDER_FROZEN_CLOCK();
  volmar_test::Printout out;
  out.open(kLp);
  suoptx_.IOPTSO = 1;
  suerrx_.NTERR = 2;
  suerrx_.IELDAY = 101;
  suerrx_.IELHMS = 5;  // 00:00:05
  suerrx_.IRNCDE = 4;
  std::int32_t code = -1;
  sustop(code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(suerrx_.KLCODE, 0);
  EXPECT_EQ(suerrx_.IRNCDE, 4);
  Lines l = out.lines(kLp);
  ASSERT_EQ(l.size(), 6u);  // short form
  EXPECT_EQ(l[4], clock_line("   0 MINUTES,  5 SECONDS"));
  EXPECT_EQ(l[5], code_line(" 0"));

  out.open(kLp);
  code = 0;
  sustop(code);  // the errors count now: long form, code 8
  EXPECT_EQ(code, 8);
  EXPECT_EQ((std::vector<int>{suerrx_.KLCODE, suerrx_.IRNCDE}), (std::vector<int>{8, 8}));
  l = out.lines(kLp);
  ASSERT_FALSE(l.empty());
  EXPECT_EQ(l.back(), "           8");
}

// ---- clock time across New Year and daylight-saving changes --------------------------
// Frozen clock: FrozenSummaryClockNewYear.* at "2027-01-01 00:01:05" in America/Chicago
// Frozen clock: FrozenSummaryClockSpringForward.* at "2026-03-08 03:00:30" in America/New_York
// Frozen clock: FrozenSummaryClockFallBack.* at "2026-11-02 09:00:00" in America/New_York

struct Start {
  const char* local;  // "YYYY-MM-DD HH:MM:SS"
  std::int32_t day, hms;
};

// The clock line of a summary measured from each start, against Python.
void clock_times(const char* zone, const char* now, std::initializer_list<Start> starts) {
  for (const Start& s : starts) {
    SCOPED_TRACE(s.local);
    volmar_test::Printout out;
    out.open(kLp);
    suoptx_.IOPTSO = 1;
    suerrx_.IELDAY = s.day;
    suerrx_.IELHMS = s.hms;
    std::int32_t code = 0;
    sustop(code);
    const Lines l = out.lines(kLp);
    ASSERT_EQ(l.size(), 6u);
    const int e = std::stoi(oracle(std::string("elapsed ") + zone + " '" + s.local + "' '" + now + "'"));
    char want[80];
    std::snprintf(want, sizeof want, "%4d MINUTES, %2d SECONDS", e / 60, e % 60);
    EXPECT_EQ(l[4], clock_line(want));
  }
}

class FrozenSummaryClockNewYear : public EndOfRun {};
class FrozenSummaryClockSpringForward : public EndOfRun {};
class FrozenSummaryClockFallBack : public EndOfRun {};

TEST_F(FrozenSummaryClockNewYear, AcrossNewYear) {
  VOLMAR_ONLY_UNDER_FROZEN_CLOCK();
  clock_times("America/Chicago", "2027-01-01 00:01:05",
              {{"2026-12-31 23:59:05", 365, 235905}, {"2026-12-29 22:00:00", 363, 220000}});
}

TEST_F(FrozenSummaryClockSpringForward, AcrossTheLostHour) {
  VOLMAR_ONLY_UNDER_FROZEN_CLOCK();
  clock_times("America/New_York", "2026-03-08 03:00:30",
              {{"2026-03-07 23:59:30", 66, 235930}, {"2026-03-08 01:59:59", 67, 15959}, {"2026-03-05 12:00:00", 64, 120000}});
}

TEST_F(FrozenSummaryClockFallBack, AcrossTheRepeatedHour) {
  VOLMAR_ONLY_UNDER_FROZEN_CLOCK();
  clock_times("America/New_York", "2026-11-02 09:00:00", {{"2026-11-01 00:30:00", 305, 3000}});
}

}  // namespace
