// The GRIB2 decoder core: one field of a message per call, shared by the
// exported entries (each with its own saved cursor) and the bridge.
#pragma once

#include <cstdint>

#include "grib2/unpack.hpp"

namespace volmar::grib2 {

// The values of a field left packed by the decoder (see FieldCall::simple).
struct PackedValues {
  bool pending = false;
  SimpleRun run;
};

// What an entry keeps between the fields of one message.
struct DecoderState {
  std::int32_t locn = 1, ipos = 1;  // cursor: the next field's first section
  std::int32_t nx = 0, ny = 0;      // grid of the last section 3
  std::int64_t octets = 0;          // the message's length: min(IS0(9), 4 x ND5)
};

// The arguments of one call. Null work arrays are taken per field, sized
// from the field's own group count and grid.
struct FieldCall {
  std::int32_t kfildo = 6;
  std::int32_t *jmin = nullptr, *lbit = nullptr, *nov = nullptr, *iwork = nullptr;
  float* a = nullptr;
  std::int32_t* ia = nullptr;  // may be the storage of a
  std::int32_t nd2x3 = 0;
  std::int32_t* idat = nullptr;
  std::int32_t nidat = 0;
  float* rdat = nullptr;
  std::int32_t nrdat = 0;
  std::int32_t* is[8] = {};
  std::int32_t ns[8] = {};
  std::int32_t* ib = nullptr;
  std::int32_t* ibitmap = nullptr;
  const std::int32_t* ipack = nullptr;
  std::int32_t nd5 = 0;
  float* xmissp = nullptr;
  float* xmisss = nullptr;
  std::int32_t inew = 1, iclean = 0, l3264b = 32;
  std::int32_t* iendpk = nullptr;
  std::int32_t* jer = nullptr;
  std::int32_t ndjer = 0;
  std::int32_t* kjer = nullptr;
  // When set, a simple-packed field of reals without a bitmap or reversed
  // rows is checked but its values are not cut into A: their run goes here,
  // with pending set, for the caller to cut (straight into its own storage).
  PackedValues* simple = nullptr;
};

// The call record of the exported entries' by-reference arguments (work
// arrays left null).
FieldCall call_of(std::int32_t* kfildo, float* a, std::int32_t* ia, std::int32_t* nd2x3, std::int32_t* idat,
                  std::int32_t* nidat, float* rdat, std::int32_t* nrdat, std::int32_t* const is[8],
                  std::int32_t* const ns[8], std::int32_t* ib, std::int32_t* ibitmap, std::int32_t* ipack,
                  std::int32_t* nd5, float* xmissp, float* xmisss, std::int32_t* inew, std::int32_t* iclean,
                  std::int32_t* l3264b, std::int32_t* iendpk, std::int32_t* jer, std::int32_t* ndjer,
                  std::int32_t* kjer);

void decode_field(DecoderState& state, const FieldCall& call);
// The saved state of unpk_g2pav_, which the bridge's own-decoder path goes on.
DecoderState& g2pav_decoder_state();
// Both exported entries start afresh (for tests).
void reset_decoder_states();

// The unpacking option for IS5 and the clean option (0 with 708 in ier when
// there is none).
std::int32_t unpk_refer(const std::int32_t* is5, std::int32_t ns5, std::int32_t iclean, std::int32_t& ier);

}  // namespace volmar::grib2
