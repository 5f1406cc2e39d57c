// Control records of the preprocessor database, read from direct-access files
// that the tests write record by record: the load of both sets, the type
// lookup with its "stands for" links, untrusted counts from the file, read
// failures, the in-use warning, and "LASTPP24" resolved end to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "cardio/dates.hpp"
#include "files/directories.hpp"
#include "files/units.hpp"
#include "platform/uio.hpp"
#include "shared/controls.hpp"
#include "support/capture.hpp"
#include "support/env.hpp"
#include "support/temp_dir.hpp"
#include "support/words.hpp"
#include "volmar/controls_records.h"
#include "volmar/files_records.h"
#include "volmar/records.h"
#include "volmar/shared_records.h"

using namespace volmar::shared;

namespace {

constexpr int kLp = 71, kLpe = 72, kDebug = 73;
constexpr int kSif = 41, kRrs = 42, kNewSif = 43, kNewRrs = 44;
constexpr int kRecWords = 16;

using volmar_test::word;

// What one set of files holds: the file control, the daily-data-file
// controls, the type directory and the observed-data control record.
struct ControlFiles {
  volmar_pdsifc sifc{};
  std::array<std::int32_t, 20> ddfc{};
  std::array<std::int16_t, 31 * 24> dir{};  // one entry more than the record holds
  volmar_pdrrsc rrsc{};

  ControlFiles() {
    sifc = {16, 11, 12, kRecWords, 30, 0, 4, 100, 20, 30, 7, 8, 9, 10, 5, 2};
    for (int i = 0; i < 8; ++i) ddfc[static_cast<std::size_t>(i)] = 500 + i;
    std::memcpy(rrsc.IPUSER, "HYDRO   ", 8);
    rrsc.NPDSTA = 321;
  }
  // Entry I (1-based): code in half-words 2-3, link in 4, day in 11-12, and
  // marks in the carried half-words 1 and 24.
  void entry(int i, const char* code, std::int16_t link, std::int32_t day) {
    std::int16_t* e = &dir[static_cast<std::size_t>(i - 1) * 24];
    e[0] = static_cast<std::int16_t>(i);
    std::memcpy(&e[1], code, 4);
    e[3] = link;
    std::memcpy(&e[10], &day, 4);
    e[23] = static_cast<std::int16_t>(100 + i);
  }
};

// The observed data types that rppdco loads: two pairs of "RRSTYPE2"
// (description, data: type, class, time, missing units, input and output
// units, distribution, field length, decimals, check limits by column).
const char* const kRrsType2 =
    "* OBSERVED DATA TYPES\n"
    "     RIVER STAGE\n"
    "STG  STG INST NONE FT   M    NORM 6 2  -10  99999.00\n"
    "     MEAN DAILY FLOW\n"
    "QME  MNQ MEAN MSNG CFS  CMS  LOG  7 0    0   500000.\n";

class Controls : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sys_.ok());
    write_member(sys_.str());
    env_.set("vtq_sys_dir", sys_.str());
    volmar::files::forget_directories();
    uiox_.LSYS = 3;
    pdtrrx_ = {};
    pdtrrx_.MTYPE = 30;
    for (int u : {kLp, kLpe, kDebug}) out_.open(u);
    uio_.LP = kLp;
    uio_.LPE = kLpe;
    uiox_.LP = kLp;
    udebug_ = {};
    udebug_.IOGDB = kDebug;
    uordrx_ = {};
    pdunts_ = {};
    pdunts_.KPDSIF = kSif;
    pdunts_.KPDRRS = kRrs;
    urunts_ = {};
    urunts_.KURSIF = kNewSif;
    urunts_.KURRRS = kNewRrs;
    pdsifc_ = {};
    ursifc_ = {};
    pdddfc_ = {};
    urpddd_ = {};
    pddtdr_ = {};
    urpddt_ = {};
    pdrrsc_ = {};
    urrrsc_ = {};
    pdenqx_ = {};
    where_.OPNAME[0] = where_.OPNAME[1] = word(" ");
    udatas_ = {};
    udatas_.IBLNK = word(" ");
    hdflts_ = {};
    fctime_ = {};
    std::int32_t ierr;
    volmar::cardio::qdlerr("I", "", 0, ierr);
  }
  static void write_member(const std::string& dir) {
    std::FILE* m = std::fopen((dir + "/RRSTYPE2").c_str(), "w");
    std::fputs(kRrsType2, m);
    std::fclose(m);
  }
  void TearDown() override {
    for (int u : {kSif, kRrs, kNewSif, kNewRrs}) close_unit(u);  // the next test finds them closed
    volmar::files::forget_directories();
    uio_ = {};
    uiox_.LP = 6;
    udebug_ = {};
    uordrx_ = {};
    fctime_ = {};
    std::int32_t ierr;
    volmar::cardio::qdlerr("I", "", 0, ierr);
  }

  // Opened through the file layer, which records the unit's record length.
  void open_direct(int unit) {
    std::remove(out_.path(unit).c_str());
    std::int32_t ic = -1;
    volmar::files::upopen(unit, out_.path(unit), kRecWords, " ", ic);
    ASSERT_EQ(ic, 0);
  }
  void close_unit(int unit) {
    std::int32_t ic = 0;
    volmar::files::upclos(unit, " ", ic);
    ufiles_.IFILES[unit - 1] = 0;
  }
  void put(int unit, std::int32_t rec, const void* words, std::size_t nbytes) {
    std::vector<std::byte> r(kRecWords * 4);
    std::memcpy(r.data(), words, std::min(nbytes, r.size()));
    ASSERT_EQ(uio::write_direct(unit, rec, r), uio::kOk);
  }
  // The file layout: record 1 the file control, records 2-3 the controls of
  // five daily data files, the directory from IPTTYP in `dir_records` records, and record
  // 1 of the observed-data file.
  void write_files(int sif, int rrs, const ControlFiles& f, int dir_records) {
    open_direct(sif);
    open_direct(rrs);
    put(sif, 1, &f.sifc, sizeof f.sifc);
    put(sif, 2, f.ddfc.data(), 16 * 4);
    put(sif, 3, f.ddfc.data() + 16, 4 * 4);
    for (int k = 0; k < dir_records; ++k)
      put(sif, f.sifc.IPTTYP + k, reinterpret_cast<const std::byte*>(f.dir.data()) + k * kRecWords * 4,
          kRecWords * 4);
    put(rrs, 1, &f.rrsc, sizeof f.rrsc);
  }
  std::vector<std::string> lines(int unit) {
    auto l = out_.lines(unit);
    out_.open(unit);
    return l;
  }

  // Record REC of UNIT as it stands on the file.
  std::vector<std::byte> get(int unit, std::int32_t rec) {
    std::vector<std::byte> r(kRecWords * 4);
    EXPECT_EQ(uio::read_direct(unit, rec, r), uio::kOk);
    return r;
  }
  static std::vector<std::byte> image(const void* words, std::size_t nbytes) {
    std::vector<std::byte> r(kRecWords * 4);
    std::memcpy(r.data(), words, std::min(nbytes, r.size()));
    return r;
  }

  volmar_test::Printout out_;
  volmar_test::TempDir sys_{"volmar_ctl_sys_"};
  volmar_test::EnvSaver env_;
};

// Five types: a duplicate code, a link to another entry and a link outside
// the directory.
ControlFiles five_types() {
  ControlFiles f;
  f.sifc.NMDTYP = 5;
  f.entry(1, "TA24", 0, 0);
  f.entry(2, "PP24", -3, 0);
  f.entry(3, "PPDX", 0, 39096);  // 2007-01-15
  f.entry(4, "TA24", 0, 0);
  f.entry(5, "BADL", -9, 0);
  return f;
}

TEST(Iunrcd, RecordsNeeded) {
  EXPECT_EQ(iunrcd(0, 16), 0);
  EXPECT_EQ(iunrcd(16, 0), 0);
  EXPECT_EQ(iunrcd(-5, 16), 0);
  EXPECT_EQ(iunrcd(17, 16), 2);
  EXPECT_EQ(iunrcd(16, 16), 1);
  EXPECT_EQ(iunrcd(2147483647, 16), 134217728);
}

TEST_F(Controls, LoadsTheNormalSetAndFindsTypes) {
  const ControlFiles f = five_types();
  write_files(kSif, kRrs, f, 4);  // 60 words of directory in 16-word records
  std::int32_t istat = -7;
  rppdco(istat);
  ASSERT_EQ(istat, 0);
  EXPECT_EQ(std::memcmp(&pdsifc_, &f.sifc, sizeof f.sifc), 0);
  EXPECT_EQ(std::memcmp(pdddfc_.IPDDFC, f.ddfc.data(), 8 * 4), 0);
  EXPECT_EQ(pdddfc_.IPDDFC[2][0], 0);
  EXPECT_EQ(std::memcmp(pddtdr_.IDDTDR, f.dir.data(), 5 * 48), 0);
  EXPECT_EQ(std::memcmp(&pdrrsc_, &f.rrsc, sizeof f.rrsc), 0);
  EXPECT_EQ(ursifc_.NPDTYP, 0);  // the twins are not touched

  struct Case {
    const char* code;
    std::int32_t entry;
  };
  const Case cases[] = {{"TA24", 1}, {"PP24", 3}, {"PPDX", 3}, {"BADL", 0}, {"XXXX", 0}, {"PP2", 0}, {"TA24XX", 1}};
  for (const auto& c : cases) EXPECT_EQ(ipdckd(c.code), c.entry) << c.code;
  EXPECT_TRUE(lines(kLp).empty());
  EXPECT_TRUE(lines(kLpe).empty());

  // "LASTPP24": the last day of the type that PP24 stands for, day 39096 at
  // hour 0, is hour 24 of the day before; EST with LOCAL 5 needs no shift.
  hdflts_.TIME[2] = word("EST");
  fctime_.LOCAL = 5;
  std::array<std::int32_t, 7> itbuf;
  itbuf.fill(-3);
  std::int32_t ierr = -1;
  volmar::cardio::qdldat("LASTPP24", itbuf, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(itbuf, (std::array<std::int32_t, 7>{39096, 1, 14, 2007, 24, word("EST"), 0}));
  EXPECT_EQ(lines(kLp), std::vector<std::string>{"0**NOTE** TODAY'S DATE SET TO 01/14/2007-24EST ."});

  pdsifc_.NMDTYP = 0;
  EXPECT_EQ(ipdckd("TA24"), 0);
}

TEST_F(Controls, NewCopySetLoadsTheTwinsAndLastPp24ReadsTheTwinDirectory) {
  ControlFiles f;
  f.sifc.NMDTYP = 2;
  f.entry(1, "MAP6", 0, 0);
  f.entry(2, "PP24", 0, 39096);
  f.rrsc.NPDSTA = 77;
  write_files(kNewSif, kNewRrs, f, 2);
  uordrx_.IAMORD = 1;
  // The normal directory in memory has PP24 in the same entry with another day.
  pdsifc_.NMDTYP = 2;
  std::memcpy(&pddtdr_.IDDTDR[1][1], "PP24", 4);
  const std::int32_t other_day = 40000;
  std::memcpy(&pddtdr_.IDDTDR[1][10], &other_day, 4);

  hdflts_.TIME[2] = word("INTL");
  std::array<std::int32_t, 7> itbuf{};
  std::int32_t ierr = -1;
  volmar::cardio::qdldat("LASTPP24", itbuf, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(itbuf, (std::array<std::int32_t, 7>{39096, 1, 14, 2007, 24, word("INTL"), 0}));
  EXPECT_EQ(lines(kLp), std::vector<std::string>{"0**NOTE** TODAY'S DATE SET TO 01/14/2007-24INTL."});
  EXPECT_EQ(std::memcmp(&ursifc_, &f.sifc, sizeof f.sifc), 0);
  EXPECT_EQ(std::memcmp(urpddt_.JDDTDR, f.dir.data(), 2 * 48), 0);
  EXPECT_EQ(urrrsc_.NUMSTA, 77);
  EXPECT_EQ(pdrrsc_.NPDSTA, 0);
  EXPECT_EQ(ipdckd("MAP6"), 1);
  uordrx_.IAMORD = 0;
  EXPECT_EQ(ipdckd("MAP6"), 0);
}

TEST_F(Controls, CountsFromTheFileAreBounded) {
  ControlFiles f;
  f.sifc.NMDTYP = 1000;
  f.sifc.NUMDDF = 99;
  for (int i = 1; i <= 28; ++i) f.entry(i, "FILL", 0, 0);
  f.entry(29, "LINK", -31, 0);  // stands for an entry the directory does not hold
  f.entry(30, "LAST", 0, 0);
  f.entry(31, "OVER", 0, 0);  // in the file's last record, past the 30 entries
  f.ddfc[19] = 519;
  write_files(kSif, kRrs, f, 23);
  std::int32_t istat = -7;
  rppdco(istat);
  ASSERT_EQ(istat, 0);
  EXPECT_EQ(ipdckd("LAST"), 30);
  EXPECT_EQ(ipdckd("LINK"), 0);
  EXPECT_EQ(ipdckd("OVER"), 0);
  EXPECT_EQ(pdddfc_.IPDDFC[4][3], 519);  // five files' controls, not 99
}

TEST_F(Controls, ReadFailuresStopTheLoadWithTheTransferStatus) {
  struct Case {
    const char* what;
    int setup;  // 0 nothing open, 1 directory past the end, 2 injected fault, 3 no observed-data unit,
                // 4 directory at record -3, 5 sequential control unit
    std::int32_t status, unit;
  };
  const Case cases[] = {
      // A unit that is not open is opened from the database file tables, which this test has not.
      {"control unit not open", 0, 2, kSif},
      {"failed transfer", 2, 3, kSif},        {"observed-data unit not open", 3, 2, kRrs},
      {"record number not positive", 4, -1, kSif},       {"sequential unit", 5, 1, kSif},
  };
  for (const auto& c : cases) {
    ControlFiles f = five_types();
    if (c.setup == 1) f.sifc.IPTTYP = 50;
    if (c.setup == 4) f.sifc.IPTTYP = -3;
    if (c.setup == 5) {
      out_.open(kSif);
      ufiles_.IFILES[kSif - 1] = 2;
    } else if (c.setup != 0) {
      write_files(kSif, kRrs, f, c.setup == 1 || c.setup == 4 ? 0 : 4);
      if (c.setup == 3) close_unit(kRrs);
      if (c.setup == 2) uio::inject_fault(uio::Op::Read, 1);
    }
    pdrrsc_.NPDSTA = -1;
    std::int32_t istat = 0;
    rppdco(istat);
    EXPECT_EQ(istat, c.status) << c.what;
    EXPECT_EQ(pdrrsc_.NPDSTA, -1) << c.what;  // nothing after the failing read is loaded
    EXPECT_EQ(lines(kLpe), std::vector<std::string>{" **ERROR** IN RPPDCO - READING PPDB CONTROLS FROM UNIT " +
                                                   std::to_string(c.unit) + "."})
        << c.what;
    uio::clear_faults();
    close_unit(kSif);
    close_unit(kRrs);
  }
}

// Units not yet open are opened from the database file tables on first use.
TEST_F(Controls, UnitsOpenFromTheDatabaseFileTables) {
  ControlFiles f = five_types();
  write_files(kSif, kRrs, f, 4);
  close_unit(kSif);
  close_unit(kRrs);
  const std::string dir = out_.path(0).substr(0, out_.path(0).rfind('/'));
  std::FILE* list = std::fopen((dir + "/FS5FFILE").c_str(), "w");
  std::fprintf(list, "unit%d %d 0 0 %d\nunit%d %d 0 0 %d\n", kSif, kSif, kRecWords * 4, kRrs, kRrs, kRecWords * 4);
  std::fclose(list);
  std::fclose(std::fopen((dir + "/FS5FLDCB").c_str(), "w"));
  write_member(dir);
  volmar_test::EnvSaver env;
  env.set("vtq_sys_dir", dir);
  env.set("kud_fs5files", dir);
  volmar::files::forget_directories();
  volmar::files::forget_file_table();
  std::int32_t istat = -7;
  rppdco(istat);
  EXPECT_EQ(istat, 0);
  EXPECT_EQ(ufiles_.IFILES[kSif - 1], 1);
  EXPECT_EQ(pdrrsc_.NPDSTA, 321);
  EXPECT_EQ(ipdckd("PPDX"), 3);
  close_unit(kSif);
  close_unit(kRrs);
  volmar::files::forget_directories();
  volmar::files::forget_file_table();
}

TEST_F(Controls, InUseFlagWarnsAndEnqueueFlagFlips) {
  ControlFiles f = five_types();
  f.rrsc.INUSEF = 1;
  f.rrsc.IPUSER[0] = f.rrsc.IPUSER[1] = 0;
  write_files(kSif, kRrs, f, 4);
  pdenqx_.IPDENQ = 1;
  udebug_.IPDTR = 1;
  std::int32_t istat = -7;
  rppdco(istat);
  EXPECT_EQ(istat, 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(pdrrsc_.IPUSER), 8), "????????");
  EXPECT_EQ(pdenqx_.IPDENQ, -1);
  EXPECT_EQ(ipdckd("PP24"), 3);
  EXPECT_EQ(lines(kLp), (std::vector<std::string>{
                            " **WARNING ** THE PPDB IN-USE FLAG IS SET FOR USER ????????. FILES ARE BEING UPDATED BY "
                            "AN AUTOMATIC TRANSFER PROGRAM OR ",
                            "              A PREVIOUS TRANSFER RUN TERMINATED ABNORMALLY.",
                        }));
  EXPECT_EQ(lines(kDebug), (std::vector<std::string>{
                               " *** ENTER RPPDCO",
                               " *** EXIT RPPDCO : ISTAT  0",
                               " EXIT IPDCKD - ITYPE=PP24 IPDCKD=   3",
                           }));
}

}  // namespace

namespace {

// ---- the observed-data type table --------------------------------------------------------

TEST_F(Controls, LoadsTheObservedDataTypeTable) {
  write_files(kSif, kRrs, five_types(), 4);
  pdtrrx_.MTYPE = 99;  // clamped to the table's 30 slots
  std::int32_t istat = -7;
  rppdco(istat);
  ASSERT_EQ(istat, 0);
  const volmar_pdtrrx& t = pdtrrx_;
  EXPECT_EQ(t.NTYPE, 2);
  auto text = [](const std::int32_t* w, int i) { return std::string(reinterpret_cast<const char*>(w + i), 4); };
  EXPECT_EQ(text(t.IRTYPE, 0) + text(t.IRTYPE, 1) + text(t.IRTYPE, 2), "STG QME ????");
  EXPECT_EQ(text(t.IRSUNT, 0) + text(t.IRSUNT, 1), "FT  CFS ");   // the input units
  EXPECT_EQ(text(t.IUMISS, 0) + text(t.IUMISS, 1), "NONEMSNG");
  EXPECT_EQ((std::vector<int>{t.NVALPO[0], t.NVALPO[1], t.NVALPO[2]}), (std::vector<int>{2, 3, -1}));  // time code
  EXPECT_EQ((std::vector<int>{t.LFIELD[0], t.LFIELD[1], t.NUMDEC[0], t.NUMDEC[1]}), (std::vector<int>{6, 7, 2, 0}));
  EXPECT_EQ((std::vector<float>{t.CHKMIN[0], t.CHKMAX[0], t.CHKMIN[1], t.CHKMAX[1], t.CHKMIN[2]}),
            (std::vector<float>{-10.0f, 99999.0f, 0.0f, 500000.0f, -999.0f}));
}

// ---- writing the preprocessor controls back ------------------------------------------------

TEST_F(Controls, WritesTheControlsBackWholeAndClearsTheInUseFlag) {
  ControlFiles f = five_types();
  f.rrsc.INUSEF = 1;
  f.sifc.NUMDDF = 5;
  write_files(kSif, kRrs, f, 4);
  std::int32_t istat = -7;
  rppdco(istat);
  ASSERT_EQ(istat, 0);
  // The run changes the controls; the file's records are overwritten with junk.
  pdsifc_.INFREC = 77;
  pdddfc_.IPDDFC[4][3] = 909;
  pddtdr_.IDDTDR[4][23] = 4242;
  const std::vector<std::byte> junk(kRecWords * 4, std::byte{0x5a});
  for (int rec = 1; rec <= 7; ++rec) ASSERT_EQ(uio::write_direct(kSif, rec, junk), uio::kOk);
  pdenqx_.IPDENQ = -1;
  ionum_.IPR = kLp;
  wppdco(istat);
  EXPECT_EQ(istat, 0);
  f.sifc.INFREC = 77;
  f.ddfc[19] = 909;
  f.dir[4 * 24 + 23] = 4242;
  EXPECT_EQ(get(kSif, 1), image(&f.sifc, sizeof f.sifc));
  EXPECT_EQ(get(kSif, 2), image(f.ddfc.data(), 64));
  EXPECT_EQ(get(kSif, 3), image(f.ddfc.data() + 16, 16));  // 4 words, then zeros
  const auto* dir = reinterpret_cast<const std::byte*>(f.dir.data());
  for (int k = 0; k < 3; ++k) EXPECT_EQ(get(kSif, 4 + k), image(dir + 64 * k, 64)) << k;
  EXPECT_EQ(get(kSif, 7), image(dir + 192, 2 * (5 * 24 - 96)));  // the last entry words, then zeros
  f.rrsc.INUSEF = 0;
  EXPECT_EQ(get(kRrs, 1), image(&f.rrsc, sizeof f.rrsc));
  const std::vector<std::string> l = lines(kLp);  // after rppdco's in-use warning
  ASSERT_FALSE(l.empty());
  EXPECT_EQ(l.back(), " >>>>> SUBROUTINE  PDDEQ  ENTERED - CURRENTLY STUBBED OFF");
}

TEST_F(Controls, WritingTheNewCopyClearsBothInUseFlags) {
  ControlFiles f = five_types();
  f.rrsc.INUSEF = 1;
  write_files(kNewSif, kNewRrs, f, 4);
  uordrx_.IAMORD = 1;
  std::int32_t istat = -7;
  rppdco(istat);
  ASSERT_EQ(istat, 0);
  pdrrsc_.INUSEF = 3;
  wppdco(istat);
  EXPECT_EQ(istat, 0);
  EXPECT_EQ(pdrrsc_.INUSEF, 0);
  EXPECT_EQ(urrrsc_.INUSFL, 0);
  f.rrsc.INUSEF = 0;
  EXPECT_EQ(get(kNewRrs, 1), image(&f.rrsc, sizeof f.rrsc));
}

TEST_F(Controls, WritingStopsAtZeroCountsOverfullCountsAndFailures) {
  struct Case {
    const char* what;
    std::int32_t numddf, nmdtyp;
    bool fault;
    std::int32_t status;
    std::string line;
    bool sif_written;
  };
  const Case cases[] = {
      {"no daily data files", 0, 5, false, 1,
       "0**ERROR** IN WPPDCO - NUMBER OF DAILY DATA FILE CONTROL RECORDS TO BE WRITTEN TO UNIT 41 IS ZERO.", true},
      {"no types", 2, 0, false, 1,
       "0**ERROR** IN WPPDCO - NUMBER OF DAILY DATA FILE DIRECTORY RECORDS TO BE WRITTEN TO UNIT 41 IS ZERO.", true},
      {"too many types", 2, 31, false, 1,
       "0*** ERROR - IN WPPDCO - NMDTYP (    31) EXCEEDS MAXIMUM (   30). NOTHING WRITTEN.", false},
      {"too many files", 6, 5, false, 1,
       "0*** ERROR - IN WPPDCO - NUMDDF (     6) EXCEEDS MAXIMUM (    5). NOTHING WRITTEN.", false},
      {"write fails", 2, 5, true, 3, "0**ERROR** IN WPPDCO - WRITING PPDB CONTROLS TO UNIT 41.", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_files(kSif, kRrs, five_types(), 4);
    const std::vector<std::byte> rec1 = get(kSif, 1), rec4 = get(kSif, 4);
    pdsifc_ = five_types().sifc;
    pdsifc_.NUMDDF = c.numddf;
    pdsifc_.NMDTYP = c.nmdtyp;
    pdsifc_.INFREC = 555;  // shows whether record 1 was written
    pdrrsc_.INUSEF = 9;
    if (c.fault) uio::inject_fault(uio::Op::Write, 1, 77);
    std::int32_t istat = -7;
    wppdco(istat);
    EXPECT_EQ(istat, c.status);
    EXPECT_EQ(get(kSif, 1) != rec1, c.sif_written);
    EXPECT_EQ(get(kSif, 4), rec4);  // the directory never reached
    EXPECT_EQ(pdrrsc_.INUSEF, 9);
    const std::vector<std::string> l = lines(kLp);
    ASSERT_FALSE(l.empty());
    EXPECT_EQ(l.back(), c.line);
    close_unit(kSif);
    close_unit(kRrs);
  }
}

// ---- identifier hashes ---------------------------------------------------------------------

// 100 entries in 16-word (32 half-word) records with a usable size of 100:
// three records whole, the fourth merged into the record on file.
TEST_F(Controls, HashesWrittenWholeAndTheLastRecordMerged) {
  for (std::int32_t idxtyp : {0, 1, 2}) {
    SCOPED_TRACE(idxtyp);
    open_direct(kSif);
    const std::vector<std::byte> old(kRecWords * 4, std::byte{0x11});
    for (int rec = 20; rec <= 27; ++rec) ASSERT_EQ(uio::write_direct(kSif, rec, old), uio::kOk);
    pdsifc_ = five_types().sifc;  // LRCPDI 16, NHASHR 100, IH8CHR 20, IHINRC 30
    pdsifc_.IHINRC = 24;
    pdhshc_.MXHSHC = 100;
    for (int i = 0; i < 20000; ++i) {
      pdhshc_.IPDHSC[i] = static_cast<std::int16_t>(i + 1);
      pdhshi_.IPDHSI[i] = static_cast<std::int16_t>(-(i + 1));
    }
    std::int32_t istat = -7;
    wpdhsh(idxtyp, istat);
    EXPECT_EQ(istat, 0);
    for (int h = 0; h < 2; ++h) {
      const bool written = h == 0 ? idxtyp != 2 : idxtyp != 1;
      const std::int16_t* hash = h == 0 ? pdhshc_.IPDHSC : pdhshi_.IPDHSI;
      const int first = h == 0 ? 20 : 24;
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(get(kSif, first + k), written ? image(hash + 32 * k, 64) : old) << h << " " << k;
      std::vector<std::byte> merged = old;
      if (written) std::memcpy(merged.data(), hash + 96, 8);  // half-words 1-4, the rest kept
      EXPECT_EQ(get(kSif, first + 3), merged) << h;
    }
    close_unit(kSif);
  }
}

TEST_F(Controls, HashWriteRefusalsAndFailures) {
  struct Case {
    const char* what;
    std::int32_t unit, lrcpdi, nhashr, ih8chr;
    std::int32_t status;
    std::string line;
  };
  const Case cases[] = {
      {"no unit", 0, 16, 100, 20, 2, "0*** ERROR - IN WPDHSH - UNIT NUMBER FOR FILE TO BE WRITTEN IS ZERO."},
      {"no length", kSif, 0, 100, 20, 2, "0*** ERROR - IN WPDHSH - LENGTH OF RECORDS TO BE WRITTEN IS ZERO."},
      {"no size", kSif, 16, 0, 20, 2, "0*** ERROR - IN WPDHSH - SIZE OF INDEX ARRAY TO BE WRITTEN IS ZERO."},
      {"record too long to merge", kSif, 32, 100, 20, 2,
       "0*** ERROR - IN WPDHSH - LENGTH OF RECORD TO BE WRITTEN ( 64) EXCEEDS LENGTH OF WORK ARRAY ( 32)."},
      {"hash beyond its array", kSif, 16, 20001, 20, 2,
       "0*** ERROR - IN WPDHSH - NHASHR ( 20001) EXCEEDS MAXIMUM (20000). NOTHING WRITTEN."},
      // a record number that is not positive fails like any transfer
      {"record 0", kSif, 16, 64, 0, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open_direct(kSif);
    pdunts_.KPDSIF = c.unit;
    pdsifc_ = five_types().sifc;
    pdsifc_.LRCPDI = c.lrcpdi;
    pdsifc_.NHASHR = c.nhashr;
    pdsifc_.IH8CHR = c.ih8chr;
    pdhshc_.MXHSHC = 100;
    std::int32_t istat = -7;
    wpdhsh(0, istat);
    EXPECT_EQ(istat, c.status);
    const std::vector<std::string> l = lines(kLp);
    if (c.line.empty()) {
      EXPECT_TRUE(l.empty() || l.back().find("WPDHSH") == std::string::npos);
    } else {
      ASSERT_FALSE(l.empty());
      EXPECT_EQ(l.back(), c.line);
    }
    pdunts_.KPDSIF = kSif;
    close_unit(kSif);
  }
}

}  // namespace

namespace {

// ---- parametric and processed databases -----------------------------------------------------

constexpr int kIndex = 51, kParm1 = 52, kParm2 = 53, kLimits = 54, kSeries1 = 55, kSeries2 = 56;

class DatabaseControls : public Controls {
 protected:
  void open_words(int unit, int words) {
    std::remove(out_.path(unit).c_str());
    std::int32_t ic = -1;
    volmar::files::upopen(unit, out_.path(unit), words, " ", ic);
    ASSERT_EQ(ic, 0);
  }
  std::vector<std::int32_t> record(int unit, std::int32_t rec, int words) {
    std::vector<std::int32_t> r(static_cast<std::size_t>(words));
    const int st = uio::read_direct(unit, rec, uio::bytes_of(std::span<std::int32_t>(r)), uio::kAll);
    EXPECT_TRUE(st == uio::kOk || st == uio::kEnd) << st;  // a record never written reads as zeros
    return r;
  }
  static std::vector<std::int32_t> padded(const std::int32_t* w, int n, int words) {
    std::vector<std::int32_t> r(static_cast<std::size_t>(words), 0);
    std::copy_n(w, n, r.begin());
    return r;
  }
  void TearDown() override {
    for (int u : {kIndex, kParm1, kParm2, kLimits, kSeries1, kSeries2}) close_unit(u);
    ppunts_ = {};
    ppxctl_ = {};
    ppdtdr_ = {};
    ppmctl_ = {};
    punits_ = {};
    pmaxdm_ = {};
    pdftbl_ = {};
    ptsctl_ = {};
    Controls::TearDown();
  }
};

TEST_F(DatabaseControls, ParametricIndexAndParameterFiles) {
  open_words(kIndex, 4);
  open_words(kParm1, 16);
  open_words(kParm2, 16);
  ppunts_.KPPIDX = kIndex;
  ppunts_.KPPRMU[0] = kParm1;
  ppunts_.KPPRMU[1] = kParm2;
  ppxctl_ = {90, 50, 3, 2, 7, {}, 8};
  std::memcpy(ppxctl_.USERPP, "PRIME   ", 8);
  for (int i = 0; i < 50; ++i)
    for (int w = 0; w < 8; ++w) ppdtdr_.IPDTDR[i][w] = 100 * (i + 1) + w;
  for (int i = 0; i < 9; ++i)
    for (int w = 0; w < 8; ++w) ppmctl_.IPMCTL[i][w] = 1000 * (i + 1) + w;
  std::int32_t istat = -7;
  wpppco(istat);
  EXPECT_EQ(istat, 0);
  const auto* ctl = reinterpret_cast<const std::int32_t*>(&ppxctl_);
  EXPECT_EQ(record(kIndex, 1, 4), padded(ctl, 4, 4));
  EXPECT_EQ(record(kIndex, 2, 4), padded(ctl + 4, 4, 4));
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(record(kIndex, 2 * i + 1, 4), padded(ppdtdr_.IPDTDR[i - 1], 4, 4)) << i;
    EXPECT_EQ(record(kIndex, 2 * i + 2, 4), padded(ppdtdr_.IPDTDR[i - 1] + 4, 4, 4)) << i;
  }
  EXPECT_EQ(record(kIndex, 9, 4), std::vector<std::int32_t>(4, 0));  // records 1-8 only
  EXPECT_EQ(record(kParm1, 1, 16), padded(ppmctl_.IPMCTL[0], 8, 16));
  EXPECT_EQ(record(kParm2, 1, 16), padded(ppmctl_.IPMCTL[1], 8, 16));

  // A failing write stops the routine with its line; counts beyond the records write nothing.
  uio::inject_fault(uio::Op::Write, 4, 77);
  wpppco(istat);
  EXPECT_EQ(istat, 3);
  ppxctl_.NMPFIL = 10;
  wpppco(istat);
  EXPECT_EQ(istat, 1);
  const std::vector<std::string> l = lines(kLpe);
  ASSERT_GE(l.size(), 2u);
  EXPECT_EQ(l[l.size() - 2], "0*** ERROR - IN WPPPCO - DAIO ERROR WRITING RECORD      4TO UNIT 51.");
  EXPECT_EQ(l.back(), "0*** ERROR - IN WPPPCO - NMPFIL (    10) EXCEEDS MAXIMUM (    9). NOTHING WRITTEN.");
}

// MAXDTP 7: the limits record and 126 table words in three 60-word records.
TEST_F(DatabaseControls, ProcessedLimitsTableAndTimeSeriesControls) {
  open_words(kLimits, 60);
  open_words(kSeries1, 16);
  open_words(kSeries2, 16);
  punits_ = {{kSeries1, kSeries2, 0, 0, 0}, 0, kLimits, 5, 2};
  pmaxdm_.MAXDTP = 7;
  pmaxdm_.NUMTMS = 42;
  std::memcpy(pmaxdm_.USERPR, "HYDRO   ", 8);
  for (int i = 0; i < 100; ++i)
    for (int w = 0; w < 18; ++w) pdftbl_.DATFIL[i][w] = 100 * (i + 1) + w;
  for (int k = 0; k < 5; ++k)
    for (int w = 0; w < 16; ++w) ptsctl_.TSCNTR[k][w] = 10 * (k + 1) + w;
  const std::vector<std::int32_t> fill(60, 0x5a5a);
  ASSERT_EQ(uio::write_direct(kLimits, 5, uio::bytes_of(std::span<const std::int32_t>(fill))), uio::kOk);
  std::int32_t istat = -7;
  wpdbco(istat);
  EXPECT_EQ(istat, 0);
  EXPECT_EQ(record(kLimits, 1, 60), padded(reinterpret_cast<const std::int32_t*>(&pmaxdm_), 60, 60));
  std::vector<std::int32_t> table;
  for (int i = 0; i < 7; ++i)
    for (int w = 0; w < 18; ++w) table.push_back(w == 9 ? 0 : 100 * (i + 1) + w);  // word 10 cleared
  EXPECT_EQ(pdftbl_.DATFIL[6][9], 0);
  EXPECT_EQ(pdftbl_.DATFIL[7][9], 809);  // beyond MAXDTP untouched
  EXPECT_EQ(record(kLimits, 2, 60), padded(table.data(), 60, 60));
  EXPECT_EQ(record(kLimits, 3, 60), padded(table.data() + 60, 60, 60));
  EXPECT_EQ(record(kLimits, 4, 60), padded(table.data() + 120, 6, 60));
  EXPECT_EQ(record(kLimits, 5, 60), fill);  // records 1-4 only
  for (int k = 0; k < 2; ++k) {
    std::vector<std::int32_t> want = padded(ptsctl_.TSCNTR[k], 16, 16);
    EXPECT_EQ(want[4], 1);
    EXPECT_EQ(want[5], 0);
    EXPECT_EQ(record(k == 0 ? kSeries1 : kSeries2, 1, 16), want) << k;
  }
  EXPECT_EQ(ptsctl_.TSCNTR[2][4], 34);  // a file beyond NMPRDF untouched

  // A failing table write stops the routine (record 3); a count beyond the table writes nothing.
  uio::inject_fault(uio::Op::Write, 3, 77);
  wpdbco(istat);
  EXPECT_EQ(istat, 3);
  pmaxdm_.MAXDTP = 101;
  wpdbco(istat);
  EXPECT_EQ(istat, 1);
  const std::vector<std::string> l = lines(kLpe);
  ASSERT_GE(l.size(), 2u);
  EXPECT_EQ(l[l.size() - 2], "0*** ERROR - IN WPDBCO - DAIO ERROR WRITING RECORD      3 TO UNIT 54.");
  EXPECT_EQ(l.back(), "0*** ERROR - IN WPDBCO - MAXDTP (   101) EXCEEDS MAXIMUM (  100). NOTHING WRITTEN.");
}

// ---- both copies of all three databases, against images made by Python's struct ----------

// The files as a run finds them, what it holds in memory and the images the
// files must have after the write-back, all made by control_files.py.
class RoundTrip : public DatabaseControls {
 protected:
  std::string file(const std::string& name) const { return (dir_ / name).string(); }
  void python(const std::string& args) {
    const std::string cmd = "python3 " VOLMAR_TEST_DATA "/control_files.py " + args;
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  void open_file(int unit, const char* name, int words) {
    std::int32_t ic = -1;
    volmar::files::upopen(unit, file(name), words, " ", ic);
    ASSERT_EQ(ic, 0) << name;
  }
  template <class Record>
  void load(Record& r, const char* name) {
    const std::string b = volmar_test::slurp(file(name));
    ASSERT_EQ(b.size(), sizeof r) << name;
    std::memcpy(&r, b.data(), sizeof r);
  }
  // Each file byte for byte against its image (the first differing byte shown).
  void as_wanted(std::initializer_list<const char*> names) {
    for (const char* n : names) {
      const std::string got = volmar_test::slurp(file(n)), want = volmar_test::slurp(file(std::string(n) + ".want"));
      ASSERT_EQ(got.size(), want.size()) << n;
      const auto diff = std::mismatch(got.begin(), got.end(), want.begin());
      EXPECT_TRUE(diff.first == got.end()) << n << ": first difference at byte " << (diff.first - got.begin());
    }
  }
  volmar_test::TempDir dir_{"volmar_roundtrip_"};
};

TEST_F(RoundTrip, EveryDatabaseOfBothCopiesWrittenBackWhole) {
  for (const int seed : {1, 2}) {
    const bool twin = seed == 2;
    SCOPED_TRACE(twin ? "new copy" : "normal copy");
    python("make " + dir_.str() + " " + std::to_string(seed));
    uordrx_.IAMORD = twin ? 1 : 0;

    // Preprocessor: loaded, the files turned to junk, written back from memory.
    const int sif = twin ? kNewSif : kSif, rrs = twin ? kNewRrs : kRrs;
    open_file(sif, "sif", kRecWords);
    open_file(rrs, "rrs", kRecWords);
    std::int32_t istat = -7;
    rppdco(istat);
    ASSERT_EQ(istat, 0);
    close_unit(sif);
    close_unit(rrs);
    python("scramble " + file("sif") + " " + file("rrs"));
    open_file(sif, "sif", kRecWords);
    open_file(rrs, "rrs", kRecWords);
    if (twin) {
      load(urhshc_, "hshc.mem");
      load(urhshi_, "hshi.mem");
    } else {
      load(pdhshc_, "hshc.mem");
      load(pdhshi_, "hshi.mem");
    }
    wppdco(istat);
    EXPECT_EQ(istat, 0);
    wpdhsh(0, istat);
    EXPECT_EQ(istat, 0);
    close_unit(sif);
    close_unit(rrs);
    as_wanted({"sif", "rrs"});

    // Parametric: the index controls, the type directory, the parameter-file headers.
    open_file(kIndex, "index", 4);
    open_file(kParm1, "parm1", 16);
    open_file(kParm2, "parm2", 16);
    ppunts_ = {};
    if (twin) {
      urunts_.KURIDX = kIndex;
      urunts_.KUPRMI[0] = kParm1;
      urunts_.KUPRMI[1] = kParm2;
      ppxctl_ = {};  // the normal set must not be used
      load(urxctl_, "ppxctl.mem");
      load(urppdt_, "ppdtdr.mem");
      load(urppmc_, "ppmctl.mem");
    } else {
      ppunts_.KPPIDX = kIndex;
      ppunts_.KPPRMU[0] = kParm1;
      ppunts_.KPPRMU[1] = kParm2;
      load(ppxctl_, "ppxctl.mem");
      load(ppdtdr_, "ppdtdr.mem");
      load(ppmctl_, "ppmctl.mem");
    }
    wpppco(istat);
    EXPECT_EQ(istat, 0);
    for (int u : {kIndex, kParm1, kParm2}) close_unit(u);
    as_wanted({"index", "parm1", "parm2"});

    // Processed: limits record, data-type table, time-series controls; the
    // number of time-series files is the normal set's for both.
    open_file(kLimits, "limits", 60);
    open_file(kSeries1, "series1", 16);
    open_file(kSeries2, "series2", 16);
    if (twin) {
      punits_ = {{0, 0, 0, 0, 0}, 0, 0, 5, 2};
      urunts_.KUFCPR = kLimits;
      urunts_.KRUNTS[0] = kSeries1;
      urunts_.KRUNTS[1] = kSeries2;
      pmaxdm_ = {};
      load(urmaxm_, "pmaxdm.mem");
      load(urftbl_, "pdftbl.mem");
      load(urtscl_, "ptsctl.mem");
    } else {
      punits_ = {{kSeries1, kSeries2, 0, 0, 0}, 0, kLimits, 5, 2};
      load(pmaxdm_, "pmaxdm.mem");
      load(pdftbl_, "pdftbl.mem");
      load(ptsctl_, "ptsctl.mem");
    }
    wpdbco(istat);
    EXPECT_EQ(istat, 0);
    for (int u : {kLimits, kSeries1, kSeries2}) close_unit(u);
    as_wanted({"limits", "series1", "series2"});
  }
  EXPECT_EQ(pdrrsc_.INUSEF, 0);
  EXPECT_EQ(urrrsc_.INUSFL, 0);
  urunts_ = {};
  urxctl_ = {};
  urppdt_ = {};
  urppmc_ = {};
  urmaxm_ = {};
  urftbl_ = {};
  urtscl_ = {};
  urhshc_ = {};
  urhshi_ = {};
}

}  // namespace
