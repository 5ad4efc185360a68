#!/usr/bin/env bash
# Configures and builds into build/ (or $QD2_BUILD_DIR). Extra arguments go to
# the CMake configure step, e.g. -DQD2_ROM_CRC32=1234ABCD or -DQD2_SANITIZE=ON.
# QD2_JOBS sets how many compile jobs run at once (default: one per core).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${QD2_BUILD_DIR:-build}
source scripts/jobs.sh
# A QD2_ROM_CRC32 that the configure refused is not kept in the cache; one that
# an older configure did keep is reset to 0 here (unless this run sets it), so
# the build goes on instead of stopping on the same error every time.
cache="$BUILD_DIR/CMakeCache.txt"
crc_given=0
for arg in "$@"; do
  case "$arg" in -DQD2_ROM_CRC32=* | -DQD2_ROM_CRC32:*) crc_given=1 ;; esac
done
if [ "$crc_given" = 0 ] && [ -f "$cache" ] && grep -q '^QD2_ROM_CRC32:' "$cache"; then
  cached=$(sed -n 's/^QD2_ROM_CRC32:[A-Z]*=//p' "$cache")
  if ! cmake -DQD2_ROM_CRC32="$cached" -P cmake/RomCrc.cmake > /dev/null 2>&1; then
    echo "build.sh: $cache holds QD2_ROM_CRC32=\"$cached\", which is not a CRC-32; resetting it to 0." \
      "Set your dump's CRC-32 with: bash scripts/build.sh -DQD2_ROM_CRC32=XXXXXXXX" >&2
    set -- "$@" -DQD2_ROM_CRC32=0
  fi
fi
cmake -S . -B "$BUILD_DIR" -G Ninja "$@"
cmake --build "$BUILD_DIR" -j "$QD2_JOBS"
