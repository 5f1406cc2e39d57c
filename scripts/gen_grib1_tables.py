#!/usr/bin/env python3
"""Writes src/gridded/grib1_tables.cpp: the GRIB1 parameter tables and the level table.

Sources:
- the national centre's published parameter tables (operational, reanalysis and
  local tables 128, 129 and 130) as tab-separated facts in a data folder
  (number, abbreviation, description, unit);
- ecCodes' definitions (Debian package libeccodes-data): WMO code table 2 version 3
  (grib1/name.def, grib1/units.def) for rows 1-127 of the national centre's and
  DWD's tables, ECMWF's tables grib1/2.98.<v>.table, CPTEC's grib1/2.46.254.table
  and DWD's own rows from grib1/localConcepts/edzw; grib1/paramId.def and
  grib2/paramId.def to check the GRIB1 -> GRIB2 map below;
- the committed GRIB2 tables (src/gridded/grib2_param_tables.cpp) for the short
  names of rows 1-127.
The level table is typed below. The output is committed, so a build never depends
on either source; rerun this script to refresh it:

    python3 scripts/gen_grib1_tables.py DATA_DIR [/usr/share/eccodes/definitions]
"""
import os
import re
import sys

DATA = sys.argv[1] if len(sys.argv) > 1 else "/work/shared/data/grib1"
DEFS = sys.argv[2] if len(sys.argv) > 2 else "/usr/share/eccodes/definitions"
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "gridded", "grib1_tables.cpp")

# Rows of the default table with a unit conversion; other tables follow the rule in convert_of().
DEFAULT_CONVERT = {11: 1, 12: 1, 13: 1, 14: 1, 15: 1, 16: 1, 17: 1, 80: 1, 85: 1, 118: 1, 189: 1, 239: 1, 61: 2}
# Rows of the default table that the system fixes itself.
DEFAULT_FIXED = {189: ("VPTMP", "Virtual potential temperature", "K"), 239: ("SNOT", "Snow temperature", "K")}
CONVERT_NAMES = {0: "UC_NONE", 1: "UC_K2F", 2: "UC_InchWater", 4: "UC_M2Inch"}
NOT_A_TEMPERATURE = ("anomaly", "variance", "tendency", "difference", "deviation", "gradient", "flux", "error",
                     "change", "increment", "lapse", "advection", "std", "standard", "departure", "spread", "rate")


def undefined(n):
    return ("var%d" % n, "undefined", "-", 0)


def respell_unit(u):
    """ecCodes' unit spelling ("kg m**-2", "m**2 s**-2") in the system's form ("kg/m^2", "m^2/s^2")."""
    u = u.strip()
    if u in ("", "~", "(0 - 1)", "Numeric", "numeric", "dimensionless", "Proportion", "Code table", "code"):
        return "-"
    if u.startswith("(") and u.endswith(")") and u.count("(") == 1:
        u = u[1:-1].strip()
    tokens = u.split()
    unit_token = r"([A-Za-z%]+)(?:(?:\*\*)?(-?\d+))?"
    if len(tokens) < 2 and "**" not in u or not all(re.fullmatch(unit_token, t) for t in tokens):
        return u
    num, den = [], []
    for t in tokens:
        m = re.fullmatch(unit_token, t)
        base, power = m.group(1), int(m.group(2) or 1)
        if power < 0:
            den.append(base if power == -1 else "%s^%d" % (base, -power))
        else:
            num.append(base if power == 1 else "%s^%d" % (base, power))
    text = " ".join(num) if num else "1"
    return text + "".join("/" + d for d in den)


def convert_of(name, comment, unit):
    low = comment.lower()
    if unit == "K" and "temp" in low and not any(w in low for w in NOT_A_TEMPERATURE):
        return 1
    if "total precipitation" in low and "rate" not in low:
        return 4 if unit == "m" else 2
    return 0


def read_tsv(path):
    rows = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            n = int(parts[0])
            rows[n] = (parts[1], parts[2], parts[3] if len(parts) > 3 else "")
    return rows


def read_concepts(path):
    """[(key, {field: value})] of an ecCodes concept file, in order."""
    text = open(path, encoding="utf-8", errors="replace").read()
    out = []
    for m in re.finditer(r"'([^']*)'\s*=\s*\{([^}]*)\}", text):
        fields = dict(re.findall(r"(\w+)\s*=\s*([^;\s]+)\s*;", m.group(2)))
        out.append((m.group(1), fields))
    return out


def concept_rows(directory, version):
    """{param: (short, long, unit)} of a concept directory for one table version; the
    entry with the fewest further keys wins, the first among equals."""
    files = {}
    for kind in ("shortName", "name", "units"):
        path = os.path.join(directory, kind + ".def")
        files[kind] = read_concepts(path) if os.path.exists(path) else []
    best = {}
    for kind, entries in files.items():
        for key, fields in entries:
            if fields.get("table2Version") != str(version) or "indicatorOfParameter" not in fields:
                continue
            n = int(fields["indicatorOfParameter"])
            extra = len(fields) - 2
            slot = best.setdefault(n, {})
            if kind not in slot or extra < slot[kind][1]:
                slot[kind] = (key, extra)
    rows = {}
    for n, slot in best.items():
        rows[n] = (slot.get("shortName", ("var%d" % n, 0))[0], slot.get("name", ("undefined", 0))[0],
                   slot.get("units", ("-", 0))[0])
    return rows


WMO = concept_rows(os.path.join(DEFS, "grib1"), 3)
OPN = read_tsv(os.path.join(DATA, "centre7_opn.tsv"))


# GRIB1 parameter (WMO code table 2, rows 1-127) -> GRIB2 discipline, category, number of
# the same quantity. 127 (image data) has no GRIB2 counterpart.
GRIB1_TO_GRIB2 = {
    1: (0, 3, 0), 2: (0, 3, 1), 3: (0, 3, 2), 4: (0, 2, 14), 5: (0, 3, 3), 6: (0, 3, 4), 7: (0, 3, 5),
    8: (0, 3, 6), 9: (0, 3, 7), 10: (0, 14, 0), 11: (0, 0, 0), 12: (0, 0, 1), 13: (0, 0, 2), 14: (0, 0, 3),
    15: (0, 0, 4), 16: (0, 0, 5), 17: (0, 0, 6), 18: (0, 0, 7), 19: (0, 0, 8), 20: (0, 19, 0),
    21: (0, 15, 6), 22: (0, 15, 7), 23: (0, 15, 8), 24: (0, 7, 0), 25: (0, 0, 9), 26: (0, 3, 8),
    27: (0, 3, 9), 28: (10, 0, 0), 29: (10, 0, 1), 30: (10, 0, 2), 31: (0, 2, 0), 32: (0, 2, 1),
    33: (0, 2, 2), 34: (0, 2, 3), 35: (0, 2, 4), 36: (0, 2, 5), 37: (0, 2, 6), 38: (0, 2, 7), 39: (0, 2, 8),
    40: (0, 2, 9), 41: (0, 2, 10), 42: (0, 2, 11), 43: (0, 2, 12), 44: (0, 2, 13), 45: (0, 2, 15),
    46: (0, 2, 16), 47: (10, 1, 0), 48: (10, 1, 1), 49: (10, 1, 2), 50: (10, 1, 3), 51: (0, 1, 0),
    52: (0, 1, 1), 53: (0, 1, 2), 54: (0, 1, 3), 55: (0, 1, 4), 56: (0, 1, 5), 57: (0, 1, 6), 58: (0, 6, 0),
    59: (0, 1, 7), 60: (0, 19, 2), 61: (0, 1, 8), 62: (0, 1, 9), 63: (0, 1, 10), 64: (0, 1, 12),
    65: (0, 1, 13), 66: (0, 1, 11), 67: (0, 19, 3), 68: (10, 4, 2), 69: (10, 4, 0), 70: (10, 4, 1),
    71: (0, 6, 1), 72: (0, 6, 2), 73: (0, 6, 3), 74: (0, 6, 4), 75: (0, 6, 5), 76: (0, 6, 6), 77: (0, 7, 1),
    78: (0, 1, 14), 79: (0, 1, 15), 80: (10, 3, 0), 81: (2, 0, 0), 82: (10, 3, 1), 83: (2, 0, 1),
    84: (0, 19, 1), 85: (2, 0, 2), 86: (2, 0, 3), 87: (2, 0, 4), 88: (10, 4, 3), 89: (0, 3, 10),
    90: (2, 0, 5), 91: (10, 2, 0), 92: (10, 2, 1), 93: (10, 2, 2), 94: (10, 2, 3), 95: (10, 2, 4),
    96: (10, 2, 5), 97: (10, 2, 6), 98: (10, 2, 7), 99: (0, 1, 16), 100: (10, 0, 3), 101: (10, 0, 4),
    102: (10, 0, 5), 103: (10, 0, 6), 104: (10, 0, 7), 105: (10, 0, 8), 106: (10, 0, 9), 107: (10, 0, 10),
    108: (10, 0, 11), 109: (10, 0, 12), 110: (10, 0, 13), 111: (0, 4, 0), 112: (0, 5, 0), 113: (0, 4, 1),
    114: (0, 5, 1), 115: (0, 5, 2), 116: (0, 4, 2), 117: (0, 4, 3), 118: (0, 4, 4), 119: (0, 4, 5),
    120: (0, 4, 6), 121: (0, 0, 10), 122: (0, 0, 11), 123: (0, 2, 20), 124: (0, 2, 17), 125: (0, 2, 18),
    126: (0, 2, 19), 127: None,
}
# The GRIB2 tables by discipline and category, as the GRIB2 name lookup holds them.
GRIB2_TABLES = {
    "MeteoTemp": (0, 0), "MeteoMoist": (0, 1), "MeteoMoment": (0, 2), "MeteoMass": (0, 3),
    "MeteoShortRadiate": (0, 4), "MeteoLongRadiate": (0, 5), "MeteoCloud": (0, 6), "MeteoStability": (0, 7),
    "MeteoGases": (0, 14), "MeteoRadar": (0, 15), "MeteoAtmos": (0, 19), "LandVeg": (2, 0),
    "OceanWaves": (10, 0), "OceanCurrents": (10, 1), "OceanIce": (10, 2), "OceanSurface": (10, 3),
    "OceanSubSurface": (10, 4),
}


def grib2_short_names():
    """{(discipline, category, number): short name} of the committed GRIB2 parameter tables."""
    path = os.path.join(os.path.dirname(OUT), "grib2_param_tables.cpp")
    names, current = {}, None
    for line in open(path, encoding="utf-8"):
        m = re.match(r"const GRIB2ParmTable (\w+)\[", line)
        if m:
            current = GRIB2_TABLES.get(m.group(1))
            continue
        m = re.match(r'\s*\{"([^"]*)",.*//\s*(\d+)$', line.rstrip())
        if current and m:
            names[current + (int(m.group(2)),)] = m.group(1)
    return names


def check_against_param_ids():
    """Where ecCodes gives one GRIB1 parameter and one GRIB2 triple the same parameter id,
    the map must agree."""
    g1, g2 = {}, {}
    for key, f in read_concepts(os.path.join(DEFS, "grib1", "paramId.def")):
        if f.get("table2Version") == "3" and len(f) == 2:
            g1.setdefault(int(f["indicatorOfParameter"]), set()).add(key)
    for key, f in read_concepts(os.path.join(DEFS, "grib2", "paramId.def")):
        if set(f) == {"discipline", "parameterCategory", "parameterNumber"}:
            g2.setdefault(key, set()).add((int(f["discipline"]), int(f["parameterCategory"]),
                                           int(f["parameterNumber"])))
    for n, ids in g1.items():
        if n > 127 or len(ids) != 1:
            continue
        triples = g2.get(next(iter(ids)), set())
        if len(triples) == 1:
            assert GRIB1_TO_GRIB2[n] in triples, (n, triples, GRIB1_TO_GRIB2[n])


check_against_param_ids()
GRIB2_NAMES = grib2_short_names()


def wmo_row(n):
    """Row n (1-127) of WMO code table 2: the GRIB2 short name of the same parameter (the
    published abbreviation where GRIB2 has none), ecCodes' words."""
    short = OPN[n][0]
    if short == "var%d" % n:
        return OPN[n]
    short = GRIB2_NAMES.get(GRIB1_TO_GRIB2[n]) or short
    if n in WMO:
        return (short, WMO[n][1], respell_unit(WMO[n][2]))
    return (short,) + OPN[n][1:]


def centre7_table(filename, default=False):
    src = read_tsv(os.path.join(DATA, filename))
    rows = []
    for n in range(256):
        short, comment, unit = src[n]
        if 1 <= n <= 127 and filename != "centre7_reanal.tsv":
            short, comment, unit = wmo_row(n)
        if unit == "":
            unit = "-"
        if short == "var%d" % n:
            rows.append(undefined(n))
            continue
        if default:
            if n in DEFAULT_FIXED:
                short, comment, unit = DEFAULT_FIXED[n]
            conv = DEFAULT_CONVERT.get(n, 0)
        else:
            conv = convert_of(short, comment, unit)
        rows.append((short, comment, unit, conv))
    return rows


def ecmwf_table(path, cptec=False):
    rows = [undefined(n) for n in range(256)]
    for line in open(path, encoding="utf-8", errors="replace"):
        if line.startswith("#") or not line.strip():
            continue
        if cptec:
            m = re.match(r"(\d+)\s+\d+\s+(\S+)\s+(.*?)\s*\[([^\]]*)\]\s*$", line)
            if not m:
                continue
            n, short, comment, unit = int(m.group(1)), m.group(2), m.group(3), m.group(4).strip() or "-"
        else:
            m = re.match(r"(\d+)\s+(\S+)\s+(.*?)\s*\(((?:[^()]|\([^()]*\))*)\)\s*$", line)
            if not m:
                continue
            n, short, comment, unit = int(m.group(1)), m.group(2), m.group(3), respell_unit(m.group(4))
        if n > 255 or short == "var%d" % n or comment == "undefined":
            continue
        short = short.upper()
        rows[n] = (short, comment, unit, convert_of(short, comment, unit))
    return rows


def dwd_table(version):
    own = concept_rows(os.path.join(DEFS, "grib1", "localConcepts", "edzw"), version)
    rows = []
    for n in range(256):
        if version == 2 and 1 <= n <= 127:
            short, comment, unit = wmo_row(n)
        elif n in own:
            short, comment, unit = own[n]
            short, unit = short.upper(), respell_unit(unit)
        elif 1 <= n <= 127:
            short, comment, unit = wmo_row(n)
        else:
            rows.append(undefined(n))
            continue
        if short == "var%d" % n.__int__():
            rows.append(undefined(n))
            continue
        rows.append((short, comment, unit, convert_of(short, comment, unit)))
    return rows


def empty_table():
    return [undefined(n) for n in range(256)]


TABLES = [
    ("parm_table_dorv_opn", centre7_table("centre7_opn.tsv", default=True)),
    ("parm_table_dorv_reanal", centre7_table("centre7_reanal.tsv")),
    ("parm_table_dorvtab_129", centre7_table("centre7_129.tsv")),
    ("parm_table_dorvtab_130", centre7_table("centre7_130.tsv")),
    ("parm_table_dorv_vum", empty_table()),
    ("parm_table_dorv_pav", empty_table()),
    ("parm_table_zav", centre7_table("centre7_128.tsv")),
]
for v in (128, 129, 130, 131, 140, 150, 160, 170, 180):
    TABLES.append(("parm_table_ecmwf_%d" % v, ecmwf_table(os.path.join(DEFS, "grib1", "2.98.%d.table" % v))))
for v in (2, 201, 202, 203):
    TABLES.append(("parm_table_dwd_%03d" % v, dwd_table(v)))
TABLES.append(("parm_table_cptec_254", ecmwf_table(os.path.join(DEFS, "grib1", "2.46.254.table"), cptec=True)))

# Level table: code, short name, long name, unit, two-part.
LEVELS = [
    (1, "SFC", "Surface (of the Earth, which includes sea surface)", "-"),
    (2, "CBL", "Cloud base level", "-"),
    (3, "CTL", "Cloud top level", "-"),
    (4, "0DEG", "0 deg (C) isotherm level", "-"),
    (5, "ADCL", "Adiabatic condensation level (parcel lifted from surface)", "-"),
    (6, "MWSL", "Maximum wind speed level", "-"),
    (7, "TRO", "Tropopause level", "-"),
    (8, "NTAT", "Nominal top of atmosphere", "-"),
    (9, "SEAB", "Sea bottom", "-"),
    (20, "TMPL", "Isothermal level", "1/100 K"),
    (100, "ISBL", "Isobaric surface", "hPa"),
    (101, "ISBY", "layer between 2 isobaric levels", "kPa"),
    (102, "MSL", "Mean sea level", "-"),
    (103, "GPML", "Fixed height level above mean sea level (MSL)", "m"),
    (104, "GPMY", "Layer between two specified altitudes above mean sea level", "hm"),
    (105, "HTGL", "Specified height level above ground", "m"),
    (106, "HTGY", "Layer between two height levels above ground", "hm"),
    (107, "SIGL", "Sigma level", "1/10000"),
    (108, "SIGY", "Layer between two sigma levels", "1/100"),
    (109, "HYBL", "Hybrid level", "-"),
    (110, "HYBY", "Layer between two hybrid levels", "-"),
    (111, "DBLL", "Depth below land surface", "cm"),
    (112, "DBLY", "Layer between two depths below land surface", "cm"),
    (113, "THEL", "Isentropic (theta) level", "K"),
    (114, "THEY", "Layer between two isentropic levels (475 K minus theta)", "K"),
    (115, "SPDL", "Level at specified pressure difference from ground to level", "hPa"),
    (116, "SPDY", "Layer between two levels at specified pressure differences from ground to levels", "hPa"),
    (117, "PVL", "Potential vorticity surface", "10^-9 K m^2/kg/s"),
    (119, "EtaL", "ETA level", "1/10000"),
    (120, "EtaY", "Layer between two ETA levels", "1/100"),
    (121, "IBYH", "Layer between two isobaric surfaces (high precision, 1100 hPa minus pressure)", "hPa"),
    (125, "HGLH", "Height level above ground (high precision)", "cm"),
    (126, "ISBP", "Isobaric surface (high precision)", "Pa"),
    (128, "SGYH", "Layer between two sigma levels (high precision, 1.1 minus sigma)", "1/1000"),
    (141, "IBYM", "Layer between two isobaric surfaces (mixed precision)", "kPa, 1100 hPa minus hPa"),
    (160, "DBSL", "Depth below sea level", "m"),
    (200, "EATM", "Entire atmosphere considered as a single layer", "-"),
    (201, "EOCN", "Entire ocean considered as a single layer", "-"),
    (204, "HTFL", "Highest tropospheric freezing level", "-"),
    (206, "GCBL", "Grid scale cloud bottom level", "-"),
    (207, "GCTL", "Grid scale cloud top level", "-"),
    (209, "BCBL", "Boundary layer cloud bottom level", "-"),
    (210, "BCTL", "Boundary layer cloud top level", "-"),
    (211, "BCY", "Boundary layer cloud layer", "-"),
    (212, "LCBL", "Low cloud bottom level", "-"),
    (213, "LCTL", "Low cloud top level", "-"),
    (214, "LCY", "Low cloud layer", "-"),
    (222, "MCBL", "Middle cloud bottom level", "-"),
    (223, "MCTL", "Middle cloud top level", "-"),
    (224, "MCY", "Middle cloud layer", "-"),
    (232, "HCBL", "High cloud bottom level", "-"),
    (233, "HCTL", "High cloud top level", "-"),
    (234, "HCY", "High cloud layer", "-"),
    (242, "CCBL", "Convective cloud bottom level", "-"),
    (243, "CCTL", "Convective cloud top level", "-"),
    (244, "CCY", "Convective cloud layer", "-"),
    (246, "MTHE", "Maximum equivalent potential temperature level", "-"),
    (247, "EHLT", "Equilibrium level", "-"),
    (248, "SCBL", "Shallow convective cloud bottom level", "-"),
    (249, "SCTL", "Shallow convective cloud top level", "-"),
    (251, "SCBL", "Deep convective cloud bottom level", "-"),
    (252, "SCTL", "Deep convective cloud top level", "-"),
]
TWO_PART = {101, 104, 106, 108, 110, 112, 114, 116, 120, 121, 128, 141}


def c_text(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def main():
    out = ["// GRIB1 parameter tables (code table 2 as the centres publish it) and the level",
           "// table (code table 3). Generated by scripts/gen_grib1_tables.py; do not edit.",
           '#include "gridded/grib1_tables.hpp"', ""]
    for name, rows in TABLES:
        assert len(rows) == 256, name
        out.append("const GRIB1ParmTable %s[256] = {" % name)
        for n, (short, comment, unit, conv) in enumerate(rows):
            out.append("    {%s, %s, %s, %s},  // %d" % (c_text(short), c_text(comment), c_text(unit),
                                                        CONVERT_NAMES[conv], n))
        out.append("};")
        out.append("")
    levels = {code: (s, l, u) for code, s, l, u in LEVELS}
    out.append("const GRIB1SurfTable GRIB1Surface[256] = {")
    for n in range(256):
        if n in levels:
            s, l, u = levels[n]
        else:
            s, l, u = "var%d" % n, "undefined" if n == 255 else "reserved", "-"
        out.append("    {%s, %s, %s, %d},  // %d" % (c_text(s), c_text(l), c_text(u), 1 if n in TWO_PART else 0, n))
    out.append("};")
    with open(OUT, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


main()
