// The GRIB2 encoder on a 2345 x 1597 field (3.7 million points) against
// g2clib's encoder in the same run: simple packing with 16 bits through
// pk_g2pav_ (ND5 = NX x NY words, their clearing included), and simple and
// second-order complex packing through pk_grib2. Each message is decoded by
// g2clib before timing and must give the field back within its precision.
// Compare the times of the pairs; the counters give the packed sizes.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" {
#include <grib2.h>
}

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "volmar/grib2_encoder.h"

namespace {

// The grid holds 2345 * 1597 = 3,744,965 points, so a point index fits in 32 bits and the product
// cannot overflow.
constexpr std::int32_t kNx = 2345, kNy = 1597, kN = kNx * kNy;
// Values are stored in steps of 2^-11. A span of 21 gives 21 * 2048 = 43008 steps, which lies
// between 2^15 and 2^16 and so needs 16 bits. The simple packing row aborts if the width comes out
// different, so a change to this exponent or to the field must keep the span between 16 and 32.
constexpr std::int32_t kE = -11, kD = 0;  // a span of about 21 gives 16 bits

// Built on the first call and then shared. The checks ahead of each encoding loop make that first
// call, so building the field is not timed.
const std::vector<float>& field() {
  static const std::vector<float> f = [] {
    std::vector<float> v(kN);
    for (std::int32_t i = 0; i < kN; ++i)
      v[i] = static_cast<float>(280 + 10 * std::sin(i % kNx / 37.0) * std::cos(i / kNx / 53.0) + 1e-6 * i);
    return v;
  }();
  return f;
}

// Our encoder's call, with its section arrays.
struct Ours {
  // An index into a section array is the GRIB2 octet number minus one: is3[30] is octet 31, where
  // Nx starts, and is5[19] is octet 20, the bits per value.
  std::int32_t is0[16] = {}, is1[21] = {}, is3[96] = {}, is4[60] = {}, is5[60] = {}, is6[6] = {}, is7[10] = {};
  std::vector<std::int32_t> ib = std::vector<std::int32_t>(kN, 1), ipack = std::vector<std::int32_t>(kN, 0);
  std::vector<std::int32_t> jmax, jmin, lbit, nov, misslx, ia, newbox, newboxp;
  std::vector<float> a;
  // Two columns of 40 entries one after the other, Fortran style: ok() reads the severity of entry
  // k at jer[40 + k]. The 40 must stay equal to ndjer in both calls.
  std::int32_t jer[80] = {}, kjer = 0;
  explicit Ours(std::int32_t tmpl, bool work) {
    is1[4] = 1;
    is1[5] = 7;
    is1[12] = 2024;
    is3[4] = 3;
    is3[6] = kN;
    is3[14] = 6;
    is3[14] = 1;
    // One decimal place in the radius: 63712000 / 10 = 6371200 m.
    is3[15] = 1;
    is3[16] = 63712000;
    is3[30] = kNx;
    is3[34] = kNy;
    is3[54] = 48;
    is3[63] = is3[67] = 1000;
    is3[71] = 0x40;
    is4[4] = 4;
    is4[11] = 2;
    is4[28] = 255;
    is5[4] = 5;
    is5[9] = tmpl;
    is5[15] = kE;
    is5[17] = kD;
    is5[21] = 1;
    is6[4] = 6;
    is7[4] = 7;
    // Only pk_g2pav_ takes work arrays from its caller. They come to nine arrays of 4 * kN bytes,
    // about 135 MB, so they stay empty for pk_grib2 and do not inflate the peak memory rows.
    if (work)
      for (auto* v : {&jmax, &jmin, &lbit, &nov, &misslx, &ia, &newbox, &newboxp}) v->assign(kN, 0);
    if (work) a.assign(kN, 0.0f);
  }
  // Severity 2 is the only one treated as failure; other entries are ignored. With kjer still 0 it
  // returns true, so it means something only after an encoding.
  bool ok() const {
    for (std::int32_t k = 0; k < kjer; ++k)
      if (jer[40 + k] == 2) return false;
    return true;
  }
  // Arguments go by address, as Fortran expects. ibitmap and iclean are writable, so they are set
  // afresh in each call and nothing left by an earlier encoding carries over. The results land in
  // ipack, the section arrays and jer.
  void g2pav() {
    const std::int32_t kf = 6, nx = kNx, ny = kNy, zero = 0, one = 1, ns0 = 16, ns1 = 21, ns3 = 96, ns4 = 60,
                       ns5 = 60, ns6 = 6, ns7 = 10, nd5 = kN, missp = 9999, misss = -9999, minpk = 14, l32 = 32,
                       ndjer = 40;
    const float xmissp = 9999, xmisss = -9999, rzero = 0;
    std::int32_t ibitmap = 0, iclean = 1;
    pk_g2pav_(&kf, jmax.data(), jmin.data(), lbit.data(), nov.data(), misslx.data(), a.data(), ia.data(),
              newbox.data(), newboxp.data(), field().data(), nullptr, &nx, &ny, &zero, &one, &rzero, &one, is0,
              &ns0, is1, &ns1, is3, &ns3, is4, &ns4, is5, &ns5, is6, &ns6, is7, &ns7, ib.data(), &ibitmap,
              ipack.data(), &nd5, &missp, &xmissp, &misss, &xmisss, &one, &minpk, &iclean, &l32, jer, &ndjer, &kjer);
  }
  void bridge() {
    const std::int32_t kf = 6, nx = kNx, ny = kNy, zero = 0, one = 1, ns0 = 16, ns1 = 21, ns3 = 96, ns4 = 60,
                       ns5 = 60, ns6 = 6, ns7 = 10, nd5 = kN, missp = 9999, misss = -9999, minpk = 14, l32 = 32,
                       ndjer = 40;
    const float xmissp = 9999, xmisss = -9999, rzero = 0;
    std::int32_t ibitmap = 0, iclean = 1;
    pk_grib2(&kf, field().data(), nullptr, &nx, &ny, &zero, &one, &rzero, &one, is0, &ns0, is1, &ns1, is3, &ns3,
             is4, &ns4, is5, &ns5, is6, &ns6, is7, &ns7, ib.data(), &ibitmap, ipack.data(), &nd5, &missp, &xmissp,
             &misss, &xmisss, &one, &minpk, &iclean, &l32, jer, &ndjer, &kjer);
  }
  // Takes the message length from is0[8] and cuts the 32-bit words into octets, highest first,
  // whatever the host's byte order. Octet 5, for example, is word 1 shifted right by 8 * (3 - 1) =
  // 16. Valid only after a successful encoding.
  std::vector<unsigned char> octets() const {
    std::vector<unsigned char> o(static_cast<std::size_t>(is0[8]));
    for (std::size_t k = 0; k < o.size(); ++k)
      o[k] = static_cast<unsigned char>(static_cast<std::uint32_t>(ipack[k / 4]) >> (8 * (3 - k % 4)));
    return o;
  }
};

// g2clib's message with the same grid, product and packing; its length.
g2int g2clib_encode(std::vector<unsigned char>& buf, g2int drtnum) {
  // The templates are local because g2_addfield may write the reference value and bit count back
  // into drt; each encoding has to start from the same input.
  g2int s0[2] = {0, 2}, s1[13] = {7, 0, 2, 1, 1, 2024, 1, 2, 3, 0, 0, 0, 1};
  g2int igds[5] = {0, kN, 0, 0, 0};
  g2int gdt[19] = {1, 1, 63712000, 0, 0, 0, 0, kNx, kNy, 0, -1, 0, 0, 48, 0, 0, 1000, 1000, 0x40};
  g2int pdt[15] = {0, 0, 2, 0, 0, 0, 0, 1, 0, 1, 0, 0, 255, 0, 0};
  // Entry 16 is the order of spatial differencing, 2 here; it matters for template 3 and is not
  // part of template 0.
  g2int drt[18] = {0, kE, kD, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0};
  // g2clib appends section by section, so the order create, grid, field, end is fixed; g2_gribend
  // closes the message and returns its length.
  g2_create(buf.data(), s0, s1);
  g2_addgrid(buf.data(), igds, gdt, nullptr, 0);
  g2_addfield(buf.data(), 0, pdt, nullptr, 0, drtnum, drt, const_cast<float*>(field().data()), kN, 255, nullptr);
  return g2_gribend(buf.data());
}

// Decodes with g2clib and checks every value (stored with every other row
// reversed when `alternate`); aborts the run on a fault.
void check(std::vector<unsigned char> o, const char* what, bool alternate = false) {
  gribfield* g = nullptr;
  // Half a packing step plus slack for float rounding: 0.5 / 2048 + 0.0001 is about 0.00034, while
  // floats near 280 are about 0.00003 apart.
  const double tol = 0.5 * std::ldexp(1.0, kE) * std::pow(10.0, -kD) + 1e-4;
  // The point count is read only when decoding succeeded, and the loop below does not touch the
  // values unless both tests passed.
  bool good = g2_getfld(o.data(), 1, 1, 1, &g) == 0 && g->ngrdpts == kN;
  for (std::int32_t k = 0; good && k < kN; ++k) {
    const std::int32_t i = k % kNx, j = k / kNx;
    // In odd rows the column is mirrored: k = 2345 is row 1, column 0, and is compared with field
    // point 2345 + 2344 = 4689.
    const std::int32_t at = alternate && j % 2 == 1 ? j * kNx + (kNx - 1 - i) : k;
    // Written as "within tolerance" so that a NaN also counts as a mismatch.
    good = std::fabs(g->fld[k] - field()[at]) <= tol;
  }
  if (g != nullptr) g2_free(g);
  if (!good) {
    std::fprintf(stderr, "%s: the message does not give the field back\n", what);
    std::abort();
  }
}

void BM_Grib2Encode_Simple16_PkG2pav(benchmark::State& state) {
  Ours m(0, true);
  // This first encoding supplies the message to check and also touches the arrays before the clock
  // runs.
  m.g2pav();
  if (!m.ok() || m.is5[19] != 16) std::abort();
  check(m.octets(), "pk_g2pav_ 5.0");
  for (auto _ : state) {
    m.g2pav();
    benchmark::DoNotOptimize(m.ipack.data());
  }
  state.counters["octets"] = static_cast<double>(m.is0[8]);
}

void BM_Grib2Encode_Simple16_G2clib(benchmark::State& state) {
  // Four octets per value plus 4096 for the headers, about twice what 16-bit packing needs.
  std::vector<unsigned char> buf(static_cast<std::size_t>(kN) * 4 + 4096);
  const g2int len = g2clib_encode(buf, 0);
  check(std::vector<unsigned char>(buf.begin(), buf.begin() + len), "g2clib 5.0");
  for (auto _ : state) benchmark::DoNotOptimize(g2clib_encode(buf, 0));
  state.counters["octets"] = static_cast<double>(len);
}

void BM_Grib2Encode_Complex2_PkGrib2(benchmark::State& state) {
  Ours m(3, false);
  m.bridge();
  if (!m.ok()) std::abort();
  // This encoder stores complex packing with every other row reversed, hence the last argument;
  // g2clib keeps the order it is given.
  check(m.octets(), "pk_grib2 5.3", true);
  for (auto _ : state) {
    // The encoder may put another template number in is5[9], so the request is restored before
    // each call. The "option" counter reports what the last call chose.
    m.is5[9] = 3;
    m.bridge();
    benchmark::DoNotOptimize(m.ipack.data());
  }
  state.counters["octets"] = static_cast<double>(m.is0[8]);
  state.counters["option"] = m.is5[9];
  state.counters["groups"] = m.is5[31];
}

void BM_Grib2Encode_Complex2_G2clib(benchmark::State& state) {
  std::vector<unsigned char> buf(static_cast<std::size_t>(kN) * 4 + 4096);
  const g2int len = g2clib_encode(buf, 3);
  check(std::vector<unsigned char>(buf.begin(), buf.begin() + len), "g2clib 5.3");
  for (auto _ : state) benchmark::DoNotOptimize(g2clib_encode(buf, 3));
  state.counters["octets"] = static_cast<double>(len);
}

// Peak resident memory of one encoding, measured in a child process so that
// each case starts from the same state: the child makes its inputs (the field
// and the caller's arrays), notes its peak, encodes once and notes the peak
// again. Cases: 0 pk_grib2 5.0, 1 g2clib 5.0, 2 pk_grib2 5.3, 3 g2clib 5.3.
// The same encodings are checked by the rows above.
void BM_Grib2Encode_PeakRss(benchmark::State& state) {
  // Even cases run pk_grib2 and odd ones g2clib; cases 0 and 1 use template 0, cases 2 and 3
  // template 3.
  const int which = static_cast<int>(state.range(0));
  auto peak_kib = [] {
    // ru_maxrss is a high-water mark, in KiB on Linux, and never falls. The difference of two
    // readings therefore shows only growth beyond the peak already reached during setup.
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<long>(u.ru_maxrss);
  };
  long kib[2] = {0, 0};
  for (auto _ : state) {
    int fds[2];
    if (pipe(fds) != 0) std::abort();
    const pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      long out[2] = {0, 0};
      (void)field();
      if (which % 2 == 0) {
        Ours m(which == 0 ? 0 : 3, false);
        out[0] = peak_kib();
        m.bridge();
        // A peak of -1 tells the parent that the encoder reported an error.
        out[1] = m.ok() ? peak_kib() : -1;
      } else {
        std::vector<unsigned char> buf(static_cast<std::size_t>(kN) * 4 + 4096);
        for (std::size_t k = 0; k < buf.size(); k += 4096) buf[k] = 0;
        out[0] = peak_kib();
        g2clib_encode(buf, which == 1 ? 0 : 3);
        out[1] = peak_kib();
      }
      const bool sent = write(fds[1], out, sizeof out) == static_cast<ssize_t>(sizeof out);
      // _exit skips the exit handlers and stdio buffers inherited from the parent, which would
      // otherwise run or be flushed twice.
      _exit(sent ? 0 : 1);
    }
    // The parent must drop its own write end before reading; otherwise a child that dies without
    // writing would leave read() waiting forever.
    close(fds[1]);
    const bool got = pid > 0 && read(fds[0], kib, sizeof kib) == static_cast<ssize_t>(sizeof kib);
    close(fds[0]);
    int status = 0;
    // Guarded because waitpid with -1, the result of a failed fork, would wait for any child.
    if (pid > 0) waitpid(pid, &status, 0);
    if (!got || kib[1] < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the child failed");
  }
  state.counters["peak_MB"] = static_cast<double>(kib[1]) / 1024;
  state.counters["encoder_MB"] = static_cast<double>(kib[1] - kib[0]) / 1024;
}

// Group formation alone on the scaled field (5.2, every other row reversed)
// and on its second differences (5.3); the counters give the group count.
void BM_Grib2PackGp(benchmark::State& state) {
  const bool second = state.range(0) == 1;
  std::vector<std::int32_t> ic(kN), ib(kN), jmin(kN), jmax(kN), lbit(kN), nov(kN), misslx(kN), newbox(kN),
      newboxp(kN), iwork(kN);
  for (std::int32_t k = 0; k < kN; ++k) {
    const std::int32_t i = k % kNx, j = k / kNx;
    // Same step as the encoding rows, 2048 = 2^11, with 270 taken off as the base: 280 becomes 10
    // * 2048 = 20480.
    ic[k] = static_cast<std::int32_t>(std::lround((field()[j % 2 == 1 ? j * kNx + kNx - 1 - i : k] - 270) * 2048));
  }
  const std::int32_t kf = 6, n = kN, minpk = 14, inc = 1, missp = 9999, misss = -9999, ns5 = 49;
  if (second) {
    std::int32_t first, second_value, minimum, numoctet, pays = 0, ier = 0;
    // Turns ic into differences in place, once and outside the timed loop. If pays comes back 0
    // the row aborts, since it would not be timing second differences.
    pk_nomiss_(&kf, ic.data(), ib.data(), &n, &minpk, &first, &second_value, &minimum, &numoctet, &pays, &ier);
    if (pays == 0) std::abort();
  }
  std::int32_t is5[49] = {}, lx = 0, ibit, jbit, kbit, novref, lbitref, ier = 0;
  for (auto _ : state) {
    pack_gp_(&kf, ic.data(), &n, is5, &ns5, &minpk, &inc, &missp, &misss, jmin.data(), jmax.data(), lbit.data(),
             nov.data(), &n, &lx, &ibit, &jbit, &kbit, &novref, &lbitref, misslx.data(), newbox.data(),
             newboxp.data(), &ier);
    benchmark::DoNotOptimize(lx);
  }
  state.counters["groups"] = lx;
}

}  // namespace

BENCHMARK(BM_Grib2PackGp)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly();
BENCHMARK(BM_Grib2Encode_Simple16_PkG2pav)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly();
BENCHMARK(BM_Grib2Encode_Simple16_G2clib)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly();
BENCHMARK(BM_Grib2Encode_Complex2_PkGrib2)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly();
BENCHMARK(BM_Grib2Encode_Complex2_G2clib)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly();
// One iteration per case, because the counters keep only the readings of the last child.
BENCHMARK(BM_Grib2Encode_PeakRss)->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kMillisecond);
