// Bitmap and simple unpacking.
#include "grib2/unpack.hpp"

#include <cstdint>

#include "grib2/base.hpp"
#include "volmar/grib2_decoder.h"

namespace volmar::grib2 {

Scaling scaling(std::int32_t d, std::int32_t e) {
  Scaling s{};
  s.iscal = (d != 0 ? 1 : 0) + (e != 0 ? 2 : 0);
  // Single-precision powers by repeated squaring, as a Fortran REAL**INTEGER.
  s.scal10 = d != 0 ? __builtin_powif(10.0f, d) : 1.0f;
  s.scal2 = e != 0 ? __builtin_powif(2.0f, e) : 1.0f;
  s.rs = 1.0f / s.scal10;
  return s;
}

void boundary(std::int32_t& ipos, std::int32_t& locn) {
  ipos += (33 - ipos) % 8;
  if (ipos > 32) {
    ipos = 1;
    ++locn;
  }
}

std::int32_t unpkbmap(const std::int32_t* ipack, std::int32_t nd5, std::int32_t* ib, std::int32_t nxy,
                      std::int32_t l3264b, std::int32_t& locn, std::int32_t& ipos, std::int32_t& ier) {
  ier = 0;
  const std::int64_t n = nxy > 0 ? nxy : 0;
  if (n > 0) {
    if (ipos < 1 || ipos > 32) {
      ier = 7;
      return 1;
    }
    if (locn < 1 || bits_left(nd5, locn, ipos) < n) {
      ier = 6;
      return 1;
    }
    BitReader in(ipack, nd5, bit_offset(locn, ipos));
    for (std::int64_t k = 0; k < n; ++k) ib[k] = static_cast<std::int32_t>(in.get(1));
    set_cursor(in.offset(), locn, ipos);
  }
  std::int32_t skip = 0;
  return unpkbg(ipack, nd5, locn, ipos, skip, (33 - ipos) % 8, l3264b, ier);
}

std::int32_t unpklxbm(const std::int32_t* ipack, std::int32_t ndx, std::int32_t& locn, std::int32_t& ipos, float* a,
                      const std::int32_t* ibmp, std::int32_t nxy, std::int32_t nbit, float fmiss, float ref,
                      std::int32_t ibitmap, std::int32_t iscal, float scal10, float scal2, bool clean,
                      std::int32_t l3264b, std::int32_t& ier) {
  ier = 0;
  if (ipos < 1 || ipos > l3264b || ipos > 32) {
    ier = 7;
    return 1;
  }
  if (nbit < 0 || nbit > 32) {
    ier = 8;
    return 1;
  }
  const std::int64_t n = nxy > 0 ? nxy : 0;
  std::int64_t present = n;
  if (ibitmap != 0) {
    present = 0;
    for (std::int64_t k = 0; k < n; ++k) present += ibmp[k] != 0;
  }
  const std::int64_t need = std::int64_t{nbit} * present;
  if (need > 0 && (locn < 1 || bits_left(ndx, locn, ipos) < need)) {
    ier = 9;
    return 1;
  }
  const float rs = 1.0f / scal10;
  BitReader in(ipack, ndx, need > 0 ? bit_offset(locn, ipos) : 0);
  auto value = [&]() -> float {
    const float x = static_cast<float>(in.get(nbit));
    switch (iscal) {
      case 0: return x + ref;
      case 1: return (x + ref) * rs;
      case 2: return x * scal2 + ref;
      default: return (x * scal2 + ref) * rs;
    }
  };
  if (ibitmap == 0) {
    // One loop per scaling, the bits streamed from a 64-bit buffer.
    auto run = [&](auto scale) {
      std::int64_t k = 0;
      if (nbit > 0 && nbit <= 32 && need > 0) {
        const auto* w = reinterpret_cast<const std::uint32_t*>(ipack);
        const std::int64_t off = in.offset();
        std::int64_t word = off >> 5;
        std::uint64_t buf = std::uint64_t{w[word]} << (32 + (off & 31));  // unread bits at the top
        int have = 32 - static_cast<int>(off & 31);
        ++word;
        for (; k < n; ++k) {
          if (have < nbit) {
            // The bit test above keeps every word a value needs inside the array.
            const std::uint64_t next = word < ndx ? w[word] : 0;
            buf |= next << (32 - have);
            have += 32;
            ++word;
          }
          const auto x = static_cast<std::uint32_t>(buf >> (64 - nbit));
          buf <<= nbit;
          have -= nbit;
          a[k] = scale(static_cast<float>(x));
        }
        in.skip(std::int64_t{nbit} * n);
      } else {
        for (; k < n; ++k) a[k] = scale(0.0f);
      }
    };
    switch (iscal) {
      case 0: run([&](float x) { return x + ref; }); break;
      case 1: run([&](float x) { return (x + ref) * rs; }); break;
      case 2: run([&](float x) { return x * scal2 + ref; }); break;
      default: run([&](float x) { return (x * scal2 + ref) * rs; }); break;
    }
  } else {
    std::int64_t out = 0;
    for (std::int64_t k = 0; k < n; ++k) {
      if (ibmp[k] != 0) {
        a[out++] = value();
      } else if (!clean) {
        a[out++] = fmiss;
      }
    }
  }
  if (need > 0) set_cursor(in.offset(), locn, ipos);
  return 0;
}

void compact(float* a, const std::int32_t* ib, std::int64_t n) {
  std::int64_t out = 0;
  for (std::int64_t k = 0; k < n; ++k) {
    if (ib[k] != 0) a[out++] = a[k];
  }
}

}  // namespace volmar::grib2

namespace g2 = volmar::grib2;

extern "C" {

std::int32_t unpkbmap_(std::int32_t*, std::int32_t* ipack, std::int32_t* nd5, std::int32_t* ib, std::int32_t* nxy,
                       std::int32_t* l3264b, std::int32_t* locn, std::int32_t* ipos, std::int32_t* ier) {
  return g2::unpkbmap(ipack, *nd5, ib, *nxy, *l3264b, *locn, *ipos, *ier);
}

std::int32_t unpklxbm_(std::int32_t*, std::int32_t* ipack, std::int32_t* ndx, std::int32_t* locn, std::int32_t* ipos,
                       float* a, std::int32_t* ibmp, std::int32_t* nxy, std::int32_t* nbit, float* fmiss, float* ref,
                       std::int32_t* ibitmap, std::int32_t* iscal, float* scal10, float* scal2, std::int32_t* clean,
                       std::int32_t* l3264b, std::int32_t* ier) {
  return g2::unpklxbm(ipack, *ndx, *locn, *ipos, a, ibmp, *nxy, *nbit, *fmiss, *ref, *ibitmap, *iscal, *scal10,
                      *scal2, *clean != 0, *l3264b, *ier);
}

void boundary_(std::int32_t* ipos, std::int32_t* locn) { g2::boundary(*ipos, *locn); }

void unboustro_(float* a, std::int32_t* nx, std::int32_t* ny) { g2::unboustro(a, *nx, *ny); }

}  // extern "C"
