// SHEF message decoding: the main loop over the input, the message start with
// its revision and continuation, and the drivers of .A, .B and .E messages.
// Every value found goes to the output writer.
#include <array>
#include <cstdint>

#include "shef/shef.hpp"
#include "volmar/shef.h"

namespace volmar::shef {
namespace {

constexpr int kMaxFields = 200;
using Id8 = std::array<char, 8>;
constexpr Id8 kBlankId = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

void abandon_with(Scan& s, int num) { sherr('E', num, s); }
void skip_line(Scan& s) {
  s.khar = ':';
  s.khpos = kLineEnd;
}

struct Outcome {
  bool stopped = false, write_failed = false;
} g_outcome;

// Per-driver state, kept across continuation lines.
struct MessageA {
  Id8 id = kBlankId;
} g_a;
struct MessageB {
  Id8 group = kBlankId;
  int mrec = 0;
} g_b;
struct MessageE {
  Id8 id = kBlankId;
  std::int32_t iunit = -9999, intval = 0, itmser = 0;
  Date6 series{};
  char lchar = ' ';
  std::int32_t lnull = 0;
} g_e;

// The registers every new message starts from.
void reset_message_registers() {
  Date6 d{};
  Offsets7 m{};
  char q = ' ';
  std::int32_t v = 0;
  ParCode p{};
  shsavk('I', 0, d);
  shsavm('I', 0, m);
  shsavq('I', 0, q);
  shsavd('I', 0, v);
  shsavi('I', 0, v);
  shsavp('I', 0, p);
}
void reset_code() {
  ParCode p{};
  shsavp('I', 0, p);
}
bool code_blank() {
  ParCode p{};
  shsavp('G', 0, p);
  for (const char c : p)
    if (c != ' ') return false;
  return true;
}

// Writes one value: both dates have hour 24 moved to the next day first.
void write_value(const Id8& id, const Date6& obs, const Date6& creation, double value, char qualifier,
                 std::int32_t irev, const Id8& group, std::int32_t itime, std::int32_t idur, float codp, FixedText quo,
                 Scan& s) {
  DecodedValue v;
  v.id = id;
  v.obs = obs;
  v.creation = creation;
  shhrfx(v.obs[kYear], v.obs[kMonth], v.obs[kDay], v.obs[kHour]);
  shhrfx(v.creation[kYear], v.creation[kMonth], v.creation[kDay], v.creation[kHour]);
  shsavp('G', 0, v.parcod);
  v.idur = idur;
  v.codp = codp;
  v.value = value;
  v.qualifier = qualifier;
  v.irev = irev;
  v.group = group;
  v.itime = itime;
  v.quo = std::string_view(quo.data(), quo.size());
  if (shout(v) != 0) {
    g_outcome.write_failed = true;
    sherr('E', 70, s);
  }
}
// Whether this run's output writes nothing (no output unit), asked of the
// writer at the run's first value, when shout would first look; -1 not yet.
int g_discards = -1;

// With no output unit nothing is written: the record is not built.
[[gnu::always_inline]] inline void emit(const Id8& id, const Date6& obs, const Date6& creation, double value,
                                        char qualifier, std::int32_t irev, const Id8& group, std::int32_t itime,
                                        std::int32_t idur, float codp, FixedText quo, Scan& s) {
  if (g_discards < 0) g_discards = shout_discards() ? 1 : 0;
  if (g_discards == 0) write_value(id, obs, creation, value, qualifier, irev, group, itime, idur, codp, quo, s);
}

// Null-field bookkeeping of a "/" in a .B body line or a .E message: a
// second "/" with only blanks since the last one marks a null field.
bool slash_makes_null(char& lchar) {
  const bool null = lchar == '/';
  lchar = '/';
  return null;
}

// A run of D-code fields and "/" fields. `body` gives the .B body dispatch
// with its override flags; `series` the .E reader with DI and the series
// restart. For the body and .E, a null field stops the run (lnull 1).
void dcode_run(Scan& s, std::array<std::int32_t, 6>* flags, MessageE* series, char* lchar, std::int32_t* lnull) {
  sh2bla(s);
  while (live(s)) {
    if (s.khar == '/') {
      shgetk(s);
      if (lchar && slash_makes_null(*lchar)) {
        *lnull = 1;
        return;
      }
      sh2bla(s);
      continue;
    }
    if (s.khar != 'D') return;
    shgetk(s);
    if (lchar) *lchar = ' ';
    if (series) {
      series->itmser = 0;  // the next value starts a new series from the explicit date
      if (live(s) && s.khar == 'I')
        sh3dt7(s, series->iunit, series->intval);
      else
        sh2tya(s);
    } else if (flags) {
      sh2tyd(s, *flags);
    } else {
      sh2tya(s);
    }
    if (!live(s)) return;
    if (s.khar == 'D') {
      sherr('W', 55, s);
    } else if (s.khar == ' ') {
      sh2bla(s);
      if (live(s) && s.khar != 'D' && s.khar != '/') {
        sherr('W', 57, s);
        return;
      }
    } else if (s.khar != '/') {
      abandon_with(s, 56);
      return;
    }
  }
}

// ---- message start ----
void shfmt1(Scan& s, char& formt, char& lformt) {
  lformt = formt;
  formt = ' ';
  while (formt == ' ') {
    sh2beg(s);
    if (s.khpos == kEndOfInput || s.khpos < 0) {
      formt = '-';
      return;
    }
    if (s.khar != '.') {
      skip_line(s);
      continue;
    }
    if (s.khpos != line_begin()) {
      abandon_with(s, 6);
      continue;
    }
    shgetk(s);
    const char type = live(s) ? s.khar : ' ';
    if (type != 'A' && type != 'B' && type != 'E') {
      abandon_with(s, 7);
      continue;
    }
    shgetk(s);
    if (type == 'E' && live(s) && s.khar == 'N') {
      shgetk(s);
      if (live(s) && s.khar == 'D') {
        shgetk(s);
        if (!live(s) || s.khar == ' ') {
          if (lformt == 'B')
            lformt = ' ';  // closes the open .B message
          else
            sherr('W', 68, s);
          skip_line(s);
          continue;
        }
      }
      abandon_with(s, 8);
      continue;
    }
    formt = type;
  }
}

void shfmt2(Scan& s, char& formt, char lformt, std::int32_t lpos, std::int32_t& irev, std::int32_t& icont) {
  if (formt == ' ' || formt == '-') return;
  const std::int32_t was_revised = irev;
  irev = 0;
  icont = 0;
  if (live(s) && s.khar == 'R') {
    irev = 1;
    shgetk(s);
  }
  for (int n = 0; n < 2 && live(s) && is_digit(s.khar); ++n) {
    icont = 1;
    shgetk(s);
  }
  if (icont == 1 && live(s)) {
    int refusal = 0;
    if (lpos <= kAbandoned)
      refusal = 11;
    else if (lformt != formt)
      refusal = 9;
    else if (irev == 1 && was_revised == 0)
      refusal = 10;
    if (refusal) {
      abandon_with(s, refusal);
      formt = ' ';
      return;
    }
    if (was_revised == 1) irev = 1;
  }
  if (!live(s)) {
    sherr('W', 67, s);
  } else if (s.khar != ' ') {
    abandon_with(s, 8);
  } else {
    sh2bla(s);
    if (!live(s)) sherr('W', 67, s);
  }
}

// ---- .A ----
void shdeca(Scan& s, std::int32_t irev, std::int32_t icont, FixedText quo) {
  if (icont == 0) {
    reset_message_registers();
    shpos(s, g_a.id);
  }
  while (live(s)) {
    dcode_run(s, nullptr, nullptr, nullptr, nullptr);
    reset_code();
    shpcod(s);
    float codp = -1.0f;
    shpdec(s, codp);
    if (code_blank()) {
      abandon_with(s, 3);
      break;
    }
    if (s.khpos <= kAbandoned) break;
    double value = 0;
    std::int32_t ndig = 0, ndec = 0;
    if (live(s) && s.khar == '/') {
      while (live(s) && (s.khar == '/' || s.khar == ' ')) shgetk(s);
      shdble(s, value, ndig, ndec);
      if (ndig > 0) sherr('W', 87, s);
      else if (ndig == 0) sherr('A', 37, s);
    } else if (live(s)) {
      shdble(s, value, ndig, ndec);
      if (ndig == 0) {
        sherr('A', 37, s);
        sh2fnd(s, '/');
      }
    } else {
      sherr('A', 37, s);
    }
    if (ndig > 0) {
      char kwal = ' ';
      sh3dt4(s, kwal);
      if (kwal == '-') {
        sh2fnd(s, '/');
      } else if (live(s) && s.khar == ',') {
        sherr('A', 65, s);
        sh2fnd(s, '/');
      } else {
        sh3dec(s, value, ndec);
        Date6 k{};
        sh3adk(s, k);
        std::int32_t idur = 0;
        sh3add(s, idur);
        sh3adt(s, value);
        shquot(s, quo);
        Date6 n{};
        shoza1(s, n);
        shsavq('G', 0, kwal);
        if (usable(s)) emit(g_a.id, n, k, value, kwal, irev, kBlankId, 0, idur, codp, quo, s);
      }
    }
    while (live(s) && (s.khar == ' ' || s.khar == '/')) shgetk(s);
  }
}

// ---- .B body ----
void shdotb(Scan& s, int mrec, std::int32_t irev, const Id8& jkhid, FixedText quo) {
  while (s.khpos > kEndOfInput && s.khar != '.') {
    while (live(s)) {
      Id8 id;
      std::int32_t n = 0;
      sh2st2(s, n, id);
      if (n < 0) {
        abandon_with(s, 13);
        break;
      }
      if (n < 3) {
        abandon_with(s, 47);
        break;
      }
      if (sh2bla(s) == 0 && live(s) && s.khar != '/') {
        abandon_with(s, 14);
        break;
      }
      std::array<std::int32_t, 6> jc{};
      int i = 0;
      char lchar = ' ';
      while (live(s) && i < mrec && s.khar != ',') {
        ++i;
        {
          ParCode p{};
          std::int32_t a = 0, sv = 0, nf = 0, j = 0;
          shsavp('R', i, p);
          shsava('R', i, a);
          shsavs('R', i, sv);
          shsavn('R', i, nf);
          shsavj('R', i, j);
        }
        float codp = -1.0f;
        {
          ParCode p{};
          shsavp('G', 0, p);
          shprob(TableCmd::GetValue, s, p, codp);
        }
        {
          Date6 l{}, k{};
          char q = ' ';
          std::int32_t d = 0, iv = 0;
          Offsets7 m{};
          if (!jc[0]) shsavl('R', i, l);
          if (!jc[1]) shsavk('R', i, k);
          if (!jc[2]) shsavq('R', i, q);
          if (!jc[3]) shsavd('R', i, d);
          if (!jc[4]) shsavi('R', i, iv);
          if (!jc[5]) shsavm('R', i, m);
        }
        std::int32_t lnull = 0;
        dcode_run(s, &jc, nullptr, &lchar, &lnull);
        if (s.khpos == kLineEnd && !lnull) {
          --i;  // the line ended after a "/": no field there
          break;
        }
        Date6 k{};
        sh3adk(s, k);
        std::int32_t idur = 0;
        sh3add(s, idur);
        double value = 0;
        std::int32_t ndig = 0, ndec = 0;
        char kwal = ' ';
        if (!lnull) {
          shdble(s, value, ndig, ndec);
          if (ndig > 0) {
            lchar = ' ';
            sh3dt4(s, kwal);
            shquot(s, quo);
            if (kwal == '-') {
              ndig = 0;
            } else {
              sh3dec(s, value, ndec);
              sh3adt(s, value);
              if (live(s) && (s.khar == '"' || s.khar == '\'')) shquot(s, quo);
              sh3dlm(s, ndig);
            }
          } else if (live(s)) {
            if (s.khar == '"' || s.khar == '\'') {
              sherr('A', 86, s);
              shquot(s, quo);
            } else if (s.khar != '/' && s.khar != ',') {
              sherr('A', 78, s);
              sh2nxd(s);
              if (live(s) && (s.khar == '"' || s.khar == '\'')) shquot(s, quo);
            }
          }
        }
        if (ndig > 0) {
          Date6 obs{};
          shoza1(s, obs);
          if (usable(s)) {
            shsavq('G', 0, kwal);
            emit(id, obs, k, value, kwal, irev, jkhid, 0, idur, codp, quo, s);
          }
        }
      }
      if (i >= mrec && live(s)) {
        while (live(s) && (s.khar == '/' || s.khar == ' ')) shgetk(s);
        if (live(s) && s.khar != ',') abandon_with(s, 41);
      }
      if (usable(s) && i < mrec && !(i == mrec - 1 && lchar == '/')) sherr('W', 42, s);
      while (live(s) && (s.khar == ',' || s.khar == ' ')) shgetk(s);
    }
    sh2beg(s);
  }
}

// ---- .B header ----
void shdecb(Scan& s, std::int32_t irev, std::int32_t icont, FixedText quo, char& formt) {
  if (icont == 0) {
    reset_message_registers();
    g_b.mrec = 0;
    shpos(s, g_b.group);
  }
  while (live(s)) {
    dcode_run(s, nullptr, nullptr, nullptr, nullptr);
    shpcod(s);
    float codp = -1.0f;
    shpdec(s, codp);
    if (code_blank()) {
      if (live(s)) abandon_with(s, 50);
      break;
    }
    if (s.khpos <= kAbandoned) break;
    if (g_b.mrec < kMaxFields) {
      const int slot = ++g_b.mrec;
      ParCode p{};
      Date6 l{}, k{};
      Offsets7 m{};
      std::int32_t a = 0, sv = 0, n = 0, j = 0, d = 0, i = 0;
      char q = ' ';
      shsavp('S', slot, p);
      shsavl('S', slot, l);
      shsavk('S', slot, k);
      shsavm('S', slot, m);
      shsava('S', slot, a);
      shsavs('S', slot, sv);
      shsavn('S', slot, n);
      shsavj('S', slot, j);
      shsavd('S', slot, d);
      shsavi('S', slot, i);
      shsavq('S', slot, q);
    } else {
      abandon_with(s, 40);
      break;
    }
    reset_code();
    if (live(s) && s.khar == '/')
      shgetk(s);
    else if (live(s))
      abandon_with(s, 33);
  }
  if (s.khpos <= kAbandoned) return;
  sh2beg(s);
  if (s.khpos <= kEndOfInput) {
    sherr('W', 46, s);
    return;
  }
  if (g_b.mrec == 0 || s.khar == '.') {
    if (g_b.mrec == 0 && s.khar != '.') sherr('W', 82, s);
    return;
  }
  shdotb(s, g_b.mrec, irev, g_b.group, quo);
  if (s.khpos <= kEndOfInput) {
    if (s.khpos == kEndOfInput) sherr('W', 46, s);
    return;
  }
  // A "." line ends the body.
  const ScanMark dot = mark_scan(s);
  shgetk(s);
  Id8 word;
  std::int32_t n = 0;
  sh2st2(s, n, word);
  if (n == 3 && word[0] == 'E' && word[1] == 'N' && word[2] == 'D') {
    skip_line(s);
    formt = ' ';
  } else if (n >= 2 && word[0] == 'B') {
    abandon_with(s, 46);
  } else {
    sherr('W', 46, s);
    restore_scan(s, dot);  // the line starts a new message
  }
}

// ---- .E ----
std::int32_t messages_so_far() {
  std::int32_t nwar = 0, nerr = 0;
  sherrk('N', 0, nwar, nerr);
  return nwar + nerr;
}

// What the next value of a .E series shares with the last one while only a
// "/" and a plain number come between them: no D-code or parameter code can
// change a register there. Kept from a value that met no message, so the
// value after it would meet none either in what is kept.
struct SeriesShare {
  bool valid = false;
  float codp = -1.0f;
  Date6 creation{};
  std::int32_t idur = 0;
  char kwal = ' ';        // the qualifier in force
  bool hundredths = false;  // a whole number is taken in hundredths of an inch (message 58)
  bool quote_blank = false;
  bool qualifiers_loaded = false;  // the qualifier table asks nothing more of a "/"
} g_share;

// Keeps the share after a value, only when no unit conversion applies (the
// factor would need its own table lookup).
void keep_share(float codp, const Date6& creation, std::int32_t idur, bool quote_blank) {
  std::int32_t units = 1;
  shsavd('G', 0, units);
  if (units == 0) return;
  ParCode p{};
  shsavp('G', 0, p);
  g_share.codp = codp;
  g_share.creation = creation;
  g_share.idur = idur;
  shsavq('G', 0, g_share.kwal);
  g_share.hundredths = units == 1 && p[0] == 'P' && (p[1] == 'P' || p[1] == 'C');
  g_share.quote_blank = quote_blank;
  g_share.qualifiers_loaded = qualifier_table_loaded();
  g_share.valid = true;
}

// "/" and a plain number after a value, with the share of the last value:
// the same steps as the general loop gives them, without the lookups.
bool shared_value(Scan& s, std::int32_t irev, FixedText quo) {
  SlashNumber num;
  if (g_e.lchar != ' ' || !peek_slash_number(s, num)) return false;
  if (g_share.hundredths && num.ndec == 0 && num.value > 0) return false;
  if (num.after.khar == '/' && !g_share.qualifiers_loaded) return false;
  s = num.after;
  if (!g_share.quote_blank) {
    quo.fill(' ');
    g_share.quote_blank = true;
  }
  shoze1(s, g_e.iunit, g_e.intval, g_e.itmser, g_e.series);
  Date6 obs{};
  shoze2(s, g_e.iunit, g_e.series, obs);
  if (usable(s))
    emit(g_e.id, obs, g_share.creation, num.value, g_share.kwal, irev, kBlankId, g_e.itmser, g_share.idur,
         g_share.codp, quo, s);
  return true;
}

void shdece(Scan& s, std::int32_t irev, std::int32_t icont, FixedText quo) {
  g_share.valid = false;
  if (icont == 0) {
    reset_message_registers();
    g_e.iunit = -9999;
    g_e.itmser = 0;
    g_e.lchar = ' ';
    g_e.lnull = 0;
    shpos(s, g_e.id);
  }
  while (live(s)) {
    g_e.lnull = 0;
    if (g_share.valid && shared_value(s, irev, quo)) continue;
    g_share.valid = false;
    dcode_run(s, nullptr, &g_e, &g_e.lchar, &g_e.lnull);
    if (s.khpos <= kAbandoned) break;
    // Nothing below changes the parameter code before the value is written.
    const bool no_code = code_blank();
    if (!g_e.lnull && no_code) {
      if (!live(s)) break;
      shpcod(s);
      float codp = -1.0f;
      shpdec(s, codp);
      g_e.lchar = ' ';
      continue;
    }
    if (!live(s) && !g_e.lnull) break;
    const std::int32_t messages = messages_so_far();
    float codp = -1.0f;
    {
      ParCode p{};
      shsavp('G', 0, p);
      shprob(TableCmd::GetValue, s, p, codp);
    }
    std::int32_t nflag = 0;
    shsavn('G', 0, nflag);
    if (no_code)
      abandon_with(s, 50);
    else if (g_e.iunit == -9999)
      abandon_with(s, 45);
    else if (nflag == 1)
      abandon_with(s, 35);
    Date6 k{};
    sh3adk(s, k);
    std::int32_t idur = 0;
    sh3add(s, idur);
    double value = 0;
    std::int32_t ndig = 0, ndec = 0;
    char kwal = ' ';
    bool quote_blank = false;
    if (!g_e.lnull) {
      char saved = ' ';
      shsavq('S', 1, saved);
      shdble(s, value, ndig, ndec);
      if (ndig > 0) {
        g_e.lchar = ' ';
        sh3dt4(s, kwal);
        if (kwal == '-') {
          ndig = 0;
        } else if (live(s) && s.khar == ',') {
          sherr('A', 65, s);
          ndig = 0;
          sh2fnd(s, '/');
        } else {
          sh3dec(s, value, ndec);
          sh3adt(s, value);
          quote_blank = shquot(s, quo) == 0;
        }
      } else if (live(s)) {
        if (ndig < 0) {
          if (s.khar == '"' || s.khar == '\'') shquot(s, quo);
        } else {
          sherr('A', 37, s);
          sh2fnd(s, '/');
        }
      }
    }
    shoze1(s, g_e.iunit, g_e.intval, g_e.itmser, g_e.series);
    if (ndig > 0) {
      Date6 obs{};
      shoze2(s, g_e.iunit, g_e.series, obs);
      shsavq('G', 0, kwal);
      char saved = ' ';
      shsavq('R', 1, saved);
      if (usable(s)) {
        emit(g_e.id, obs, k, value, kwal, irev, kBlankId, g_e.itmser, idur, codp, quo, s);
        if (messages_so_far() == messages && usable(s)) keep_share(codp, k, idur, quote_blank);
      }
    }
  }
}

}  // namespace

void shdcod() {
  g_outcome = {};
  check_parameter_file();
  reset_output();
  g_discards = -1;
  Scan s;
  sherr('I', 0, s);
  shline(LineCmd::Initialize, s);
  s = {};
  char formt = ' ', lformt = ' ';
  std::int32_t irev = 0, icont = 0;
  std::array<char, kQuoteLength> quo;
  quo.fill(' ');
  const FixedText q(quo.data(), quo.size());
  while (s.khpos > kEndOfInput) {
    const std::int32_t lpos = s.khpos;
    shfmt1(s, formt, lformt);
    shfmt2(s, formt, lformt, lpos, irev, icont);
    switch (formt) {
      case 'A': shdeca(s, irev, icont, q); break;
      case 'B': shdecb(s, irev, icont, q, formt); break;
      case 'E': shdece(s, irev, icont, q); break;
      default: break;
    }
  }
  g_outcome.stopped = reader_stopped(s);
}

DecodeOutcome last_decode_outcome() { return {g_outcome.stopped, g_outcome.write_failed}; }

}  // namespace volmar::shef

extern "C" void shdcod_() { volmar::shef::shdcod(); }
