// The trace list, the host's byte order, word byte swaps and the coder's two
// printing routines.
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string_view>

#include "grib2/base.hpp"
#include "grib2/diagnostic.hpp"
#include "platform/uio.hpp"
#include "volmar/grib2.h"

namespace volmar::grib2 {
namespace {

// Support routines over data the callers own, with no state kept here between calls. The unpk_ and
// pk_ entries are pairs over one shared routine each, so unpacking and packing behave alike. The
// byte order is tested on each call and the swap does not consult it, so the caller decides
// whether to swap. Printed messages pass through diagnostic, which tries unit 0 when the first
// write fails.
bool big_endian() {
  std::int32_t i = 0;
  unsigned char b[4] = {0, 0, 0, 1};  // the byte at the highest address set
  std::memcpy(&i, b, 4);
  return i == 1;
}

// In place, and its own inverse: 0x11223344 becomes 0x44332211 and back.
void swap_words(std::uint32_t* p, std::size_t n) {
  for (std::size_t k = 0; k < n; ++k) {
    const std::uint32_t w = p[k];
    p[k] = (w >> 24) | ((w >> 8) & 0xFF00u) | ((w << 8) & 0xFF0000u) | (w << 24);
  }
}

}  // namespace

void diagnostic(std::int32_t unit, std::string_view fmt, std::initializer_list<uio::Val> items) {
  if (uio::write(unit, fmt, items, uio::kAll) != uio::kOk) uio::write(0, fmt, items, uio::kAll);
}

// The list is two columns of ndjer rows, codes first, then severities. With ndjer 10 and kjer 3,
// the entry goes to jer[3] and jer[13] and kjer becomes 4.
void trace(std::int32_t* jer, std::int32_t ndjer, std::int32_t& kjer, std::int32_t nerr, std::int32_t isevere) {
  if (ndjer < 1 || kjer < 0) return;
  const std::int64_t rows = ndjer;
  std::int64_t k = std::int64_t{kjer} + 1;
  if (k <= rows) {
    jer[k - 1] = nerr;
    jer[rows + k - 1] = isevere;
    kjer = static_cast<std::int32_t>(k);
  } else {
    // A full list ends in a fatal 999 row; later entries overwrite it again.
    k = rows;
    jer[k - 1] = 999;
    jer[rows + k - 1] = 2;
    kjer = ndjer;
  }
}

}  // namespace volmar::grib2

namespace g2 = volmar::grib2;

extern "C" {

void unpk_trace_(std::int32_t*, std::int32_t* jer, std::int32_t* ndier, std::int32_t* kier, std::int32_t* nerr,
                 std::int32_t* isevere) {
  g2::trace(jer, *ndier, *kier, *nerr, *isevere);
}
void pk_trace_(std::int32_t*, std::int32_t* jer, std::int32_t* ndier, std::int32_t* kier, std::int32_t* nerr,
               std::int32_t* isevere) {
  g2::trace(jer, *ndier, *kier, *nerr, *isevere);
}

std::int32_t unpk_endian_(void) { return g2::big_endian() ? 1 : 0; }
std::int32_t pk_endian_(void) { return g2::big_endian() ? 1 : 0; }

void unpk_swap_(std::uint32_t* p_data, std::size_t* num_elements) { g2::swap_words(p_data, *num_elements); }
void pk_swap_(std::uint32_t* p_data, std::size_t* num_elements) { g2::swap_words(p_data, *num_elements); }

void ierx_(std::int32_t* kfildo, std::int32_t* ip1, std::int32_t* ios, const char* rutine, const char* statmt,
           std::size_t rutine_len, std::size_t statmt_len) {
  static constexpr std::string_view fmt =
      "(/,' ****SYSTEM STATUS CODE ERROR =',I5,                             ' IN ROUTINE ',A6,' NEAR ',A4)";
  const std::string_view r(rutine, rutine_len), s(statmt, statmt_len);
  g2::diagnostic(*kfildo, fmt, {*ios, r, s});
  // One message is enough when both units are the same.
  if (*ip1 != *kfildo) g2::diagnostic(*ip1, fmt, {*ios, r, s});
}

void timpr_(std::int32_t*, std::int32_t* kfildo, const char* ititle, std::size_t ititle_len) {
  const std::time_t now = std::time(nullptr);
  // Zeroed so that the date prints as empty text if localtime gives null.
  char date[32] = {};
  if (const std::tm* local = std::localtime(&now)) std::strftime(date, sizeof date, "%a %b %e %H:%M:%S %Y", local);
  g2::diagnostic(*kfildo, "(' ',A20,'   DATE/TIME:  ',A24)", {std::string_view(ititle, ititle_len), date});
}

void grib2packer_test_main(void) { uio::write_list(6, {g2::big_endian()}); }

}  // extern "C"
