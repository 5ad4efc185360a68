#!/usr/bin/env bash
# Configures and builds into build/ (or $QD2_BUILD_DIR). Extra arguments go to
# the CMake configure step, e.g. -DQD2_ROM_CRC32=1234ABCD or -DQD2_SANITIZE=ON.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${QD2_BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja "$@"
cmake --build "$BUILD_DIR" -j "$(nproc)"
