#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Tessaly need.
# Installs nothing when everything is already there.
set -euo pipefail

PACKAGES=(
  build-essential
  cmake
  qt6-base-dev
  qt6-base-dev-tools
  qt6-qpa-plugins
  libgl-dev
  fonts-urw-base35
  fontconfig
  xvfb
  xauth
  libxml2-utils
  librsvg2-bin
  locales
  nodejs
  node-acorn
  qt6-base-private-dev
  libxcb1-dev
  openbox
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Tessaly needs these Debian packages: ${missing[*]}" >&2
  echo "Run as root:  apt-get update && apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends "${missing[@]}"
