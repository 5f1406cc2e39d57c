// SHEF value assembly: the positional part of a message, the parameter code
// with its send-code expansion and table checks, the dispatch of D-codes to
// their decoders, and the adjustments each value gets just before it is
// written (decimal rule, creation date, duration, trace and units, the
// observation date in Zulu time, the .E series time, hour 24).
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "shef/shef.hpp"

namespace volmar::shef {
namespace {

void abandon_with(Scan& s, int num) { sherr('E', num, s); }

ParCode current_code() {
  ParCode p{};
  shsavp('G', 0, p);
  return p;
}
bool blank_code(const ParCode& p) {
  for (const char c : p)
    if (c != ' ') return false;
  return true;
}
bool element_is(const ParCode& p, std::string_view names) {
  for (std::size_t i = 0; i + 1 < names.size(); i += 3)
    if (p[0] == names[i] && p[1] == names[i + 1]) return true;
  return false;
}

bool sub_daily(std::int32_t iunit) { return iunit == kSeconds || iunit == kMinutes || iunit == kHours; }
std::int32_t daylight_flag() {
  std::int32_t f = 0;
  shsavs('G', 0, f);
  return f;
}

// Local time to Zulu time: the zone adjustment of this local date is added.
void to_zulu(Scan& s, Date6& d) {
  std::int32_t iadj = 0;
  sh2loc(s, d, iadj, 0);
  sh2adj(s, d, iadj, kMinutes);
}

// Day codes: which digits a date code carries (KODE of sh3dt1).
int date_kode(char letter) {
  switch (letter) {
    case 'T': return 7;
    case 'Y': return 6;
    case 'M': return 5;
    case 'D': return 4;
    case 'H': return 3;
    case 'N': return 2;
    case 'S': return 1;
    default: return 0;
  }
}

void reset_offsets() {
  Offsets7 m{};
  shsavm('I', 0, m);
}

// One D-code on the letter after "D". Returns the override flag it stands for
// in a .B body line (1 explicit date ... 6 relative date), 0 for none.
int dispatch(Scan& s, bool body) {
  if (!live(s)) return 0;
  Date6 l{};
  shsavl('G', 0, l);
  int flag = 0;
  const char letter = s.khar;
  if (const int kode = date_kode(letter); kode != 0 || letter == 'J') {
    if (kode != 0)
      sh3dt1(s, kode, l);
    else
      sh3dt2(s, l);
    if (!body) reset_offsets();
    flag = 1;
  } else {
    switch (letter) {
      case 'C': sh3dt3(s, l); flag = 2; break;
      case 'Q': {
        shgetk(s);
        char kwal = ' ';
        sh3dt4(s, kwal);
        if (kwal == ' ' || kwal == '-') abandon_with(s, 85);
        flag = 3;
        break;
      }
      case 'U': sh3dt5(s); flag = 4; break;
      case 'V': sh3dt6(s); flag = 5; break;
      case 'R':
        reset_offsets();
        sh3dt8(s);
        flag = 6;
        break;
      default: abandon_with(s, 20); break;
    }
  }
  shsavl('P', 0, l);
  return s.khpos >= kLineEnd ? flag : 0;
}

}  // namespace

// ---- positional part ----
void shpos(Scan& s, std::array<char, 8>& khid) {
  if (!live(s)) return;
  std::int32_t n = 0;
  sh2st2(s, n, khid);
  if (n < 0) return abandon_with(s, 13);
  if (n < 3) return abandon_with(s, 47);
  const std::int32_t blanks = sh2bla(s);
  if (!live(s)) return abandon_with(s, 12);
  if (blanks == 0) return abandon_with(s, 14);
  Date6 d{};
  sh3dt0(s, d[kYear], d[kMonth], d[kDay]);
  if (live(s) && sh2bla(s) == 0 && live(s)) abandon_with(s, 18);
  sh3tz0(s, d[kHour], d[kMinute], d[kSecond]);
  sh2bla(s);
  if (live(s) && s.khar != 'D' && s.khar != '/') abandon_with(s, 83);
  shsavl('P', 0, d);
}

// ---- parameter code ----
void shpcod(Scan& s) {
  if (!live(s)) return;
  sh2bla(s);
  ParCode p = current_code();
  int n = 0;
  while (live(s) && s.khar != ' ' && s.khar != '/' && n < 7) {
    const char c = s.khar;
    // Letters anywhere; digits 1-9 also as type, source and probability.
    const bool digit_place = n == 3 || n == 4 || n == 6;
    if (!is_upper(c) && !(digit_place && c >= '1' && c <= '9')) {
      shsavp('P', 0, p);
      return abandon_with(s, 29);
    }
    p[static_cast<std::size_t>(n++)] = c;
    shgetk(s);
  }
  shsavp('P', 0, p);
  const std::int32_t blanks = sh2bla(s);
  if (live(s) && blanks == 0 && s.khar != '/') return abandon_with(s, 54);
  if (n == 1) abandon_with(s, 64);
}

namespace {
// Expansions of codes as written that met no message, kept while no code
// table loads: with the same tables the same code expands the same way and
// again meets no message.
struct Expansion {
  ParCode written{}, code{};
  std::int32_t nflag = 0, icodd = 0;
  float codp = -1.0f;
  std::int32_t loads = -1, generation = -1;
};
std::array<Expansion, 16> g_expansions;

Expansion& expansion_slot(const ParCode& p) {
  std::uint64_t k = 0;
  static_assert(sizeof k == sizeof p);
  std::memcpy(&k, p.data(), sizeof k);
  return g_expansions[static_cast<std::size_t>((k * 0x9E3779B97F4A7C15ull) >> 60)];
}
}  // namespace

void shpdec(Scan& s, float& codp) {
  codp = -1.0f;
  if (!usable(s)) return;
  ParCode p = current_code();
  if (blank_code(p)) return;
  Expansion& known = expansion_slot(p);
  const std::int32_t loads = table_load_count(), generation = parameter_file_generation();
  if (known.written == p && known.loads == loads && known.generation == generation) {
    codp = known.codp;
    shsavp('P', 0, known.code);
    shsavn('P', 0, known.nflag);
    shsavj('P', 0, known.icodd);
    return;
  }
  const ParCode written = p;
  const std::int32_t khpos = s.khpos;  // any message here abandons the line or stops
  // The factor of the element as written: a send code needs its own entry.
  double factor = 0;
  shfact(TableCmd::GetValue, s, p, factor);
  if (s.khpos <= kEndOfInput) return;
  std::int32_t isend = -9, nflag = 0, icodd = 0;
  shsend(TableCmd::GetValue, s, p, isend, nflag);
  shdura(TableCmd::GetValue, s, p, isend, icodd);
  shtscd(TableCmd::GetValue, s, p);
  shexcd(TableCmd::GetValue, s, p);
  shprob(TableCmd::GetValue, s, p, codp);
  shsavp('P', 0, p);
  shsavn('P', 0, nflag);
  shsavj('P', 0, icodd);
  if (s.khpos == khpos) known = {written, p, nflag, icodd, codp, table_load_count(), parameter_file_generation()};
}

// ---- D-codes ----
void sh2tya(Scan& s) { dispatch(s, false); }

void sh2tyd(Scan& s, std::array<std::int32_t, 6>& jc) {
  if (const int flag = dispatch(s, true); flag != 0) jc[static_cast<std::size_t>(flag - 1)] = 1;
}

// ---- per-value adjustments ----
void sh3dec(Scan& s, double& value, std::int32_t ndec) {
  if (!usable(s) || value <= 0 || ndec != 0) return;
  std::int32_t units = 0;
  shsavd('G', 0, units);
  if (units != 1 || !element_is(current_code(), "PP PC")) return;
  sherr('W', 58, s);
  value /= 100.0;  // hundredths of an inch
}

void sh3adk(Scan& s, Date6& k) {
  k = {};
  if (!usable(s)) return;
  Date6 c{};
  shsavk('G', 0, c);
  if (c[kMonth] <= 0) {
    if (current_code()[3] == 'F') sherr('W', 36, s);
    return;
  }
  k = c;
  to_zulu(s, k);
}

void sh3add(Scan& s, std::int32_t& idur) {
  idur = 0;
  if (!usable(s)) return;
  std::int32_t code = 0;
  shsavj('G', 0, code);
  if (code == 5003) {
    shsavi('G', 0, code);
    if (code == 5000) return abandon_with(s, 32);
  }
  idur = code;
}

void sh3adt(Scan& s, double& value) {
  if (!usable(s)) return;
  const ParCode p = current_code();
  if (value < -8.0e10) {
    if (element_is(p, "SD SF SW PC PP"))
      value = 0.001;
    else
      abandon_with(s, 31);
    return;
  }
  std::int32_t units = 1;
  shsavd('G', 0, units);
  if (units != 0) return;
  const double whole = std::trunc(value - 0.01);
  if (whole == -9999.0 || whole == -9002.0) return;
  double factor = 1.0;
  shfact(TableCmd::GetValue, s, p, factor);
  if (!usable(s) || factor < -1.5) return;  // shfact reported the bad factor
  value = factor < 0 ? value * 1.8 + 32.0 : value * factor;
}

void sh3ady(Scan& s, Date6& d) {
  if (!usable(s)) return;
  Offsets7 m{};
  shsavm('G', 0, m);
  sh2adj(s, d, m[2], kDays);
  sh2adj(s, d, m[1], kMonths);
  sh2adj(s, d, m[0], kYears);
  sh2adj(s, d, m[6], kEndOfMonths);
  if (usable(s) && shcdat(d[kYear], d[kMonth], d[kDay]) != 0) abandon_with(s, 16);
}

void sh3adh(Scan& s, Date6& d, std::int32_t mhr, std::int32_t mmn, std::int32_t mse) {
  if (!usable(s)) return;
  sh2adj(s, d, mse, kSeconds);
  sh2adj(s, d, mmn, kMinutes);
  sh2adj(s, d, mhr, kHours);
  if (!usable(s)) return;
  if (shcdat(d[kYear], d[kMonth], d[kDay]) != 0)
    abandon_with(s, 16);
  else if (shctim(d[kHour], d[kMinute], d[kSecond]) != 0)
    abandon_with(s, 17);
}

void sh3ad7(Scan& s, Date6& d) {
  if (!usable(s)) return;
  std::int32_t zone = 0;
  shsava('G', 0, zone);
  Offsets7 m{};
  shsavm('G', 0, m);
  bool offsets = false;
  for (const std::int32_t v : m) offsets = offsets || v != 0;
  if (zone == 0 || offsets) return abandon_with(s, 35);
  if (d[kHour] <= 6) sh2adj(s, d, -1, kDays);
  d[kHour] = 7;
  d[kMinute] = 0;
  d[kSecond] = 0;
}

namespace {
// The last observation date worked out without a message, with every
// register it came from: the values of a message mostly share their date.
struct ObservationDate {
  Date6 explicit_date{};
  Offsets7 offsets{};
  std::int32_t nflag = 0, zone = 0, daylight = 0;
  Date6 zulu{};
  bool known = false;
} g_last_observation;
}  // namespace

void shoza1(Scan& s, Date6& n) {
  shsavl('G', 0, n);
  if (!usable(s)) return;
  Offsets7 m{};
  shsavm('G', 0, m);
  std::int32_t nflag = 0, zone = 0, daylight = 0;
  shsavn('G', 0, nflag);
  shsava('G', 0, zone);
  shsavs('G', 0, daylight);
  ObservationDate& last = g_last_observation;
  if (last.known && last.explicit_date == n && last.offsets == m && last.nflag == nflag && last.zone == zone &&
      last.daylight == daylight) {
    n = last.zulu;
    return;
  }
  const Date6 explicit_date = n;
  const std::int32_t khpos = s.khpos;  // any message here abandons the line
  if (nflag == 1)
    sh3ad7(s, n);
  else
    sh3ady(s, n);
  to_zulu(s, n);
  sh3adh(s, n, m[3], m[4], m[5]);
  if (s.khpos == khpos) last = {explicit_date, m, nflag, zone, daylight, n, true};
}

void shoze1(Scan& s, std::int32_t iunit, std::int32_t intval, std::int32_t& itmser, Date6& t) {
  if (itmser != 0 || !usable(s)) {
    itmser = 2;
    sh2adj(s, t, intval, iunit);
    return;
  }
  itmser = 1;
  shsavl('G', 0, t);
  Offsets7 m{};
  shsavm('G', 0, m);
  // Sub-daily steps in a zone with daylight saving go in Zulu time, so no
  // hour is skipped or repeated at the changes; all others in local time.
  const bool in_zulu = sub_daily(iunit) && daylight_flag() == 1;
  if (m[0] != 0 || m[1] != 0 || m[2] != 0 || m[6] != 0) {
    sh3ady(s, t);
    if (in_zulu) to_zulu(s, t);
  } else if (m[3] != 0 || m[4] != 0 || m[5] != 0) {
    to_zulu(s, t);
    sh3adh(s, t, m[3], m[4], m[5]);
    if (!in_zulu) {
      std::int32_t iadj = 0;
      sh2loc(s, t, iadj, 1);
      sh2adj(s, t, -iadj, kMinutes);
    }
  } else if (in_zulu) {
    to_zulu(s, t);
  }
}

void shoze2(Scan& s, std::int32_t iunit, const Date6& t, Date6& n) {
  n = t;
  if (!usable(s)) return;
  if (!(sub_daily(iunit) && daylight_flag() != 0)) to_zulu(s, n);
  if (usable(s) && shcdat(n[kYear], n[kMonth], n[kDay]) != 0) abandon_with(s, 66);
}

void shhrfx(std::int32_t& iyr, std::int32_t& imo, std::int32_t& ida, std::int32_t& ihr) {
  if (ihr != 24) return;
  ihr = 0;
  std::int32_t jul = shgjul(iyr, imo, ida);
  shijul(jul, iyr, 1);
  shgcal(jul, iyr, imo, ida);
}

}  // namespace volmar::shef
