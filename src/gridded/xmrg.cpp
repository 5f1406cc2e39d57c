// Hourly gridded-precipitation (XMRG) files: reading a window of HRAP cells,
// file names by date, the buffer filler, and the byte-order converter.
//
// An XMRG file holds unformatted sequential records: four 32-bit integers
// (first column, first row, columns, rows), an optional character record of
// 66, 38 or 37 characters, then one record of 16-bit values per row from the
// south.
#include "gridded/xmrg.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "files/units.hpp"
#include "frame/calendar.hpp"
#include "frame/tokens.hpp"
#include "frame/words.hpp"
#include "platform/uio.hpp"
#include "volmar/fixed_text.hpp"
#include "volmar/xmrg.h"

namespace volmar::gridded {
namespace {

// Copies windows of 16-bit grid cells out of hourly files, and rewrites a file of the other byte
// order in this machine's order. rdgrid takes candidate paths from pagrid, opens the first that
// exists as unit 3 and reads it record by record, copying the part shared by file and window into
// the caller's buffer. cvt_griddb instead addresses its input byte by byte through read_bytes, so
// it can see the record length markers and check them before it writes. The extern "C" functions
// at the end take their arguments by address and hand them to these same helpers.
constexpr std::int32_t kGridUnit = 3;
constexpr std::int32_t kLongestRow = 5000;
constexpr std::size_t kPathLength = 128;

// kktrim reports 1-based inclusive positions, hence the b - 1 and e - b + 1. Text that is empty or
// all blanks gives an empty view. The result points into the argument, so it must not outlive it.
std::string_view trim(std::string_view text) {
  std::int32_t b = 0, e = 0;
  frame::kktrim(text, b, e);
  if (e < b || text.empty()) return {};
  std::string_view t = text.substr(static_cast<std::size_t>(b - 1), static_cast<std::size_t>(e - b + 1));
  return t.find_first_not_of(' ') == std::string_view::npos ? std::string_view{} : t;
}

// With month 3, day 5, year 1998 and hour 12, 'b' names the file 0305199812z, 'o' names it
// 03059812z, and other commands give 1998030512z. Only 'o' skips ddycdl and keeps just the last
// two digits of the year.
void pagrid(char cmd, FixedText pth, std::string_view dir, std::string_view typ, std::int32_t yr, std::int32_t mo,
            std::int32_t da, std::int32_t hr) {
  std::string_view d = trim(dir), t = trim(typ);
  // Twelve is the slash plus the longest date, 11 characters. The shorter 'o' date is held to the
  // same limit.
  std::size_t need = d.size() + t.size() + 12;
  if (need > pth.size() || need > 256) {
    pth.fill();
    return;
  }
  std::array<char, 16> date{};
  std::int32_t year = yr;
  if (cmd == 'o') {
    year = yr % 100;
    uio::write_to(date, "(I2.2,I2.2,I2.2,I2.2,'z')", {mo, da, year, hr});
  } else {
    frame::ddycdl(year, mo, da);
    if (cmd == 'b')
      uio::write_to(date, "(I2.2,I2.2,I4.4,I2.2,'z')", {mo, da, year, hr});
    else
      uio::write_to(date, "(I4.4,I2.2,I2.2,I2.2,'z')", {year, mo, da, hr});
  }
  std::string path(d);
  path += '/';
  path += t;
  // The date array is longer than the dates written to it, so trimming keeps the padding out of
  // the path.
  path += trim(std::string_view(date.data(), date.size()));
  pth.assign(path);
}

// The window's cells that a file covers, in one direction: file cells first..last
// (1-based) land from window cell `to` (1-based).
struct Span {
  std::int64_t first, last, to;
  bool empty() const { return first > last; }
};
// A file starting at column 100 with 50 columns and a window starting at 90 with 20 give first 1,
// last 10, to 11: file column 1 lands in window cell 11. When the two do not meet, first comes out
// above last, which is what empty() tests; a window starting at 200 gives 101 and 50.
Span overlap(std::int64_t file_start, std::int64_t file_count, std::int64_t win_start, std::int64_t win_count) {
  if (file_count <= 0 || win_count <= 0) return {1, 0, 1};
  std::int64_t first = std::max<std::int64_t>(1, win_start - file_start + 1);
  std::int64_t last = std::min<std::int64_t>(file_count, win_start + win_count - file_start);
  return {first, last, std::max<std::int64_t>(1, file_start - win_start + 1)};
}

// Returns 0 on success, also when the window lies wholly outside the file and the buffer is left
// untouched. It returns -2 when no file is found, 98 when a row is too long, 99 when the window
// exceeds lbuff, and otherwise the status of the failing file call.
std::int32_t rdgrid(std::string_view type, std::int32_t hthoc, std::int32_t bcol, std::int32_t ncol,
                    std::int32_t brow, std::int32_t nrow, std::int16_t* buff, std::int32_t lbuff) {
  std::int32_t y = 0, m = 0, d = 0, h = 0;
  frame::ddghc2(hthoc + 12, y, m, d, h);
  std::string value;
  frame::get_apps_defaults("kud_griddb_dir", value);
  std::array<char, 128> dir;
  FixedText(dir).assign(value);
  std::array<char, 32> typ;
  // At most four characters of the type take part in the file name.
  FixedText(typ).assign(type.substr(0, std::min<std::size_t>(4, type.size())));

  // A type that names another directory is no product type.
  std::string_view t = trim(std::string_view(typ.data(), typ.size()));
  bool named_safely = t.find('/') == std::string_view::npos && t.find("..") == std::string_view::npos;

  std::array<char, kPathLength> pth;
  FixedText path_field(pth);
  std::string path;
  bool found = false;
  // The order is a preference: the first name that exists wins. A negative answer from upexis
  // moves on to the next name, while a positive one ends the search as an error.
  for (char cmd : {'b', 'g', 'o'}) {
    if (!named_safely) break;
    pagrid(cmd, path_field, std::string_view(dir.data(), dir.size()), std::string_view(typ.data(), typ.size()), y, m,
           d, h);
    path = std::string(path_field.trimmed());
    if (path.empty()) continue;  // a path that does not fit names no file
    std::int32_t ic = 0;
    files::upexis(kGridUnit, path, ic);
    if (ic > 0) {
      files::error_line("(' upgrid',4X,'  ** ERROR bad opn',I4,' ',A)", {ic, path});
      return ic;
    }
    if (ic == 0) {
      found = true;
      break;
    }
  }
  if (!found) {
    files::error_line("(' upgrid',4X,'  ** WARNG no exst',I4,' ',A)", {kGridUnit, path});
    return -2;
  }
  std::int32_t ic = 0;
  files::upopen(kGridUnit, path, 0, "U", ic);
  if (ic != 0) {
    files::error_line("(' upgrid',4X,'  ** ERROR bad opn',I4,' ',A)", {ic, path});
    return ic;
  }
  files::log_line("(' upgrid',4X,'     open for grid',I4,' ',A)", {kGridUnit, path});

  std::int32_t status = 0;
  // Only records the failure and does not return from rdgrid, so control still reaches the close
  // below.
  auto read_failed = [&](int st) {
    status = st;
    files::error_line("(' upgrid',4X,'  ** ERROR bad rea',I4,' ',A)", {st, path});
    files::error_line("(' ** Input XMRG file is not in standard format **')");
  };
  std::array<std::int32_t, 4> header{};
  std::vector<std::int16_t> row(kLongestRow);
  int st = uio::read_unformatted(kGridUnit, uio::bytes_of(std::span<std::int32_t>(header)), uio::kAll);
  if (st != uio::kOk) {
    // The row buffer holds kLongestRow values, so this limit must be tested before any row is read
    // into it.
    read_failed(st);
  } else if (header[2] > kLongestRow) {
    status = 98;
    files::error_line("(' upgrid',4X,'  ** ERROR big row',4X,' ',A)", {path});
  } else {
    const std::int64_t bc = header[0], br = header[1], nc = header[2], nr = header[3];
    Span cols = overlap(bc, nc, bcol, ncol), rows = overlap(br, nr, brow, nrow);
    // Tested before the buffer size, so a window that misses the file gives status 0 even if lbuff
    // is too small for it.
    if (cols.empty() || rows.empty()) {
      // nothing of the window lies in the file
    } else if (static_cast<std::int64_t>(ncol) * nrow > lbuff) {
      status = 99;
      files::error_line("(' upgrid',4X,'  ** ERROR big fil',4X,' ',A)", {path});
    } else {
      st = uio::read_unformatted(kGridUnit, {}, uio::kAll);  // the character record
      const std::int64_t last_row = static_cast<std::int64_t>(brow) + nrow - 1;
      // Sized to the file's row rather than the window's, since a record holds a full file row. nc
      // is positive here, as cols would otherwise be empty.
      std::span<std::byte> bytes = uio::bytes_of(std::span<std::int16_t>(row.data(), static_cast<std::size_t>(nc)));
      // Records come in sequence, so rows south of the window must be read to get past them, and
      // are then dropped. Reading stops after the window's last row.
      for (std::int64_t r = br; st == uio::kOk && r < br + nr && r <= last_row; ++r) {
        st = uio::read_unformatted(kGridUnit, bytes, uio::kAll);
        if (st != uio::kOk || r < brow) continue;
        // Window rows lie one after another, ncol cells each. With brow 10, ncol 20 and cols.to 1,
        // file row 12 starts at index 40.
        std::int64_t at = (r - brow) * ncol + (cols.to - 1);  // window rows south of the file stay as they were
        std::copy(row.begin() + (cols.first - 1), row.begin() + cols.last, buff + at);
      }
      if (st != uio::kOk) read_failed(st);
    }
  }
  // Every path after a successful open comes through here. A failed close replaces whatever status
  // was set before.
  files::upclos(kGridUnit, path, ic);
  if (ic > 0) {
    status = ic;
    files::error_line("(' upgrid',4X,'  ** ERROR bad clo',I4,' ',A)", {ic, path});
  }
  return status;
}

// ---- the byte readers of a unit opened for direct access with one-byte records ----

std::vector<unsigned char> read_bytes(std::int32_t unit, std::int32_t i1, std::int32_t i2) {
  // With one-byte records the record number is the 1-based byte position in the file. Both ends
  // are included, so 1 to 4 gives four bytes, and i2 below i1 gives none.
  std::vector<unsigned char> out;
  for (std::int32_t rec = i1; rec <= i2; ++rec) {
    std::byte b{};
    uio::read_direct(unit, rec, std::span<std::byte>(&b, 1));
    out.push_back(static_cast<unsigned char>(b));
  }
  return out;
}

// The first byte is the most significant: 0, 0, 0, 16 gives 16. Shifting is done unsigned so that
// a high first bit ends up as the sign without overflow.
std::int32_t big_int4(const std::vector<unsigned char>& b) {
  std::uint32_t v = 0;
  for (std::size_t k = 0; k < 4 && k < b.size(); ++k) v = (v << 8) | b[k];
  return static_cast<std::int32_t>(v);
}

// Takes the bytes in the running machine's own order. With fewer than four, the remaining bytes of
// the result stay zero.
std::int32_t machine_int4(const std::vector<unsigned char>& b) {
  std::int32_t v = 0;
  std::memcpy(&v, b.data(), std::min<std::size_t>(4, b.size()));
  return v;
}

// Bytes 1 and 2 give 258 with the high byte first and 513 otherwise. An odd last byte is ignored,
// and `out` must have room for half as many values as there are bytes.
void int2s(const std::vector<unsigned char>& b, bool big_first, std::int16_t* out) {
  for (std::size_t k = 0; k + 1 < b.size(); k += 2) {
    unsigned hi = big_first ? b[k] : b[k + 1], lo = big_first ? b[k + 1] : b[k];
    out[k / 2] = static_cast<std::int16_t>(static_cast<std::uint16_t>((hi << 8) | lo));
  }
}

bool big_endian_machine() { return std::endian::native == std::endian::big; }

// ---- cvt_griddb ----

[[noreturn]] void usage() {
  const std::string dashes(50, '-');
  uio::write_list(6, {dashes});
  uio::write_list(6, {"Usage: cvt_griddb <file name>        "});
  uio::write_list(6, {"Where: <file name> is the the original XMRG file"});
  uio::write_list(6, {"Output: <file name>.out"});
  uio::write_list(6, {dashes});
  uio::quit(1);
}

constexpr std::int32_t kIn = 33, kOut = 34;

struct Reader {
  bool big;
  // i1 is the 1-based position of the integer's first byte, read in the file's order.
  // Low-byte-first data on a big-endian machine is reversed and then assembled by big_int4.
  std::int32_t int4(std::int64_t i1) const {
    auto b = read_bytes(kIn, static_cast<std::int32_t>(i1), static_cast<std::int32_t>(i1 + 3));
    return big ? big_int4(b) : (big_endian_machine() ? big_int4({b.rbegin(), b.rend()}) : machine_int4(b));
  }
};

// The argument is the leading length marker of the file's second record, which tells text from a
// first row by its length alone.
bool has_character_record(std::int32_t marker) { return marker == 66 || marker == 38 || marker == 37; }

}  // namespace

[[noreturn]] void cvt_griddb() {
  if (uio::arg_count() != 1) usage();
  std::string arg = uio::arg(1);
  std::string name(trim(arg));
  // The limit of 100 applies to the output name too, so the input name may have at most 96
  // characters.
  if (name.empty() || name.size() > 100 || name.size() + 4 > 100) usage();
  const std::string out = name + ".out";

  // The output must be a new name of its own: never the input, never a link.
  std::error_code ec;
  // symlink_status looks at the link itself instead of following it, and equivalent also catches a
  // second name for the same file. An output that does not exist yet passes both tests.
  if (std::filesystem::is_symlink(std::filesystem::symlink_status(out, ec)) ||
      std::filesystem::equivalent(name, out, ec)) {
    uio::write_list(6, {"Output " + out + " is a link or the input file"});
    uio::quit(1);
  }

  uio::OpenSpec in;
  in.file = name;
  in.status = uio::Status::Old;
  in.access = uio::Access::Direct;
  in.form = uio::Form::Unformatted;
  // Makes record numbers equal byte positions, which read_bytes relies on.
  in.recl = 1;
  uio::open(kIn, in, uio::kNone);

  std::int32_t nflag = 0;
  checksystem(&nflag);
  // The file opens with the length marker of the header record: four 4-byte integers, 16 bytes.
  // Low byte first, the same marker would read as 268435456, so only a big-endian file matches.
  const bool big_file = big_int4(read_bytes(kIn, 1, 4)) == 16;
  // Equal orders mean there is nothing to convert, and the program stops before creating any
  // output.
  if (big_file == (nflag == 1)) {
    uio::write(6,
               big_file ? "(A,25h conversion unsuccessful!,2x, 10hThe system,          50h is UNIX, the input file is "
                          "in Big_Endian format. )"
                        : "(A,25h conversion unsuccessful!,2x, 10hThe system,          50h is LINUX, the input file is "
                          "in Lit_Endian format.)",
               {name});
    uio::stop("NO CONVERSION.");
  }
  const Reader rd{big_file};
  const std::string_view wrong = big_file ? "Wrong XMRG Formati for UNIX" : "Wrong XMRG Formati for LINUX";

  // Check that the file holds what its header implies before anything is written.
  const std::uintmax_t size = std::filesystem::file_size(name, ec);
  // 28 bytes are the header record with its two markers, 24, plus the leading marker of the next
  // record, which is read at byte 25 below.
  if (ec || size < 28) uio::stop(wrong);
  std::array<std::int32_t, 4> header;
  // The integers start at bytes 5, 9, 13 and 17, just after the leading marker.
  for (int k = 0; k < 4; ++k) header[k] = rd.int4(5 + 4 * k);
  const std::int64_t cols = header[2], rows = header[3];
  const std::int32_t marker = rd.int4(25);
  const bool second = has_character_record(marker);
  // A character record takes marker + 8 bytes, so with 66 the first row's marker is at 66 + 33 =
  // 99. Without one it is at 25, which -8 yields from the same formula.
  const std::int64_t k = second ? marker : -8;
  // Two bytes per value plus a 4-byte marker at each end.
  const std::int64_t row_bytes = 2 * cols + 8;
  auto row_marker_at = [&](std::int64_t i) { return row_bytes * (i - 1) + k + 33; };  // row i's leading marker
  // Keeps a row's length with its markers within 32 bits. It comes before the first use of
  // row_marker_at.
  if (cols < 1 || rows < 0 || cols > INT32_MAX / 2 - 8) uio::stop(wrong);
  // The byte before the marker of row rows + 1 is the end of the last row. A header with zero rows
  // must still be followed by one row record.
  if (static_cast<std::uintmax_t>(row_marker_at(rows > 0 ? rows + 1 : 2) - 1) > size) uio::stop(wrong);
  // The record's closing marker must repeat its length: it follows the 4-byte marker at 25 and the
  // text, so it starts at marker + 29.
  if (second && rd.int4(marker + 29) != marker) uio::stop(wrong);
  for (std::int64_t i = 1; i <= std::max<std::int64_t>(rows, 1); ++i) {
    if (rd.int4(row_marker_at(i)) != 2 * cols) uio::stop(wrong);
  }

  uio::OpenSpec o;
  o.file = out;
  o.status = uio::Status::Replace;
  o.form = uio::Form::Unformatted;
  uio::open(kOut, o, uio::kNone);
  // The integers are already in this machine's order, since rd.int4 converted them.
  uio::write_unformatted(kOut, uio::bytes_of(std::span<const std::int32_t>(header)));
  if (second) {
    // Characters have no byte order, so the text is copied unchanged; for a marker of 66 it is
    // bytes 29 to 94.
    auto text = read_bytes(kIn, 29, 28 + marker);
    uio::write_unformatted(kOut, uio::bytes_of(std::span<const unsigned char>(text)));
  }
  std::vector<std::int16_t> row(static_cast<std::size_t>(cols));
  for (std::int64_t i = 1; i <= rows; ++i) {
    // Steps over the 4-byte leading marker to the row's first value.
    const std::int64_t s = row_marker_at(i) + 4;
    int2s(read_bytes(kIn, static_cast<std::int32_t>(s), static_cast<std::int32_t>(s + 2 * cols - 1)), big_file,
          row.data());
    uio::write_unformatted(kOut, uio::bytes_of(std::span<const std::int16_t>(row)));
  }
  uio::write_list(6, {name + " conversion successful!"});
  uio::close(kIn, uio::Dispose::Default, uio::kAll);
  uio::close(kOut, uio::Dispose::Default, uio::kAll);
  uio::close(35, uio::Dispose::Default, uio::kAll);
  uio::quit(0);
}

}  // namespace volmar::gridded

using namespace volmar::gridded;

extern "C" void rdgrid_(const char* TYPE, const int32_t* HTHOC, const int32_t* BCOL, const int32_t* NCOL,
                        const int32_t* BROW, const int32_t* NROW, int16_t* BUFF, const int32_t* LBUFF, int32_t* ISTAT,
                        size_t TYPE_len) {
  *ISTAT = rdgrid({TYPE, TYPE_len}, *HTHOC, *BCOL, *NCOL, *BROW, *NROW, BUFF, *LBUFF);
}

// An empty CMD is passed as a blank, which selects the year-first name.
extern "C" void pagrid_(const char* CMD, char* PTH, const char* DIR, const char* TYP, const int32_t* YR,
                        const int32_t* MO, const int32_t* DA, const int32_t* HR, size_t CMD_len, size_t PTH_len,
                        size_t DIR_len, size_t TYP_len) {
  pagrid(CMD_len ? CMD[0] : ' ', {PTH, PTH_len}, {DIR, DIR_len}, {TYP, TYP_len}, *YR, *MO, *DA, *HR);
}

// Fills as many cells as fit and sets ISTAT to 1 if the grid needs more: 100 by 50 cells with
// LBUFF 4000 fills 4000. A negative LBUFF counts as zero room.
extern "C" void ingrid_(const int16_t* VALUE, const int32_t* NCOL, const int32_t* NROW, int16_t* BUFF,
                        const int32_t* LBUFF, int32_t* ISTAT) {
  std::int64_t n = std::max<std::int64_t>(0, static_cast<std::int64_t>(*NCOL) * *NROW);
  std::int64_t room = std::max<std::int32_t>(0, *LBUFF);
  *ISTAT = n > room ? 1 : 0;
  std::fill(BUFF, BUFF + std::min(n, room), *VALUE);
}

extern "C" void checksystem(int32_t* NFLAG) { *NFLAG = big_endian_machine() ? 1 : 0; }
extern "C" void checksystem_(int32_t* NFLAG) { checksystem(NFLAG); }

extern "C" void readbigint4_(const int32_t* IUNIT, const int32_t* I1, const int32_t* I2, int32_t* IOUT) {
  *IOUT = big_int4(read_bytes(*IUNIT, *I1, *I2));
}
// Reads in the running machine's order, through machine_int4.
extern "C" void readlitint4_(const int32_t* IUNIT, const int32_t* I1, const int32_t* I2, int32_t* IOUT) {
  *IOUT = machine_int4(read_bytes(*IUNIT, *I1, *I2));
}
// Stores one value per two bytes from I1 to I2, so bytes 1 to 20 need room for ten values in IOUT.
extern "C" void readbigint2_(const int32_t* IUNIT, const int32_t* I1, const int32_t* I2, int16_t* IOUT) {
  int2s(read_bytes(*IUNIT, *I1, *I2), true, IOUT);
}
extern "C" void readlitint2_(const int32_t* IUNIT, const int32_t* I1, const int32_t* I2, int16_t* IOUT) {
  int2s(read_bytes(*IUNIT, *I1, *I2), false, IOUT);
}
// Copies no more than IOUT holds; characters beyond the bytes read keep their old content and are
// not blanked.
extern "C" void readchr1_(const int32_t* IUNIT, const int32_t* I1, const int32_t* I2, char* IOUT, size_t IOUT_len) {
  auto b = read_bytes(*IUNIT, *I1, *I2);
  std::size_t n = std::min(b.size(), IOUT_len);
  if (n) std::memcpy(IOUT, b.data(), n);
}
// Gives the same value as readbigint4_. On the first four bytes of a file, 16 means big-endian,
// the test cvt_griddb makes.
extern "C" void checkendian_(const int32_t* IUNIT, const int32_t* I1, const int32_t* I2, int32_t* IOUT) {
  *IOUT = big_int4(read_bytes(*IUNIT, *I1, *I2));
}
