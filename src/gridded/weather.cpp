// Weather strings: parsing, English texts, hazard and simple weather codes.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "gridded/support.hpp"
#include "gridded/weather_tables.hpp"
#include "platform/os.hpp"
#include "platform/uio.hpp"
#include "volmar/grib_text.h"

namespace volmar::gridded {

// A row's position is the code kept in wx, and Ugly2English uses it to index this table again. The
// number column repeats the position, so rows cannot be moved or inserted without changing both.
const WxTable WxCode[24] = {
    {"<NoWx>", "No Weather", 0},     {"K", "Smoke", 1},
    {"BD", "Blowing Dust", 2},       {"BS", "Blowing Snow", 3},
    {"H", "Haze", 4},                {"F", "Fog", 5},
    {"L", "Drizzle", 6},             {"R", "Rain", 7},
    {"RW", "Rain Showers", 8},       {"A", "Hail", 9},
    {"FR", "Frost", 10},             {"ZL", "Freezing Drizzle", 11},
    {"ZR", "Freezing Rain", 12},     {"IP", "Ice Pellets (sleet)", 13},
    {"S", "Snow", 14},               {"SW", "Snow Showers", 15},
    {"T", "Thunderstorms", 16},      {"BN", "Blowing Sand", 17},
    {"ZF", "Freezing Fog", 18},      {"IC", "Ice Crystals", 19},
    {"IF", "Ice Fog", 20},           {"VA", "Volcanic Ash", 21},
    {"ZY", "Freezing Spray", 22},    {"WP", "Water Spouts", 23},
};

// The position is the code kept in cover. Row 0 has the written form "<NoCov>"; an empty text
// never reaches the table, since look_up_code turns it into 0 itself.
const WxTable WxCover[12] = {
    {"<NoCov>", "No Coverage/Probability", 0}, {"Iso", "Isolated", 1},   {"Sct", "Scattered", 2},
    {"Num", "Numerous", 3},                    {"Wide", "Widespread", 4}, {"Ocnl", "Occasional", 5},
    {"SChc", "Slight Chance of", 6},           {"Chc", "Chance of", 7},   {"Lkly", "Likely", 8},
    {"Def", "Definite", 9},                    {"Patchy", "Patchy", 10},  {"Areas", "Areas of", 11},
};

const WxTable WxIntens[5] = {
    {"<NoInten>", "No Intensity", 0}, {"--", "Very Light", 1}, {"-", "Light", 2}, {"m", "Moderate", 3},
    {"+", "Heavy", 4},
};

// Here the second column is not a description but the visibility in 32nds of a mile: "1/4SM" is 8
// and "1SM" is 32. The value 255 means that no visibility was given.
const WxTable WxVisib[14] = {
    {"<NoVis>", "255", 0}, {"0SM", "0", 1},     {"1/4SM", "8", 2},   {"1/2SM", "16", 3},   {"3/4SM", "24", 4},
    {"1SM", "32", 5},      {"11/2SM", "48", 6}, {"2SM", "64", 7},    {"21/2SM", "80", 8},  {"3SM", "96", 9},
    {"4SM", "128", 10},    {"5SM", "160", 11},  {"6SM", "192", 12},  {"P6SM", "224", 13},
};

// The empty abbreviation in row 0 lets an empty attribute match directly. The last two rows carry
// 255 instead of their position, which marks them as connectors.
const WxTable WxAttrib[11] = {
    {"", "None", 0},         {"FL", "Frequent Lightning", 1}, {"GW", "Gusty Winds", 2},
    {"HvyRn", "Heavy Rain", 3}, {"DmgW", "Damaging Wind", 4}, {"SmA", "Small Hail", 5},
    {"LgA", "Large Hail", 6},   {"OLA", "Outlying Areas", 7}, {"OBO", "on Bridges and Overpasses", 8},
    {"OR", "or", 255},          {"MX", "mixture", 255},
};

namespace {

constexpr int kWords = 5;
constexpr int kAttribs = 5;
constexpr uint8_t kConnector = 255;  // an attribute number that joins words instead of describing one
constexpr uint8_t kNoVisibility = 255;
constexpr const char* kInvalid = "<Invalid>";

// The row count comes from the array's type, so it follows any change to a table.
template <std::size_t N>
constexpr int length(const WxTable (&)[N]) {
  return static_cast<int>(N);
}

// Looks up a coverage, weather-type or intensity text into `slot`.
int look_up_code(UglyStringType* ugly, const WxTable* table, int len, const char* tableName, const char* data,
                 uint8_t* slot) {
  // An empty piece means row 0, though that row's abbreviation is not empty in these three tables.
  if (!*data) {
    *slot = 0;
    return 0;
  }
  uint8_t index = 0;
  switch (FindInTable(table, len, data, &index)) {
    case 0: *slot = index; return 0;
    // "<Invalid>" is accepted as input: the slot keeps its earlier value, the whole string is
    // marked not valid, and parsing goes on.
    case 1: ugly->f_valid = 0; return 0;
    default:
      reallocSprintf(&ugly->errors, "Couldn't find '%s' in %s Table ", data, tableName);
      return -2;
  }
}

// The simple-code rules: which of three values an intensity takes, and the
// coverage classes.
struct Simple {
  static constexpr int kNoType = -2;  // matches no second type, not even a missing one
  int first, second, intens;
  bool scattered;

  // Gives a for INT_DD or INT_D, b for INT_P and c for every other intensity. It serves the codes
  // that do not lie in a row of three.
  int abc(int a, int b, int c) const {
    if (intens == INT_DD || intens == INT_D) return a;
    if (intens == INT_P) return b;
    return c;
  }
  // Takes the middle of three consecutive codes. A base of 100 therefore covers 99 to 101, and the
  // next base, 103, covers 102 to 104.
  int std(int n) const { return KOLP_WxTable2_StdInten(n, intens); }
  bool second_is(int a, int b = kNoType) const { return second == a || second == b; }
};

// Reduces the parsed words to what the simple codes depend on. Only the first two words count, and
// the second gives just its type; coverage and intensity come from the first.
Simple simple_of(const UglyStringType* u) {
  int cover = u->cover[0];
  bool scattered = cover == COV_ISO || cover == COV_SCT || cover == COV_SCHC || cover == COV_CHC ||
                   cover == COV_PATCHY;
  // A missing second word becomes -1. Reading its wx entry instead would give 0, the same as a
  // word that says no weather.
  return {u->wx[0], u->numValid > 1 ? u->wx[1] : -1, u->intens[0], scattered};
}

// Version 2 of the simple code for the types versions 2 and 3 share.
int table2(const Simple& s) {
  bool sc = s.scattered;
  switch (s.first) {
    case WX_K: return 120;
    case WX_BD: return 122;
    case WX_BS: return 121;
    case WX_H: return 119;
    case WX_F: return s.intens == INT_P ? 118 : 117;
    case WX_L:
      // Mixed types get the same base in either order: WX_L with WX_ZL and WX_ZL with WX_L both
      // use 100 or 103. A change to such a pair has to be made in both cases.
      if (s.second_is(WX_ZL)) return s.std(sc ? 100 : 103);
      return s.std(sc ? 2 : 21);
    case WX_R:
      if (s.second_is(WX_ZL)) return s.std(sc ? 70 : 88);
      if (s.second_is(WX_ZR)) return s.std(sc ? 76 : 94);
      if (s.second_is(WX_IP)) return s.std(sc ? 46 : 58);
      if (s.second_is(WX_S, WX_SW)) return s.std(sc ? 40 : 52);
      // The scattered class's 27 is the value the tools reading these codes know.
      if (s.second_is(WX_T)) return sc ? s.abc(9, 8, 27) : s.abc(29, 28, 27);
      // Rain on its own gives 4, 5 or 6 in the scattered class and 23, 24 or 25 otherwise.
      return s.std(sc ? 5 : 24);
    case WX_RW:
      if (s.second_is(WX_S, WX_SW)) return s.std(sc ? 43 : 55);
      if (s.second_is(WX_T)) return sc ? s.abc(17, 16, 15) : s.abc(36, 35, 33);
      return s.std(sc ? 12 : 31);
    case WX_ZL:
      if (s.second_is(WX_L)) return s.std(sc ? 100 : 103);
      if (s.second_is(WX_R)) return s.std(sc ? 70 : 88);
      return s.std(sc ? 67 : 85);
    case WX_ZR:
      if (s.second_is(WX_R)) return s.std(sc ? 76 : 94);
      if (s.second_is(WX_IP)) return s.std(sc ? 79 : 97);
      return s.std(sc ? 73 : 91);
    case WX_IP:
      if (s.second_is(WX_R)) return s.std(sc ? 46 : 58);
      if (s.second_is(WX_ZR)) return s.std(sc ? 79 : 97);
      if (s.second_is(WX_S)) return s.std(sc ? 49 : 61);
      return s.std(sc ? 64 : 82);
    case WX_S:
      if (s.second_is(WX_R, WX_RW)) return s.std(sc ? 40 : 52);
      if (s.second_is(WX_IP)) return s.std(sc ? 49 : 61);
      return s.std(sc ? 109 : 115);
    case WX_SW:
      if (s.second_is(WX_R, WX_RW)) return s.std(sc ? 43 : 55);
      return s.std(sc ? 106 : 112);
    case WX_T:
      // Thunderstorms followed by rain differ from rain followed by thunderstorms. In the
      // scattered class INT_P gives 7 here but 8 there, because the intensity belongs to whichever
      // word comes first.
      if (s.second_is(WX_R)) return sc ? s.abc(9, 7, 10) : s.abc(29, 26, 27);
      if (s.second_is(WX_RW)) return sc ? s.abc(17, 14, 15) : s.abc(36, 34, 33);
      if (sc) return s.intens == INT_P ? 19 : 18;
      return s.intens == INT_P ? 38 : 37;
    // Any type without a case, no weather among them, has the simple code 0.
    default: return 0;
  }
}

}  // namespace
}  // namespace volmar::gridded

using namespace volmar::gridded;

// Sets every pointer to null without freeing it, so it can take a structure with undefined
// contents. One that has been filled before must go through FreeUglyString first, or its texts are
// lost.
extern "C" void InitUglyString(UglyStringType* ugly) {
  ugly->numValid = 0;
  ugly->f_valid = 1;
  ugly->minVis = 0;
  ugly->validIndex = 0;
  ugly->SimpleCode = 0;
  ugly->errors = nullptr;
  for (int w = 0; w < kWords; ++w) {
    ugly->wx[w] = ugly->cover[w] = ugly->intens[w] = 0;
    // The start value is 255 rather than 0, because 0 is a real reading, that of "0SM".
    ugly->vis[w] = kNoVisibility;
    for (int a = 0; a < kAttribs; ++a) ugly->attrib[w][a] = 0;
    ugly->f_or[w] = 0;
    ugly->english[w] = nullptr;
    ugly->wx_inten[w] = 0;
    ugly->HazCode[w] = 0;
  }
}

// Releases the texts but not the structure itself, and leaves the numbers as they are. Setting the
// pointers to null makes a second call do nothing.
extern "C" void FreeUglyString(UglyStringType* ugly) {
  for (char*& e : ugly->english) {
    std::free(e);
    e = nullptr;
  }
  std::free(ugly->errors);
  ugly->errors = nullptr;
}

// Returns 0 for a match, 1 for "<Invalid>" and -1 when nothing fits. The comparison is exact,
// including case, and index is written only on a match.
extern "C" int FindInTable(const WxTable* table, int tableLen, const char* data, uint8_t* index) {
  if (std::strcmp(data, kInvalid) == 0) return 1;
  for (int i = 0; i < tableLen; ++i) {
    if (std::strcmp(data, table[i].abrev) == 0) {
      *index = static_cast<uint8_t>(i);
      return 0;
    }
  }
  return -1;
}

// Stores one piece of text; place is its section within the word, from 0 for coverage to 4 for
// attributes. word and attNum index arrays without a check here, so the caller must keep both
// below 5.
extern "C" int UglyLookUp(UglyStringType* ugly, const char* data, uint8_t word, uint8_t place, uint8_t attNum) {
  switch (place) {
    case 0: return look_up_code(ugly, WxCover, length(WxCover), "WxCover", data, &ugly->cover[word]);
    case 1: return look_up_code(ugly, WxCode, length(WxCode), "WxCode", data, &ugly->wx[word]);
    case 2: return look_up_code(ugly, WxIntens, length(WxIntens), "WxIntens", data, &ugly->intens[word]);
    case 3: {
      uint8_t index = 0;
      int found = *data ? FindInTable(WxVisib, length(WxVisib), data, &index) : 0;
      if (found == 1) {
        ugly->f_valid = 0;
        return 0;
      }
      if (found < 0) {
        reallocSprintf(&ugly->errors, "Couldn't find '%s' in WxVisib Table ", data);
        return -2;
      }
      // Unlike the other sections, this stores the value from the table's second column and not
      // the row. "2SM" is kept as 64.
      ugly->vis[word] = static_cast<uint8_t>(std::atoi(WxVisib[index].name));
      // The first word sets the minimum unconditionally, since the 0 from InitUglyString could
      // never be undercut. A word without visibility counts as 255 and so does not lower it.
      if (word == 0 || ugly->vis[word] < ugly->minVis) ugly->minVis = ugly->vis[word];
      return 0;
    }
    case 4: {
      uint8_t index = 0;
      switch (FindInTable(WxAttrib, length(WxAttrib), data, &index)) {
        case 0:
          // A connector describes nothing by itself. Its slot stays 0, and f_or records that the
          // word's attributes are joined.
          if (WxAttrib[index].number == kConnector) {
            ugly->attrib[word][attNum] = 0;
            ugly->f_or[word] = 1;
          } else {
            ugly->attrib[word][attNum] = index;
          }
          return 0;
        case 1: ugly->f_valid = 0; return 0;
        default:
          reallocSprintf(&ugly->errors, "Couldn't find '%s' in WxAttrib Table ", data);
          return -2;
      }
    }
    default: return -1;
  }
}

// Derives the English text, wx_inten and HazCode from the codes of each word. A word reads as
// coverage, intensity, type and attributes, such as "Scattered Light Rain Showers with Small
// Hail".
extern "C" void Ugly2English(UglyStringType* ugly) {
  for (int w = 0; w < ugly->numValid && w < kWords; ++w) {
    std::string text;
    if (ugly->cover[w] != 0) text.append(WxCover[ugly->cover[w]].name).append(" ");
    if (ugly->intens[w] != 0) text.append(WxIntens[ugly->intens[w]].name).append(" ");
    text.append(WxCode[ugly->wx[w]].name);
    bool first = true;
    uint8_t numbers[kAttribs];
    for (int a = 0; a < kAttribs; ++a) {
      uint8_t row = ugly->attrib[w][a];
      // The number is stored before empty attributes are skipped, so all five entries are defined
      // when they are sorted.
      numbers[a] = WxAttrib[row].number;
      if (row == 0) continue;
      text.append(first ? " with " : ", ").append(WxAttrib[row].name);
      first = false;
    }
    // Frees the text of an earlier call, so the function can run again after the codes have
    // changed.
    std::free(ugly->english[w]);
    ugly->english[w] = c_strdup(text);
    // Each type takes five consecutive values, one per intensity, starting at 1 for smoke without
    // intensity: 1·5 + 0 - 4. Heavy rain gives 7·5 + 4 - 4 = 35. The largest possible value, 115,
    // fits in 8 bits.
    ugly->wx_inten[w] = ugly->wx[w] == 0
                            ? 0
                            : static_cast<uint8_t>(WxCode[ugly->wx[w]].number * 5 +
                                                   WxIntens[ugly->intens[w]].number - 4);
    // Sorting makes the code independent of the order in which attributes were written, and the
    // zeros in front vanish. Attributes 6 and 2 sort to 0, 0, 0, 2, 6 and give 26.
    std::sort(std::begin(numbers), std::end(numbers));
    int32_t code = 0;
    for (uint8_t n : numbers) code = code * 10 + n;
    ugly->HazCode[w] = code;
  }
}

// INT_DD and INT_D share the code below the base, INT_P takes the one above, and all other
// intensities take the base itself.
extern "C" int KOLP_WxTable2_StdInten(int base, int intens) {
  if (intens == INT_DD || intens == INT_D) return base - 1;
  if (intens == INT_P) return base + 1;
  return base;
}

// Version 1 of the simple code, with its own numbers. Intensity matters for fewer types than in
// version 2: mostly rain, freezing rain, ice pellets and snow when no listed second type changes
// the code.
extern "C" int KOLP_WxTable1(const UglyStringType* ugly) {
  Simple s = simple_of(ugly);
  bool sc = s.scattered;
  switch (s.first) {
    case WX_K: return 56;
    case WX_BD: return 58;
    case WX_BS: return 57;
    case WX_H: return 55;
    case WX_F: return 54;
    case WX_L: return s.second_is(WX_ZL) ? (sc ? 29 : 40) : (sc ? 1 : 9);
    case WX_R:
      if (s.second_is(WX_ZL)) return sc ? 30 : 40;
      if (s.second_is(WX_ZR)) return sc ? 34 : 44;
      if (s.second_is(WX_IP)) return sc ? 20 : 24;
      if (s.second_is(WX_S, WX_SW)) return sc ? 18 : 22;
      if (s.second_is(WX_T)) return sc ? 5 : 13;
      return sc ? s.abc(2, 4, 3) : s.abc(10, 12, 11);
    case WX_RW:
      if (s.second_is(WX_SW)) return sc ? 19 : 23;
      if (s.second_is(WX_T)) return sc ? 7 : 15;
      return sc ? 6 : 14;
    case WX_ZL: return s.second_is(WX_R) ? (sc ? 30 : 40) : (sc ? 29 : 39);
    case WX_ZR:
      if (s.second_is(WX_R)) return sc ? 34 : 44;
      if (s.second_is(WX_IP)) return sc ? 35 : 45;
      return sc ? s.abc(31, 33, 32) : s.abc(41, 43, 42);
    case WX_IP:
      if (s.second_is(WX_ZR)) return sc ? 35 : 45;
      if (s.second_is(WX_S)) return sc ? 21 : 25;
      if (s.second_is(WX_R)) return sc ? 20 : 24;
      return sc ? s.abc(26, 28, 27) : s.abc(36, 38, 37);
    case WX_S:
      if (s.second_is(WX_R, WX_RW)) return sc ? 18 : 22;
      if (s.second_is(WX_IP)) return sc ? 21 : 25;
      return sc ? s.abc(47, 49, 48) : s.abc(51, 53, 52);
    case WX_SW:
      if (s.second_is(WX_R)) return sc ? 18 : 22;
      if (s.second_is(WX_RW)) return sc ? 19 : 23;
      return sc ? 46 : 50;
    case WX_T:
      // This test precedes the second word, so INT_P thunderstorms give 17 whatever accompanies
      // them and whatever the coverage.
      if (s.intens == INT_P) return 17;
      if (s.second_is(WX_R)) return sc ? 5 : 13;
      if (s.second_is(WX_RW)) return sc ? 7 : 15;
      return sc ? 8 : 16;
    default: return 0;
  }
}

extern "C" int KOLP_WxTable2(const UglyStringType* ugly) { return table2(simple_of(ugly)); }

// Adds codes for seven types that version 2 turns into 0. They depend on the first word's type
// alone; everything else is passed on to the version 2 rules.
extern "C" int KOLP_WxTable3(const UglyStringType* ugly) {
  switch (ugly->wx[0]) {
    case WX_BN: return 126;
    case WX_ZF: return 123;
    case WX_IC: return 125;
    case WX_IF: return 124;
    case WX_VA: return 128;
    case WX_ZY: return 127;
    case WX_WP: return 129;
    default: return table2(simple_of(ugly));
  }
}

// Words are separated by '^', the sections of a word by ':' and its attributes by ','.
// "Sct:RW:-:<NoVis>:" yields cover 2, wx 8, intens 2 and vis 255. The structure is reset first, so
// texts from an earlier parse must already have been freed.
extern "C" int ParseUglyString(UglyStringType* ugly, const char* wxData, int simpleVer) {
  InitUglyString(ugly);
  std::string_view text(wxData);
  int word = 0, place = 0, attNum = 0;
  int result = 0;
  std::size_t start = 0;
  // Looks up the text from start up to the separator at end, then moves start past that separator.
  // place, word and attNum must still describe this piece, so the loop advances them only
  // afterwards.
  auto look_up = [&](std::size_t end) {
    std::string piece(text.substr(start, end - start));
    start = end + 1;
    // attNum would index past the word's five attribute slots, so a sixth attribute is refused
    // before the lookup. Empty attributes between commas count too.
    if (place == 4 && attNum >= kAttribs) {
      reallocSprintf(&ugly->errors, "Too Many Attributes? '%s'\n", wxData);
      return false;
    }
    if (UglyLookUp(ugly, piece.c_str(), static_cast<uint8_t>(word), static_cast<uint8_t>(place),
                   static_cast<uint8_t>(attNum)) != 0) {
      reallocSprintf(&ugly->errors, "'%s'\n", wxData);
      return false;
    }
    return true;
  };
  for (std::size_t i = 0;; ++i) {
    char c = i < text.size() ? text[i] : '\0';
    if (c == ':') {
      if (!look_up(i)) { result = -1; break; }
      // Nothing limits place here. A sixth section reaches UglyLookUp as place 5, which returns -1
      // and ends the parse.
      ++place;
      attNum = 0;
    } else if (c == '^') {
      if (!look_up(i)) { result = -1; break; }
      // The fifth word has been stored by now. Only a further '^' is an error, caught before word
      // could index past the arrays.
      if (word == kWords - 1) {
        reallocSprintf(&ugly->errors, "Too Many Words? '%s'\n", wxData);
        result = -1;
        break;
      }
      ++word;
      place = 0;
      attNum = 0;
    } else if (c == ',' && place == 4) {
      // A comma separates only within the attributes; in an earlier section it is part of the text
      // being looked up.
      if (!look_up(i)) { result = -1; break; }
      ++attNum;
    } else if (c == '\0') {
      // The end of the string closes the last piece. Sections left out at the end keep the values
      // from InitUglyString.
      if (!look_up(i)) result = -1;
      break;
    }
  }
  // This runs after a failure as well: the words reached so far, including the one that failed,
  // are counted and get texts and codes. A caller must check the result to tell a complete parse
  // from a partial one.
  ugly->numValid = static_cast<uint8_t>(word + 1);
  Ugly2English(ugly);
  // Any version other than 1 or 2 is treated as 3.
  if (simpleVer == 1)
    ugly->SimpleCode = KOLP_WxTable1(ugly);
  else if (simpleVer == 2)
    ugly->SimpleCode = KOLP_WxTable2(ugly);
  else
    ugly->SimpleCode = KOLP_WxTable3(ugly);
  return result;
}

extern "C" void PrintUglyString(const UglyStringType* ugly) {
  uio::printf_out("numValid %d\n", ugly->numValid);
  for (int w = 0; w < ugly->numValid && w < kWords; ++w) {
    const uint8_t* a = ugly->attrib[w];
    uio::printf_out("Wx=%d, Cov=%d, inten=%d, vis=%d, attrib=%d,%d,%d,%d,%d\n", ugly->wx[w], ugly->cover[w],
                    ugly->intens[w], ugly->vis[w], a[0], a[1], a[2], a[3], a[4]);
    // Visibility is kept in 32nds of a mile, so 48 prints as 1.5. The marker for no visibility
    // prints as 9999.
    double miles = ugly->vis[w] == kNoVisibility ? 9999 : ugly->vis[w] / 32.0;
    uio::print_out(volmar::platform::format_c_locale(
        "Wx=%s, Cov=%s, intens=%s, vis=%f, attrib=%s,%s,%s,%s,%s\n", WxCode[ugly->wx[w]].name,
        WxCover[ugly->cover[w]].name, WxIntens[ugly->intens[w]].name, miles, WxAttrib[a[0]].name,
        WxAttrib[a[1]].name, WxAttrib[a[2]].name, WxAttrib[a[3]].name, WxAttrib[a[4]].name));
  }
  uio::printf_out("\n");
}
