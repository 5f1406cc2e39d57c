#!/usr/bin/env python3
"""Writes src/gridded/grib2_param_tables.cpp: the GRIB2 parameter tables.

The short names, row counts and unit-conversion codes are this system's own and
are typed below. The long names and units come from ecCodes' definitions of WMO
code table 4.2, master tables version 2 (Debian package libeccodes-data), and
for the national centre's local numbers from ecCodes' local concepts of centre 7.
The output is committed, so a build never depends on the data package; rerun
this script to refresh it:

    python3 scripts/gen_grib2_tables.py [/usr/share/eccodes/definitions]

It fails when a row that the tables need has no source.
"""
import os
import re
import sys

DEFS = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/eccodes/definitions"
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "gridded", "grib2_param_tables.cpp")
VERSION = "2"

# name, discipline, category, short names ("-" none, "NAME/k" conversion code k).
PARM_TABLES = [
    ("MeteoTemp", 0, 0, "TMP/1 VTMP/1 POT/1 EPOT/1 TMAX/1 TMIN/1 DPT/1 DEPR/1 LAPR TMPA/1 LHTFL SHTFL "
                        "HeatIndex/1 WCI/1 -/1 VPTMP/1"),
    ("MeteoMoist", 0, 1, "SPFH RH MIXR PWAT VAPP SATD EVP PRATE APCP/2 NCPCP ACPCP SNOD/4 SRWEQ WEASD SNOC "
                         "SNOL SNOM - - - - - CLWMR - RWMR SNMR - - - SnowAmt/4 - - -"),
    ("MeteoMoment", 0, 2, "WDIR WIND/5 UGRD VGRD STRM VPOT MNTSF SGCVV VVEL DZDT ABSV ABSD RELV RELD PVORT "
                          "VUCSH VVCSH UFLX VFLX WMIXE BLYDP - - - -"),
    ("MeteoMass", 0, 3, "PRES PRMSL PTEND ICAHT GP HGT DIST HSTDV PRESA GPA DEN - - - -"),
    ("MeteoShortRadiate", 0, 4, "NSWRS NSWRT SWAVR GRAD BRTMP LWRAD SWRAD"),
    ("MeteoLongRadiate", 0, 5, "NLWRS NLWRT LWAVR"),
    ("MeteoCloud", 0, 6, "CICE TCDC CDCON LCDC MCDC HCDC CWAT - - - - - - -"),
    ("MeteoStability", 0, 7, "PLI BLI KX - - SX CAPE CIN HLCY -"),
    ("MeteoAerosols", 0, 13, "-"),
    ("MeteoGases", 0, 14, "TOZNE"),
    ("MeteoRadar", 0, 15, "- - - - - - RDSP1 RDSP2 RDSP3"),
    ("MeteoNuclear", 0, 18, "- - - - - - - - -"),
    ("MeteoAtmos", 0, 19, "VIS ALBDO TSTM MIXHT - - - - - - - TKE - - - - -"),
    ("MeteoText", 0, 190, "-"),
    ("HydroBasic", 1, 0, "- - - - -"),
    ("HydroProb", 1, 1, "- - -"),
    ("LandVeg", 2, 0, "LAND SFCR TSOIL SOILM VEG WATR - - -"),
    ("LandSoil", 2, 3, "SOTYP - - - -"),
    ("SpaceImage", 3, 0, "- - - - - - - -"),
    ("SpaceQuantitative", 3, 1, "-"),
    ("OceanWaves", 10, 0, "WVSP1 WVSP2 WVSP3 HTSGW WVDIR WVHGT/3 WVPER SWDIR SWELL SWPER DIRPW PERPW DIRSW PERSW"),
    ("OceanCurrents", 10, 1, "DIRC SPC UOGRD VOGRD"),
    ("OceanIce", 10, 2, "ICEC ICETK DICED SICED UICE VICE ICEG ICED"),
    ("OceanSurface", 10, 3, "WTMP DSLM"),
    ("OceanSubSurface", 10, 4, "MTHD MTHA TTHDP SALTY"),
]

# Rows whose long name and unit the system fixes itself.
FIXED_ROWS = {
    (0, 0, 0): ("Temperature", "K"),
    (0, 1, 8): ("Total precipitation", "kg/(m^2)"),
    (0, 1, 11): ("Snow depth", "m"),
    (0, 1, 29): ("Total snowfall", "m"),
    (0, 2, 1): ("Wind speed", "m/s"),
    (10, 0, 5): ("Significant height of wind waves", "m"),
    (0, 0, 12): ("Heat index", "K"),
}

# The national centre's local numbers: key and short name ("" none).
DORV_ROWS = """0-0-192 SNOHF; 0-1-192 CRAIN; 0-1-193 CFRZR; 0-1-194 CICEP; 0-1-195 CSNOW; 0-1-196 CPRAT;
0-1-197 MCONV; 0-1-198 ; 0-1-199 PEVAP; 0-1-200 PEVPR; 0-1-201 SNOWC; 0-1-202 FRAIN; 0-1-203 FRIME;
0-1-204 TCOLR; 0-1-205 TCOLS; 0-2-192 VWSH; 0-2-193 MFLX; 0-2-194 USTM; 0-2-195 VSTM; 0-2-196 CD;
0-2-197 FRICV; 0-3-192 MSLET; 0-3-193 5WAVH; 0-3-194 U-GWD; 0-3-195 V-GWD; 0-3-196 HPBL; 0-3-197 5WAVA;
0-4-192 DSWRF; 0-4-193 USWRF; 0-5-192 DLWRF; 0-5-193 ULWRF; 0-6-192 CDLYR; 0-6-193 CWORK; 0-6-194 CUEFI;
0-6-195 TCOND; 0-6-196 TCOLW; 0-6-197 TCOLI; 0-6-198 TCOLC; 0-6-199 FICE; 0-7-192 LFTX; 0-7-193 4LFTX;
0-7-194 RI; 0-14-192 O3MR; 0-14-193 OZCON; 0-14-194 OZCAT; 0-19-192 MXSALB; 0-19-193 SNFALB;
0-191-192 NLAT; 0-191-193 ELON; 0-191-194 secPriorInitRef; 1-0-192 BGRUN; 1-0-193 SSRUN; 2-0-192 SOILW;
2-0-193 GFLUX; 2-0-194 MSTAV; 2-0-195 SFEXC; 2-0-196 CNWAT; 2-0-197 BMIXL; 2-0-198 VGTYP; 2-0-199 CCOND;
2-0-200 RSMIN; 2-0-201 WILT; 2-0-202 RCS; 2-0-203 RCT; 2-0-204 RCQ; 2-0-205 RCSOL; 2-3-192 SOILL;
2-3-193 RLYRS; 2-3-194 SLTYP; 2-3-195 SMREF; 2-3-196 SMDRY; 2-3-197 POROS; 3-1-192 ScatEstUWind;
3-1-193 ScatEstVWind"""

DORV_FIXED = {
    (0, 191, 192): ("Latitude (-90 to 90)", "deg"),
    (0, 191, 193): ("East Longitude (0 to 360)", "deg"),
    (0, 191, 194): ("Seconds prior to initial reference time", "sec"),
    (0, 1, 198): ("Percent Frozen Precipitation", "-"),
    (0, 3, 196): ("Planetary boundary layer height", "m"),  # not among ecCodes' concepts
}

CONVERT = {0: "UC_NONE", 1: "UC_K2F", 2: "UC_InchWater", 3: "UC_M2Feet", 4: "UC_M2Inch", 5: "UC_MS2Knots"}


def fail(msg):
    sys.exit("gen_grib2_tables: " + msg)


def table_path(name, version=VERSION):
    return os.path.join(DEFS, "grib2", "tables", version, name + ".table")


def read_code_table(path):
    rows = []
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            parts = line.split(None, 2)
            if len(parts) < 3 or not parts[0].isdigit():
                continue
            rows.append((int(parts[0]), parts[2].strip()))
    return rows


def code_list(table):
    """The codes of code table `table` ("4.205") as "(0 text, 1 text, 255 missing)"."""
    versions = [VERSION] + sorted((v for v in os.listdir(os.path.join(DEFS, "grib2", "tables")) if v.isdigit()),
                                  key=int)
    for v in versions:
        path = table_path(table, v)
        if os.path.exists(path):
            items = []
            for code, text in read_code_table(path):
                if code == 255 and text.lower() == "missing":
                    text = "missing"
                items.append("%d %s" % (code, text))
            return "(" + ", ".join(items) + ")"
    fail("no code table " + table)


UNIT_BASES = {"m", "s", "kg", "g", "K", "Pa", "J", "W", "N", "Bq", "sr", "gpm", "day", "mol"}


def unit_form(unit):
    """WMO's "kg m-2 s-1" respelled as "kg/(m^2 s)"."""
    unit = unit.strip()
    tokens = unit.replace("**", "").split()
    parsed = []
    for tok in tokens:
        m = re.fullmatch(r"([A-Za-z]+)(-?\d+)?", tok)
        if not m or m.group(1) not in UNIT_BASES:
            return unit
        parsed.append((m.group(1), int(m.group(2)) if m.group(2) else 1))
    if not parsed or all(p == 1 for _, p in parsed):
        return unit

    def term(base, p):
        return base if p == 1 else "%s^%d" % (base, p)

    num = [term(b, p) for b, p in parsed if p > 0]
    den = [term(b, -p) for b, p in parsed if p < 0]
    top = " ".join(num)
    if len(num) > 1 or (num and "^" in top):
        top = "(" + top + ")" if den or "^" in top else top
    if not den:
        return top
    bottom = " ".join(den)
    if len(den) > 1 or "^" in bottom:
        bottom = "(" + bottom + ")"
    return (top or "1") + "/" + bottom


CODE_TABLE = re.compile(r"\s*\(?\s*code table\s*\(?\s*(4\.\d+)\s*\)?\s*\)?\s*$", re.IGNORECASE)


def split_name_unit(text):
    m = CODE_TABLE.search(text)
    if m:
        return text[:m.start()].rstrip(" ("), code_list(m.group(1))
    if text.endswith(")"):
        depth = 0
        for i in range(len(text) - 1, -1, -1):
            if text[i] == ")":
                depth += 1
            elif text[i] == "(":
                depth -= 1
                if depth == 0:
                    return text[:i].rstrip(), unit_form(text[i + 1:-1])
    return text, "-"


def wmo_rows(disc, cat, count):
    path = table_path("4.2.%d.%d" % (disc, cat))
    if not os.path.exists(path):
        fail("no source for table 4.2.%d.%d" % (disc, cat))
    rows = dict(read_code_table(path))
    out = []
    for k in range(count):
        if (disc, cat, k) in FIXED_ROWS:
            out.append(FIXED_ROWS[(disc, cat, k)])
            continue
        if k not in rows:
            fail("no source for parameter %d-%d-%d" % (disc, cat, k))
        out.append(split_name_unit(rows[k]))
    return out


def read_concepts(path):
    """ecCodes concept file: value -> list of key dicts."""
    entries = {}
    text = open(path, encoding="utf-8", errors="replace").read()
    for m in re.finditer(r"'([^']*)'\s*=\s*\{([^}]*)\}", text):
        keys = dict(re.findall(r"(\w+)\s*=\s*(-?\d+)\s*;", m.group(2)))
        if set(keys) != {"discipline", "parameterCategory", "parameterNumber"}:
            continue
        key = (int(keys["discipline"]), int(keys["parameterCategory"]), int(keys["parameterNumber"]))
        entries.setdefault(key, m.group(1))
    return entries


def c_text(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def main():
    lines = ["// GRIB2 parameter tables (WMO code table 4.2 and the national centre's local numbers).",
             "// Generated by scripts/gen_grib2_tables.py from ecCodes' definitions; do not edit, rerun it.",
             '#include "gridded/grib2_tables.hpp"', "", "namespace volmar::gridded {", ""]
    for name, disc, cat, shorts in PARM_TABLES:
        items = shorts.split()
        rows = wmo_rows(disc, cat, len(items))
        lines.append("const GRIB2ParmTable %s[%d] = {" % (name, len(items)))
        for k, (item, (comment, unit)) in enumerate(zip(items, rows)):
            short, _, conv = item.partition("/")
            short = "" if short == "-" else short
            lines.append("    {%s, %s, %s, %s},  // %d" % (c_text(short), c_text(comment), c_text(unit),
                                                         CONVERT[int(conv or 0)], k))
        lines += ["};", ""]

    local = os.path.join(DEFS, "grib2", "localConcepts", "kwbc")
    names = read_concepts(os.path.join(local, "name.def"))
    units = read_concepts(os.path.join(local, "units.def"))
    dorv = [r.strip() for r in DORV_ROWS.replace("\n", " ").split(";")]
    lines.append("const GRIB2LocalTable DORV_LclTable[%d] = {" % len(dorv))
    for row in dorv:
        key_text, _, short = row.partition(" ")
        key = tuple(int(v) for v in key_text.split("-"))
        if key in DORV_FIXED:
            comment, unit = DORV_FIXED[key]
        elif key in names and key in units:
            comment, unit = names[key], units[key]
            m = CODE_TABLE.fullmatch(unit)
            unit = code_list(m.group(1)) if m else unit_form(unit)
        else:
            fail("no source for local parameter " + key_text)
        lines.append("    {%d, %d, %d, %s, %s, %s, UC_NONE}," % (key + (c_text(short.strip()), c_text(comment),
                                                                      c_text(unit))))
    lines += ["};", "", "}  // namespace volmar::gridded", ""]
    with open(OUT, "w") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
