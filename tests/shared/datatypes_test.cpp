// Data types: "DATATYPE" and "RRSTYPE2" written into a temporary system
// directory, every status and search code, the not-wanted markers and the
// presets, the overflow counts, the table loaded once, and the message lines
// with record numbers counted by hand.
#include "shared/datatypes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "files/datasets.hpp"
#include "files/directories.hpp"
#include "files/fixture.hpp"
#include "support/capture.hpp"
#include "support/page_state.hpp"
#include "volmar/records.h"
#include "volmar/shared_records.h"

namespace fs = std::filesystem;
namespace vs = volmar::shared;

namespace {

using Lines = std::vector<std::string>;

constexpr int kLp = 30;

// An 80-column record with each text placed from its column.
std::string rec(std::initializer_list<std::pair<int, const char*>> fields) {
  std::string r(80, ' ');
  for (const auto& [col, text] : fields) r.replace(static_cast<std::size_t>(col - 1), std::string(text).size(), text);
  return r + "\n";
}

// Groups of "DATATYPE": record 1 (code, description), record 2 (code,
// dimension, space, time, application, values), record 3 (code, "VADI", unit,
// missing data, process, additional values), record 4 (code, "CALB").
std::string rec1(const char* t) { return rec({{1, t}, {6, "DESCRIPTION OF THE TYPE"}}); }
std::string rec2(const char* t, const char* dimn, const char* time, const char* appl, const char* nval) {
  return rec({{1, t}, {6, dimn}, {11, "AREA"}, {16, time}, {21, appl}, {27, nval}});
}
std::string rec3(const char* t, const char* unit, const char* miss, const char* wrt, const char* nadd,
                 const char* fcst = "VADI") {
  return rec({{1, t}, {6, fcst}, {11, unit}, {16, miss}, {21, wrt}, {27, nadd}});
}
std::string rec4(const char* t) { return rec({{1, t}, {6, "CALB"}}); }

// Records: 1 comment, 2 blank, 3-5 MAP (VADI), 6 "$" comment, 7-9 QME
// (CALB), 10-13 SQIN (BOTH).
const std::string kDataType = "* DATA TYPES\n" + std::string("\n") + rec1("MAP") +
                              rec2("MAP", "L", "ACCM", "VADI", "1") + rec3("MAP", "MM", "YES", "PP", "0") +
                              "$ A COMMENT\n" + rec1("QME") + rec2("QME", "L3/T", "MEAN", "CALB", "1") + rec4("QME") +
                              rec1("SQIN") + rec2("SQIN", "L3/T", "INST", "BOTH", "1") +
                              rec3("SQIN", "CMS", "NO", "FC", "2") + rec4("SQIN");

// Pairs of "RRSTYPE2": a description record, then a data record.
std::string desc(const char* text) { return rec({{6, text}, {73, "00000010"}}); }
std::string data(const char* t, const char* cls, const char* time, const char* umiss, const char* min,
                 const char* max) {
  const std::string lo(min), hi(max);  // right-justified: blanks read as zeros
  return rec({{1, t}, {6, cls}, {10, time}, {15, umiss}, {20, "FT"}, {25, "M"}, {30, "NORM"}, {35, "6"}, {37, "2"},
              {43 - static_cast<int>(lo.size()), min}, {53 - static_cast<int>(hi.size()), max}});
}
const std::string kRrsType = "* OBSERVED DATA TYPES\n" + std::string("$ A DESCRIPTION, NOT A COMMENT\n") +
                             data("STG", "STG", "INST", "NONE", "-10", "99999.0") + "\n" + desc("MEAN FLOW") +
                             data("QME", "MNQ", "MEAN", "MSNG", "0", "500000.") + desc("POOL") +
                             data("RSEL", "RES", "INST", "    ", "-1.5", "1000.25");

std::vector<std::string> codes(const std::vector<char>& a, int n) {
  std::vector<std::string> r;
  for (int i = 0; i < n; ++i) r.emplace_back(a.data() + 4 * i, 4);
  return r;
}

class DataTypes : public volmar_test::FileLayer {
 protected:
  void SetUp() override {
    FileLayer::SetUp();
    volmar::files::forget_directories();
    volmar::files::forget_datasets();
    saved_files_ = ufiles_;
    saved_errors_ = std::make_unique<volmar_uerorx>(uerorx_);
    saved_options_ = uoptnx_;
    saved_table_ = std::make_unique<volmar_udtypx>(udtypx_);
    volmar_test::reset_page_state();
    uoptnx_.NOVPRT = 1;
    fs::create_directory("sys");
    env_.set("vtq_sys_dir", path("sys"));
    out_.open(kLp);
    uiox_.LP = kLp;
    ucmdbx_.ICMPRU = kLp;
  }
  void TearDown() override {
    volmar::files::forget_directories();
    volmar::files::forget_datasets();
    ufiles_ = saved_files_;
    uerorx_ = *saved_errors_;
    uoptnx_ = saved_options_;
    udtypx_ = *saved_table_;
    FileLayer::TearDown();
  }
  static void write(const char* member, const std::string& text) { std::ofstream(std::string("sys/") + member) << text; }
  Lines lp() {
    Lines l = out_.lines(kLp);
    out_.open(kLp);
    return l;
  }
  // The message lines (each on its error banner for udtype and udtatr).
  Lines messages() {
    const Lines l = lp();
    Lines got;
    for (std::size_t i = 0; i < l.size(); ++i) {
      if (l[i].rfind("+*** ERROR - IN UDT", 0) == 0) {
        EXPECT_TRUE(i > 0 && l[i - 1] == "+*** ERROR") << l[i];
        got.push_back(l[i]);
      } else if (l[i].find(" - IN UDTRRS - ") != std::string::npos) {
        got.push_back(l[i]);
      }
    }
    return got;
  }

  volmar_test::Printout out_;
  volmar_ufiles saved_files_{};
  std::unique_ptr<volmar_uerorx> saved_errors_;
  volmar_uoptnx saved_options_{};
  std::unique_ptr<volmar_udtypx> saved_table_;
};

// Caller arrays of udtype, MTYPE of each.
struct TypeOut {
  explicit TypeOut(int m) : type(4 * m, 'x'), dimn(4 * m, 'x'), unit(4 * m, 'x'), time(4 * m, 'x'), miss(m, 7),
                            nval(m, 7), nadd(m, 7), iwrt(m, 7) {}
  vs::DataTypeArrays arrays() {
    return {type.data(), dimn.data(), unit.data(), miss.data(), nval.data(), time.data(), nadd.data(), iwrt.data()};
  }
  std::vector<char> type, dimn, unit, time;
  std::vector<std::int32_t> miss, nval, nadd, iwrt;
};

// ---- DATATYPE -----------------------------------------------------------------------

TEST_F(DataTypes, SearchCodesSelectAndFill) {
  write("DATATYPE", kDataType);
  struct Case {
    const char* srch;
    int status;
    std::vector<std::string> types, dimn, unit, time;
    std::vector<std::int32_t> miss, nval, nadd, iwrt;
    Lines lines;
  };
  const Case cases[] = {
      {"VADI", 0, {"MAP ", "SQIN", "----"}, {"L   ", "L3/T", "----"}, {"MM  ", "CMS ", "----"},
       {"ACCM", "INST", "----"}, {1, 0, -1}, {1, 1, -1}, {0, 2, -1}, {0, 1, -1}, {}},
      // a CALB type keeps the presets where record 3 would give values
      {"CALB", 0, {"QME ", "SQIN", "----"}, {"L3/T", "L3/T", "----"}, {"----", "CMS ", "----"},
       {"MEAN", "INST", "----"}, {-1, 0, -1}, {1, 1, -1}, {-1, 2, -1}, {-1, 1, -1}, {}},
      {"BOTH", 0, {"SQIN", "----", "----"}, {"L3/T", "----", "----"}, {"CMS ", "----", "----"},
       {"INST", "----", "----"}, {0, -1, -1}, {1, -1, -1}, {2, -1, -1}, {1, -1, -1}, {}},
      // with any other search code a type without missing-data and process codes is an error
      {"ALL", 3, {"MAP ", "QME ", "SQIN"}, {"L   ", "L3/T", "L3/T"}, {"MM  ", "----", "CMS "},
       {"ACCM", "MEAN", "INST"}, {1, -1, 0}, {1, 1, 1}, {0, -1, 2}, {0, -1, 1},
       {"+*** ERROR - IN UDTYPE - INVALID CODE FOR MISSING DATA ALLOWED (    ) FOR DATA TYPE QME  AT RECORD   9.",
        "+*** ERROR - IN UDTYPE - INVALID PROCESS CODE (    ) FOR DATA TYPE QME  AT RECORD   9."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.srch);
    TypeOut o(3);
    std::int32_t n = -1, st = -1;
    vs::udtype(c.srch, 3, n, o.arrays(), st);
    EXPECT_EQ(st, c.status);
    EXPECT_EQ(n, static_cast<int>(std::count_if(c.types.begin(), c.types.end(), [](auto& t) { return t != "----"; })));
    EXPECT_EQ(codes(o.type, 3), c.types);
    EXPECT_EQ(codes(o.dimn, 3), c.dimn);
    EXPECT_EQ(codes(o.unit, 3), c.unit);
    EXPECT_EQ(codes(o.time, 3), c.time);
    EXPECT_EQ(o.miss, c.miss);
    EXPECT_EQ(o.nval, c.nval);
    EXPECT_EQ(o.nadd, c.nadd);
    EXPECT_EQ(o.iwrt, c.iwrt);
    EXPECT_EQ(messages(), c.lines);
    EXPECT_EQ(ufiles_.IFILES[2], 0);  // closed
  }

  // A bad search code never opens the member (a missing one would be reported).
  fs::remove("sys/DATATYPE");
  TypeOut o(3);
  std::int32_t n = -1, st = -1;
  vs::udtype("XXXX", 3, n, o.arrays(), st);
  EXPECT_EQ(st, 2);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(codes(o.type, 1), std::vector<std::string>{"xxxx"});
  EXPECT_EQ(messages(), Lines{"+*** ERROR - IN UDTYPE - INVALID SEARCH CODE (XXXX) SPECIFIED."});
  vs::udtype("VADI", 3, n, o.arrays(), st);  // a reader failure: status 1
  EXPECT_EQ(st, 1);
  EXPECT_EQ(messages(), Lines{"+*** ERROR - IN UDTYPE - URDPDS STATUS CODE=  3"});
}

TEST_F(DataTypes, GroupErrorsAndNotWantedArrays) {
  struct Case {
    const char* what;
    std::string member;
    const char* srch;
    int status, ntype;
    Lines lines;
  };
  const Case cases[] = {
      // a bad application code makes a group of two records: MAP follows at record 3
      {"bad application", rec1("BAD") + rec2("BAD", "L", "ACCM", "XXXX", "1") + rec1("MAP") +
                              rec2("MAP", "L", "ACCM", "VADI", "1") + rec3("MAP", "MM", "YES", "PP", "0"),
       "VADI", 3, 1,
       {"+*** ERROR - IN UDTYPE - INVALID APPLICATION CODE (XXXX) FOR DATA TYPE BAD  AT RECORD   2."}},
      {"record codes", rec1("MAP") + rec2("MAX", "L", "ACCM", "BOTH", "1") + rec3("MAP", "MM", "MAY", "PQ", "0", "FCST") +
                           rec4("MAP"),
       "ALL", 3, 1,
       {"+*** ERROR - IN UDTYPE - DATA TYPE MAX  AT RECORD   2 DOES NOT MATCH DATA TYPE MAP  AT RECORD   1.",
        "+*** ERROR - IN UDTYPE - INVALID APPLICATION CODE (FCST) FOR DATA TYPE MAP  AT RECORD   3.",
        "+*** ERROR - IN UDTYPE - INVALID CODE FOR MISSING DATA ALLOWED (MAY ) FOR DATA TYPE MAP  AT RECORD   4.",
        "+*** ERROR - IN UDTYPE - INVALID PROCESS CODE (PQ  ) FOR DATA TYPE MAP  AT RECORD   4."}},
      // the member ends after record 2 of a BOTH group: the types before it stay
      {"cut short", kDataType + rec1("LAST") + rec2("LAST", "L", "INST", "BOTH", "1"), "VADI", 4, 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write("DATATYPE", c.member);
    TypeOut o(3);
    std::int32_t n = -1, st = -1;
    vs::udtype(c.srch, 3, n, o.arrays(), st);
    EXPECT_EQ(st, c.status);
    EXPECT_EQ(n, c.ntype);
    EXPECT_EQ(messages(), c.lines);
    if (c.status == 4) {
      EXPECT_EQ(codes(o.type, 3), (std::vector<std::string>{"MAP ", "SQIN", "----"}));
    }
  }

  // Arrays not wanted are never written; TYPE always is.
  write("DATATYPE", kDataType);
  TypeOut o(3);
  std::memcpy(o.dimn.data(), "NONE", 4);
  std::memcpy(o.time.data(), "NONE", 4);
  o.miss[0] = o.nval[0] = o.nadd[0] = o.iwrt[0] = -99;
  const TypeOut before = o;
  std::int32_t n = -1, st = -1;
  vs::udtype("ALL", 3, n, o.arrays(), st);
  EXPECT_EQ(st, 0);  // no missing-data or process codes asked for
  EXPECT_EQ(codes(o.type, 3), (std::vector<std::string>{"MAP ", "QME ", "SQIN"}));
  EXPECT_EQ(o.dimn, before.dimn);
  EXPECT_EQ(o.time, before.time);
  EXPECT_EQ(o.miss, before.miss);
  EXPECT_EQ(o.iwrt, before.iwrt);
  EXPECT_EQ(codes(o.unit, 3), (std::vector<std::string>{"MM  ", "----", "CMS "}));
}

TEST_F(DataTypes, MoreTypesThanRoomAndTheTable) {
  std::string many;
  for (int i = 0; i < 112; ++i) {
    const std::string t = "T" + std::to_string(100 + i);
    many += rec1(t.c_str()) + rec2(t.c_str(), "L", "INST", "VADI", "1") + rec3(t.c_str(), "MM", "YES", "FC", "0");
  }
  write("DATATYPE", many);
  TypeOut o(110);
  std::int32_t n = -1, st = -1;
  vs::udtype("ALL", 110, n, o.arrays(), st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(n, 112);  // every selected type, 110 stored
  EXPECT_EQ(codes(o.type, 110).back(), "T209");
  EXPECT_EQ(messages(), Lines{"+*** ERROR - IN UDTYPE - MAXIMUM NUMBER OF DATA TYPES (110) EXCEEDED."});

  // udtatr refuses that load and tries again at its next call.
  std::string dimn = "?", unit = "????", time = "????";
  std::int32_t miss = 5, nval = 5, nadd = 5, iwrt = 5;
  auto attributes = [&](const char* srch, const char* type) {
    vs::udtatr(srch, type, {dimn.data(), dimn.size()}, {unit.data(), unit.size()}, miss, nval,
               {time.data(), time.size()}, nadd, iwrt, st);
    return st;
  };
  EXPECT_EQ(attributes("ALL", "T100"), 1);
  EXPECT_EQ(udtypx_.IDTFIL, 0);
  EXPECT_EQ(messages(), (Lines{"+*** ERROR - IN UDTYPE - MAXIMUM NUMBER OF DATA TYPES (110) EXCEEDED.",
                               "+*** ERROR - IN UDTATR - ERROR READING DATA UNIT FILE. UDTYPE STATUS CODE =  1."}));

  write("DATATYPE", kDataType);
  EXPECT_EQ(attributes("VADI", "SQIN"), 0);
  EXPECT_EQ(udtypx_.IDTFIL, 1);
  EXPECT_EQ(std::string(udtypx_.DTSRCH, 4), "VADI");
  EXPECT_EQ(udtypx_.NDTYPE, 2);
  EXPECT_EQ(dimn + unit + time, "LCMS INST");
  EXPECT_EQ((std::vector<int>{miss, nval, nadd, iwrt}), (std::vector<int>{0, 1, 2, 1}));
  fs::remove("sys/DATATYPE");  // loaded once; a later search code is ignored
  EXPECT_EQ(attributes("ALL", "MAP"), 0);
  EXPECT_EQ(unit, "MM  ");
  EXPECT_EQ(attributes("ALL", "QME"), 2);
  EXPECT_EQ(unit, "MM  ");  // outputs unchanged
  EXPECT_EQ(messages(), Lines{"+*** ERROR - IN UDTATR - QME IS AN INVALID DATA TYPE CODE."});
  EXPECT_EQ(udtypx_.IDTMIS[2], -1);  // the load's presets beyond NDTYPE
  EXPECT_EQ(std::string(udtypx_.DTCODE[2], 4), "----");
}

TEST(DataTypeTable, InitialValues) {
  // This suite runs before anything loads the table in the process only when
  // run alone; the values are the record's constant data either way.
  volmar_udtypx fresh{};
  std::memcpy(&fresh, &udtypx_, sizeof fresh);
  if (fresh.IDTFIL != 0) GTEST_SKIP() << "table already loaded";
  EXPECT_EQ(fresh.MDTYPE, 110);
  EXPECT_EQ(fresh.NDTVAL[109], -999);
  EXPECT_EQ(std::string(fresh.DTTIME[109], 4), "    ");
  EXPECT_EQ(std::string(fresh.DTSRCH, 4), std::string(4, '\0'));
}

// ---- RRSTYPE2 -----------------------------------------------------------------------

struct ObservedOut {
  explicit ObservedOut(int m)
      : type(4 * m, 'x'), umiss(4 * m, 'x'), untin(4 * m, 'x'), untout(4 * m, 'x'), distrb(4 * m, 'x'), iclass(m, 7),
        itime(m, 7), lfield(m, 7), numdec(m, 7), chkmin(m, 7.0f), chkmax(m, 7.0f) {}
  vs::ObservedTypeArrays arrays() {
    return {type.data(),   iclass.data(), itime.data(),  umiss.data(),  untin.data(), untout.data(),
            distrb.data(), lfield.data(), numdec.data(), chkmin.data(), chkmax.data()};
  }
  std::vector<char> type, umiss, untin, untout, distrb;
  std::vector<std::int32_t> iclass, itime, lfield, numdec;
  std::vector<float> chkmin, chkmax;
};

TEST_F(DataTypes, ObservedTypes) {
  write("RRSTYPE2", kRrsType);
  ObservedOut o(4);
  std::int32_t n = -1, st = -1;
  vs::udtrrs(4, n, o.arrays(), st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(codes(o.type, 4), (std::vector<std::string>{"STG ", "QME ", "RSEL", "????"}));
  EXPECT_EQ(o.iclass, (std::vector<std::int32_t>{1, 3, 4, -1}));
  EXPECT_EQ(o.itime, (std::vector<std::int32_t>{2, 3, 2, -1}));
  // "NONE" in the first data record does not make UMISS unwanted
  EXPECT_EQ(codes(o.umiss, 4), (std::vector<std::string>{"NONE", "MSNG", "    ", "????"}));
  EXPECT_EQ(codes(o.untout, 2), (std::vector<std::string>{"M   ", "M   "}));
  EXPECT_EQ(codes(o.distrb, 1), std::vector<std::string>{"NORM"});
  EXPECT_EQ(o.lfield, (std::vector<std::int32_t>{6, 6, 6, -1}));
  EXPECT_EQ(o.numdec, (std::vector<std::int32_t>{2, 2, 2, -1}));
  EXPECT_EQ(o.chkmin, (std::vector<float>{-10.0f, 0.0f, -1.5f, -999.0f}));
  EXPECT_EQ(o.chkmax, (std::vector<float>{99999.0f, 500000.0f, 1000.25f, -999.0f}));
  EXPECT_EQ(messages(), Lines{});

  struct Case {
    const char* what;
    std::string member;
    int mtype, status, ntype;
    std::vector<std::string> types;
    Lines lines;
  };
  const Case cases[] = {
      // a bad class in the third pair stops the storing from there; every pair still counted
      {"bad class", kRrsType.substr(0, kRrsType.find("RSEL")) + data("RSEL", "RSX", "INST", "", "0", "1") +
                        desc("MORE") + data("LAST", "STG", "INST", "", "0", "1"),
       4, 1, 4, {"STG ", "QME ", "????", "????"},
       {"0*** WARNING - IN UDTRRS - INVALID ICLASS INDICATOR : RSX"}},
      {"bad time", kRrsType.substr(0, kRrsType.find("QME ")) + data("QME", "MNQ", "MAX", "", "0", "1"), 4, 1, 2,
       {"STG ", "????", "????", "????"}, {"0*** WARNING - IN UDTRRS - INVALID ITIME INDICATOR : MAX "}},
      // more pairs than MTYPE: status 2, NTYPE the stored count
      {"too many", kRrsType, 2, 2, 2, {"STG ", "QME "},
       {"0*** ERROR - IN UDTRRS - MAXIMUM NUMBER OF DATA TYPES (  2) EXCEEDED."}},
      // ... and a read failure after it (record 9): status 1, the note with the extra count
      {"too many, then a read failure", kRrsType + desc("MORE") + data("LAST", "STG", "INST", "", "0", "1"), 2, 1,
       2, {"STG ", "QME "},
       {"0*** ERROR - IN UDTRRS - MAXIMUM NUMBER OF DATA TYPES (  2) EXCEEDED.",
        "0*** ERROR - IN UDTRRS - URRPDS CALLED. STATUS CODE= 7.",
        "0*** NOTE - IN UDTRRS -  1 DATA TYPES NOT PROCESSED BECAUSE MAXIMUM TYPES EXECEDED."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write("RRSTYPE2", c.member);
    if (c.lines.size() == 3) uio::inject_fault(uio::Op::Read, 9, 77);
    ObservedOut out(c.mtype);
    const int counted = upagex_.NPSNLN[kLp - 1];
    vs::udtrrs(c.mtype, n, out.arrays(), st);
    if (c.lines.size() < 3) {
      EXPECT_EQ(upagex_.NPSNLN[kLp - 1], counted);  // its lines are not counted
    }
    EXPECT_EQ(st, c.status);
    EXPECT_EQ(n, c.ntype);
    EXPECT_EQ(codes(out.type, c.mtype), c.types);
    EXPECT_EQ(messages(), c.lines);
    EXPECT_EQ(ufiles_.IFILES[2], 0);
  }

  // Not-wanted arrays are left alone.
  write("RRSTYPE2", kRrsType);
  ObservedOut w(3);
  w.iclass[0] = -99;
  std::memcpy(w.umiss.data(), "NONE", 4);
  w.chkmin[0] = -99.0f;
  const ObservedOut before = w;
  vs::udtrrs(3, n, w.arrays(), st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(w.iclass, before.iclass);
  EXPECT_EQ(w.umiss, before.umiss);
  EXPECT_EQ(w.chkmin, before.chkmin);
  EXPECT_EQ(w.chkmax, (std::vector<float>{99999.0f, 500000.0f, 1000.25f}));

  fs::remove("sys/RRSTYPE2");
  vs::udtrrs(3, n, w.arrays(), st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(n, 0);
  const Lines l = messages();
  ASSERT_FALSE(l.empty());
  EXPECT_EQ(l.back(), "0*** ERROR - IN UDTRRS - URRPDS CALLED. STATUS CODE= 3.");
}

}  // namespace
