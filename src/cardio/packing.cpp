// Packed characters, word comparisons and key hashing.
#include "cardio/packing.hpp"

#include <cstring>

#include "frame/words.hpp"
#include "platform/uio.hpp"
#include "volmar/packing.h"
#include "volmar/records.h"

namespace volmar::cardio {
namespace {

const unsigned char* bytes(const void* p) { return static_cast<const unsigned char*>(p); }
unsigned char* bytes(void* p) { return static_cast<unsigned char*>(p); }

// A word holding one character in the blank form.
std::int32_t blank_form(unsigned char c) {
  const unsigned char b[4] = {c, ' ', ' ', ' '};
  std::int32_t w;
  std::memcpy(&w, b, 4);
  return w;
}

}  // namespace

void unpaks(const void* in, std::int32_t* iout, std::int32_t num, std::int32_t max, std::int32_t& istat) {
  if (udebug_.IUTLTR > 0) uio::write_list(udebug_.IOGDB, {"ENTER UNPAKS"});
  istat = 0;
  const std::int64_t nc = 4 * std::int64_t{num};
  if (max < nc) {
    uio::write(uiox_.LP,
               "('0**ERROR** IN UNPAKS - NUMBER OF CHARACTERS TO BE ',' PACKED (',I3,"
               "') EXCEEDS SIZE OF OUTPUT ARRAY (',I3,').')",
               {nc, max});
    istat = 1;
  } else {
    const std::int64_t n = nc > 0 ? nc : 0;
    for (std::int64_t i = 0; i < n; ++i) iout[i] = blank_form(bytes(in)[i]);
    if (max > n) std::memset(iout + n, ' ', 4 * static_cast<std::size_t>(max - n));
  }
  if (udebug_.IUTLTR > 0) uio::write_list(udebug_.IOGDB, {"EXIT UNPAKS"});
}

void unpack(const void* in, std::int32_t* iout, std::int32_t icount) {
  for (std::int32_t i = 0; i < icount; ++i) {
    const unsigned char b[4] = {0, 0, 0, bytes(in)[i]};
    std::memcpy(&iout[i], b, 4);
  }
  if (udsi_.NOBUG > 0) uio::write(uio_.LPD, "(' *** EXIT UNPACK')");
}

void upack1(const std::int32_t* in, void* iout, std::int32_t icount) {
  if (udebug_.IUTLTR > 0) uio::write_list(udebug_.IOGDB, {"ENTER UPACK1"});
  unsigned char* out = bytes(iout);
  for (std::int32_t i = 0; i < icount; ++i) out[i] = bytes(&in[i])[0];
  // Blank-filled to the end of the last word, so the packed text ends on a word boundary.
  const std::int32_t r = icount % 4;
  if (icount > 0 && r > 0) std::memset(out + icount, ' ', static_cast<std::size_t>(4 - r));
  if (udebug_.IUTLTR > 0) uio::write_list(udebug_.IOGDB, {"EXIT UPACK1"});
}

// The work arrays receive A and B one character per word; copies never run
// past MAXA / MAXB and the search tries every starting position, so a partial
// match does not hide a match that starts inside it ("AB" is found in "AAB").
void ufdstr(const void* iastrn, std::int32_t iap, std::int32_t* iupsta, std::int32_t maxa, std::int32_t numwa,
            std::int32_t numca, const void* ibstrn, std::int32_t ibp, std::int32_t* iupstb, std::int32_t maxb,
            std::int32_t numb, std::int32_t& index, std::int32_t& istat) {
  index = 0;
  istat = 0;
  volmar::frame::umemst(udatas_.IBLNK, iupsta, maxa);
  volmar::frame::umemst(udatas_.IBLNK, iupstb, maxb);
  auto load = [](const void* str, std::int32_t packed, std::int32_t* work, std::int32_t max, std::int32_t num,
                 std::int32_t& st) {
    if (packed != 0) {
      unpaks(str, work, num, max, st);
    } else {
      volmar::frame::umemov(str, work, num < max ? num : max);
    }
  };
  load(iastrn, iap, iupsta, maxa, numwa, istat);
  if (istat == 0) load(ibstrn, ibp, iupstb, maxb, numb, istat);
  // NUMCA characters of A must lie in its work array.
  if (istat == 0 && (numca < 1 || numca > maxa)) istat = 1;
  if (istat == 0) {
    for (std::int32_t j = 0; j + numca <= maxb && index == 0; ++j) {
      if (std::memcmp(iupsta, iupstb + j, 4 * static_cast<std::size_t>(numca)) == 0) index = j + 1;
    }
  }
  if (udsi_.NOBUG == 3) uio::write(uio_.LPD, "(' *** EXIT UFDSTR-INDEX=',I2,3X,'ISTAT=',I2)", {index, istat});
}

void ucmpar(const void* iray, const void* jray, std::int32_t num, std::int32_t& istat) {
  istat = (num <= 0 || std::memcmp(iray, jray, 4 * static_cast<std::size_t>(num)) == 0) ? 0 : 1;
}

void unamcp(std::string_view strng1, std::string_view strng2, std::int32_t& istat) {
  const std::string_view a = strng1.substr(0, 8), b = strng2.substr(0, 8);
  istat = blank_padded_equal(a, b) ? 0 : 1;
  if (ucmdbx_.ICMTRC > 0)
    uio::write(ucmdbx_.ICMPRU, "(' *** EXIT UNAMCP : STRNG1=',A8,' STRNG2=',A8,' ISTAT=',I2)", {a, b, istat});
}

// Halfwords are read from the key's bytes, the first character of each pair
// in the low byte: the same key text gives the same index on any host.
void pphash(std::int32_t ihold, const void* key, std::int32_t& ihash) {
  std::int32_t k[6];
  for (int i = 0; i < 6; ++i)
    k[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes(key)[2 * i] | (bytes(key)[2 * i + 1] << 8)));
  std::int32_t s = k[0];
  for (int i = 1, f = 4; i < 6; ++i, f *= 2) s += k[i] / f + f * k[i];
  // A table without slots has no index to give.
  ihash = ihold < 1 ? 0 : (s < 0 ? -s : s) % ihold + 1;
}

}  // namespace volmar::cardio

using namespace volmar::cardio;

extern "C" {

void unpaks_(const void* in, std::int32_t* iout, const std::int32_t* num, const std::int32_t* max,
             std::int32_t* istat) {
  unpaks(in, iout, *num, *max, *istat);
}
void unpack_(const void* in, std::int32_t* iout, const std::int32_t* icount) { unpack(in, iout, *icount); }
void upack1_(const std::int32_t* in, void* iout, const std::int32_t* icount) { upack1(in, iout, *icount); }
void ufdstr_(const void* iastrn, const std::int32_t* iap, std::int32_t* iupsta, const std::int32_t* maxa,
             const std::int32_t* numwa, const std::int32_t* numca, const void* ibstrn, const std::int32_t* ibp,
             std::int32_t* iupstb, const std::int32_t* maxb, const std::int32_t* numb, std::int32_t* index,
             std::int32_t* istat) {
  ufdstr(iastrn, *iap, iupsta, *maxa, *numwa, *numca, ibstrn, *ibp, iupstb, *maxb, *numb, *index, *istat);
}
void ucmpar_(const void* iray, const void* jray, const std::int32_t* num, std::int32_t* istat) {
  ucmpar(iray, jray, *num, *istat);
}
void unamcp_(const void* strng1, const void* strng2, std::int32_t* istat) {
  unamcp({static_cast<const char*>(strng1), 8}, {static_cast<const char*>(strng2), 8}, *istat);
}
void pphash_(const std::int32_t* ihold, const void* key, std::int32_t* ihash) { pphash(*ihold, key, *ihash); }

}  // extern "C"
