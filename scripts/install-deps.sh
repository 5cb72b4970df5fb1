#!/usr/bin/env bash
# Installs the Debian 12 packages the station, its tools and its tests need
# (with --demo first, only what the demo runs), and any packages named as
# arguments (scripts/install-tooling.sh). Installs nothing, and needs no
# root, when they are all there.
# Runs as root, or through sudo when a normal user calls it.
set -euo pipefail

# What builds the station and runs it with the simulator on a virtual
# display (scripts/demo.sh).
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libqt6sql6-ibase libgl-dev
  firebird3.0-server-core libfbclient2 firebird-dev firebird3.0-utils
  libqrcodegencpp-dev libcups2-dev
  fonts-liberation2 fonts-crosextra-carlito fonts-dejavu-core
  qt6-translations-l10n
  qt6-httpserver-dev qt6-websockets-dev
  xvfb xauth imagemagick
)
# What the tests need besides: the suite's own Firebird server and cupsd, a
# window manager and input for the real-window tests, the QR and PDF tools,
# the sanitizers' runtime, the browser test, the package check.
test_packages=(
  firebird3.0-server cups
  x11-apps x11-xkb-utils xdotool openbox
  zbar-tools poppler-utils
  clang libclang-rt-14-dev
  socat python3 procps
  chromium chromium-driver python3-selenium
  lintian
)
if [[ "${1:-}" == "--demo" ]]; then
  shift
else
  packages+=("${test_packages[@]}")
fi
packages+=("$@")

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
