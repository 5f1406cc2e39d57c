// The older card model and the fixed-column converters.
//
// The older card is UFREEI's IBUF: 80 character words, one card column per
// word (the character followed by three blanks). `ufree` splits a column range
// of it into up to 40 typed fields; `ufixed`, `uintfx`, `urelfx` and `ucklog`
// read a value from given columns; the small column routines search and test
// runs of such words. Every test compares whole words: a column holds "5" only
// when its word is "5" and three blanks.
//
// The second group works on the newer card ICDBUF of UFREEX, with columns
// IBEG..IEND counted from column ISTRT of the card.
//
// Columns are 1-based; ranges are clamped to the card (80 words, or the 100
// characters of ICDBUF).
#pragma once

#include <cstdint>
#include <span>

namespace volmar::cardio {

// Columns of the older card.
inline constexpr std::int32_t kOldCardColumns = 80;
// Fields the older card's table holds.
inline constexpr std::int32_t kOldCardFields = 40;

// ---- older card (UFREEI) --------------------------------------------------------
// Splits columns IBCOL..IECOL of IBUF into NFIELD, IFTYPE, IFCNT, IFSTRT, IFSTOP.
void ufree(std::int32_t ibcol, std::int32_t iecol);
// Value of columns ISTRT..IFIN of IBUF: ITYPE 1 an integer stored in the 32
// bits of ANS unchanged, 2 a real with ID implied decimals. IERR 1 when the
// columns hold no such value or ITYPE is neither.
void ufixed(std::span<const std::int32_t> ibuf, float& ans, std::int32_t istrt, std::int32_t ifin,
            std::int32_t itype, std::int32_t id, std::int32_t& ierr);
// Integer of UFREEI columns ISTRT..IEND; ISTAT 1 after the error line on LP of UIO, else 0.
void uintfx(std::int32_t& ians, std::int32_t istrt, std::int32_t iend, std::int32_t& istat);
// Real of UFREEI columns ISTRT..IEND with ID implied decimals; ISTAT 1 after the
// error line on LP of UIOX; on success ISTAT keeps the caller's value.
void urelfx(float& ans, std::int32_t istrt, std::int32_t iend, std::int32_t& istat, std::int32_t id);
// Logical of UFREEI columns IS..IE (".TRUE."/".FALSE."/".T."/".F."): NUM 1 or
// 0; IERR 1 (NUM unchanged) for anything else. KOUNT := the columns examined.
void ucklog(std::int32_t is, std::int32_t ie, std::int32_t& num, std::int32_t& ierr);

// ---- column routines on a caller's array of character words -------------------
// First column in I..J that is not blank / is blank or comma / is "*" / is "-";
// J+1 when there is none.
void unoblk(std::span<const std::int32_t> ibuf, std::int32_t i, std::int32_t j, std::int32_t& k);
void usrblk(std::span<const std::int32_t> ibuf, std::int32_t i, std::int32_t j, std::int32_t& k);
void usrast(std::span<const std::int32_t> ibuf, std::int32_t i, std::int32_t j, std::int32_t& k);
void usrdsh(std::span<const std::int32_t> ibuf, std::int32_t i, std::int32_t j, std::int32_t& k);
// First column in IS..IE of UFREEI's IBUF whose word equals ICHAR; 0 when none.
void usrchr(std::int32_t ichar, std::int32_t is, std::int32_t ie, std::int32_t& ix);
// Integer of columns I..J: optional "-", then digits (32-bit arithmetic); the
// digits end at the first word that is not one.
void unumic(std::span<const std::int32_t> ibuf, std::int32_t i, std::int32_t j, std::int32_t& num);
// IERR 0 when I..J is an optional "-" and at least one digit, nothing else.
void uckint(std::span<const std::int32_t> ibuf, std::int32_t i, std::int32_t j, std::int32_t& ierr);
// IERR 0 when I..J is an optional "-" and at least one digit or ".", with at
// most one "."; KK := the column of the "." seen before the scan stopped, or 0.
void uckflt(std::span<const std::int32_t> ibuf, std::int32_t i, std::int32_t j, std::int32_t& kk,
            std::int32_t& ierr);
// I := the 32 bits of J.
void uswitc(const void* j, void* i);

// ---- newer card (ICDBUF of UFREEX) -----------------------------------------------
// ufa2i / ufa2f of card columns ISTRT+IBEG-1 .. ISTRT+IEND-1, messages on LP of
// UIO; ISTAT 1 on failure. ufrlfx converts with no implied decimals (ID unused).
void ufinfx(std::int32_t& ians, std::int32_t istrt, std::int32_t ibeg, std::int32_t iend, std::int32_t& istat);
void ufrlfx(float& ans, std::int32_t istrt, std::int32_t ibeg, std::int32_t iend, std::int32_t id,
            std::int32_t& istat);
// Packs those columns four to a word into PACKED, whose capacity is NPACK words
// (NPACK > 0) or -NPACK characters (NPACK < 0). ISTAT 1 too small, 2 NPACK 0.
void ufpack(std::int32_t npack, void* packed, std::int32_t istrt, std::int32_t ibeg, std::int32_t iend,
            std::int32_t& istat);
// First absolute card column in ISTRT..IEND holding the first character of ICHR; 0 when none.
void uschbf(const void* ichr, std::int32_t istrt, std::int32_t iend, std::int32_t& icol);
// Position within field IFIELD of UFREEX of the first character equal to the
// first byte of ICHR; 0 when none or no such field.
void uschfl(const void* ichr, std::int32_t ifield, std::int32_t& icol);
// PACKED (NCHAR words) := the first characters of the first LEN words of
// UNPKED, blank-filled to a word; ISTAT 1 when cut to 4*NCHAR characters.
void upackn(std::int32_t len, const std::int32_t* unpked, std::int32_t nchar, void* packed, std::int32_t& istat);

}  // namespace volmar::cardio
