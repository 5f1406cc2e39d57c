#!/usr/bin/env bash
# Installs the Debian packages the build and tests need, only those missing.
set -euo pipefail
pkgs=(
  g++ gfortran cmake make libgtest-dev libbenchmark-dev python3
  faketime          # frozen-clock test runs
  pkg-config        # the install test builds clients as the README says
  libmotif-dev xvfb # the file checks' message dialog
  zlib1g-dev        # compressed-file units
  gzip              # gzip and zcat check the compressed-file units' files
  libeccodes-data libeccodes-tools proj-bin  # GRIB2 table generator's source; GRIB and projection oracles
  libg2c-dev        # GRIB2 coder: g2clib decodes what the own decoder does not
  libeccodes-dev    # GRIB2 tests: ecCodes' library as an oracle
  grads             # export tests: GrADS opens the control files
  tzdata            # SHEF zone tests: Python's zoneinfo is the daylight-saving oracle
  libproj-dev       # resampling benchmark: PROJ's C API is the peer of the projection
)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
