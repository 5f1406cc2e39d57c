// SHEF value assembly: positional part, parameter codes and their expansion
// on the test parameter file, D-code dispatch, and the per-value
// adjustments, with observation dates checked against Python's zoneinfo.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "shef/shef.hpp"
#include "shef_fixture.hpp"

using namespace volmar::shef;
using volmar_test::ShefRun;

namespace {

// Keeps all eight characters of a register, blanks included, so an expected string in the tables
// has to be padded to width eight.
std::string text(const std::array<char, 8>& a) { return std::string(a.data(), a.size()); }

// The helpers write the decoder's registers directly through the shsav* calls with 'P', and the
// tests read them back with 'G'. A test can so set up what an earlier part of a line would have
// stored, without scanning that part.
class ShefAssembly : public ShefRun {
 protected:
  void SetUp() override { start("L\n", fixture_parm().c_str()); }
  // A run on the test parameter file (current date 15 August 2026) with
  // `line` as input and the scan on its first character.
  void on_line(const std::string& line) {
    // SetUp or an earlier on_line has already opened a run, so that one is closed first. The run
    // started here stays open for the next on_line or the fixture's own TearDown.
    TearDown();
    start(line + "\n", fixture_parm().c_str());
    shgetk(s_);
  }
  // The minutes are what is added to local time to reach Zulu time, so west is positive: 300 for
  // Eastern standard time, -480 for eight hours east. Flag 1 lets the daylight rules apply, flag 0
  // keeps the offset fixed all year.
  void zone(std::int32_t minutes, std::int32_t flag) {
    shsava('P', 0, minutes);
    shsavs('P', 0, flag);
  }
  // The register has a fixed width and no terminator, so unused places are filled with blanks and
  // code("") clears it.
  void code(const char* c) {
    ParCode p;
    p.fill(' ');
    for (std::size_t i = 0; c[i] && i < p.size(); ++i) p[i] = c[i];
    shsavp('P', 0, p);
  }
  void units(std::int32_t u) { shsavd('P', 0, u); }
  // Element 2 counts days, element 3 hours and element 6 end-of-month steps. The array is taken by
  // value so that a braced list can be passed although shsavm also writes through its argument on
  // 'G'.
  void offsets(Offsets7 m) { shsavm('P', 0, m); }
  void explicit_date(Date6 d) { shsavl('P', 0, d); }
};

TEST_F(ShefAssembly, PositionalPart) {
  struct Case {
    const char* line;
    const char* id;
    Date6 date;  // the explicit date register afterwards
    std::int32_t zone;
    int error;
  };
  // A date without a year is placed around the run's current date, so 0815 becomes 15 August 2026.
  // The hour defaults to 24 after a local zone and to 12 for Z or no zone. In "STN 0815E" the
  // missing blank stops the line before the zone, hence hour 12 with error 18.
  const Case cases[] = {
      {"STN1 0815 E DH08", "STN1    ", {2026, 8, 15, 24, 0, 0}, 300, 0},
      {"A_1 260101 /HG 1", "A_1     ", {2026, 1, 1, 12, 0, 0}, 0, 0},
      {"ABCDEFGH 20250704 Z", "ABCDEFGH", {2025, 7, 4, 12, 0, 0}, 0, 0},
      {"STN 0815 PD", "STN     ", {2026, 8, 15, 24, 0, 0}, 420, 0},
      {"ST 0815", "ST      ", {}, 0, 47},
      {"S*N 0815", "        ", {}, 0, 13},
      {"ABCDEFGHI 0815", "ABCDEFGH", {}, 0, 14},
      {"STN", "STN     ", {}, 0, 12},
      {"STN 0815E", "STN     ", {2026, 8, 15, 12, 0, 0}, 0, 18},
      {"STN 0815 E X", "STN     ", {2026, 8, 15, 24, 0, 0}, 300, 83},
      {"STN 0230 E", "STN     ", {2026, 2, 30, 12, 0, 0}, 0, 16},  // stored, the rest abandoned
  };
  for (const auto& c : cases) {
    on_line(c.line);
    Date6 before = {};
    // Zeros go in first, so an expected date of {} shows that a line failing in its identifier or
    // date stored nothing.
    explicit_date(before);
    std::array<char, 8> id;
    shpos(s_, id);
    Date6 d{};
    shsavl('G', 0, d);
    std::int32_t minutes = -1;
    shsava('G', 0, minutes);
    EXPECT_EQ(last_messages().second, c.error) << c.line;
    EXPECT_EQ(text(id), c.id) << c.line;
    EXPECT_EQ(d, c.date) << c.line;
    // The zone is compared only where the line got as far as storing it. Error 83 concerns the
    // text after the zone, so E has already given 300 there; the other errors stop earlier.
    if (c.error == 0 || c.error == 83) {
      EXPECT_EQ(minutes, c.zone) << c.line;
    }
  }
}

TEST_F(ShefAssembly, ParameterCodesScannedAndExpanded) {
  struct Case {
    const char* line;
    const char* want;  // the register after the expansion
    std::int32_t flag, duration;
    float codp;
    int error;
  };
  // The expansion fills in what the line left out: HG gets duration I, type and source RZ and
  // extremum Z. The seventh character gives codp, 0.5 for "5" and 0.1 for "1", and -1 stands for
  // none. A send code such as HY is replaced as a whole and accepts no further characters, so HYH
  // is error 30.
  const Case cases[] = {
      {"HG 12", "HGIRZZ  ", 0, 0, -1.0f, 0},
      {"HGIRZZ5/", "HGIRZZ5 ", 0, 0, 0.5f, 0},
      {"HGQ", "HGQRZZ  ", 0, 1006, -1.0f, 0},
      {"HY", "HGIRZZ  ", 1, 0, -1.0f, 0},       // send code with the 7 AM flag
      {"TX", "TAIRZX  ", 0, 0, -1.0f, 0},       // send code without it
      {"PPV", "PPVRZZ  ", 0, 5003, -1.0f, 0},
      {"HGIF1Z", "HGIF1Z  ", 0, 0, -1.0f, 34},  // digits allowed as type and source
      {"HYH", "HYH     ", 0, 0, -1.0f, 30},
      {"XX", "XX      ", 0, 0, -1.0f, 62},  // no factor for the element
      {"HGX", "HGXRZZ  ", 0, 0, -1.0f, 60},
      {"HGIXZ", "HGIXZZ  ", 0, 0, -1.0f, 34},
      {"HGIRZA", "HGIRZA  ", 0, 0, -1.0f, 61},
      {"HGIRZZ7", "HGIRZZ7 ", 0, 0, -1.0f, 63},
      {"HGIRZZZZ", "HGIRZZZ ", 0, 0, -1.0f, 54},  // eight characters
      {"H 5", "H       ", 0, 0, -1.0f, 64},
      {"H1", "H       ", 0, 0, -1.0f, 29},        // no digit in place 2
      {"HGI0", "HGI     ", 0, 0, -1.0f, 29},      // no "0" at all
      {"HGIRZZ1", "HGIRZZ1 ", 0, 0, 0.1f, 0},
  };
  for (const auto& c : cases) {
    on_line(c.line);
    // Code, flag and duration all start from known contents, so nothing stored before the scan can
    // pass for its result.
    code("");
    std::int32_t zero = 0;
    shsavn('P', 0, zero);
    shsavj('P', 0, zero);
    // shpcod must come first, because it fills the code register that shpdec then expands in
    // place. shpdec is also called after a failed scan, and the partial code has to survive: "H1"
    // still reads "H" with error 29.
    shpcod(s_);
    // 9 is not an expected result in the table, so a codp that shpdec never wrote would be
    // noticed.
    float codp = 9;
    shpdec(s_, codp);
    ParCode p;
    shsavp('G', 0, p);
    std::int32_t flag = -1, duration = -1;
    shsavn('G', 0, flag);
    shsavj('G', 0, duration);
    EXPECT_EQ(last_messages().second, c.error) << c.line;
    EXPECT_EQ(text(p), c.want) << c.line;
    if (c.error == 0) {
      EXPECT_EQ(flag, c.flag) << c.line;
      EXPECT_EQ(duration, c.duration) << c.line;
      EXPECT_FLOAT_EQ(codp, c.codp) << c.line;
    }
  }
}

// In a header line (sh2tya) an accepted date code also drops the relative offsets. In a body line
// (sh2tyd) it keeps them and sets one override flag instead. A refused code leaves both as they
// were.
TEST_F(ShefAssembly, DcodeDispatch) {
  struct Case {
    const char* field;  // from the letter after "D"
    bool body;
    int error;
    int flag;            // override flag set in a body line, 0 none
    bool offsets_kept;   // the relative-date offsets survive
  };
  // Flags 1 to 6 belong to date, creation date, qualifier, units, duration and relative date. RD1
  // loses the 5 hours even in a body line because a new relative date replaces the whole offset
  // register, not just its days. DI is refused in both kinds of line with error 20.
  const Case cases[] = {
      {"H08", false, 0, 0, false}, {"H08", true, 0, 1, true},  {"J045", false, 0, 0, false},
      {"C0814", true, 0, 2, true}, {"QG", true, 0, 3, true},   {"Q ", false, 85, 0, true},
      {"QX", false, 85, 0, true},  {"US", true, 0, 4, true},   {"VH06", true, 0, 5, true},
      {"RD1", true, 0, 6, false},  {"IH01", false, 20, 0, true}, {"IH01", true, 20, 0, true},
      {"X", false, 20, 0, true},   {"H8", true, 2, 0, true},
  };
  for (const auto& c : cases) {
    on_line(c.field);
    explicit_date({2026, 8, 15, 24, 0, 0});
    // Five hours serve as the marker: element 3 still being 5 afterwards means that the register
    // was not touched.
    offsets({0, 0, 0, 5, 0, 0, 0});
    std::array<std::int32_t, 6> jc{};
    if (c.body)
      sh2tyd(s_, jc);
    else
      sh2tya(s_);
    EXPECT_EQ(last_messages().second, c.error) << c.field;
    std::array<std::int32_t, 6> want{};
    // Flags are numbered from 1 and the array from 0, so flag 6 is element 5. Comparing the whole
    // array also catches a code that sets a second flag.
    if (c.flag) want[static_cast<std::size_t>(c.flag - 1)] = 1;
    EXPECT_EQ(jc, want) << c.field;
    Offsets7 m{};
    shsavm('G', 0, m);
    EXPECT_EQ(m[3] == 5, c.offsets_kept) << c.field;
  }
  // A date code changes only the fields it carries.
  on_line("N30");
  // Hour 6 rather than 24, because minutes after hour 24 are refused with error 17.
  explicit_date({2026, 8, 15, 6, 0, 0});
  sh2tya(s_);
  Date6 d{};
  shsavl('G', 0, d);
  EXPECT_EQ(d, (Date6{2026, 8, 15, 6, 30, 0}));
}

TEST_F(ShefAssembly, ValueAdjustments) {
  struct Case {
    const char* code;
    std::int32_t units;  // 1 English, 0 SI
    double value;
    std::int32_t ndec;
    double want;
    int warning, error;
  };
  // 150 hundredths of an inch become 1.5, but only in English units and without a decimal point.
  // In SI units 20 degrees become 20 * 1.8 + 32 = 68. Values of -9002 and below count as missing
  // and stay unscaled, while -9001 is still multiplied. The trace marker -9.0e10 becomes 0.001 for
  // precipitation and snow elements and is error 31 for HG.
  const Case cases[] = {
      {"PPIRZZ", 1, 150.0, 0, 1.5, 58, 0},      // hundredths of an inch
      {"PCIRZZ", 1, 7.0, 0, 0.07, 58, 0},
      {"PPIRZZ", 1, 1.5, 1, 1.5, 0, 0},         // written with a decimal point
      {"PPIRZZ", 1, 0.0, 0, 0.0, 0, 0},
      {"HGIRZZ", 1, 150.0, 0, 150.0, 0, 0},
      {"PPIRZZ", 0, 150.0, 0, 150.0 * 0.03937, 0, 0},  // SI: no decimal rule, the factor
      {"HGIRZZ", 0, 10.0, 1, 10.0 * 3.2808, 0, 0},
      {"HGIRZZ", 0, -9999.0, 1, -9999.0, 0, 0},
      {"HGIRZZ", 0, -9002.0, 1, -9002.0, 0, 0},
      {"HGIRZZ", 0, -9001.0, 1, -9001.0 * 3.2808, 0, 0},
      {"TAIRZZ", 0, 20.0, 1, 68.0, 0, 0},       // Celsius to Fahrenheit
      {"TAIRZZ", 0, -40.0, 1, -40.0, 0, 0},
      {"TAIRZZ", 1, 20.0, 1, 20.0, 0, 0},
      {"SDIRZZ", 1, -9.0e10, 0, 0.001, 0, 0},   // trace
      {"SFIRZZ", 0, -9.0e10, 0, 0.001, 0, 0},
      {"SWIRZZ", 1, -9.0e10, 0, 0.001, 0, 0},
      {"PCIRZZ", 1, -9.0e10, 0, 0.001, 0, 0},
      {"PPIRZZ", 1, -9.0e10, 0, 0.001, 0, 0},
      {"HGIRZZ", 1, -9.0e10, 0, -9.0e10, 0, 31},
  };
  for (const auto& c : cases) {
    live_line();
    code(c.code);
    units(c.units);
    double v = c.value;
    // Both steps work on the same v in the decoder's order, so the expected value is their
    // combined result.
    sh3dec(s_, v, c.ndec);
    sh3adt(s_, v);
    EXPECT_DOUBLE_EQ(v, c.want) << c.code << " " << c.value;
    EXPECT_EQ(last_messages(), std::make_pair(c.warning, c.error)) << c.code << " " << c.value;
  }
  // A factor below -1.5 leaves the value alone.
  TearDown();
  // This parameter file holds a single factor, out of the accepted range. It is treated like an
  // element with no factor at all: error 62, the same number that "XX" gets above.
  start("L\n", "*1\nHG -2.0\n");
  live_line();
  code("HGIRZZ");
  units(0);
  double v = 10.0;
  sh3adt(s_, v);
  EXPECT_EQ(v, 10.0);
  EXPECT_EQ(last_messages().second, 62);
}

TEST_F(ShefAssembly, CreationDateAndDuration) {
  // This register serves every creation date below. With the daylight flag set, the 300 minutes
  // become 240 for the August date and stay 300 for the January one.
  zone(300, 1);
  // Forecast type without a creation date: warning 36, all 0.
  live_line();
  code("HGFFZZ");
  Date6 none{};
  shsavk('P', 0, none);
  // Ones rather than zeros, so the zeros expected afterwards must have been written by sh3adk.
  Date6 k = {1, 1, 1, 1, 1, 1};
  sh3adk(s_, k);
  EXPECT_EQ(k, Date6{});
  EXPECT_EQ(last_messages().first, 36);
  // The creation date is still missing, but an observed type (R) does not need one, so no warning
  // comes.
  code("HGIRZZ");
  sh3adk(s_, k);
  EXPECT_EQ(last_messages().first, 0);
  // 14 August 2026 12:30 EDT and 24:00 EST on 14 January 2026, in Zulu time.
  const std::pair<Date6, Date6> created[] = {{{2026, 8, 14, 12, 30, 0}, {2026, 8, 14, 16, 30, 0}},
                                             {{2026, 1, 14, 24, 0, 0}, {2026, 1, 15, 5, 0, 0}}};
  for (const auto& [local, zulu] : created) {
    Date6 c = local;
    shsavk('P', 0, c);
    sh3adk(s_, k);
    EXPECT_EQ(k, zulu);
  }

  struct DurCase {
    std::int32_t duration, variable, want;
    int error;
  };
  // A duration from the parameter code wins over the variable one. 5003 means "take the variable
  // duration", so 1006 is passed on, but 5000 there means none was given and ends in error 32 with
  // 0.
  const DurCase durations[] = {{1006, 5000, 1006, 0}, {5003, 1006, 1006, 0}, {5003, 5000, 0, 32}, {0, 2001, 0, 0}};
  for (const auto& c : durations) {
    live_line();
    std::int32_t j = c.duration, i = c.variable, idur = -1;
    shsavj('P', 0, j);
    shsavi('P', 0, i);
    sh3add(s_, idur);
    EXPECT_EQ(idur, c.want) << c.duration;
    EXPECT_EQ(last_messages().second, c.error) << c.duration;
  }
}

// Observation dates of .A and .B values. The expected Zulu times come from
// Python's zoneinfo: "days" moves the local date and then converts, "hours"
// converts and then moves, "wall" is the local time that the 7 AM rule gives.
TEST_F(ShefAssembly, ObservationDatesAgainstZoneinfo) {
  // zone goes only to Python and minutes with flag only to the decoder, so in each row they must
  // describe the same zone: "+8" there is -480 here.
  struct Case {
    const char* zone;  // E (America/New_York) or a fixed offset in hours
    std::int32_t minutes, flag;
    Date6 local;
    const char* how;  // days, hours or wall
    std::int32_t amount;
    std::int32_t nflag;
    Date6 wall;       // for "wall"
  };
  // The first two rows show the difference. Noon EST on 8 March 2025 is 17:00 Zulu; one day later
  // on the local clock is noon EDT, 16:00 Zulu, while 24 hours later is 17:00 Zulu. For "wall",
  // hour 6 or earlier falls back to 7 AM of the day before.
  const Case cases[] = {
      {"E", 300, 1, {2025, 3, 8, 12, 0, 0}, "days", 1, 0, {}},
      {"E", 300, 1, {2025, 3, 8, 12, 0, 0}, "hours", 24, 0, {}},
      {"E", 300, 1, {2025, 11, 1, 12, 0, 0}, "days", 1, 0, {}},
      {"E", 300, 1, {2025, 11, 1, 12, 0, 0}, "hours", 24, 0, {}},
      {"E", 300, 1, {2025, 3, 10, 0, 30, 0}, "days", -1, 0, {}},
      {"E", 300, 1, {2025, 7, 1, 24, 0, 0}, "days", 0, 0, {}},
      {"E", 300, 1, {2025, 1, 31, 24, 0, 0}, "hours", -3, 0, {}},
      {"-5", 300, 0, {2025, 7, 1, 12, 0, 0}, "days", 0, 0, {}},   // ES: no daylight correction
      {"-4", 240, 0, {2025, 1, 1, 12, 0, 0}, "days", 0, 0, {}},   // ED in January
      {"+8", -480, 0, {2025, 12, 31, 20, 0, 0}, "hours", 5, 0, {}},
      {"E", 300, 1, {2025, 3, 5, 6, 0, 0}, "wall", 0, 1, {2025, 3, 4, 7, 0, 0}},
      {"E", 300, 1, {2025, 3, 5, 8, 0, 0}, "wall", 0, 1, {2025, 3, 5, 7, 0, 0}},
      {"E", 300, 1, {2025, 3, 5, 24, 0, 0}, "wall", 0, 1, {2025, 3, 5, 7, 0, 0}},  // 24 is after 6
      {"E", 300, 1, {2025, 3, 10, 5, 0, 0}, "wall", 0, 1, {2025, 3, 9, 7, 0, 0}},
  };
  // One Python process answers all rows, printing six numbers for each in table order. at() adds
  // the hour as a timedelta because datetime itself refuses hour 24.
  std::ostringstream script;
  script << "import datetime,zoneinfo\nutc=datetime.timezone.utc\n"
            "def tz(z): return zoneinfo.ZoneInfo('America/New_York') if z=='E' else "
            "datetime.timezone(datetime.timedelta(hours=int(z)))\n"
            "def at(d): return datetime.datetime(*d[:3])+datetime.timedelta(hours=d[3],minutes=d[4],seconds=d[5])\n"
            "def out(t): print(t.year,t.month,t.day,t.hour,t.minute,t.second)\n";
  for (const auto& c : cases) {
    auto tuple = [](const Date6& d) {
      std::ostringstream o;
      o << "(" << d[0] << "," << d[1] << "," << d[2] << "," << d[3] << "," << d[4] << "," << d[5] << ")";
      return o.str();
    };
    const std::string z = std::string("'") + c.zone + "'";
    const std::string how = c.how;
    if (how == "days")
      script << "out((at(" << tuple(c.local) << ")+datetime.timedelta(days=" << c.amount << ")).replace(tzinfo=tz("
             << z << ")).astimezone(utc))\n";
    else if (how == "hours")
      script << "out(at(" << tuple(c.local) << ").replace(tzinfo=tz(" << z << ")).astimezone(utc)+datetime.timedelta(hours="
             << c.amount << "))\n";
    else
      script << "out(at(" << tuple(c.wall) << ").replace(tzinfo=tz(" << z << ")).astimezone(utc))\n";
  }
  std::istringstream in(python(script.str()));
  for (const auto& c : cases) {
    Date6 want{};
    // Exactly six numbers are taken per row, which keeps the answers in step with the table.
    for (auto& f : want) in >> f;
    live_line();
    zone(c.minutes, c.flag);
    explicit_date(c.local);
    // "wall" rows take the hour branch with amount 0, so their offsets are all zero, as the 7 AM
    // rule demands.
    offsets(std::string(c.how) == "days" ? Offsets7{0, 0, c.amount, 0, 0, 0, 0}
                                         : Offsets7{0, 0, 0, c.amount, 0, 0, 0});
    std::int32_t nflag = c.nflag;
    shsavn('P', 0, nflag);
    Date6 n{};
    shoza1(s_, n);
    // shoza1 may leave hour 24, which Python never prints, so the date is brought to hour 0 of the
    // next day before the comparison.
    shhrfx(n[0], n[1], n[2], n[3]);
    EXPECT_EQ(n, want) << c.local[0] << "-" << c.local[1] << "-" << c.local[2] << " " << c.local[3] << " " << c.how
                       << " " << c.amount;
    EXPECT_EQ(last_messages().second, 0);
  }
  // The 7 AM rule refuses a Zulu message and any relative date.
  std::int32_t one = 1;
  shsavn('P', 0, one);
  for (const auto& [minutes, m] : {std::pair{0, Offsets7{}}, std::pair{300, Offsets7{0, 0, 1, 0, 0, 0, 0}},
                                   std::pair{300, Offsets7{0, 0, 0, 0, 0, 0, 1}}}) {
    live_line();
    zone(minutes, minutes ? 1 : 0);
    explicit_date({2025, 3, 5, 8, 0, 0});
    offsets(m);
    Date6 n{};
    shoza1(s_, n);
    EXPECT_EQ(last_messages().second, 35) << minutes;
  }
}

TEST_F(ShefAssembly, HourTwentyFourMovesToTheNextDay) {
  const std::pair<Date6, Date6> cases[] = {{{2025, 12, 31, 24, 0, 0}, {2026, 1, 1, 0, 0, 0}},
                                           {{2024, 2, 28, 24, 0, 0}, {2024, 2, 29, 0, 0, 0}},
                                           {{2100, 2, 28, 24, 0, 0}, {2100, 3, 1, 0, 0, 0}},
                                           {{2025, 6, 30, 23, 0, 0}, {2025, 6, 30, 23, 0, 0}},
                                           {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}}};
  // Each pair is copied, since shhrfx changes its four arguments in place. 2100 is no leap year,
  // so 28 February goes to 1 March, and an all-zero date stays zero.
  for (auto [d, want] : cases) {
    shhrfx(d[0], d[1], d[2], d[3]);
    EXPECT_EQ(d, want);
  }
}

// .E series: hourly steps in zone E go in Zulu time (values an hour apart
// across both changes); daily steps keep the local clock hour. Expected
// Zulu times from zoneinfo.
TEST_F(ShefAssembly, SeriesTimeAcrossTheChanges) {
  struct Case {
    Date6 start;
    std::int32_t iunit, intval;
    Offsets7 m;
    int values;
  };
  // Daily values at 08:00 from 7 March 2025 come out at 13, 13, 12 and 12 Zulu, because the local
  // hour is kept. With DRH+2 the 06:00 start moves to 13:00 Zulu, which is 08:00 local, and the
  // days are counted from there.
  const Case cases[] = {
      {{2025, 3, 9, 0, 0, 0}, kHours, 1, {}, 6},
      {{2025, 11, 2, 0, 0, 0}, kHours, 1, {}, 6},
      {{2025, 3, 7, 8, 0, 0}, kDays, 1, {}, 4},
      {{2025, 10, 31, 8, 0, 0}, kDays, 1, {}, 4},
      {{2025, 3, 8, 23, 0, 0}, kHours, 1, {0, 0, 0, 2, 0, 0, 0}, 3},   // DRH+2 in Zulu time
      {{2025, 3, 7, 6, 0, 0}, kDays, 1, {0, 0, 0, 2, 0, 0, 0}, 3},     // DRH+2, then local again
      {{2025, 3, 8, 8, 0, 0}, kHours, 12, {0, 0, 1, 0, 0, 0, 0}, 2},  // DRD+1 on the local date
  };
  std::ostringstream script;
  script << "import datetime,zoneinfo\nutc=datetime.timezone.utc\nE=zoneinfo.ZoneInfo('America/New_York')\n"
            "def z(t): return t.replace(tzinfo=E).astimezone(utc)\n"
            "def out(t): print(t.year,t.month,t.day,t.hour,t.minute,t.second)\n";
  for (const auto& c : cases) {
    script << "s=datetime.datetime(" << c.start[0] << "," << c.start[1] << "," << c.start[2] << "," << c.start[3]
           << ")\n";
    const bool zulu_steps = c.iunit == kHours;
    const std::string step = c.iunit == kHours ? "hours" : "days";
    if (c.m[3] != 0) {
      // Hour offsets in Zulu time; a daily series goes back to its local clock.
      script << "u=z(s)+datetime.timedelta(hours=" << c.m[3] << ")\n";
      if (zulu_steps)
        script << "for k in range(" << c.values << "): out(u+datetime.timedelta(hours=k*" << c.intval << "))\n";
      else
        script << "l=u.astimezone(E).replace(tzinfo=None)\nfor k in range(" << c.values
               << "): out(z(l+datetime.timedelta(days=k*" << c.intval << ")))\n";
    } else {
      // The day offset moves the local date before any conversion, so 8 March 08:00 EST with DRD+1
      // starts at 08:00 EDT, 12:00 Zulu on 9 March.
      script << "s=s+datetime.timedelta(days=" << c.m[2] << ")\n";
      if (zulu_steps)
        script << "for k in range(" << c.values << "): out(z(s)+datetime.timedelta(hours=k*" << c.intval << "))\n";
      else
        script << "for k in range(" << c.values << "): out(z(s+datetime.timedelta(" << step << "=k*" << c.intval
               << ")))\n";
    }
  }
  std::istringstream in(python(script.str()));
  for (const auto& c : cases) {
    zone(300, 1);
    explicit_date(c.start);
    offsets(c.m);
    // 0 marks a series that has not begun. shoze1 sets it to 1 with the first value and to 2
    // afterwards, so it must be reset for each series and kept between values.
    std::int32_t itmser = 0;
    Date6 t{};
    for (int k = 0; k < c.values; ++k) {
      Date6 want{};
      for (auto& f : want) in >> f;
      live_line();
      // t carries the series time from call to call and must not be changed in between; shoze2
      // derives the Zulu date n from it.
      shoze1(s_, c.iunit, c.intval, itmser, t);
      EXPECT_EQ(itmser, k == 0 ? 1 : 2);
      Date6 n{};
      shoze2(s_, c.iunit, t, n);
      EXPECT_EQ(n, want) << c.start[1] << "-" << c.start[2] << " unit " << c.iunit << " value " << k;
      EXPECT_EQ(last_messages().second, 0);
    }
  }
}

}  // namespace
