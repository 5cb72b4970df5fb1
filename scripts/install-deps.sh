#!/usr/bin/env bash
# Installs the Debian 12 packages the station, its tools and its tests need,
# and any packages named as arguments (scripts/install-tooling.sh).
# Runs as root, or through sudo when a normal user calls it.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6serialport6-dev libqt6sql6-ibase libgl-dev
  firebird3.0-server-core libfbclient2 firebird-dev firebird3.0-utils firebird3.0-server
  libqrcodegencpp-dev libcups2-dev
  cups
  fonts-liberation2 fonts-crosextra-carlito fonts-dejavu-core
  xvfb xauth x11-apps x11-xkb-utils imagemagick xdotool openbox
  qt6-translations-l10n
  qt6-httpserver-dev qt6-websockets-dev
  zbar-tools poppler-utils
  clang libclang-rt-14-dev
  socat python3 procps
  chromium chromium-driver python3-selenium
  "$@"
)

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
