// Storage and initial values of the run frame's shared records. The initial
// values are constant data: they hold from process start without any call.
#include "volmar/records.h"

#include <cstddef>

namespace {

// Fills a fixed-width field the Fortran way: text longer than N is cut, shorter text is padded
// with blanks, and no NUL is stored. "GNU" in the 4-character PGMCMP becomes "GNU ". Readers must
// therefore use the field's width, not a C string function.
template <std::size_t N>
constexpr void fill_text(char (&field)[N], const char* text) {
  std::size_t i = 0;
  for (; i < N && text[i] != '\0'; ++i) field[i] = text[i];
  for (; i < N; ++i) field[i] = ' ';
}

constexpr volmar_upagex initial_upagex() {
  volmar_upagex r{};
  fill_text(r.PUSRID, "");
  // Entry i belongs to unit i + 1. NPSPAG stays 0 from the braces above, which uline takes as "no
  // page yet", so the first line counted on a unit opens its first page.
  for (int i = 0; i < 99; ++i) {
    r.IPSPAG[i] = 1;
    r.IPSLIN[i] = 1;
    r.NPSMLN[i] = 80;
  }
  return r;
}

constexpr volmar_upvrsx initial_upvrsx() {
  volmar_upvrsx r{};
  // The label is cut or padded to the field's 10 characters.
  fill_text(r.PGMVRN, VOLMAR_VERSION_LABEL);
  fill_text(r.PGMVRD, "03/20/07");
  fill_text(r.PGMNAM, "GRAVILON");
  r.MPGMRG = 0;
  fill_text(r.PGMCMP, "GNU");
  // header_style maps "UTIL" to the short page header without a prefix code, so this is the style
  // until a program sets another PGMSYS.
  fill_text(r.PGMSYS, "UTIL");
  return r;
}

constexpr volmar_uerorx initial_uerorx() {
  volmar_uerorx r{};
  r.IERPRT = 1;
  r.ICDPRT = 1;
  // MXUERR repeats the 256 entries filled by the loop below, and MAXERR and MAXWRN the 500 behind
  // each 512000-byte table (256 * 500 * 4). Change a limit only together with its arrays and the
  // offset checks.
  r.MXUERR = 256;
  r.MAXERR = 500;
  r.MAXWRN = 500;
  for (int i = 0; i < 256; ++i) {
    r.MPGWRN[i] = 1000;
    r.MPGERR[i] = 1000;
  }
  return r;
}

constexpr volmar_ufreex initial_ufreex() {
  volmar_ufreex r{};
  fill_text(r.ICDBUF, "");
  r.ICDSTR = 1;
  r.ICDSTP = 72;
  r.IPRBLN = 1;
  // Matches the 50-word arrays at the start of the record: IFCNT lies 200 bytes, or 50 words,
  // after the first one begins.
  r.MAXFLD = 50;
  r.PFCOMA = 1;
  r.ICDTMP = 2;
  r.ICDSPC = 1;
  r.ICDQTE = 1;
  fill_text(r.CMTCHR, "$");
  return r;
}

constexpr volmar_uinclx initial_uinclx() {
  volmar_uinclx r{};
  // Both 99s agree with the 99 paths of 132 characters in PATHINCL, so neither may grow without
  // the array.
  r.MINCL = 99;
  r.MPINCL = 99;
  r.ICINCL = 1;
  for (auto& path : r.PATHINCL) fill_text(path, "");
  fill_text(r.DIRINCL, "");
  return r;
}

}  // namespace

// Aligned as gfortran aligns COMMON blocks, so clients link without warnings.
extern "C" {
// These values are given by position, so reordering members in the struct would silently hand them
// to other members.
alignas(32) volmar_uiox uiox_ = {6, 5, 6, 6, 7, 3};
alignas(32) volmar_uio uio_ = {};
alignas(32) volmar_ucmdbx ucmdbx_ = {6, 0, 0};
// constinit makes the build fail if the value can't be computed at compile time, so start-up code
// elsewhere can read the record in any order.
alignas(32) constinit volmar_upagex upagex_ = initial_upagex();
alignas(32) constinit volmar_upvrsx upvrsx_ = initial_upvrsx();
alignas(32) constinit volmar_uerorx uerorx_ = initial_uerorx();
alignas(32) volmar_uoptnx uoptnx_ = {2};
alignas(32) volmar_utimrx utimrx_ = {0, 0, 0, 0, 0, 1};
alignas(32) volmar_ustopx ustopx_ = {0};
alignas(32) volmar_udebug udebug_ = {};
alignas(32) volmar_udsi udsi_ = {};
// Empty braces zero the whole record. Note counters and KLCODE thus start at 0, and ITRACE, IALL
// and NDEBGS at 0 leave tracing and debug codes off.
alignas(32) volmar_where where_ = {};
alignas(32) volmar_errdat errdat_ = {};
alignas(32) volmar_toterz toterz_ = {};
alignas(32) volmar_killcd killcd_ = {};
alignas(32) volmar_fprog fprog_ = {};
alignas(32) volmar_fdbug fdbug_ = {};
alignas(32) volmar_sysbug sysbug_ = {};
alignas(32) volmar_ionum ionum_ = {};
alignas(32) volmar_fctime fctime_ = {};
alignas(32) volmar_hdflts hdflts_ = {};
alignas(32) volmar_udatas udatas_ = {};
alignas(32) constinit volmar_ufreex ufreex_ = initial_ufreex();
alignas(32) volmar_ufielx ufielx_ = {};
alignas(32) volmar_ufreei ufreei_ = {};
alignas(32) constinit volmar_uinclx uinclx_ = initial_uinclx();
alignas(32) volmar_modctl modctl_ = {};
alignas(32) volmar_fpwarn fpwarn_ = {};
// 29 words, matching the size check below; a shorter list would still compile and leave zeros at
// the end.
alignas(32) volmar_messg messg_ = {0,    8192, 16384, 24576, 32768, 40960, 49152, 57344, 65536, 73728,
                       81920, 1,   20,    40,    60,    80,    100,   0,     128,   256,
                       384,   0,   512,   1024,  1536,  0,     2048,  4096,  6144};
}

// Layouts must match the COMMON blocks that Fortran clients declare.
#define VOLMAR_OFFSET(rec, member, off) static_assert(offsetof(rec, member) == (off), #rec "." #member)
static_assert(sizeof(volmar_uiox) == 24);
static_assert(sizeof(volmar_uio) == 20);
static_assert(sizeof(volmar_ucmdbx) == 12);
VOLMAR_OFFSET(volmar_upagex, IPSPAG, 8);
// IPSNWP is the seventh array of 99 words after the 8-character user name: 8 + 6 * 396 = 2384.
VOLMAR_OFFSET(volmar_upagex, IPSNWP, 8 + 6 * 99 * 4);
static_assert(sizeof(volmar_upagex) == 8 + 7 * 99 * 4);
VOLMAR_OFFSET(volmar_upvrsx, PGMNAM, 18);
// The three texts end at 18 + 8 = 26, and two padding bytes bring the integer to a multiple of 4.
VOLMAR_OFFSET(volmar_upvrsx, MPGMRG, 28);
VOLMAR_OFFSET(volmar_upvrsx, PGMSYS, 36);
static_assert(sizeof(volmar_upvrsx) == 40);
VOLMAR_OFFSET(volmar_uerorx, LUEROR, 16);
VOLMAR_OFFSET(volmar_uerorx, MAXERR, 16 + 1024);
VOLMAR_OFFSET(volmar_uerorx, LPGWRN, 20 + 5 * 1024);
// The offset grows by one 256 * 500 table of 4-byte words, placed between LPGWRN and MAXWRN.
VOLMAR_OFFSET(volmar_uerorx, MAXWRN, 20 + 5 * 1024 + 512000);
VOLMAR_OFFSET(volmar_uerorx, LPGERR, 24 + 9 * 1024 + 512000);
static_assert(sizeof(volmar_uerorx) == 24 + 9 * 1024 + 2 * 512000);
static_assert(sizeof(volmar_utimrx) == 24);
static_assert(sizeof(volmar_udebug) == 17 * 4);
static_assert(sizeof(volmar_where) == 20);
static_assert(sizeof(volmar_fprog) == 40);
static_assert(sizeof(volmar_fdbug) == 24 * 4);
static_assert(sizeof(volmar_sysbug) == 22 * 4);
static_assert(sizeof(volmar_fctime) == 20 * 4);
static_assert(sizeof(volmar_hdflts) == 25 * 4);
static_assert(sizeof(volmar_udatas) == 10 * 4);
static_assert(sizeof(volmar_messg) == 29 * 4);
VOLMAR_OFFSET(volmar_ufreex, IFCNT, 4 + 200);
VOLMAR_OFFSET(volmar_ufreex, IFSTOP, 4 + 600);
VOLMAR_OFFSET(volmar_ufreex, ICDBUF, 804);
VOLMAR_OFFSET(volmar_ufreex, ICDSTR, 904);
VOLMAR_OFFSET(volmar_ufreex, PFCOMA, 904 + 8 * 4);
VOLMAR_OFFSET(volmar_ufreex, NFLDNQ, 904 + 15 * 4);
// CMTCHR follows 16 words that begin at 904: 904 + 64 = 968.
VOLMAR_OFFSET(volmar_ufreex, CMTCHR, 968);
VOLMAR_OFFSET(volmar_ufielx, REAL, 20);
static_assert(sizeof(volmar_ufielx) == 12 * 4);
VOLMAR_OFFSET(volmar_ufreei, IBUF, 4 + 160 * 4);
static_assert(sizeof(volmar_ufreei) == 242 * 4);
VOLMAR_OFFSET(volmar_uinclx, PATHINCL, 16);
VOLMAR_OFFSET(volmar_uinclx, NRINCL, 16 + 99 * 132);
VOLMAR_OFFSET(volmar_uinclx, DIRINCL, 16 + 99 * 132 + 99 * 4);
// Adds up to 16 + 13068 + 396 + 120 = 13600 bytes, which also proves there is no padding after
// DIRINCL.
static_assert(sizeof(volmar_uinclx) == 16 + 99 * 132 + 99 * 4 + 120);
static_assert(sizeof(volmar_modctl) == 3 * 4);
static_assert(sizeof(volmar_fpwarn) == 3 * 4);
