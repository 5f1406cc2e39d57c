// Definition members of the system dataset ("DATAUNIT", "DATATYPE",
// "RRSTYPE2", ...) read record by record: the ddname formed from UIOX.LSYS,
// the member reader called until the end of the member or a failure, and the
// member closed with a blank member name on every path (the destructor closes
// it when the reader has not).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include <initializer_list>

#include "files/datasets.hpp"
#include "frame/errors.hpp"
#include "platform/uio.hpp"
#include "volmar/records.h"

namespace volmar::shared {

// A message of the member readers: the error banner on LP (counted against
// LP, no caller counter), then the line, which begins "+" to land on it.
inline void error_line(std::string_view fmt, std::initializer_list<uio::Val> items) {
  std::int32_t no_count = -1;
  frame::ueror(uiox_.LP, 1, no_count);
  uio::write(uiox_.LP, fmt, items);
}

class MemberReader {
 public:
  // IPRERR is the member reader's print switch (above 0 warnings, below 0 errors).
  MemberReader(std::string_view member, std::int32_t iprerr) : member_(member), iprerr_(iprerr) {
    std::int32_t st = 0;
    files::uddnst(FixedText{ddname_.data(), ddname_.size()}, uiox_.LSYS, 1, st);
    formed_ = st == 0;
  }
  MemberReader(const MemberReader&) = delete;
  MemberReader& operator=(const MemberReader&) = delete;
  ~MemberReader() { close(); }

  // False when the ddname of the system dataset could not be formed.
  bool formed() const { return formed_; }
  std::string_view ddname() const { return {ddname_.data(), ddname_.size()}; }

  // Reads the next record: the member reader's status (0 a record, 2 end of member).
  std::int32_t next() {
    std::int32_t lrecl = 0, st = 0;
    files::urdpds(ddname(), member_, iprerr_, FixedText{rec_.data(), rec_.size()}, lrecl, numrec_, iflag_, st);
    opened_ = true;
    return st;
  }
  // The record last read, 80 columns.
  std::string_view record() const { return {rec_.data(), rec_.size()}; }
  std::int32_t records_read() const { return numrec_; }

  // Closes the member's file (a call with a blank member name).
  void close() {
    if (!opened_) return;
    opened_ = false;
    std::int32_t lrecl = 0, st = 0;
    files::urdpds(ddname(), " ", iprerr_, FixedText{rec_.data(), rec_.size()}, lrecl, numrec_, iflag_, st);
  }

 private:
  std::array<char, 8> ddname_ = {'F', 'T', 'X', 'X', 'F', '0', '0', '1'};
  std::string_view member_;
  std::int32_t iprerr_;
  std::array<char, 80> rec_{};
  std::int32_t numrec_ = 0, iflag_ = 0;
  bool formed_ = false, opened_ = false;
};

}  // namespace volmar::shared
