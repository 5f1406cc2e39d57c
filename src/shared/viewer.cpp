// The database record viewer's print routines (prtval, prtasc, putval) and the
// modification periods of a run's time steps (sortingmods).
#include "shared/viewer.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "platform/uio.hpp"
#include "volmar/viewer.h"

namespace volmar::shared {
namespace {

// Values FIRST..LAST (from 1) that lie wholly within BYTES, each of SIZE bytes, as T.
template <class T>
std::vector<T> values(std::span<const std::byte> bytes, std::int32_t first, std::int32_t last) {
  // Integer division drops a trailing part of a value: 10 bytes hold two 4-byte values, and the
  // last 2 bytes are never read.
  const std::int64_t held = static_cast<std::int64_t>(bytes.size() / sizeof(T));
  std::vector<T> out;
  // Both ends are clamped, so FIRST below 1 starts at 1, and a range outside the bytes gives an
  // empty result. The 64-bit counter can step past a LAST of INT32_MAX.
  for (std::int64_t k = std::max<std::int64_t>(first, 1); k <= std::min<std::int64_t>(last, held); ++k) {
    T v;
    // Copied rather than read through a T pointer, because the bytes need not be aligned for T.
    std::memcpy(&v, bytes.data() + (k - 1) * static_cast<std::int64_t>(sizeof(T)), sizeof(T));
    out.push_back(v);
  }
  return out;
}

std::vector<std::int32_t> integers(std::span<const std::byte> words, std::int32_t size, std::int32_t first,
                                   std::int32_t last) {
  std::vector<std::int32_t> out;
  const auto widen = [&](const auto& v) { out.assign(v.begin(), v.end()); };
  // A size other than 1 or 2 is taken as 4-byte words. Widening keeps the sign.
  if (size == 2)
    widen(values<std::int16_t>(words, first, last));
  else if (size == 1)
    widen(values<std::int8_t>(words, first, last));  // single bytes are signed, as INTEGER*1
  else
    widen(values<std::int32_t>(words, first, last));
  return out;
}

}  // namespace

void prtasc(std::int32_t unit, std::span<const std::byte> bytes, std::int32_t first, std::int32_t last) {
  constexpr std::size_t kLine = 50;
  const std::int64_t end = std::min<std::int64_t>(last, static_cast<std::int64_t>(bytes.size()));
  std::string line;
  std::int64_t count = 0;
  for (std::int64_t k = std::max<std::int32_t>(first, 1); k <= end; ++k, ++count) {
    // Forty characters and their ten blanks make exactly 50 columns. As 40 is a multiple of four,
    // the count can run on across lines and each new line still opens with a blank.
    if (line.size() == kLine) {  // a full line goes out when the next character arrives
      uio::write(unit, "(A)", {line});
      line.clear();
    }
    if (count % 4 == 0) line.push_back(' ');
    const auto c = static_cast<unsigned char>(bytes[static_cast<std::size_t>(k - 1)]);
    line.push_back(c >= 32 && c <= 126 ? static_cast<char>(c) : ' ');
  }
  // An empty range writes nothing, not even a blank line.
  if (count == 0) return;
  // The last line is still pending here, because the loop writes a full one only when another
  // character follows. Exactly 40 characters therefore give one line, with no empty second.
  line.resize(kLine, ' ');
  uio::write(unit, "(A)", {line});
}

void prtval(std::int32_t unit, std::int32_t rec, std::int32_t type, std::int32_t layout, std::int32_t word_size,
            std::span<const std::byte> words, std::span<const std::byte> reals, std::int32_t first,
            std::int32_t last) {
  const bool five = layout == 2;
  // The three blocks are not exclusive: type 5 prints reals then integers, type 2 integers then
  // text, type 4 reals then text.
  if (type == 3 || type == 4 || type == 5) {
    uio::write(unit,
               five ? "(' CONTENTS OF RECORD ',I6,', WORDS ',I6,' THRU ',I6,         ', IN 5(1X,F10.3) FORMAT')"
                    : "(' CONTENTS OF RECORD ',I6,', WORDS ',I6,' THRU ',I6,         ', IN 10(1X,F5.1) FORMAT')",
               {rec, first, last});
    // Counted in 4-byte steps whatever WORD_SIZE is: value 3 is bytes 9 to 12 of REALS.
    const std::vector<float> v = values<float>(reals, first, last);
    uio::write(unit, five ? "(5(1X,F10.3))" : "(10(1X,F5.1))", {uio::Val::reals(v)});
  }
  if (type == 1 || type == 2 || type == 5) {
    uio::write(unit,
               five ? "(' CONTENTS OF RECORD ',I6,', WORDS ',I6,' THRU ',I6,         ', IN 5(1X,I10) FORMAT')"
                    : "(' CONTENTS OF RECORD ',I6,', WORDS ',I6,' THRU ',I6,         ', IN 10(1X,I5) FORMAT')",
               {rec, first, last});
    const std::vector<std::int32_t> v = integers(words, word_size, first, last);
    uio::write(unit, five ? "(5(1X,I10))" : "(10(1X,I5))", {uio::Val::ints(v)});
  }
  if (type == 2 || type == 4) {
    uio::write(unit, "(' CONTENTS OF RECORD ',I6,', WORDS ',I6,' THRU ',I6,         ', IN 10(1X,A4) FORMAT')",
               {rec, first, last});
    // Turns the word range into the byte range prtasc expects: words 3 to 4 of 4 bytes are bytes 9
    // to 16. The products are 64-bit and clamped before they are narrowed.
    const std::int64_t size = std::clamp(word_size, 1, 4);
    prtasc(unit, words, static_cast<std::int32_t>(std::clamp<std::int64_t>((first - 1) * size + 1, INT32_MIN, INT32_MAX)),
           static_cast<std::int32_t>(std::clamp<std::int64_t>(last * size, INT32_MIN, INT32_MAX)));
  }
}

void sortingmods(std::span<const std::int32_t> mod_dates, std::int32_t n, std::int32_t start, std::int32_t end,
                 std::int32_t interval, std::span<std::int32_t, 1000> plist) {
  // Leaves PLIST as it was, and keeps the divisions below from dividing by zero.
  if (interval <= 0) return;  // no steps to map
  constexpr std::int64_t kCapacity = 1000;
  const std::int64_t s = start, i = interval;
  // Both ends count: a run 0 to 24 at interval 6 has 5 steps. Only that many entries, 1000 at
  // most, are cleared.
  const std::int64_t steps = (std::int64_t{end} - s) / i + 1;
  std::fill_n(plist.begin(), std::clamp<std::int64_t>(steps, 0, kCapacity), 0);
  // Later periods overwrite earlier ones, so their order in MOD_DATES decides overlaps. A pair not
  // wholly within the span ends the loop.
  for (std::int32_t p = 0; p < n && static_cast<std::size_t>(2 * p + 1) < mod_dates.size(); ++p) {
    // Zero-based and half open. With start 0 and interval 6, the period 12 to 24 gives from 1 and
    // to 5, so the steps at 6, 12, 18 and 24 are marked.
    const std::int64_t from = std::max<std::int64_t>((mod_dates[2 * p] - s) / i - 1, 0);
    const std::int64_t to = std::min<std::int64_t>((mod_dates[2 * p + 1] - s) / i + 1, kCapacity);
    // Periods are numbered from 1, which leaves 0 to mean that no period applies.
    for (std::int64_t k = from; k < to; ++k) plist[static_cast<std::size_t>(k)] = p + 1;
  }
}

}  // namespace volmar::shared

namespace shared = volmar::shared;

namespace {
// The viewer's buffer of one word size as bytes.
std::span<const std::byte> buffer(const void* p) {
  // The length is assumed, not measured: the caller's array must hold kViewerBuffer bytes.
  return {static_cast<const std::byte*>(p), static_cast<std::size_t>(shared::kViewerBuffer)};
}
}  // namespace

extern "C" {
void prtasc_(const std::int32_t* unit, const std::int8_t* bytes, const std::int32_t* first, const std::int32_t* last) {
  // The caller passes no length, so LAST serves as one and the array must hold that many bytes. A
  // negative LAST becomes an empty span instead of a huge unsigned size.
  shared::prtasc(*unit, {reinterpret_cast<const std::byte*>(bytes), static_cast<std::size_t>(std::max(*last, 0))},
                 *first, *last);
}

void prtval_(const std::int32_t* unit, const std::int32_t* irec, const std::int32_t* itype, const std::int32_t* ilay,
             const std::int32_t* isize, const std::int32_t* i4, const std::int16_t* i2, const std::int8_t* i1,
             const std::int32_t* first, const std::int32_t* last, const float* r4, const float* r2, const float* r1) {
  // The caller passes one pointer per word size, and only the one matching ISIZE is read. Sizes
  // other than 1 and 2 use the 4-byte pointers.
  const void* words = *isize == 2 ? static_cast<const void*>(i2) : *isize == 1 ? static_cast<const void*>(i1) : i4;
  const void* reals = *isize == 2 ? static_cast<const void*>(r2) : *isize == 1 ? static_cast<const void*>(r1) : r4;
  shared::prtval(*unit, *irec, *itype, *ilay, *isize, buffer(words), buffer(reals), *first, *last);
}

// Moves the four bytes unchanged, with no numeric conversion, so PLACE may have any type or
// alignment.
void putval_(const float* value, void* place) { std::memcpy(place, value, 4); }

void sortingmods(const std::int32_t* ModDates, const std::int32_t* ndtuhg, const std::int32_t* SRunDate,
                 const std::int32_t* ERunDate, const std::int32_t* Interval, std::int32_t* PList) {
  // A negative count becomes zero, so the span length below cannot wrap. ModDates must hold two
  // entries per period and PList 1000 entries.
  const std::int32_t n = std::max(*ndtuhg, 0);
  shared::sortingmods({ModDates, static_cast<std::size_t>(n) * 2}, n, *SRunDate, *ERunDate, *Interval,
                      std::span<std::int32_t, 1000>(PList, 1000));
}
void sortingmods_(const std::int32_t* ModDates, const std::int32_t* ndtuhg, const std::int32_t* SRunDate,
                  const std::int32_t* ERunDate, const std::int32_t* Interval, std::int32_t* PList) {
  // The same routine under the name with a trailing underscore, as Fortran callers commonly
  // expect.
  sortingmods(ModDates, ndtuhg, SRunDate, ERunDate, Interval, PList);
}
}
