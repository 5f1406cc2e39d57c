// Multi-key sorts of tables of fixed-size items held in word arrays: item I is
// words (I-1)*IDIM1+1 .. I*IDIM1. The input table is left alone; the sorted
// copy goes to IARAY2 and, when ISPTR(1) > 0 on entry, ISPTR(I) := the input
// item that stands in place I.
#pragma once

#include <cstdint>

namespace volmar::cardio {

// Ascending on every word of the item, each compared as 4 characters by their
// codes in storage order; stable. ISTAT := 0.
void usort1(std::int32_t idim1, std::int32_t num, const std::int32_t* iaray1, std::int32_t* iaray2,
            std::int32_t* isptr, std::int32_t& istat);
// Ascending on words IWORD1..IWORD2 as signed integers; stable. ISTAT := 1
// (nothing written) when the key range lies outside the item, else 0.
void usort2(std::int32_t idim1, std::int32_t num, std::int32_t iword1, std::int32_t iword2,
            const std::int32_t* iaray1, std::int32_t* iaray2, std::int32_t* isptr, std::int32_t& istat);

}  // namespace volmar::cardio
