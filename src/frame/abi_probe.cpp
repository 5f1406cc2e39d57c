// Two tiny entries that let the Fortran ABI test look at a shared record from
// the library's side.
#include <cstdint>

#include "volmar/records.h"

extern "C" std::int32_t volmar_abi_peek_lp_() { return uiox_.LP; }
extern "C" void volmar_abi_poke_lp_(const std::int32_t* lp) { uiox_.LP = *lp; }
