#!/usr/bin/env bash
# Installs the Debian packages the build and tests need, only those missing.
set -euo pipefail
pkgs=(
  g++ gfortran cmake make libgtest-dev libbenchmark-dev python3
  faketime          # frozen-clock test runs
  libmotif-dev xvfb # the file checks' message dialog
  zlib1g-dev        # compressed-file units
  libeccodes-tools  # GRIB2 test messages and their octet dumps (grib_filter, grib_dump)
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
