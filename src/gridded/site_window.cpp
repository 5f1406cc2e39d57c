// The office's HRAP window, read from the site coordinate file named by the
// tokens geo_data and wem_taz.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "cardio/numbers.hpp"
#include "cardio/strings.hpp"
#include "frame/tokens.hpp"
#include "platform/uio.hpp"
#include "volmar/fixed_text.hpp"
#include "volmar/hrap.h"

namespace volmar::gridded {
namespace {

// Shared by the inquire, open and close steps. The values are the action, the path and the status,
// in that order.
constexpr std::string_view kFileProblem =
    "(' ERROR: IN GET_GEO_COORD - ',A,' FILE ',A,'. ',             'IOSTAT=',I2,'.')";

// Looks up one token; a value too long or blank is reported on IUPR.
bool token_value(std::int32_t iupr, std::string_view name, std::size_t longest, std::string& value) {
  frame::get_apps_defaults(name, value);
  // The length is tested first, so an overlong value is reported as such even if it is all blanks.
  if (value.size() > longest) {
    uio::write(iupr,
               "(' ERROR: IN GET_GEO_COORD - LENGTH OF APPS_DEFAULT ',        'ENVIRONMENT VARIABLE ',A,' (',I2,') ',"
               "                           'EXCEEDS MAXIMUM (',I2,').')",
               {name, static_cast<std::int32_t>(value.size()), static_cast<std::int32_t>(longest)});
    return false;
  }
  // An empty value is caught here as well, because the search finds no non-blank in it either.
  if (value.find_first_not_of(' ') == std::string::npos) {
    uio::write(iupr,
               "(' ERROR: IN GET_GEO_COORD - CANNOT GET APPS_DEFAULT ',       'VALUE FOR ENVIRONMENT VARIABLE ',A,'.')",
               {name});
    return false;
  }
  return true;
}

// Removes trailing blanks only; leading ones stay. An all-blank text gives an empty view.
std::string_view trimmed(std::string_view text) {
  std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

// Builds the path into geopath, reads four records from unit iugeo and converts them into the four
// outputs. It returns 0 when all went well, otherwise 1 after writing a message to iupr. The
// outputs are not touched until the file has been read and closed.
std::int32_t get_geo_coord(std::int32_t iupr, std::int32_t iugeo, FixedText geopath, std::int32_t& nhwcol,
                           std::int32_t& nhcol, std::int32_t& nhsrow, std::int32_t& nhrow) {
  std::string geo_data, wem_taz;
  bool ok = token_value(iupr, "geo_data", 128, geo_data);
  ok = token_value(iupr, "wem_taz", 20, wem_taz) && ok;  // both tokens are always examined
  if (!ok) return 1;

  // The path: geo_data/wem_taz/ascii/coord_wem_taz.dat, each piece appended after the last non-blank.
  bool fits = geo_data.size() <= 256 && geo_data.size() <= geopath.size();
  // The first piece is measured before it is assigned; the later ones rely on the status from
  // ucncat.
  if (fits) {
    geopath.assign(geo_data);
    for (std::string_view piece : {std::string_view("/"), std::string_view(wem_taz), std::string_view("/ascii/"),
                                   std::string_view("coord_"), std::string_view(wem_taz), std::string_view(".dat")}) {
      std::int32_t st = 0;
      cardio::ucncat(geopath, piece, st);
      // Stops at the first piece that fails, so after an error geopath may hold only the beginning
      // of the path.
      if (st != 0) {
        fits = false;
        break;
      }
    }
  }
  if (!fits) {
    uio::write(iupr, "(' ERROR: IN GET_GEO_COORD - LENGTH OF VARIABLE ',A,' ',      '(',I3,') TOO SMALL.')",
               {"GEOPATH", std::int32_t{256}});
    return 1;
  }
  std::string path(geopath.trimmed());

  uio::FileInfo info;
  if (int st = uio::inquire(path, info); st != uio::kOk) {
    uio::write(iupr, kFileProblem, {"INQUIRING", path, static_cast<std::int32_t>(st)});
    return 1;
  }
  // An inquiry can succeed for a file that is not there, so absence is tested separately and gets
  // its own message without a status.
  if (!info.exists) {
    uio::write(iupr, "(' ERROR: IN GET_GEO_COORD - FILE ',A,' NOT FOUND.')", {path});
    return 1;
  }
  uio::OpenSpec spec;
  spec.file = path;
  spec.status = uio::Status::Old;
  if (int st = uio::open(iugeo, spec, uio::kAll); st != uio::kOk) {
    uio::write(iupr, kFileProblem, {"OPENING", path, static_cast<std::int32_t>(st)});
    return 1;
  }
  // Each record keeps at most its first five characters, one number to a record.
  std::array<std::array<char, 5>, 4> rec{};
  for (std::int32_t r = 0; r < 4; ++r) {
    // A file that ends early is reported like a read error rather than ending the run.
    if (uio::read(iugeo, "(A)", {std::span<char>(rec[r])}, uio::kAll) != uio::kOk) {
      uio::write(iupr, "(' ERROR: IN GET_GEO_COORD - READING RECORD ',I2,' ',         'FROM FILE ',A,'.')",
                 {r + 1, path});
      return 1;  // the unit stays open
    }
  }
  // A failed close ends the work before any conversion, although the records are already in
  // memory.
  if (int st = uio::close(iugeo, uio::Dispose::Default, uio::kAll); st != uio::kOk) {
    uio::write(iupr, kFileProblem, {"CLOSING", path, static_cast<std::int32_t>(st)});
    return 1;
  }
  std::int32_t status = 0;
  // The file's order differs from the parameter order: its second record goes to nhsrow and its
  // third to nhcol. Reordering this list would silently swap those two values.
  std::int32_t* targets[4] = {&nhwcol, &nhsrow, &nhcol, &nhrow};
  for (int r = 0; r < 4; ++r) {
    std::string_view field = trimmed(std::string_view(rec[r].data(), rec[r].size()));
    std::int32_t st = 0;
    // The conversion covers columns 1 to the last non-blank. A record holding "12" and three
    // blanks is converted over columns 1 to 2.
    cardio::ufa2i(std::string_view(rec[r].data(), rec[r].size()), 1, static_cast<std::int32_t>(field.size()),
                  *targets[r], 1, iupr, st);
    // The loop goes on after a bad record, so one run reports each record that fails. The values
    // that did convert are still stored.
    if (st != 0) {
      std::string name = "GEOREC" + std::to_string(r + 1);
      uio::write(iupr,
                 "(' ERROR: IN GET_GEO_COORD - CONVERTING THE CONTENTS ',       'OF VARIABLE ',A,' (',A,') TO AN "
                 "INTEGER VALUE.')",
                 {name, field});
      status = 1;
    }
  }
  return status;
}

}  // namespace
}  // namespace volmar::gridded

// The entry point for Fortran callers: arguments come as pointers, and the length of the character
// argument GEOPATH follows last, by value. ISTAT receives 0 or 1.
extern "C" void get_geo_coord_(const int32_t* IUPR, const int32_t* IUGEO, char* GEOPATH, int32_t* NHWCOL,
                               int32_t* NHCOL, int32_t* NHSROW, int32_t* NHROW, int32_t* ISTAT, size_t GEOPATH_len) {
  *ISTAT = volmar::gridded::get_geo_coord(*IUPR, *IUGEO, {GEOPATH, GEOPATH_len}, *NHWCOL, *NHCOL, *NHSROW, *NHROW);
}
