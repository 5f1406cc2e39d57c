// Compressed-file units: numbered units on gzip files, read and written
// line by line through zlib's gzip file functions.
#include "files/gzunits.hpp"

#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/uio.hpp"
#include "volmar/gzunits.h"

namespace volmar::files {
namespace {

struct GzUnit {
  gzFile handle = nullptr;
  int open_state = 0;  // 1 open; -1 closed by ugzcls; 0 never opened
  std::string open_file_name;
};
std::array<GzUnit, kGzUnits> gz_units;

// The unit when its number is in the table and it is open, else nullptr.
GzUnit* open_unit(std::int32_t unit) {
  if (unit < 0 || unit >= kGzUnits) return nullptr;
  GzUnit& u = gz_units[static_cast<std::size_t>(unit)];
  return u.open_state == 1 ? &u : nullptr;
}

// The open unit for ROUTINE, or nullptr after its line "cannot ACTION unit" and icond 1.
GzUnit* unit_for(const char* routine, const char* action, std::int32_t unit, std::int32_t& icond) {
  icond = 0;
  GzUnit* u = open_unit(unit);
  if (!u) {
    uio::printf_out("ERROR in %s: cannot %s unit %i because it is not open.\n", routine, action, unit);
    icond = 1;
  }
  return u;
}

bool holds(std::string_view name, std::string_view part) { return name.find(part) != std::string_view::npos; }

void too_long(const std::string& name) {
  uio::printf_out("ERROR in ugzopn: number of characters in file name %s (%i) exceeds %i.\n", name.c_str(),
                  static_cast<int>(name.size()), static_cast<int>(kGzNameLength));
}

}  // namespace

void ugzopn(std::int32_t unit, std::string_view name_in, char status, std::string& opened, std::int32_t& icond) {
  icond = 0;
  std::string name(name_in);
  opened = name;
  if (name.size() > kGzNameLength) {
    too_long(name);
    icond = 1;
    return;
  }
  if (unit < 0 || unit >= kGzUnits) {
    uio::printf_out("ERROR in ugzopn: unit %i is outside 0 to %i.\n", unit, kGzUnits - 1);
    icond = 1;
    return;
  }
  GzUnit& u = gz_units[static_cast<std::size_t>(unit)];
  if (u.open_state == 1) {
    // The unit stays on its file; a second file would lose the first handle.
    uio::printf_out("ERROR in ugzopn: unit %i is already open on file %s.\n", unit, u.open_file_name.c_str());
    icond = 1;
    return;
  }

  gzFile handle = nullptr;
  if (status == 'O') {
    if (holds(name, ".Z")) {
      uio::printf_out("ERROR in ugzopn: file %s is a compressed (.Z) file.\n", name.c_str());
      icond = 1;
      return;
    }
    handle = gzopen(name.c_str(), "rb");
    if (!handle && holds(name, ".gz")) {
      name.resize(name.size() - 3);
      handle = gzopen(name.c_str(), "rb");
      if (!handle) {
        uio::printf_out("ERROR in ugzopn: cannot open file %s.\n", name.c_str());
        icond = 1;
        return;
      }
    } else if (!handle) {
      const std::string longer = name + ".gz";
      if (longer.size() <= kGzNameLength) handle = gzopen(longer.c_str(), "rb");
      if (!handle) {
        uio::printf_out("ERROR in ugzopn: cannot open file %s.\n", name.c_str());
        icond = 1;
        return;
      }
      name = longer;
    }
  } else {
    // "wb" creates the file or empties an existing one, as a new output file is meant.
    if (!holds(name, ".gz")) name += ".gz";
    if (name.size() > kGzNameLength) {
      too_long(name);
      icond = 1;
      return;
    }
    handle = gzopen(name.c_str(), "wb");
    if (!handle) {
      uio::printf_out("ERROR in ugzopn: cannot create file %s.\n", name.c_str());
      icond = 2;
      return;
    }
  }
  u.handle = handle;
  u.open_state = 1;
  u.open_file_name = name;
  opened = name;
}

bool ugzcls(std::int32_t unit) {
  GzUnit* u = open_unit(unit);
  if (!u) return true;
  // gzclose writes what is still buffered: its status tells whether the data
  // reached the file. The handle is gone either way.
  const int rc = gzclose(u->handle);
  u->handle = nullptr;
  u->open_state = -1;
  if (rc == Z_OK) return true;
  uio::printf_out("ERROR in ugzcls: closing unit %i.\n", unit);
  return false;
}

void ugzrd(std::int32_t unit, char* line, std::int32_t nchar, std::int32_t& icond) {
  GzUnit* u = unit_for("ugzrd", "read from", unit, icond);
  if (!u) return;
  if (nchar > 0) {
    line[0] = ' ';
    std::memset(line + 1, 0, static_cast<std::size_t>(nchar) - 1);
  }
  if (!gzgets(u->handle, line, nchar)) {
    int errnum = Z_OK;
    gzerror(u->handle, &errnum);
    // A damaged or cut-off stream also ends the reading: only a clean end is the end of the file.
    icond = gzeof(u->handle) && errnum == Z_OK ? 2 : 1;
    return;
  }
  if (void* nl = std::memchr(line, '\n', static_cast<std::size_t>(nchar))) {
    char* p = static_cast<char*>(nl);
    std::memset(p, ' ', static_cast<std::size_t>(line + nchar - p));
  }
}

void ugzwt(std::int32_t unit, std::string_view text, std::int32_t nchar, std::int32_t& icond) {
  GzUnit* u = unit_for("ugzwt", "write to", unit, icond);
  if (!u) return;
  // The line that "%<nchar>s\n" makes of the text: right-justified in nchar
  // columns. Built here so that no caller text ever reaches a format.
  if (const auto nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);
  const std::size_t width = nchar > 0 ? static_cast<std::size_t>(nchar) : 0;
  std::string out(width > text.size() ? width - text.size() : 0, ' ');
  out.append(text);
  out.push_back('\n');
  if (gzwrite(u->handle, out.data(), static_cast<unsigned>(out.size())) != static_cast<int>(out.size())) {
    uio::printf_out("ERROR in ugzwt: writing to unit %i.\n", unit);
    icond = 1;
  }
}

void ugzrwd(std::int32_t unit, std::int32_t& icond) {
  GzUnit* u = unit_for("ugzrwd", "reqind", unit, icond);
  if (!u) return;
  if (gzrewind(u->handle) != 0) {  // a unit open for writing cannot be rewound
    uio::printf_out("ERROR in ugzrwd: rewinding unit %i.\n", unit);
    icond = 1;
  }
}

void ugznam(std::int32_t unit, std::string& name, std::int32_t& icond) {
  GzUnit* u = unit_for("ugznam", "get file name for", unit, icond);
  if (!u) return;
  name = u->open_file_name;
}

void ugzflh(std::int32_t unit, std::int32_t& icond) {
  GzUnit* u = unit_for("ugzflh", "write to", unit, icond);
  if (!u) return;
  if (gzflush(u->handle, Z_SYNC_FLUSH) != Z_OK) {
    uio::printf_out("ERROR in ugzflh: flushing unit %i.\n", unit);
    icond = 1;
  }
}

}  // namespace volmar::files

namespace files = volmar::files;

namespace {
std::size_t count(const std::int32_t* n) { return *n > 0 ? static_cast<std::size_t>(*n) : 0; }
void put_name(char* out, const std::string& name) {
  std::memcpy(out, name.data(), name.size());
  out[name.size()] = '\0';
}
}  // namespace

extern "C" {
int ugzopn(std::int32_t* unit, const char* filename, char* filenamen, std::int32_t* lfn, const char* status,
           std::int32_t* icond) {
  std::string opened;
  files::ugzopn(*unit, {filename, count(lfn)}, *status, opened, *icond);
  put_name(filenamen, opened);
  if (*icond == 0) *lfn = static_cast<std::int32_t>(opened.size());
  return 0;
}
int ugzcls(std::int32_t* unit) { return files::ugzcls(*unit) ? 0 : 1; }
int ugzrd(std::int32_t* unit, char* string, std::int32_t* nchar, std::int32_t* icond) {
  files::ugzrd(*unit, string, *nchar, *icond);
  return 0;
}
int ugzwt(std::int32_t* unit, const char* string, std::int32_t* nchar, std::int32_t* icond) {
  // The text ends at its first NUL: a C caller's string may be shorter than nchar.
  files::ugzwt(*unit, {string, strnlen(string, count(nchar))}, *nchar, *icond);
  return 0;
}
int ugzrwd(std::int32_t* unit, std::int32_t* icond) {
  files::ugzrwd(*unit, *icond);
  return 0;
}
int ugznam(std::int32_t* unit, char* filename, std::int32_t* lenname, std::int32_t* icond) {
  std::string name;
  files::ugznam(*unit, name, *icond);
  if (*icond == 0) {
    put_name(filename, name);
    *lenname = static_cast<std::int32_t>(name.size());
  }
  return 0;
}
int ugzflh(std::int32_t* unit, std::int32_t* icond) {
  files::ugzflh(*unit, *icond);
  return 0;
}
}
