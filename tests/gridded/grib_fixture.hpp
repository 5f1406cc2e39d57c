// GRIB1 and GRIB2 messages made at test time by ecCodes (grib_set, grib_filter
// on its samples), their points as grib_get_data prints them, and the section
// arrays of a GRIB2 message as the decoder lays them out, read from ecCodes'
// octet dump: the field that starts at octet n of section k is element n of
// ISk, all ones as -1 (32 bits), 65535 (16) or 255 (8).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "gridded_support.hpp"
#include "support/temp_dir.hpp"
#include "volmar/grib2_meta.h"

namespace volmar_test {

// The keys every fixture needs to be accepted: table version 2, scan 0100, a sphere.
constexpr const char* kBaseKeys =
    "tablesVersion=2,localTablesVersion=0,jScansPositively=1,shapeOfTheEarth=6,centre=7,subCentre=0";

// A 4 x 3 field of temperature at 2 m on a 0.5-degree latitude/longitude grid
// from 30 N, 100 W: a 6-hour forecast from 2007-03-20 12 UTC.
constexpr const char* kLatLonField =
    "discipline=0,parameterCategory=0,parameterNumber=0,typeOfFirstFixedSurface=103,"
    "scaleFactorOfFirstFixedSurface=0,scaledValueOfFirstFixedSurface=2,Ni=4,Nj=3,"
    "latitudeOfFirstGridPointInDegrees=30,longitudeOfFirstGridPointInDegrees=260,"
    "latitudeOfLastGridPointInDegrees=31,longitudeOfLastGridPointInDegrees=261.5,"
    "iDirectionIncrementInDegrees=0.5,jDirectionIncrementInDegrees=0.5,dataDate=20070320,dataTime=1200,"
    "stepUnits=1,forecastTime=6";

// Writes <dir>/<name> from the GRIB2 sample with `keys` set (grib_set -s, after
// the base keys), then `nvalues` values 0, 1, 2, ... when nvalues > 0.
inline std::string make_grib2(const TempDir& dir, const std::string& name, const std::string& keys,
                              int nvalues = 0, const std::string& sample = "GRIB2.tmpl") {
  std::string raw = (dir / (name + ".raw")).string(), out = (dir / name).string();
  std::string set = "grib_set -s " + std::string(kBaseKeys) + (keys.empty() ? "" : "," + keys) +
                    " /usr/share/eccodes/samples/" + sample + " " + raw + " 2>&1";
  std::string msg = run_output(set);
  EXPECT_EQ(msg, "") << set;
  if (nvalues <= 0) {
    std::rename(raw.c_str(), out.c_str());
    return out;
  }
  std::string rules = (dir / (name + ".rules")).string();
  {
    std::ofstream f(rules);
    f << "set values = {";
    for (int i = 0; i < nvalues; ++i) f << (i ? "," : "") << i;
    f << "};\nwrite;\n";
  }
  msg = run_output("grib_filter -o " + out + " " + rules + " " + raw + " 2>&1");
  EXPECT_EQ(msg, "") << name;
  return out;
}

// Writes <dir>/<name> from an ecCodes GRIB1 sample through grib_filter rules
// ("set key=value;" lines; "write;" is added).
inline std::string make_grib1(const TempDir& dir, const std::string& name, const std::string& rules,
                              const std::string& sample = "GRIB1.tmpl") {
  std::string out = (dir / name).string(), rfile = (dir / (name + ".rules")).string();
  std::ofstream(rfile) << rules << "\nwrite;\n";
  std::string msg =
      run_output("grib_filter -o " + out + " " + rfile + " /usr/share/eccodes/samples/" + sample + " 2>&1");
  EXPECT_EQ(msg, "") << name;
  return out;
}

// Writes <dir>/<name>: the GRIB1 message at `grib1` turned into edition 2 by
// ecCodes (its grid, earth, bitmap and values kept), with the tables the
// reader accepts.
inline std::string grib1_to_grib2(const TempDir& dir, const std::string& grib1, const std::string& name) {
  std::string out = (dir / name).string();
  std::string msg =
      run_output("grib_set -s edition=2,tablesVersion=2,localTablesVersion=0,centre=7,subCentre=0 " + grib1 + " " +
                 out + " 2>&1");
  EXPECT_EQ(msg, "") << name;
  return out;
}

struct Point {
  double lat, lon, value;
};

// Every value in message order with its position, as grib_get_data prints them.
inline std::vector<Point> grib_points(const std::string& path, const std::string& opts = "") {
  std::istringstream in(run_output("grib_get_data -L '%.6f %.6f' -F '%.10g' " + opts + " " + path + " 2>&1"));
  std::string header;
  std::getline(in, header);
  std::vector<Point> out;
  Point p;
  while (in >> p.lat >> p.lon >> p.value) out.push_back(p);
  return out;
}

struct Sections {
  std::vector<std::int32_t> is[8];
  Sections() {
    const int sizes[8] = {16, 21, 7, 96, 130, 49, 6, 8};
    for (int k = 0; k < 8; ++k) is[k].assign(sizes[k], 0);
  }
  std::int32_t* a(int k) { return is[k].data(); }
  std::int32_t n(int k) const { return static_cast<std::int32_t>(is[k].size()); }
  void set(int k, int octet, std::int32_t v) {
    if (octet > n(k)) is[k].resize(octet, 0);
    is[k][octet - 1] = v;
  }
  std::int32_t length() const { return is[0][8]; }
};

inline Sections read_sections(const std::string& path) {
  Sections s;
  std::string dump = run_output("grib_dump -O " + path + " 2>&1");
  std::regex header(R"(SECTION_(\d))");
  std::regex field(R"(^(\d+)(?:-(\d+))?\s+\S+ = (\S+))");
  int section = 0;
  std::size_t pos = 0;
  while (pos < dump.size()) {
    std::size_t end = dump.find('\n', pos);
    if (end == std::string::npos) end = dump.size();
    std::string line = dump.substr(pos, end - pos);
    pos = end + 1;
    std::smatch m;
    if (std::regex_search(line, m, header)) {
      section = std::stoi(m[1]);
      continue;
    }
    if (!std::regex_search(line, m, field) || section > 7) continue;
    int first = std::stoi(m[1]);
    int last = m[2].matched ? std::stoi(m[2]) : first;
    std::string value = m[3];
    std::int32_t v;
    if (value == "GRIB") {
      v = 1196575042;
    } else if (value == "MISSING") {
      int width = last - first + 1;
      v = width >= 4 ? -1 : width == 2 ? 65535 : 255;
    } else {
      v = static_cast<std::int32_t>(std::strtod(value.c_str(), nullptr));
    }
    if (section == 0 && first == 9) {  // the total length is kept in element 9
      s.set(0, 9, v);
      continue;
    }
    if (section == 0 && first == 5) continue;
    s.set(section, first, v);
  }
  return s;
}

// One field's metadata, parsed from section arrays; local-use data optional.
struct Meta {
  grib_MetaData m;
  std::vector<float> rdat{0};
  std::vector<std::int32_t> idat{0};
  Meta() { MetaInit(&m); }
  ~Meta() { MetaFree(&m); }
  int parse(Sections& s, int simpVer = 1) {
    return MetaParse(&m, s.a(0), s.n(0), s.a(1), s.n(1), s.a(2), s.n(2), rdat.data(),
                     static_cast<std::int32_t>(rdat.size()), idat.data(), static_cast<std::int32_t>(idat.size()),
                     s.a(3), s.n(3), s.a(4), s.n(4), s.a(5), s.n(5), s.length(), 9999.f, 9998.f, simpVer);
  }
};

// One key of a message as grib_get prints it.
inline std::string grib_get(const std::string& path, const std::string& key) {
  std::string out = run_output("grib_get -p " + key + " " + path + " 2>&1");
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

}  // namespace volmar_test
