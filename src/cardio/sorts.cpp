// Multi-key exchange sorts of word tables.
#include "cardio/sorts.hpp"

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "cardio/strings.hpp"
#include "frame/pages.hpp"
#include "platform/uio.hpp"
#include "volmar/records.h"
#include "volmar/sorts.h"

namespace volmar::cardio {
namespace {

using uio::Val;

// How the words of an item are shown in the debug listings of one routine.
struct Style {
  std::string_view int_heading;   // words shown as integers
  std::string_view text_heading;  // words shown as 4 characters
  bool before_after;              // the sorted listing is headed "ARRAY AFTER SORTING"
};
constexpr Style kUsort1{"('0PRINTED IN 10(1X,I5) FORMAT')", "('0PRINTED IN 10(1X,A4) FORMAT')", false};
constexpr Style kUsort2{"('0PRINTED IN (I4,1X) FORMAT')", "('0PRINTED IN (A4,1X) FORMAT')", true};

struct Table {
  std::int32_t idim1;
  std::int32_t num;
  std::size_t width() const { return idim1 > 0 ? static_cast<std::size_t>(idim1) : 0; }
  std::size_t at(std::int32_t item) const { return static_cast<std::size_t>(item - 1) * width(); }
};

// A heading line begins with "0" (a blank line first), so it counts as two.
void heading(std::string_view fmt, std::initializer_list<Val> items = {}) {
  frame::uline(ucmdbx_.ICMPRU, 2);
  trace_fmt(fmt, items, Count::None);
}

// Lists a table twice, its words as integers then as characters. With `order`
// each line I shows input item order[I] of `table` and that number; without,
// item I itself.
void listing(const Style& style, const Table& t, const std::int32_t* table, const std::int32_t* order) {
  const std::string_view fmts[2][2] = {
      {"(' I=',I5,3X,10(1X,I5))", "(' I=',I5,3X,10(1X,A4))"},
      {"(' I=',I5,3X,'ISPTR(I)=',I5,3X,10(1X,I5))", "(' I=',I5,3X,'ISPTR(I)=',I5,3X,10(1X,A4))"}};
  for (int part = 0; part < 2; ++part) {
    heading(part == 0 ? style.int_heading : style.text_heading);
    for (std::int32_t i = 1; i <= t.num; ++i) {
      const std::int32_t src = order ? order[i - 1] : i;
      const std::int32_t* words = table + t.at(src);
      const Val w = part == 0 ? Val::ints({words, t.width()})
                              : Val::pieces(word_text(words, t.width()), 4);
      if (order) {
        trace_fmt(fmts[1][part], {i, src, w});
      } else {
        trace_fmt(fmts[0][part], {i, w});
      }
    }
  }
}

// Word k of two items compared: negative, zero or positive.
using Compare = int (*)(const std::int32_t* a, const std::int32_t* b);
int compare_text(const std::int32_t* a, const std::int32_t* b) { return std::memcmp(a, b, 4); }
int compare_int(const std::int32_t* a, const std::int32_t* b) { return (*a > *b) - (*a < *b); }

struct Counts {
  std::int64_t npass = 0;
  std::int64_t nswtch = 0;
};

// The exchange sort on key words first..last (1-based). For each key the passes
// exchange neighbours only when they agree on every earlier key, so a key never
// disturbs the order the earlier keys made, and only when strictly greater, so
// items equal on all keys keep their input order.
Counts exchange_sort(const Table& t, std::int32_t first, std::int32_t last, Compare cmp, std::int32_t* table,
                     std::int32_t* isptr) {
  Counts c;
  std::vector<std::int32_t> tmp(t.width());
  for (std::int32_t k = first; k <= last; ++k) {
    std::int32_t nlim = t.num - 1;
    for (std::int32_t pass = 1; pass <= t.num - 1; ++pass) {
      bool sw = false;
      for (std::int32_t j = 1; j <= nlim; ++j) {
        ++c.npass;
        std::int32_t* a = table + t.at(j);
        std::int32_t* b = table + t.at(j + 1);
        if (cmp(a + (k - 1), b + (k - 1)) <= 0) continue;
        bool earlier_equal = true;
        for (std::int32_t e = first; e < k && earlier_equal; ++e) earlier_equal = cmp(a + (e - 1), b + (e - 1)) == 0;
        if (!earlier_equal) continue;
        std::memcpy(tmp.data(), a, 4 * t.width());
        std::memcpy(a, b, 4 * t.width());
        std::memcpy(b, tmp.data(), 4 * t.width());
        if (isptr) std::swap(isptr[j - 1], isptr[j]);
        sw = true;
        ++c.nswtch;
      }
      if (!sw) break;
      --nlim;
    }
  }
  return c;
}

// Copies the table (and the identity permutation when asked), then sorts the copy.
// A one-item table gets its copy too, so a caller may always read IARAY2.
void sort_copy(const Style& style, const Table& t, std::int32_t first, std::int32_t last, Compare cmp,
               const std::int32_t* iaray1, std::int32_t* iaray2, std::int32_t* isptr) {
  if (t.num < 1) return;
  std::int32_t* perm = isptr && isptr[0] > 0 ? isptr : nullptr;
  if (t.width() > 0) std::memmove(iaray2, iaray1, 4 * t.width() * static_cast<std::size_t>(t.num));
  if (perm)
    for (std::int32_t i = 1; i <= t.num; ++i) perm[i - 1] = i;
  if (t.num == 1) return;
  const Counts c = exchange_sort(t, first, last, cmp, iaray2, perm);
  if (debugging(0))
    trace_fmt("(' NUMBER OF PASSES=',I12,3X,'NUMBER OF SWITCHES=',I12)", {c.npass, c.nswtch});
  if (debugging(1)) {
    if (style.before_after) {
      heading("('0ARRAY ',A,' SORTING')", {"AFTER"});
    } else {
      heading("('0ARRAY SORTED IN ASCENDING ORDER')");
    }
    if (perm) {
      listing(style, t, iaray1, perm);
    } else {
      listing(style, t, iaray2, nullptr);
    }
  }
}

}  // namespace

void usort1(std::int32_t idim1, std::int32_t num, const std::int32_t* iaray1, std::int32_t* iaray2,
            std::int32_t* isptr, std::int32_t& istat) {
  if (tracing(0)) trace_fmt("(' *** ENTER USORT1')", {});
  if (debugging(0)) trace_fmt("(' IDIM1=',I3,3X,'NUM=',I6)", {idim1, num});
  istat = 0;
  const Table t{idim1, num};
  sort_copy(kUsort1, t, 1, idim1, compare_text, iaray1, iaray2, isptr);
  if (tracing(0)) trace_fmt("(' *** EXIT USORT1 - ISTAT=',I3)", {istat});
}

void usort2(std::int32_t idim1, std::int32_t num, std::int32_t iword1, std::int32_t iword2,
            const std::int32_t* iaray1, std::int32_t* iaray2, std::int32_t* isptr, std::int32_t& istat) {
  if (tracing(0)) trace_fmt("(' *** ENTER USORT2')", {});
  if (debugging(0))
    trace_fmt("(' IDIM1=',I3,3X,'NUM=',I6,3X,'IWORD1=',I3,3X,'IWORD2=',I3)", {idim1, num, iword1, iword2});
  istat = 0;
  const Table t{idim1, num};
  // Key words outside the item would be read from the neighbouring items or
  // past the table: such a call sorts nothing.
  if (iword1 < 1 || iword2 > idim1) {
    istat = 1;
  } else {
    if (debugging(1)) {
      heading("('0ARRAY ',A,' SORTING')", {"BEFORE"});
      listing(kUsort2, t, iaray1, nullptr);
    }
    sort_copy(kUsort2, t, iword1, iword2, compare_int, iaray1, iaray2, isptr);
  }
  if (tracing(0)) trace_fmt("(' *** EXIT USORT2 - ISTAT=',I3)", {istat});
}

}  // namespace volmar::cardio

using namespace volmar::cardio;

extern "C" {

void usort1_(const int32_t* idim1, const int32_t* num, const int32_t* iaray1, int32_t* iaray2, int32_t* isptr,
             int32_t* istat) {
  usort1(*idim1, *num, iaray1, iaray2, isptr, *istat);
}

void usort2_(const int32_t* idim1, const int32_t* num, const int32_t* iword1, const int32_t* iword2,
             const int32_t* iaray1, int32_t* iaray2, int32_t* isptr, int32_t* istat) {
  usort2(*idim1, *num, *iword1, *iword2, iaray1, iaray2, isptr, *istat);
}

}  // extern "C"
