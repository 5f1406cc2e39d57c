// The error text of the GRIB reader, the growing-string formatter, the word
// look-up, the growing line reader and decimal rounding.
#include "gridded/errtext.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "gridded/support.hpp"
#include "platform/os.hpp"
#include "volmar/grib_text.h"

extern "C" {
// Builds strings that grow on the heap, with append_formatted doing the formatting for the four
// Sprintf functions and for preErrSprintf. A string travels as a pointer and a length that counts
// the closing NUL, with 0 meaning no string yet. errBuffer and errBuff_len are such a pair, shared
// by errSprintf and preErrSprintf, and must change together. The look-up, line reader and rounding
// functions at the end stand apart from that state.
char* errBuffer = nullptr;
int errBuff_len = 0;
const double POWERS_ONE[18] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,
                               1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17};
}

namespace volmar::gridded {
namespace {

// A growing string being appended to: the allocation always equals the text
// length plus one, so the next append starts at the true end of the text.
struct Growing {
  char* buf;
  int len;

  // Needs len to be at least 1. Adding "cde" to "ab" (len 3) reallocates to 6 bytes, copies to
  // offset 2, puts the NUL at index 5 and sets len to 6. The piece must not lie inside buf, which
  // the reallocation may move.
  void add(std::string_view piece) {
    if (piece.empty()) return;
    std::size_t used = static_cast<std::size_t>(len) - 1;
    buf = static_cast<char*>(c_realloc(buf, used + piece.size() + 1));
    std::memcpy(buf + used, piece.data(), piece.size());
    buf[used + piece.size()] = '\0';
    len = static_cast<int>(used + piece.size() + 1);
  }
};

constexpr std::size_t kLongestSpec = 19;  // a directive of 20 characters or more is copied as text

// Flags such as "-" are not accepted, so "%-5d" comes out as the text "-5d" and takes no argument.
// "%%" gives "%" by the same default branch.
bool is_width(char c) { return (c >= '0' && c <= '9') || c == '.'; }

// The C formatter's text for one directive (digits and points kept), in the C locale.
template <typename T>
std::string standard(std::string_view digits, char conv, T value) {
  std::string spec = "%";
  spec.append(digits);
  spec.push_back(conv);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  return platform::format_c_locale(spec.c_str(), value);
#pragma GCC diagnostic pop
}

}  // namespace

void append_formatted(char** ptr, int* len, const char* fmt, std::va_list ap) {
  // An empty format allocates nothing, so a null *ptr stays null; preErrSprintf relies on this.
  if (!fmt || !*fmt) return;
  Growing g{*ptr, *len};
  // With length 0 the old *ptr is neither read nor freed. The one-byte empty string set up here
  // gives add the closing NUL it counts on.
  if (g.len == 0) {
    g.buf = static_cast<char*>(c_malloc(1));
    g.buf[0] = '\0';
    g.len = 1;
  }
  std::string_view rest(fmt);
  while (!rest.empty()) {
    std::size_t pct = rest.find('%');
    if (pct == std::string_view::npos) {
      g.add(rest);
      break;
    }
    g.add(rest.substr(0, pct));
    std::string_view spec = rest.substr(pct);  // from the "%"
    std::size_t i = 1;
    while (i < spec.size() && is_width(spec[i])) ++i;
    std::string_view digits = spec.substr(1, i - 1);
    if (i == spec.size()) {  // the format ends inside the directive
      g.add(digits);
      break;
    }
    bool modifier = spec[i] == 'h' || spec[i] == 'l' || spec[i] == 'L';
    if (modifier) ++i;
    if (i == spec.size()) {  // ends after a length letter: nothing to convert
      g.add(spec.substr(1));
      break;
    }
    char conv = spec[i];
    std::string_view whole = spec.substr(0, i + 1);
    rest = spec.substr(i + 1);
    if (whole.size() > kLongestSpec) {
      g.add(whole);
      continue;
    }
    bool bare = whole.size() == 2;
    switch (conv) {
      case 'd':
        g.add(standard(digits, 'd', va_arg(ap, int)));
        break;
      case 'f':
        g.add(standard(digits, 'f', va_arg(ap, double)));
        break;
      case 'c': {
        char c = static_cast<char>(va_arg(ap, int));
        g.add(std::string_view(&c, 1));
        break;
      }
      case 's':
        if (bare) {
          const char* s = va_arg(ap, const char*);
          g.add(s ? s : "(null)");
        } else {
          g.add(whole.substr(1));
        }
        break;
      case 'S':
        if (bare) {
          // The argument is a list of strings ended by a null pointer: "a", "b", null gives "a,b".
          // A null list adds nothing.
          const char* const* list = va_arg(ap, const char* const*);
          for (int k = 0; list && list[k]; ++k) {
            if (k) g.add(",");
            g.add(list[k]);
          }
        } else {
          g.add(whole.substr(1));
        }
        break;
      default:
        g.add(whole.substr(1));
        break;
    }
  }
  *ptr = g.buf;
  *len = g.len;
}

}  // namespace volmar::gridded

using volmar::gridded::append_formatted;

extern "C" void AllocSprintf(char** Ptr, int* LenBuff, const char* fmt, ...) {
  std::va_list ap;
  va_start(ap, fmt);
  append_formatted(Ptr, LenBuff, fmt, ap);
  va_end(ap);
}

// Overwrites *Ptr without freeing it, so a caller that reuses the pointer must free the old string
// first.
extern "C" void mallocSprintf(char** Ptr, const char* fmt, ...) {
  *Ptr = nullptr;
  int len = 0;
  std::va_list ap;
  va_start(ap, fmt);
  append_formatted(Ptr, &len, fmt, ap);
  va_end(ap);
}

extern "C" void reallocSprintf(char** Ptr, const char* fmt, ...) {
  if (!fmt) return;
  // The length is measured afresh, so *Ptr must be null or a NUL-terminated heap string: "ab"
  // gives 3.
  int len = *Ptr ? static_cast<int>(std::strlen(*Ptr)) + 1 : 0;
  std::va_list ap;
  va_start(ap, fmt);
  append_formatted(Ptr, &len, fmt, ap);
  va_end(ap);
}

extern "C" char* errSprintf(const char* fmt, ...) {
  if (!fmt) {
    // A null format hands the collected text to the caller, who then owns it. Clearing both
    // globals makes the next message start a new string.
    char* text = errBuffer;
    errBuffer = nullptr;
    errBuff_len = 0;
    return text;
  }
  std::va_list ap;
  va_start(ap, fmt);
  append_formatted(&errBuffer, &errBuff_len, fmt, ap);
  va_end(ap);
  return nullptr;
}

extern "C" void preErrSprintf(const char* fmt, ...) {
  if (!fmt) return;
  char* front = nullptr;
  int len = 0;
  std::va_list ap;
  va_start(ap, fmt);
  append_formatted(&front, &len, fmt, ap);
  va_end(ap);
  if (!front) return;  // nothing to put in front
  if (errBuff_len != 0) {
    std::size_t a = static_cast<std::size_t>(len) - 1, b = static_cast<std::size_t>(errBuff_len) - 1;
    // With "ab" in front of "xyz", a is 2 and b is 3: the block grows to 6 bytes and b + 1 = 4
    // bytes are copied, the NUL included.
    front = static_cast<char*>(volmar::gridded::c_realloc(front, a + b + 1));
    std::memcpy(front + a, errBuffer, b + 1);
    std::free(errBuffer);
    len = static_cast<int>(a + b + 1);
  }
  errBuffer = front;
  errBuff_len = len;
}

extern "C" int GetIndexFromStr(const char* arg, char** Opt, int* Index) {
  // Opt must end with a null pointer. The match is exact, the first of equal entries wins, and
  // *Index keeps its value when nothing matches.
  for (int i = 0; Opt[i]; ++i) {
    if (std::strcmp(arg, Opt[i]) == 0) {
      *Index = i;
      return i;
    }
  }
  return -1;
}

extern "C" int reallocFGets(char** Ptr, int* LenBuff, FILE* fp) {
  constexpr int kStep = 80;
  char* buf = *Ptr;
  int len = *LenBuff;
  int j = 0;
  int c;
  while ((c = std::getc(fp)) != EOF && c != '\n') {
    if (j >= len) {
      len += kStep;
      buf = static_cast<char*>(volmar::gridded::c_realloc(buf, static_cast<std::size_t>(len)));
    }
    buf[j++] = static_cast<char>(c);
  }
  int stored;
  if (c == '\n') {
    // The newline and the NUL need indexes j and j + 1. With j = 79 and len = 80 the buffer grows
    // to 81 bytes.
    if (j + 1 >= len) {
      len = j + 2;
      buf = static_cast<char*>(volmar::gridded::c_realloc(buf, static_cast<std::size_t>(len)));
    }
    buf[j] = '\n';
    buf[j + 1] = '\0';
    stored = j + 1;
  } else {
    // Covers the end of the file, even with nothing read: a buffer of length 0 becomes an empty
    // string and the result is 0.
    if (len <= j) {
      len = j + 1;
      buf = static_cast<char*>(volmar::gridded::c_realloc(buf, static_cast<std::size_t>(len)));
    }
    buf[j] = '\0';
    stored = j;
  }
  *Ptr = buf;
  *LenBuff = len;
  return stored;
}

extern "C" double myRound(double data, signed char place) {
  // Keeps the index within the 18 entries of POWERS_ONE. Halves round upward: with place 0, 2.5
  // gives 3 and -2.5 gives -2.
  int p = place < 0 ? 0 : place > 17 ? 17 : place;
  return std::floor(data * POWERS_ONE[p] + 0.5) / POWERS_ONE[p];
}
