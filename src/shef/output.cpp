// SHEF decoded-value output: the output-form register and the writer of one
// value as a binary record, a two-line text or a one-line text.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/fields.hpp"
#include "platform/uio.hpp"
#include "shef/shef.hpp"
#include "volmar/shef.h"

namespace volmar::shef {
namespace {

// ---- output-form register ----
char g_form = 'D';
bool g_form_set = false;        // by PUT_VALUE or by section "*9"
bool g_form_from_file = false;  // the form came from "*9" of this generation's file
std::int32_t g_form_generation = -1;

void read_form_section() {
  g_form = 'D';
  g_form_set = false;
  g_form_from_file = false;
  const std::int32_t unit = get_unit(Stream::Parm);
  if (shpabg(unit, "*9") != 0) return;
  std::array<char, 1> c = {' '};
  if (uio::read(unit, "(A1)", {uio::Ref(std::span<char>(c))}, uio::kAll) != uio::kOk) return;
  g_form = c[0];
  g_form_set = g_form_from_file = true;
  g_form_generation = parameter_file_generation();
}

// ---- writer state ----
int g_state = 0;  // 0 before the first call, 1 after it, 2 once the one-line header is written
std::int32_t g_out = -1, g_err = -1;
char g_out_form = 'D';
std::string g_line;

constexpr std::string_view kHeader1 =
    "STATION   OBSERVATION-DATE/TM  CREATION-DATE/TIME"
    "   PARM-CD     DATA-VALUE Q  PROB-CD DURTN R T"
    "  GROUP-NM  QUOTE";
constexpr std::string_view kHeader2 =
    "aaaaaaaa  yyyy mm dd hh nn ss  yyyy mm dd hh nn ss"
    "  pedtsep     rrrrr.dddd a  rrr.ddd iiiii i i"
    "  aaaaaaaa  \"aa...\"";

std::string_view text8(const std::array<char, 8>& a) { return {a.data(), a.size()}; }

// One 4-byte slot: the character and three blanks.
void put_char_slot(std::byte* at, char c) {
  const char slot[4] = {c, ' ', ' ', ' '};
  std::memcpy(at, slot, 4);
}
template <class T>
void put(std::byte* at, const T& v) {
  std::memcpy(at, &v, sizeof v);
}

std::string g_record;

std::int32_t write_binary(const DecodedValue& v) {
  std::string& buf = g_record;
  buf.assign(128 + v.quo.size(), ' ');
  auto* b = reinterpret_cast<std::byte*>(buf.data());
  std::memcpy(b, v.id.data(), 8);
  for (int i = 0; i < 6; ++i) put(b + 8 + 4 * i, v.obs[static_cast<std::size_t>(i)]);
  for (int i = 0; i < 6; ++i) put(b + 32 + 4 * i, v.creation[static_cast<std::size_t>(i)]);
  put_char_slot(b + 56, v.parcod[0]);
  put_char_slot(b + 60, v.parcod[1]);
  put(b + 64, v.idur);
  put_char_slot(b + 68, v.parcod[3]);
  put_char_slot(b + 72, v.parcod[4]);
  put_char_slot(b + 76, v.parcod[5]);
  put(b + 80, v.codp);
  put(b + 84, v.value);  // unaligned: copied byte for byte
  put_char_slot(b + 92, v.qualifier);
  put(b + 96, v.irev);
  std::memcpy(b + 100, v.group.data(), 8);
  put(b + 108, v.itime);
  std::memcpy(b + 112, v.parcod.data(), 8);
  if (!v.quo.empty()) std::memcpy(b + 128, v.quo.data(), v.quo.size());
  return uio::write_unformatted(g_out, std::span<const std::byte>(b, buf.size()), uio::kAll);
}

std::int32_t write_two_lines(const DecodedValue& v) {
  const std::string_view pc(v.parcod.data(), 8);
  std::int32_t status = uio::write(
      g_out,
      "(A8,I4,5I2,I5,5I2,1X,A2,1X,A3,                                F10.3,1X,A1,F6.2,I5,I2,1X,A8,I1)",
      {text8(v.id), v.obs[0], v.obs[1], v.obs[2], v.obs[3], v.obs[4], v.obs[5], v.creation[0], v.creation[1],
       v.creation[2], v.creation[3], v.creation[4], v.creation[5], pc.substr(0, 2), pc.substr(3, 3), v.value,
       std::string_view(&v.qualifier, 1), v.codp, v.idur, v.irev, text8(v.group), v.itime},
      uio::kAll);
  const std::string_view quo = trim_right(v.quo);
  if (quo.empty()) return status;
  g_line.assign(8, ' ');
  g_line.push_back('"');
  if (quo.size() > 69) {
    g_line.append(quo.substr(0, 66));
    g_line.append("...");
  } else {
    g_line.append(quo);
  }
  g_line.push_back('"');
  return uio::write_record_text(g_out, g_line, uio::kAll);
}

// The one-line record, field by field with the unit service's own field
// editors, as "(A8,2X,I4.4,'-',I2.2,'-',I2.2,' ',I2.2,':',I2.2,':',I2.2,
// 2X,I4.4,'-',I2.2,'-',I2.2,' ',I2.2,':',I2.2,':',I2.2,2X,A8,F14.4,1X,A1,
// F9.3,I6.4,I2,I2,2X,A8,2X,A)" gives it: the format is not run per value.
class OneLine {
 public:
  // `buf` is kept from value to value; `cap` characters are room enough.
  OneLine(std::string& buf, std::size_t cap) : buf_(buf) {
    if (buf_.size() < cap) buf_.resize(cap);
  }
  std::string_view text() const { return {buf_.data(), n_}; }
  void text(std::string_view s) {
    std::memcpy(buf_.data() + n_, s.data(), s.size());
    n_ += s.size();
  }
  void ch(char c) { buf_[n_++] = c; }
  void blanks(std::size_t k) {
    std::memset(buf_.data() + n_, ' ', k);
    n_ += k;
  }
  // Iw or Iw.m (m at most w): a value of at most w digits is written here,
  // anything else (a sign, asterisks) by the general editor.
  void i(std::int64_t v, std::size_t w, int m = -1) {
    const std::span<char> field = next(w);
    if (v < 0 || v >= kLimit[w]) {
      uio::fields::write_i(field, v, m);
      return;
    }
    char* q = field.data() + w;
    auto x = static_cast<std::uint32_t>(v);
    int nd = 0;
    do {
      *--q = static_cast<char>('0' + x % 10);
      x /= 10;
      ++nd;
    } while (x != 0);
    for (; nd < m; ++nd) *--q = '0';
    while (q > field.data()) *--q = ' ';
  }
  void f(double v, std::size_t w, int d) { uio::fields::write_f(next(w), v, d); }
  // Fw.d of a value that mostly repeats (the probability code): the field of
  // the previous value is copied when the value is the same.
  struct LastF {
    double value = 0;
    bool valid = false;
    char text[16] = {};
  };
  void f(double v, std::size_t w, int d, LastF& last) {
    const std::span<char> field = next(w);
    if (last.valid && std::memcmp(&last.value, &v, sizeof v) == 0) {
      std::memcpy(field.data(), last.text, w);
      return;
    }
    uio::fields::write_f(field, v, d);
    last.value = v;
    last.valid = true;
    std::memcpy(last.text, field.data(), w);
  }
  // yyyy-mm-dd hh:nn:ss, copied from the previous value's when the date is
  // the same (the values of one message mostly share their dates).
  struct LastDate {
    Date6 date{};
    bool valid = false;
    char text[19] = {};
  };
  void date(const Date6& d, LastDate& last) {
    if (last.valid && last.date == d) {
      std::memcpy(buf_.data() + n_, last.text, sizeof last.text);
      n_ += sizeof last.text;
      return;
    }
    date(d);
    last.date = d;
    last.valid = true;
    std::memcpy(last.text, buf_.data() + n_ - sizeof last.text, sizeof last.text);
  }
  void date(const Date6& d) {
    // Every field within its width without a sign: the digits of I4.4 and
    // I2.2 straight from a table.
    if (static_cast<std::uint32_t>(d[kYear]) <= 9999 && static_cast<std::uint32_t>(d[kMonth]) <= 99 &&
        static_cast<std::uint32_t>(d[kDay]) <= 99 && static_cast<std::uint32_t>(d[kHour]) <= 99 &&
        static_cast<std::uint32_t>(d[kMinute]) <= 99 && static_cast<std::uint32_t>(d[kSecond]) <= 99) {
      char* p = buf_.data() + n_;
      two(p, d[kYear] / 100);
      two(p + 2, d[kYear] % 100);
      p[4] = '-';
      two(p + 5, d[kMonth]);
      p[7] = '-';
      two(p + 8, d[kDay]);
      p[10] = ' ';
      two(p + 11, d[kHour]);
      p[13] = ':';
      two(p + 14, d[kMinute]);
      p[16] = ':';
      two(p + 17, d[kSecond]);
      n_ += 19;
      return;
    }
    i(d[kYear], 4, 4);
    ch('-');
    i(d[kMonth], 2, 2);
    ch('-');
    i(d[kDay], 2, 2);
    ch(' ');
    i(d[kHour], 2, 2);
    ch(':');
    i(d[kMinute], 2, 2);
    ch(':');
    i(d[kSecond], 2, 2);
  }

 private:
  static constexpr std::int64_t kLimit[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
  static constexpr char kTwoDigits[] =
      "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546474849"
      "5051525354555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";
  static void two(char* p, std::int32_t v) { std::memcpy(p, kTwoDigits + 2 * v, 2); }
  std::span<char> next(std::size_t w) {
    const std::span<char> field(buf_.data() + n_, w);
    n_ += w;
    return field;
  }
  std::string& buf_;
  std::size_t n_ = 0;
};

constexpr std::size_t kOneLineFixed = 107;  // the columns before the quote
OneLine::LastF g_last_codp;
OneLine::LastDate g_last_obs, g_last_creation;

// trim_right for the quote, which is mostly blank: eight blanks at a time.
std::string_view trim_quote(std::string_view q) {
  constexpr std::uint64_t kBlanks = 0x2020202020202020u;
  std::size_t n = q.size();
  for (std::uint64_t w = 0; n >= 8; n -= 8) {
    std::memcpy(&w, q.data() + n - 8, 8);
    if (w != kBlanks) break;
  }
  return trim_right(q.substr(0, n));
}

std::int32_t write_one_line(const DecodedValue& v) {
  if (g_state == 1) {
    g_state = 2;
    if (g_out == 6) {
      uio::write_record_text(g_err, kHeader1, uio::kAll);
      uio::write_record_text(g_err, kHeader2, uio::kAll);
      uio::write_record_text(g_err, "", uio::kAll);
    }
  }
  std::string_view quo = trim_quote(v.quo);
  if (quo.empty()) quo = " ";
  OneLine r(g_line, kOneLineFixed + quo.size() + 2);
  r.text(text8(v.id));
  r.blanks(2);
  r.date(v.obs, g_last_obs);
  r.blanks(2);
  r.date(v.creation, g_last_creation);
  r.blanks(2);
  r.text(std::string_view(v.parcod.data(), 8));
  r.f(v.value, 14, 4);
  r.blanks(1);
  r.ch(v.qualifier);
  r.f(v.codp, 9, 3, g_last_codp);
  r.i(v.idur, 6, 4);
  r.i(v.irev, 2);
  r.i(v.itime, 2);
  r.blanks(2);
  r.text(text8(v.group));
  r.blanks(2);
  r.ch('"');
  r.text(quo);
  r.ch('"');
  return uio::write_record_text(g_out, r.text(), uio::kAll);
}

}  // namespace

void shfmot(FormCmd cmd, char& ftyp) {
  if (cmd == FormCmd::PutValue) {
    g_form = ftyp;
    g_form_set = true;
    g_form_from_file = false;
    return;
  }
  // A form read from another parameter file than this run's is read again.
  const bool stale = g_form_from_file && g_form_generation != parameter_file_generation();
  if (cmd == FormCmd::Initialize || !g_form_set || stale) read_form_section();
  if (cmd == FormCmd::GetValue) ftyp = g_form;
}

void reset_output() { g_state = 0; }

bool shout_discards() {
  if (g_state == 0) {
    g_out = get_unit(Stream::Out);
    g_err = get_unit(Stream::Error);
    shfmot(FormCmd::GetValue, g_out_form);
    g_state = 1;
  }
  return g_out < 0 || g_out > 99;
}

std::int32_t shout(const DecodedValue& v) {
  if (shout_discards()) return 0;
  if (g_out_form == 'B') return write_binary(v);
  if (g_out_form == '2') return write_two_lines(v);
  return write_one_line(v);
}

}  // namespace volmar::shef

// ---- exported ----
namespace {
std::array<char, 8> field8(const char* p, std::size_t n) {
  std::array<char, 8> a;
  volmar::assign_blank_padded(a.data(), a.size(), std::string_view(p, std::min<std::size_t>(n, 8)));
  return a;
}
}  // namespace

extern "C" void shfmot_(const char* cmd, char* ftyp, std::size_t cmd_len, std::size_t ftyp_len) {
  using volmar::shef::FormCmd;
  const std::string_view c = volmar::trim_right(std::string_view(cmd, cmd_len));
  char f = ftyp_len ? ftyp[0] : ' ';
  if (c == "PUT_VALUE") {
    volmar::shef::shfmot(FormCmd::PutValue, f);
  } else if (c == "GET_VALUE" || c == "INITIALIZE") {
    volmar::shef::shfmot(c == "GET_VALUE" ? FormCmd::GetValue : FormCmd::Initialize, f);
    if (ftyp_len) ftyp[0] = f;
  }
}

extern "C" void shout_(const char* id, const std::int32_t* iyr, const std::int32_t* imo, const std::int32_t* ida,
                       const std::int32_t* ihr, const std::int32_t* imn, const std::int32_t* ise,
                       const std::int32_t* kyr, const std::int32_t* kmo, const std::int32_t* kda,
                       const std::int32_t* khr, const std::int32_t* kmn, const std::int32_t* kse, const char* parcod,
                       const std::int32_t* idur, const float* codp, const double* valu, const char* iqual,
                       const std::int32_t* irev, const char* jid, const std::int32_t* itime, const char* quo,
                       std::int32_t* ierr, std::size_t id_len, std::size_t parcod_len, std::size_t iqual_len,
                       std::size_t jid_len, std::size_t quo_len) {
  volmar::shef::DecodedValue v;
  v.id = field8(id, id_len);
  v.obs = {*iyr, *imo, *ida, *ihr, *imn, *ise};
  v.creation = {*kyr, *kmo, *kda, *khr, *kmn, *kse};
  v.parcod = field8(parcod, parcod_len);
  v.idur = *idur;
  v.codp = *codp;
  v.value = *valu;
  v.qualifier = iqual_len ? iqual[0] : ' ';
  v.irev = *irev;
  v.group = field8(jid, jid_len);
  v.itime = *itime;
  v.quo = std::string_view(quo, quo_len);
  *ierr = volmar::shef::shout(v);
}
