#!/usr/bin/env bash
# Makes the GRIB2 messages of the decoder tests into DIR: fields packed by
# ecCodes' grib_filter from its GRIB2 sample, and messages assembled from
# their sections with Python's struct (assemble_messages.py), and with
# g2clib's encoder (the program given as TOOL) those ecCodes does not write.
set -euo pipefail
dir=${1:?usage: make_decoder_messages.sh DIR TOOL}
tool=${2:?usage: make_decoder_messages.sh DIR TOOL}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$dir"
cd "$dir"
sample=${ECCODES_SAMPLES_PATH:-/usr/share/eccodes/samples}/GRIB2.tmpl

# values KIND N: N values as an ecCodes array literal.
values() {
  python3 - "$1" "$2" <<'PY'
import math, sys
kind, n = sys.argv[1], int(sys.argv[2])
def smooth(i):
    return 250 + 20 * math.sin(i / 37.0) + 7.5 * math.cos(i / 11.0)
if kind == 'smooth':
    v = ['%.4f' % smooth(i) for i in range(n)]
elif kind == 'constant':
    v = ['273.15'] * n
elif kind == 'integer':
    v = [str(int(round(smooth(i) * 3)) - 700) for i in range(n)]
elif kind == 'holes':  # 118 of 2000 points missing
    v = ['9999' if i % 17 == 3 else '%.4f' % smooth(i) for i in range(n)]
elif kind == 'count':
    v = [str(i + 1) for i in range(n)]
print('{' + ','.join(v) + '}')
PY
}

# make NAME RULES...: one message from the sample with the rules applied.
make() {
  local name=$1
  shift
  printf '%s\n' "$@" 'write;' >"$name.rules"
  grib_filter -o "$name.grib2" "$name.rules" "$sample"
}

grid="set Ni=40; set Nj=50; set jScansPositively=1;"
make simple "$grid" "set decimalPrecision=2;" "set values=$(values smooth 2000);"
make constant "$grid" "set values=$(values constant 2000);"
make integer "$grid" "set typeOfOriginalFieldValues=1;" "set values=$(values integer 2000);"
make bitmap "$grid" "set bitmapPresent=1; set missingValue=9999;" "set decimalPrecision=1;" \
  "set values=$(values holes 2000);"
make rows "set Ni=5; set Nj=4; set jScansPositively=1; set alternativeRowScanning=1;" "set values=$(values count 20);"
make rows00 "set Ni=5; set Nj=4;" "set values=$(values count 20);"
make complex "$grid" "set decimalPrecision=2;" "set values=$(values smooth 2000);" 'set packingType="grid_complex";'
make order0 "$grid" "set decimalPrecision=2;" "set values=$(values smooth 2000);" \
  'set packingType="grid_complex_spatial_differencing";'

# Forms only g2clib's path of the bridge decodes (or that g2clib refuses).
make jpeg "$grid" "set decimalPrecision=2;" "set values=$(values smooth 2000);" 'set packingType="grid_jpeg";'
grib_set -r -s packingType=grid_ieee simple.grib2 ieee.grib2
grib_set -r -s packingType=grid_ccsds simple.grib2 ccsds.grib2
grib_set -s shapeOfTheEarth=4 simple.grib2 shape4.grib2
grib_set -s shapeOfTheEarth=5 simple.grib2 shape5.grib2
grib_set -r -s packingType=grid_png simple.grib2 png13.grib2  # 13 bits a value in 16-bit pixels

# Templates longer than the section arrays: 40 radials, 12 time ranges.
make radials "set gridDefinitionTemplateNumber=120;" "set numberOfDataBinsAlongRadials=50; set numberOfRadials=40;" \
  "set latitudeOfCentrePoint=-35000000; set longitudeOfCentrePoint=1500000;" \
  "set spacingOfBinsAlongRadials=250; set offsetFromOriginToInnerBound=1000;" "set decimalPrecision=2;" \
  "set values=$(values smooth 2000);"
grib_set -s productDefinitionTemplateNumber=8,numberOfTimeRange=12 simple.grib2 ranges.grib2

python3 "$here/assemble_messages.py" simple.grib2 .
"$tool" .
python3 "$here/png_messages.py" png.grib2 .
