// Storage of the single-print-unit family's records. They have no initial
// values: static storage starts them at zero.
#include <cstddef>

#include "volmar/shared_records.h"

extern "C" {
// C linkage and the trailing underscore give each record the symbol name Fortran compilers
// commonly use for a COMMON block, so both languages work on one storage. Renaming an object here
// would separate the two sides.
alignas(32) volmar_supagx supagx_;
alignas(32) volmar_suerrx suerrx_;
alignas(32) volmar_suoptx suoptx_;
alignas(32) volmar_sudbgx sudbgx_;
alignas(32) volmar_sutmrx sutmrx_;
alignas(32) volmar_surunx surunx_;
alignas(32) volmar_cmtekova cmtekova_;
alignas(32) volmar_suddsx suddsx_;
alignas(32) volmar_huprm2 huprm2_;
alignas(32) volmar_ppxctl ppxctl_;
}

// Layouts must match the COMMON blocks that Fortran clients declare.
#define VOLMAR_OFFSET(rec, member, off) static_assert(offsetof(rec, member) == (off), #rec "." #member)
static_assert(sizeof(volmar_supagx) == 6 * 4);
// Nine 4-byte words precede LPGWRN, whose 500 two-byte page slots take 1000 bytes. MPGERR
// therefore lies at 36 + 1000 = 1036, and the same step over LPGERR leads to ISTDAY at 44 + 2000 =
// 2044.
VOLMAR_OFFSET(volmar_suerrx, LPGWRN, 9 * 4);
VOLMAR_OFFSET(volmar_suerrx, MPGERR, 9 * 4 + 1000);
VOLMAR_OFFSET(volmar_suerrx, LPGERR, 11 * 4 + 1000);
VOLMAR_OFFSET(volmar_suerrx, ISTDAY, 11 * 4 + 2000);
static_assert(sizeof(volmar_suerrx) == 19 * 4 + 2000);
VOLMAR_OFFSET(volmar_suoptx, IOPCLG, 8 * 4);
VOLMAR_OFFSET(volmar_suoptx, IOPOLG, 14 * 4);
static_assert(sizeof(volmar_suoptx) == 19 * 4);
VOLMAR_OFFSET(volmar_sudbgx, SDBUG, 3 * 4);
VOLMAR_OFFSET(volmar_sudbgx, ISALL, 23 * 4);
// SDBUG holds 20 codes of 4 characters, which is 20 words: 3 + 20 = 23 for ISALL. A changed table
// size moves all later offsets.
VOLMAR_OFFSET(volmar_sudbgx, SDBUG2, 26 * 4);
VOLMAR_OFFSET(volmar_sudbgx, ISLTRC, 26 * 4 + 160);
VOLMAR_OFFSET(volmar_sudbgx, ISLDBG, 46 * 4 + 160);
VOLMAR_OFFSET(volmar_sudbgx, SDRTN2, 66 * 4 + 160);
VOLMAR_OFFSET(volmar_sudbgx, ISDRTN, 66 * 4 + 320);
static_assert(sizeof(volmar_sudbgx) == 67 * 4 + 320);
static_assert(sizeof(volmar_sutmrx) == 5 * 4);
static_assert(sizeof(volmar_surunx) == 4 * 4);
VOLMAR_OFFSET(volmar_cmtekova, MPGMRG, 28);
static_assert(sizeof(volmar_cmtekova) == 40);
VOLMAR_OFFSET(volmar_suddsx, IDBWRT, 21 * 4);
static_assert(sizeof(volmar_suddsx) == 41 * 4 && sizeof(volmar_huprm2) == 60 * 4);
static_assert(offsetof(volmar_ppxctl, USERPP) == 5 * 4 && sizeof(volmar_ppxctl) == 8 * 4);
