#!/usr/bin/env bash
# Makes the GRIB2 test messages from ecCodes' GRIB2 sample with grib_filter,
# each NAME.grib2 with its octet dump NAME.dump (grib_dump -O), into DIR.
set -euo pipefail
dir=${1:?usage: make_messages.sh DIR}
mkdir -p "$dir"
cd "$dir"
sample=${ECCODES_SAMPLES_PATH:-/usr/share/eccodes/samples}/GRIB2.tmpl
values="{$(seq -s, 1 20)}"

# make NAME RULES...: one message from the sample with the rules applied.
make() {
  local name=$1
  shift
  printf '%s\n' "$@" "set values=$values;" 'write;' >"$name.rules"
  grib_filter -o "$name.grib2" "$name.rules" "$sample"
  grib_dump -O "$name.grib2" >"$name.dump"
}

grid="set Ni=5; set Nj=4;"
proj="set Nx=5; set Ny=4;"
make g0 "$grid" "set latitudeOfFirstGridPoint=-30000000; set longitudeOfFirstGridPoint=350000000;" \
  "set latitudeOfLastGridPoint=-27000000; set longitudeOfLastGridPoint=354000000;" \
  "set iDirectionIncrement=1000000; set jDirectionIncrement=1000000; set scanningMode=64;"
make g10 "set gridDefinitionTemplateNumber=10;" "$grid" "set latitudeOfFirstGridPoint=-12345678;" \
  "set LaD=20000000; set orientationOfTheGrid=0; set Di=4000000; set Dj=3000000;"
make g20 "set gridDefinitionTemplateNumber=20;" "$proj" "set latitudeOfFirstGridPoint=23000000;" \
  "set longitudeOfFirstGridPoint=240000000; set LaD=60000000; set orientationOfTheGrid=255000000;" \
  "set Dx=4762500; set Dy=4762500; set projectionCentreFlag=0; set scanningMode=80;"
make g30 "set gridDefinitionTemplateNumber=30;" "$proj" "set latitudeOfFirstGridPoint=12190000;" \
  "set longitudeOfFirstGridPoint=226541000; set LaD=25000000; set LoV=265000000;" \
  "set Latin1=25000000; set Latin2=25000000; set latitudeOfSouthernPole=-90000000; set scanningMode=128;"
make g90 "set gridDefinitionTemplateNumber=90;" "$proj" "set Xp=2500; set Yp=2000; set Nr=6610700;" \
  "set orientationOfTheGrid=-1000; set scanningMode=32;"
make g110 "set gridDefinitionTemplateNumber=110;" "set numberOfPointsAlongXAxis=5; set numberOfPointsAlongYAxis=4;" \
  "set latitudeOfTangencyPoint=-5000000; set Dx=1000; set Dy=2000;"
make g120 "set gridDefinitionTemplateNumber=120;" "set numberOfDataBinsAlongRadials=5; set numberOfRadials=4;" \
  "set latitudeOfCentrePoint=-35000000; set longitudeOfCentrePoint=1500000;" \
  "set spacingOfBinsAlongRadials=250; set offsetFromOriginToInnerBound=1000;"
make s1 "$grid" "set shapeOfTheEarth=1; set scaleFactorOfRadiusOfSphericalEarth=1;" \
  "set scaledValueOfRadiusOfSphericalEarth=63712;"
make s2 "$grid" "set shapeOfTheEarth=2;"
make s3 "$grid" "set shapeOfTheEarth=3; set scaleFactorOfEarthMajorAxis=3; set scaledValueOfEarthMajorAxis=6378137;" \
  "set scaleFactorOfEarthMinorAxis=3; set scaledValueOfEarthMinorAxis=6356752;"
make s5 "$grid" "set shapeOfTheEarth=5;"
make s6 "$grid" "set shapeOfTheEarth=6;"
make p1 "$grid" "set productDefinitionTemplateNumber=1; set typeOfEnsembleForecast=3; set perturbationNumber=7;" \
  "set numberOfForecastsInEnsemble=21;"
make p2 "$grid" "set productDefinitionTemplateNumber=2; set derivedForecast=1; set numberOfForecastsInEnsemble=20;"
make p8 "$grid" "set productDefinitionTemplateNumber=8; set numberOfTimeRange=2;" \
  "set typeOfFirstFixedSurface=103; set scaleFactorOfFirstFixedSurface=-2; set scaledValueOfFirstFixedSurface=2;"
make p9 "$grid" "set productDefinitionTemplateNumber=9; set numberOfTimeRange=2; set probabilityType=1;" \
  "set scaleFactorOfLowerLimit=-1; set scaledValueOfLowerLimit=5; set scaleFactorOfUpperLimit=2;" \
  "set scaledValueOfUpperLimit=300;"
make p20 "$grid" "set productDefinitionTemplateNumber=20; set numberOfRadarSitesUsed=3;" \
  "set siteLatitude=33500000; set siteLongitude=151200000;"
make p30 "$grid" "set productDefinitionTemplateNumber=30; set numberOfContributingSpectralBands=3;"
