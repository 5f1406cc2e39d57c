// Exported encoder entries: the driver `pk_g2pav_` and the bridge's encoder
// entry `pk_grib2`, which refuses templates the coder does not write and
// provides the work storage.
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <new>

#include "grib2/encoder.hpp"
#include "grib2/templates.hpp"
#include "platform/uio.hpp"
#include "volmar/grib2_encoder.h"

namespace g2 = volmar::grib2;

namespace {

// The driver's call; `scratch` when a is work storage of this call alone.
void encode(bool scratch, std::int32_t* jmax, std::int32_t* jmin, std::int32_t* lbit, std::int32_t* nov,
            std::int32_t* misslx, float* a, std::int32_t* ia, std::int32_t* newbox, std::int32_t* newboxp,
            const float* ain, const std::int32_t* iain, const std::int32_t* nx, const std::int32_t* ny,
            const std::int32_t* idat, const std::int32_t* nidat, const float* rdat, const std::int32_t* nrdat,
            std::int32_t* is0, const std::int32_t* ns0, std::int32_t* is1, const std::int32_t* ns1, std::int32_t* is3,
            const std::int32_t* ns3, std::int32_t* is4, const std::int32_t* ns4, std::int32_t* is5,
            const std::int32_t* ns5, std::int32_t* is6, const std::int32_t* ns6, std::int32_t* is7,
            const std::int32_t* ns7, std::int32_t* ib, std::int32_t* ibitmap, std::int32_t* ipack,
            const std::int32_t* nd5, const std::int32_t* missp, const float* xmissp, const std::int32_t* misss,
            const float* xmisss, const std::int32_t* inew, const std::int32_t* minpk, std::int32_t* iclean,
            const std::int32_t* l3264b, std::int32_t* jer, const std::int32_t* ndjer, std::int32_t* kjer) {
  // The members are filled by position, and many neighbours have the same type, so a swapped pair
  // would still compile. The order here has to follow the declaration of EncodeArgs exactly. The
  // scalar arguments are read through their pointers at this point and none of those may be null.
  g2::EncodeArgs e{jmax, jmin,  lbit, nov,    misslx, a,      ia,     newbox, newboxp, ain,    iain,    *nx,
                   *ny,  idat,  *nidat, rdat, *nrdat, is0,    *ns0,   is1,    *ns1,    is3,    *ns3,    is4,
                   *ns4, is5,   *ns5, is6,    *ns6,   is7,    *ns7,   ib,     *ibitmap, ipack, *nd5,    *missp,
                   *xmissp, *misss, *xmisss, *inew, *minpk, *iclean, *l3264b, jer,   *ndjer, *kjer, scratch};
  g2::pk_g2pav(e);
}

}  // namespace

// The caller owns the work arrays here, a among them, so scratch is false. The first argument is
// accepted for the sake of the argument list and not used.
extern "C" void pk_g2pav_(const std::int32_t*, std::int32_t* jmax, std::int32_t* jmin, std::int32_t* lbit,
                          std::int32_t* nov, std::int32_t* misslx, float* a, std::int32_t* ia, std::int32_t* newbox,
                          std::int32_t* newboxp, const float* ain, const std::int32_t* iain, const std::int32_t* nx,
                          const std::int32_t* ny, const std::int32_t* idat, const std::int32_t* nidat,
                          const float* rdat, const std::int32_t* nrdat, std::int32_t* is0, const std::int32_t* ns0,
                          std::int32_t* is1, const std::int32_t* ns1, std::int32_t* is3, const std::int32_t* ns3,
                          std::int32_t* is4, const std::int32_t* ns4, std::int32_t* is5, const std::int32_t* ns5,
                          std::int32_t* is6, const std::int32_t* ns6, std::int32_t* is7, const std::int32_t* ns7,
                          std::int32_t* ib, std::int32_t* ibitmap, std::int32_t* ipack, const std::int32_t* nd5,
                          const std::int32_t* missp, const float* xmissp, const std::int32_t* misss,
                          const float* xmisss, const std::int32_t* inew, const std::int32_t* minpk,
                          std::int32_t* iclean, const std::int32_t* l3264b, std::int32_t* jer,
                          const std::int32_t* ndjer, std::int32_t* kjer) {
  encode(false, jmax, jmin, lbit, nov, misslx, a, ia, newbox, newboxp, ain, iain, nx, ny, idat, nidat, rdat, nrdat,
         is0, ns0, is1, ns1, is3, ns3, is4, ns4, is5, ns5, is6, ns6, is7, ns7, ib, ibitmap, ipack, nd5, missp, xmissp,
         misss, xmisss, inew, minpk, iclean, l3264b, jer, ndjer, kjer);
}

namespace {

// The nine work arrays of one call (eight of integers, then the reals) in
// one block, released with it. An array of a huge page or more starts on a
// 2 MiB boundary of a private mapping for which the kernel is asked for huge
// pages, so the pages the call touches arrive in few faults and pages never
// touched are never backed. Smaller arrays come from the heap: a huge page
// faulted in for each would cost more than the whole call.
class WorkBlock {
 public:
  // Takes the element count of one array; all nine get the same stride. For n = 1000 an array has
  // 4000 bytes and a stride of 4032, so the heap block is 36288 bytes. From n = 524288 on, which
  // is exactly 2 MiB, the mapping is used.
  explicit WorkBlock(std::size_t n) {
    constexpr std::size_t kHuge = std::size_t{1} << 21, kLine = 64;
    const std::size_t bytes = n * sizeof(std::int32_t);
    if (bytes < kHuge) {
      stride_ = (bytes + kLine - 1) / kLine * kLine;
      // The form that returns null is used, so that a failure shows in operator bool and no
      // exception leaves the C entry.
      first_ = static_cast<char*>(::operator new(9 * stride_, std::align_val_t{kLine}, std::nothrow));
      return;
    }
    // With n = 600000 an array has 2400000 bytes and a stride of 4 MiB; nine strides and the spare
    // 2 MiB make a mapping of 38 MiB.
    stride_ = (bytes + kHuge - 1) / kHuge * kHuge;
    size_ = 9 * stride_ + kHuge;  // room to start on a boundary
    void* p = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    // Both pointers are still null here, which makes the object test false and leaves the
    // destructor nothing to release.
    if (p == MAP_FAILED) return;
    base_ = static_cast<char*>(p);
    const auto at = reinterpret_cast<std::uintptr_t>(base_);
    // Moves up to the next 2 MiB boundary: a mapping at 5 MiB starts its arrays at 6 MiB. The
    // shift is always less than the spare 2 MiB, so the nine strides still fit.
    first_ = base_ + ((at + kHuge - 1) / kHuge * kHuge - at);
    madvise(first_, 9 * stride_, MADV_HUGEPAGE);  // advice only: small pages serve as well
  }
  // The block is released by its one owner; a copy would release it a second time.
  WorkBlock(const WorkBlock&) = delete;
  WorkBlock& operator=(const WorkBlock&) = delete;
  ~WorkBlock() {
    // base_ is set only for a mapping, so it tells the two kinds of storage apart. The mapping is
    // released from its true start and full size, not from the shifted first_. Heap storage must
    // be given back with the same alignment of 64 it was requested with.
    if (base_ != nullptr)
      munmap(base_, size_);
    else if (first_ != nullptr)
      ::operator delete(first_, std::align_val_t{64});
  }
  explicit operator bool() const { return first_ != nullptr; }
  // k runs from 0 to 7; the ninth slot belongs to reals(). The contents are undefined until
  // written, and the pointers end with the block.
  std::int32_t* ints(int k) const { return reinterpret_cast<std::int32_t*>(first_ + k * stride_); }
  float* reals() const { return reinterpret_cast<float*>(first_ + 8 * stride_); }

 private:
  char* base_ = nullptr;
  char* first_ = nullptr;
  std::size_t stride_ = 0, size_ = 0;
};

// Reports a fatal error as the only row. The second column starts at jer[ndjer], so with ten rows
// the code goes to jer[0] and the severity 2 to jer[10]. Setting kjer to 1 hides the section rows
// already filled in. Without any row nothing is written.
void first_row(std::int32_t* jer, std::int32_t ndjer, std::int32_t& kjer, std::int32_t code) {
  if (ndjer < 1) return;
  jer[0] = code;
  jer[ndjer] = 2;
  kjer = 1;
}

}  // namespace

extern "C" void pk_grib2(const std::int32_t*, const float* ain, const std::int32_t* iain,
                         const std::int32_t* nx, const std::int32_t* ny, const std::int32_t* idat,
                         const std::int32_t* nidat, const float* rdat, const std::int32_t* nrdat, std::int32_t* is0,
                         const std::int32_t* ns0, std::int32_t* is1, const std::int32_t* ns1, std::int32_t* is3,
                         const std::int32_t* ns3, std::int32_t* is4, const std::int32_t* ns4, std::int32_t* is5,
                         const std::int32_t* ns5, std::int32_t* is6, const std::int32_t* ns6, std::int32_t* is7,
                         const std::int32_t* ns7, std::int32_t* ib, std::int32_t* ibitmap, std::int32_t* ipack,
                         const std::int32_t* nd5, const std::int32_t* missp, const float* xmissp,
                         const std::int32_t* misss, const float* xmisss, const std::int32_t* inew,
                         const std::int32_t* minpk, std::int32_t* iclean, const std::int32_t* l3264b,
                         std::int32_t* jer, const std::int32_t* ndjer, std::int32_t* kjer) {
  const std::int32_t rows = *ndjer;
  for (std::int64_t k = 0; k < 2 * std::int64_t{rows}; ++k) jer[k] = 0;
  // Rows for sections 0 to 7 with the codes 0, 100 up to 700 and severity 0. The refusals below
  // replace the first of them through first_row().
  for (std::int32_t k = 0; k < 8 && k < rows; ++k) jer[k] = 100 * k;
  *kjer = rows < 8 ? rows : 8;
  // A section array too short to hold its template number gives -1, so no element past its end is
  // read.
  const std::int32_t gds = *ns3 >= 13 ? is3[12] : -1, pds = *ns4 >= 8 ? is4[7] : -1,
                     drs = *ns5 >= 10 ? is5[9] : -1;
  // The grid and product numbers are looked up in the tables of templates; for the data only 0, 2
  // and 3 pass. This comes before the storage is taken, so a refusal costs no allocation.
  if (g2::grid_template(gds) == nullptr || g2::product_template(pds) == nullptr ||
      (drs != 0 && drs != 2 && drs != 3)) {
    uio::printf_out("Unable to use PAV Pack library?\n");
    uio::printf_out("gdsTmpl : %ld , pdsTmpl %ld : drsTmpl %ld\n", static_cast<long>(gds), static_cast<long>(pds),
                    static_cast<long>(drs));
    // Code 0 with severity 2 stands for refused templates, apart from 306 for the grid and 3001
    // for the storage.
    first_row(jer, rows, *kjer, 0);
    return;
  }
  // Multiplied in 64 bits, so the test below sees the true product. A grid of 50000 by 50000 has
  // 2500000000 points, more than a 32-bit integer holds, and is refused.
  const std::int64_t nxy = std::int64_t{*nx} * *ny;
  if (*nx < 1 || *ny < 1 || nxy > INT32_MAX) {
    first_row(jer, rows, *kjer, 306);
    return;
  }
  // Work storage for the call, left uninitialised: only what is used is touched.
  WorkBlock w(static_cast<std::size_t>(nxy));
  if (!w) {
    first_row(jer, rows, *kjer, 3001);
    return;
  }
  // The slots go to the parameters in order: 0 to 4 are jmax, jmin, lbit, nov and misslx, the
  // reals are a, and 5 to 7 are ia, newbox and newboxp. No two may share a slot. True marks a as
  // storage of this call alone. The block is released on return, so no pointer into it may be
  // kept.
  encode(true, w.ints(0), w.ints(1), w.ints(2), w.ints(3), w.ints(4), w.reals(), w.ints(5), w.ints(6), w.ints(7), ain,
         iain, nx, ny, idat, nidat, rdat, nrdat, is0, ns0, is1, ns1, is3, ns3, is4, ns4, is5, ns5, is6, ns6, is7, ns7,
         ib, ibitmap, ipack, nd5, missp, xmissp, misss, xmisss, inew, minpk, iclean, l3264b, jer, ndjer, kjer);
}

// The same entry under the name with a trailing underscore, as Fortran compilers commonly form it.
// It passes every argument on unchanged, so both names must keep the same argument list.
extern "C" void pk_grib2_(const std::int32_t* kfildo, const float* ain, const std::int32_t* iain,
                          const std::int32_t* nx, const std::int32_t* ny, const std::int32_t* idat,
                          const std::int32_t* nidat, const float* rdat, const std::int32_t* nrdat,
                          std::int32_t* is0, const std::int32_t* ns0, std::int32_t* is1, const std::int32_t* ns1,
                          std::int32_t* is3, const std::int32_t* ns3, std::int32_t* is4, const std::int32_t* ns4,
                          std::int32_t* is5, const std::int32_t* ns5, std::int32_t* is6, const std::int32_t* ns6,
                          std::int32_t* is7, const std::int32_t* ns7, std::int32_t* ib, std::int32_t* ibitmap,
                          std::int32_t* ipack, const std::int32_t* nd5, const std::int32_t* missp,
                          const float* xmissp, const std::int32_t* misss, const float* xmisss,
                          const std::int32_t* inew, const std::int32_t* minpk, std::int32_t* iclean,
                          const std::int32_t* l3264b, std::int32_t* jer, const std::int32_t* ndjer,
                          std::int32_t* kjer) {
  pk_grib2(kfildo, ain, iain, nx, ny, idat, nidat, rdat, nrdat, is0, ns0, is1, ns1, is3, ns3, is4, ns4, is5, ns5,
           is6, ns6, is7, ns7, ib, ibitmap, ipack, nd5, missp, xmissp, misss, xmisss, inew, minpk, iclean, l3264b,
           jer, ndjer, kjer);
}
