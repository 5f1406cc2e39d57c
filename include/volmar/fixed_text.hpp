// Fixed-length, blank-padded text as Fortran passes it: a pointer and a length,
// never NUL-terminated. Every exported routine turns its text arguments into
// FixedText once, at the shim, and works on views from there on.
// A C++20 header (std::span): clients that include it compile as C++20.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace volmar {

class FixedText {
 public:
  constexpr FixedText() = default;
  constexpr FixedText(char* data, std::size_t size) : data_(data), size_(size) {}
  constexpr FixedText(std::span<char> s) : data_(s.data()), size_(s.size()) {}

  constexpr char* data() const { return data_; }
  constexpr std::size_t size() const { return size_; }
  constexpr char& operator[](std::size_t i) const { return data_[i]; }
  // Column (1-based) access, as card and print columns are counted.
  constexpr char& col(std::size_t c) const { return data_[c - 1]; }

  constexpr std::string_view view() const { return {data_, size_}; }
  constexpr operator std::string_view() const { return view(); }

  // Length without trailing blanks.
  constexpr std::size_t trimmed_length() const {
    std::size_t n = size_;
    while (n > 0 && data_[n - 1] == ' ') --n;
    return n;
  }
  constexpr std::string_view trimmed() const { return {data_, trimmed_length()}; }

  // Blank-filled assignment: copies as much of `s` as fits, blanks the rest.
  void assign(std::string_view s) const {
    std::size_t n = std::min(s.size(), size_);
    if (n) std::memcpy(data_, s.data(), n);
    if (size_ > n) std::memset(data_ + n, ' ', size_ - n);
  }
  void fill(char c = ' ') const {
    if (size_) std::memset(data_, c, size_);
  }
  // A sub-field of columns [first, first+len), clamped to the field.
  constexpr FixedText sub(std::size_t first_col, std::size_t len) const {
    if (first_col < 1 || first_col > size_) return {data_ + size_, 0};
    std::size_t off = first_col - 1;
    return {data_ + off, std::min(len, size_ - off)};
  }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
};

// Read-only text views get the same helpers as free functions.
constexpr std::size_t trimmed_length(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return n;
}
constexpr std::string_view trim_right(std::string_view s) { return s.substr(0, trimmed_length(s)); }

// Compares two texts as Fortran does: the shorter one is taken as padded with blanks.
constexpr bool blank_padded_equal(std::string_view a, std::string_view b) {
  std::size_t n = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    char ca = i < a.size() ? a[i] : ' ';
    char cb = i < b.size() ? b[i] : ' ';
    if (ca != cb) return false;
  }
  return true;
}

// Blank-filled copy of `s` into a fixed field of `n` characters.
inline void assign_blank_padded(char* dst, std::size_t n, std::string_view s) { FixedText{dst, n}.assign(s); }

// A character word (a 32-bit integer holding up to four characters, characters
// first) seen as its four bytes, independent of the host's byte order.
inline std::string_view word_text(const void* words, std::size_t nwords) {
  return {static_cast<const char*>(words), nwords * 4};
}

}  // namespace volmar
