// Scan order and byte order conversions, and bit fields of a byte stream.
#include <cstdint>
#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "volmar/grib2_scan.h"

namespace {

// Maps between positions in a scanned grid and x, y coordinates, reverses the octets of array
// elements in memory or on their way to and from a file, and reads and writes values of arbitrary
// bit length. The two grid functions undo each other for the same flags and dimensions. The bit
// functions carry their place between calls in bufLoc, the number of bits left in the current byte
// (8 down to 1), while the caller advances its pointer by numUsed.
constexpr unsigned char kMinusI = 0x80;      // points of a row run east to west
constexpr unsigned char kPlusJ = 0x40;       // rows follow from south to north
constexpr unsigned char kColumns = 0x20;     // points of a column are consecutive
constexpr unsigned char kAlternate = 0x10;   // adjacent rows (or columns) run opposite ways

unsigned char* bytes(void* p) { return static_cast<unsigned char*>(p); }
const unsigned char* bytes(const void* p) { return static_cast<const unsigned char*>(p); }

}  // namespace

extern "C" {

// Takes a position counted from 0 and gives coordinates counted from 1, with Y growing northward.
// For Nx = 3, Ny = 2 and scan 0x10, row 3 gives j = 1, i = 0; the odd row turns i into 2, so X = 3
// and Y = 1.
void ScanIndex2XY(long row, long* X, long* Y, unsigned char scan, long Nx, long Ny) {
  long i, j;
  if (scan & kColumns) {
    i = row / Ny;
    j = row % Ny;
    if ((scan & kAlternate) && (i % 2) == 1) j = Ny - j - 1;
  } else {
    j = row / Nx;
    i = row % Nx;
    if ((scan & kAlternate) && (j % 2) == 1) i = Nx - i - 1;
  }
  *X = ((scan & kMinusI) ? Nx - i - 1 : i) + 1;
  *Y = ((scan & kPlusJ) ? j : Ny - j - 1) + 1;
}

void XY2ScanIndex(long* Row, long x, long y, unsigned char scan, long Nx, long Ny) {
  long i = x - 1, j = y - 1;
  // The direction flags are undone first, because the parity tests below need the row or column
  // number in scan order.
  if (scan & kMinusI) i = Nx - i - 1;
  if (!(scan & kPlusJ)) j = Ny - j - 1;
  if (scan & kColumns) {
    *Row = ((scan & kAlternate) && (i % 2) == 1) ? i * Ny + (Ny - j - 1) : i * Ny + j;
  } else {
    *Row = ((scan & kAlternate) && (j % 2) == 1) ? j * Nx + (Nx - i - 1) : j * Nx + i;
  }
}

void memswp(void* Data, size_t elem_size, size_t num_elem) {
  if (elem_size <= 1) return;
  unsigned char* p = bytes(Data);
  if (elem_size == 4) {  // the words of a GRIB2 message
    size_t k = 0;
#if defined(__SSE2__)
    // Four words at a time: swap the octets of each half-word, then the half-words.
    auto swap4 = [](__m128i x) {
      // Octets 1 2 3 4 become 2 1 4 3 here, and the half-word shuffles make them 4 3 2 1.
      x = _mm_or_si128(_mm_slli_epi16(x, 8), _mm_srli_epi16(x, 8));
      return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xB1), 0xB1);
    };
    for (; k + 16 <= num_elem; k += 16, p += 64) {
      auto* v = reinterpret_cast<__m128i*>(p);
      const __m128i a = _mm_loadu_si128(v), b = _mm_loadu_si128(v + 1);
      const __m128i c = _mm_loadu_si128(v + 2), d = _mm_loadu_si128(v + 3);
      _mm_storeu_si128(v, swap4(a));
      _mm_storeu_si128(v + 1, swap4(b));
      _mm_storeu_si128(v + 2, swap4(c));
      _mm_storeu_si128(v + 3, swap4(d));
    }
    for (; k + 4 <= num_elem; k += 4, p += 16) {
      auto* v = reinterpret_cast<__m128i*>(p);
      _mm_storeu_si128(v, swap4(_mm_loadu_si128(v)));
    }
#endif
    // Takes the words left over, or all of them without SSE2; memcpy allows p to be unaligned.
    for (; k < num_elem; ++k, p += 4) {
      std::uint32_t w;
      std::memcpy(&w, p, 4);
      w = __builtin_bswap32(w);
      std::memcpy(p, &w, 4);
    }
    return;
  }
  for (size_t k = 0; k < num_elem; ++k, p += elem_size) {
    for (size_t a = 0, b = elem_size - 1; a < b; ++a, --b) {
      const unsigned char t = p[a];
      p[a] = p[b];
      p[b] = t;
    }
  }
}

// Src and Dst must not overlap, since early writes would destroy octets still to be read.
void* revmemcpy(void* Dst, const void* Src, size_t len) {
  unsigned char* d = bytes(Dst);
  const unsigned char* s = bytes(Src);
  for (size_t k = 0; k < len; ++k) d[k] = s[len - 1 - k];
  return Dst;
}

void* revmemcpyRay(void* Dst, const void* Src, size_t elem_size, size_t num_elem) {
  if (elem_size == 1) return std::memcpy(Dst, Src, num_elem);
  unsigned char* d = bytes(Dst);
  const unsigned char* s = bytes(Src);
  for (size_t k = 0; k < num_elem; ++k) revmemcpy(d + k * elem_size, s + k * elem_size, elem_size);
  return Dst;
}

size_t revfread(void* Dst, size_t elem_size, size_t num_elem, FILE* fp) {
  const size_t got = std::fread(Dst, elem_size, num_elem, fp);
  // After a short read the elements stay in file order, so a caller must compare the returned
  // count before using them.
  if (elem_size != 1 && got == num_elem) memswp(Dst, elem_size, got);
  return got;
}

size_t revfwrite(const void* Src, size_t elem_size, size_t num_elem, FILE* fp) {
  if (elem_size == 1) return std::fwrite(Src, elem_size, num_elem, fp);
  const unsigned char* s = bytes(Src);
  for (size_t k = 0; k < num_elem; ++k) {
    for (size_t b = elem_size; b-- > 0;) {
      // A failure returns 0 even if earlier elements have already gone out.
      if (std::fputc(s[k * elem_size + b], fp) == EOF) return 0;
    }
  }
  return num_elem;
}

// Reads the most significant bit first into a little-endian Dst. Twelve bits from AB CD (hex) with
// bufLoc 8 give octets BC 0A, numUsed 1 and bufLoc 4. Returns 1, with nothing changed, when Dst is
// too short.
int memBitRead(void* Dst, size_t dstLen, const void* Src, size_t numBits, unsigned char* bufLoc, size_t* numUsed) {
  unsigned char* d = bytes(Dst);
  if (numBits == 0) {
    std::memset(d, 0, dstLen);
    *numUsed = 0;
    return 0;
  }
  const size_t numBytes = (numBits - 1) / 8 + 1;
  if (dstLen < numBytes) return 1;
  std::memset(d, 0, dstLen);
  if (*bufLoc == 8 && numBits % 8 == 0) {
    revmemcpy(d, Src, numBytes);
    *numUsed = numBytes;
    return 0;
  }
  const unsigned char* s = bytes(Src);
  size_t used = 0;
  unsigned loc = *bufLoc;
  for (size_t b = numBits; b-- > 0;) {  // value bit b, the most significant first
    if ((s[used] >> (loc - 1)) & 1u) d[b / 8] |= static_cast<unsigned char>(1u << (b % 8));
    if (--loc == 0) {
      ++used;
      loc = 8;
    }
  }
  *bufLoc = static_cast<unsigned char>(loc);
  *numUsed = used;
  return 0;
}

int memBitWrite(const void* Src, size_t srcLen, void* Dst, size_t numBits, unsigned char* bufLoc, size_t* numUsed) {
  if (numBits == 0) {
    *numUsed = 0;
    return 0;
  }
  const size_t numBytes = (numBits - 1) / 8 + 1;
  if (srcLen < numBytes) return 1;
  const unsigned char* s = bytes(Src);
  unsigned char* d = bytes(Dst);
  if (*bufLoc == 8 && numBits % 8 == 0) {
    revmemcpy(d, s, numBytes);
    *numUsed = numBytes;
    return 0;
  }
  size_t used = 0;
  unsigned loc = *bufLoc;
  for (size_t b = numBits; b-- > 0;) {
    // Bits are only ever set here, so the unwritten bits of the first byte must be zero on entry.
    if ((s[b / 8] >> (b % 8)) & 1u) d[used] |= static_cast<unsigned char>(1u << (loc - 1));
    if (--loc == 0) {  // byte finished: the next one starts clear
      ++used;
      loc = 8;
      // This also runs when the last bit completes a byte, so Dst needs room for one byte beyond
      // the value.
      d[used] = 0;
    }
  }
  *bufLoc = static_cast<unsigned char>(loc);
  *numUsed = used;
  return 0;
}

}  // extern "C"
