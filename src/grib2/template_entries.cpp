// Exported template routines: one entry per template and direction, each
// handing its arguments to the table-driven reader or writer.
#include "grib2/templates.hpp"
#include "volmar/grib2_templates.h"

namespace g2 = volmar::grib2;

namespace {

// Exposes the template readers and writers under C names, a pair for each supported grid and
// product template plus a pair for the shape of the earth. The entries hold no template logic:
// each bundles the message arguments into a cursor with this helper, finds its table entry by a
// fixed number, and passes on the section array with its size. Failures come back through ier and,
// except from earth_, a return value of 1.
g2::BitCursor cursor(const std::int32_t* kfildo, std::int32_t* ipack, const std::int32_t* nd5,
                     const std::int32_t* l3264b, std::int32_t* locn, std::int32_t* ipos) {
  // The order must match the members of BitCursor, and the scalar pointers are dereferenced here,
  // so none of them may be null.
  return {*kfildo, ipack, *nd5, *l3264b, *locn, *ipos};
}

}  // namespace

// The lookup result is dereferenced without a test, so a number may be used here once the grid
// table has an entry for it; an unlisted number would give a null pointer. The two signatures
// differ: the reader hands back boust, telling whether alternate rows are reversed, while the
// writer takes ipkopt and derives that flag from it.
#define GRID_ENTRIES(reader, writer, number)                                                                  \
  extern "C" std::int32_t reader(const std::int32_t* kfildo, std::int32_t* ipack, const std::int32_t* nd5,   \
                                 std::int32_t* is3, const std::int32_t* ns3, const std::int32_t* l3264b,     \
                                 std::int32_t* locn, std::int32_t* ipos, std::int32_t* boust,                \
                                 std::int32_t* ier) {                                                        \
    return g2::read_grid_template(*g2::grid_template(number), cursor(kfildo, ipack, nd5, l3264b, locn, ipos), \
                                  is3, *ns3, *boust, *ier);                                                  \
  }                                                                                                          \
  extern "C" std::int32_t writer(const std::int32_t* kfildo, std::int32_t* ipack, const std::int32_t* nd5,   \
                                 std::int32_t* is3, const std::int32_t* ns3, const std::int32_t* ipkopt,     \
                                 const std::int32_t* l3264b, std::int32_t* locn, std::int32_t* ipos,         \
                                 std::int32_t* ier) {                                                        \
    return g2::write_grid_template(*g2::grid_template(number),                                               \
                                   cursor(kfildo, ipack, nd5, l3264b, locn, ipos), is3, *ns3, *ipkopt, *ier); \
  }

// The number tied to a name must also stand in IS3(13). With 10 there, unpk_cylinder_ returns 1
// with 303 and pk_cylinder_ returns 1 with 304, both before any bit is moved.
GRID_ENTRIES(unpk_cylinder_, pk_cylinder_, 0)
GRID_ENTRIES(unpk_mercator_, pk_mercator_, 10)
GRID_ENTRIES(unpk_polster_, pk_polster_, 20)
GRID_ENTRIES(unpk_lambert_, pk_lambert_, 30)
GRID_ENTRIES(unpk_orthographic_, pk_orthographic_, 90)
GRID_ENTRIES(unpk_equator_, pk_equator_, 110)
GRID_ENTRIES(unpk_azimuth_, pk_azimuth_, 120)

#define PRODUCT_ENTRIES(reader, writer, number)                                                               \
  extern "C" std::int32_t reader(const std::int32_t* kfildo, std::int32_t* ipack, const std::int32_t* nd5,   \
                                 std::int32_t* is4, const std::int32_t* ns4, const std::int32_t* l3264b,     \
                                 std::int32_t* locn, std::int32_t* ipos, std::int32_t* ier) {                \
    return g2::read_product_template(*g2::product_template(number),                                          \
                                     cursor(kfildo, ipack, nd5, l3264b, locn, ipos), is4, *ns4, *ier);       \
  }                                                                                                          \
  extern "C" std::int32_t writer(const std::int32_t* kfildo, std::int32_t* ipack, const std::int32_t* nd5,   \
                                 std::int32_t* is4, const std::int32_t* ns4, const std::int32_t* l3264b,     \
                                 std::int32_t* locn, std::int32_t* ipos, std::int32_t* ier) {                \
    return g2::write_product_template(*g2::product_template(number),                                         \
                                      cursor(kfildo, ipack, nd5, l3264b, locn, ipos), is4, *ns4, *ier);      \
  }

PRODUCT_ENTRIES(unpk_temp40_, pk_temp40_, 0)
PRODUCT_ENTRIES(unpk_temp41_, pk_temp41_, 1)
PRODUCT_ENTRIES(unpk_temp42_, pk_temp42_, 2)
PRODUCT_ENTRIES(unpk_temp48_, pk_temp48_, 8)
PRODUCT_ENTRIES(unpk_temp49_, pk_temp49_, 9)
PRODUCT_ENTRIES(unpk_temp420_, pk_temp420_, 20)
PRODUCT_ENTRIES(unpk_temp430_, pk_temp430_, 30)

extern "C" std::int32_t unearth_(const std::int32_t* kfildo, std::int32_t* ipack, const std::int32_t* nd5,
                                 std::int32_t* is3, const std::int32_t* ns3, const std::int32_t* l3264b,
                                 std::int32_t* locn, std::int32_t* ipos, std::int32_t* ier) {
  // Fails with 302 for an array shorter than 30 elements and 307 for a shape it does not handle;
  // other codes come from the bit reads.
  return g2::unearth(cursor(kfildo, ipack, nd5, l3264b, locn, ipos), is3, *ns3, *ier);
}

// Has no return value, so the caller must look at ier. For shapes 0 and 2 it also overwrites
// radius or axis elements of the caller's is3.
extern "C" void earth_(const std::int32_t* kfildo, std::int32_t* ipack, const std::int32_t* nd5, std::int32_t* is3,
                       const std::int32_t* ns3, const std::int32_t* l3264b, std::int32_t* locn, std::int32_t* ipos,
                       std::int32_t* ier) {
  g2::earth(cursor(kfildo, ipack, nd5, l3264b, locn, ipos), is3, *ns3, *ier);
}
