// Export files of a decoded grid: the float raster and its ESRI header, the
// ArcView projection script, the GrADS control file and the GrADS data cube.
#include "gridded/grid_export.hpp"

#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "gridded/grid_map.hpp"
#include "platform/uio.hpp"
#include "volmar/grib2_scan.h"
#include "volmar/grib_text.h"
#include "volmar/grid_export.h"

namespace volmar::gridded {
namespace {

// Turns a decoded grid, whose rows lie in memory from south to north, into files that GIS and
// plotting programs can read. gribWriteFloat drives the work: the raster comes first, then the
// GrADS control file if asked for, and once GDSValid accepts the definition, the ESRI header and
// the ArcView script. Their names all come from export_name, so they differ in the ending alone.
// Positions come from a map record, which SetMapParam must fill before cell_one or
// projected_corner reads it. WriteGradsCube shares the row writer but places its grid at an offset
// within a data file.
constexpr double kGradsRadius = 6371.2;
constexpr double kGradsUndefined = 9.999e20;

// Keeps the number of places a valid index into POWERS_ONE, so a negative count acts as 0 and 40
// acts as 17.
signed char clamp_decimal(signed char decimal) { return decimal < 0 ? 0 : decimal > 17 ? 17 : decimal; }

// Writes the grid's rows (from the south for scan 64, from the north for 0),
// each cell through `cell`.
template <typename Cell>
bool write_grid(std::FILE* fp, const double* data, std::int32_t Nx, std::int32_t Ny, std::uint8_t scan,
                bool f_MSB, Cell cell) {
  // One row buffer is reused for the whole grid. A negative Nx gives an empty row instead of a
  // huge allocation.
  std::vector<float> row(static_cast<std::size_t>(Nx > 0 ? Nx : 0));
  for (std::int32_t r = 0; r < Ny; ++r) {
    // The data starts with the southernmost row, so scan 0 has to walk it backwards: with Ny = 3
    // the rows go out as 2, 1, 0.
    std::int32_t y = scan == 64 ? r : Ny - 1 - r;
    // Both factors are widened before the multiplication, so the offset of a late row in a large
    // grid does not overflow 32 bits.
    const double* src = data + static_cast<std::size_t>(y) * static_cast<std::size_t>(Nx);
    for (std::int32_t x = 0; x < Nx; ++x) row[x] = cell(src[x]);
    if (!write_row(fp, row, f_MSB)) return false;
  }
  return true;
}

// Formats seconds since 1970 in UTC as "%H:%MZ%d%b%Y" with English months.
std::string grads_time(std::int64_t seconds) {
  // A fixed table keeps the month names English whatever the locale, which strftime's %b would
  // not.
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  using namespace std::chrono;
  sys_seconds t{std::chrono::seconds{seconds}};
  // floor, not a truncating cast, keeps the time of day non-negative before 1970: -60 seconds
  // falls on 31 December 1969 at 23:59, not on 1 January with a negative minute.
  auto day = floor<days>(t);
  year_month_day ymd{day};
  hh_mm_ss hms{t - day};
  char buf[64];
  // Seconds are dropped, so 0 becomes "00:00Z01Jan1970" and 59 gives the same text.
  std::snprintf(buf, sizeof buf, "%02d:%02dZ%02u%s%d", static_cast<int>(hms.hours().count()),
                static_cast<int>(hms.minutes().count()), static_cast<unsigned>(ymd.day()),
                kMonths[static_cast<unsigned>(ymd.month()) - 1], static_cast<int>(ymd.year()));
  return buf;
}

// The part of a path after its last "/", else after its last "\".
std::string_view base_name(std::string_view path) {
  // A backslash is looked for only when the path has no "/" at all, so "a/b\c" yields "b\c".
  auto slash = path.rfind('/');
  if (slash == std::string_view::npos) slash = path.rfind('\\');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The lines of a text file written with fprintf.
[[gnu::format(printf, 2, 3)]] void put(std::FILE* fp, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::vfprintf(fp, fmt, ap);
  va_end(ap);
}

// The lines go through fputs, not put, so a percent sign in the script text would be written as it
// stands.
void put_lines(std::FILE* fp, std::span<const char* const> lines) {
  for (const char* line : lines) {
    std::fputs(line, fp);
    std::fputc('\n', fp);
  }
}

// Defines aRect, which the Make call written next by gribWriteEsriAve takes as its argument.
constexpr const char* kAveOpening[] = {
    "'Look up \"View (Class)\" in ArcView 3.1 help",
    "'Most of this from the SetSpheroid and Projection Class example.",
    "'Although the CoordSys example is also useful.",
    "",
    "'A rectangle for the entire world",
    "aRect = Rect.MakeXY(-180,-90,180,90)",
    "",
    "'Create the projection object",
};

// Ends inside the open "if (flag) then" block with aSphere set. The spheroid lines that
// gribWriteEsriAve writes next belong to that block, and kAveClosing supplies its "end", so the
// three pieces must stay in this order.
constexpr const char* kAveMiddle[] = {
    "",
    "'Get the name of the View to change.",
    "aViewName = msgBox.Input(\"Name of view to change projection for\", \"Which View\", \"View1\")",
    "if (aViewName = nil) then",
    "  exit",
    "end",
    "",
    "flag = MsgBox.YesNo (\"To use the correct spheroid (of the earth) we have to create a coordinate system.  "
    "Shall I?\", \"Spheroid Correction?\", false)",
    "if (flag) then",
    "  'Get the Projection's Spheroid and modify it",
    "  aSphere = aPrj.GetSpheroid",
};

// Continues the block that kAveMiddle opened. The two lines after its last "end" run whatever the
// user answered, so the view gets the projection even without the spheroid correction.
constexpr const char* kAveClosing[] = {
    "",
    "  'Create a Coordinate System",
    "  aPrjName = msgBox.Input(\"Enter a projection Category\", \"Projection Category?\", \"My Custom "
    "Projections\")",
    "  if (aPrjName = nil) then",
    "    exit",
    "  end",
    "  aCoordSys = CoordSys.Make",
    "  aCoordSys.SetName(aPrjName)",
    "  thePrjs = aCoordSys.GetProjections",
    "  thePrjs.Add(aPrj)",
    "  aTypeName = msgBox.Input(\"Enter a projection type?\", \"Projection type\", \"GRIB\")",
    "  if (aTypeName = nil) then",
    "    exit",
    "  end",
    "  aPrj.SetDescription(aTypeName)",
    "",
    "  'Add this sphere & projection to the default.prj file.",
    "  if (file.exists(\"$HOME/default.prj\".AsFilename).not) then",
    "    defprj = ODB.Make(\"$HOME/default.prj\".AsFilename)",
    "  else",
    "    flag = MsgBox.YesNo (\"Overwrite the custom projection file?\", \"Overwrite?\", false)",
    "    if (flag) then",
    "      defprj = ODB.Make(\"$HOME/default.prj\".AsFilename)",
    "    else",
    "      defprj = ODB.Open(\"$HOME/default.prj\".AsFilename)",
    "    end",
    "  end",
    "  defprj.Add(aCoordSys)",
    "  defprj.Commit",
    "end",
    "",
    "' Apply the projection to the selected View",
    "aView = av.GetProject.FindDoc(aViewName)",
    "aView.SetProjection(aPrj)",
};

// The lower-left corner and cell size of a projected grid in the plane that
// the projection script describes: the grid's cone anchored at (scaleLat1,
// orient), one unit a metre where the plane is true to scale (the pole for
// polar stereographic, meshLat for Mercator, the standard parallels for
// Lambert). The cell size is one grid column's length in that plane.
void projected_corner(const gdsType& gds, const myMaparam& map, double orient, double& xll, double& yll,
                      double& cellsize) {
  // Works on a copy: the cone set up by SetMapParam is kept, while the anchor and scale are
  // replaced without disturbing the grid's own map record.
  maparam plane = map.stcprm;
  double trueLat = gds.projType == 10 ? gds.meshLat : gds.scaleLat1;
  // Puts the plane's origin (0, 0) at (scaleLat1, orient). The grid length is given in kilometres,
  // so 0.001 makes one plane unit a metre.
  stcm1p(&plane, 0, 0, gds.scaleLat1, orient, trueLat, orient, 0.001, 0);
  // Goes through latitude and longitude, since the two map records share the earth and cone but
  // not the origin or scale.
  auto to_plane = [&](double x, double y, double& px, double& py) {
    double lat, lon;
    myCxy2ll(&map, x, y, &lat, &lon);
    cll2xy(&plane, lat, lon, &px, &py);
  };
  // Whole coordinates are cell centres, so the outer corner of cell (1, 1) lies at (0.5, 0.5).
  to_plane(0.5, 0.5, xll, yll);
  double ex, ey;
  to_plane(1.5, 0.5, ex, ey);
  // The distance between two points one column apart, whatever direction the grid's x axis takes
  // in the plane.
  cellsize = std::hypot(ex - xll, ey - yll);
}

// The latitude/longitude of cell (1, 1), the south-west point. A lat/lon grid
// takes it from the corner its scan order puts there (as its map record does),
// keeping the definition's longitude, so a grid from -180 is not written from
// 180; a projected grid takes it from its map record.
void cell_one(const gdsType& gds, const myMaparam& map, double& lat, double& lon) {
  // For scan 0 the first point is in the north-west, so the south-west point is (lat2, lon1): a
  // grid from 90 to -90 starting at longitude 0 yields (-90, 0).
  if (gds.projType == 0) {
    lat = (gds.scan & 64) ? gds.lat1 : gds.lat2;
    lon = (gds.scan & 128) ? gds.lon2 : gds.lon1;
    return;
  }
  myCxy2ll(&map, 1, 1, &lat, &lon);
}

}  // namespace

std::string export_name(std::string_view name, std::string_view ending) {
  // Exactly three characters are refused too, as nothing would be left in front of the ending.
  if (name.size() <= 3) {
    errSprintf("ERROR: File %s is too short in length (it may need an extension?)", std::string(name).c_str());
    return {};
  }
  // Cuts three characters without looking for a dot: "grid.grb" with "hdr" becomes "grid.hdr"
  // because the dot is the last character kept.
  std::string out(name.substr(0, name.size() - 3));
  out += ending;
  return out;
}

float limit_decimals(double value, signed char decimal) {
  // Scales, rounds and scales back. With one place 2.345 becomes 23.45, then 23, then 2.3. Halves
  // go up, so with no places -2.5 becomes -2. The narrowing to float comes last, after the
  // rounding in double.
  double shift = POWERS_ONE[clamp_decimal(decimal)];
  return static_cast<float>(std::floor(value * shift + 0.5) / shift);
}

float raster_undefined(const gridAttribType& attrib, signed char decimal) {
  // missPrim gets the same rounding as the cells, so a missing cell written through limit_decimals
  // comes out equal to this value.
  if (attrib.missManage) return limit_decimals(attrib.missPrim, decimal);
  // Used when 9999 could be a real value: a range of 0 to 12000 gives 12001.
  if (attrib.f_maxmin && attrib.min <= 9999 && 9999 <= attrib.max) return static_cast<float>(attrib.max + 1);
  return 9999;
}

float simple_weather(const grib_MetaData& meta, double index, float undefined) {
  const sect2_WxType& wx = meta.pds2.sect2.wx;
  // Written as a negated range test so that a NaN index is refused as well. The bounds are checked
  // before the cast below, which then cannot leave the int32 range.
  if (!(index >= 0 && index < wx.dataLen) || !wx.ugly) return undefined;
  return static_cast<float>(wx.ugly[static_cast<std::int32_t>(index)].SimpleCode);
}

bool write_row(std::FILE* fp, std::span<const float> row, bool f_MSB) {
  // An empty row counts as written, so no null buffer is handed to the write functions.
  if (row.empty()) return true;
  // Both branches yield a count of floats, not bytes, which is why one comparison with the row
  // size serves both.
  std::size_t n = f_MSB ? revfwrite(row.data(), sizeof(float), row.size(), fp)
                        : std::fwrite(row.data(), sizeof(float), row.size(), fp);
  return n == row.size();
}

double reduced_orient(double orientLon) {
  while (orientLon > 180) orientLon -= 360;
  while (orientLon < -180) orientLon += 360;
  // Both ends of the range are kept: 270 becomes -90, while 180 and -180 stay as they are.
  return orientLon;
}

}  // namespace volmar::gridded

using namespace volmar::gridded;

// Returns 0 on success. Negative results mean that an argument or a file was refused; 1, 2 and 4
// come after the raster has been written, so files may already exist when the call fails.
extern "C" int gribWriteFloat(const char* Filename, const double* grib_Data, const grib_MetaData* meta,
                              const gridAttribType* attrib, uint8_t scan, char f_MSB, signed char decimal,
                              char f_GrADS, char f_SimpleWx) {
  const gdsType& gds = meta->gds;
  if (scan != 0 && scan != 64) {
    errSprintf("ERROR: expecting scan to be 0 or GRIB2BIT_2 not %d", static_cast<int>(scan));
    return -3;
  }
  // The row arithmetic in write_grid relies on numPts being Nx * Ny. The product is taken in 64
  // bits so that an overflow cannot imitate a match.
  if (static_cast<std::int64_t>(gds.numPts) != static_cast<std::int64_t>(gds.Nx) * gds.Ny) {
    errSprintf("ERROR: numPts != Nx * Ny? (%ld != %ld * %ld)", gds.numPts, gds.Nx, gds.Ny);
    return -1;
  }
  std::string_view name = Filename;
  // The ending tells the row order: "tlf" runs from the south, "flt" from the north.
  std::string raster = export_name(name, scan == 64 ? "tlf" : "flt");
  if (raster.empty()) return -2;
  float undefined = raster_undefined(*attrib, decimal);
  {
    // The braces close the raster before the control file, header and script are written.
    File fp(std::fopen(raster.c_str(), "wb"));
    if (!fp) {
      errSprintf("ERROR: Problems opening %s for write.", raster.c_str());
      return -2;
    }
    // For the element "Wx" a cell holds the index of a weather string, not a measurement.
    bool weather = f_SimpleWx && meta->element && std::strcmp(meta->element, "Wx") == 0;
    write_grid(fp.get(), grib_Data, gds.Nx, gds.Ny, scan, f_MSB, [&](double v) {
      // The secondary missing value is compared before any rounding, which could spoil the exact
      // match. Both kinds of missing value thus end up as one in the raster, as the header has a
      // single nodata_value.
      if (attrib->missManage == 2 && v == attrib->missSec) return undefined;
      // A primary missing value needs no test of its own if it lies outside the weather table,
      // since simple_weather then returns undefined.
      if (weather) return simple_weather(*meta, v, undefined);
      return limit_decimals(v, decimal);
    });
  }
  if (f_GrADS) {
    // Passes the undefined value as binding only when missing values are managed; otherwise the
    // control file picks its own.
    gribWriteGradsCTL(export_name(name, "ctl").c_str(), raster.c_str(), meta, &gds, scan, f_MSB, undefined,
                      attrib->missManage != 0);
  }
  // The header and script need a usable projection, the raster does not. A definition refused here
  // therefore returns 1 with the raster left in place.
  if (GDSValid(&gds) != 0) return 1;
  double orient = reduced_orient(gds.orientLon);
  std::string header = export_name(name, "hdr");
  {
    File fp(std::fopen(header.c_str(), "wt"));
    if (!fp) {
      errSprintf("ERROR: Problems opening %s for write.", header.c_str());
      return -2;
    }
    if (gribWriteEsriHdr(fp.get(), &gds, attrib, gds.Dx, gds.Dy, orient, f_MSB, decimal) != 0) {
      preErrSprintf("gribWriteEsriHdr had the following error\n");
      return 2;
    }
  }
  if (gribWriteEsriAve(export_name(name, "ave").c_str(), &gds, orient) != 0) {
    preErrSprintf("gribWriteEsriAve had the following error\n");
    return 4;
  }
  return 0;
}

extern "C" int gribWriteEsriHdr(FILE* fp, const gdsType* gds, const gridAttribType* attrib, double Dx, double Dy,
                                double orient, char f_MSB, signed char decimal) {
  (void)Dy;  // a projected grid's row height is in its map record
  // Filled for lat/lon grids too, though cell_one then reads the corners from the definition
  // itself.
  myMaparam map{};
  SetMapParam(&map, gds);
  double cellsize, xll, yll;
  if (gds->projType == 0) {
    // The header has one cell size, so both half-cell offsets use Dx.
    double lat, lon;
    cell_one(*gds, map, lat, lon);
    cellsize = Dx;
    // cell_one gives a centre and the header wants the outer edge: longitude -180 with Dx = 1
    // gives -180.5.
    xll = lon - Dx / 2;
    yll = lat - Dx / 2;
  } else {
    projected_corner(*gds, map, orient, xll, yll, cellsize);
  }
  put(fp, "ncols %ld\n", static_cast<long>(gds->Nx));
  put(fp, "nrows %ld\n", static_cast<long>(gds->Ny));
  put(fp, "cellsize %f\n", cellsize);
  put(fp, "xllcorner %f\n", xll);
  put(fp, "yllcorner %f\n", yll);
  // Without managed missing values no cell is declared as no data, so the line is left out.
  if (attrib->missManage == 1 || attrib->missManage == 2)
    put(fp, "nodata_value %f\n", myRound(attrib->missPrim, clamp_decimal(decimal)));
  put(fp, f_MSB ? "byteorder msbfirst\n" : "byteorder lsbfirst\n");
  return 0;
}

extern "C" int gribWriteEsriAve(const char* filename, const gdsType* gds, double orient) {
  // A lat/lon grid needs no projection script: this is success, and no file is made.
  if (gds->projType == 0) return 0;
  if (gds->projType != 10 && gds->projType != 20 && gds->projType != 30) {
    errSprintf("ERROR: Can not handle projection yet. \nSee Grid Definition Section (sect 3) type %d\n",
               static_cast<int>(gds->projType));
    return -2;
  }
  File fp(std::fopen(filename, "wt"));
  if (!fp) {
    errSprintf("ERROR: Problems opening %s for write.", filename);
    return -1;
  }
  std::FILE* f = fp.get();
  put_lines(f, kAveOpening);
  switch (gds->projType) {
    case 20:
      put(f, "aPrj = Stereographic.Make(aRect)\n");
      put(f, "aPrj.SetDescription(\"GRIB-Polar\")\n");
      put(f, "aPrj.SetCentralMeridian(%f)\n", orient);
      put(f, "aPrj.SetReferenceLatitude(%f)\n", gds->scaleLat1);
      break;
    case 30:
      put(f, "aPrj = Lambert.Make(aRect)\n");
      put(f, "aPrj.SetDescription(\"GRIB-Lambert\")\n");
      put(f, "aPrj.SetCentralMeridian(%f)\n", orient);
      put(f, "aPrj.SetReferenceLatitude(%f)\n", gds->scaleLat1);
      // The message may give the two parallels in either order, so they are sorted here.
      put(f, "aPrj.SetLowerStandardParallel(%f)\n", std::fmin(gds->scaleLat1, gds->scaleLat2));
      put(f, "aPrj.SetUpperStandardParallel(%f)\n", std::fmax(gds->scaleLat1, gds->scaleLat2));
      put(f, "aPrj.SetFalseEasting(0)\n");
      put(f, "aPrj.SetFalseNorthing(0)\n");
      put(f, "aPrj.SetSpheroid(#SPHEROID_SPHERE)\n");
      break;
    // Only type 10 arrives here, because other types were turned away above.
    default:
      put(f, "aPrj = Mercator.Make(aRect)\n");
      put(f, "aPrj.SetDescription(\"GRIB-Mercator\")\n");
      put(f, "aPrj.SetCentralMeridian(%f)\n", orient);
      put(f, "aPrj.SetLatitudeOfTrueScale(%f)\n", gds->meshLat);
      break;
  }
  put_lines(f, kAveMiddle);
  // These lines complete the "if (flag)" block left open by kAveMiddle. The earth's axes are kept
  // in kilometres, hence the factor 1000 for the metres named below.
  put(f, "  aSphere.SetName(\"GRIB Sphere\")\n");
  put(f, "  aSphere.SetMajorAndMinorAxes(%f,%f)\n", gds->majEarth * 1000, gds->minEarth * 1000);
  put(f, "  aSphere.SetUnits(#UNITS_LINEAR_METERS)\n");
  put_lines(f, kAveClosing);
  return 0;
}

extern "C" void gribWriteGradsCTL(const char* CLTFile, const char* DataFile, const grib_MetaData* meta,
                                  const gdsType* gds, uint8_t scan, char f_MSB, double unDef, char f_unDef) {
  int type = gds->projType;
  // The warnings up to the GDSValid test do not stop the export. They say where GrADS will treat
  // the grid differently from its definition.
  if (type == 10) {
    uio::printf_err(
        "Warning! GrADS does not provide explicit support for a mercator grid...\n Attempting to use lambert  "
        "conformal conic, since mercator could be considered  to be one.\n");
  }
  if (type == 10 || type == 20 || type == 30) {
    if (gds->majEarth != kGradsRadius)
      uio::printf_err("Warning! GrADS used radEarth = 6371.2, your data used radEarth = %f\n", gds->majEarth);
    if (gds->f_sphere == 0) uio::printf_err("Warning! GrADS used a spherical earth, your data did not.\n");
  } else if (type != 0) {
    uio::printf_err(
        "Warning! GrADS does not support a pre-projected  grid of this type.  \nYou can still work with it as an "
        "unprojected grid.\n");
  }
  // With no return value, a refusal is reported here: the pending error text is fetched, printed
  // and freed, and no control file is made.
  if (GDSValid(gds) != 0) {
    char* text = errSprintf(nullptr);
    uio::printf_err("\nError was: %s", text ? text : "");
    std::free(text);
    return;
  }
  File fp(std::fopen(CLTFile, "wb"));
  if (!fp) {
    uio::printf_err("ERROR: Problems opening %s for write.\n", CLTFile);
    return;
  }
  std::FILE* f = fp.get();
  myMaparam map{};
  SetMapParam(&map, gds);
  double lat1, lon1;  // cell (1, 1), whatever the message's scan order
  cell_one(*gds, map, lat1, lon1);
  // In GrADS "^" means the directory of the control file, so the pair can be moved together and
  // the path is cut to its last part.
  put(f, "DSET ^%s\n", std::string(base_name(DataFile)).c_str());
  double orient = reduced_orient(gds->orientLon);
  if (type == 30 || type == 10) {
    put(f, "* MAJEARTH %f (GrADS used 6371.2) \n", gds->majEarth);
    put(f, "* MINEARTH %f (GrADS used 6371.2) \n", gds->minEarth);
    // Ties grid point (1, 1) to the latitude and longitude of the south-west cell, which is why
    // cell_one is used and not lat1 and lon1 of the definition. Dx and Dy stay in metres here.
    put(f, "pdef %ld %ld lcc %f %f 1 1 %f %f %f %f %f\n", static_cast<long>(gds->Nx), static_cast<long>(gds->Ny),
        lat1, lon1, gds->scaleLat1, gds->scaleLat2, orient, gds->Dx, gds->Dy);
  } else if (type == 20) {
    double poleX, poleY;
    myCll2xy(&map, 90, orient, &poleX, &poleY);
    put(f, "* MAJEARTH %f (GrADS used 6371.2)\n", gds->majEarth);
    put(f, "* MINEARTH %f (GrADS used 6371.2)\n", gds->minEarth);
    // The nps form places the grid by the pole's grid coordinates, rounded to the nearest whole
    // point, and takes the spacing in kilometres.
    put(f, "pdef %ld %ld nps %.0f %.0f %f %f\n", static_cast<long>(gds->Nx), static_cast<long>(gds->Ny),
        std::floor(poleX + 0.5), std::floor(poleY + 0.5), orient, gds->Dx / 1000);
  }
  put(f, f_MSB ? "OPTIONS big_endian\n" : "OPTIONS little_endian\n");
  // GrADS expects rows from south to north, so a raster written from the north has to be declared
  // reversed.
  if (!(scan & 64)) put(f, "OPTIONS yrev\n");
  double undefined = kGradsUndefined;
  if (f_unDef) {
    undefined = unDef;
  } else if (meta->gridAttrib.max > kGradsUndefined && kGradsUndefined > meta->gridAttrib.min) {
    undefined = meta->gridAttrib.max + 1;
  }
  put(f, "UNDEF %f\n", undefined);
  put(f, "TITLE GrADS control file based on GRIB2 file.\n");
  double dx = gds->Dx, dy = gds->Dy;
  if (type != 0) {  // metres on the earth's radius as degrees
    // Length of one degree along a great circle: a radius of 6371 km gives about 111195 m, so a
    // 25000 m spacing becomes about 0.225 degrees.
    double perDegree = gds->majEarth * 1000 * M_PI / 180;
    dx /= perDegree;
    dy /= perDegree;
  }
  put(f, "XDEF %ld LINEAR %f %f\n", static_cast<long>(gds->Nx), lon1, dx);
  put(f, "YDEF %ld LINEAR %f %f\n", static_cast<long>(gds->Ny), lat1, dy);
  put(f, "ZDEF 1 LINEAR 0 1\n");
  // An edition other than 1 or 2 carries no time: 1970-01-01 00:00 stands in.
  std::int64_t when = meta->GribVersion == 1 ? meta->pds1.P1 : meta->GribVersion == 2 ? meta->pds2.refTime : 0;
  put(f, "TDEF 1 LINEAR %s 1MN\n", grads_time(when).c_str());
  put(f, "VARS 1\n");
  // A null comment becomes empty text, and a long one is cut to 40 characters.
  std::string comment = meta->comment ? std::string(meta->comment).substr(0, 40) : std::string();
  put(f, "%s 1 99 %s\n", meta->element ? meta->element : "", comment.c_str());
  put(f, "ENDVARS\n");
}

// On return *offset is the byte position where this grid starts, not where it ends. On entry a
// negative offset means append, a positive one seeks there, and 0 writes from the start of the
// file.
extern "C" int WriteGradsCube(const char* filename, const double* grib_Data, const grib_MetaData* meta,
                              const gridAttribType* attrib, uint8_t scan, char f_MSB, signed char decimal,
                              int64_t* offset, char f_delete) {
  std::string name = export_name(filename, "dat");
  if (name.empty()) return -1;
  File fp;
  // "r+b" keeps the existing contents, which "wb" would erase. It fails when the file does not
  // exist yet, and the next step then creates it.
  if (!f_delete) fp.reset(std::fopen(name.c_str(), "r+b"));
  if (!fp) {
    // Reached for f_delete or when the file could not be opened for update. The file starts empty,
    // so any offset the caller passed is replaced by 0.
    fp.reset(std::fopen(name.c_str(), "wb"));
    *offset = 0;
  } else if (*offset < 0) {
    std::fseek(fp.get(), 0, SEEK_END);
    *offset = std::ftell(fp.get());
  } else if (*offset > 0) {
    std::fseek(fp.get(), static_cast<long>(*offset), SEEK_SET);
  }
  if (!fp) {
    errSprintf("ERROR: Problems opening %s.", name.c_str());
    return -1;
  }
  // Without managed missing values this is a plain 9999; the grid's range is not consulted as in
  // raster_undefined.
  float undefined = attrib->missManage ? limit_decimals(attrib->missPrim, decimal) : 9999.0f;
  write_grid(fp.get(), grib_Data, meta->gds.Nx, meta->gds.Ny, scan, f_MSB, [&](double v) {
    if (attrib->missManage == 2 && v == attrib->missSec) return undefined;
    return limit_decimals(v, decimal);
  });
  return 0;
}
