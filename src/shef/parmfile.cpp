// The SHEF parameter file: the section finder, the error limit and the code
// tables loaded from their sections on first use.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/os.hpp"
#include "platform/uio.hpp"
#include "shef/shef.hpp"

namespace volmar::shef {
namespace {

// Shared by shpabg and load_section. The line handlers get a view into this buffer, so they must
// copy what they keep and not start another read from the parameter unit.
std::string g_record;

// The file the tables came from, and a generation that changes with it.
platform::FileIdentity g_file;
// Raising this by one makes every Loaded flag stale at once. The tables themselves stay untouched
// until their next lookup reloads them.
std::int32_t g_generation = 0;

// A table's loaded flag: loaded in the current generation.
struct Loaded {
  // -1 cannot match, since g_generation starts at 0 and only counts up.
  std::int32_t generation = -1;
  bool operator()() const { return generation == g_generation; }
  void set() { generation = g_generation; }
  void clear() { generation = -1; }
};

// Indices only from A-Z, and 1-9 where a table allows digits (after the letters).
int letter_index(char c) { return is_upper(c) ? c - 'A' : -1; }
// 'A' gives 0, 'Z' 25, '1' 26 and '9' 34. '0', blank and lower case give -1, which callers must
// test before indexing.
int code35_index(char c) { return is_upper(c) ? c - 'A' : (c >= '1' && c <= '9') ? 26 + (c - '1') : -1; }

// Reports first, while the scan still has its position, then overwrites position and character.
// The lookups test the scan again after a load for this reason.
void stop_with(Scan& s, int num) {
  sherr('E', num, s);
  s.khpos = -1;
  s.khar = ':';
}

// Found includes a section with no lines. Missing means the whole file was read without meeting
// the marker; having no parameter unit counts as Failed, because shpabg then returns 99.
enum class Load { Found, Missing, Failed };

// Finds section `marker` and hands each of its lines to `line` (which
// returns false for a line its format cannot read). `found` runs as soon as
// the marker is found; `lines` counts the lines handed over.
template <class Found, class Line>
Load load_section(std::string_view marker, Found&& found, Line&& line, int* lines = nullptr) {
  const std::int32_t unit = get_unit(Stream::Parm);
  const std::int32_t where = shpabg(unit, marker);
  if (where < 0) return Load::Missing;
  if (where != 0) return Load::Failed;
  // Runs before any line is read, so a section that fails halfway still counts as loaded: the
  // entries read so far stay, and the error is not repeated at each lookup. A failure before this
  // point leaves the flag cleared and the next lookup tries again.
  found();
  for (int n = 0;; ++n) {
    // Set before the read, so the line that ends the section is not counted: two data lines
    // followed by "*3" leave 2.
    if (lines) *lines = n;
    const int status = uio::read_record_text(unit, g_record, uio::kAll);
    if (status == uio::kEnd) return Load::Found;
    if (status != uio::kOk) return Load::Failed;
    // Any line with '*' in column one ends the section, whatever marker it is.
    if (!g_record.empty() && g_record[0] == '*') return Load::Found;
    if (!line(std::string_view(g_record))) return Load::Failed;
  }
}

// Reads the codes and a number of one line with its format.
template <class T>
bool read_line(std::string_view rec, std::string_view fmt, char& c1, char& c2, T& value) {
  // Blank is a code that none of the index functions accepts, so a column left unfilled cannot
  // select an entry.
  c1 = c2 = ' ';
  return uio::read_from(rec, fmt, {uio::Ref(std::span<char>(&c1, 1)), uio::Ref(std::span<char>(&c2, 1)),
                                   uio::Ref(value)}) == uio::kOk;
}

// ---- error limit ----
std::int32_t g_limit = 500;
Loaded g_limit_loaded;

// ---- code tables ----
std::array<double, 26 * 26> g_factors;
Loaded g_factors_loaded;
std::array<std::int32_t, 26> g_durations;
Loaded g_durations_loaded;
std::array<std::int32_t, 35 * 35> g_type_source;
Loaded g_type_source_loaded;
std::array<std::int32_t, 26> g_extrema;
Loaded g_extrema_loaded;
// Unlisted codes hold -8.1e9; shprob tests against -8.0e9, so the check does not depend on exact
// float equality.
std::array<float, 35> g_probabilities;
Loaded g_probabilities_loaded;
struct SendEntry {
  ParCode code;
  std::int32_t flag;
};
constexpr int kMaxSendCodes = 50;
// Holds positions in g_send counted from 1, or -9 for an element without an entry, so a lookup
// tests for > 0 and subtracts 1.
std::array<std::int32_t, 26 * 26> g_send_index;
std::array<SendEntry, kMaxSendCodes> g_send;
int g_send_count = 0;
Loaded g_send_loaded;
std::array<char, 26> g_qualifiers;
Loaded g_qualifiers_loaded;

// Row by first letter, column by second: "HG" gives 7 * 26 + 6 = 188. The result is -1 if either
// character is not a capital letter.
int element_index(const ParCode& p) {
  const int a = letter_index(p[0]), b = letter_index(p[1]);
  return a < 0 || b < 0 ? -1 : a * 26 + b;
}

void load_factors(Scan& s) {
  // -9 marks a pair the section does not list; shfact rejects it because it lies below -1.5.
  g_factors.fill(-9.0);
  const Load r = load_section("*1", [] { g_factors_loaded.set(); }, [](std::string_view rec) {
    char a, b;
    double f = 0;
    if (!read_line(rec, "(A1,A1,1X,G20.0)", a, b, f)) return false;
    // A line whose codes are not letters is skipped without an error; only a line the format
    // cannot read fails the load.
    if (letter_index(a) >= 0 && letter_index(b) >= 0) g_factors[letter_index(a) * 26 + letter_index(b)] = f;
    return true;
  });
  if (r == Load::Missing) stop_with(s, 71);
  if (r == Load::Failed) stop_with(s, 77);
}

void load_durations(Scan& s) {
  // shdura compares with exactly -9, so that value in the file reads as "not listed", while other
  // negative codes are passed on.
  g_durations.fill(-9);
  const Load r = load_section("*2", [] { g_durations_loaded.set(); }, [](std::string_view rec) {
    char a, b;
    std::int32_t code = 0;
    if (!read_line(rec, "(A1,A1,1X,I5)", a, b, code)) return false;
    if (letter_index(a) >= 0) g_durations[letter_index(a)] = code;
    return true;
  });
  if (r == Load::Missing) stop_with(s, 73);
  if (r == Load::Failed) stop_with(s, 77);
}

// An optional section: missing, a warning and the default; empty, the default.
template <class Reset, class Line, class Default>
void load_optional(Scan& s, std::string_view marker, Loaded& loaded, int missing_msg, Reset&& reset, Line&& line,
                   Default&& fallback) {
  // Clears the table before anything is read, so a reload or a failed read leaves no entries from
  // the earlier file.
  reset();
  int lines = 0;
  const Load r = load_section(marker, [&] { loaded.set(); }, line, &lines);
  if (r == Load::Failed) {
    stop_with(s, 77);
    return;
  }
  if (r == Load::Missing) {
    // load_section did not reach its found step here. Without setting the flag now, each later
    // lookup would search the file and warn again.
    loaded.set();
    sherr('W', missing_msg, s);
  }
  // A section that has lines, even ones whose codes were all skipped, does not get the default.
  if (r == Load::Missing || lines == 0) fallback();
}

void load_type_source(Scan& s) {
  load_optional(
      s, "*3", g_type_source_loaded, 74, [] { g_type_source.fill(-9); },
      [](std::string_view rec) {
        char t, src;
        std::int32_t v = 0;
        if (!read_line(rec, "(A1,A1,1X,I2)", t, src, v)) return false;
        // Type selects the row and source the column: 'R' and 'Z' give 17 * 35 + 25 = 620, the one
        // pair the default allows.
        if (code35_index(t) >= 0 && code35_index(src) >= 0) g_type_source[code35_index(t) * 35 + code35_index(src)] = v;
        return true;
      },
      [] { g_type_source[code35_index('R') * 35 + code35_index('Z')] = 1; });
}

void load_extrema(Scan& s) {
  load_optional(
      s, "*4", g_extrema_loaded, 75, [] { g_extrema.fill(-9); },
      [](std::string_view rec) {
        char e, b;
        std::int32_t v = 0;
        if (!read_line(rec, "(A1,A1,1X,I2)", e, b, v)) return false;
        if (letter_index(e) >= 0) g_extrema[letter_index(e)] = v;
        return true;
      },
      [] { g_extrema[letter_index('Z')] = 1; });
}

void load_probabilities(Scan& s) {
  load_optional(
      s, "*5", g_probabilities_loaded, 76, [] { g_probabilities.fill(-8.1e9f); },
      [](std::string_view rec) {
        char p, b;
        double v = 0;
        if (!read_line(rec, "(A1,A1,G20.0)", p, b, v)) return false;
        if (code35_index(p) >= 0) g_probabilities[code35_index(p)] = static_cast<float>(v);
        return true;
      },
      [] { g_probabilities[code35_index('Z')] = -1.0f; });
}

void load_send_codes(Scan& s) {
  load_optional(
      s, "*6", g_send_loaded, 72,
      [] {
        g_send_index.fill(-9);
        g_send_count = 0;
      },
      [](std::string_view rec) {
        char a = ' ', b = ' ';
        ParCode code;
        code.fill(' ');
        std::int32_t flag = 0;
        if (uio::read_from(rec, "(A1,A1,1X,A8,I2)",
                           {uio::Ref(std::span<char>(&a, 1)), uio::Ref(std::span<char>(&b, 1)),
                            uio::Ref(std::span<char>(code)), uio::Ref(flag)}) != uio::kOk)
          return false;
        // Stored only up to 50 entries; a later entry of a code replaces the earlier one.
        if (letter_index(a) >= 0 && letter_index(b) >= 0 && g_send_count < kMaxSendCodes) {
          g_send[static_cast<std::size_t>(g_send_count)] = {code, flag};
          // The count is raised after storing, so the entry in g_send[0] is indexed as 1. A
          // repeated code takes a new slot and its old slot still counts towards the 50.
          g_send_index[letter_index(a) * 26 + letter_index(b)] = ++g_send_count;
        }
        return true;
      },
      [] {});
}

void load_qualifiers(Scan& s) {
  load_optional(
      s, "*7", g_qualifiers_loaded, 88, [] { g_qualifiers.fill('Z'); },
      [](std::string_view rec) {
        const char q = rec.empty() ? ' ' : rec[0];
        // 'Z' marks a free slot, so it cannot be stored as a qualifier. With duplicates dropped,
        // at most 25 letters fill the 26 slots and a closing 'Z' remains for shqual to stop at.
        if (q < 'A' || q > 'Y') return true;
        for (char& slot : g_qualifiers) {
          if (slot == q) return true;
          if (slot == 'Z') {
            slot = q;
            return true;
          }
        }
        return true;
      },
      [] {});
}

// How many code-table loads there have been (one more for each).
std::int32_t g_table_loads = 0;

// Loads a table on INITIALIZE or when it is not loaded in this generation.
template <class F>
void ensure(TableCmd cmd, Loaded& loaded, Scan& s, F&& load) {
  if (cmd == TableCmd::Initialize || !loaded()) {
    ++g_table_loads;
    // Cleared before loading, so on INITIALIZE a load that fails before finding its section does
    // not keep the old flag.
    loaded.clear();
    load(s);
  }
}

}  // namespace

// Returns 0 with the unit standing just after the marker line, -1 at end of file, 99 without a
// unit, or the read status. It rewinds each time, so sections may come in any order. The marker
// needs at least two characters, and only the first two columns are compared.
std::int32_t shpabg(std::int32_t lunp, std::string_view marker) {
  if (lunp < 0) return 99;
  if (int status = uio::rewind(lunp, uio::kAll); status != uio::kOk) return status;
  for (;;) {
    const int status = uio::read_record_text(lunp, g_record, uio::kAll);
    if (status == uio::kEnd) return -1;
    if (status != uio::kOk) return status;
    const char c1 = g_record.size() > 0 ? g_record[0] : ' ';
    const char c2 = g_record.size() > 1 ? g_record[1] : ' ';
    if (c1 == marker[0] && c2 == marker[1]) return 0;
  }
}

void check_parameter_file() {
  platform::FileIdentity now;
  uio::UnitInfo info;
  const std::int32_t unit = get_unit(Stream::Parm);
  if (unit >= 0 && uio::inquire(unit, info) == uio::kOk && info.opened && !info.name.empty())
    now = platform::file_identity(info.name);
  // A change in any one of these counts as a new file, so rewriting the same file in place is
  // noticed by its time or size. With no named open unit, the default identity is compared
  // instead.
  const bool same = now.kind == g_file.kind && now.device == g_file.device && now.inode == g_file.inode &&
                    now.size == g_file.size && now.mtime_ns == g_file.mtime_ns;
  if (!same) {
    g_file = now;
    ++g_generation;
  }
}

std::int32_t parameter_file_generation() { return g_generation; }
std::int32_t table_load_count() { return g_table_loads; }
bool qualifier_table_loaded() { return g_qualifiers_loaded(); }

void shmaxe(TableCmd cmd, Scan& s, std::int32_t& nofer) {
  if (cmd == TableCmd::Initialize || !g_limit_loaded()) {
    // Set before the read, so a bad limit line is reported once per generation and the limit then
    // stays 500.
    g_limit_loaded.set();
    g_limit = 500;
    // No parameter unit, or no "**" section: the limit stays 500, silently.
    const std::int32_t unit = get_unit(Stream::Parm);
    const std::int32_t found = unit < 0 ? 99 : shpabg(unit, "**");
    if (found > 0 && found != 99) {
      stop_with(s, 77);
    } else if (found == 0) {
      std::int32_t limit = 0;
      if (uio::read(unit, "(I4)", {limit}, uio::kAll) != uio::kOk)
        stop_with(s, 77);
      else
        g_limit = limit;
    }
  }
  nofer = g_limit;
}

void shfact(TableCmd cmd, Scan& s, const ParCode& parcod, double& factor) {
  // Stays 1.0 on the early returns, but an unlisted element leaves its table value, such as -9, in
  // place along with error 62.
  factor = 1.0;
  if (!usable(s)) return;
  ensure(cmd, g_factors_loaded, s, load_factors);
  if (!usable(s)) return;
  const int i = element_index(parcod);
  if (i < 0) {
    sherr('E', 29, s);
    return;
  }
  factor = g_factors[static_cast<std::size_t>(i)];
  // From -1.5 up to 0 the factor asks for Celsius to Fahrenheit.
  if (factor < -1.5) sherr('E', 62, s);
}

void shdura(TableCmd cmd, Scan& s, const ParCode& parcod, std::int32_t isend, std::int32_t& icodd) {
  icodd = 0;
  if (!usable(s)) return;
  // A 'Z' duration is looked up only when it came from a send code, which shsend signals with a
  // positive isend; otherwise it means code 0 and needs no table.
  if (parcod[2] == 'Z' && isend <= 0) return;
  ensure(cmd, g_durations_loaded, s, load_durations);
  if (!usable(s)) return;
  const int i = letter_index(parcod[2]);
  if (i < 0 || g_durations[static_cast<std::size_t>(i)] == -9) {
    sherr('E', 60, s);
    return;
  }
  icodd = g_durations[static_cast<std::size_t>(i)];
}

void shtscd(TableCmd cmd, Scan& s, const ParCode& parcod) {
  if (!usable(s)) return;
  ensure(cmd, g_type_source_loaded, s, load_type_source);
  if (!usable(s)) return;
  const int t = code35_index(parcod[3]), src = code35_index(parcod[4]);
  // Zero and above allow the pair; an unlisted -9 or a negative value in the file forbids it.
  if (t < 0 || src < 0 || g_type_source[static_cast<std::size_t>(t * 35 + src)] < 0) sherr('E', 34, s);
}

void shexcd(TableCmd cmd, Scan& s, const ParCode& parcod) {
  if (!usable(s)) return;
  ensure(cmd, g_extrema_loaded, s, load_extrema);
  if (!usable(s)) return;
  const int e = letter_index(parcod[5]);
  if (e < 0 || g_extrema[static_cast<std::size_t>(e)] < 0) sherr('E', 61, s);
}

void shprob(TableCmd cmd, Scan& s, const ParCode& parcod, float& codp) {
  codp = -1.0f;
  if (!usable(s)) return;
  ensure(cmd, g_probabilities_loaded, s, load_probabilities);
  // The blank test follows the load, so INITIALIZE takes effect even for a code without a
  // probability letter; codp then stays -1.
  if (!usable(s) || parcod[6] == ' ') return;
  const int p = code35_index(parcod[6]);
  if (p < 0 || g_probabilities[static_cast<std::size_t>(p)] <= -8.0e9f) {
    sherr('E', 63, s);
    return;
  }
  codp = g_probabilities[static_cast<std::size_t>(p)];
}

void shsend(TableCmd cmd, Scan& s, ParCode& parcod, std::int32_t& isend, std::int32_t& nflag) {
  nflag = 0;
  isend = -9;
  if (!usable(s)) return;
  ensure(cmd, g_send_loaded, s, load_send_codes);
  if (!usable(s)) return;
  const int i = element_index(parcod);
  if (i < 0) {
    sherr('E', 29, s);
    return;
  }
  if (const std::int32_t entry = g_send_index[static_cast<std::size_t>(i)]; entry > 0) {
    const SendEntry& e = g_send[static_cast<std::size_t>(entry - 1)];
    // A blank third character means only the element was given, so the whole code is replaced by
    // the entry. A longer code is refused with error 30 if its element's entry fills the fourth
    // character.
    if (parcod[2] == ' ') {
      parcod = e.code;
      nflag = e.flag;
      isend = entry;
    } else if (e.code[3] != ' ') {
      sherr('E', 30, s);
      return;
    }
  }
  if (!usable(s)) return;
  // Fills what is still blank, also in a code taken from an entry: "HG" without an entry becomes
  // "HGIRZZ".
  if (parcod[2] == ' ') parcod[2] = 'I';
  if (parcod[3] == ' ') parcod[3] = 'R';
  if (parcod[4] == ' ') parcod[4] = 'Z';
  if (parcod[5] == ' ') parcod[5] = 'Z';
  // Type 'Z' is accepted only with source 'Z' and then turned into 'R'.
  if (parcod[3] == 'Z') {
    if (parcod[4] != 'Z') {
      sherr('E', 29, s);
      return;
    }
    parcod[3] = 'R';
  }
}

void shqual(TableCmd cmd, Scan& s, char& kwal) {
  kwal = ' ';
  if (!live(s)) return;
  ensure(cmd, g_qualifiers_loaded, s, load_qualifiers);
  // Also covers a failed load: stop_with leaves position -1 and ':', so the result stays blank.
  if (s.khpos < 4 || !is_upper(s.khar)) return;
  // Accepted before the search, since in the table 'Z' only marks the end of the list.
  if (s.khar == 'Z') {
    kwal = 'Z';
    return;
  }
  for (const char q : g_qualifiers) {
    if (q == 'Z') break;
    if (q == s.khar) {
      kwal = q;
      return;
    }
  }
  // Reported while the scan still stands at the unknown letter. The '-' lets the caller tell a
  // rejected qualifier from an absent one, which is blank.
  sherr('A', 21, s);
  sh2nxd(s);
  kwal = '-';
}

}  // namespace volmar::shef
