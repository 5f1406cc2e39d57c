// Punched cards and the job-control cards for track allocation.
#include "files/punch.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "cardio/numbers.hpp"
#include "cardio/strings.hpp"
#include "frame/pages.hpp"
#include "frame/words.hpp"
#include "platform/uio.hpp"
#include "volmar/punch.h"
#include "volmar/records.h"

namespace volmar::files {
namespace {

constexpr std::int32_t kWorkField = 72;    // longest field, quotes included
constexpr std::int32_t kContinuation = 6;  // first column of a continuation card

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }

// Digits with at most one decimal point, at least one digit, an optional sign
// in front and an optional exponent ("E5", "d-3", or a sign after the digits).
bool is_decimal_number(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  bool point = false;
  for (; i < s.size(); ++i) {
    if (is_digit(s[i]))
      ++digits;
    else if (s[i] == '.' && !point)
      point = true;
    else
      break;
  }
  if (digits == 0) return false;
  if (i == s.size()) return true;
  if (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D') ++i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  const std::size_t exp_start = i;
  while (i < s.size() && is_digit(s[i])) ++i;
  return i == s.size() && i > exp_start;
}

// A decimal point followed by nothing but digits: trailing zeros there are
// decimals and may go without changing the value.
bool ends_in_fraction(std::string_view s) {
  const auto point = s.rfind('.');
  return point != std::string_view::npos &&
         std::all_of(s.begin() + static_cast<std::ptrdiff_t>(point) + 1, s.end(), is_digit);
}

void trace_line(std::initializer_list<uio::Val> items, bool counted) {
  if (counted) frame::uline(ucmdbx_.ICMPRU, 1);
  uio::write_list(ucmdbx_.ICMPRU, items);
}

// The type of a field from what it converts to: 1 integer, 2 real, 0 text.
std::int32_t determined_type(std::string_view chr, std::int32_t lchar) {
  const std::int32_t length = frame::ulenth(chr, lchar);
  std::int32_t istat = 0, integer = 0;
  cardio::ufa2i(chr, 1, length, integer, 0, uiox_.LP, istat);
  if (istat == 0) return 1;
  std::int32_t ndec = 0;
  float real = 0;
  cardio::ufa2f(chr, 1, length, ndec, real, 0, uiox_.LP, istat);
  return istat == 0 ? 2 : 0;
}

}  // namespace

void upncrd(std::int32_t ipunit, FixedText card) {
  if (ucmdbx_.ICMTRC > 0) trace_line({"ENTER UPNCRD"}, false);
  if (ucmdbx_.ICMDBG > 0) trace_line({"CARD=", card.view()}, false);
  // A failed write ends the run through the unit service.
  uio::write(ipunit, "(A)", {card.view().substr(0, static_cast<std::size_t>(frame::lenstr(card.view())))});
  frame::uline(ipunit, 1);
  card.fill();
  if (ucmdbx_.ICMTRC > 0) trace_line({"EXIT UPNCRD"}, false);
}

void utocrd(std::int32_t ipunit, std::int32_t& npos, std::string_view chr, std::int32_t lchar, std::int32_t nspace,
            FixedText card, std::int32_t itype, std::int32_t ncheck, std::int32_t lnum, std::int32_t& istat) {
  if (ucmdbx_.ICMTRC > 0) trace_line({"ENTER UTOCRD"}, true);
  istat = 0;
  lchar = std::clamp(lchar, 0, static_cast<std::int32_t>(chr.size()));
  if (ucmdbx_.ICMDBG > 0) {
    trace_line({"IPUNIT=", ipunit, " NPOS=", npos, " LCHAR=", lchar, " NSPACE=", nspace, " ITYPE=", itype,
                " NCHECK=", ncheck, " LNUM=", lnum},
               true);
    trace_line({"CHAR=", chr.substr(0, static_cast<std::size_t>(lchar))}, true);
  }
  if (lchar > kWorkField) {
    istat = 1;
    if (ucmdbx_.ICMTRC > 0) trace_line({"EXIT UTOCRD"}, true);
    return;
  }
  const std::string_view field = chr.substr(0, static_cast<std::size_t>(lchar));

  std::int32_t type = itype == -1 ? 0 : itype;
  if (type <= 0 || type > 4) type = determined_type(chr, lchar);

  // The kept part: without its blanks and, for reals and text that hold no
  // upper-case letter, without the zeros that do not change the number.
  std::size_t first = field.find_first_not_of(' ');
  std::size_t last = field.find_last_not_of(' ');
  if (first == std::string_view::npos) {  // a blank field keeps every column
    first = 0;
    last = field.empty() ? 0 : field.size() - 1;
  } else if ((type == 0 || type == 2) && std::none_of(field.begin(), field.end(), is_upper)) {
    const std::string_view number = field.substr(first, last - first + 1);
    if (is_decimal_number(number)) {
      while (first < last && field[first] == '0' && (is_digit(field[first + 1]) || field[first + 1] == '.'))
        ++first;
      if (ends_in_fraction(number))
        while (last > first && field[last] == '0') --last;
    }
  }
  std::string placed(field.empty() ? std::string_view{} : field.substr(first, last - first + 1));
  if (ucmdbx_.ICMDBG > 0)
    trace_line({"IFPOS=", static_cast<std::int32_t>(first + 1), " ILPOS=", static_cast<std::int32_t>(last + 1)},
               true);

  if (type != 4) {
    if (type <= 2 && placed == ".") {
      placed = "0.";
    } else if (type <= 3 && itype != -1 && placed.size() > 1 &&
               placed.find_first_of(" ,") != std::string::npos) {
      if (lchar + 2 > kWorkField) {  // the quotes would not fit the work field
        istat = 1;
        if (ucmdbx_.ICMTRC > 0) trace_line({"EXIT UTOCRD"}, true);
        return;
      }
      placed = "'" + placed + "'";
      if (ucmdbx_.ICMDBG > 0)
        trace_line({"QUOTES AT", static_cast<std::int32_t>(first + 1),
                    static_cast<std::int32_t>(first + placed.size())},
                   true);
    }
  }

  const auto nchar = static_cast<std::int32_t>(placed.size());
  if (npos + ncheck > ufreex_.ICDSTP || npos + nchar + nspace > ufreex_.ICDSTP) {
    upncrd(ipunit, card);
    npos = kContinuation;
  }
  if (npos >= 1) card.sub(static_cast<std::size_t>(npos), placed.size()).assign(placed);
  npos += nchar + nspace;
  if (ucmdbx_.ICMDBG > 0) trace_line({"CARD=", card.view()}, true);
  if (ucmdbx_.ICMTRC > 0) trace_line({"EXIT UTOCRD"}, true);
}

namespace {

// upntrk's card and number field, kept between calls; the card is blank
// whenever upntrk is not running.
std::array<char, 80> track_card = [] {
  std::array<char, 80> c;
  c.fill(' ');
  return c;
}();
std::array<char, 8> track_number;

class TrackCard {
 public:
  explicit TrackCard(std::int32_t ipunit) : ipunit_(ipunit) {}
  void text(std::string_view s) { put(s, static_cast<std::int32_t>(s.size())); }
  // A number right-aligned in 8 columns (8 asterisks when it does not fit),
  // then placed with as many characters as it needs.
  void number(std::int32_t value) {
    FixedText work(track_number);
    uio::write_to(std::span<char>(track_number), "(I8)", {value});
    std::int32_t length = 0;
    cardio::uleftc(work, 8, length);
    put(work.view(), length);
  }
  // The dataset number after "F0": two digits take the place of the "0".
  void dataset(std::int32_t i) {
    if (i >= 10 && i <= 99) --npos_;
    number(i);
  }
  void punch() {
    upncrd(ipunit_, FixedText(track_card));
    npos_ = 1;
  }

 private:
  void put(std::string_view s, std::int32_t n) {
    std::int32_t istat = 0;
    utocrd(ipunit_, npos_, s, n, 0, FixedText(track_card), -1, 0, 0, istat);
  }
  std::int32_t ipunit_;
  std::int32_t npos_ = 1;
};

}  // namespace

void upntrk(std::int32_t ipunit, std::span<const std::int32_t> idstrk, std::int32_t& nabstr) {
  TrackCard card(ipunit);
  for (std::size_t k = 0; k < idstrk.size(); ++k) {
    if (idstrk[k] == 0) continue;
    card.text("//     F0");
    card.dataset(static_cast<std::int32_t>(k + 1));
    card.text("=");
    card.number(idstrk[k]);
    card.text(",");
    card.punch();
  }
  for (std::size_t k = 0; k < idstrk.size(); ++k) {
    if (idstrk[k] == 0) continue;
    card.text("//FS5FCRT.FT0");
    card.dataset(static_cast<std::int32_t>(k + 1));
    card.text("F001 DD SPACE=");
    card.text("(ABSTR,(");
    card.number(idstrk[k]);
    card.text(",");
    card.number(nabstr);
    card.text("))");
    card.punch();
    nabstr += idstrk[k];
  }
}

}  // namespace volmar::files

namespace files = volmar::files;

extern "C" {
void upncrd_(const std::int32_t* ipunit, char* card, std::size_t card_len) { files::upncrd(*ipunit, {card, card_len}); }
void utocrd_(const std::int32_t* ipunit, std::int32_t* npos, const char* chr, const std::int32_t* lchar,
             const std::int32_t* nspace, char* card, const std::int32_t* itype, const std::int32_t* ncheck,
             const std::int32_t* lnum, std::int32_t* istat, std::size_t chr_len, std::size_t card_len) {
  files::utocrd(*ipunit, *npos, {chr, chr_len}, *lchar, *nspace, {card, card_len}, *itype, *ncheck, *lnum, *istat);
}
void upntrk_(const std::int32_t* ipunit, const std::int32_t* ndstrk, const std::int32_t* idstrk,
             std::int32_t* nabstr) {
  files::upntrk(*ipunit, {idstrk, static_cast<std::size_t>(std::max(*ndstrk, 0))}, *nabstr);
}
}
