// The mainframe view of the file tree: ddnames, members of a dataset read as
// 80-column records, the file-name list and file-control members, dataset
// attributes and the blocks-per-track arithmetic of the 3330/3350/3380 disks;
// and the direct-access records and dataset copy on top of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

#include "volmar/fixed_text.hpp"

namespace volmar::files {

// ---- datasets and members -----------------------------------------------------------
// Ddname "FTnnF001" of unit NUNIT; "NONE" kept. 0, 1 unit 0 with "NONE", 2 bad unit.
void uddnst(FixedText ddname, std::int32_t nunit, std::int32_t iprerr, std::int32_t& istat);
// The two digits of NUNIT into columns 3-4 of DDNAME; 1 for a unit outside 1..99.
void ufxddn(FixedText ddname, std::int32_t nunit, std::int32_t& istat);
// Opens, reads the next 80-column record of, or (blank MEMBER, NUMREC <= 0)
// closes a member on unit LSYS. Statuses 0, 4, 8, 12, 20, 24, 28, 32.
void urrpds(std::int32_t& numrec, std::string_view ddn, std::string_view member, FixedText rec, std::int32_t& lrecl,
            std::int32_t& istat);
// urrpds with counters and messages (warnings for IPRERR > 0, errors < 0).
// Statuses 0, 1, 2 end, 3, 4, 6, 7, 8, 9.
void urdpds(std::string_view ddn, std::string_view mbr, std::int32_t iprerr, FixedText rec, std::int32_t& lrecl,
            std::int32_t& numrec, std::int32_t& iflag, std::int32_t& istat);
// Reads the file-name list member FS5FFILE of the system dataset.
void udsfln(std::string_view type, std::string_view undef, std::int32_t mfile, std::int32_t& nfile,
            std::span<char> file, FixedText qulf, std::int32_t& istat);
// Looks FILE up in the file-control member (loaded once).
void ufldcb(std::string_view ddn, std::string_view membr, std::string_view file, std::int32_t& lrecl,
            std::int32_t& lblk, std::int32_t& istat);
// Path, record length, block size and tracks of the file behind DDN.
void udsatr(std::string_view ddn, FixedText pathname, FixedText vol, FixedText recfm, std::int32_t& lrecl,
            std::int32_t& lblock, FixedText dsorg, std::int32_t& ntrk, std::int32_t& ntrku, std::int32_t& iprerr,
            std::int32_t& istat);
// Blocks per track and percent unused for a block size on a disk type.
void udkblk(std::string_view dsn, std::int32_t npunit, std::string_view unit, std::int32_t lblock,
            std::int32_t iprint, std::int32_t& nblks, std::int32_t& ipct, std::int32_t& istat);
// Forgets the saved names of udsfln and the file-control table (tests).
void forget_datasets();

// ---- direct-access records ----------------------------------------------------------
// Record IREC of IUNIT into / from IARR, which must hold one record of the
// unit (checked; a short buffer gives status 3). Statuses -1, 0, 1, 2, 3.
std::int32_t ureadt(std::int32_t iunit, std::int32_t irec, std::span<std::int32_t> iarr);
std::int32_t uwritt(std::int32_t iunit, std::int32_t irec, std::span<const std::int32_t> iarr);
// ureadt for a caller that wants only the first bytes of the record (DEST).
std::int32_t ureadt_prefix(std::int32_t iunit, std::int32_t irec, std::span<std::byte> dest);
// NREC records from ISTRT, LRECL words apart in ARRAY. Returns the first
// failure (0 when all went well); NREC <= 0 leaves ISTAT alone.
void rvlrcd(std::int32_t iunit, std::int32_t istrt, std::int32_t nrec, std::span<std::int32_t> array,
            std::int32_t lrecl, std::int32_t& istat);
void wvlrcd(std::int32_t iunit, std::int32_t istrt, std::int32_t nrec, std::span<const std::int32_t> array,
            std::int32_t lrecl, std::int32_t& istat);
// Closes every unit open for direct access.
void uclosl();
// Rewinds a sequential unit, closes any other.
void uclost(std::int32_t iunit);
// Copies NUNIT direct-access datasets pair by pair. ISTAT 1 after any failed
// pair or record (0 when everything was copied).
void udacpy(std::int32_t lprint, std::int32_t nunit, std::span<const std::int32_t> nunin,
            std::span<const std::int32_t> nunout, std::span<const std::int32_t> nrec1,
            std::span<const std::int32_t> nrecl, std::span<std::int32_t> array, std::int32_t& numdsn,
            std::int32_t& nrtin, std::int32_t& nrtout, std::int32_t& istat);

// Words of a caller's array whose size a Fortran caller does not pass.
inline constexpr std::size_t kUnknownSize = std::numeric_limits<std::size_t>::max() / 8;

}  // namespace volmar::files
