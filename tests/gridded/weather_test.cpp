// Weather strings: parse, English texts, hazard codes and simple weather codes.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "support/capture.hpp"
#include "volmar/weather.h"

namespace {

// Ties the parsed struct to a scope, so its strings are released even when an ASSERT leaves the
// test early. Don't copy it: both copies would hold the same pointers and each would pass them to
// FreeUglyString.
struct Parsed {
  UglyStringType u;
  int result;
  Parsed(const std::string& text, int version) { result = ParseUglyString(&u, text.c_str(), version); }
  ~Parsed() { FreeUglyString(&u); }
  // A null text becomes a visible marker, since a std::string cannot be built from a null pointer
  // and an empty result would hide the difference.
  std::string english(int w) const { return u.english[w] ? u.english[w] : "<null>"; }
  // No error text at all reads as an empty string, which is what the cases without a complaint
  // expect.
  std::string errors() const { return u.errors ? u.errors : ""; }
};

TEST(WeatherStrings, EdgeCasesFieldByField) {
  // Expected fields of one word. f_or is set on the word before the OR, not the one after. haz
  // writes the attribute numbers as decimal digits in ascending order, so {3, 2} gives 23 and five
  // attributes give 12345.
  struct Word { int wx, cover, intens, vis, f_or; std::array<int, 5> attrib; const char* english; int wx_inten, haz; };
  struct Case {
    const char* text;
    // Visibility counts in 1/32 mile: 1/2SM is 16, 1SM is 32, 2SM is 64, and 255 stands for none.
    // minVis is the smallest over the words, but 0 for empty or invalid strings and where parsing
    // stopped before accepting a visibility. v1 and v2 are the simple codes of table versions 1
    // and 2.
    int result, numValid, minVis, f_valid, v1, v2;
    std::vector<Word> words;
    std::string errors;
  };
  // One word more than the five a struct can hold, with snow last so that the dropped word differs
  // from those kept.
  const std::string six = "Sct:R:-:<NoVis>:^Sct:R:-:<NoVis>:^Sct:R:-:<NoVis>:^Sct:R:-:<NoVis>:^Sct:R:-:<NoVis>:^"
                          "Sct:S:-:<NoVis>:";
  // A failed parse returns -1 but keeps the fields read before the fault. "Sct:R:x" still has its
  // cover and type, no intensity, and the code for plain scattered rain, 3 in version 1 and 5 in
  // version 2. f_valid is 0 just for the all-invalid string, which is not an error.
  const Case cases[] = {
      {"Sct:RW:-:<NoVis>:", 0, 1, 255, 1, 6, 11, {{8, 2, 2, 255, 0, {0, 0, 0, 0, 0}, "Scattered Light Rain Showers", 38, 0}}, ""},
      {"Chc:R:-:<NoVis>:^Chc:S:-:<NoVis>:", 0, 2, 255, 1, 18, 39,
       {{7, 7, 2, 255, 0, {}, "Chance of Light Rain", 33, 0}, {14, 7, 2, 255, 0, {}, "Chance of Light Snow", 68, 0}}, ""},
      {"Def:T:+:1SM:HvyRn,GW", 0, 1, 32, 1, 17, 38,
       {{16, 9, 4, 32, 0, {3, 2, 0, 0, 0}, "Definite Heavy Thunderstorms with Heavy Rain, Gusty Winds", 80, 23}}, ""},
      {"Wide:T:<NoInten>:<NoVis>:FL,GW", 0, 1, 255, 1, 16, 37,
       {{16, 4, 0, 255, 0, {1, 2, 0, 0, 0}, "Widespread Thunderstorms with Frequent Lightning, Gusty Winds", 76, 12}}, ""},
      {"Chc:R:m:<NoVis>:OR^Chc:S:m:<NoVis>:", 0, 2, 255, 1, 18, 40,
       {{7, 7, 3, 255, 1, {}, "Chance of Moderate Rain", 34, 0}, {14, 7, 3, 255, 0, {}, "Chance of Moderate Snow", 69, 0}}, ""},
      {"Lkly:XX:-:<NoVis>:", -1, 1, 0, 1, 0, 0, {{0, 8, 0, 255, 0, {}, "Likely No Weather", 0, 0}},
       "Couldn't find 'XX' in WxCode Table 'Lkly:XX:-:<NoVis>:'\n"},
      {"<Invalid>:<Invalid>:<Invalid>:<Invalid>:<Invalid>", 0, 1, 0, 0, 0, 0, {{0, 0, 0, 255, 0, {}, "No Weather", 0, 0}}, ""},
      {"Sct:R:-:1/2SM:^Sct:S:-:2SM:", 0, 2, 16, 1, 18, 39,
       {{7, 2, 2, 16, 0, {}, "Scattered Light Rain", 33, 0}, {14, 2, 2, 64, 0, {}, "Scattered Light Snow", 68, 0}}, ""},
      {"Sct:R:-:2SM:^Sct:S:-:1/2SM:", 0, 2, 16, 1, 18, 39,
       {{7, 2, 2, 64, 0, {}, "Scattered Light Rain", 33, 0}, {14, 2, 2, 16, 0, {}, "Scattered Light Snow", 68, 0}}, ""},
      {"", 0, 1, 0, 1, 0, 0, {{0, 0, 0, 255, 0, {}, "No Weather", 0, 0}}, ""},
      {"Sct:R:-:<NoVis>:FL:x", -1, 1, 255, 1, 2, 4,
       {{7, 2, 2, 255, 0, {1, 0, 0, 0, 0}, "Scattered Light Rain with Frequent Lightning", 33, 1}},
       "'Sct:R:-:<NoVis>:FL:x'\n"},  // a sixth place
      {"Def:T:m:<NoVis>:FL,GW,HvyRn,DmgW,SmA,LgA", -1, 1, 255, 1, 16, 37,
       {{16, 9, 3, 255, 0, {1, 2, 3, 4, 5},
         "Definite Moderate Thunderstorms with Frequent Lightning, Gusty Winds, Heavy Rain, Damaging Wind, Small Hail",
         79, 12345}},
       "Too Many Attributes? 'Def:T:m:<NoVis>:FL,GW,HvyRn,DmgW,SmA,LgA'\n"},
      {"Sct:R:-:<NoVis>:Bad", -1, 1, 255, 1, 2, 4, {{7, 2, 2, 255, 0, {}, "Scattered Light Rain", 33, 0}},
       "Couldn't find 'Bad' in WxAttrib Table 'Sct:R:-:<NoVis>:Bad'\n"},
      {"Sct:R:-:9SM:", -1, 1, 0, 1, 2, 4, {{7, 2, 2, 255, 0, {}, "Scattered Light Rain", 33, 0}},
       "Couldn't find '9SM' in WxVisib Table 'Sct:R:-:9SM:'\n"},
      {"Sct:R:x", -1, 1, 0, 1, 3, 5, {{7, 2, 0, 255, 0, {}, "Scattered Rain", 31, 0}},
       "Couldn't find 'x' in WxIntens Table 'Sct:R:x'\n"},
      {"Few:R", -1, 1, 0, 1, 0, 0, {{0, 0, 0, 255, 0, {}, "No Weather", 0, 0}},
       "Couldn't find 'Few' in WxCover Table 'Few:R'\n"},
  };
  for (const Case& c : cases) {
    Parsed p(c.text, 1);
    SCOPED_TRACE(c.text);
    EXPECT_EQ(p.result, c.result);
    EXPECT_EQ(p.u.numValid, c.numValid);
    EXPECT_EQ(p.u.minVis, c.minVis);
    EXPECT_EQ(p.u.f_valid, c.f_valid);
    EXPECT_EQ(p.u.SimpleCode, c.v1);
    EXPECT_EQ(p.errors(), c.errors);
    for (size_t w = 0; w < c.words.size(); ++w) {
      const Word& want = c.words[w];
      EXPECT_EQ(p.u.wx[w], want.wx);
      EXPECT_EQ(p.u.cover[w], want.cover);
      EXPECT_EQ(p.u.intens[w], want.intens);
      EXPECT_EQ(p.u.vis[w], want.vis);
      EXPECT_EQ(p.u.f_or[w], want.f_or);
      for (int a = 0; a < 5; ++a) EXPECT_EQ(p.u.attrib[w][a], want.attrib[a]);
      EXPECT_EQ(p.english(w), want.english);
      EXPECT_EQ(p.u.wx_inten[w], want.wx_inten);
      EXPECT_EQ(p.u.HazCode[w], want.haz);
    }
    // Slots beyond the expected words must have no text, which also catches an extra word.
    for (size_t w = c.words.size(); w < 5; ++w) EXPECT_EQ(p.u.english[w], nullptr);
    // Parsed afresh because the version is fixed at parse time; just the code is compared here.
    Parsed v2(c.text, 2);
    EXPECT_EQ(v2.u.SimpleCode, c.v2);
  }
  Parsed p(six, 1);
  EXPECT_EQ(p.result, -1);
  EXPECT_EQ(p.u.numValid, 5);
  EXPECT_EQ(p.errors(), "Too Many Words? '" + six + "'\n");
  EXPECT_EQ(p.english(4), "Scattered Light Rain");
  // Code 2 is the version 1 entry for scattered light rain with no second type.
  EXPECT_EQ(p.u.SimpleCode, 2);
}

// The simple-code tables: for a first type and a second one (or none), the
// codes of the scattered and numerous classes for a light, heavy and other
// intensity. "pm n" rows are n-1 light, n+1 heavy, n otherwise.
struct Row { const char *first, *second; int sc[3], num[3]; };
// For example pm("R", "ZL", 70, 88) gives 69, 71, 70 for the scattered class and 87, 89, 88 for
// the numerous one.
constexpr Row pm(const char* f, const char* s, int a, int b) { return {f, s, {a - 1, a + 1, a}, {b - 1, b + 1, b}}; }
constexpr Row same(const char* f, const char* s, int a, int b) { return {f, s, {a, a, a}, {b, b, b}}; }

// The order of the two types matters: RW then S gives 6, the code of RW alone, while S then RW
// gives 18. Heavy T gives 17 whatever follows it and in both classes.
const Row kVersion1[] = {
    same("K", "", 56, 56), same("BD", "", 58, 58), same("BS", "", 57, 57), same("H", "", 55, 55),
    same("F", "", 54, 54), same("L", "ZL", 29, 40), same("L", "", 1, 9), same("R", "ZL", 30, 40),
    same("R", "ZR", 34, 44), same("R", "IP", 20, 24), same("R", "S", 18, 22), same("R", "SW", 18, 22),
    same("R", "T", 5, 13), {"R", "", {2, 4, 3}, {10, 12, 11}}, same("RW", "SW", 19, 23), same("RW", "T", 7, 15),
    same("RW", "", 6, 14), same("RW", "S", 6, 14), same("ZL", "R", 30, 40), same("ZL", "", 29, 39),
    same("ZR", "R", 34, 44), same("ZR", "IP", 35, 45), {"ZR", "", {31, 33, 32}, {41, 43, 42}},
    same("IP", "ZR", 35, 45), same("IP", "S", 21, 25), same("IP", "R", 20, 24),
    {"IP", "", {26, 28, 27}, {36, 38, 37}}, same("S", "R", 18, 22), same("S", "RW", 18, 22),
    same("S", "IP", 21, 25), {"S", "", {47, 49, 48}, {51, 53, 52}}, same("SW", "R", 18, 22),
    same("SW", "RW", 19, 23), same("SW", "", 46, 50), {"T", "R", {5, 17, 5}, {13, 17, 13}},
    {"T", "RW", {7, 17, 7}, {15, 17, 15}}, {"T", "", {8, 17, 8}, {16, 17, 16}}, same("A", "", 0, 0),
    same("BN", "", 0, 0),
};

// Keep K first and BN last: SimpleCodeTables trims one row from each end when it reuses this table
// for version 3. Rows written out in full are those that do not follow the n-1, n+1 pattern.
const Row kVersion2[] = {
    same("K", "", 120, 120), same("BD", "", 122, 122), same("BS", "", 121, 121), same("H", "", 119, 119),
    {"F", "", {117, 118, 117}, {117, 118, 117}}, pm("L", "ZL", 100, 103), pm("L", "", 2, 21),
    pm("R", "ZL", 70, 88), pm("R", "ZR", 76, 94), pm("R", "IP", 46, 58), pm("R", "S", 40, 52),
    pm("R", "SW", 40, 52), {"R", "T", {9, 8, 27}, {29, 28, 27}}, pm("R", "", 5, 24), pm("RW", "S", 43, 55),
    pm("RW", "SW", 43, 55), {"RW", "T", {17, 16, 15}, {36, 35, 33}}, pm("RW", "", 12, 31),
    pm("ZL", "L", 100, 103), pm("ZL", "R", 70, 88), pm("ZL", "", 67, 85), pm("ZR", "R", 76, 94),
    pm("ZR", "IP", 79, 97), pm("ZR", "", 73, 91), pm("IP", "R", 46, 58), pm("IP", "ZR", 79, 97),
    pm("IP", "S", 49, 61), pm("IP", "", 64, 82), pm("S", "R", 40, 52), pm("S", "RW", 40, 52),
    pm("S", "IP", 49, 61), pm("S", "", 109, 115), pm("SW", "R", 43, 55), pm("SW", "RW", 43, 55),
    pm("SW", "", 106, 112), {"T", "R", {9, 7, 10}, {29, 26, 27}}, {"T", "RW", {17, 14, 15}, {36, 34, 33}},
    {"T", "", {18, 19, 18}, {37, 38, 37}}, same("A", "", 0, 0), same("BN", "", 0, 0),
};

// Keep L last, because the check with version 7 leaves out the final row.
const Row kVersion3Extra[] = {
    same("BN", "", 126, 126), same("ZF", "", 123, 123), same("IC", "", 125, 125), same("IF", "", 124, 124),
    same("VA", "", 128, 128), same("ZY", "", 127, 127), same("WP", "", 129, 129), pm("L", "", 2, 21),
};

// Builds a string for each row, coverage and intensity, 60 per row (12 coverages by 5
// intensities), and compares its simple code with the table.
void check_table(const Row* rows, size_t n, int version) {
  // Each class by two coverages; each of the three intensity forms by one or two intensities.
  const char* scattered[] = {"Iso", "Sct", "SChc", "Chc", "Patchy"};
  // An empty coverage belongs to the numerous class.
  const char* numerous[] = {"Lkly", "Def", "Wide", "Num", "Ocnl", "Areas", ""};
  struct Inten { const char* text; int form; };
  const Inten intens[] = {{"--", 0}, {"-", 0}, {"+", 1}, {"m", 2}, {"", 2}};
  for (size_t r = 0; r < n; ++r) {
    const Row& row = rows[r];
    for (int cls = 0; cls < 2; ++cls) {
      const char* const* covers = cls == 0 ? scattered : numerous;
      size_t ncov = cls == 0 ? std::size(scattered) : std::size(numerous);
      for (size_t c = 0; c < ncov; ++c) {
        for (const Inten& in : intens) {
          std::string text = std::string(covers[c]) + ":" + row.first + ":" + in.text + ":<NoVis>:";
          // The second word is always a moderate "Chc", even when the first is numerous or heavy,
          // so the expected class and intensity must come from the first word. With R and ZL the
          // text starts as "Iso:R:-:<NoVis>:^Chc:ZL:m:<NoVis>:", and version 2 expects 69.
          if (*row.second) text += std::string("^Chc:") + row.second + ":m:<NoVis>:";
          Parsed p(text, version);
          // A string that does not parse ends this call to check_table, but the test goes on to
          // its next table.
          ASSERT_EQ(p.result, 0) << text;
          int want = cls == 0 ? row.sc[in.form] : row.num[in.form];
          EXPECT_EQ(p.u.SimpleCode, want) << "version " << version << ": " << text;
        }
      }
    }
  }
}

TEST(WeatherStrings, SimpleCodeTables) {
  check_table(kVersion1, std::size(kVersion1), 1);
  check_table(kVersion2, std::size(kVersion2), 2);
  // K and BN are left out; BN has its own version 3 code, 126, in the table below.
  check_table(kVersion2 + 1, std::size(kVersion2) - 2, 3);  // version 3 is version 2 for these
  check_table(kVersion3Extra, std::size(kVersion3Extra), 3);
  check_table(kVersion3Extra, std::size(kVersion3Extra) - 1, 7);  // any other version number means 3
  // The same rule as the pm rows, applied to a base code: light takes one off, heavy adds one, and
  // no intensity leaves it alone.
  EXPECT_EQ(KOLP_WxTable2_StdInten(40, INT_DD), 39);
  EXPECT_EQ(KOLP_WxTable2_StdInten(40, INT_P), 41);
  EXPECT_EQ(KOLP_WxTable2_StdInten(40, INT_NOINT), 40);
}

TEST(WeatherStrings, MalformedInputEndsCleanly) {
  // Separators without content, too many words, places and attributes, very long fields and bytes
  // outside plain text. Either result is accepted, but the word count must stay between 1 and 5.
  const std::string cases[] = {"^", "^^^^^^^", "::::::::::", ":::,,,,,,,,,,", std::string(10000, 'R'),
                               "Sct:" + std::string(10000, ','), "Sct:R:-:<NoVis>:,,,,", "\x01\xff:^,"};
  for (const std::string& text : cases) {
    Parsed p(text, 3);
    EXPECT_TRUE(p.result == 0 || p.result == -1) << text.substr(0, 20);
    EXPECT_GE(p.u.numValid, 1);
    EXPECT_LE(p.u.numValid, 5);
  }
  UglyStringType u;
  // Nothing is parsed here, so the struct has to be initialised by hand before the lookup and
  // freed after it.
  InitUglyString(&u);
  // A word has five places counted from 0, so place 5 is past the end and must be refused with -1.
  EXPECT_EQ(UglyLookUp(&u, "R", 0, 5, 0), -1);
  FreeUglyString(&u);
}

TEST(WeatherStrings, DiagnosticPrint) {
  Parsed p("Def:T:+:1SM:HvyRn,GW", 1);
  std::string out = volmar_test::captured_stdout([&] { PrintUglyString(&p.u); });
  // The numbers come first, then the same word as text. Attributes keep the order of the input (3,
  // 2), unlike the hazard code 23, and a visibility of 32 prints as 1 mile.
  EXPECT_EQ(out,
            "numValid 1\n"
            "Wx=16, Cov=9, inten=4, vis=32, attrib=3,2,0,0,0\n"
            "Wx=Thunderstorms, Cov=Definite, intens=Heavy, vis=1.000000, attrib=Heavy Rain,Gusty Winds,None,None,None\n"
            "\n");
  Parsed none("Sct:R:-:<NoVis>:", 1);
  out = volmar_test::captured_stdout([&] { PrintUglyString(&none.u); });
  // A missing visibility, stored as 255, prints as 9999 and not as 255/32 miles.
  EXPECT_NE(out.find("vis=9999.000000"), std::string::npos) << out;
}

}  // namespace
