// The database record viewer's print routines, and the modification periods
// of a run's time steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace volmar::shared {

// The record viewer: file prompt, menus, record reads, listings, changes and
// writes, on ICD and LP of UIOX (a copy of the listings on ICDPUN when that is
// another unit). Ends the process with status 0.
[[noreturn]] void gravilon();

// Capacity of the viewer's record buffer in bytes: 8190 4-byte words, 16380
// 2-byte words or 32760 bytes.
inline constexpr std::int32_t kViewerBuffer = 32760;

// Prints bytes FIRST..LAST (from 1) of BYTES as text on UNIT: lines of ten
// groups " cccc", a byte outside 32-126 as a blank, the last line blank-filled
// to 50 columns. Bytes beyond BYTES are not printed.
void prtasc(std::int32_t unit, std::span<const std::byte> bytes, std::int32_t first, std::int32_t last);

// Prints words FIRST..LAST of record REC on UNIT: reals (data types 3, 4, 5),
// integers of WORD_SIZE bytes (1, 2, 5) and text (2, 4), 10 values a line or 5
// with LAYOUT 2. WORDS is the record as words of WORD_SIZE bytes; REALS the
// same buffer seen as 4-byte reals from its start. Only values lying wholly
// within the spans are printed.
void prtval(std::int32_t unit, std::int32_t rec, std::int32_t type, std::int32_t layout, std::int32_t word_size,
            std::span<const std::byte> words, std::span<const std::byte> reals, std::int32_t first,
            std::int32_t last);

// Per time step of the run START..END at INTERVAL, the last of the N periods
// (start, end pairs in MOD_DATES) covering it, in PLIST (at most 1000 entries).
void sortingmods(std::span<const std::int32_t> mod_dates, std::int32_t n, std::int32_t start, std::int32_t end,
                 std::int32_t interval, std::span<std::int32_t, 1000> plist);

}  // namespace volmar::shared
