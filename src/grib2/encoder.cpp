// The encoder driver and its section writers.
//
// Between calls the encoder keeps only its cursor and the place of octet 9 of
// section 0, so fields can be appended to the message one call built; one
// message is built at a time.
#include "grib2/encoder.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "grib2/base.hpp"
#include "grib2/packers.hpp"
#include "grib2/prepare.hpp"
#include "grib2/templates.hpp"
#include "platform/uio.hpp"
#include "volmar/grib2_encoder.h"

namespace volmar::grib2 {
namespace {

// Saved state (process-wide): the cursor after "7777" and octet 9 of section 0.
struct Saved {
  std::int32_t locn = 0, ipos = 0, locn0_9 = 0, ipos0_9 = 0;
};
Saved saved;
constexpr std::int32_t kEdition = 2;
constexpr std::int32_t kIncrement = 1;  // of the group-length search
constexpr std::int32_t kGrib = 1196575042, kSeven = 926365495;

// A section being written: fields at the cursor, the first failure kept.
class Writer {
 public:
  Writer(std::int32_t* ipack, std::int32_t nd5, std::int32_t l3264b, std::int32_t& locn, std::int32_t& ipos,
         std::int32_t& ier)
      : ipack_(ipack), nd5_(nd5), l3264b_(l3264b), locn_(locn), ipos_(ipos), ier_(ier) {}
  // Writes nbit bits of value; false (and nothing more written) after a failure.
  bool put(std::int32_t value, std::int32_t nbit) {
    return ier_ == 0 && pkbg(ipack_, nd5_, locn_, ipos_, value, nbit, l3264b_, ier_) == 0;
  }
  bool put_signed(std::int32_t value, std::int32_t nbit) {
    const std::uint32_t mag = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    return put(value < 0 ? 1 : 0, 1) &&
           put(static_cast<std::int32_t>(mag & static_cast<std::uint32_t>(low_mask(nbit - 1))), nbit - 1);
  }
  bool put_real(float v) { return put(static_cast<std::int32_t>(fmkieee(v)), 32); }
  bool fill() { return ier_ == 0 && fill_octet(cursor(), ier_) == 0; }
  // The section that started at (locn, ipos) is complete: its length goes into octets 1-4.
  bool close(std::int32_t locn, std::int32_t ipos, std::int32_t& length_out) {
    if (ier_ != 0) return false;
    length_out = length(ipack_, nd5_, l3264b_, locn, ipos, locn_, ipos_, ier_);
    return ier_ == 0;
  }
  MessageCursor cursor() { return {ipack_, nd5_, locn_, ipos_, l3264b_}; }
  std::int32_t& locn() { return locn_; }
  std::int32_t& ipos() { return ipos_; }

 private:
  std::int32_t* ipack_;
  std::int32_t nd5_, l3264b_;
  std::int32_t& locn_;
  std::int32_t& ipos_;
  std::int32_t& ier_;
};

std::int32_t fail(std::int32_t& ier, std::int32_t code) {
  ier = code;
  return 1;
}

std::int32_t pk_sect0(EncodeArgs& e, Writer& w, std::int32_t& ier) {
  if (e.new_message == 1) {
    w.locn() = 1;
    w.ipos() = 1;
    std::fill(e.ipack, e.ipack + std::max(e.nd5, 0), 0);
    e.is0[0] = kGrib;
    e.is0[4] = e.is0[5] = 0;
    e.is0[7] = kEdition;
    std::fill(e.is0 + 8, e.is0 + e.ns0, 0);
    if (!w.put(kGrib, 32) || !w.put(0, 16) || !w.put(e.is0[6], 8) || !w.put(kEdition, 8)) return 1;
    saved.locn0_9 = w.locn();
    saved.ipos0_9 = w.ipos();
    return w.put(0, 32) && w.put(0, 32) ? 0 : 1;
  }
  // Append: the new field's sections overwrite the "7777" that ended the message.
  w.locn() -= 1;
  if (!w.put(0, 32)) return 1;
  w.locn() -= 1;
  std::int32_t l = saved.locn0_9, p = saved.ipos0_9;
  return pkbg(e.ipack, e.nd5, l, p, 0, 32, e.l3264b, ier) == 0 ? 0 : 1;
}

std::int32_t pk_sect1(EncodeArgs& e, Writer& w, std::int32_t& ier) {
  if (e.new_message != 1) return 0;
  if (e.ns1 < 21) return fail(ier, 102);
  const std::int32_t* s = e.is1;
  if (s[4] != 1) return fail(ier, 101);
  const std::int32_t l = w.locn(), p = w.ipos();
  const bool ok = w.put(0, 32) && w.put(1, 8) && w.put(s[5], 16) && w.put(s[7], 16) && w.put(s[9], 8) &&
                  w.put(s[10], 8) && w.put(s[11], 8) && w.put(s[12], 16) && w.put(s[14], 8) && w.put(s[15], 8) &&
                  w.put(s[16], 8) && w.put(s[17], 8) && w.put(s[18], 8) && w.put(s[19], 8) && w.put(s[20], 8);
  return ok && w.close(l, p, e.is1[0]) ? 0 : 1;
}

// One group of the local-use section: header, then the values less their minimum.
bool put_group(Writer& w, std::int32_t nval, float reference, std::int32_t d, std::int32_t type,
               const std::vector<std::int32_t>& values, std::int32_t& ier) {
  if (!w.put(nval, 32) || !w.put_real(reference) || !w.put(d, 16)) return false;
  std::int32_t lb = w.locn(), pb = w.ipos();
  std::int32_t ibit = 0;
  if (!w.put(0, 8) || !w.put(type, 8)) return false;
  if (pk_smple(w.cursor(), values.data(), nval, ibit, ier) != 0) return false;
  const MessageCursor m = w.cursor();
  return pkbg(m.ipack, m.nd5, lb, pb, ibit, 8, m.l3264b, ier) == 0;
}

std::int32_t local_groups(EncodeArgs& e, Writer& w, std::int32_t& groups, std::int32_t& ier) {
  constexpr std::int64_t k2p30 = std::int64_t{1} << 30;
  std::vector<std::int32_t> values;
  // Integer groups: NVAL, D, then the values; ended by an entry of 0 or below.
  for (std::int64_t k = 1; e.nidat >= 1 && k <= e.nidat && e.idat[k - 1] > 0;) {
    const std::int64_t nval = e.idat[k - 1];
    if (e.nidat < k + nval + 2) return fail(ier, 202);
    const std::int32_t d = e.idat[k];
    if (d < 0 || d > 9) return fail(ier, 209);  // read back unsigned; 10^10 overflows
    std::int64_t ten = 1;
    for (std::int32_t i = 0; i < d; ++i) ten *= 10;
    std::int64_t lo = std::numeric_limits<std::int64_t>::max();
    for (std::int64_t i = 0; i < nval; ++i) lo = std::min(lo, e.idat[k + 1 + i] * ten);
    values.resize(static_cast<std::size_t>(nval));
    for (std::int64_t i = 0; i < nval; ++i) {
      const std::int64_t v = e.idat[k + 1 + i] * ten - lo;
      if (v >= k2p30) return fail(ier, 706);
      values[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(v);
    }
    if (!put_group(w, static_cast<std::int32_t>(nval), static_cast<float>(lo), d, 1, values, ier)) return 1;
    ++groups;
    k += nval + 2;
  }
  // Real groups, NVAL and D as reals that round to integers.
  for (std::int64_t k = 1; e.nrdat >= 1 && k <= e.nrdat && to_int_round(e.rdat[k - 1]) > 0;) {
    const std::int64_t nval = to_int_round(e.rdat[k - 1]);
    if (e.nrdat < k + nval + 2) return fail(ier, 202);
    const std::int32_t d = to_int_round(e.rdat[k]);
    if (d < 0) return fail(ier, 209);
    const float ten = d != 0 ? std::pow(10.0f, static_cast<float>(d)) : 1.0f;
    float lo = std::numeric_limits<float>::infinity();
    for (std::int64_t i = 0; i < nval; ++i) lo = std::min(lo, e.rdat[k + 1 + i] * ten);
    values.resize(static_cast<std::size_t>(nval));
    for (std::int64_t i = 0; i < nval; ++i) {
      const float v = std::round(e.rdat[k + 1 + i] * ten - lo);
      if (!(v < static_cast<float>(k2p30))) return fail(ier, 706);  // also NaN and infinity
      values[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(v);
    }
    if (!put_group(w, static_cast<std::int32_t>(nval), lo, d, 0, values, ier)) return 1;
    ++groups;
    k += nval + 2;
  }
  return 0;
}

std::int32_t pk_sect2(EncodeArgs& e, Writer& w, bool& exists, std::int32_t& ier) {
  exists = false;
  // A section 2 without any group is not written: the readers refuse it.
  const bool ints = e.nidat >= 1 && e.idat[0] > 0;
  const bool reals = e.nrdat >= 1 && to_int_round(e.rdat[0]) > 0;
  if (!ints && !reals) return 0;
  exists = true;
  const std::int32_t l = w.locn(), p = w.ipos();
  if (!w.put(0, 32) || !w.put(2, 8) || !w.put(1, 8)) return 1;
  std::int32_t lc = w.locn(), pc = w.ipos();
  if (!w.put(0, 16)) return 1;
  std::int32_t groups = 0;
  try {
    if (local_groups(e, w, groups, ier) != 0) return 1;
  } catch (const std::bad_alloc&) {
    uio::printf_err("Memory allocation failed\n");
    uio::quit(1);
  }
  if (pkbg(e.ipack, e.nd5, lc, pc, groups, 16, e.l3264b, ier) != 0) return 1;
  std::int32_t len = 0;
  return w.close(l, p, len) ? 0 : 1;
}

std::int32_t pk_sect3(EncodeArgs& e, Writer& w, std::int32_t ipkopt, std::int32_t& ier) {
  if (e.ns3 < 13) return fail(ier, 302);
  const std::int32_t* s = e.is3;
  if (s[4] != 3) return fail(ier, 301);
  const Template* t = grid_template(s[12]);
  if (t == nullptr) return fail(ier, 303);
  const std::int32_t l = w.locn(), p = w.ipos();
  if (!w.put(0, 32) || !w.put(3, 8) || !w.put(s[5], 8) || !w.put(s[6], 32) || !w.put(s[10], 8) ||
      !w.put(s[11], 8) || !w.put(s[12], 16))
    return 1;
  if (write_grid_template(*t, {0, e.ipack, e.nd5, e.l3264b, w.locn(), w.ipos()}, e.is3, e.ns3, ipkopt, ier) != 0)
    return 1;
  return w.close(l, p, e.is3[0]) ? 0 : 1;
}

std::int32_t pk_sect4(EncodeArgs& e, Writer& w, std::int32_t& ier) {
  if (e.ns4 < 8) return fail(ier, 402);
  const std::int32_t* s = e.is4;
  if (s[4] != 4) return fail(ier, 401);
  const Template* t = product_template(s[7]);
  if (t == nullptr) return fail(ier, 403);
  const std::int32_t l = w.locn(), p = w.ipos();
  if (!w.put(0, 32) || !w.put(4, 8) || !w.put(s[5], 16) || !w.put(s[7], 16)) return 1;
  if (write_product_template(*t, {0, e.ipack, e.nd5, e.l3264b, w.locn(), w.ipos()}, e.is4, e.ns4, ier) != 0)
    return 1;
  return w.close(l, p, e.is4[0]) ? 0 : 1;
}

struct Section5Marks {
  std::int32_t locn5_20 = 0, ipos5_20 = 0, locn5_32 = 0, ipos5_32 = 0;
};

std::int32_t pk_sect5(EncodeArgs& e, Writer& w, const Prepared& prep, Section5Marks& marks, std::int32_t& ier) {
  std::int32_t* s = e.is5;
  if (s[4] != 5) return fail(ier, 501);
  const std::int32_t tmpl = s[9];
  const std::int32_t need = tmpl == 0 ? 21 : tmpl == 2 ? 47 : 49;
  if (e.ns5 < need) return fail(ier, 502);
  const bool real = s[20] == 0;
  const float xmina = real ? prep.xmina : static_cast<float>(prep.mina);
  s[11] = real ? to_int_round(prep.xmina) : prep.mina;
  if (!w.put(s[0], 32) || !w.put(s[4], 8) || !w.put(s[5], 32) || !w.put(tmpl, 16) || !w.put_real(xmina) ||
      !w.put_signed(s[15], 16) || !w.put_signed(s[17], 16))
    return 1;
  marks.locn5_20 = w.locn();
  marks.ipos5_20 = w.ipos();
  if (!w.put(0, 8) || !w.put(s[20], 8)) return 1;
  if (tmpl == 0) return 0;
  if (!w.put(s[21], 8) || !w.put(s[22], 8)) return 1;
  if (real) {
    s[23] = to_int_round(e.xmissp);
    s[27] = to_int_round(e.xmisss);
    if (!w.put_real(e.xmissp) || !w.put_real(e.xmisss)) return 1;
  } else {
    s[23] = e.missp;
    s[27] = e.misss;
    if (!w.put_signed(e.missp, 32) || !w.put_signed(e.misss, 32)) return 1;
  }
  marks.locn5_32 = w.locn();
  marks.ipos5_32 = w.ipos();
  if (!w.put(0, 32) || !w.put(0, 8) || !w.put(0, 8) || !w.put(0, 32) || !w.put(0, 8) || !w.put(0, 32) ||
      !w.put(0, 8))
    return 1;
  return tmpl == 3 && !(w.put(0, 8) && w.put(0, 8)) ? 1 : 0;
}

std::int32_t pk_sect6(EncodeArgs& e, Writer& w, std::int32_t nxy, std::int32_t ipkopt, std::int32_t& ier) {
  if (e.ns6 < 6) return fail(ier, 602);
  if (e.is6[4] != 6) return fail(ier, 601);
  const std::int32_t l = w.locn(), p = w.ipos();
  if (!w.put(0, 32) || !w.put(e.is6[4], 8) || !w.put(e.is6[5], 8)) return 1;
  if (ipkopt == 2 && pk_bmap(w.cursor(), e.ib, nxy, ier) != 0) return 1;
  return w.fill() && w.close(l, p, e.is6[0]) ? 0 : 1;
}

std::int32_t pk_sect7(EncodeArgs& e, Writer& w, std::int32_t nxy, std::int32_t ipkopt, const Prepared& prep,
                      const Section5Marks& marks, std::int32_t& ier, std::int32_t& isevere) {
  if (e.ns7 < 5) return fail(ier, 702);
  if (e.is7[4] != 7) return fail(ier, 701);
  const std::int32_t l = w.locn(), p = w.ipos();
  if (!w.put(0, 32)) return 1;
  std::int32_t l5 = w.locn(), p5 = w.ipos();
  if (!w.put(e.is7[4], 8)) return 1;
  std::int32_t ibit = 0, warning = 0;
  bool ok = true;
  if (ipkopt == 1 || ipkopt == 2) {
    ok = pk_smple(w.cursor(), e.ia, e.is5[5], ibit, ier, prep.top) == 0;
  } else if (ipkopt == 3 || ipkopt == 4) {
    const ComplexArgs c{e.is5,    e.ns5,          e.is7,          e.ns7,
                        kIncrement, e.minpk,      e.missp,        e.misss,
                        marks.locn5_32, marks.ipos5_32, prep.mask.empty() ? nullptr : prep.mask.data()};
    const GroupArrays g{e.jmin, e.jmax, e.lbit, e.nov, e.misslx, e.newbox, e.newboxp, nxy};
    std::int32_t code = 0;
    ok = pk_cmplx(w.cursor(), e.ia, nxy, c, g, ibit, code) == 0;
    (ok ? warning : ier) = code;
  } else {
    ier = 703;
    ok = false;
  }
  if (ok) {
    e.is5[19] = ibit;
    std::int32_t l20 = marks.locn5_20, p20 = marks.ipos5_20;
    ok = pkbg(e.ipack, e.nd5, l20, p20, ibit, 8, e.l3264b, ier) == 0 && w.fill() && w.close(l, p, e.is7[0]);
  }
  if (!ok) {
    // A reader of the incomplete message must not see a section 7 here.
    std::int32_t code = 0;
    pkbg(e.ipack, e.nd5, l5, p5, 99, 8, e.l3264b, code);
    return 1;
  }
  if (warning != 0) {
    ier = warning;
    isevere = 1;
  }
  return 0;
}

}  // namespace

void pk_g2pav(EncodeArgs& e) {
  std::int32_t ier = 0, isevere = 2;
  e.kjer = 0;
  if (e.ndjer >= 1) std::fill(e.jer, e.jer + 2 * std::int64_t{e.ndjer}, 0);
  const TraceList trace{e.jer, e.ndjer, e.kjer};
  if (e.nx < 1 || e.ny < 1 || std::int64_t{e.nx} * e.ny > std::numeric_limits<std::int32_t>::max()) {
    trace.add(306, 2);
    return;
  }
  const std::int32_t nxy = e.nx * e.ny;
  const std::int32_t type = e.ns5 >= 21 ? e.is5[20] : -1;
  if (type != 0 && type != 1) {
    trace.add(8, 2);
    return;
  }
  // A real field reaches a through the preparation, which scales it on the way.
  const float* source = type == 0 && e.a != e.ain ? e.ain : nullptr;
  auto take_source = [&] {
    if (source != nullptr) std::copy(source, source + nxy, e.a);
    source = nullptr;
  };
  if (type == 1 && e.ia != e.iain) std::copy(e.iain, e.iain + nxy, e.ia);
  // A failure leaves the message incomplete: the next call must start a new one.
  std::int32_t locn = saved.locn, ipos = saved.ipos;
  Writer w(e.ipack, e.nd5, e.l3264b, locn, ipos, ier);
  auto failed = [&] {
    take_source();
    trace.add(ier, isevere);
    saved = Saved{};
  };
  trace.add(0, 0);
  if (e.ns0 < 9) {  // IS0(9) receives the total length, also when a field is appended
    ier = 1002;
    return failed();
  }
  if (pk_sect0(e, w, ier) != 0) return failed();
  trace.add(100, 0);
  if (pk_sect1(e, w, ier) != 0) return failed();
  trace.add(200, 0);
  bool exists = false;
  if (pk_sect2(e, w, exists, ier) != 0) return failed();
  trace.add(900, 0);
  FieldToPack f{e.a,   e.ia,   e.ib,       e.nx,      e.ny,      e.iclean,  e.ibitmap,
                e.is5, e.ns5,  e.is6,      e.ns6,     e.is7,     e.ns7,     e.is5[17],
                e.is5[15], e.missp, e.misss, e.xmissp, e.xmisss, e.minpk,   e.newbox, source};
  Prepared prep;
  const std::int32_t prepared = prepr(f, prep, ier, trace);
  source = f.source;
  take_source();
  if (prepared != 0) return failed();
  trace.add(300, 0);
  if (exists && e.is3[4] != 3) {
    ier = 305;
    return failed();
  }
  if (pk_sect3(e, w, prep.ipkopt, ier) != 0) return failed();
  trace.add(400, 0);
  if (pk_sect4(e, w, ier) != 0) return failed();
  trace.add(500, 0);
  Section5Marks marks;
  if (pk_sect5(e, w, prep, marks, ier) != 0) return failed();
  trace.add(600, 0);
  if (pk_sect6(e, w, nxy, prep.ipkopt, ier) != 0) return failed();
  trace.add(700, 0);
  if (pk_sect7(e, w, nxy, prep.ipkopt, prep, marks, ier, isevere) != 0) return failed();
  if (ier != 0) {
    trace.add(ier, 1);
    ier = 0;
  }
  trace.add(800, 0);
  if (!w.put(kSeven, 32)) return failed();
  // The total length, octets before the cursor, in octets 13-16.
  e.is0[8] = static_cast<std::int32_t>(std::int64_t{locn} * e.l3264b / 8 - (e.l3264b + 1 - ipos) / 8);
  std::int32_t l = saved.locn0_9 + 1, p = saved.ipos0_9;
  if (pkbg(e.ipack, e.nd5, l, p, e.is0[8], 32, e.l3264b, ier) != 0) return failed();
  saved.locn = locn;
  saved.ipos = ipos;
}

}  // namespace volmar::grib2
