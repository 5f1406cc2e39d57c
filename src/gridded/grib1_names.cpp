// Element and level names of GRIB1 records: the parameter table chosen by
// centre, sub-centre and table version, and the level table.
#include <cstdlib>

#include "gridded/grib1_tables.hpp"
#include "platform/uio.hpp"
#include "volmar/grib_text.h"

namespace {

// Finds the texts that describe the element and level of a GRIB1 record. GRIB1_Table2LookUp takes
// the row at cat from the table that Choose_ParmTable picks by center and then, through the lists
// below, by version. GRIB1_Table3LookUp formats its texts from the row at levelType. Ownership
// differs: element texts are constant data and must not be freed, while level texts are allocated
// for the caller.
struct VersionTable {
  int version;
  const GRIB1ParmTable* table;
};

const VersionTable kEcmwf[] = {
    {128, parm_table_ecmwf_128}, {129, parm_table_ecmwf_129}, {130, parm_table_ecmwf_130},
    {131, parm_table_ecmwf_131}, {140, parm_table_ecmwf_140}, {150, parm_table_ecmwf_150},
    {160, parm_table_ecmwf_160}, {170, parm_table_ecmwf_170}, {180, parm_table_ecmwf_180},
};
const VersionTable kDwd[] = {
    {2, parm_table_dwd_002}, {201, parm_table_dwd_201}, {202, parm_table_dwd_202}, {203, parm_table_dwd_203}};
const VersionTable kCptec[] = {{254, parm_table_cptec_254}};
const VersionTable kNational[] = {
    {128, parm_table_zav}, {129, parm_table_dorvtab_129}, {130, parm_table_dorvtab_130}};

template <std::size_t N>
const GRIB1ParmTable* by_version(const VersionTable (&tables)[N], int version) {
  for (const VersionTable& t : tables)
    if (t.version == version) return t.table;
  return nullptr;
}

const GRIB1ParmTable* national_table(const pdsG1Type& p) {
  // For these low versions the sub-centre is tested first and overrides the choice by version
  // below.
  if (p.mstrVersion <= 3) {
    switch (p.subcenter) {
      case 11: return parm_table_dorv_vum;
      case 14: return parm_table_dorv_pav;
      case 1: return parm_table_dorv_reanal;
      default: break;
    }
  }
  switch (p.mstrVersion) {
    case 0: case 3: return parm_table_dorv_opn;
    case 1: case 2:
      // The process number counts for versions 1 and 2 alone: sub-centre 0 with process 80 gets
      // the reanal table under version 2, but the opn table under version 3.
      return p.subcenter == 0 && (p.genProcess == 80 || p.genProcess == 180) ? parm_table_dorv_reanal
                                                                               : parm_table_dorv_opn;
    default: return by_version(kNational, p.mstrVersion);
  }
}

}  // namespace

extern "C" const GRIB1ParmTable* Choose_ParmTable(const pdsG1Type* pdsMeta) {
  const GRIB1ParmTable* table = nullptr;
  switch (pdsMeta->center) {
    case 7: table = national_table(*pdsMeta); break;
    case 98: table = by_version(kEcmwf, pdsMeta->mstrVersion); break;
    case 78: table = by_version(kDwd, pdsMeta->mstrVersion); break;
    case 46: table = by_version(kCptec, pdsMeta->mstrVersion); break;
    default: break;
  }
  if (table) return table;
  // Falling back is silent for versions up to 3 with cat below 128; otherwise the message reports
  // the substitution. The result is never null, so callers can index it directly.
  if (pdsMeta->mstrVersion > 3 || pdsMeta->cat >= 128) {
    uio::printf_out("Undefined parameter table (center %d-%d table %d), using DORV-opn\n", pdsMeta->center,
                    pdsMeta->subcenter, pdsMeta->mstrVersion);
  }
  return parm_table_dorv_opn;
}

extern "C" void GRIB1_Table2LookUp(const pdsG1Type* pdsMeta, const char** name, const char** comment,
                                   const char** unit, int* convert) {
  // Tested before the table look-up because the tables are chosen and indexed without regard to
  // timeRange.
  if (pdsMeta->center == 7 && pdsMeta->mstrVersion == 129 && pdsMeta->cat == 180 && pdsMeta->timeRange == 3) {
    *name = "AVGOZCON";
    *comment = "Average Ozone Concentration";
    *unit = "PPB";
    *convert = UC_NONE;
    return;
  }
  const GRIB1ParmTable& row = Choose_ParmTable(pdsMeta)[pdsMeta->cat];
  *name = row.name;
  *comment = row.comment;
  *unit = row.unit;
  *convert = row.convert;
}

extern "C" void GRIB1_Table3LookUp(const pdsG1Type* pdsMeta, char** shortLevelName, char** longLevelName) {
  const GRIB1SurfTable& row = GRIB1Surface[pdsMeta->levelType];
  // On entry both pointers must be null or hold heap strings, such as those of an earlier call.
  std::free(*shortLevelName);
  std::free(*longLevelName);
  *shortLevelName = nullptr;
  *longLevelName = nullptr;
  if (row.f_twoPart) {
    // Two bounds share one value, the top in the high byte: 2580 is 10 * 256 + 20, so the short
    // name starts with "10-20-".
    int top = (pdsMeta->levelVal >> 8) & 0xff, bottom = pdsMeta->levelVal & 0xff;
    mallocSprintf(shortLevelName, "%d-%d-%s", top, bottom, row.name);
    mallocSprintf(longLevelName, "%d-%d[%s] %s (%s)", top, bottom, row.unit, row.name, row.comment);
  } else {
    mallocSprintf(shortLevelName, "%d-%s", pdsMeta->levelVal, row.name);
    mallocSprintf(longLevelName, "%d[%s] %s (%s)", pdsMeta->levelVal, row.unit, row.name, row.comment);
  }
}
