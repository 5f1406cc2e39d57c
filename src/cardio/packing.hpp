// Packed characters, word comparisons and key hashing for the older text
// routines, which hold characters four to a 4-byte word (packed) or one to a
// word: the blank form ('A' and three blanks) or the zero form (three zero
// bytes and 'A'). All work is on bytes in storage order, so results do not
// depend on the host's byte order. Counts of words and characters are those
// of the caller's storage.
#pragma once

#include <cstdint>
#include <string_view>

namespace volmar::cardio {

// IOUT(1..4*NUM) := the characters of IN in the blank form, the rest of
// IOUT(1..MAX) blank; ISTAT 1 (IOUT untouched, error line on LP) when MAX < 4*NUM.
void unpaks(const void* in, std::int32_t* iout, std::int32_t num, std::int32_t max, std::int32_t& istat);
// IOUT(1..ICOUNT) := the characters IN(1..ICOUNT) in the zero form.
void unpack(const void* in, std::int32_t* iout, std::int32_t icount);
// IOUT(1..ICOUNT) := the first byte of each word of IN, then blanks up to the
// next multiple of 4 characters (up to 3 bytes past ICOUNT).
void upack1(const std::int32_t* in, void* iout, std::int32_t icount);
// INDEX := the character position in B of the first NUMCA characters of A
// (0 when absent); A and B are packed when IAP / IBP are not 0. IUPSTA
// (MAXA words) and IUPSTB (MAXB words) receive A and B one character per word.
// ISTAT 1 when a string does not fit its work array or NUMCA is outside 1..MAXA.
void ufdstr(const void* iastrn, std::int32_t iap, std::int32_t* iupsta, std::int32_t maxa, std::int32_t numwa,
            std::int32_t numca, const void* ibstrn, std::int32_t ibp, std::int32_t* iupstb, std::int32_t maxb,
            std::int32_t numb, std::int32_t& index, std::int32_t& istat);
// ISTAT 0 when the first 2*NUM half-words of IRAY and JRAY are equal, else 1.
void ucmpar(const void* iray, const void* jray, std::int32_t num, std::int32_t& istat);
// ISTAT 0 when the two 8-character names are equal, else 1.
void unamcp(std::string_view strng1, std::string_view strng2, std::int32_t& istat);
// IHASH := hash index 1..IHOLD of the 12-byte KEY (six signed half-words,
// the first character of each in its low byte); 0 when IHOLD < 1.
void pphash(std::int32_t ihold, const void* key, std::int32_t& ihash);

}  // namespace volmar::cardio
