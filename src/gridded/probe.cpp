// The point probe: every field of a GRIB file at latitude/longitude points, at
// grid cells or at every cell, in two layouts; weather cells as text; point files.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "gridded/grid_export.hpp"
#include "gridded/probe.hpp"
#include "gridded/support.hpp"
#include "platform/os.hpp"
#include "platform/uio.hpp"
#include "volmar/grib2_meta.h"
#include "volmar/grib2_reader.h"
#include "volmar/grib2_scan.h"
#include "volmar/grib_text.h"
#include "volmar/probe.h"

namespace volmar::gridded {
namespace {

using platform::format_c_locale;

// Reads a GRIB file field by field and prints the values found at chosen points. GRIB2Probe
// gathers the points, opens the output, prints a label line, then decodes and prints one field at
// a time until the input ends. FieldProbe turns a point or cell into a Reading, reading_text turns
// that into a number or weather text, and the two style functions arrange the texts as one line
// per field or one per location. ProbeRun owns the files, points, labels and grid for the whole
// run, and the grid buffer is handed back to the reader for each field.
constexpr unsigned char kScanWestToEast = 64;

// Keeps null pointers out of string concatenation and %s, neither of which accepts them.
const char* text_or_empty(const char* s) { return s ? s : ""; }

// Limits the number of decimal places to 0..17: -1 becomes 0 and 20 becomes 17.
signed char places(int8_t decimal) { return static_cast<signed char>(decimal < 0 ? 0 : decimal > 17 ? 17 : decimal); }

// A line's destination: a file, or standard output through the unit service.
// A stream that failed to open (null) gets nothing.
void put(std::FILE* fp, std::string_view text) {
  if (!fp || text.empty()) return;
  if (fp == stdout) {
    uio::print_out(text);
  } else {
    std::fwrite(text.data(), 1, text.size(), fp);
  }
}

// The unit column: the unit name, or the comment when a field has none.
const char* unit_of(const grib_MetaData& meta) { return meta.unitName ? meta.unitName : text_or_empty(meta.comment); }

// Only 2 selects the long level name; any other value gets the short one.
const char* level_of(const grib_MetaData& meta, int8_t f_surface) {
  return text_or_empty(f_surface == 2 ? meta.longFstLevel : meta.shortFstLevel);
}

bool is_weather(const grib_MetaData& meta) { return meta.element && std::strcmp(meta.element, "Wx") == 0; }

// The value is rounded by myRound before formatting, with the same number of places, so the text
// shows that function's result.
std::string value_text(double value, int8_t decimal) {
  signed char d = places(decimal);
  return format_c_locale("%.*f", static_cast<int>(d), myRound(value, d));
}

// Where a probe point falls and what it reads there.
struct Reading {
  double value;     // the cell's (or the bilinear) value, or the missing value
  bool inside;      // the cell lies on the grid
  std::int32_t x;   // the cell's column and row
  std::int32_t y;
  double col, row;  // the location's column and row as printed
  double lat, lon;  // the location's latitude and longitude as printed
};

// Reads one field of the grid. It keeps references to the options, metadata and map and a pointer
// to the data, so all of them must outlive it and MetaFree may run only after the last reading.
class FieldProbe {
 public:
  FieldProbe(const double* data, std::uint32_t len, const userType& usr, const grib_MetaData& meta,
             const myMaparam& map, double missing)
      : data_(data), len_(len), usr_(usr), meta_(meta), map_(map), missing_(missing),
        Nx_(meta.gds.Nx), Ny_(meta.gds.Ny) {}

  std::int32_t Nx() const { return Nx_; }
  std::int32_t Ny() const { return Ny_; }

  // A point given as a cell: column and row truncated; the cell's coordinates
  // are computed and reduced to LatLon_Decimal places.
  Reading at_cell(const Point& p) const {
    // The printed column and row stay as given while the value and coordinates are those of the
    // truncated cell: X = 3.7 reads column 3 but prints 3.7.
    Reading r{};
    r.x = saturate_int32(p.X);
    r.y = saturate_int32(p.Y);
    r.col = p.X;
    r.row = p.Y;
    r.inside = on_grid(r.x, r.y);
    r.value = r.inside ? cell(r.x, r.y) : missing_;
    cell_location(r);
    return r;
  }

  // Cell k of the grid in scan order 0100.
  Reading at_index(std::int64_t k) const {
    Reading r{};
    // k counts from 0 and cells from 1: with Nx = 5, k = 7 gives column 3, row 2. The caller must
    // keep k below Nx * Ny.
    r.x = static_cast<std::int32_t>(k % Nx_) + 1;
    r.y = static_cast<std::int32_t>(k / Nx_) + 1;
    r.col = r.x;
    r.row = r.y;
    r.inside = true;
    // A data array shorter than the grid yields the missing value instead of a read past its end.
    r.value = k < len_ ? data_[k] : missing_;
    cell_location(r);
    return r;
  }

  // A latitude/longitude point: the nearest cell, whose real column and row
  // are reduced to LatLon_Decimal places; bilinear on request.
  Reading at_latlon(const Point& p) const {
    Reading r{};
    double X, Y;
    myCll2xy(&map_, p.Y, p.X, &X, &Y);
    // Adding 0.5 before truncation picks the nearest cell: 3.6 becomes 4, while 0.4 becomes 0 and
    // so falls off the grid.
    r.x = saturate_int32(X + 0.5);
    r.y = saturate_int32(Y + 0.5);
    // The real position is tested too, because a NaN or infinite one says nothing useful once
    // turned into an integer.
    r.inside = std::isfinite(X) && std::isfinite(Y) && on_grid(r.x, r.y);
    // On this path the value doesn't depend on inside, which still tells whether the nearest cell
    // lies on the grid.
    if (usr_.f_interp == 1) {
      r.value = BiLinearCompute(data_, &map_, p.Y, p.X, missing_, Nx_, Ny_, meta_.gridAttrib.missManage,
                                meta_.gridAttrib.missSec);
    } else {
      r.value = r.inside ? cell(r.x, r.y) : missing_;
    }
    signed char d = places(usr_.LatLon_Decimal);
    r.col = myRound(X, d);
    r.row = myRound(Y, d);
    r.lat = p.Y;
    // Latitude and longitude are passed on as the user gave them; only the computed column and row
    // are rounded.
    r.lon = p.X;
    return r;
  }

  Reading at(const Point& p, bool cells) const { return cells ? at_cell(p) : at_latlon(p); }

 private:
  bool on_grid(std::int32_t x, std::int32_t y) const { return x >= 1 && x <= Nx_ && y >= 1 && y <= Ny_; }

  double cell(std::int32_t x, std::int32_t y) const {
    long index;
    // Gives the same order that at_index walks, so both find the same value for the same cell.
    XY2ScanIndex(&index, x, y, kScanWestToEast, Nx_, Ny_);
    return index >= 0 && static_cast<std::uint64_t>(index) < len_ ? data_[index] : missing_;
  }

  void cell_location(Reading& r) const {
    double lat, lon;
    // Also runs for cells off the grid, whose coordinates are still computed and printed.
    myCxy2ll(&map_, r.x, r.y, &lat, &lon);
    signed char d = places(usr_.LatLon_Decimal);
    r.lat = myRound(lat, d);
    r.lon = myRound(lon, d);
  }

  const double* data_;
  std::uint32_t len_;
  const userType& usr_;
  const grib_MetaData& meta_;
  const myMaparam& map_;
  double missing_;
  std::int32_t Nx_, Ny_;
};

// A weather cell's text (the string, its English words or its simple code);
// a string with parse errors is first logged to logName.
std::string weather_text(double value, const sect2_WxType* wx, const char* logName, std::int32_t x, std::int32_t y,
                         double lat, double lon, const char* sep, const char* element, const char* unitName,
                         const char* comment, const char* refTime, const char* validTime, int8_t f_WxParse) {
  std::int32_t index = saturate_int32(value);
  // A value that is no row of the table is printed as a number, which is how a missing value such
  // as 9999 shows up with a shorter table.
  if (!wx || index < 0 || index >= wx->dataLen) return format_c_locale("%d", index);
  const UglyStringType* ugly = wx->ugly ? &wx->ugly[index] : nullptr;
  if (ugly && ugly->errors && logName) {
    // Entries are appended each time such a cell is read, so probing it twice logs it twice. If
    // the log can't be opened, the probe goes on without it.
    if (std::FILE* log = std::fopen(logName, "a")) {
      std::string entry = format_c_locale("(%d,%d,%f,%f)%s", x, y, lat, lon, sep);
      entry += format_c_locale("%s%s%s", text_or_empty(element), unitName ? unitName : text_or_empty(comment), sep);
      entry += format_c_locale("%s%s%s%s\n", text_or_empty(refTime), sep, text_or_empty(validTime), sep);
      entry += format_c_locale("%s\n", ugly->errors);
      put(log, entry);
      std::fclose(log);
    }
  }
  if (f_WxParse == 1 && ugly) {
    // A null first entry means the string holds no weather at all.
    if (!ugly->english[0]) return "No Weather";
    std::string words;
    // Joins at most five phrases and stops early at numValid or at the first null: two phrases
    // give "Rain and Fog" in form.
    for (int w = 0; w < ugly->numValid && w < 5 && ugly->english[w]; ++w) {
      if (w) words += " and ";
      words += ugly->english[w];
    }
    return words;
  }
  if (f_WxParse == 2 && ugly) return format_c_locale("%d", ugly->SimpleCode);
  // Also reached when English or a simple code was asked for but the table has no parsed strings;
  // the raw string is then printed.
  return text_or_empty(wx->data ? wx->data[index] : nullptr);
}

// The text of one reading: the value, or a weather cell's text.
std::string reading_text(const Reading& r, const userType& usr, const grib_MetaData& meta, bool outside_as_number) {
  if (!is_weather(meta)) return value_text(r.value, usr.decimal);
  // Without this, a missing value small enough to be a table row would print that row's weather
  // for a point outside the grid.
  if (outside_as_number && !r.inside) return format_c_locale("%.0f", r.value);
  return weather_text(r.value, &meta.pds2.sect2.wx, usr.logName, r.x, r.y, r.lat, r.lon,
                      text_or_empty(usr.separator), meta.element, meta.unitName, meta.comment, meta.refTime,
                      meta.validTime, usr.f_WxParse);
}

}  // namespace

double probe_missing(const gridAttribType& attrib) {
  if (attrib.missManage) return attrib.missPrim;
  // 9999 can't mark missing cells if the field's own range includes it: with min 0 and max 12000
  // the marker becomes 12001.
  if (attrib.f_maxmin && attrib.min <= 9999 && 9999 <= attrib.max) return attrib.max + 1;
  return 9999;
}

}  // namespace volmar::gridded

using namespace volmar::gridded;

// Writes the cell's text alone, with no separator or line end, so the caller has to add them.
extern "C" void PrintProbeWx(FILE* out_fp, double value, const sect2_WxType* wx, const char* logName, int32_t x,
                             int32_t y, double lat, double lon, const char* separator, const char* element,
                             const char* unitName, const char* comment, const char* refTime, const char* validTime,
                             int8_t f_WxParse) {
  put(out_fp, weather_text(value, wx, logName, x, y, lat, lon, text_or_empty(separator), element, unitName, comment,
                           refTime, validTime, f_WxParse));
}

// Wide layout: one line per field with a value column for each point. The label line must be
// printed with the same points and f_surface, or its columns won't line up with the data.
extern "C" void GRIB2ProbeStyle0(uint8_t f_label, FILE* out_fp, const double* grib_Data, uint32_t grib_DataLen,
                                 const userType* usr, size_t numPnts, const Point* pnts, char* const* labels,
                                 const grib_MetaData* meta, const myMaparam* map, double missing, int8_t f_surface) {
  const std::string sep = text_or_empty(usr->separator);
  std::string line;
  // Returns before meta, map or the grid is touched, so all of these may still be unset for the
  // label line.
  if (f_label == 1) {
    line = "element" + sep + "unit" + sep;
    if (f_surface) line += "Surface" + sep;
    line += "refTime" + sep + "validTime" + sep;
    for (size_t i = 0; i < numPnts; ++i) {
      if (i) line += sep;
      line += text_or_empty(labels ? labels[i] : nullptr);
    }
    put(out_fp, line + "\n");
    return;
  }
  line = std::string(text_or_empty(meta->element)) + sep + unit_of(*meta) + sep;
  if (f_surface) line += level_of(*meta, f_surface) + sep;
  line += meta->refTime + sep + meta->validTime + sep;
  FieldProbe probe(grib_Data, grib_DataLen, *usr, *meta, *map, missing);
  const bool cells = usr->f_cellsAll == 1;
  for (size_t i = 0; i < numPnts; ++i) {
    if (i) line += sep;
    line += reading_text(probe.at(pnts[i], cells), *usr, *meta, false);
  }
  put(out_fp, line + "\n");
}

// Long layout: one line per location and field. f_cells 0 takes points as longitude/latitude, 1 as
// cells, and 2 ignores the points and prints the whole grid.
extern "C" void GRIB2ProbeStyle1(uint8_t f_label, FILE* out_fp, const double* grib_Data, uint32_t grib_DataLen,
                                 const userType* usr, size_t numPnts, const Point* pnts, char* const* labels,
                                 const grib_MetaData* meta, const myMaparam* map, double missing, int8_t f_surface,
                                 int8_t f_cells) {
  const std::string sep = text_or_empty(usr->separator);
  if (f_label == 1) {
    std::string line = "Location" + sep + "Element[Unit]" + sep;
    if (f_surface) line += "Surface" + sep;
    put(out_fp, line + "refTime" + sep + "validTime" + sep + "Value\n");
    return;
  }
  // Everything of the line after the location and before the value.
  std::string middle = sep + text_or_empty(meta->element) + unit_of(*meta) + sep;
  if (f_surface) middle += level_of(*meta, f_surface) + sep;
  middle += meta->refTime + sep + meta->validTime + sep;

  FieldProbe probe(grib_Data, grib_DataLen, *usr, *meta, *map, missing);
  std::string out;
  auto emit = [&](const Reading& r, const char* label) {
    // A null label asks for the location itself, as column, row, latitude and longitude; an empty
    // label prints as an empty column.
    out += label ? std::string(label) : format_c_locale("(%f,%f,%f,%f)", r.col, r.row, r.lat, r.lon);
    out += middle;
    out += reading_text(r, *usr, *meta, true);
    out += '\n';
    // Text is written out in blocks of about 64 KiB, so listing a large grid needn't hold all its
    // lines in memory.
    if (out.size() >= 1 << 16) {
      put(out_fp, out);
      out.clear();
    }
  };
  if (f_cells == 2) {
    // Multiplied in 64 bits, because 50000 by 50000 cells is 2.5 billion and wouldn't fit in 32.
    std::int64_t cells = std::int64_t{probe.Nx()} * probe.Ny();
    for (std::int64_t k = 0; k < cells; ++k) emit(probe.at_index(k), nullptr);
  } else {
    for (size_t i = 0; i < numPnts; ++i) {
      const char* label = usr->f_nLabel ? nullptr : text_or_empty(labels ? labels[i] : nullptr);
      emit(probe.at(pnts[i], f_cells == 1), label);
    }
  }
  // Writes what is left below the block size; put ignores an empty rest.
  put(out_fp, out);
}

namespace volmar::gridded {
namespace {

bool is_field_separator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n'; }

// A run of separators counts as one, so "a,,b" gives two fields and no field is ever empty. The
// results are views into line and are valid only as long as its buffer is unchanged.
std::vector<std::string_view> split_fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && is_field_separator(line[i])) ++i;
    std::size_t start = i;
    while (i < line.size() && !is_field_separator(line[i])) ++i;
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
  return fields;
}

// A decimal real in the C locale, the whole field ("inf" and "nan" are none).
bool read_real(std::string_view field, double& value) {
  // from_chars doesn't accept a leading plus sign, so it is removed first.
  if (!field.empty() && field[0] == '+') field.remove_prefix(1);
  auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
  // Checking the end pointer rejects trailing text: "12x" fails instead of reading as 12.
  return ec == std::errc() && end == field.data() + field.size() && std::isfinite(value);
}

// Grows both arrays together so that each point has a label at the same index. Both must be null
// or come from the C allocator. The point stores longitude as X and latitude as Y.
void append_point(Point** pnts, size_t* NumPnts, char*** labels, double lat, double lon, std::string_view label) {
  size_t n = *NumPnts + 1;
  *pnts = static_cast<Point*>(c_realloc(*pnts, n * sizeof(Point)));
  *labels = static_cast<char**>(c_realloc(*labels, n * sizeof(char*)));
  (*pnts)[n - 1] = Point{1, lon, lat};
  (*labels)[n - 1] = c_strdup(label);
  *NumPnts = n;
}

}  // namespace
}  // namespace volmar::gridded

// Adds to the points already present and returns 0, or -1 when the file can't be opened or a line
// can't be read. Points added before a bad line stay in the arrays, so the caller frees them in
// either case.
extern "C" int ReadPntFile(const char* pntFile, Point** pnts, size_t* NumPnts, char*** labels) {
  std::FILE* fp = std::fopen(pntFile, "rt");
  if (!fp) {
    errSprintf("ERROR: opening file %s for read", pntFile);
    return -1;
  }
  char* buffer = nullptr;
  int bufferLen = 0;
  int result = 0;
  // The line buffer is reused and may move as it grows, so views into it must not be kept beyond
  // one pass; append_point copies the label.
  while (reallocFGets(&buffer, &bufferLen, fp) > 0) {
    std::string_view line(buffer);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    std::vector<std::string_view> fields = split_fields(line);
    // Looking at the first character is valid because split_fields returns no empty field.
    if (fields.empty() || fields[0][0] == '#') continue;
    double lat = 0, lon = 0;
    bool ok = fields.size() >= 2;
    // Two fields are latitude and longitude, labelled with their own values: "40.5,-105" gets
    // "(40.500000,-105.000000)".
    if (ok && fields.size() == 2) {
      ok = read_real(fields[0], lat) && read_real(fields[1], lon);
      if (ok) append_point(pnts, NumPnts, labels, lat, lon, format_c_locale("(%f,%f)", lat, lon));
    } else if (ok) {
      // With three or more fields the first is the label and any after the third are ignored. A
      // label containing a space splits in two, so "New York,40,-74" fails on "York".
      ok = read_real(fields[1], lat) && read_real(fields[2], lon);
      if (ok) append_point(pnts, NumPnts, labels, lat, lon, fields[0]);
    }
    if (!ok) {
      errSprintf("ERROR: problems parsing '%s'", std::string(line).c_str());
      result = -1;
      break;
    }
  }
  std::free(buffer);
  std::fclose(fp);
  return result;
}

namespace volmar::gridded {
namespace {

// What the probe holds while it runs: the files it opened, the points and
// labels, the grid. Released however the probe ends.
struct ProbeRun {
  std::FILE* in = nullptr;
  // Stays false for standard input, which the probe must not close; own_out does the same for
  // standard output.
  bool own_in = false;
  std::FILE* out = nullptr;
  bool own_out = false;
  Point* pnts = nullptr;
  size_t numPnts = 0;
  char** labels = nullptr;
  double* grid = nullptr;
  uint32_t gridLen = 0;
  ~ProbeRun() {
    // Relies on labels holding exactly numPnts entries, which append_point maintains.
    for (size_t i = 0; i < numPnts; ++i) std::free(labels[i]);
    std::free(labels);
    std::free(pnts);
    std::free(grid);
    if (own_in) std::fclose(in);
    if (own_out) std::fclose(out);
  }
};

// Whether the stream has a character left (put back for the reader).
bool has_next(std::FILE* fp) {
  // End of file is only known after a read has failed, so one character is read to find out.
  int c = std::fgetc(fp);
  if (c == EOF) return false;
  std::ungetc(c, fp);
  return true;
}

bool same_file(const std::string& a, const char* b) {
  // Compares the files' identities and not their path texts, so two spellings of one path can
  // still match.
  return b && platform::file_identity(a).same_file(platform::file_identity(b));
}

// Opens the output: outName with "prb" for its last three characters, never
// the input or the point file; standard output without a name. 0 or -5.
int open_output(const userType& usr, ProbeRun& run) {
  if (!usr.outName) {
    run.out = stdout;
    return 0;
  }
  std::string name = export_name(usr.outName, "prb");
  if (name.empty()) return -5;
  // Opening with "wt" empties the file, which would destroy the input before it is read. A match
  // leaves run.out null and so ends in the same error as a failed open.
  if (!same_file(name, usr.inName) && !same_file(name, usr.pntFile)) run.out = std::fopen(name.c_str(), "wt");
  if (!run.out) {
    errSprintf("ERROR: Problems opening %s for write.", name.c_str());
    return -5;
  }
  run.own_out = true;
  return 0;
}

}  // namespace
}  // namespace volmar::gridded

// Returns 0, or -1 if the input can't be opened, -2 for bad or absent points, -3 if a message
// can't be read, -4 for an invalid grid and -5 for the output. Early returns release everything in
// run through its destructor.
extern "C" int GRIB2Probe(const userType* usr, IS_dataType* is, grib_MetaData* meta) {
  ProbeRun run;
  if (usr->inName) {
    run.in = std::fopen(usr->inName, "rb");
    if (!run.in) {
      errSprintf("Problems opening %s for read\n", usr->inName);
      return -1;
    }
    run.own_in = true;
  } else {
    run.in = stdin;
  }
  // The single point goes in first, so it precedes the point file's entries in the output.
  if (usr->pnt.f_valid) {
    append_point(&run.pnts, &run.numPnts, &run.labels, usr->pnt.Y, usr->pnt.X,
                 volmar::platform::format_c_locale("(%f,%f)", usr->pnt.Y, usr->pnt.X));
  }
  if (usr->pntFile && ReadPntFile(usr->pntFile, &run.pnts, &run.numPnts, &run.labels) != 0) {
    preErrSprintf("ERROR: In call to ReadPntFile.\n");
    return -2;
  }
  // Checked before the output is opened, so a call without points doesn't empty an existing result
  // file.
  if (run.numPnts == 0 && usr->f_cellsAll != 2) {
    errSprintf("ERROR: -pnt was not initialized.\n");
    return -2;
  }
  if (int rc = open_output(*usr, run); rc != 0) return rc;

  const bool perPoint = usr->f_pntStyle != 0 || usr->f_cellsAll == 2;
  // Style 2 is the long layout with a surface column, so an unset f_surface becomes 1, the short
  // level name.
  int8_t f_surface = usr->f_pntStyle == 2 && usr->f_surface == 0 ? 1 : usr->f_surface;
  auto print = [&](uint8_t f_label, const myMaparam* map, double missing) {
    if (perPoint) {
      GRIB2ProbeStyle1(f_label, run.out, run.grid, run.gridLen, usr, run.numPnts, run.pnts, run.labels, meta, map,
                       missing, f_surface, usr->f_cellsAll);
    } else {
      GRIB2ProbeStyle0(f_label, run.out, run.grid, run.gridLen, usr, run.numPnts, run.pnts, run.labels, meta, map,
                       missing, f_surface);
    }
  };
  // The label line goes out before any message is read, so an input with no data still gives a
  // heading and returns 0.
  print(1, nullptr, 0);

  // Starts as if a message had just ended, which makes the first pass look for data in the file.
  int32_t f_endMsg = 1;
  int subgNum = 0;
  // Working copies, because the reader is given their addresses on each pass and usr has to stay
  // as it was.
  LatLon lwlf = usr->lwlf, uprt = usr->uprt;
  // A message with fields left is read from memory even at the end of the file.
  while (f_endMsg == 0 || has_next(run.in)) {
    if (ReadGrib2Record(run.in, usr->f_unit, &run.grid, &run.gridLen, meta, is, subgNum, usr->majEarth,
                        usr->minEarth, usr->f_SimpleVer, &f_endMsg, &lwlf, &uprt) != 0) {
      preErrSprintf("ERROR: In call to ReadGrib2Record.\n");
      MetaFree(meta);
      return -3;
    }
    // Selects the next field of the same message, or goes back to 0 for a new one: a message with
    // three fields is read with 0, 1 and 2.
    subgNum = f_endMsg == 1 ? 0 : subgNum + 1;
    if (GDSValid(&meta->gds) != 0) {
      preErrSprintf("ERROR: Sect3 was not Valid.\n");
      MetaFree(meta);
      return -4;
    }
    // Built anew for each field, since fields of one file may lie on different grids.
    myMaparam map;
    SetMapParam(&map, &meta->gds);
    // The missing value is chosen per field too, as it depends on that field's range. Printing has
    // to come before MetaFree, which releases the metadata it reads.
    print(0, &map, probe_missing(meta->gridAttrib));
    MetaFree(meta);
  }
  return 0;
}
