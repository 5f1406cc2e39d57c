// Preparation of a field for packing: missing data brought into the form the
// data representation template can carry, values counted, every other row
// reversed for complex packing, the field scaled into non-negative integers,
// and the packing option chosen (1 simple, 2 simple with a bitmap, 3 complex
// with second-order spatial differencing, 4 complex).
//
// Missing points travel as a presence mask beside the scaled integers, not as
// a value among them: a present value whose scaled integer (or second
// difference) happens to equal the integer missing value stays present.
#pragma once

#include <cstdint>
#include <vector>

namespace volmar::grib2 {

// Presence of a point of the field being packed.
enum PointState : std::uint8_t { kPresent = 0, kPrimaryMissing = 1, kSecondaryMissing = 2 };

struct TraceList {
  std::int32_t* jer;
  std::int32_t ndjer;
  std::int32_t& kjer;
  void add(std::int32_t code, std::int32_t severity) const;
};

// The caller's field and section arrays as the preparation sees them.
struct FieldToPack {
  float* a;           // real field (IS5(21) = 0), scaled and rearranged in place
  std::int32_t* ia;   // integer field (IS5(21) = 1); always the output integers
  std::int32_t* ib;   // bitmap, 1 present; also work storage
  std::int32_t nx, ny;
  std::int32_t& iclean;
  std::int32_t& ibitmap;
  std::int32_t* is5;
  std::int32_t ns5;
  std::int32_t* is6;
  std::int32_t ns6;
  std::int32_t* is7;
  std::int32_t ns7;
  std::int32_t id, ie;  // decimal and binary scale factors
  std::int32_t missp, misss;
  float xmissp, xmisss;
  std::int32_t minpk;
  std::int32_t* iwork;  // NX x NY integers of work storage
  // The caller's real field when it is still to be copied into a (nullptr:
  // a holds it); the preparation copies it, or scales it on the way, and
  // clears this.
  const float* source = nullptr;
  bool a_scratch = false;  // a is not read after the call: the scaling need not store the field there
  bool turned = false;     // source is still to be read with every other row reversed
};

struct Prepared {
  std::int32_t nval = 0;    // values to pack
  std::int32_t mina = 0;    // minimum of the scaled integer field
  float xmina = 0.0f;       // minimum of the scaled real field
  std::int32_t ipkopt = 0;  // packing option 1-4
  std::int32_t numoctet = 0;
  std::int32_t top = -1;    // largest scaled integer of a field without missing values; -1 unknown
  // One state per point when the field holds missing values; empty otherwise.
  std::vector<std::uint8_t> mask;
};

// 0, or 1 with the failure code in `ier` (or traced).
std::int32_t prepr(FieldToPack& f, Prepared& out, std::int32_t& ier, const TraceList& trace);

// Second-order spatial differencing test on the scaled integers ia(0..nxy-1).
// `present` gives the state of each point (nullptr: every point present).
// When it pays, ia holds the second differences less their minimum (missing
// points keep `missp`) and `pays` is set. 0, or 1 with 920 in `ier`.
struct SecondOrder {
  std::int32_t first = 0, second = 0, minimum = 0, numoctet = 0;
  bool pays = false;
};
std::int32_t second_order(std::int32_t* ia, std::int32_t* work1, std::int32_t* work2, std::int32_t nxy,
                          std::int32_t minpk, const std::uint8_t* present, std::int32_t missp, SecondOrder& out,
                          std::int32_t& ier);

// The same test on a field whose missing points hold `missp` among the values.
std::int32_t second_order_inband(std::int32_t* ia, std::int32_t* work1, std::int32_t* work2, std::int32_t nxy,
                                 std::int32_t minpk, std::int32_t missp, SecondOrder& out, std::int32_t& ier);

// Rows 2, 4, 6, ... (from 1) of an NX x NY field reversed in place.
template <typename T>
void reverse_alternate_rows(T* v, std::int32_t nx, std::int32_t ny) {
  for (std::int64_t j = 1; j < ny; j += 2) {
    T* row = v + j * nx;
    for (std::int64_t i = 0, k = nx - 1; i < k; ++i, --k) {
      const T t = row[i];
      row[i] = row[k];
      row[k] = t;
    }
  }
}

}  // namespace volmar::grib2
