// Data types: the member "DATATYPE" read into caller arrays by search code,
// the attributes of one type from the process-wide table UDTYPX (loaded once),
// and the observed data types of "RRSTYPE2" with their class, time code,
// units, field layout and check limits.
#pragma once

#include <cstdint>
#include <string_view>

#include "volmar/fixed_text.hpp"

namespace volmar::shared {

// Output arrays of MTYPE elements. A text array whose first element is
// "NONE", an integer array whose first element is -99 (a real one: -99.0) is
// not wanted and never written; TYPE always is. Codes are 4 characters each.
struct DataTypeArrays {
  char* type;
  char* dimn;
  char* unit;
  std::int32_t* miss;
  std::int32_t* nval;
  char* time;
  std::int32_t* nadd;
  std::int32_t* iwrt;
};

// Reads "DATATYPE", selecting by SRCH ("ALL", "VADI", "CALB", "BOTH").
// ISTAT 0 done, 1 ddname not formed, a reader failure or more selected types
// than MTYPE, 2 bad search code, 3 an error in a group, 4 the member ends
// inside a group. With status 1 after an overflow NTYPE counts every selected
// type, MTYPE of them stored: a caller must not index past MTYPE.
void udtype(std::string_view srch, std::int32_t mtype, std::int32_t& ntype, const DataTypeArrays& out,
            std::int32_t& istat);

// Attributes of data type DTYPE from UDTYPX, loading it with SRCH on first use.
// ISTAT 0 found, 1 load failed (tried again next call), 2 not in the table.
void udtatr(std::string_view srch, std::string_view dtype, FixedText xtdimn, FixedText xtunit, std::int32_t& ixtmis,
            std::int32_t& nxtval, FixedText xttime, std::int32_t& nxtadd, std::int32_t& ixtwrt, std::int32_t& istat);

struct ObservedTypeArrays {
  char* type;
  std::int32_t* iclass;
  std::int32_t* itime;
  char* umiss;
  char* untin;
  char* untout;
  char* distrb;
  std::int32_t* lfield;
  std::int32_t* numdec;
  float* chkmin;
  float* chkmax;
};

// Reads "RRSTYPE2". ISTAT 0 done, 1 ddname not formed, a reader failure or a
// bad class or time code, 2 more types than MTYPE. NTYPE never exceeds MTYPE.
void udtrrs(std::int32_t mtype, std::int32_t& ntype, const ObservedTypeArrays& out, std::int32_t& istat);

}  // namespace volmar::shared
