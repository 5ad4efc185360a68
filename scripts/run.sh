#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program. Arguments are passed
# to qd2 (for example the path of your cartridge dump).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
exec build/bin/qd2 "$@"
