#!/usr/bin/env bash
# Installs every build and test dependency on a Debian 12 machine (run as root,
# or with sudo available). Packages already present are skipped. The tests'
# own needs are here too: Xvfb and Mesa for real windows, xwininfo (x11-utils)
# to find the game window, libX11 and libXtst to send it key presses, and a
# small window manager (evilwm) for windows with a frame, and openbox, which
# places new windows itself and draws a title bar, as desktop window managers do;
# xdotool finds a program's windows to close them.
set -euo pipefail

PKGS=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libimgui-dev libstb-dev libxxhash-dev libfreetype-dev
  zlib1g-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  binutils-m68k-linux-gnu binutils-z80
  xvfb xauth mesa-utils libgl1-mesa-dri libgl-dev
  x11-utils libx11-6 libxtst6 evilwm openbox xdotool
  clang libclang-rt-14-dev
  fonts-dejavu-core fonts-ipafont-gothic fonts-symbola fonts-noto-color-emoji
)

missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#PKGS[@]} packages already present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
