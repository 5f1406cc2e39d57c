// SHEF parameter file: code tables on the test parameter file and on
// variants written from a table of edits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shef/shef.hpp"
#include "shef_fixture.hpp"

using namespace volmar::shef;
using volmar_test::ShefRun;

namespace {

// Blank-fills the code and copies up to eight characters, stopping at the end of a shorter string:
// "HG" gives HG and six blanks.
ParCode code(const char* s) {
  ParCode p;
  p.fill(' ');
  for (std::size_t i = 0; i < 8 && s[i]; ++i) p[i] = s[i];
  return p;
}
std::string text(const ParCode& p) { return std::string(p.data(), 8); }

// The fixture with section `marker` (its header and lines) replaced by `section`.
std::string with_section(std::string parm, const std::string& marker, const std::string& section) {
  // The search includes the newline before the marker, and adding 1 skips it. The marker therefore
  // has to be in the text and not on its first line: a failed find plus 1 is 0, and the
  // replacement would begin at the start of the file.
  const auto at = parm.find("\n" + marker) + 1;
  // The section ends where the next line starting with * begins, or at the end of the text for the
  // last one. In "x\n*1\nHG\n*2\n" the section *1 runs from 2 up to 8, so *2 stays intact. An
  // empty `section` removes the header as well.
  auto end = parm.find("\n*", at);
  end = end == std::string::npos ? parm.size() : end + 1;
  return parm.replace(at, end - at, section);
}

class ShefTables : public ShefRun {};

TEST_F(ShefTables, LookupsOnTheTestFile) {
  start("L\n", fixture_parm().c_str());
  struct Case {
    const char* what;
    const char* code;
    double want;   // the answer
    int error;     // message number, 0 none
  };
  auto factor = [&](const char* c) {
    double f = 0;
    shfact(TableCmd::GetValue, s_, code(c), f);
    return f;
  };
  // `isend` is the send code's entry number, or -9 for none. It decides how a Z is read: HGZ gives
  // 0 without a lookup for -9, but 5000 from the table for 1.
  auto duration = [&](const char* c, int isend) {
    std::int32_t d = 0;
    shdura(TableCmd::GetValue, s_, code(c), isend, d);
    return double(d);
  };
  // The float is widened for the common result type, so the expected value has to be widened the
  // same way: 0.002f as a double is not 0.002, while 0.5 is exact in both.
  auto prob = [&](const char* c) {
    float p = 0;
    shprob(TableCmd::GetValue, s_, code(c), p);
    return double(p);
  };
  const std::vector<std::pair<Case, std::function<double()>>> cases = {
      {{"factor", "HG", 3.2808, 0}, [&] { return factor("HG"); }},
      {{"Celsius marker", "TA", -1.0, 0}, [&] { return factor("TA"); }},
      {{"undefined factor", "XX", -9.0, 62}, [&] { return factor("XX"); }},
      {{"digit in the element", "H1", 1.0, 29}, [&] { return factor("H1"); }},
      {{"duration", "HGH", 1001, 0}, [&] { return duration("HGH", -9); }},
      {{"Z written: no lookup", "HGZ", 0, 0}, [&] { return duration("HGZ", -9); }},
      {{"Z from a send code", "HGZ", 5000, 0}, [&] { return duration("HGZ", 1); }},
      {{"undefined duration", "HGK", 0, 60}, [&] { return duration("HGK", -9); }},
      {{"digit duration", "HG0", 0, 60}, [&] { return duration("HG0", -9); }},
      {{"probability blank", "HGIRZZ", -1.0, 0}, [&] { return prob("HGIRZZ"); }},
      {{"probability digit", "HGIRZZ5", 0.5, 0}, [&] { return prob("HGIRZZ5"); }},
      {{"probability letter", "HGIRZZA", double(0.002f), 0}, [&] { return prob("HGIRZZA"); }},
      {{"probability undefined", "HGIRZZB", -1.0, 63}, [&] { return prob("HGIRZZB"); }},
      {{"probability other", "HGIRZZ#", -1.0, 63}, [&] { return prob("HGIRZZ#"); }},
  };
  for (const auto& [c, run] : cases) {
    // The lookup needs a live scan, and last_messages() clears the counters after reading them.
    // With both in each round, a case sees neither the stopped scan nor the message of the one
    // before.
    live_line();
    EXPECT_EQ(run(), c.want) << c.what;
    EXPECT_EQ(last_messages().second, c.error) << c.what;
  }
  const std::pair<const char*, int> checks[] = {
      {"HGIRZZ", 0}, {"HGIFFX", 0}, {"HGIR2N", 0}, {"HGIFG", 34}, {"HGIR0", 34}, {"HGIR#", 34}, {"HGIRZW", 61},
      {"HGIRZ0", 61},
  };
  for (const auto& [c, error] : checks) {
    live_line();
    // Both checks run on each code and only the last error number is read. The codes expecting 34
    // have no sixth letter, so the second check adds nothing that would hide the 34 from the
    // first.
    shtscd(TableCmd::GetValue, s_, code(c));
    shexcd(TableCmd::GetValue, s_, code(c));
    EXPECT_EQ(last_messages().second, error) << c;
  }
}

TEST_F(ShefTables, SendCodesAndFilledDefaults) {
  start("L\n", fixture_parm().c_str());
  struct Case {
    const char* written;
    const char* expanded;
    int isend, flag, error;
  };
  // `isend` is the position of the entry that matched, as with 4 for TX, and -9 when none did.
  // Without an entry only missing positions are filled: HG gains IRZZ, HGDFF just the last Z. A
  // code refused with 29 or 30 comes back as written.
  const Case cases[] = {
      {"HY", "HGIRZZ  ", 1, 1, 0},  // the two letters stand for the entry, with its 7 AM flag
      {"TX", "TAIRZX  ", 4, 0, 0},
      {"HYI", "HYI     ", -9, 0, 30},  // written longer while the entry defines a type
      {"HG", "HGIRZZ  ", -9, 0, 0},
      {"HGDFF", "HGDFFZ  ", -9, 0, 0},
      {"HGIZ", "HGIRZZ  ", -9, 0, 0},  // type Z becomes R
      {"HGIZG", "HGIZGZ  ", -9, 0, 29},
      {"H#", "H#      ", -9, 0, 29},
  };
  for (const auto& c : cases) {
    live_line();
    ParCode p = code(c.written);
    // Both results start at 0, so the -9 for no entry has to be set by the lookup itself.
    std::int32_t isend = 0, flag = 0;
    shsend(TableCmd::GetValue, s_, p, isend, flag);
    EXPECT_EQ(text(p), c.expanded) << c.written;
    EXPECT_EQ(isend, c.isend) << c.written;
    EXPECT_EQ(flag, c.flag) << c.written;
    EXPECT_EQ(last_messages().second, c.error) << c.written;
  }
}

TEST_F(ShefTables, QualifiersAcceptListedLettersAndZ) {
  start("5G 5Z 5K 6\n", fixture_parm().c_str());
  std::string got;
  shgetk(s_);  // the first digit
  for (int i = 0; i < 3; ++i) {
    shgetk(s_);  // the letter after the digit
    char kwal = 0;
    shqual(TableCmd::GetValue, s_, kwal);
    got += kwal;
    // After an accepted letter the test moves the scan to the next digit itself. After the refused
    // K, returned as -, the lookup has already moved on, and a second step would pass the 6
    // checked below.
    if (kwal != '-') sh2nxd(s_);
  }
  EXPECT_EQ(got, "GZ-");
  EXPECT_EQ(s_.khar, '6');  // after message 21 the scan moves to the next field
  EXPECT_EQ(last_messages().second, 21);
}

TEST_F(ShefTables, MissingEmptyAndDamagedSections) {
  const std::string fixture = fixture_parm();
  struct Case {
    const char* what;
    std::string parm;
    // Takes the scan as an argument, so one table of cases can be built before any run has
    // started.
    std::function<void(volmar::shef::Scan&)> lookup;
    int warning, error;
    bool stops;
  };
  // Returns a lookup for one code. The result is dropped, since this test checks only the messages
  // and whether the scan stopped.
  auto fact = [](const char* c) {
    return [c](Scan& s) {
      double f;
      shfact(TableCmd::GetValue, s, code(c), f);
    };
  };
  auto ts = [](const char* c) { return [c](Scan& s) { shtscd(TableCmd::GetValue, s, code(c)); }; };
  // Sections *1 and *2 are required: without them the lookup gives an error and stops. A missing
  // *3 gives warning 74 and leaves RZ as the only accepted pair, and an empty *3 does the same
  // without the warning. The damaged TA line stops even the lookup of HG, which stands before it.
  const Case cases[] = {
      {"*1 missing", with_section(fixture, "*1", ""), fact("HG"), 0, 71, true},
      {"*2 missing", with_section(fixture, "*2", ""),
       [](Scan& s) {
         std::int32_t d;
         shdura(TableCmd::GetValue, s, code("HGH"), -9, d);
       },
       0, 73, true},
      {"damaged factor", with_section(fixture, "*1", "*1\nHG  3.2808\nTA  -x.0\n"), fact("HG"), 0, 77, true},
      {"*3 missing: warning, RZ only", with_section(fixture, "*3", ""), ts("HGIRZ"), 74, 0, false},
      {"*3 missing, RG", with_section(fixture, "*3", ""), ts("HGIRG"), 74, 34, false},
      {"*3 empty: RZ", with_section(fixture, "*3", "*3\n"), ts("HGIRZ"), 0, 0, false},
      {"*3 empty: RG", with_section(fixture, "*3", "*3\n"), ts("HGIRG"), 0, 34, false},
      {"*3 at the end without a marker", with_section(fixture, "*3", "") + "*3\nRG  1\n", ts("HGIRG"), 0, 0, false},
  };
  for (const auto& c : cases) {
    start("L\n", c.parm.c_str());
    live_line();
    c.lookup(s_);
    const auto [w, e] = last_messages();
    EXPECT_EQ(w, c.warning) << c.what;
    EXPECT_EQ(e, c.error) << c.what;
    // live_line() left the position at 10, so a negative one means that the lookup stopped the
    // scan.
    EXPECT_EQ(s_.khpos < 0, c.stops) << c.what;
    // Frees the units inside the loop, since start() opens the same numbers for the next case.
    TearDown();
  }
}

TEST_F(ShefTables, ARequiredSectionMissingIsSearchedAgainAndEntriesBeforeADamagedLineStay) {
  start("L\n", with_section(fixture_parm(), "*1", "").c_str());
  double f = 0;
  // Two rounds show that the missing section is not remembered as loaded: the second lookup
  // reports 71 again instead of searching an empty table.
  for (int i = 0; i < 2; ++i) {
    live_line();
    shfact(TableCmd::GetValue, s_, code("HG"), f);
    EXPECT_EQ(last_messages().second, 71);
  }
  TearDown();
  start("L\n", with_section(fixture_parm(), "*1", "*1\nHG              3.2808\nTA  -x.0\n").c_str());
  live_line();
  shfact(TableCmd::GetValue, s_, code("HG"), f);
  EXPECT_EQ(last_messages().second, 77);
  // The failed load stopped the scan, so it has to be made live again. The second lookup then
  // finds HG, stored before the damaged line, and raises no message.
  live_line();
  shfact(TableCmd::GetValue, s_, code("HG"), f);
  EXPECT_EQ(f, 3.2808);
  EXPECT_EQ(last_messages().second, 0);
}

TEST_F(ShefTables, OptionalWarningsComeOnceAndDefaultsHold) {
  // Only *1 and *2 are present, which leaves the optional sections missing. The first lookup in
  // each gives its own warning and then falls back on a default: probability -1, HY filled up to
  // HYIRZZ, and Z still accepted as a qualifier.
  start("L\n", "*1\nHG  1.0\n*2\n");
  struct Case {
    std::function<void()> lookup;
    int first_warning;
  };
  const Case cases[] = {
      {[&] { shtscd(TableCmd::GetValue, s_, code("HGIRZ")); }, 74},
      {[&] { shexcd(TableCmd::GetValue, s_, code("HGIRZZ")); }, 75},
      {[&] {
         float p;
         shprob(TableCmd::GetValue, s_, code("HGIRZZZ"), p);
         EXPECT_EQ(p, -1.0f);
       },
       76},
      {[&] {
         ParCode p = code("HY");
         std::int32_t i, f;
         shsend(TableCmd::GetValue, s_, p, i, f);
         EXPECT_EQ(text(p), "HYIRZZ  ");
       },
       72},
      {[&] {
         char k;
         // Replaces the X from live_line(), because the qualifier is taken from the scan's current
         // character.
         s_.khar = 'Z';
         shqual(TableCmd::GetValue, s_, k);
         EXPECT_EQ(k, 'Z');
       },
       88},
  };
  for (const auto& c : cases) {
    // The second round expects no warning but the same result, since the lookup's own checks run
    // again.
    for (int round = 0; round < 2; ++round) {
      live_line();
      c.lookup();
      EXPECT_EQ(last_messages(), std::make_pair(round == 0 ? c.first_warning : 0, 0)) << c.first_warning;
    }
  }
}

TEST_F(ShefTables, SendCodeCapAndLaterDuplicate) {
  std::string section = "*6\n";
  // Sixty distinct codes, AA to AZ, BA to BZ and CA to CH, ten more than the table holds. Entry i
  // = 49 has the letters A + 1 and A + 23, so BX is the 50th and BY the first one dropped.
  for (int i = 0; i < 60; ++i) {
    const char a = char('A' + i / 26), b = char('A' + i % 26);
    section += std::string{a, b} + " HGIRZZ  " + " 0\n";
  }
  section += "HY HPIRZZ   0\n";  // after the cap: not stored
  std::string parm = with_section(fixture_parm(), "*6", section);
  start("L\n", parm.c_str());
  // Returns only the entry number, which is enough to tell a stored code from one past the cap.
  auto expand = [&](const char* c) {
    live_line();
    ParCode p = code(c);
    std::int32_t isend = 0, flag = 0;
    shsend(TableCmd::GetValue, s_, p, isend, flag);
    return isend;
  };
  EXPECT_EQ(expand("BX"), 50);  // the 50th entry
  EXPECT_EQ(expand("BY"), -9);
  EXPECT_EQ(expand("HY"), -9);
  TearDown();
  // With two entries for HY the later one wins: the code, the flag 0 and the number 2 all come
  // from the second line.
  start("L\n", with_section(fixture_parm(), "*6", "*6\nHY HGIRZZ   1\nHY HPIRZZ   0\n").c_str());
  live_line();
  ParCode p = code("HY");
  std::int32_t isend = 0, flag = 0;
  shsend(TableCmd::GetValue, s_, p, isend, flag);
  EXPECT_EQ(text(p), "HPIRZZ  ");
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(isend, 2);
}

TEST_F(ShefTables, AnotherParameterFileLoadsItsOwnTables) {
  start("L\n", fixture_parm().c_str());
  double f = 0;
  live_line();
  shfact(TableCmd::GetValue, s_, code("HG"), f);
  EXPECT_EQ(f, 3.2808);
  // The first run has loaded HG as 3.2808. Reading 0.5 after the restart shows that the tables
  // belong to the current parameter file and are not kept from the one before.
  TearDown();
  start("L\n", with_section(fixture_parm(), "*1", "*1\nHG                 0.5\n").c_str());
  live_line();
  shfact(TableCmd::GetValue, s_, code("HG"), f);
  EXPECT_EQ(f, 0.5);
}

}  // namespace
