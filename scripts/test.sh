#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest.
# --sanitize builds and tests with AddressSanitizer and UBSan in build-asan/.
# QD2_JOBS sets how many compile jobs and tests run at once, in both modes
# (default: one per core).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
bash scripts/install-deps.sh
if [ "${1:-}" = "--sanitize" ]; then
  export QD2_BUILD_DIR=build-asan
  bash scripts/build.sh -DQD2_SANITIZE=ON
else
  export QD2_BUILD_DIR=build
  bash scripts/build.sh
fi
cd "$QD2_BUILD_DIR"
ctest --output-on-failure -j "$QD2_JOBS" --timeout 900
